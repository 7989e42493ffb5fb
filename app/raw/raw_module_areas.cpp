/*
 * Builds three collapsible sections of the module's right-hand column: preview options, shooting
 * data and histogram. In the options section, a user action changes the mode flag or the preview
 * image and then emits SigUpdate; CRawModule::OnUpdate answers by calling UpdateControls, which
 * reads the state back into the widgets. Zoom and brightness therefore live in the preview image,
 * and the sliders only mirror them. The shooting data are read afresh from the current series'
 * master exposure on each module update. The histogram is rendered into a pixel buffer owned by
 * its label and then shown as a pixmap, while the mouse colour arrives through a slot.
 */
#include "raw/raw_module_areas.h"

#include "model/exposure_metadata.h"
#include "model/exposure_series.h"
#include "pipeline/post_processing.h"
#include "raw/raw_module.h"
#include "raw/raw_module_preview_image.h"

#include "core/engine_state.h"
#include "foundation/GUI/color_element.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/histogram_rendering.h"

#include <QBoxLayout>
#include <QIcon>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace
{

void rawAeraLog(const char *text)
{
    std::printf("%s\n", text);
    // Output to a pipe or file is buffered, so the flush makes the line appear at once, even if
    // the program ends abruptly afterwards.
    std::fflush(stdout);
}

} // namespace

// ---- The common frame ---------------------------------------------------------------------

int CRawModuleAeraBase::AeraWidth(int screenWidth)
{
    // Shares the lower bar's width so that the sections and the bar line up in one column; a 1920
    // pixel wide screen gives 370 + 60 = 430.
    return CRawModuleLowerControls::ColumnWidth(screenWidth);
}

CRawModuleAeraBase::CRawModuleAeraBase(QWidget *parent) : HDRCollapsible(parent)
{
    setFixedWidth(AeraWidth(MP_UI_GetScreenWidth()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QGroupBox { padding-top: 0px; }"));
    auto *content = new QWidget(this);
    content->setAttribute(Qt::WA_TranslucentBackground);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Derived sections put their rows into this layout, so it has to exist before their
    // constructor bodies run.
    m_pContentLayout = new QVBoxLayout(content);
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    // Integer division: an unscaled 26 gives a gap of 6 pixels.
    m_pContentLayout->addSpacing(GUI::ScaledSize(26, 1.0f) / 4);
    AddWidget(content, true, true);
}

// ---- Options ------------------------------------------------------------------------------

CRawModuleOptionsAera::CRawModuleOptionsAera(QWidget *parent) : CRawModuleAeraBase(parent)
{
    setObjectName(QStringLiteral("raw_module_options"));
    SetTitle(tr("Optionen"));

    auto *row1 = new QHBoxLayout();
    row1->addSpacing(2);
    m_pPreviewModeButton = new GUI::CPushButton(this);
    m_pPreviewModeButton->setObjectName(QStringLiteral("raw_module_preview_mode"));
    const int side = GUI::ScaledSize(26, 1.0f);
    m_pPreviewModeButton->setFixedSize(side, side);
    m_pPreviewModeButton->setCheckable(true);
    m_pPreviewModeButton->setChecked(false);
    m_pPreviewModeButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Preview Mode")));
    row1->addWidget(m_pPreviewModeButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // Connected after the initial state is set, so building the button cannot run
    // OnPreviewModeEnable. The button follows m_bPreviewMode at the next UpdateControls.
    connect(m_pPreviewModeButton, &QPushButton::toggled, this, &CRawModuleOptionsAera::OnPreviewModeEnable);
    row1->addSpacing(6);
    m_pZoomSlider = new GUI::CSlider(this, tr("Zoom"), QStringLiteral("-"), QStringLiteral("+"));
    m_pZoomSlider->setObjectName(QStringLiteral("raw_module_zoom"));
    m_pZoomSlider->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #bfbfbf"));
    m_pZoomSlider->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // Position 0 stands for a zoom of 1, because OnZoom computes 1.1 to the power 0 there.
    m_pZoomSlider->SetDefaultValueRel(0.0f);
    m_pZoomSlider->SetRelativeValue(0.0f, true);
    m_pZoomSlider->SetTracking(true);
    m_pZoomSlider->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Zoom")));
    connect(m_pZoomSlider, &GUI::CSlider::SigValueChanged, this, &CRawModuleOptionsAera::OnZoom);
    row1->addWidget(m_pZoomSlider);
    m_pContentLayout->addLayout(row1);

    auto *row2 = new QHBoxLayout();
    row2->addSpacing(2);
    m_pBrightnessSlider = new GUI::CSlider(this, tr("Helligkeit"), QStringLiteral("-"), QStringLiteral("+"));
    m_pBrightnessSlider->setObjectName(QStringLiteral("raw_module_brightness"));
    m_pBrightnessSlider->SetGrooveGradient(QStringLiteral("stop:0 #0f0f0f, stop:1 #efefef"));
    // The middle is the neutral position: BrightnessFromSlider(0.5) yields a factor of about 1.
    m_pBrightnessSlider->SetDefaultValueRel(0.5f);
    m_pBrightnessSlider->SetRelativeValue(0.5f, true);
    m_pBrightnessSlider->SetTracking(true);
    m_pBrightnessSlider->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Brightness")));
    connect(m_pBrightnessSlider, &GUI::CSlider::SigValueChanged, this, &CRawModuleOptionsAera::OnBrightness);
    row2->addWidget(m_pBrightnessSlider);
    m_pContentLayout->addLayout(row2);
    m_pContentLayout->addSpacing(2);
}

CRawModuleImage *CRawModuleOptionsAera::Image() const
{
    // Looked up on each use instead of being stored, because the module deletes the preview in its
    // destructor and sets the pointer to null. Callers must cope with null.
    return g_pRawModule ? g_pRawModule->PreviewImage() : nullptr;
}

float CRawModuleOptionsAera::ZoomSteps() const
{
    const CRawModuleImage *image = Image();
    // The number of 1.1-fold steps from zoom 1 to the largest zoom. A largest zoom of 4 gives
    // about 14.5 steps, one of 1 gives 0, and one below 1 gives a negative number.
    return image ? Helper::LogBase(1.1f, image->GetMaxZoom()) : 0.0f;
}

float CRawModuleOptionsAera::BrightnessFromSlider(float t)
{
    // Maps the slider range 0 to 1 onto a base b from 0.6 to 1.4. Below 1 the factor is b squared,
    // from 1 on it is b to the fourth: t = 0 gives 0.36, t = 0.25 gives 0.64, t = 0.5 gives 1 and
    // t = 1 gives about 3.84. Both curves meet at 1, so the brightness does not jump in the
    // middle.
    const float b = 0.6f + 0.79999995f * t;
    if (b < 0.6f)
        return 0.6f * 0.6f;
    // A position outside 0 to 1 gets the factor of the nearer end.
    if (b > 1.4f)
        return 1.4f * 1.4f * 1.4f * 1.4f;
    if (b >= 1.0f)
        return b * b * b * b;
    return b * b;
}

float CRawModuleOptionsAera::SliderFromBrightness(float factor)
{
    // Inverse of BrightnessFromSlider, so a change to one curve needs the same change here. The
    // factor itself selects the branch, since both curves cross 1 at b = 1: 2.0736 gives b = 1.2
    // and position 0.75. Negative factors count as 0, which keeps the square root defined.
    const float b = factor >= 1.0f ? std::pow(factor, 0.25f) : std::sqrt(std::max(factor, 0.0f));
    // Factors beyond the slider's reach, such as 0.1 or 5, end at its stops.
    return std::clamp((b - 0.6f) / 0.79999995f, 0.0f, 1.0f);
}

void CRawModuleOptionsAera::OnPreviewModeEnable(bool bState)
{
    // The flag must be set before the signals go out: UpdateControls, reached through SigUpdate,
    // copies it into the button and would otherwise switch the button back.
    m_bPreviewMode = bState;
    emit SigResetZoom();
    // Changing the mode asks for a new master preview; the small previews of the exposures are not
    // requested again.
    emit SigUpdate(CRawModule::eUPDATE_IMAGE | CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleOptionsAera::OnZoom()
{
    if (CRawModuleImage *image = Image()) {
        // The zoom grows exponentially with the slider: the largest zoom to the power t.
        const float steps = ZoomSteps();
        // With a largest zoom of 4, position 0.5 gives about 7.3 steps and thus a zoom of 2. The
        // bounds are ordered through min and max because std::clamp needs the lower one first,
        // even when the step count is negative.
        const float p = std::clamp(steps * m_pZoomSlider->GetRelativeValue(), std::min(0.0f, steps),
                                   std::max(0.0f, steps));
        image->SetZoom(std::pow(1.1f, p));
    }
    // Sent without eUPDATE_IMAGE: the zoom was handed to the preview image directly, so no new
    // preview has to be developed.
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleOptionsAera::OnBrightness()
{
    if (CRawModuleImage *image = Image())
        image->SetBrightness(BrightnessFromSlider(m_pBrightnessSlider->GetRelativeValue()));
    emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleOptionsAera::UpdateControls()
{
    if (m_pPreviewModeButton->isChecked() != m_bPreviewMode) {
        // Without the blocker, setChecked would emit toggled and run OnPreviewModeEnable, which
        // resets the zoom and starts another module update from within this one.
        const QSignalBlocker blocker(m_pPreviewModeButton);
        m_pPreviewModeButton->setChecked(m_bPreviewMode);
    }
    m_pPreviewModeButton->setIcon(
        QIcon::fromTheme(m_bPreviewMode ? QStringLiteral("RAWPreviewMode") : QStringLiteral("RAWPreviewMode_off")));

    const CRawModuleImage *image = Image();
    const float steps = ZoomSteps();
    // Position 0 stays when there is no image or nothing to zoom; the test on steps below also
    // prevents a division by zero.
    float t = 0.0f;
    bool zoomable = false;
    if (image) {
        if (steps > 0.0f)
            t = std::clamp(Helper::LogBase(1.1f, image->GetZoom()) / steps, 0.0f, 1.0f);
        // Only while the picture can still be magnified noticeably beyond its fitted size.
        const QRectF view = image->GetImageRect();
        const QSize picture = image->pixmap().size();
        if (!view.isEmpty() && !picture.isEmpty()) {
            // The smaller ratio is the scale at which the whole picture fits. A 4000 x 3000
            // picture in a 1000 x 800 view gives min(0.25, 0.267) = 0.25, so the slider is enabled
            // if GUI::MaxZoom() is above one third.
            const double fitted = std::min(view.width() / picture.width(), view.height() / picture.height());
            zoomable = 0.75 * double(GUI::MaxZoom()) > fitted;
        }
    }
    m_pZoomSlider->SetRelativeValue(t, true);
    m_pZoomSlider->SetEnabled(zoomable);
    // Without an image the factor 1 puts the slider in its middle.
    m_pBrightnessSlider->SetRelativeValue(SliderFromBrightness(image ? image->GetBrightness() : 1.0f), true);
}

// ---- Shooting data ------------------------------------------------------------------------

CRawModuleInformationAera::CRawModuleInformationAera(QWidget *parent) : CRawModuleAeraBase(parent), m_pParent(parent)
{
    setObjectName(QStringLiteral("raw_module_information"));
    // The order aperture, exposure time, focal length, ISO is shared with m_pData and with the
    // texts in UpdateInfoField; all three must be changed together.
    const QString tips[4] = {tr("tooltip CRawModuleInformationAera Exif FNumber"),
                             tr("tooltip CRawModuleInformationAera Exif ExposureTime"),
                             tr("tooltip CRawModuleInformationAera Exif FocalLength"),
                             tr("tooltip CRawModuleInformationAera Exif ISOSpeedRatings")};
    SetTitle(tr("Aufnahmedaten"));

    auto *inner = new QWidget(this);
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    m_pContentLayout->addWidget(inner);

    innerLayout->addSpacing(10);
    auto *row1 = new QHBoxLayout();
    m_pResolution = new QLabel(QStringLiteral("___EMPTY___"), inner);
    m_pResolution->setObjectName(QStringLiteral("raw_module_resolution"));
    m_pResolution->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row1->addWidget(m_pResolution, 0, Qt::AlignHCenter);
    innerLayout->addLayout(row1);

    innerLayout->addSpacing(10);
    auto *row2 = new QHBoxLayout();
    for (int i = 0; i < 4; ++i) {
        m_pData[i] = new QLabel(QStringLiteral("___EMPTY___"), inner);
        m_pData[i]->setObjectName(QStringLiteral("raw_module_exif_%1").arg(i));
        m_pData[i]->setAlignment(Qt::AlignCenter);
        m_pData[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_pData[i]->setToolTip(GUI::ToolTipHtml(tips[i]));
        row2->addWidget(m_pData[i]);
    }
    innerLayout->addLayout(row2);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Measured last, once the labels are in the layout. The height then stays fixed when
    // UpdateInfoField replaces the placeholders.
    inner->setFixedHeight(inner->sizeHint().height());
}

float CRawModuleInformationAera::Megapixels(int width, int height)
{
    // Converted to float before multiplying, so large pictures cannot overflow an int.
    const float pixels = float(width) * float(height) / 1000000.0f;
    float mp = 0.0f;
    // Adds decimals only while the result is still zero: 6000 x 4000 gives 24 at once, while 64 x
    // 48 rounds to 0.00 and then yields 0.003. A picture too small even for four decimals returns
    // 0.
    for (unsigned decimals = 2; decimals <= 4 && mp == 0.0f; ++decimals)
        mp = Helper::RoundToDecimals(pixels, decimals);
    return mp;
}

QString CRawModuleInformationAera::ExposureTimeText(float seconds)
{
    // The EXIF dock's rule, so that both show a time alike.
    return ShutterTimeText(seconds);
}

void CRawModuleInformationAera::SetLabelText(QLabel *label, const QString &text)
{
    // UpdateInfoField runs on every module update, mostly with unchanged data, so equal texts are
    // not set again.
    if (label->text() != text)
        label->setText(text);
}

void CRawModuleInformationAera::UpdateInfoField()
{
    rawAeraLog("CRawModuleHistogrammAera::UpdateInfoField()");
    const CExposureSeries *series = g_pCurrentExposureSeries;
    CExposure *master = series ? series->m_pMaster : nullptr;
    // Without a master exposure there is nothing to describe.
    if (!master || master->m_iWidth == 0xFFFFFFFFu || master->m_iHeight == 0xFFFFFFFFu) {
        // A width or height of 0xFFFFFFFF is treated like a missing master; the conversion to int
        // further down would show it as -1.
        SetLabelText(m_pResolution, QStringLiteral("---"));
        for (QLabel *label : m_pData)
            SetLabelText(label, QStringLiteral("---"));
        return;
    }
    // The camera's data are read from the file the first time they are asked for.
    if (!master->m_bMetadataLoaded && !master->m_strFilePath.isEmpty())
        master->LoadExif();
    const int w = int(master->m_iWidth);
    const int h = int(master->m_iHeight);
    SetLabelText(m_pResolution, tr("Resolution: %1x%2 Pixel (%3 MP)").arg(w).arg(h).arg(double(Megapixels(w, h))));

    // A field the camera did not supply keeps its dashes.
    QString texts[4] = {QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---")};
    if (!master->m_strFNumber.isEmpty())
        texts[0] = master->m_strFNumber;
    texts[1] = ExposureTimeText(master->m_fExposureTime);
    // Works on a copy because remove() changes the string in place and the exposure's own text
    // must stay as read. "50.0 mm" becomes "50 mm".
    if (!master->m_strFocalLength.isEmpty())
        texts[2] = QString(master->m_strFocalLength).remove(QStringLiteral(".0"), Qt::CaseSensitive);
    if (master->m_iISO > 0)
        texts[3] = QStringLiteral("ISO %1").arg(master->m_iISO);
    for (int i = 0; i < 4; ++i)
        SetLabelText(m_pData[i], texts[i]);
}

// ---- Histogram ----------------------------------------------------------------------------

CRawModuleHistogramm::CRawModuleHistogramm(QWidget *parent, QSize size) : QLabel(parent), m_Size(size)
{
    setObjectName(QStringLiteral("raw_module_histogram"));
    // A negative size is raised to 0 for the widget only; m_Size keeps the given value, and
    // SizeBuffer refuses it.
    setFixedSize(size.expandedTo(QSize(0, 0)));
}

CRawModuleHistogramm::~CRawModuleHistogramm()
{
    m_Buffer.Destroy();
}

bool CRawModuleHistogramm::SizeBuffer()
{
    // Checked before the conversion to unsigned, which would turn a negative side into a huge
    // element count.
    if (m_Size.width() <= 0 || m_Size.height() <= 0)
        return false;
    try {
        m_Buffer.tCreate(unsigned(m_Size.width()) * unsigned(m_Size.height()), Helper::eCP_ON_CREATE);
    } catch (const std::bad_alloc &) {
        // A failed allocation is reported as false; the callers then return and the label keeps
        // its last picture.
        return false;
    }
    return m_Buffer.HandleClearPolicy() != nullptr;
}

void CRawModuleHistogramm::ShowBuffer()
{
    // The QImage uses the buffer's memory without copying it, at four bytes per pixel, so
    // SizeBuffer must have succeeded and the buffer must stay untouched until the pixmap is built.
    QImage image(reinterpret_cast<uchar *>(m_Buffer.HandleClearPolicy()), m_Size.width(), m_Size.height(),
                 4 * m_Size.width(), QImage::Format_ARGB32);
    CThreadSafePixmap pixmap(&image);
    setPixmap(pixmap.m_Pixmap);
}

void CRawModuleHistogramm::Clear()
{
    if (!SizeBuffer())
        return;
    // Without a source the renderer paints only the background and the frame.
    MP_UI_RenderHistogram(nullptr, m_Buffer.HandleClearPolicy(), m_Size.width(), 0, 0, m_Size.width(),
                          m_Size.height(), 0, 0, 0, 0, 0, 0);
    ShowBuffer();
}

void CRawModuleHistogramm::SetImage(const Helper::SBufferView &view)
{
    // An invalid view leaves the histogram already shown in place; emptying it is the task of
    // Clear.
    if (m_Size.width() <= 0 || m_Size.height() <= 0 || !view.IsValid())
        return;
    if (!SizeBuffer())
        return;
    // The result 0 means the histogram was rendered; on any other value the buffer is not shown.
    if (MP_UI_RenderHistogram(view.pData, m_Buffer.HandleClearPolicy(), m_Size.width(), view.Size.width(),
                              view.Size.height(), m_Size.width(), m_Size.height(), 1, 1, 1, 1, 0, 1) == 0)
        ShowBuffer();
}

CRawModuleHistogrammAera::CRawModuleHistogrammAera(QWidget *parent) : CRawModuleAeraBase(parent)
{
    setObjectName(QStringLiteral("raw_module_histogram_area"));
    SetTitle(tr("Histogramm"));

    const int w = AeraWidth(MP_UI_GetScreenWidth()) - GUI::ScaledSize(24, 1.0f);
    // The height is two fifths of the width. Multiplying first matters, since 10 / 25 alone is 0
    // in integers: a width of 406 gives 4060 / 25 = 162.
    m_pHistogram = new CRawModuleHistogramm(this, QSize(w, (w * 10) / 25));
    m_pContentLayout->addWidget(m_pHistogram, 0, Qt::AlignHCenter);

    m_pContentLayout->addSpacing(10);
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(2);
    m_pSwatch = new QLabel(this);
    m_pSwatch->setObjectName(QStringLiteral("raw_module_mouse_swatch"));
    const int side = GUI::ScaledSize(20, 1.0f);
    m_pSwatch->setFixedSize(side, side);
    // The label stretches the pixmap over its area, so 4 x 4 pixels are enough for a plain colour
    // and cheap to refill.
    m_pSwatch->setScaledContents(true);
    m_pSwatch->setStyleSheet(GUI::ReplaceStyleTags(QStringLiteral("border: 2px solid; border-color: #STYLE_BACKGROUND+1;")));
    m_Swatch = QPixmap(4, 4);
    // Starts with m_MouseColor, so the comparison in OnSetMouseColor matches what is on display
    // from the first call.
    m_Swatch.fill(m_MouseColor);
    m_pSwatch->setPixmap(m_Swatch);
    row->addWidget(m_pSwatch);
    row->addWidget(new QLabel(QStringLiteral("RGB:"), this));
    row->addSpacing(5);
    m_pRgb = new GUI::CColorElement(GUI::CColorElement::eRGB, false, this);
    m_pRgb->setObjectName(QStringLiteral("raw_module_mouse_rgb"));
    m_pRgb->SetReadOnly(true);
    m_pRgb->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Mouse Pos Color RGB")));
    row->addWidget(m_pRgb);
    row->addWidget(new QLabel(QStringLiteral("HSL:"), this));
    row->addSpacing(5);
    m_pHsl = new GUI::CColorElement(GUI::CColorElement::eHSL, false, this);
    m_pHsl->setObjectName(QStringLiteral("raw_module_mouse_hsl"));
    m_pHsl->SetReadOnly(true);
    m_pHsl->setToolTip(GUI::ToolTipHtml(tr("tooltip Raw Adjust Window Mouse Pos Color HSL")));
    row->addWidget(m_pHsl);
    row->addSpacing(2);
    m_pContentLayout->addLayout(row);
}

void CRawModuleHistogrammAera::OnSetMouseColor(bool bVisible, QColor Color)
{
    // When there is no colour to show, the readings fall back to opaque black and are disabled.
    const QColor colour = bVisible ? Color : QColor(0, 0, 0, 255);
    m_pSwatch->setEnabled(bVisible);
    // Mouse moves often report the same colour again, and the swatch is then not refilled.
    if (colour != m_MouseColor) {
        m_Swatch.fill(colour);
        m_pSwatch->setPixmap(m_Swatch);
        m_MouseColor = colour;
    }
    m_pRgb->setEnabled(bVisible);
    m_pHsl->setEnabled(bVisible);
    m_pRgb->SetColor(colour);
    m_pHsl->SetColor(colour);
    update();
}
