#pragma once
// The RAW adjustment module: the modal tool window "Raw Adjust Window" that adjusts the
// current series on one RAW value block and, when the user applies it, hands the value part
// of the block to the main window, which develops every exposure with it.
//
// The dialog owns the default and the current value block and is the update hub: an area
// that changed the current block emits SigUpdate(flags) and OnUpdate refreshes the areas in
// one fixed order. While a preview is calculated or a colour or angle is picked it captures
// the application's input and refuses the user's close; the program's close (the document
// emptied, the end of the session) aborts the preview and waits for it first.

#include "foundation/GUI/dialog.h"
#include "foundation/GUI/section_frames.h"
#include "foundation/project_participants.h"
#include "model/raw_module_data.h"

#include <QKeySequence>

class QShowEvent;

namespace GUI
{
class CPushButton;
}

class CRawModule;

// The preview's zoom keys of the category "RawModule", as the main window's shortcut manager
// lends them when it reads all the program's keys (the module itself is built later).
struct SRawModuleShortcutKeys {
    QKeySequence zoomIn;
    QKeySequence zoomOut;
};
class CRawModuleImage;
class CShortcutManager;

// The lower bar of the right-hand column: "Anwenden" and "Schließen".
class CRawModuleLowerControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CRawModuleLowerControls(CRawModule *module);

    GUI::CPushButton *ApplyButton() const { return m_pApplyButton; }

    // The right-hand column's width for a screen width: 370 plus 60 below 2560 pixels,
    // plus 140 below 3840 and plus 250 from 3840 on.
    static int ColumnWidth(int screenWidth);

protected:
    void showEvent(QShowEvent *event) override;

private:
    CRawModule *m_pModule;
    GUI::CPushButton *m_pApplyButton;
    GUI::CPushButton *m_pCloseButton;
};

class CRawModuleValueContainer;
class CRawModuleGroupData;
class CRawModuleSelector;
class CRawModuleControls;
class CRawModuleExposureSeries;
class CRawModuleOptionsAera;
class CRawModuleInformationAera;
class CRawModuleHistogrammAera;
class CRawModuleProtectAera;
class CRawModuleProfileControls;

class CRawModule : public GUI::CDialog, public IProject
{
    Q_OBJECT
public:
    enum EUpdateFlag : quint32 {
        eUPDATE_IMAGE = 1,     // a new master preview
        eUPDATE_EXPOSURES = 2, // new small previews of the exposures
        eUPDATE_CONTROLS = 4,  // the controls take the current block
    };

    explicit CRawModule(QWidget *parent);
    ~CRawModule() override;

    // Runs the module on the current series. False without a series or without exposures
    // (then nothing is shown), and when the user closed it without applying; true when the
    // value part of the current block was handed to the main window.
    bool Show();
    // The default values over the current ones (the header stays).
    void Clear();
    // Fills the default block from the value descriptors (construction only).
    void SetUpDefaultData();

    // Locks the window's input: no mouse, keyboard or wheel input reaches it, except mouse
    // input for the target when there is one. False (and nothing changes) when a capture is
    // already running.
    bool BeginInputCapture(QObject *target);
    void EndInputCapture();
    bool IsCapturing() const { return m_bCaptureActive; }
    // Ends the module's work before its window closes or the document goes: the running
    // preview is aborted and waited for, a pick ends as Escape ends it, and no calculation
    // starts again before the next opening.
    void EndCalculation();
    bool CalculationsStopped() const { return m_bCalculationsStopped; }

    // The block the controls edit and the main window receives.
    SRawModuleData &CurrentData() { return m_CurrentData; }
    const SRawModuleData &DefaultData() const { return m_DefaultData; }
    CRawModuleLowerControls *LowerControls() const { return m_pLowerControls; }
    const CRawModuleValueContainer *Values() const { return m_pValues; }
    CRawModuleGroupData *GroupData() const { return m_pGroupData; }
    CRawModuleSelector *Selector() const { return m_pSelector; }
    CRawModuleControls *Controls() const { return m_pControls; }
    CRawModuleImage *PreviewImage() const { return m_pPreviewImage; }
    CRawModuleExposureSeries *ExposureStrip() const { return m_pExposureSeries; }
    CRawModuleOptionsAera *OptionsAera() const { return m_pOptionsAera; }
    CRawModuleInformationAera *InformationAera() const { return m_pInformationAera; }
    CRawModuleHistogrammAera *HistogramAera() const { return m_pHistogramAera; }
    CRawModuleProtectAera *ProtectAera() const { return m_pProtectAera; }

    // The project participant: the side sections' states and the protect settings in
    // "RawModule/RawModule.ini" of the data folder; the value blocks are not kept.
    void SaveProject(QSettings *projectSettings, QString dataFolderPath) override;
    void LoadProject(QSettings *projectSettings, QString dataFolderPath) override;
    // The file of the module's folder in a data folder.
    static QString GetProjectIniPath(const QString &folder);
    CRawModuleProfileControls *ProfileControls() const { return m_pProfileControls; }

    // The master preview is developed from the exposures' preview pictures while this is
    // on (the options area's switch; on at every opening), else at full size.
    bool IsPreviewMode() const;
    void SetPreviewMode(bool on);
    // The position in the series of the exposure the master preview shows: that of the
    // strip's selected box; -1 without one.
    int SelectedExposureIndex() const;
    // The preview's zoom keys from the category "RawModule"; none without a manager.
    static SRawModuleShortcutKeys ReadShortcutKeys(CShortcutManager *manager);
    // The preview's zoom shortcuts on those keys.
    void SetUpShortcuts(const SRawModuleShortcutKeys &keys);

signals:
    void SigAbort();

public slots:
    void accept() override;
    void reject() override;
    void OnUpdate(quint32 uiUpdateFlags);
    void OnResetToDefaults();
    // The profile bar's block becomes the current one, header included.
    void OnProfileDataSet(bool bOpenModifiedGroups, bool bUpdateImages);
    void OnClose() { reject(); }
    void OnFinish() { accept(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int m_iWindowWidth = 0;
    int m_iWindowHeight = 0;
    bool m_bCaptureActive = false;
    bool m_bCalculationsStopped = false;
    CRawModuleExposureSeries *m_pExposureSeries = nullptr;
    CRawModuleOptionsAera *m_pOptionsAera = nullptr;
    CRawModuleHistogrammAera *m_pHistogramAera = nullptr;
    CRawModuleInformationAera *m_pInformationAera = nullptr;
    CRawModuleLowerControls *m_pLowerControls = nullptr;
    CRawModuleImage *m_pPreviewImage = nullptr;
    QObject *m_pCaptureTarget = nullptr;
    SRawModuleData m_DefaultData;
    // The value descriptors (a child of the dialog), made before the default block.
    CRawModuleValueContainer *m_pValues = nullptr;
    SRawModuleData m_CurrentData;
    CRawModuleGroupData *m_pGroupData = nullptr;
    CRawModuleSelector *m_pSelector = nullptr;
    CRawModuleControls *m_pControls = nullptr;
    CRawModuleProtectAera *m_pProtectAera = nullptr;
    CRawModuleProfileControls *m_pProfileControls = nullptr;
};

// The one module, set by its constructor; the module's areas reach it through this.
extern CRawModule *g_pRawModule;
