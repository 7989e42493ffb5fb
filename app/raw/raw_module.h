#pragma once
// The RAW adjustment module: a modal tool window that adjusts the current series group by
// group on one RAW value block and, when the user applies it, hands the block to the main
// window, which develops every exposure with it.
//
// This class holds the module's two value blocks and its opening and hand-over; the
// controls, the preview and the profiles are not built yet, so the main window does not
// create one (opening the module says so) until they are.

#include "foundation/GUI/dialog.h"
#include "raw/raw_module_data.h"

class CRawModule : public GUI::CDialog
{
    Q_OBJECT
public:
    explicit CRawModule(QWidget *parent);

    // Runs the module on the current series. False without a series or without exposures
    // (then nothing is shown), and when the user closed it without applying; true when the
    // value block was handed to the main window.
    bool Show();
    // The default values over the current ones.
    void Clear();

    // The block the controls edit and the main window receives.
    SRawModuleData &CurrentData() { return m_CurrentData; }
    const SRawModuleData &DefaultData() const { return m_DefaultData; }

private:
    SRawModuleData m_DefaultData;
    SRawModuleData m_CurrentData;
};
