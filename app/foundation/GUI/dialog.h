#pragma once
// Base of the modal tool windows (crop, painters, RAW module, ...). Show tells accepted,
// rejected, and closed by the program (the main window closes open tool windows when it
// empties the document). A window opened again stands where it stood when it was closed.

#include "foundation/GUI/window_place.h"

#include <QDialog>

namespace GUI
{

class CDialog : public QDialog
{
    Q_OBJECT
public:
    enum EResult { eACCEPTED = 0, eREJECTED = 1, eCONTROLLED_CLOSED = 2 };

    explicit CDialog(QWidget *parent = nullptr);

    // Runs the dialog modally. Callers apply the window's outcome only for eACCEPTED.
    EResult Show();
    // Rejects a visible dialog so that its Show returns eCONTROLLED_CLOSED; a hidden
    // dialog is left alone. A window that stays open all the same (it refuses while work
    // of its own runs) keeps nothing of the attempt: its later outcome is the user's.
    // True when the dialog is hidden afterwards.
    bool CloseControlled();

    void setVisible(bool visible) override;

protected:
    // Inside the reject of a CloseControlled: a window that refuses the user's close
    // while it works must still give way to the program's.
    bool IsClosingControlled() const { return m_bControlledClose; }

private:
    bool m_bControlledClose = false;
    CKeptPlace m_Place;
};

} // namespace GUI
