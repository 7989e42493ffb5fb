// The compression of the dynamic range: the slider "Kompression", whose relative
// position the HDR calculation puts into its fusion record, a picture of its curve, three
// buttons that search a position from the average luminance of the series image, and a
// line with the series' dynamic range.

#include "hdr/operator_dock.h"

#include "hdr/dock_metrics.h"
#include "hdr/hdr_dock_host.h"

#include "foundation/dialog_bases.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "foundation/thread_safe_pixmap.h"
#include "model/exposure_series.h"
#include "pipeline/post_processing.h"
#include "foundation/main_window_hooks.h"
#include "views/info_docks.h"

#include "core/image_statistics.h"
#include "core/scalar_math.h"
#include "views/curve_icon.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace
{

// Keeps the compression controls in step with one value, the slider's relative position: the curve
// picture is drawn from it and GetCompression hands it out. A valueUpdated signal from the slider
// redraws the curve and emits operatorUpdatedForced. The three buttons differ in the exponent they
// pass to OptimizeSigmoid, which moves the slider, emits the same signal and measures the series
// image again. That search needs the image to be recalculated before the emit returns, so a queued
// connection to the signal would make it measure the old image.
QSize CurvePictureSize()
{
    const int extra = HDRDocks::ScreenExtra();
    // The height grows three quarters as fast as the width: extra 0 gives 236 x 150, extra 40
    // gives 276 x 180.
    return QSize(extra + 236, 3 * extra / 4 + 150);
}

void AddStatistic(const char *counter)
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->addStatistic(QLatin1String(counter), 1);
}

} // namespace

void HDROperatorDockWidget::BuildDynamicGroup()
{
    const int extra = HDRDocks::ScreenExtra();
    m_pSigmoidGroupBox = new QGroupBox(tr("HDR-Dynamik"), m_pContent);
    m_pSigmoidGroupBox->setObjectName(QStringLiteral("m_pSigmoidGroupBox"));
    auto *layout = new QVBoxLayout(m_pSigmoidGroupBox);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_pSigmoidSlider = new HDRSlider(m_pSigmoidGroupBox, tr("Kompression"), tr("-"), tr("+"), QStringLiteral("%"), -100,
                                     100, 10, 1, false, QString(), false, 1);
    m_pSigmoidSlider->setObjectName(QStringLiteral("m_pSigmoidSlider"));
    m_pSigmoidSlider->setToolTip(HDRDocks::ToolTipText(tr("HDR Dynamik Slider Tooltip")));
    m_pSigmoidSlider->SetRelativeValue(0.5f);
    m_pSigmoidSlider->SetDefaultValueRel(0.5f);
    // Connected after the position and the default are set, because the slot draws into
    // m_pSigmoidCurveLabel, which is created further down.
    connect(m_pSigmoidSlider, &HDRSlider::valueUpdated, this, &HDROperatorDockWidget::sigmoidSliderValueChanged);
    layout->addWidget(m_pSigmoidSlider);

    auto *buttons = new QHBoxLayout;
    const struct {
        QPushButton *&button;
        const char *name;
        const char *text;
        const char *tooltip;
        Qt::Alignment alignment;
        void (HDROperatorDockWidget::*slot)();
    } sigmoidButtons[] = {
        {m_pSigmoidDarkButton, "m_pSigmoidDarkButton", QT_TR_NOOP("Hochkontrast"),
         QT_TR_NOOP("Tooltip Sigmoid Hochkontrast Button"), Qt::AlignLeft,
         &HDROperatorDockWidget::sigmoidDarkButtonClicked},
        {m_pSigmoidOptimalButton, "m_pSigmoidOptimalButton", QT_TR_NOOP("Optimal"),
         QT_TR_NOOP("Tooltip Sigmoid Optimal Button"), Qt::AlignHCenter,
         &HDROperatorDockWidget::sigmoidOptimalButtonClicked},
        {m_pSigmoidBrightButton, "m_pSigmoidBrightButton", QT_TR_NOOP("Komprimiert"),
         QT_TR_NOOP("Tooltip Sigmoid Komprimiert Button"), Qt::AlignRight,
         &HDROperatorDockWidget::sigmoidBrightButtonClicked},
    };
    // The button field is a reference to the dock's member pointer, so the assignment sets the
    // member itself although the table is const. QT_TR_NOOP only marks the texts; tr looks them up
    // here.
    for (const auto &b : sigmoidButtons) {
        b.button = new QPushButton(tr(b.text), m_pSigmoidGroupBox);
        b.button->setObjectName(QLatin1String(b.name));
        b.button->setToolTip(HDRDocks::ToolTipText(tr(b.tooltip)));
        b.button->setFixedSize(extra / 3 + 75, HDRDocks::BySize(24, 24, 32));
        connect(b.button, &QPushButton::clicked, this, b.slot);
        buttons->addWidget(b.button, 0, b.alignment);
    }
    layout->addLayout(buttons);

    m_pSigmoidCurveLabel = new _QLabel(m_pSigmoidGroupBox);
    m_pSigmoidCurveLabel->setObjectName(QStringLiteral("m_pSigmoidCurveLabel"));
    m_pSigmoidCurveLabel->setFixedSize(CurvePictureSize());
    m_pSigmoidCurveLabel->setToolTip(HDRDocks::ToolTipText(tr("tooltip HDR Dynamik Label Tooltip")));
    layout->addWidget(m_pSigmoidCurveLabel);

    m_pDynamicRangeLabel = new QLabel(m_pSigmoidGroupBox);
    m_pDynamicRangeLabel->setObjectName(QStringLiteral("m_pDynamicRangeLabel"));
    m_pDynamicRangeLabel->setFixedSize(extra + 236, HDRDocks::BySize(24, 24, 32));
    m_pDynamicRangeLabel->setToolTip(HDRDocks::ToolTipText(tr("tooltip HDR Dynamik anzeige")));
    layout->addWidget(m_pDynamicRangeLabel);
    m_pContentLayout->addWidget(m_pSigmoidGroupBox);

    // The slider got its position before its signal was connected, so the first picture has to be
    // drawn by hand.
    UpdateSigmoidCurve();
    m_pDynamicRangeLabel->hide();
    m_pSigmoidGroupBox->hide();
}

// Read from the slider at each call and not cached, so a calculation started inside
// OptimizeSigmoid's loop gets the position of the current step.
float HDROperatorDockWidget::GetCompression() const
{
    return m_pSigmoidSlider->GetRelativeValue();
}

void HDROperatorDockWidget::sigmoidSliderValueChanged()
{
    UpdateSigmoidCurve();
    emit operatorUpdatedForced();
}

void HDROperatorDockWidget::sigmoidDarkButtonClicked()
{
    AddStatistic("m_iHDRDynamicHighUsed");
    ReportUsageEvent(QStringLiteral("0304_DynamicHighContrast"));
    OptimizeSigmoid(6.0f);
}

void HDROperatorDockWidget::sigmoidOptimalButtonClicked()
{
    AddStatistic("m_iHDRDynamicOptimalUsed");
    ReportUsageEvent(QStringLiteral("0305_DynamicNormal"));
    OptimizeSigmoid(2.2f);
}

void HDROperatorDockWidget::sigmoidBrightButtonClicked()
{
    AddStatistic("m_iHDRDynamicCompressedUsed");
    ReportUsageEvent(QStringLiteral("0306_DynamicCompressed"));
    OptimizeSigmoid(0.5f);
}

// Looks for a position that agrees with the image it produces: position = (1 - luminance) ^
// exponent, so a darker image gives a higher position and a larger exponent a lower one. At
// luminance 0.5 the exponents 6, 2.2 and 0.5 give about 0.016, 0.22 and 0.71.
void HDROperatorDockWidget::OptimizeSigmoid(float exponent)
{
    if (m_pHost)
        m_pHost->SaveImageViewState();
    // A reference, so that after the toggle below it shows whether preview mode really came on;
    // only then does the end of the method switch it back.
    bool &previewMode = CProgramState::Instance()->m_bPreviewMode;
    bool switchedToPreview = false;
    if (!previewMode) {
        HDRMessageBox box(this, QMessageBox::Question, tr("HDR-Dynamik Optimierung"),
                          tr("Es wird empfohlen die HDR-Dynamik Optimierung im Vorschau-Modus durchzuführen. Soll "
                             "dieser zwischenzeitlich aktiviert werden?"),
                          tr("Ja"), tr("Nein"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
        box.exec();
        if (box.IsYesClicked() && m_pHost) {
            m_pHost->TogglePreviewModeButton();
            switchedToPreview = previewMode;
        }
    }
    // Each step recalculates the HDR image with the new compression before the next one
    // measures it; the search ends when the luminance settles.
    float previous = -1.0f;
    for (int step = 0; step < 10; ++step) {
        int width = 0, height = 0;
        const uint16_t *image = m_pHost ? m_pHost->GetSeriesImage(&width, &height) : nullptr;
        // Without a host or an image the luminance counts as 0, which gives position 1 for each of
        // the exponents, and the second step ends the loop.
        const float luminance = image ? MP_GetAverageLuminance(width, height, image) : 0.0f;
        m_pSigmoidSlider->SetRelativeValue(MP_Pow(1.0f - luminance, exponent));
        UpdateSigmoidCurve();
        emit operatorUpdatedForced();
        // The start value -1 lies at least 1 away from a luminance of 0 to 1, so the first step
        // cannot end the search. The test follows the update, so the last measurement is applied
        // too; ten steps bound a search that keeps swinging.
        if (std::fabs(previous - luminance) <= 0.01f)
            break;
        previous = luminance;
    }
    if (switchedToPreview && m_pHost)
        m_pHost->TogglePreviewModeButton();
    if (m_pHost)
        m_pHost->RestoreImageViewState();
}

void HDROperatorDockWidget::UpdateSigmoidCurve()
{
    const QSize size = CurvePictureSize();
    std::vector<uint32_t> pixels(size_t(size.width()) * size_t(size.height()));
    MP_UI_RenderCurveIcon(pixels.data(), size.width(), size.height(), size.width(),
                          m_pSigmoidSlider->GetRelativeValue());
    // QImage does not copy this buffer, so pixels must live until the pixmap is made. It takes the
    // line length in bytes, hence four per pixel.
    QImage picture(reinterpret_cast<const uchar *>(pixels.data()), size.width(), size.height(), size.width() * 4,
                   QImage::Format_ARGB32);
    CThreadSafePixmap pixmap(&picture);
    CThreadSafePixmap::CreatePixmapThreadSafe(&pixmap);
    m_pSigmoidCurveLabel->setPixmap(pixmap.m_Pixmap);
}

void HDROperatorDockWidget::UpdateDynamicRangeLabel()
{
    const CExposureSeries *series = g_pCurrentExposureSeries;
    if (!series)
        return;
    const float ratio = series->m_fDynamicRange;
    if (CProgramState::Instance()->m_bPreviewMode && m_pHost && m_pHost->IsPreviewModeButtonVisible()) {
        m_pDynamicRangeLabel->setText(tr("Dynamik: nur im Vollbild-Modus"));
        return;
    }
    // The ratio is printed without decimals, then as a power of two: 1023 gives "1023:1" and 10.00
    // EV. Adding 1 makes a ratio of 0 give 0 EV instead of minus infinity.
    m_pDynamicRangeLabel->setText(tr("Dynamik:") + QString::asprintf(" %.0lf:1 ", double(ratio)) + QStringLiteral("(") +
                                  QString::asprintf("%5.2f", double(MP_Log2(ratio + 1.0f))) + QStringLiteral(" EV)"));
}
