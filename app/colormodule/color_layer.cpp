/*
 * Builds and runs the widget of one colour layer: a header row, and a tool row and a body that
 * show while the layer is open. The record m_Data is the state behind the controls. A slot writes
 * a user change into that record and emits SigUpdate with flag bits; UpdateControls carries the
 * record back to the widgets, mostly silently so that the slots do not run again. Colour picks
 * exclude each other across layers, so a pick starts by ending the others through the list, which
 * also holds the clipboard and leads to the module's abort shortcut.
 */
#include "colormodule/color_layer.h"
#include "colormodule/color_controls.h"
#include "colormodule/color_layer_set_file.h"
#include "core/engine_state.h"
#include "foundation/GUI/check_box.h"
#include "foundation/GUI/color_element.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/GUI/tool_tips.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// The hue sliders run over 0..359 degrees: a relative position is a hue times 360/359.
constexpr float kColorLayerHueScale = 360.0f / 359.0f;

// Brings a value into 0..1 before it reaches a slider, a QColor or the record. So 1.3 gives 1 and
// -0.2 gives 0.
float colorLayerWidgetUnit(float x)
{
    // NaN is caught first because std::clamp would hand it back unchanged: both of its comparisons
    // are false for NaN.
    if (std::isnan(x))
        return 0.0f;
    return std::clamp(x, 0.0f, 1.0f);
}

int colorLayerScaled(int size)
{
    return GUI::ScaledSize(size, 1.0f);
}

// The width the layer gains on large screens.
int colorLayerScreenExtra()
{
    // A screen 1920 wide gives 60, 2560 gives 140 and 3840 gives 250. The three areas and the
    // sliders add the same unscaled value to their width, which keeps them aligned.
    const int width = MP_UI_GetScreenWidth();
    return width >= 3840 ? 250 : width >= 2560 ? 140 : 60;
}

// QIcon::fromTheme returns an empty icon for a name the theme lacks, so a misspelt name leaves a
// button blank instead of raising an error.
QIcon colorLayerIcon(const char *name)
{
    return QIcon::fromTheme(QLatin1String(name));
}

// The colour settings: the invert flag and the 19 floats; flags and positions stay.
void colorLayerCopyColours(SColorLayerData &to, const SColorLayerData &from)
{
    // The assignment below overwrites the whole record, so the seven members that are not colour
    // settings are saved before it and put back after it. A member added to the record is
    // therefore copied unless it is also saved and restored here.
    const bool active = to.m_bActive, srcFirst = to.m_bSrcFirstSet, dstFirst = to.m_bDstFirstSet;
    const bool showMask = to.m_bShowModifiedMask, showSrc = to.m_bShowSrcBaseCtrls;
    const QPointF srcPos = to.m_pntSrcImagePosRel, dstPos = to.m_pntDstImagePosRel;
    to = from;
    to.m_bActive = active;
    to.m_bSrcFirstSet = srcFirst;
    to.m_bDstFirstSet = dstFirst;
    to.m_bShowModifiedMask = showMask;
    to.m_bShowSrcBaseCtrls = showSrc;
    to.m_pntSrcImagePosRel = srcPos;
    to.m_pntDstImagePosRel = dstPos;
}


// The size is used as given, so callers scale it beforehand where they want that. A null icon is
// for buttons whose picture depends on a state: UpdateControls sets the icons of m_pOpen and
// m_pShowMask.
GUI::CPushButton *colorLayerButton(QWidget *parent, bool wheel, int size, const char *icon, bool checkable,
                                   const QString &toolTip)
{
    auto *button = new GUI::CPushButton(parent, wheel);
    button->setFixedSize(size, size);
    if (icon)
        button->setIcon(colorLayerIcon(icon));
    button->setCheckable(checkable);
    button->setToolTip(GUI::ToolTipHtml(toolTip));
    return button;
}

// Each arg call replaces the lowest-numbered marker left in the text, so a translation has to keep
// %1, %2 and %3 for red, green and blue. The inserted numbers contain no percent sign and cannot
// disturb the later calls.
QString colorLayerFieldTip(const QString &text, const QColor &colour)
{
    return GUI::ToolTipHtml(QStringLiteral("<p style='white-space:pre'>") +
                            text.arg(colour.red()).arg(colour.green()).arg(colour.blue()));
}

} // namespace

namespace ColorModule
{

// ---------------------------------------------------------------------------------------

CColorBaseControls::CColorBaseControls(int mode, int sliderWidth, QWidget *parent) : QWidget(parent)
{
    // Mode 0 builds the source sliders, mode 1 the destination sliders. For another mode the
    // constructor ends after the layout, with no sliders created and nothing connected.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, layout->contentsMargins().top(), 0, layout->contentsMargins().bottom());
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    if (mode != 0 && mode != 1)
        return;
    const bool src = mode == 0;
    // Source saturation and value start at 10 percent, in line with the wheel, whose saturation
    // scale starts at 0.1; the destination goes down to 0. As the ranges differ, one relative
    // position means two percentages, which is why the layer reads these sliders as value divided
    // by maximum.
    const int low = src ? 10 : 0;
    const auto make = [&](const QString &caption, const QString &unit, int minimum, int maximum,
                          const QString &toolTip, const QString &stops, const char *name) {
        auto *slider = new GUI::CSlider(this, caption, QString(), QString(), unit, minimum, maximum, 0);
        slider->setObjectName(QLatin1String(name));
        slider->setFixedWidth(sliderWidth);
        slider->SetTracking(false);
        slider->SetGrooveGradient(stops);
        slider->setToolTip(GUI::ToolTipHtml(toolTip));
        layout->addWidget(slider);
        return slider;
    };
    m_pHue = make(src ? tr("Quell Farbton") : tr("Ziel Farbton"), QStringLiteral("°"), 0, 359,
                  src ? tr("tooltip Color Adjust Window Quell Farbton") : tr("tooltip Color Adjust Window Ziel Farbton"),
                  QStringLiteral("stop:0.0 #ff0000, stop:0.16 #ffff00, stop:0.33 #00ff00, stop:0.5 #00ffff, "
                                 "stop:0.66 #0000ff, stop:0.83 #ff00ff, stop:1.0 #ff0000"),
                  src ? "CM_SrcHue" : "CM_DstHue");
    m_pHue->setSizePolicy(QSizePolicy::MinimumExpanding, m_pHue->sizePolicy().verticalPolicy());
    layout->setStretchFactor(m_pHue, 1);
    m_pSat = make(src ? tr("Quell Sättigung") : tr("Ziel Sättigung"), QStringLiteral("%"), low, 100,
                  src ? tr("tooltip Color Adjust Window Quell Sättigung")
                      : tr("tooltip Color Adjust Window Ziel Sättigung"),
                  QStringLiteral("stop:0 #8f7f7f, stop:0.125 #7f8f7f, stop:0.249 #7f7f8f, stop:0.25 #af7f7f, "
                                 "stop:0.375 #7faf7f, stop:0.499 #7f7faf, stop:0.5 #cf7f7f, stop:0.625 #7fcf7f, "
                                 "stop:0.749 #7f7fcf, stop:0.75 #ef7f7f, stop:0.875 #7fef7f, stop:1 #7f7fef"),
                  src ? "CM_SrcSat" : "CM_DstSat");
    m_pVal = make(src ? tr("Quell Belichtung") : tr("Ziel Belichtung"), QStringLiteral("%"), low, 100,
                  src ? tr("tooltip Color Adjust Window Quell Belichtung")
                      : tr("tooltip Color Adjust Window Ziel Belichtung"),
                  QStringLiteral("stop:0 #0f0f0f, stop:1 #efefef"), src ? "CM_SrcVal" : "CM_DstVal");
    // Pure red until the layer sets its own reset values.
    m_pHue->SetDefaultValueRel(0.0f);
    m_pSat->SetDefaultValueRel(1.0f);
    m_pVal->SetDefaultValueRel(1.0f);
    // The layer does not connect to the sliders themselves but to SigHueFinished, SigSatFinished
    // and SigValFinished of this widget.
    connect(m_pHue, &GUI::CSlider::SigControlFinished, this, &CColorBaseControls::OnHue);
    connect(m_pSat, &GUI::CSlider::SigControlFinished, this, &CColorBaseControls::OnSat);
    connect(m_pVal, &GUI::CSlider::SigControlFinished, this, &CColorBaseControls::OnVal);
}

// ---------------------------------------------------------------------------------------

CHeadlineButton::CHeadlineButton(const QString &text, QWidget *parent) : GUI::CPushButton(text, parent, true)
{
    setFlat(true);
    // Ignored lets the layout stretch the button over the column whatever its caption needs, so a
    // long translation does not widen the layer.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(colorLayerScaled(22));
}

// Runs at each show, so the style is applied again whenever the button reappears, for instance
// when a closed layer is opened.
void CHeadlineButton::showEvent(QShowEvent *event)
{
    GUI::ApplyButtonStyle(this);
    GUI::CPushButton::showEvent(event);
}

CColorLayer::CNestedAreaBaseWidget::CNestedAreaBaseWidget(QWidget *parent) : QWidget(parent)
{
    // The style sheet set in showEvent selects by this name; the two strings have to stay the
    // same.
    setObjectName(QStringLiteral("AreaBaseWidget"));
}

// The name selector confines the background to the area itself. A rule without a selector would
// also reach the buttons and sliders inside it.
void CColorLayer::CNestedAreaBaseWidget::showEvent(QShowEvent *event)
{
    setStyleSheet(GUI::ReplaceStyleTags(QStringLiteral("#AreaBaseWidget { background-color:#STYLE_BACKGROUND+2; }")));
    QWidget::showEvent(event);
}

// ---------------------------------------------------------------------------------------

CColorLayer::CColorLayer(CColorControls *list) : QWidget(list), m_pList(list)
{
    // Maximum makes the size hint the upper limit of the height, so a closed layer can shrink to
    // its header row.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int extra = colorLayerScreenExtra();
    BuildHeader(layout, extra);
    BuildTools(layout, extra);
    BuildBody(layout, extra);
    ResetState();
}

CColorLayer::~CColorLayer()
{
    // The wheel holds this layer as its owner and edits m_Data. Left to QWidget, which deletes its
    // children in its own destructor, it would outlive the members of the layer. Deleting it here
    // also takes it out of its parent's child list, so it is not deleted twice.
    delete m_pColorImage;
    m_pColorImage = nullptr;
}

void CColorLayer::BuildHeader(QVBoxLayout *layout, int extra)
{
    auto *area = new CNestedAreaBaseWidget(this);
    // On a 1920 screen with no scaling this is 380 + 60 - 32 = 408 pixels. The tool row and the
    // body use the same formula and have to change with it.
    area->setFixedWidth(380 + extra - colorLayerScaled(32));
    auto *row = new QHBoxLayout(area);
    row->setSpacing(0);
    const int button = colorLayerScaled(26);

    m_pOpen = colorLayerButton(area, true, button, nullptr, true, tr("tooltip Color Adjust Window Open Layer"));
    m_pOpen->setObjectName(QStringLiteral("CM_Open"));
    // toggled fires for a change made by code as well as for a click. UpdateControls therefore
    // sets the check silently, and OnOpen ignores a state the layer already has.
    connect(m_pOpen, &QPushButton::toggled, this, &CColorLayer::OnOpen);
    row->addWidget(m_pOpen);
    row->addSpacing(10);

    m_pNumber = new QLabel(area);
    m_pNumber->setObjectName(QStringLiteral("CM_Number"));
    const QFont font(QStringLiteral("Arial"), 10);
    m_pNumber->setFont(font);
    // Reserving the width of three digits and a dot keeps the controls to the right of the number
    // in the same column for layers 1 to 100, whatever the number's length.
    m_pNumber->setFixedWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("100.")));
    m_pNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_pNumber);
    row->addSpacing(10);

    m_pActive = new GUI::CCheckBox(area);
    m_pActive->setObjectName(QStringLiteral("CM_Active"));
    m_pActive->setToolTip(GUI::ToolTipHtml(tr("tooltip Color Adjust Window Layer Active")));
    connect(m_pActive, &QCheckBox::toggled, this, &CColorLayer::OnLayerActive);
    row->addWidget(m_pActive);
    row->addStretch(1);

    m_pPickSrc = colorLayerButton(area, true, button, "CM_PickFromImage", true,
                                  tr("tooltip Color Adjust Window Pick Source Color"));
    m_pPickSrc->setObjectName(QStringLiteral("CM_PickSrc"));
    connect(m_pPickSrc, &QPushButton::toggled, this, &CColorLayer::OnPickSrcColor);
    row->addWidget(m_pPickSrc);
    row->addSpacing(2);
    const QSize field(int(1.5 * button), button);
    m_pSrcField = new GUI::CColorElement(GUI::CColorElement::eFieldOnly, field, area);
    m_pSrcField->setObjectName(QStringLiteral("CM_SrcColor"));
    row->addWidget(m_pSrcField);
    row->addSpacing(2);
    auto *arrow = new QLabel(area);
    arrow->setPixmap(colorLayerIcon("CM_Arrow").pixmap(16, 16));
    arrow->setScaledContents(true);
    row->addWidget(arrow);
    row->addSpacing(2);
    m_pDstField = new GUI::CColorElement(GUI::CColorElement::eFieldOnly, field, area);
    m_pDstField->setObjectName(QStringLiteral("CM_DstColor"));
    row->addWidget(m_pDstField);
    row->addSpacing(2);
    m_pPickDst = colorLayerButton(area, true, button, "CM_PickColor", true,
                                  tr("tooltip Color Adjust Window Pick Destination Color"));
    m_pPickDst->setObjectName(QStringLiteral("CM_PickDst"));
    connect(m_pPickDst, &QPushButton::toggled, this, &CColorLayer::OnPickDstColor);
    row->addWidget(m_pPickDst);
    row->addStretch(1);

    m_pRemove = colorLayerButton(area, false, button, "CM_DeleteLayer", false,
                                 tr("tooltip Color Adjust Window Remove Layer"));
    m_pRemove->setObjectName(QStringLiteral("CM_Remove"));
    connect(m_pRemove, &QPushButton::clicked, this, &CColorLayer::OnRemove);
    row->addWidget(m_pRemove);
    row->addSpacing(8);
    auto *moves = new QVBoxLayout;
    moves->setSpacing(2);
    moves->addStretch(1);
    m_pMoveUp = colorLayerButton(area, false, 14, "CM_LayerMoveUp", false,
                                 tr("tooltip Color Adjust Window Move Layer Up"));
    m_pMoveUp->setObjectName(QStringLiteral("CM_MoveUp"));
    connect(m_pMoveUp, &QPushButton::clicked, this, &CColorLayer::OnMoveUp);
    moves->addWidget(m_pMoveUp, 0, Qt::AlignTop);
    m_pMoveDown = colorLayerButton(area, false, 14, "CM_LayerMoveDown", false,
                                   tr("tooltip Color Adjust Window Move Layer Down"));
    m_pMoveDown->setObjectName(QStringLiteral("CM_MoveDown"));
    connect(m_pMoveDown, &QPushButton::clicked, this, &CColorLayer::OnMoveDown);
    moves->addWidget(m_pMoveDown, 0, Qt::AlignBottom);
    moves->addStretch(1);
    row->addLayout(moves);
    layout->addWidget(area);
}

void CColorLayer::BuildTools(QVBoxLayout *layout, int extra)
{
    auto *area = new CNestedAreaBaseWidget(this);
    area->setFixedWidth(380 + extra - colorLayerScaled(32));
    m_pTools = area;
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(row->contentsMargins().left(), 0, row->contentsMargins().right(), 0);
    const int button = colorLayerScaled(34);
    m_pInvert = colorLayerButton(area, true, button, "CM_Invert", true,
                                 tr("tooltip Color Adjust Window Invert Source Color"));
    m_pInvert->setObjectName(QStringLiteral("CM_Invert"));
    connect(m_pInvert, &QPushButton::toggled, this, &CColorLayer::OnInvert);
    row->addWidget(m_pInvert);
    row->addStretch(1);
    m_pCopy = colorLayerButton(area, true, button, "CM_Copy", false, tr("tooltip Color Adjust Window Copy Layer Data"));
    m_pCopy->setObjectName(QStringLiteral("CM_Copy"));
    // Copy, paste, save mask and reset react to pressed, that is as the mouse button goes down,
    // while remove and the two move buttons wait for clicked.
    connect(m_pCopy, &QPushButton::pressed, this, &CColorLayer::OnCopy);
    row->addWidget(m_pCopy);
    m_pPaste = colorLayerButton(area, true, button, "CM_Paste", false,
                                tr("tooltip Color Adjust Window Paste Layer Data"));
    m_pPaste->setObjectName(QStringLiteral("CM_Paste"));
    connect(m_pPaste, &QPushButton::pressed, this, &CColorLayer::OnPaste);
    row->addWidget(m_pPaste);
    row->addStretch(1);
    m_pShowMask = colorLayerButton(area, true, button, nullptr, true,
                                   tr("tooltip Color Adjust Window Show Modified Mask"));
    m_pShowMask->setObjectName(QStringLiteral("CM_ShowMask"));
    connect(m_pShowMask, &QPushButton::toggled, this, &CColorLayer::OnShowModifiedMask);
    row->addWidget(m_pShowMask, 0, Qt::AlignRight);
    m_pSaveMask = colorLayerButton(area, true, button, "CM_SaveMask", false,
                                   tr("tooltip Color Adjust Window Save Modified Mask"));
    m_pSaveMask->setObjectName(QStringLiteral("CM_SaveMask"));
    connect(m_pSaveMask, &QPushButton::pressed, this, &CColorLayer::OnSaveModifiedMask);
    row->addWidget(m_pSaveMask, 0, Qt::AlignRight);
    layout->addWidget(area);
}

void CColorLayer::BuildBody(QVBoxLayout *layout, int extra)
{
    auto *area = new CNestedAreaBaseWidget(this);
    area->setFixedWidth(380 + extra - colorLayerScaled(32));
    m_pBody = area;
    auto *column = new QVBoxLayout(area);
    // Unscaled, this is 26 pixels less than the width of the area, which leaves space for the
    // layout margins: 380 + 60 - 58 = 382 on a 1920 screen.
    const int sliderWidth = 380 + extra - colorLayerScaled(58);
    column->addSpacing(10);
    auto *caption = new QLabel(tr("Parameterbereich"), area);
    caption->setFont(QFont(QStringLiteral("Arial"), 10));
    caption->setToolTip(GUI::ToolTipHtml(tr("tooltip Color Adjust Window Parameters Area")));
    column->addWidget(caption);
    column->addSpacing(2);
    m_pColorImage = new CColorImage(this, area);
    m_pColorImage->setObjectName(QStringLiteral("CM_Wheel"));
    // Clearing the lowest bit rounds down to an even side, for example 383 to 382, so that half
    // the side, the distance to the centre, is a whole number of pixels.
    const int side = sliderWidth & ~1;
    m_pColorImage->setFixedSize(side, side);
    // The wheel writes its edits straight into m_Data through ColorImageLayerData; OnUpdate just
    // passes its flags on.
    connect(m_pColorImage, &CColorImage::SigUpdate, this, &CColorLayer::OnUpdate);
    column->addWidget(m_pColorImage, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    m_pSrcHeadline = new CHeadlineButton(tr("Quell Parameter"), area);
    m_pSrcHeadline->setObjectName(QStringLiteral("CM_SrcHeadline"));
    m_pSrcHeadline->setToolTip(GUI::ToolTipHtml(tr("tooltip Color Adjust Window Show Source Base Parameters")));
    connect(m_pSrcHeadline, &QPushButton::pressed, this, &CColorLayer::OnSrcHeadline);
    column->addWidget(m_pSrcHeadline);
    m_pSrcControls = new CColorBaseControls(0, sliderWidth, area);
    connect(m_pSrcControls, &CColorBaseControls::SigHueFinished, this, &CColorLayer::OnSrcHue);
    connect(m_pSrcControls, &CColorBaseControls::SigSatFinished, this, &CColorLayer::OnSrcSat);
    connect(m_pSrcControls, &CColorBaseControls::SigValFinished, this, &CColorLayer::OnSrcVal);
    column->addWidget(m_pSrcControls, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    m_pSoftness =
        new GUI::CSlider(area, tr("Quell Weichheit"), tr("niedrig"), tr("hoch"), QStringLiteral("%"), 0, 100, 0);
    m_pSoftness->setObjectName(QStringLiteral("CM_Softness"));
    m_pSoftness->setFixedWidth(sliderWidth);
    m_pSoftness->SetGrooveGradient(QStringLiteral(
        "stop:0 #3f3f3f, stop:0.05 #bfbfbf, stop:0.11 #3f3f3f, stop:0.18 #bfbfbf, stop:0.26 #3f3f3f, "
        "stop:0.35 #bfbfbf, stop:0.45 #3f3f3f, stop:0.56 #bfbfbf, stop:0.68 #3f3f3f, stop:0.82 #bfbfbf, "
        "stop:1 #3f3f3f"));
    m_pSoftness->setToolTip(GUI::ToolTipHtml(tr("tooltip Color Adjust Window Source Softness")));
    m_pSoftness->SetDefaultValueRel(0.5f);
    m_pSoftness->SetTracking(false);
    connect(m_pSoftness, &GUI::CSlider::SigControlFinished, this, &CColorLayer::OnSrcSoftness);
    column->addWidget(m_pSoftness);
    column->addSpacing(15);

    m_pDstHeadline = new CHeadlineButton(tr("Ziel Parameter"), area);
    m_pDstHeadline->setObjectName(QStringLiteral("CM_DstHeadline"));
    m_pDstHeadline->setIcon(colorLayerIcon("CM_DestParamCopy"));
    m_pDstHeadline->setToolTip(GUI::ToolTipHtml(tr("tooltip Color Adjust Window Copy Source Parameters To Destination")));
    // UpdateControls disables this button once source and destination look the same. Qt moves the
    // keyboard focus on when a focused widget is disabled; a button that never takes focus avoids
    // that jump.
    m_pDstHeadline->setFocusPolicy(Qt::NoFocus);
    connect(m_pDstHeadline, &QPushButton::pressed, this, &CColorLayer::OnDstHeadline);
    column->addWidget(m_pDstHeadline);
    m_pDstControls = new CColorBaseControls(1, sliderWidth, area);
    connect(m_pDstControls, &CColorBaseControls::SigHueFinished, this, &CColorLayer::OnDstHue);
    connect(m_pDstControls, &CColorBaseControls::SigSatFinished, this, &CColorLayer::OnDstSat);
    connect(m_pDstControls, &CColorBaseControls::SigValFinished, this, &CColorLayer::OnDstVal);
    column->addWidget(m_pDstControls, 0, Qt::AlignHCenter);
    column->addSpacing(15);

    // Builds a slider from -100 to 100 whose middle, relative 0.5, is the value 0. It is set to
    // the middle here, before the caller connects its slot, so building it writes nothing to the
    // record.
    const auto contrast = [&](const QString &title, const QString &stops, const QString &toolTip, const char *name) {
        auto *slider = new GUI::CSlider(area, title, QString(), QString(), QStringLiteral("%"), -100, 100, 0);
        slider->setObjectName(QLatin1String(name));
        slider->setFixedWidth(sliderWidth);
        slider->SetGrooveGradient(stops);
        slider->setToolTip(GUI::ToolTipHtml(toolTip));
        slider->SetDefaultValueRel(0.5f);
        slider->SetRelativeValue(0.5f, true); // neutral, as a new record holds it
        slider->SetTracking(false);
        column->addWidget(slider);
        return slider;
    };
    m_pSatContrast = contrast(tr("Ziel Sättigungs Kontrast"),
                              QStringLiteral("stop:0 #877f7f, stop:0.125 #7f8f7f, stop:0.250 #7f7f9f, "
                                             "stop:0.375 #af7f7f, stop:0.500 #7fbf7f, stop:0.675 #7f7fcf, "
                                             "stop:0.750 #df7f7f, stop:0.875 #7fef7f, stop:1.000 #7f7fff"),
                              tr("tooltip Color Adjust Window Destination Saturation Contrast"), "CM_SatContrast");
    connect(m_pSatContrast, &GUI::CSlider::SigControlFinished, this, &CColorLayer::OnDstSatContrast);
    m_pValContrast = contrast(tr("Ziel Belichtungs Kontrast"),
                              QStringLiteral("stop:0 #7f7f7f, stop:0.2 #7f7f7f, stop:0.201 #737373, stop:0.4 #737373, "
                                             "stop:0.401 #8f8f8f, stop:0.6 #8f8f8f, stop:0.601 #5f5f5f, "
                                             "stop:0.8 #5f5f5f, stop:0.801 #afafaf, stop:1.0 #afafaf"),
                              tr("tooltip Color Adjust Window Destination Value Contrast"), "CM_ValContrast");
    connect(m_pValContrast, &GUI::CSlider::SigControlFinished, this, &CColorLayer::OnDstValContrast);
    column->addSpacing(10);
    m_pReset = colorLayerButton(area, true, colorLayerScaled(34), "CM_Reset", false,
                                tr("tooltip Color Adjust Window Reset Color Settings"));
    m_pReset->setObjectName(QStringLiteral("CM_Reset"));
    connect(m_pReset, &QPushButton::pressed, this, &CColorLayer::OnReset);
    column->addWidget(m_pReset, 0, Qt::AlignLeft);
    layout->addWidget(area);
}

// Without a list or an owner the layer counts as not realtime.
bool CColorLayer::ColorImageRealtime() const
{
    return m_pList && m_pList->Owner() && m_pList->Owner()->Realtime();
}

// Does nothing for a layer without a list or an owner, so the pick methods need no check of their
// own. SetShowColorWheel keeps the same rule.
void CColorLayer::SetAbortShortcut(bool on)
{
    if (m_pList && m_pList->Owner())
        m_pList->Owner()->SetAbortShortcutEnabled(on);
}

void CColorLayer::SetShowColorWheel(bool show)
{
    if (m_pList && m_pList->Owner())
        m_pList->Owner()->SetShowColorWheel(show);
}

// ---------------------------------------------------------------------------------------

void CColorLayer::SetSrcResetValues()
{
    std::printf("ColorModule::CColorLayer::SetSrcResetValues()\n");
    std::fflush(stdout);
    // The reset values are what UpdateControls gives the sliders as their defaults. They are a
    // clamped snapshot of the current colour, so they have to be taken again when the default
    // should follow a new colour.
    m_Data.m_fSrcHueReset = colorLayerWidgetUnit(m_Data.m_fSrcHue);
    m_Data.m_fSrcSatReset = colorLayerWidgetUnit(m_Data.m_fSrcSat);
    m_Data.m_fSrcValReset = colorLayerWidgetUnit(m_Data.m_fSrcVal);
}

void CColorLayer::SetDstResetValues()
{
    std::printf("ColorModule::CColorLayer::SetDstResetValues()\n");
    std::fflush(stdout);
    m_Data.m_fDstHueReset = colorLayerWidgetUnit(m_Data.m_fDstHue);
    m_Data.m_fDstSatReset = colorLayerWidgetUnit(m_Data.m_fDstSat);
    m_Data.m_fDstValReset = colorLayerWidgetUnit(m_Data.m_fDstVal);
}

// Leaves m_iIndex alone and emits no signal; the controls show the new record after the next
// UpdateControls.
void CColorLayer::ResetState()
{
    m_bOpen = m_bPickingSrc = m_bPickingDst = false;
    m_SrcColor = m_DstColor = QColor(0, 0, 0);
    m_Data.Init();
}

QString CColorLayer::GetGroupName() const
{
    return ColorLayerGroupName(m_iIndex);
}

// A negative argument means the layer's own index. Indexes count from 0 and the text from 1, so
// index 0 gives "1."; if the layer has no index either, the text is empty.
QString CColorLayer::GetNumberText(int index) const
{
    const int shown = index >= 0 ? index : m_iIndex;
    return shown < 0 ? QString() : QStringLiteral("%1.").arg(shown + 1);
}

// A layer whose index yields no group name keeps its record as it is. beginGroup and endGroup have
// to stay paired, or later reads from the same settings would look inside this group. No signal is
// sent, so the caller has to refresh the controls.
void CColorLayer::Load(QSettings &settings)
{
    const QString group = GetGroupName();
    if (group.isEmpty())
        return;
    settings.beginGroup(group);
    m_Data.Load(settings);
    settings.endGroup();
}

// Ends a pick of this layer and does nothing when none runs. The flag is cleared before the
// signal, so whoever refreshes the controls in response already sees the button released. The
// module's colour wheel is hidden for a destination pick alone, as StartPickDst is what showed it.
void CColorLayer::StopPicking()
{
    const auto shortcutOff = [this] {
        if (m_pList && m_pList->Owner() && m_pList->Owner()->IsAbortShortcutEnabled())
            m_pList->Owner()->SetAbortShortcutEnabled(false);
    };
    if (m_bPickingSrc) {
        shortcutOff();
        m_bPickingSrc = false;
        emit SigUpdate(99);
    }
    if (m_bPickingDst) {
        shortcutOff();
        m_bPickingDst = false;
        SetShowColorWheel(false);
        emit SigUpdate(99);
    }
}

void CColorLayer::Open()
{
    if (m_bOpen)
        return;
    // Read before the loop, whose OnOpen(false) calls emit signals; the flags sent below thus
    // describe the mask as it was on entry.
    const bool maskShown = m_Data.m_bShowModifiedMask;
    if (m_pList)
        for (int i = 0; i < m_pList->LayerCount(); ++i)
            m_pList->Layer(i)->OnOpen(false);
    // Set after the loop on purpose: the loop also reaches this layer, and OnOpen(false) returns
    // at once there because m_bOpen is still false. Set earlier, the layer would close itself
    // again.
    m_bOpen = true;
    // 115 is 51 + 64, the 64 being the flag SetShowModifiedMask sends when the mask goes on. Both
    // sums contain 16, which has the wheel pictures made again.
    emit SigUpdate(maskShown ? 115 : 51);
    adjustSize();
}

// Every pick ends the picks of all layers first; the abort shortcut is enabled after
// that, so that ending another layer's pick does not leave this one without it.
void CColorLayer::StartPickSrc()
{
    if (m_pList)
        m_pList->StopPicking();
    else
        StopPicking();
    SetAbortShortcut(true);
    m_bPickingSrc = true;
    emit SigUpdate(99);
}

// Works like StartPickSrc but also shows the module's colour wheel. That has to come after
// StopPicking, because ending an earlier destination pick hides the wheel.
void CColorLayer::StartPickDst()
{
    if (m_pList)
        m_pList->StopPicking();
    else
        StopPicking();
    SetAbortShortcut(true);
    m_bPickingDst = true;
    SetShowColorWheel(true);
    emit SigUpdate(99);
}

void CColorLayer::SetShowModifiedMask(bool show)
{
    m_Data.m_bShowModifiedMask = show;
    // Switching the mask on and switching it off are reported by different flags, 64 and 4, not by
    // one flag with a state.
    emit SigUpdate(show ? 64 : 4);
}

// ---------------------------------------------------------------------------------------

void CColorLayer::OnOpen(bool open)
{
    // This test lets the button, Open and the list call the slot freely: a call that changes
    // nothing sends no signal, and the loop in Open goes over closed layers without effect.
    if (open == m_bOpen)
        return;
    if (open) {
        Open();
        return;
    }
    // Closing leaves the other layers as they are, and 35 lacks the flag 16 since a closed layer
    // shows no wheel. A pick under way goes on; its button sits in the header row, which stays
    // visible.
    m_bOpen = false;
    emit SigUpdate(35);
    adjustSize();
}

// Releasing the button ends the pick right here, without the list, since no other layer is
// concerned. An equal state is ignored, so a pick already ended elsewhere does not send its signal
// twice.
void CColorLayer::OnPickSrcColor(bool pick)
{
    if (pick == m_bPickingSrc)
        return;
    if (pick) {
        StartPickSrc();
        return;
    }
    SetAbortShortcut(false);
    m_bPickingSrc = false;
    emit SigUpdate(99);
}

void CColorLayer::OnPickDstColor(bool pick)
{
    if (pick == m_bPickingDst)
        return;
    if (pick) {
        StartPickDst();
        return;
    }
    // Undoes the three steps of StartPickDst: the shortcut, the flag and the wheel. The signal
    // comes last, so its receivers find the finished state.
    SetAbortShortcut(false);
    m_bPickingDst = false;
    SetShowColorWheel(false);
    emit SigUpdate(99);
}

// Inverting changes what the selection covers, so the flags include 16 and the wheel pictures are
// made again.
void CColorLayer::OnInvert(bool invert)
{
    m_Data.m_bInverted = invert;
    emit SigUpdate(115);
}

// The layer does not move itself; it reports its index and leaves the reordering to the receiver.
// OnMoveDown and OnRemove work the same way.
void CColorLayer::OnMoveUp()
{
    emit SigMoveUp(m_iIndex);
}

void CColorLayer::OnMoveDown()
{
    emit SigMoveDown(m_iIndex);
}

void CColorLayer::OnCopy()
{
    if (m_pList)
        m_pList->SetClipboard(m_Data);
    // Sent even though no colour changed: the Paste buttons depend on IsClipboardFilled, which
    // UpdateControls reads anew.
    emit SigUpdate(0);
}

// An empty clipboard is ruled out before the question, so the user is not asked about a paste that
// cannot happen.
void CColorLayer::OnPaste()
{
    if (!m_pList || !m_pList->IsClipboardFilled())
        return;
    if (!GUI::SecurityQuery(this, tr("Layer kopieren"),
                            tr("Soll dieser Layer wirklich durch die kopierten Daten ersetzt werden?"), tr("Ja"),
                            tr("Nein")))
        return;
    // Unlike OnReset, this takes the whole record, including the active flag, the mask flag and
    // the image positions.
    m_Data = m_pList->Clipboard();
    // The pasted record may be inactive, and a disabled wheel is painted from a kept grey picture.
    // Without this call it could still show the selection from before the paste.
    if (m_pColorImage)
        m_pColorImage->InvalidateGreyscale();
    emit SigUpdate(115);
}

void CColorLayer::OnShowModifiedMask(bool show)
{
    SetShowModifiedMask(show);
}

void CColorLayer::OnSaveModifiedMask()
{
    emit SigSaveModifiedMask();
}

void CColorLayer::OnReset()
{
    if (!GUI::SecurityQuery(this, tr("Farbeinstellungen zurücksetzen"),
                            tr("Sollen die Farbeinstellungen wirklich zurückgesetzt werden?"), tr("Ja"), tr("Nein")))
        return;
    // Just the colour settings go back to those of a fresh record. The layer stays active or
    // inactive, keeps its mask and slider display, and its image positions do not move.
    colorLayerCopyColours(m_Data, SColorLayerData());
    emit SigUpdate(115);
}

void CColorLayer::OnRemove()
{
    emit SigRemoveLayer(m_iIndex);
}

void CColorLayer::OnLayerActive(bool active)
{
    if (active == m_Data.m_bActive)
        return;
    // Stored before a source pick is ended, so that receivers of that first signal already find
    // the new state.
    m_Data.m_bActive = active;
    if (!active && m_bPickingSrc) {
        SetAbortShortcut(false);
        m_bPickingSrc = false;
        emit SigUpdate(99);
    }
    emit SigUpdate(99);
}

void CColorLayer::OnUpdate(uint flags)
{
    emit SigUpdate(flags);
}

void CColorLayer::OnSrcHeadline()
{
    // Only the flag changes here; UpdateControls shows or hides the sliders. No colour is touched,
    // hence the flags 0.
    m_Data.m_bShowSrcBaseCtrls = !m_Data.m_bShowSrcBaseCtrls;
    adjustSize();
    emit SigUpdate(0);
}

void CColorLayer::OnSrcHue()
{
    // Dividing by 360/359 turns the position on 0..359 into a fraction of the full circle: 180 is
    // at 180/359 and becomes 0.5. The end, 359, becomes 0.9972 and not 1, which would be the same
    // red as 0.
    const float h = m_pSrcControls->HueSlider()->GetRelativeValue() / kColorLayerHueScale;
    // Read before SetSrcRange changes the record, so that the range keeps its widths and moves
    // along with the new hue.
    const float lower = m_Data.GetSrcHueLowerWidth(), upper = m_Data.GetSrcHueUpperWidth();
    // The range ends are passed as offsets from the centre colour, the lower ones negative. With
    // saturation 0.6 in a range of 0.4 to 0.9 the offsets are -0.2 and 0.3.
    m_Data.SetSrcRange(h, m_Data.m_fSrcSat, m_Data.m_fSrcVal, -lower, upper,
                       -colorLayerWidgetUnit(m_Data.m_fSrcSat - m_Data.m_fSrcSatMin),
                       colorLayerWidgetUnit(m_Data.m_fSrcSatMax - m_Data.m_fSrcSat));
    emit SigUpdate(115);
}

void CColorLayer::OnSrcSat()
{
    const GUI::CSlider *slider = m_pSrcControls->SatSlider();
    float s = float(slider->GetValue()) / float(slider->Maximum());
    // The range is carried along as half its width on either side of the new saturation. A
    // lopsided range becomes symmetrical, unlike in OnSrcHue, which keeps both distances.
    const float half = colorLayerWidgetUnit(m_Data.m_fSrcSatMax - m_Data.m_fSrcSatMin) * 0.5f;
    // These limits keep the range within 0.1..1. A range of 0.4 to 0.8 has half 0.2, so the centre
    // may lie in 0.3..0.8; a slider at 90 percent gives 0.8 and the range 0.6 to 1.
    const float low = half + 0.1f, high = 1.0f - half;
    // A range wider than 0.9 makes low exceed high, for example 0.6 and 0.5 for a half of 0.5.
    // std::clamp is undefined for reversed limits, so they are swapped in that case.
    s = high < low ? std::clamp(s, high, low) : std::clamp(s, low, high);
    const float lower = m_Data.GetSrcHueLowerWidth(), upper = m_Data.GetSrcHueUpperWidth();
    m_Data.SetSrcRange(m_Data.m_fSrcHue, s, m_Data.m_fSrcVal, -lower, upper, -half, half);
    emit SigUpdate(115);
}

void CColorLayer::OnSrcVal()
{
    // The value has no range of its own in SetSrcRange, so the hue and saturation offsets are
    // passed on unchanged around the same centre.
    const GUI::CSlider *slider = m_pSrcControls->ValSlider();
    const float v = float(slider->GetValue()) / float(slider->Maximum());
    const float lower = m_Data.GetSrcHueLowerWidth(), upper = m_Data.GetSrcHueUpperWidth();
    m_Data.SetSrcRange(m_Data.m_fSrcHue, m_Data.m_fSrcSat, v, -lower, upper,
                       -colorLayerWidgetUnit(m_Data.m_fSrcSat - m_Data.m_fSrcSatMin),
                       colorLayerWidgetUnit(m_Data.m_fSrcSatMax - m_Data.m_fSrcSat));
    emit SigUpdate(115);
}

void CColorLayer::OnSrcSoftness()
{
    m_Data.m_fSrcSoftness = colorLayerWidgetUnit(m_pSoftness->GetRelativeValue());
    emit SigUpdate(115);
}

// Copies the three base components; the destination contrasts and the reset values stay.
// OnDstHeadline decides what happens to the latter.
void CColorLayer::CopySrcToDst()
{
    m_Data.m_fDstHue = colorLayerWidgetUnit(m_Data.m_fSrcHue);
    m_Data.m_fDstSat = colorLayerWidgetUnit(m_Data.m_fSrcSat);
    m_Data.m_fDstVal = colorLayerWidgetUnit(m_Data.m_fSrcVal);
}

void CColorLayer::OnDstHeadline()
{
    if (!GUI::SecurityQuery(this, tr("Quell Farbe kopieren"),
                            tr("Soll die Quell Farbe wirklich ins Ziel kopiert werden?"), tr("Ja"), tr("Nein")))
        return;
    // The order decides what a later slider reset returns to. On the first copy the reset values
    // are taken afterwards and equal the copied source. On later ones they are taken before, so
    // they hold the replaced destination: with destination hue 0.2 and source hue 0.5 the reset
    // hue is 0.2.
    if (m_Data.m_bDstFirstSet) {
        CopySrcToDst();
        SetDstResetValues();
        m_Data.m_bDstFirstSet = false;
    } else {
        SetDstResetValues();
        CopySrcToDst();
    }
    emit SigUpdate(35);
}

void CColorLayer::OnDstHue()
{
    m_Data.m_fDstHue = colorLayerWidgetUnit(m_pDstControls->HueSlider()->GetRelativeValue() / kColorLayerHueScale);
    // The flags of the destination slots lack 16: the wheel shows the source selection, so its
    // pictures stay valid.
    emit SigUpdate(99);
}

void CColorLayer::OnDstSat()
{
    const GUI::CSlider *slider = m_pDstControls->SatSlider();
    m_Data.m_fDstSat = colorLayerWidgetUnit(float(slider->GetValue()) / float(slider->Maximum()));
    emit SigUpdate(99);
}

void CColorLayer::OnDstVal()
{
    const GUI::CSlider *slider = m_pDstControls->ValSlider();
    m_Data.m_fDstVal = colorLayerWidgetUnit(float(slider->GetValue()) / float(slider->Maximum()));
    emit SigUpdate(99);
}

// Stores the relative position, where 0.5 is neutral, not the percentage. UpdateControls can also
// set this off, because it sets the contrast sliders without silencing them.
void CColorLayer::OnDstSatContrast()
{
    m_Data.m_fDstSatContrast = colorLayerWidgetUnit(m_pSatContrast->GetRelativeValue());
    emit SigUpdate(99);
}

void CColorLayer::OnDstValContrast()
{
    m_Data.m_fDstValContrast = colorLayerWidgetUnit(m_pValContrast->GetRelativeValue());
    emit SigUpdate(99);
}

// ---------------------------------------------------------------------------------------

void CColorLayer::UpdateControls()
{
    // A reference, not a copy: if a contrast slot writes to m_Data during step 8, the comparison
    // in step 9 sees the new value. The clamping below matters because QColor::fromHsvF yields an
    // invalid colour for components outside 0..1.
    const SColorLayerData &d = m_Data;
    // 1. The colour fields with their RGB tool tips.
    m_SrcColor = QColor::fromHsvF(colorLayerWidgetUnit(d.m_fSrcHue), colorLayerWidgetUnit(d.m_fSrcSat), colorLayerWidgetUnit(d.m_fSrcVal));
    m_DstColor = QColor::fromHsvF(colorLayerWidgetUnit(d.m_fDstHue), colorLayerWidgetUnit(d.m_fDstSat), colorLayerWidgetUnit(d.m_fDstVal));
    m_pSrcField->setEnabled(d.m_bActive);
    m_pSrcField->SetColor(m_SrcColor);
    m_pSrcField->setToolTip(colorLayerFieldTip(tr("tooltip Source Color<br/>R: %1<br/>G: %2<br/>B: %3"), m_SrcColor));
    m_pDstField->setEnabled(d.m_bActive);
    m_pDstField->SetColor(m_DstColor);
    m_pDstField->setToolTip(
        colorLayerFieldTip(tr("tooltip Destination Color<br/>R: %1<br/>G: %2<br/>B: %3"), m_DstColor));

    // 2. The header row.
    GUI::SetChecked(m_pOpen, m_bOpen, true);
    m_pOpen->setIcon(colorLayerIcon(m_bOpen ? "CM_CloseLayer" : "CM_OpenLayer"));
    m_pNumber->setText(GetNumberText(-1));
    // The second argument keeps the box silent. Otherwise showing a record would run OnLayerActive
    // as if the user had clicked.
    m_pActive->SetChecked(d.m_bActive, true);
    GUI::SetChecked(m_pPickSrc, m_bPickingSrc, true);
    m_pPickDst->setEnabled(d.m_bActive);
    GUI::SetChecked(m_pPickDst, m_bPickingDst, true);
    // Without a list the layer counts as a single one, and at index 0 both move buttons are off.
    // Among three layers, index 0 can only move down and index 2 only up.
    const int count = m_pList ? m_pList->LayerCount() : 1;
    m_pMoveUp->setEnabled(m_iIndex > 0);
    m_pMoveDown->setEnabled(m_iIndex < std::max(0, count - 1));

    // 3. A closed layer shows its header row only.
    m_pTools->setVisible(m_bOpen);
    m_pBody->setVisible(m_bOpen);
    m_pBody->setEnabled(d.m_bActive);
    // The remaining controls of a closed layer may be out of date. That does no harm while they
    // are hidden, but they have to be refreshed by another call once m_bOpen is true.
    if (!m_bOpen)
        return;

    // 4. The tool row and the source headline.
    m_pInvert->setEnabled(d.m_bActive);
    GUI::SetChecked(m_pInvert, d.m_bInverted, true);
    // Depends on the clipboard and not on the active flag, so an inactive layer can be pasted over
    // as well; the pasted record brings its own flag.
    m_pPaste->setEnabled(m_pList && m_pList->IsClipboardFilled());
    m_pShowMask->setEnabled(d.m_bActive);
    GUI::SetChecked(m_pShowMask, d.m_bShowModifiedMask, true);
    m_pShowMask->setIcon(colorLayerIcon(d.m_bShowModifiedMask ? "CM_ShowMask" : "CM_ShowMask_disabled"));
    m_pSaveMask->setEnabled(d.m_bActive);
    m_pSrcHeadline->setIcon(colorLayerIcon(d.m_bShowSrcBaseCtrls ? "CM_SourceShowValues_on" : "CM_SourceShowValues_off"));
    m_pSrcControls->setVisible(d.m_bShowSrcBaseCtrls);

    // 5. and 7. The hue, saturation and value sliders, silently.
    const auto setSliders = [](CColorBaseControls *controls, float hue, float hueReset, float sat, float satReset,
                               float val, float valReset) {
        GUI::CSlider *h = controls->HueSlider(), *s = controls->SatSlider(), *v = controls->ValSlider();
        // The reverse of the division in OnSrcHue: hue 0.5 becomes the relative position 0.5014,
        // which is 180 on 0..359.
        h->SetRelativeValue(colorLayerWidgetUnit(hue) * kColorLayerHueScale, true);
        h->SetDefaultValueRel(colorLayerWidgetUnit(hueReset) * kColorLayerHueScale);
        // The cast drops the fraction, so 0.756 shows as 75. Setting the slider silently matters
        // here: a slot running in response would write 0.75 back and lose the finer value in the
        // record.
        s->SetValue(int(float(s->Maximum()) * sat), true);
        s->SetDefaultValue(int(float(s->Maximum()) * satReset));
        v->SetValue(int(float(v->Maximum()) * val), true);
        v->SetDefaultValue(int(float(v->Maximum()) * valReset));
    };
    setSliders(m_pSrcControls, d.m_fSrcHue, d.m_fSrcHueReset, d.m_fSrcSat, d.m_fSrcSatReset, d.m_fSrcVal,
               d.m_fSrcValReset);
    m_pSoftness->SetRelativeValue(d.m_fSrcSoftness, true);

    // 6. Copying the source makes sense only while the sliders show different colours.
    const auto shown = [](CColorBaseControls *controls, int component) {
        // The comparison uses what the sliders show, not the record. Saturations of 0.752 and
        // 0.758 both stand at 75 and count as equal, as the user sees no difference.
        const GUI::CSlider *slider = component == 0   ? controls->HueSlider()
                                     : component == 1 ? controls->SatSlider()
                                                      : controls->ValSlider();
        if (component == 0)
            return slider->GetRelativeValue() / kColorLayerHueScale;
        // Value by maximum compares percentages. Relative positions would mislead, since 55
        // percent lies at 0.5 on the source's 10..100 but at 0.55 on the destination's 0..100.
        return float(slider->GetValue()) / float(slider->Maximum());
    };
    // The destination sliders as they will stand after step 7.
    setSliders(m_pDstControls, d.m_fDstHue, d.m_fDstHueReset, d.m_fDstSat, d.m_fDstSatReset, d.m_fDstVal,
               d.m_fDstValReset);
    // Exact comparison of floats is enough, because equal slider steps pass through the same
    // calculation and give identical results. One differing component is enough to enable the
    // button.
    bool same = true;
    for (int component = 0; component < 3; ++component)
        same = same && shown(m_pSrcControls, component) == shown(m_pDstControls, component);
    m_pDstHeadline->setEnabled(!same);

    // 8. The contrasts report a change, which stores the slider's own step.
    m_pSatContrast->SetRelativeValue(d.m_fDstSatContrast, false);
    // Not silent, so OnDstValContrast may run inside this call, write to m_Data and emit
    // SigUpdate(99). Code that answers the signal has to cope with UpdateControls still being
    // under way.
    m_pValContrast->SetRelativeValue(d.m_fDstValContrast, false);

    // 9.
    m_pReset->setEnabled(!m_Data.ColorsEqual(SColorLayerData()));
}

} // namespace ColorModule
