// The image view's construction, its mode, recalculate, limits and tool buttons, and the
// calls it passes on to the main window.

#include "views/image_preview.h"

#include "views/preview_label.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/application_cursors.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "foundation/statistic.h"
#include "foundation/main_window_hooks.h"

#include "core/engine_state.h"

#include <QAction>
#include <QBoxLayout>
#include <QIcon>
#include <QToolBar>

// Both pointers are set near the end of the constructor and cleared together by the destructor, so
// they are null whenever no view exists and users have to check them. With several views they
// refer to the one constructed last.
HDRImagePreview *g_pImagePreview = nullptr;
_QPreviewLabel *g_pPreviewLabel = nullptr;

namespace {

// A tool bar shows an added widget through the action that addWidget() returned, so hiding the
// widget alone would not last. The action may be null for a control that sits in no tool bar.
void setControlVisible(QWidget *control, QAction *action, bool visible)
{
    if (action)
        action->setVisible(visible);
    control->setVisible(visible);
}

QWidget *makeTransparentWidget(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
    return widget;
}

} // namespace

// Builds the tool bar controls first, then the scroll area with the picture label, then the save
// button. Initial states are mostly set before the signals are connected, so that building the
// view does not trigger a recalculation or a mode change. The main window hooks may still be null
// here and are tested at each use.
HDRImagePreview::HDRImagePreview(QWidget *parent, QToolBar *imageToolBar, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("imagePreview"));
    const int screenWidth = MP_UI_GetScreenWidth();
    const bool largeScreen = screenWidth >= 3840;
    CProgramState *state = CProgramState::Instance();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    QToolBar *toolBar = imageToolBar;
    // Without a tool bar from the caller the view creates its own above the picture. With one, the
    // buttons become children of that foreign tool bar, so it must live as long as the view uses
    // them.
    if (toolBar == nullptr) {
        toolBar = new QToolBar(this);
        layout->addWidget(toolBar);
    }
    // Called once before the first button and once after the last: the two expanding widgets share
    // the free width and keep the controls centred between them.
    auto addSpacer = [toolBar] {
        QWidget *spacer = makeTransparentWidget(toolBar);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        toolBar->addWidget(spacer);
    };

    addSpacer();
    m_pPreviewModeButton = makeButton("PreviewMode", QT_TR_NOOP("Vorschaumodus an/aus"), "previewModeButton");
    m_pPreviewModeButton->setCheckable(true);
    m_pPreviewModeButton->setChecked(state->m_bPreviewMode);
    m_pPreviewModeAction = toolBar->addWidget(m_pPreviewModeButton);
    // The main window switches the mode first; the view then follows its new state.
    connect(m_pPreviewModeButton, &QAbstractButton::toggled, this, [this](bool enabled) {
        if (g_MainWindowHooks)
            g_MainWindowHooks->previewModeToggled(enabled);
        previewModeToggled(enabled);
    });

    m_pRealTimeButton = makeButton("RealtimeMode", QT_TR_NOOP("Echtzeitberechnung an/aus"), "realTimeButton");
    m_pRealTimeButton->setCheckable(true);
    m_pRealTimeButton->setChecked(state->m_bRealTime);
    toolBar->addWidget(m_pRealTimeButton);
    connect(m_pRealTimeButton, &QAbstractButton::toggled, this, [this](bool enabled) {
        if (g_MainWindowHooks)
            g_MainWindowHooks->realTimeModeToggled(enabled);
        // Runs after the hook, as for the preview mode. It also runs when previewModeToggled()
        // checks this button, so both ways of switching reach the main window.
        realTimeModeToggled(enabled);
    });

    m_pRecalcButton = makeButton("RealtimeModeRefresh", QT_TR_NOOP("neu berechnen"), "recalcButton");
    // Recalculating by hand only makes sense while results are not computed in real time.
    m_pRecalcButton->setEnabled(!state->m_bRealTime);
    toolBar->addWidget(m_pRecalcButton);
    connect(m_pRecalcButton, &QAbstractButton::clicked, this, [] {
        if (g_MainWindowHooks)
            g_MainWindowHooks->refreshClicked();
    });
    toolBar->addSeparator();

    m_pDisplayQualityButton = makeButton("DisplayQuality", QT_TR_NOOP("Tooltip DisplayQuality"), "displayQualityButton");
    m_pDisplayQualityButton->setCheckable(true);
    m_pDisplayQualityButton->setChecked(true);
    // The button reacts to clicked, which setChecked() does not emit, so the engine's setting has
    // to be brought in line with the button by hand.
    MP_UI_SetDisplayQuality(1);
    m_pDisplayQualityAction = toolBar->addWidget(m_pDisplayQualityButton);
    connect(m_pDisplayQualityButton, &QAbstractButton::clicked, this, &HDRImagePreview::updateDisplayQuality);
    toolBar->addSeparator();

    m_pBorderPixelButton = makeButton("BorderPixel", QT_TR_NOOP("Grenzpixel anzeigen"), "borderPixelButton");
    m_pBorderPixelButton->setCheckable(true);
    m_pBorderPixelAction = toolBar->addWidget(m_pBorderPixelButton);
    // Stays hidden until enableShowLimits() is called.
    setControlVisible(m_pBorderPixelButton, m_pBorderPixelAction, false);
    connect(m_pBorderPixelButton, &QAbstractButton::clicked, this, &HDRImagePreview::updateShowLimits);
    toolBar->addSeparator();

    m_pActualSizeButton = makeButton("Zoom1to1", QT_TR_NOOP("Originalgröße"), "actualSizeButton");
    toolBar->addWidget(m_pActualSizeButton);
    connect(m_pActualSizeButton, &QAbstractButton::clicked, this, &HDRImagePreview::actualSizeClicked);

    // The upper zoom limit in percent grows with the screen: 1000 for a width of 1920, 1500 from
    // 2560 and 2000 from 3840.
    const int maximumZoom = largeScreen ? 2000 : screenWidth >= 2560 ? 1500 : 1000;
    m_pZoomSlider = new HDRSlider(toolBar, tr("Zoomfaktor"), tr("kleiner"), tr("größer"), tr("%"), 5, maximumZoom, 5,
                                  1, true, QStringLiteral(" "), false, 1);
    m_pZoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    m_pZoomSlider->SetDefaultValue(100);
    // Set before the connection below, so the starting value of 100 percent does not reach
    // sliderValueUpdated().
    m_pZoomSlider->SetValueQuiet(100);
    m_pZoomSlider->setFixedWidth(largeScreen ? 300 : 220);
    m_pZoomSlider->m_bDoubleClickReset = false;
    toolBar->addWidget(m_pZoomSlider);
    connect(m_pZoomSlider, &HDRSlider::valueUpdated, this, &HDRImagePreview::sliderValueUpdated);

    m_pFitButton = makeButton("ZoomFit2Screen", QT_TR_NOOP("passende Größe"), "fitButton");
    m_pFitButton->setCheckable(true);
    toolBar->addWidget(m_pFitButton);
    connect(m_pFitButton, &QAbstractButton::clicked, this, &HDRImagePreview::fitToScreenClicked);
    toolBar->addSeparator();

    m_pToolsButton = makeButton("Geometrie", QT_TR_NOOP("Zusatzfunktionen ein-/ausblenden"), "toolsButton");
    m_pToolsButton->setCheckable(true);
    toolBar->addWidget(m_pToolsButton);
    m_pPlaceholder = makeTransparentWidget(toolBar);
    // As wide as the five tool buttons it replaces: 5 * 48 = 240 on a large screen, otherwise 5 *
    // 40 = 200. Change it together with the side length in makeButton() or the number of tools;
    // otherwise the bar shifts more when the tools unfold.
    m_pPlaceholder->setFixedWidth(largeScreen ? 240 : 200);
    m_pPlaceholderAction = toolBar->addWidget(m_pPlaceholder);

    GUI::CPushButton *cropButton = makeButton("ImageCrop", QT_TR_NOOP("Belichtungsreihe zuschneiden"), "cropButton");
    m_apToolActions[0] = toolBar->addWidget(cropButton);
    connect(cropButton, &QAbstractButton::clicked, this, [] {
        if (g_MainWindowHooks)
            g_MainWindowHooks->OnImageCrop();
    });
    toolBar->addSeparator();
    m_pMirrorButton = makeButton("Mirror", QT_TR_NOOP("horizontal spiegeln COLOR VELQUIN"), "mirrorButton");
    m_apToolActions[1] = toolBar->addWidget(m_pMirrorButton);
    connect(m_pMirrorButton, &QAbstractButton::clicked, this, &HDRImagePreview::updateMirror);
    m_pFlipButton = makeButton("Flip", QT_TR_NOOP("vertikal spiegeln COLOR VELQUIN"), "flipButton");
    m_apToolActions[2] = toolBar->addWidget(m_pFlipButton);
    connect(m_pFlipButton, &QAbstractButton::clicked, this, &HDRImagePreview::updateFlip);
    m_pRotateLeftButton = makeButton("RotateLeft", QT_TR_NOOP("90 Grad nach links drehen COLOR VELQUIN"),
                                     "rotateLeftButton");
    m_apToolActions[3] = toolBar->addWidget(m_pRotateLeftButton);
    connect(m_pRotateLeftButton, &QAbstractButton::clicked, this, &HDRImagePreview::updateRotateLeft);
    m_pRotateRightButton = makeButton("RotateRight", QT_TR_NOOP("90 Grad nach rechts drehen COLOR VELQUIN"),
                                      "rotateRightButton");
    m_apToolActions[4] = toolBar->addWidget(m_pRotateRightButton);
    connect(m_pRotateRightButton, &QAbstractButton::clicked, this, &HDRImagePreview::updateRotateRight);
    addSpacer();

    connect(m_pToolsButton, &QAbstractButton::toggled, this, &HDRImagePreview::additionalButtonToggled);
    // The checked state goes straight into each action's visibility, while
    // additionalButtonToggled() gives the placeholder the opposite one.
    for (QAction *action : m_apToolActions)
        connect(m_pToolsButton, &QAbstractButton::toggled, action, &QAction::setVisible);
    // Folded at the start: the placeholder stands in for the tools.
    additionalButtonToggled(false);
    // The button starts unchecked and has emitted nothing yet, so the actions must be hidden
    // explicitly.
    for (QAction *action : m_apToolActions)
        action->setVisible(false);

    m_pScrollArea = new _QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("previewScrollArea"));
    m_pScrollArea->setAlignment(Qt::AlignCenter);
    m_pScrollArea->setCursor(g_CursorOpenHand);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pLabel = new _QPreviewLabel(m_pScrollArea);
    // The pixmap is stretched to the label's size, so the label's geometry alone decides the scale
    // at which the picture appears.
    m_pLabel->setScaledContents(true);
    // The scroll area takes ownership of the label.
    m_pScrollArea->setWidget(m_pLabel);
    // The label paints every pixel of itself: no background fill under the picture.
    m_pLabel->setAutoFillBackground(false);
    connect(m_pScrollArea, &_QScrollArea::cursorDrag, this, &HDRImagePreview::cursorDrag);
    connect(m_pScrollArea, &_QScrollArea::sizeUpdated, this, &HDRImagePreview::fitToScreenResize);
    connect(m_pScrollArea, &_QScrollArea::doubleClick, this, &HDRImagePreview::doubleClick);
    connect(m_pScrollArea, &_QScrollArea::SigSwapImage, this, &HDRImagePreview::OnSwapImage);
    connect(m_pLabel, &_QPreviewLabel::wheelZoom, this, &HDRImagePreview::wheelZoom);
    connect(m_pLabel, &_QPreviewLabel::moveSignal, this, &HDRImagePreview::updateStatusBar);

    auto *areaRow = new QHBoxLayout;
    areaRow->setContentsMargins(0, 0, 0, 0);
    areaRow->addWidget(m_pScrollArea);
    layout->addLayout(areaRow);

    auto *saveRow = new QWidget(this);
    auto *saveLayout = new QHBoxLayout(saveRow);
    saveLayout->setAlignment(Qt::AlignCenter);
    saveLayout->setContentsMargins(0, 4, 0, 4);
    m_pSaveButton = new GUI::CPushButton(tr("SPEICHERN"), saveRow);
    m_pSaveButton->setObjectName(QStringLiteral("saveButton"));
    m_pSaveButton->setFixedSize(250, 40);
    m_pSaveButton->setCheckable(false);
    CInterfaceStyle::SetWidgetFontSize(m_pSaveButton, 15);
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetGreenButtonStyle(m_pSaveButton);
    saveLayout->addWidget(m_pSaveButton);
    layout->addWidget(saveRow);
    connect(m_pSaveButton, &QAbstractButton::clicked, this, &HDRImagePreview::saveResultImage);

    // Published only now, when the label and all controls exist, so that code coming in through
    // these pointers finds a complete view.
    g_pImagePreview = this;
    g_pPreviewLabel = m_pLabel;
    // Radius sliders name themselves while they paint; the label draws the name beside
    // the radius circle.
    HDRSlider::SetRadiusCaptionReceiver([](const QString &caption) {
        if (g_pImagePreview)
            g_pImagePreview->setSliderLabelText(caption);
    });
    updateModeIcons();
}

HDRImagePreview::~HDRImagePreview()
{
    // A newer view may have taken over the pointers; destroying the older one must not clear them.
    if (g_pImagePreview == this) {
        g_pImagePreview = nullptr;
        g_pPreviewLabel = nullptr;
    }
}

// The tooltip key is the untranslated text: QT_TR_NOOP marks it for the translation tools at the
// call, and tr() looks it up here at run time. The view is only the first parent, as adding the
// button to a tool bar moves it there.
GUI::CPushButton *HDRImagePreview::makeButton(const char *icon, const char *tooltipKey, const char *objectName)
{
    auto *button = new GUI::CPushButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    const int side = MP_UI_GetScreenWidth() >= 3840 ? 48 : 40;
    button->setFixedSize(side, side);
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    button->setToolTip(QStringLiteral("<H4><p>") + tr(tooltipKey) + QStringLiteral("</p></H4><p></p>"));
    return button;
}

// Must be called after each change of the two buttons that may not reach their toggled handlers,
// since the icons are not bound to the checked state.
void HDRImagePreview::updateModeIcons()
{
    m_pPreviewModeButton->setIcon(QIcon::fromTheme(
        m_pPreviewModeButton->isChecked() ? QStringLiteral("PreviewMode") : QStringLiteral("PreviewMode_off")));
    m_pRealTimeButton->setIcon(QIcon::fromTheme(
        m_pRealTimeButton->isChecked() ? QStringLiteral("RealtimeMode") : QStringLiteral("RealtimeMode_off")));
}

// Enabling also reports the work as changed, even if the button itself is left alone because
// m_bSkipNextEnable is set.
void HDRImagePreview::setRecalcEnabled(bool b)
{
    if (b && g_MainWindowHooks)
        g_MainWindowHooks->MarkWorkChanged();
    if (!m_bSkipNextEnable)
        m_pRecalcButton->setEnabled(b);
    // The skip holds for one call only, whether that call wanted to enable or to disable the
    // button.
    m_bSkipNextEnable = false;
}

bool HDRImagePreview::isRecalcEnabled() const
{
    return m_pRecalcButton->isEnabled();
}

void HDRImagePreview::setPreviewModeButtonVisible(bool visible)
{
    setControlVisible(m_pPreviewModeButton, m_pPreviewModeAction, visible);
}

// Brings the controls back to their starting state: modes from the program state, fit off, display
// quality on, limits off and hidden. The zoom slider and the folded tools are not touched.
void HDRImagePreview::resetControls()
{
    const CProgramState *state = CProgramState::Instance();
    setPreviewModeButtonVisible(true);
    // Taken from the program state, which the main window already holds: nothing to
    // recalculate.
    GUI::SetChecked(m_pPreviewModeButton, state->m_bPreviewMode, true);
    GUI::SetChecked(m_pRealTimeButton, state->m_bRealTime, true);
    updateModeIcons();
    // Set directly from the state, because realTimeModeToggled() would disable the button in
    // either mode.
    m_pRecalcButton->setEnabled(!state->m_bRealTime);
    setFitChecked(false);
    m_pDisplayQualityButton->setChecked(true);
    setControlVisible(m_pDisplayQualityButton, m_pDisplayQualityAction, true);
    // setChecked() emits no clicked signal, so updateDisplayQuality() does not run and the engine
    // is told here.
    MP_UI_SetDisplayQuality(m_pDisplayQualityButton->isChecked() ? 1 : 0);
    disableShowLimits();
}

void HDRImagePreview::enableShowLimits()
{
    setControlVisible(m_pBorderPixelButton, m_pBorderPixelAction, true);
}

void HDRImagePreview::disableShowLimits()
{
    // Unchecking by code does not run updateShowLimits(), hence the explicit call that follows;
    // showLimitsClicked is not emitted either.
    m_pBorderPixelButton->setChecked(false);
    MP_UI_SetShowLimits(0);
    setControlVisible(m_pBorderPixelButton, m_pBorderPixelAction, false);
}

// If real-time mode was off, checking its button runs that button's whole chain, hook first,
// before this method goes on. If it was already on, nothing is emitted. Leaving preview mode keeps
// real-time mode as it is.
void HDRImagePreview::previewModeToggled(bool bEnabled)
{
    // Preview mode implies real-time mode; that button's own signal switches it.
    if (bEnabled)
        m_pRealTimeButton->setChecked(true);
    updateModeIcons();
}

void HDRImagePreview::realTimeModeClicked()
{
    // Acts like a click by the user: it flips the state and emits toggled, so the hook and
    // realTimeModeToggled() both run. A disabled button ignores it.
    m_pRealTimeButton->click();
}

// The new state is ignored on purpose of the button: switching either way disables recalculation
// until setRecalcEnabled(true) or resetControls() turns it on again.
void HDRImagePreview::realTimeModeToggled(bool /*bEnabled*/)
{
    m_pRecalcButton->setEnabled(false);
    updateModeIcons();
}

void HDRImagePreview::updateDisplayQuality()
{
    MP_UI_SetDisplayQuality(m_pDisplayQualityButton->isChecked() ? 1 : 0);
    // The setting is global and does not repaint anything by itself.
    m_pLabel->update();
}

void HDRImagePreview::updateShowLimits()
{
    // On clicked the button has already changed its state, so this is the new one.
    const bool checked = m_pBorderPixelButton->isChecked();
    MP_UI_SetShowLimits(checked ? 1 : 0);
    // Only switching the display on is counted, not switching it off.
    if (checked) {
        if (g_pHDRStatistic)
            g_pHDRStatistic->Add(QStringLiteral("m_iBorderPixelViewed"), 1);
        if (g_MainWindowHooks)
            g_MainWindowHooks->ReportUsageEvent(QStringLiteral("0303_BorderPixel"));
    }
    // Sent for both directions, after the engine's setting has changed, so that receivers already
    // find the new value there.
    emit showLimitsClicked();
}

void HDRImagePreview::updateMirror()
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->Mirror();
}

void HDRImagePreview::updateFlip()
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->Flip();
}

void HDRImagePreview::updateRotateLeft()
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->RotateLeft();
}

void HDRImagePreview::updateRotateRight()
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->RotateRight();
}

void HDRImagePreview::saveResultImage()
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->saveResultImage(QString(), false);
}

// The placeholder fills the place of the tools exactly while they are folded away.
void HDRImagePreview::additionalButtonToggled(bool bChecked)
{
    m_pPlaceholderAction->setVisible(!bChecked);
}

void HDRImagePreview::OnSwapImage(bool bSource)
{
    // Without the main window there is no pixmap to fetch, and the current picture stays.
    if (g_MainWindowHooks)
        setPixmap(bSource ? g_MainWindowHooks->GetSourcePixmap() : g_MainWindowHooks->GetCurrentPixmap());
}

// The colour under the pointer is not used; only the position is passed on.
void HDRImagePreview::updateStatusBar(QPoint pos, QRgb /*rgb*/)
{
    moveMagnifier(pos);
}

void HDRImagePreview::moveMagnifier(QPoint pos)
{
    if (!g_MainWindowHooks || !g_MainWindowHooks->PostProcessingDockStyle())
        return;
    // The size depends on the mode, since preview mode may work on another picture size than the
    // full one.
    const QSize series = g_MainWindowHooks->CurrentSeriesSize(CProgramState::Instance()->m_bPreviewMode);
    // Guards the divisions below against a width or height of zero.
    if (series.isEmpty())
        return;
    // Turns the pixel into a relative position between 0 and 1. The added 0.5 aims at the pixel's
    // centre: in a series 4 pixels wide, x = 0 gives 0.125 and x = 3 gives 0.875. The casts to
    // float keep the division from being cut to whole numbers.
    g_MainWindowHooks->UpdateRadar((float(pos.x()) + 0.5f) / float(series.width()),
                                   (float(pos.y()) + 0.5f) / float(series.height()));
}
