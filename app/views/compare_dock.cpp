/*
 * Builds a dock of toggle buttons around a split picture and a threshold bar, and turns each user
 * action into a changed setting followed by a redraw. The slots store their setting in a member or
 * in the split object owned by the picture label, then call RefreshViews. That method hands the
 * settings to the bar first, then to the picture, and last reads back whether the split has an
 * area to decide which buttons are usable. Locking suppresses the redraw, not the change of
 * settings, so a later refresh shows the current state.
 */
#include "views/compare_dock.h"

#include "views/luminance_label.h"

#include "core/engine_state.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cstdio>

namespace
{


struct SOrientationButton {
    const char *objectName;
    const char *icon;
    const char *flippedIcon;
    const char *tooltipKey;
};

// Row order is tied to CCompareSplit::EOrientation: OnOrientationChanged adds 1 to the id, so row
// 2 selects eDiagonalDown, which is 3. The translation context must stay the class name, as
// MakeButton looks the keys up with the class's own tr.
const SOrientationButton kOrientationButtons[4] = {
    {"compareVertical", "CompareVertikal", "CompareVertikalFlipped",
     QT_TRANSLATE_NOOP("CCompareDockWidget", "tooltip Compare Window Vertikal")},
    {"compareHorizontal", "CompareHorizontal", "CompareHorizontalFlipped",
     QT_TRANSLATE_NOOP("CCompareDockWidget", "tooltip Compare Window Horizontal")},
    {"compareDiagonal1", "CompareDiagonal1", "CompareDiagonal1Flipped",
     QT_TRANSLATE_NOOP("CCompareDockWidget", "tooltip Compare Window Diagonal1")},
    {"compareDiagonal2", "CompareDiagonal2", "CompareDiagonal2Flipped",
     QT_TRANSLATE_NOOP("CCompareDockWidget", "tooltip Compare Window Diagonal2")},
};

const char *const kModeIcons[3] = {"CompareLuminanceSelect1", "CompareLuminanceSelect2", "CompareLuminanceSelect3"};

// The tags make Qt treat the text as rich text, which wraps long tooltips instead of showing them
// on one line.
QString wrapToolTip(const QString &text)
{
    return QStringLiteral("<H4><p>") + text + QStringLiteral("</p></H4><p></p>");
}

QSpacerItem *stretch()
{
    return new QSpacerItem(0, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

} // namespace

CCompareDockWidget::CCompareDockWidget(QWidget *parent, Qt::WindowFlags flags)
    : QDockWidget(parent, flags), m_sTitle(tr("Compare Window"))
{
    setWindowTitle(m_sTitle);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setContentsMargins(0, 0, 0, 0);
    AdaptSize(false);

    auto *inner = new QWidget(this);
    auto *layout = new QVBoxLayout(inner);
    const int side = GUI::ScaledSize(26, 1.0f);

    auto *top = new QHBoxLayout();
    top->addItem(stretch());
    m_pOrientationGroup = new QButtonGroup(this);
    m_pOrientationGroup->setExclusive(true);
    for (int id = 0; id < 4; ++id) {
        m_pOrientationButtons[id] = MakeButton(kOrientationButtons[id].objectName, kOrientationButtons[id].tooltipKey, true);
        m_pOrientationGroup->addButton(m_pOrientationButtons[id], id);
        top->addWidget(m_pOrientationButtons[id], 0, Qt::AlignCenter);
    }
    top->addSpacing(GUI::PixelMetric(10));
    m_pFlipButton = MakeButton("compareFlip", QT_TR_NOOP("tooltip Compare Window Buffer Flip"), true);
    m_pFlipButton->setIcon(QIcon::fromTheme(QStringLiteral("CompareBufferFlip")));
    top->addWidget(m_pFlipButton);
    top->addItem(stretch());
    layout->addLayout(top);

    m_pCompareLabel = new CCompareLabel(inner);
    m_pCompareLabel->setObjectName(QStringLiteral("compareLabel"));
    layout->addWidget(m_pCompareLabel, 0);

    auto *bottom = new QHBoxLayout();
    bottom->addItem(stretch());
    m_pGreyToggle = new QPushButton(inner);
    m_pGreyToggle->setObjectName(QStringLiteral("compareGrey"));
    m_pGreyToggle->setCheckable(true);
    m_pGreyToggle->setFixedSize(side, side);
    m_pGreyToggle->setIcon(QIcon::fromTheme(QStringLiteral("CompareGreyToggle")));
    m_pGreyToggle->setToolTip(wrapToolTip(tr("tooltip Compare Window Grey Toggle")));
    bottom->addWidget(m_pGreyToggle, 0, Qt::AlignRight);
    bottom->addSpacing(GUI::PixelMetric(10));
    m_pLuminanceToggle = MakeButton("compareLuminance", QT_TR_NOOP("tooltip Compare Window Luminance Toggle"), true);
    m_pLuminanceToggle->setIcon(QIcon::fromTheme(QStringLiteral("CompareLuminanceSelectOnOff")));
    bottom->addWidget(m_pLuminanceToggle, 0, Qt::AlignRight);
    m_pLuminanceModeButton = MakeButton("compareLuminanceMode", QT_TR_NOOP("tooltip Compare Window Luminance Mode"), false);
    bottom->addWidget(m_pLuminanceModeButton, 0, Qt::AlignRight);
    m_pLuminanceLabel = new CLuminanceLabel(inner);
    m_pLuminanceLabel->setObjectName(QStringLiteral("luminanceLabel"));
    m_pLuminanceLabel->setToolTip(wrapToolTip(tr("tooltip Compare Window Luminance Thresholds")));
    m_pLuminanceLabel->setFixedHeight(side - 1);
    m_pLuminanceLabel->setMinimumWidth(side);
    m_pLuminanceLabel->setMaximumWidth(20 * side);
    bottom->addWidget(m_pLuminanceLabel, 1, Qt::AlignBottom);
    bottom->addItem(stretch());
    layout->addLayout(bottom);
    setWidget(inner);

    // idClicked answers user clicks only, whereas toggled also fires when Reset unchecks a button
    // by code.
    connect(m_pOrientationGroup, &QButtonGroup::idClicked, this, &CCompareDockWidget::OnOrientationChanged);
    connect(m_pFlipButton, &QPushButton::toggled, this, &CCompareDockWidget::OnFlipSide);
    connect(m_pGreyToggle, &QPushButton::toggled, this, &CCompareDockWidget::OnGreyEnable);
    connect(m_pLuminanceToggle, &QPushButton::toggled, this, &CCompareDockWidget::OnLuminanceEnable);
    connect(m_pLuminanceModeButton, &QPushButton::pressed, this, &CCompareDockWidget::OnLuminanceMode);
    connect(m_pLuminanceLabel, &CLuminanceLabel::SigUpdate, this, &CCompareDockWidget::OnUpdate);
    connect(m_pCompareLabel, &CCompareLabel::SigUpdate, this, &CCompareDockWidget::OnUpdate);
    // Comes last because Reset dereferences both labels and the buttons made above.
    Reset();
}

GUI::CPushButton *CCompareDockWidget::MakeButton(const char *objectName, const char *tooltipKey, bool checkable)
{
    // The dock is a passing parent: the button moves to the inner widget when its row joins that
    // widget's layout.
    auto *button = new GUI::CPushButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setCheckable(checkable);
    const int side = GUI::ScaledSize(26, 1.0f);
    button->setFixedSize(side, side);
    button->setToolTip(wrapToolTip(tr(tooltipKey)));
    return button;
}

void CCompareDockWidget::SetSourceProvider(std::function<SCompareSources()> provider)
{
    m_pCompareLabel->SetSourceProvider(std::move(provider));
}

void CCompareDockWidget::SetOrientationIcons()
{
    for (int id = 0; id < 4; ++id)
        m_pOrientationButtons[id]->setIcon(QIcon::fromTheme(QString::fromLatin1(
            m_bFlipSide ? kOrientationButtons[id].flippedIcon : kOrientationButtons[id].icon)));
}

void CCompareDockWidget::SetModeIcon()
{
    m_pLuminanceModeButton->setIcon(QIcon::fromTheme(QString::fromLatin1(kModeIcons[m_iLuminanceMode])));
}

// Unchecking a toggle that is on runs its slot, and with it a refresh unless locked, so the split
// and the thresholds are put in place before the buttons.
void CCompareDockWidget::Reset()
{
    CCompareSplit *split = m_pCompareLabel->Split();
    // Clear leaves orientation none and position 0, so the next two calls must follow it, not
    // precede it. The area stays empty until the next picture is drawn.
    split->Clear();
    split->SetOrientation(CCompareSplit::eVertical);
    split->SetPosition(0.5f);
    m_pLuminanceLabel->ResetThresholds();
    m_pOrientationButtons[0]->setChecked(true);
    m_pFlipButton->setChecked(false);
    m_pGreyToggle->setChecked(false);
    m_pLuminanceToggle->setChecked(false);
    m_bFlipSide = false;
    m_bGreyDisplay = false;
    m_bLuminanceMarking = false;
    m_iLuminanceMode = 0;
    m_bUpdateLocked = false;
    SetOrientationIcons();
    SetModeIcon();
}

void CCompareDockWidget::RefreshViews()
{
    if (m_bUpdateLocked)
        return;
    // Mode 0 tells the bar and the picture that marking is off, so the stored 0 to 2 is shifted by
    // one: stored mode 2 is passed on as 3.
    const int mode = m_bLuminanceMarking ? m_iLuminanceMode + 1 : 0;
    setWindowTitle(m_sTitle);
    m_pLuminanceLabel->UpdatePicture(mode);
    m_pCompareLabel->UpdatePicture(mode, m_bFlipSide, m_bGreyDisplay, m_pLuminanceLabel);
    // Asked after UpdatePicture, which may just have set or emptied the area; without an area
    // there is no line to turn and no sides to swap.
    const bool hasArea = m_pCompareLabel->Split()->HasArea();
    for (GUI::CPushButton *button : m_pOrientationButtons)
        button->setEnabled(hasArea);
    m_pFlipButton->setEnabled(hasArea);
    m_pLuminanceModeButton->setEnabled(m_bLuminanceMarking);
    m_pLuminanceLabel->setEnabled(m_bLuminanceMarking);
    repaint();
}

bool CCompareDockWidget::UpdateIfVisible()
{
    if (!isVisible())
        return false;
    RefreshViews();
    return true;
}

// The lock is a flag, not a count: one release undoes repeated locks. Refreshes refused meanwhile
// are not queued, so the one on release draws the state as it is then.
void CCompareDockWidget::SetUpdateLocked(bool lock, bool refresh)
{
    if (lock == m_bUpdateLocked)
        return;
    m_bUpdateLocked = lock;
    if (!lock && refresh && isVisible())
        RefreshViews();
    std::printf("CCompareDockWidget::SetUpdateLocked(): %d\n", lock ? 1 : 0);
    std::fflush(stdout);
}

// Both screen limits are inclusive: a width of 2560 gives 140 + 282 = 422, while 2559 gives 60 +
// 282 = 342.
int CCompareDockWidget::DockedSide()
{
    const int screenWidth = MP_UI_GetScreenWidth();
    const int extra = screenWidth >= 3840 ? 250 : (screenWidth >= 2560 ? 140 : 60);
    return extra + 282;
}

void CCompareDockWidget::AdaptSize(bool adjust)
{
    const int side = DockedSide();
    if (isFloating()) {
        setMinimumSize(side, side);
        // setFixedSize pins minimum and maximum alike, so a dock that was docked before needs its
        // maximum lifted to become resizable.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (adjust)
            adjustSize();
    } else {
        setFixedSize(side, side);
    }
}

void CCompareDockWidget::OnUpdate()
{
    RefreshViews();
}

// An id outside 0 to 3 changes nothing and only redraws. The line goes back to the middle because
// a position is a fraction of the travel, and the travel differs between orientations.
void CCompareDockWidget::OnOrientationChanged(int iOrientationId)
{
    if (iOrientationId >= 0 && iOrientationId <= 3) {
        m_pCompareLabel->Split()->SetOrientation(iOrientationId + 1);
        m_pCompareLabel->Split()->SetPosition(0.5f);
    }
    RefreshViews();
}

void CCompareDockWidget::OnFlipSide(bool bChecked)
{
    m_bFlipSide = bChecked;
    SetOrientationIcons();
    RefreshViews();
}

void CCompareDockWidget::OnGreyEnable(bool bChecked)
{
    m_bGreyDisplay = bChecked;
    RefreshViews();
}

// m_iLuminanceMode is kept while marking is off, so switching it on again resumes the last mode.
void CCompareDockWidget::OnLuminanceEnable(bool bChecked)
{
    m_bLuminanceMarking = bChecked;
    RefreshViews();
}

void CCompareDockWidget::OnLuminanceMode()
{
    m_iLuminanceMode = (m_iLuminanceMode + 1) % 3;
    SetModeIcon();
    RefreshViews();
}

// UpdateIfVisible skips a hidden dock, so its picture may be out of date by the time it is shown.
void CCompareDockWidget::showEvent(QShowEvent *event)
{
    AdaptSize(false);
    RefreshViews();
    QDockWidget::showEvent(event);
}

// The picture is rendered at the label's pixel size, not scaled while painting, so a new size
// calls for a new render.
void CCompareDockWidget::resizeEvent(QResizeEvent *event)
{
    RefreshViews();
    QDockWidget::resizeEvent(event);
}

void CCompareDockWidget::closeEvent(QCloseEvent *event)
{
    emit SigClosed();
    QDockWidget::closeEvent(event);
}
