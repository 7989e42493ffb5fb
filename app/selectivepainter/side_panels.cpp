/*
 * Builds three of the painter's side panels: an overview picture with the zoom controls, the
 * opacity and colour in which masks are drawn, and the close button. Zoom is owned by the canvas:
 * the slider pushes a relative value to it, and Update() reads the value back, so zooming by other
 * means moves the slider too. Opacity and colour are owned by the mask display panel's members,
 * which its widgets mirror. Changes made by the user there are announced through SigUpdate, and
 * the window's answering Update() brings the widgets into line. The overview panel needs Init()
 * before a showing and DeInit() after it, because its picture is held only in between.
 */
#include "selectivepainter/side_panels.h"

#include "selectivepainter/mask_display_settings.h"
#include "selectivepainter/navigator.h"
#include "selectivepainter/painter_canvas.h"
#include "selectivepainter/selective_painter.h"

#include "core/resample.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/Helper/image_buffers.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/collapsible.h"
#include "foundation/collapsible_state.h"
#include "foundation/interface_style.h"
#include "foundation/main_window_hooks.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/display_conversion.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

// Shared by Init(), DeInit() and the section's collapse handler; they must use the same key or the
// remembered state is lost.
constexpr char kSePaPanelsRadarKey[] = "SelectivePainter/Radar";

int sePaPanelsScaled(int size)
{
    return GUI::ScaledSize(size, 1.0f);
}

// Flushed at once, so the line is not left in the output buffer if the program ends abnormally
// right afterwards.
void sePaPanelsLog(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A theme icon with its twin for the disabled state.
void sePaPanelsSetIcons(GUI::CPushButton *button, const QString &name)
{
    button->SetIcons(QIcon::fromTheme(name), QIcon::fromTheme(name + QStringLiteral("_disabled")));
}

// With the Maximum policy the height hint is the upper limit, so a panel may shrink but does not
// stretch to fill spare room in its column.
void sePaPanelsFixWidth(QWidget *panel)
{
    panel->setFixedWidth(SePaPanelWidth());
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
}

} // namespace

// The widths inside the panels start from the same sum, 300 plus ScreenExtra(), and subtract their
// margins; changing the 300 here means changing it in the constructors below as well.
int SePaPanelWidth()
{
    return 300 + GUI::ScreenExtra();
}

// --- Navigator panel

CSePa_MainControls::CSePa_MainControls(QWidget *parent, CSelectivePainter *window, CSePa_Image *canvas)
    : CSePa_ControlBase(parent, window), m_pCanvas(canvas)
{
    setObjectName(QStringLiteral("SePa_MainControls"));
    sePaPanelsFixWidth(this);
    const int extra = GUI::ScreenExtra();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_pRadarSection = new HDRCollapsible(this);
    m_pRadarSection->setObjectName(QStringLiteral("SePa_RadarSection"));
    m_pRadarSection->SetTitle(tr("Selective Painter Window Radar Collapsible Title"));
    m_pRadarSection->setStyleSheet(QStringLiteral("padding-top: 0px; "));
    m_pRadarSection->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Radar Collapsible")));
    layout->addWidget(m_pRadarSection);
    m_pRadarSection->AddSpacing(6, true, true);

    auto *radarRow = new QHBoxLayout;
    radarRow->setContentsMargins(0, 0, 0, 0);
    m_pRadarSection->AddLayout(radarRow, true);
    m_pRadar = new CSePa_Radar(m_pRadarSection);
    // What is left of the panel width after the margins, in a 4:3 frame. With no screen extra and
    // unscaled sizes this is 300 - 20 - 10 = 270 wide and 270 * 3 / 4 = 202 high, the division
    // dropping the half.
    const int radarWidth = extra - sePaPanelsScaled(20) - sePaPanelsScaled(10) + 300;
    m_pRadar->setFixedSize(radarWidth, radarWidth * 3 / 4);
    radarRow->addWidget(m_pRadar, 4);
    m_pRadarSection->AddCollapsibleWidget(m_pRadar);
    m_pRadarSection->AddSpacing(6, true, true);

    auto *zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(0, 0, 0, 0);
    m_pRadarSection->AddLayout(zoomRow, true);
    zoomRow->addSpacing(2);
    m_pZoom1To1Button = new GUI::CPushButton(m_pRadarSection, false);
    m_pZoom1To1Button->setObjectName(QStringLiteral("SePa_Zoom1To1Button"));
    m_pZoom1To1Button->setFixedSize(sePaPanelsScaled(26), sePaPanelsScaled(26));
    sePaPanelsSetIcons(m_pZoom1To1Button, QStringLiteral("SP_1zu1"));
    m_pZoom1To1Button->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window 1-Zu-1 Zoom")));
    zoomRow->addWidget(m_pZoom1To1Button, 0, Qt::AlignLeft);
    m_pRadarSection->AddCollapsibleWidget(m_pZoom1To1Button);
    m_pZoomSlider = new GUI::CSlider(m_pRadarSection, tr("Zoom"), QStringLiteral("-"), QStringLiteral("+"));
    m_pZoomSlider->setObjectName(QStringLiteral("SePa_ZoomSlider"));
    m_pZoomSlider->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"));
    // Leaves room in the row for the 1:1 button: unscaled and without screen extra, 300 - 20 - 2 *
    // 26 = 228.
    m_pZoomSlider->setFixedWidth(extra - sePaPanelsScaled(20) - 2 * sePaPanelsScaled(26) + 300);
    m_pZoomSlider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    m_pZoomSlider->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Zoom")));
    m_pZoomSlider->SetDefaultValueRel(0.0f);
    m_pZoomSlider->SetTracking(true);
    zoomRow->addWidget(m_pZoomSlider, 1, Qt::AlignRight);
    m_pRadarSection->AddCollapsibleWidget(m_pZoomSlider);
    zoomRow->addSpacing(2);

    // The canvas is optional. Without one the button stays unconnected, and OnZoom() and Update()
    // skip their zoom part.
    if (m_pCanvas)
        connect(m_pZoom1To1Button, &QPushButton::pressed, m_pCanvas, &CSePa_Image::OnZoom1To1);
    connect(m_pZoomSlider, &GUI::CSlider::SigValueChanged, this, &CSePa_MainControls::OnZoom);
    // The section opens as the user left it the last time.
    connect(m_pRadarSection, &HDRCollapsible::collapse, this,
            [this] { SaveCollapsibleState(QString::fromLatin1(kSePaPanelsRadarKey), m_pRadarSection->IsExpanded()); });
}

// Drops whatever picture and view state the last showing left. The new picture comes only with an
// Update() that carries flag 2.
void CSePa_MainControls::Init()
{
    m_pRadar->setPixmap(QPixmap());
    m_pRadar->Reset();
    m_pRadarSection->SetExpanded(LoadCollapsibleState(QString::fromLatin1(kSePaPanelsRadarKey)));
}

// The expanded state is stored here too, so the key is up to date whether or not the collapse
// signal ever fired. Clearing the pixmap frees the picture while the window is closed.
void CSePa_MainControls::DeInit()
{
    SaveCollapsibleState(QString::fromLatin1(kSePaPanelsRadarKey), m_pRadarSection->IsExpanded());
    m_pRadar->setPixmap(QPixmap());
}

void CSePa_MainControls::OnZoom()
{
    if (m_pCanvas)
        m_pCanvas->SetRelativeZoom(m_pZoomSlider->GetRelativeValue());
}

// Scales the main window's current 16-bit image down to the radar's contents, converts it to
// 32-bit and hands it over as a pixmap. With no image or no room to draw in, it returns early and
// the radar keeps what it shows.
void CSePa_MainControls::RenderRadarImage()
{
    int width = 0, height = 0;
    const uint16_t *image = g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(&width, &height) : nullptr;
    if (!image || width <= 0 || height <= 0)
        return;
    const QRect contents = m_pRadar->GetContentsRect();
    if (contents.isEmpty())
        return;
    const QSize fitted = Helper::FitToAspectRatio(contents.size(), QSize(width, height), 0);
    // A size without area cannot be resampled into; Update() catches this exception and leaves the
    // overview empty.
    if (fitted.width() <= 0 || fitted.height() <= 0)
        throw Helper::CExceptionInvalidParameter();

    Helper::CRGB48Buffer scaled;
    Helper::CARGB32Buffer converted;
    scaled.Create(fitted, Helper::eCP_ON_CREATE);
    converted.Create(fitted, Helper::eCP_ON_CREATE);
    uint16_t *scaledPixels = scaled.HandleClearPolicy();
    quint32 *argb = converted.HandleClearPolicy();
    // The source rectangle runs from 0, 0 over the full width and height, so the overview shows
    // the whole image and not the part visible on the canvas.
    MP_MT_ResampleRGB16(float(fitted.width()), float(fitted.height()), float(fitted.width()), float(width),
                        float(height), 0.0f, 0.0f, float(width), float(height), image, scaledPixels);
    MP_UI_ConvertRGB48ToARGB32(fitted.width(), fitted.height(), scaledPixels, argb);
    // QImage only wraps the converted buffer, with rows of exactly 4 bytes per pixel and no
    // padding. The buffer must therefore outlive it, and the pixmap has to be made before this
    // method returns.
    QImage picture(reinterpret_cast<const uchar *>(argb), fitted.width(), fitted.height(), 4 * fitted.width(),
                   QImage::Format_ARGB32);
    CThreadSafePixmap request(&picture);
    CThreadSafePixmap::CreatePixmapThreadSafe(&request);
    m_pRadar->setPixmap(request.m_Pixmap);
}

// Only flag 2 costs a new rendering. The zoom controls are synchronised on any call, whatever the
// flags, since the canvas may have changed its zoom in the meantime.
void CSePa_MainControls::Update(quint32 flags)
{
    if (flags & 2) {
        // An overview that cannot be fitted stays empty; the window works on without it.
        try {
            RenderRadarImage();
        } catch (const Helper::CExceptionInvalidParameter &) {
            // Clears the old picture, which would otherwise stay and pass for the current image.
            m_pRadar->setPixmap(QPixmap());
            sePaPanelsLog("CSePa_MainControls::RenderRadarImage() -> Invalid radar size.");
        }
    }
    if (m_pCanvas) {
        // The canvas value wins over the slider's position here; the opposite direction runs
        // through OnZoom().
        m_pZoomSlider->SetRelativeValue(m_pCanvas->GetRelativeZoom(), true);
        // At 1:1 the button would change nothing.
        m_pZoom1To1Button->setEnabled(std::fabs(m_pCanvas->GetZoom() - m_pCanvas->GetZoomForMagnification(1.0f)) >=
                                      1.1920929e-6f);
    }
    // Repaints the radar even when no new picture was rendered.
    m_pRadar->update();
}

// --- Mask display panel

CSePa_MaskDisplayControls::CSePa_MaskDisplayControls(QWidget *parent, CSelectivePainter *window)
    : CSePa_ControlBase(parent, window)
{
    setObjectName(QStringLiteral("SePa_MaskDisplayControls"));
    sePaPanelsFixWidth(this);
    auto *layout = new QVBoxLayout(this);

    m_pOpacitySlider = new GUI::CSlider(this, tr("Mask opacity"), QStringLiteral("-"), QStringLiteral("+"));
    m_pOpacitySlider->setObjectName(QStringLiteral("SePa_MaskOpacitySlider"));
    m_pOpacitySlider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    m_pOpacitySlider->setFixedWidth(GUI::ScreenExtra() - sePaPanelsScaled(20) - sePaPanelsScaled(4) + 300);
    m_pOpacitySlider->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Mask Opacity")));
    m_pOpacitySlider->SetDefaultValueRel(0.5f);
    m_pOpacitySlider->SetTracking(true);
    layout->addWidget(m_pOpacitySlider, 0, Qt::AlignHCenter);
    connect(m_pOpacitySlider, &GUI::CSlider::SigValueChanged, this, &CSePa_MaskDisplayControls::OnMaskOpacity);

    layout->addSpacing(4);
    // The order must match the colour table in sGetMaskColor(): the position in both is the
    // button's id and the colour index that gets saved.
    static const char *const icons[eMaskColors] = {"Farbfilter_weiss", "Farbfilter_rot",    "Farbfilter_orange",
                                                   "Farbfilter_gelb",  "Farbfilter_grun",   "Farbfilter_cyan",
                                                   "Farbfilter_blau",  "Farbfilter_violett"};
    auto *colorRow = new QHBoxLayout;
    layout->addLayout(colorRow);
    colorRow->addStretch();
    m_pColorGroup = new QButtonGroup(this);
    m_pColorGroup->setExclusive(true);
    for (int index = 0; index < eMaskColors; ++index) {
        auto *button = new GUI::CPushButton(this, false);
        button->setObjectName(QStringLiteral("SePa_MaskColorButton%1").arg(index));
        button->setCheckable(true);
        button->setChecked(false);
        button->setFixedSize(sePaPanelsScaled(22), sePaPanelsScaled(22));
        sePaPanelsSetIcons(button, QString::fromLatin1(icons[index]));
        button->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Mask Color")));
        m_pColorGroup->addButton(button, index);
        colorRow->addWidget(button, 0, Qt::AlignHCenter);
        m_pColorButtons[index] = button;
    }
    colorRow->addStretch();
    // idPressed comes from a user's press and not from setChecked(), so Reset() and
    // SetDisplayValues() can check a button without running OnMaskColorChanged().
    connect(m_pColorGroup, &QButtonGroup::idPressed, this, &CSePa_MaskDisplayControls::OnMaskColorChanged);

    // Has to come last, as it checks a colour button and sets the slider, which must exist by
    // then.
    Reset();
}

// Back to half opacity, no overwrite and colour 3, the yellow one. Checking its button unchecks
// the previous one because the group is exclusive. Nothing is emitted, so a caller that needs the
// canvas redrawn must see to that itself.
void CSePa_MaskDisplayControls::Reset()
{
    m_fMaskOpacity = 0.5f;
    m_fOpacityOverwrite = 0.0f;
    m_bOpacityOverwrite = false;
    m_iMaskColor = 3;
    m_pColorButtons[3]->setChecked(true);
    Update(0);
}

// An index outside the table gives white, so an unsuitable stored index cannot read past the
// array.
QColor CSePa_MaskDisplayControls::sGetMaskColor(int index)
{
    static const QRgb colors[eMaskColors] = {qRgb(255, 255, 255), qRgb(255, 32, 32), qRgb(255, 165, 32),
                                             qRgb(224, 224, 32),  qRgb(32, 192, 32), qRgb(48, 224, 224),
                                             qRgb(64, 64, 255),   qRgb(192, 32, 192)};
    return index >= 0 && index < eMaskColors ? QColor(colors[index]) : QColor(255, 255, 255);
}

QColor CSePa_MaskDisplayControls::GetMaskColor() const
{
    return sGetMaskColor(m_iMaskColor);
}

void CSePa_MaskDisplayControls::UpdateOpacityGradient()
{
    const QColor color = GetMaskColor();
    // The # is already part of the template, so only the word ColorEnd is replaced by the hex
    // digits.
    QString stops = QStringLiteral("stop:0 #3f3f3f, stop:1 #ColorEnd");
    stops.replace(QStringLiteral("ColorEnd"),
                  CInterfaceStyle::ColorToHex(color.red(), color.green(), color.blue(), 0.75f));
    m_pOpacitySlider->SetGrooveGradient(stops);
}

// The slider keeps showing the user's own opacity during an overwrite and is merely disabled, so
// it is plain which value will return.
void CSePa_MaskDisplayControls::Update(quint32 /*flags*/)
{
    m_pOpacitySlider->SetRelativeValue(m_fMaskOpacity, true);
    m_pOpacitySlider->SetEnabled(!m_bOpacityOverwrite);
    UpdateOpacityGradient();
}

void CSePa_MaskDisplayControls::OnMaskOpacity()
{
    m_fMaskOpacity = m_pOpacitySlider->GetRelativeValue();
    emit SigUpdate(0);
}

// m_fMaskOpacity is left alone, which is what makes the way back possible. Pressing Min gives
// overwrite 0; Min again ends it; Max after Min differs by 1, so the overwrite stays on and
// becomes 1. The slider is enabled or disabled by the Update() that follows the signal.
void CSePa_MaskDisplayControls::OverwriteOpacity(float value)
{
    // The same key twice returns to the slider's opacity; the other key jumps to the
    // other extreme.
    if (m_bOpacityOverwrite && std::fabs(m_fOpacityOverwrite - value) <= 1.1920929e-6f) {
        m_bOpacityOverwrite = false;
    } else {
        m_bOpacityOverwrite = true;
        m_fOpacityOverwrite = value;
    }
    emit SigUpdate(0);
}

void CSePa_MaskDisplayControls::OnOpacityOverwriteMin()
{
    sePaPanelsLog("CSePa_MaskDisplayControls::OnOpacityOverwriteMin(): ");
    OverwriteOpacity(0.0f);
}

void CSePa_MaskDisplayControls::OnOpacityOverwriteMax()
{
    sePaPanelsLog("CSePa_MaskDisplayControls::OnOpacityOverwriteMax(): ");
    OverwriteOpacity(1.0f);
}

void CSePa_MaskDisplayControls::OnMaskColorChanged(int iButtonId)
{
    // Pressing the colour already in use is ignored and causes no repaint.
    if (iButtonId == m_iMaskColor || iButtonId < 0 || iButtonId >= eMaskColors)
        return;
    // Stored before the signals go out, so a receiver that asks GetMaskColor() gets the new
    // colour.
    m_iMaskColor = iButtonId;
    UpdateOpacityGradient();
    emit SigMaskColorChanged(GetMaskColor());
    emit SigUpdate(0);
}

// An active overwrite is not saved; the slider's own opacity is written instead.
void CSePa_MaskDisplayControls::tSave(QSettings *settings) const
{
    sePaPanelsLog("CSePa_MaskDisplayControls::tSave()");
    if (settings)
        SaveSePaMaskDisplaySettings(*settings, {m_fMaskOpacity, m_iMaskColor});
}

void CSePa_MaskDisplayControls::tLoad(QSettings *settings)
{
    sePaPanelsLog("CSePa_MaskDisplayControls::tLoad()");
    if (!settings)
        return;
    // Starts from the present values, so anything the loader does not set keeps its current state.
    // Only the members change here; the slider and its groove follow at the next Update().
    SSePa_MaskDisplaySettings values{m_fMaskOpacity, m_iMaskColor};
    LoadSePaMaskDisplaySettings(*settings, values);
    m_fMaskOpacity = values.fMaskOpacity;
    m_iMaskColor = values.iMaskColor;
}

// Opacity is clamped to 0 to 1, so 1.7 becomes 1 and -0.2 becomes 0. A colour index out of range,
// such as 8, keeps the current colour and its button. An active overwrite stays in force, and no
// signal is emitted.
void CSePa_MaskDisplayControls::SetDisplayValues(float opacity, int colorIndex)
{
    m_fMaskOpacity = opacity >= 0.0f ? (opacity <= 1.0f ? opacity : 1.0f) : 0.0f; // a NaN to 0
    if (colorIndex >= 0 && colorIndex < eMaskColors) {
        m_iMaskColor = colorIndex;
        m_pColorButtons[colorIndex]->setChecked(true);
    }
    UpdateOpacityGradient();
    Update(0);
}

// --- Close frame

CSePa_PageControls::CSePa_PageControls(QWidget *parent, CSelectivePainter *window) : CSePa_ControlBase(parent, window)
{
    setObjectName(QStringLiteral("SePa_PageControls"));
    sePaPanelsFixWidth(this);
    auto *layout = new QVBoxLayout(this);
    m_pCloseButton = new QPushButton(tr("Schließen"), this);
    m_pCloseButton->setObjectName(QStringLiteral("SePa_CloseButton"));
    m_pCloseButton->setFixedSize(GUI::ScreenExtra() - sePaPanelsScaled(20) + 300, sePaPanelsScaled(34));
    m_pCloseButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Selective Painter Window Close")));
    layout->addWidget(m_pCloseButton, 0, Qt::AlignHCenter);
    // The panel does not close the window itself but leaves that to OnClose(). Passing this as the
    // context ends the connection when the panel is destroyed, so the lambda cannot run on a dead
    // panel.
    connect(m_pCloseButton, &QPushButton::clicked, this, [this] {
        if (m_pSelectivePainter)
            m_pSelectivePainter->OnClose();
    });
}
