// The focus peaking area ("Focus-Peaking") of the post-processing dock: while it is on,
// every calculation of the shown result ends by greying the image and tinting its sharp
// edges blue, and the area shows how local sharpness is spread over the result with the
// threshold marked. The same sharpness measure can be saved as a grey mask image or handed
// to the selective painter as a mask.

#include "postprocessing/post_processing_dock.h"
#include "postprocessing/presets_dock_link.h"

#include "foundation/main_window_hooks.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/focus_peaking.h"
#include "views/histogram_rendering.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace
{

// The marks and the tinted part of the sharpness picture.
constexpr int kMarkRed = 0, kMarkGreen = 0, kMarkBlue = 255;

} // namespace

// Builds the button row, the threshold slider and the picture of the sharpness distribution. The
// checkable Focus Peaking button is the one place that holds whether the area is on; the other
// controls follow it through updateFocusPeakingControls.
void HDRPostProcessingDockWidget::InitializeFocusPeakingArea()
{
    const bool large = IsLargeScreen();
    const int extra = ExtraWidth();
    m_pFocusPeakingGroupBox = new QGroupBox(tr("Focus-Peaking Title"), this);
    m_pFocusPeakingGroupBox->setObjectName(QStringLiteral("m_pFocusPeakingGroupBox"));
    m_pFocusPeakingGroupBox->setToolTip(ToolTipText(tr("tooltip Focus-Peaking Area")));
    AddAreaBox(m_pFocusPeakingGroupBox);
    auto *layout = new QVBoxLayout(m_pFocusPeakingGroupBox);

    auto *row = new QHBoxLayout();
    layout->addLayout(row);
    m_pFocusPeakingResetButton = NewIconButton("ResetFocusPeaking", tr("Tooltip FocusPeaking Reset"));
    m_pFocusPeakingResetButton->setObjectName(QStringLiteral("m_pFocusPeakingResetButton"));
    m_pFocusPeakingResetButton->setFixedSize(large ? QSize(24, 24) : QSize(18, 18));
    m_pFocusPeakingResetButton->setFlat(true);
    connect(m_pFocusPeakingResetButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::focusPeakingResetButtonClicked);
    row->addWidget(m_pFocusPeakingResetButton);

    m_pFocusPeakingButton = NewIconButton("FocusPeaking", tr("tooltip FocusPeaking Button"));
    m_pFocusPeakingButton->setObjectName(QStringLiteral("m_pFocusPeakingButton"));
    m_pFocusPeakingButton->setText(QStringLiteral("  ") + tr("Focus Peaking"));
    m_pFocusPeakingButton->setFixedHeight(large ? 32 : 24);
    m_pFocusPeakingButton->setFlat(true);
    m_pFocusPeakingButton->setCheckable(true);
    connect(m_pFocusPeakingButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::focusPeakingButtonClicked);
    row->addWidget(m_pFocusPeakingButton);

    m_pFocusPeakingTransferMaskButton =
        NewIconButton("SP_Transfer_Mask_small", tr("Tooltip FocusPeaking TransferMask"));
    m_pFocusPeakingTransferMaskButton->setObjectName(QStringLiteral("m_pFocusPeakingTransferMaskButton"));
    m_pFocusPeakingTransferMaskButton->setFixedSize(large ? QSize(54, 32) : QSize(46, 24));
    m_pFocusPeakingTransferMaskButton->setFlat(true);
    connect(m_pFocusPeakingTransferMaskButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::focusPeakingTransferMaskButtonClicked);
    row->addWidget(m_pFocusPeakingTransferMaskButton);

    m_pFocusPeakingSaveMaskButton = NewIconButton("FocusPeakingSaveMask", tr("Tooltip FocusPeaking SaveMask"));
    m_pFocusPeakingSaveMaskButton->setObjectName(QStringLiteral("m_pFocusPeakingSaveMaskButton"));
    m_pFocusPeakingSaveMaskButton->setFixedSize(large ? QSize(32, 32) : QSize(24, 24));
    m_pFocusPeakingSaveMaskButton->setFlat(true);
    connect(m_pFocusPeakingSaveMaskButton, &QPushButton::clicked, this,
            &HDRPostProcessingDockWidget::focusPeakingSaveMaskButtonClicked);
    row->addWidget(m_pFocusPeakingSaveMaskButton);

    m_pFocusPeakingValueSlider =
        new HDRSlider(this, tr("Schärfegrenze"), tr("-"), tr("+"), QStringLiteral("%"), 0, 100, 10, 1, false,
                      QStringLiteral("stop:0 #3f3f3f, stop:1.0 #7f7fff"), false, 1);
    m_pFocusPeakingValueSlider->setObjectName(QStringLiteral("m_pFocusPeakingValueSlider"));
    m_pFocusPeakingValueSlider->setToolTip(ToolTipText(tr("tooltip FocusPeakingValue Slider")));
    // Value and default are both set before the signal is connected, so the start at 25 % triggers
    // no recalculation.
    m_pFocusPeakingValueSlider->SetRelativeValue(0.25f);
    m_pFocusPeakingValueSlider->SetDefaultValueRel(0.25f);
    SetKeyInterval(m_pFocusPeakingValueSlider);
    connect(m_pFocusPeakingValueSlider, &HDRSlider::valueUpdated, this,
            &HDRPostProcessingDockWidget::focusPeakingValueSliderChanged);
    layout->addWidget(m_pFocusPeakingValueSlider);

    m_pFocusPeakingHistogramLabel = new QLabel(this);
    m_pFocusPeakingHistogramLabel->setObjectName(QStringLiteral("m_pFocusPeakingHistogramLabel"));
    m_pFocusPeakingHistogramLabel->setToolTip(ToolTipText(tr("tooltip FocusPeaking Histogramm Label")));
    // The height is half the width: an extra width of 0 gives 230 x 115, one of 70 gives 300 x
    // 150. updateFocusPeakingHistogram takes the size of its picture from this label, so a change
    // here is enough to resize both.
    m_pFocusPeakingHistogramLabel->setFixedSize(extra + 230, (2 * extra + 460) / 4);
    layout->addWidget(m_pFocusPeakingHistogramLabel);

    // The main button is still unchecked here, so this call disables the three other buttons and
    // hides the slider and the picture.
    updateFocusPeakingControls();
}

// ---- What the pipeline reads

bool HDRPostProcessingDockWidget::isFocusPeakingActive() const
{
    return m_pFocusPeakingButton->isChecked();
}

float HDRPostProcessingDockWidget::getFocusPeakingThreshold() const
{
    return m_pFocusPeakingValueSlider->GetRelativeValue();
}

// Maps the slider position to the range of 16-bit values and cuts off the fraction: 0.25 gives
// 16383, 1.0 gives 65535. The histogram mark and the mask both use this number, so the marked
// threshold is the one that the saved or transferred mask is made with.
int HDRPostProcessingDockWidget::FocusPeakingThreshold() const
{
    return int(getFocusPeakingThreshold() * 65535.0f);
}

// ---- State of the area

void HDRPostProcessingDockWidget::updateFocusPeakingControls()
{
    const bool on = m_pFocusPeakingButton->isChecked();
    m_pFocusPeakingResetButton->setEnabled(on);
    m_pFocusPeakingTransferMaskButton->setEnabled(on);
    m_pFocusPeakingSaveMaskButton->setEnabled(on);
    m_pFocusPeakingValueSlider->setVisible(on);
    // Shown by the on state alone, whether or not there is a result to picture;
    // updateFocusPeakingHistogram hides the label again when it finds none.
    m_pFocusPeakingHistogramLabel->setVisible(on);
}

// setChecked does not emit clicked, so no slot follows and the controls have to be updated here.
// The recalculation is left to the caller.
void HDRPostProcessingDockWidget::resetFocusPeaking()
{
    m_pFocusPeakingButton->setChecked(false);
    m_pFocusPeakingValueSlider->ResetToDefault();
    updateFocusPeakingControls();
}

// Renders the distribution of the current result into a local pixel buffer and hands it to the
// label as a pixmap. It does not ask whether the area is on and does not make the label visible;
// it only fills it, or clears and hides it.
void HDRPostProcessingDockWidget::updateFocusPeakingHistogram()
{
    int width = 0, height = 0;
    // Missing hooks are treated like a missing result, and the sizes start at 0, so a result
    // without valid dimensions also ends in the branch that clears the label.
    const uint16_t *result = g_MainWindowHooks ? g_MainWindowHooks->GetPostProcessingResult(&width, &height) : nullptr;
    if (!result || width <= 0 || height <= 0) {
        // The old picture is dropped as well as hidden, because updateFocusPeakingControls can
        // show the label again before a new result exists.
        m_pFocusPeakingHistogramLabel->setPixmap(QPixmap());
        m_pFocusPeakingHistogramLabel->hide();
        return;
    }
    const int pictureWidth = m_pFocusPeakingHistogramLabel->width();
    const int pictureHeight = m_pFocusPeakingHistogramLabel->height();
    // Starts as opaque black. One factor is converted first, so the product is formed in size_t
    // and not in int.
    std::vector<uint32_t> pixels(size_t(pictureWidth) * pictureHeight, 0xff000000u);
    MP_UI_RenderFocusPeakingHistogram(pixels.data(), pictureWidth, pictureHeight, pictureWidth, result, width, height,
                                      kMarkRed, kMarkGreen, kMarkBlue, FocusPeakingThreshold());
    // This QImage constructor does not copy: the image uses the memory of pixels, which must stay
    // alive and unchanged in size while the image is in use. A row takes 4 bytes per pixel, so 230
    // pixels are 920 bytes.
    QImage image(reinterpret_cast<const uchar *>(pixels.data()), pictureWidth, pictureHeight, pictureWidth * 4,
                 QImage::Format_ARGB32);
    // The finished pixmap comes back in the request object, which is why it is read from there
    // only after the call has returned.
    CThreadSafePixmap request(&image);
    CThreadSafePixmap::CreatePixmapThreadSafe(&request);
    m_pFocusPeakingHistogramLabel->setPixmap(request.m_Pixmap);
}

// ---- Slots

void HDRPostProcessingDockWidget::focusPeakingButtonClicked()
{
    updateFocusPeakingControls();
    RecalculateAfterChange(ERecalculation::Paused);
}

void HDRPostProcessingDockWidget::focusPeakingValueSliderChanged()
{
    // The threshold needs the same reaction as the button. Updating the controls again is
    // harmless, since they depend on the button state alone.
    focusPeakingButtonClicked();
}

void HDRPostProcessingDockWidget::focusPeakingResetButtonClicked()
{
    resetFocusPeaking();
    // Needed without a further check: the reset button is enabled only while focus peaking is on,
    // so the shown result still carries the tint that has to go.
    RecalculateAfterChange(ERecalculation::Paused);
}

// Runs use at most once and before returning, with width x height x 3 values that are freed right
// afterwards, so the callback must not keep the pointer. Without hooks, image or memory the
// callback is not run and nothing is reported; a caller that needs to know has to note it in the
// callback, as the transfer does.
void HDRPostProcessingDockWidget::WithFullSizeFocusPeakingMask(
    const std::function<void(int width, int height, const uint16_t *mask)> &use)
{
    const bool previewMode = CProgramState::Instance()->m_bPreviewMode;
    // The mask is made from the full-size result.
    if (previewMode && g_MainWindowHooks)
        g_MainWindowHooks->TogglePreviewModeButton();
    updateFocusPeakingControls();

    int width = 0, height = 0;
    const uint16_t *image = g_MainWindowHooks ? g_MainWindowHooks->GetCurrentImage(&width, &height) : nullptr;
    if (image && width > 0 && height > 0) {
        // Three channels per pixel: 6000 x 4000 gives 72,000,000 values, or 144 MB. The product is
        // formed in size_t because large images exceed int; 40000 x 20000 x 3 is already 2.4
        // billion.
        const size_t values = size_t(width) * size_t(height) * 3;
        // With nothrow a failed allocation gives null instead of an exception, so the code below
        // still runs and brings the preview mode back.
        std::unique_ptr<uint16_t[]> mask(new (std::nothrow) uint16_t[values]);
        if (mask) {
            MP_UI_CalcFocusPeakingMask(width, height, image, mask.get(), FocusPeakingThreshold());
            use(width, height, mask.get());
        }
    }

    // Compares with the mode found at entry instead of toggling blindly, so a switch that did not
    // take place is not turned into a wrong one. This comes after use, so the callback still runs
    // in the full-size mode.
    if (g_MainWindowHooks && CProgramState::Instance()->m_bPreviewMode != previewMode)
        g_MainWindowHooks->TogglePreviewModeButton();
}

void HDRPostProcessingDockWidget::focusPeakingSaveMaskButtonClicked()
{
    {
        // The braces limit the life of the pause to the calculation and the saving; it ends before
        // the controls are updated.
        const CPresetPreviewPause pause(m_pPresetsDock);
        WithFullSizeFocusPeakingMask([](int width, int height, const uint16_t *mask) {
            if (g_MainWindowHooks)
                g_MainWindowHooks->SaveFocusPeakingMask(width, height, mask);
        });
        if (m_pPresetsDock)
            m_pPresetsDock->restartPreviews(true); // made as the pause ends
    }
    updateFocusPeakingControls();
}

void HDRPostProcessingDockWidget::focusPeakingTransferMaskButtonClicked()
{
    // Becomes true only when the callback has run and the transfer buffer was filled. Every
    // earlier way out leaves it false, and the painter is then not opened on an old or empty mask.
    bool transferred = false;
    {
        const CPresetPreviewPause pause(m_pPresetsDock);
        WithFullSizeFocusPeakingMask([&transferred](int width, int height, const uint16_t *mask) {
            MP_UI_AllocTransferBuffer(width, height, 16);
            const MP_TransferBufferRecord &buffer = MP_TransferBuffer;
            // The allocation returns nothing that is looked at here, so success is read from the
            // global buffer record: it must have memory and exactly the size of the mask, or the
            // conversion would write outside it.
            if (!buffer.data || buffer.width != width || buffer.height != height)
                return;
            // The mask is grey in all three channels: their mean is the mask.
            MP_UI_RGB16ToMono16Average(mask, buffer.data, width, height);
            transferred = true;
        });
    }
    // The painter pauses the previews itself while it is open.
    if (transferred)
        selectivePainterOpen(true, true);
    // Runs whether or not the mask was transferred, because the previews were paused above in both
    // cases.
    if (m_pPresetsDock)
        m_pPresetsDock->restartPreviews(true);
    updateFocusPeakingControls();
}
