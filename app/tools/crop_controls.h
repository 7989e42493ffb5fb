#pragma once
// The crop window's three bars: the top bar (aspect choice, centred crop, help lines),
// the caption bar (text, background band, size, position; result image only) and the
// bottom bar (reset, accept and cancel). The top and caption bars write straight into the
// window's working record and then ask it to refresh with SigUpdate.

#include "foundation/GUI/section_frames.h"

#include <QVector>
#include <QWidget>

#include <array>

class CCropWindow;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct SCropData;

namespace GUI
{
class CDoubleSpinBox;
class CPushButtonHideCapsule;
} // namespace GUI

class CCropTopControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CCropTopControls(CCropWindow *window);

    // Fills the aspect list: every entry while the image is large enough for a selection,
    // else only the free one.
    void SetUpAspectRatios();
    void UpdateControls(bool bReleaseFocus);
    void SetFromCropData(const SCropData &crop);
    // After a data reset: the list is built anew, no help lines, every toggle off.
    void ResetControls();

signals:
    void SigUpdate(quint32 uiUpdateFlags);

private slots:
    void OnAspectSelected(int iIdx);
    void OnAspectValueChanged(int iIdx);
    void OnAspectReset();
    void OnHelperChanged(int iButtonId);
    void OnEnableCenter(bool bState);
    void OnCenterCrop(bool bState);
    void OnHelperFlipX(bool bState);
    void OnHelperFlipY(bool bState);

private:
    CCropWindow *m_pCropWindow;
    QPushButton *m_pAspectReset = nullptr;
    QPushButton *m_pCenterMarking = nullptr;
    QPushButton *m_pCenterCrop = nullptr;
    QPushButton *m_pHelperFlipX = nullptr;
    QPushButton *m_pHelperFlipY = nullptr;
    QComboBox *m_pAspectCombo = nullptr;
    QLabel *m_pAspectColon = nullptr;
    QButtonGroup *m_pHelperGroup = nullptr;
    std::array<GUI::CDoubleSpinBox *, 2> m_apAspectValue{}; // A and B
    std::array<QPushButton *, 4> m_apHelperButton{};
    QVector<int> m_vecAspectIds;
    QVector<int> m_vecAspectIndices;
    bool m_bAspectsSetUp = false;
};

class CCropSubtitleControls : public QWidget
{
    Q_OBJECT
public:
    explicit CCropSubtitleControls(CCropWindow *window);

    void SetFromCropData(const SCropData &crop);
    void Reset();

signals:
    void SigUpdate(quint32 uiUpdateFlags);

private slots:
    void OnSubTitleChanged(const QString &strSubTitle);
    void OnBackgroundChanged(bool bState);
    void OnSizeChanged(int iButtonId);
    void OnPositionChanged(int iButtonId);

private:
    CCropWindow *m_pCropWindow;
    QLineEdit *m_pTextEdit = nullptr;
    QPushButton *m_pBackground = nullptr;
    std::array<QPushButton *, 2> m_apPositionButton{};
    std::array<QPushButton *, 3> m_apSizeButton{};
};

class CCropBottomControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CCropBottomControls(CCropWindow *window);

    // Shows the buttons of a window mode: "Speichern" for the result image, "Übernehmen"
    // for the exposure series.
    void SelectMode(int iMode);
    void UpdateControls();

private:
    int m_iSaveIndex = -1;
    int m_iApplyIndex = -1;
    int m_iCancelIndex = -1;
    int m_iSeriesCancelIndex = -1;
    GUI::CPushButtonHideCapsule *m_pAcceptCapsule = nullptr;
    GUI::CPushButtonHideCapsule *m_pRejectCapsule = nullptr;
    QPushButton *m_pScaleAndSave = nullptr;
    CCropWindow *m_pCropWindow;
};
