#pragma once
// The crop window: a modal dialog in which the user chooses the part of an image to keep
// and, for the result image, a caption. Mode 0 serves the result image (the save action
// and the web-animation export), mode 1 the crop of the exposure series. The window edits
// one crop description and hands back a copy; whoever opened it crops.

#include "files/crop_data.h"
#include "foundation/GUI/dialog.h"
#include "foundation/Helper/image_buffers.h"
#include "foundation/project_participants.h"

class CCropBottomControls;
class CCropLabel;
class CCropSubtitleControls;
class CCropTopControls;
class CScaleAndSaveWindow;
class CShortcutManager;
class QLabel;
class QPainter;

class CCropWindow : public GUI::CDialog, public IProject
{
    Q_OBJECT
public:
    enum { eModeSave = 0, eModeCrop = 1 };
    // Flags of OnUpdate and of the bars' and the label's SigUpdate.
    enum EUpdateFlags : quint32 { eUPDATE_CONTROLS = 1, eUPDATE_RELEASE_FOCUS = 2 };

    explicit CCropWindow(QWidget *parent);

    // Nothing of the crop window is stored in a project.
    void SaveProject(QSettings *, QString) override {}
    void LoadProject(QSettings *, QString) override {}

    // Runs the dialog modally in the mode and returns the choice.
    SCropWindowResult Show(int iMode);
    void Reset(bool bResetData, bool bCreation);
    void SetAspect(CAspectRatio::ERatios id);
    void SetAspect(float fA, float fB);
    // The label's keyboard moves (category "CropWindow": the key alone 1 pixel, with
    // Shift 5, with Control 10).
    void SetUpShortcuts(CShortcutManager &manager);
    // Closes a running window under control (the project reset).
    void CloseWindows();

    // The caption of crop over the painter's whole device, as the image writer takes it.
    static void PaintText(QPainter *painter, const SCropData *crop);

    const SCropData &CropData() const { return m_CropData; }
    SCropData &EditableCropData() { return m_CropData; }
    int HandleSize() const { return m_iHandleSize; }
    int Mode() const { return m_iMode; }
    CCropLabel *Label() const { return m_pLabel; }
    CScaleAndSaveWindow *ScaleAndSaveWindow() const { return m_pScaleAndSaveWindow; }

    // The one-pixel line above a window's button bar, and its colour from the style.
    static QWidget *CreateSeparator(QWidget *parent);
    static void SetSeparatorStyle(QWidget *separator);

public slots:
    void OnUpdate(quint32 uiUpdateFlags);
    void OnResetClicked();
    void OnScaleAndSave();
    void OnAccept();
    void OnReject();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void RefreshStatus();
    // The record as handed back: the crop part, and in mode 0 the caption and scale too.
    SCropData ResultCopy() const;

    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iHandleSize = 3;
    int m_iMode = eModeSave;
    SCropData m_CropData;
    Helper::CGrowingBuffer<quint32> m_bufLabelImage;
    CCropLabel *m_pLabel = nullptr;
    QLabel *m_pStatusLabel = nullptr;
    CCropTopControls *m_pTopControls = nullptr;
    CCropSubtitleControls *m_pSubtitleControls = nullptr;
    QWidget *m_pSeparator = nullptr;
    CCropBottomControls *m_pBottomControls = nullptr;
    CScaleAndSaveWindow *m_pScaleAndSaveWindow = nullptr;
    SCropData m_CropDataAccepted;
};
