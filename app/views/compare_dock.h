#pragma once
// The compare dock: one picture in which two states of the current image meet at a
// movable split line, with buttons for the line's orientation, for swapping the sides,
// for a grey display and for marking tones by luminance, and the threshold bar below.
// Its settings live for the program run and are not stored.

#include "views/compare_split.h"

#include <QDockWidget>

#include <functional>

class QButtonGroup;
class QPushButton;
class CLuminanceLabel;
namespace GUI
{
class CPushButton;
}

class CCompareDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit CCompareDockWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Where the picture's images come from (the main window's document).
    void SetSourceProvider(std::function<SCompareSources()> provider);

    // Vertical line in the middle, default thresholds, every toggle off, mode 0, unlocked.
    // Does not refresh by itself.
    void Reset();
    // Redraws the bar and the picture and sets the controls' enabled states; nothing
    // while locked.
    void RefreshViews();
    // Refreshes only a visible dock; true when it did.
    bool UpdateIfVisible();
    // While locked nothing refreshes; releasing with refresh redraws a visible dock.
    void SetUpdateLocked(bool lock, bool refresh);
    bool IsUpdateLocked() const { return m_bUpdateLocked; }
    // The docked fixed size or, floating, the floating limits (adjusted when asked).
    void AdaptSize(bool adjust);
    // The side of the docked square: 532, 422 or 342 pixels by screen class.
    static int DockedSide();

    int LuminanceMode() const { return m_iLuminanceMode; }
    CCompareLabel *CompareLabel() const { return m_pCompareLabel; }
    CLuminanceLabel *LuminanceLabel() const { return m_pLuminanceLabel; }

signals:
    void SigClosed();

public slots:
    void OnUpdate();
    void OnOrientationChanged(int iOrientationId);
    void OnFlipSide(bool bChecked);
    void OnGreyEnable(bool bChecked);
    void OnLuminanceEnable(bool bChecked);
    void OnLuminanceMode();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    GUI::CPushButton *MakeButton(const char *objectName, const char *tooltipKey, bool checkable);
    void SetOrientationIcons();
    void SetModeIcon();

    bool m_bFlipSide = false;
    bool m_bLuminanceMarking = false;
    bool m_bGreyDisplay = false;
    bool m_bUpdateLocked = false;
    int m_iLuminanceMode = 0;
    QString m_sTitle;
    CCompareLabel *m_pCompareLabel = nullptr;
    GUI::CPushButton *m_pOrientationButtons[4] = {};
    GUI::CPushButton *m_pFlipButton = nullptr;
    QPushButton *m_pGreyToggle = nullptr;
    GUI::CPushButton *m_pLuminanceToggle = nullptr;
    GUI::CPushButton *m_pLuminanceModeButton = nullptr;
    CLuminanceLabel *m_pLuminanceLabel = nullptr;
    QButtonGroup *m_pOrientationGroup = nullptr;
};
