// Mirror, flip, rotation and crop of the source images, asked for by the image view's
// tool buttons: every exposure of the series changes alike, then the HDR image and the
// result are recalculated. The rotations and the crop change the image size and are
// refused in filter plug-in mode. A crop always keeps at least 500 x 500 pixels.

#include "shell/main_window.h"

#include "model/exposure_series.h"
#include "postprocessing/presets_dock.h"
#include "selectivepainter/selective_painter.h"
#include "tools/crop_window.h"
#include "views/image_preview.h"

#include "core/engine_state.h"
#include "foundation/dialog_bases.h"
#include "foundation/progress_service.h"

#include <QAction>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{

// Progress steps of cropping, of rotating, and of mirroring and flipping.
constexpr uint32_t kCropStep = 24;
constexpr uint32_t kRotateStep = 25;
constexpr uint32_t kMirrorStep = 26;

// The smallest crop on either side, in pixels.
constexpr int kMinimumCropSize = 500;

// Results of the crop rectangle.
constexpr qint32 kCropRectTooSmall = -9;
constexpr qint32 kCropRectNoData = -2;

} // namespace

void HDRMainWindow::TransformSourceImages(uint32_t step, const char *title, const char *counter,
                                          int (CExposureSeries::*operation)(),
                                          void (CSelectivePainter::*masks)())
{
    // The preset previews would be drawn from images about to change.
    StopPresetPreviewsInPostProcessing();
    {
        PausePresetPreviews();
        const std::unique_ptr<HDRMainWindow, void (*)(HDRMainWindow *)> resume(
            this, [](HDRMainWindow *window) { window->ResumePresetPreviews(); });
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(step);
        HDRProgressThread::SetTitle(tr(title));
        HDRProgressThread::SetProgress(step, 0.01f);
        addStatistic(QString::fromLatin1(counter), 1);
        if (m_pExposureSeries && !m_pExposureSeries->m_Exposures.isEmpty())
            (m_pExposureSeries->*operation)();
        HDRProgressThread::SetProgress(step, 0.5f);
        // The painted masks and composite images follow the image, so they stay aligned.
        if (m_pSelectivePainter)
            (m_pSelectivePainter->*masks)();
        HDRProgressThread::SetProgress(step, 1.0f);
    }
    geometryClicked();
}

void HDRMainWindow::StopPresetPreviewsInPostProcessing()
{
    if (postProcessingAct && postProcessingAct->isChecked() && m_pPresetsDockWidget)
        m_pPresetsDockWidget->stopPreviews();
}

void HDRMainWindow::Mirror()
{
    TransformSourceImages(kMirrorStep, QT_TR_NOOP("Bilddaten werden gespiegelt"), "m_iHMirrorClicked",
                          &CExposureSeries::Mirror,
                          &CSelectivePainter::Mirror);
}

void HDRMainWindow::Flip()
{
    TransformSourceImages(kMirrorStep, QT_TR_NOOP("Bilddaten werden gespiegelt"), "m_iVMirrorClicked",
                          &CExposureSeries::Flip,
                          &CSelectivePainter::Flip);
}

void HDRMainWindow::RotateLeft()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(0);
        return;
    }
    TransformSourceImages(kRotateStep, QT_TR_NOOP("Bilddaten werden gedreht"), "m_iRotateLeftClicked",
                          &CExposureSeries::RotateLeft,
                          &CSelectivePainter::RotateLeft);
}

void HDRMainWindow::RotateRight()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(0);
        return;
    }
    TransformSourceImages(kRotateStep, QT_TR_NOOP("Bilddaten werden gedreht"), "m_iRotateRightClicked",
                          &CExposureSeries::RotateRight,
                          &CSelectivePainter::RotateRight);
}

qint32 HDRMainWindow::CalcCropRectCoordsFromCropData(SCropData *CropData, qint32 *x1, qint32 *x2, qint32 *y1,
                                                     qint32 *y2)
{
    const auto store = [&](int left, int right, int top, int bottom) {
        if (x1)
            *x1 = left;
        if (x2)
            *x2 = right;
        if (y1)
            *y1 = top;
        if (y2)
            *y2 = bottom;
    };
    if (!CropData || !m_pExposureSeries) {
        store(0, kMinimumCropSize, 0, kMinimumCropSize);
        return kCropRectNoData;
    }
    const int width = int(m_pExposureSeries->m_iWidth);
    const int height = int(m_pExposureSeries->m_iHeight);
    const SCropRect selection = CalcCropRect(*CropData, width, height);
    int left = std::max(selection.left, 0);
    int right = std::min(selection.right, width);
    int top = std::max(selection.top, 0);
    int bottom = std::min(selection.bottom, height);
    const qint32 result = right - left < kMinimumCropSize || bottom - top < kMinimumCropSize ? kCropRectTooSmall : 0;
    // A selection too small grows by a pixel on each side per pass, about its centre, and
    // only away from an image edge it reached; a series narrower than the minimum ends at
    // its full size instead of growing for ever.
    while (right - left < kMinimumCropSize && (left > 0 || right < width)) {
        left = std::max(0, left - 1);
        right = std::min(width, right + 1);
    }
    while (bottom - top < kMinimumCropSize && (top > 0 || bottom < height)) {
        top = std::max(0, top - 1);
        bottom = std::min(height, bottom + 1);
    }
    store(left, right, top, bottom);
    return result;
}

void HDRMainWindow::CropExposureSeriesFromCropData(SCropData *CropData)
{
    if (!CropData || !m_pExposureSeries)
        return;
    qint32 left = 0, right = 0, top = 0, bottom = 0;
    const qint32 result = CalcCropRectCoordsFromCropData(CropData, &left, &right, &top, &bottom);
    std::printf("Crop to (%d,%d) - (%d,%d) \r\n", left, top, right, bottom);
    std::fflush(stdout);
    if (result == kCropRectNoData)
        return;
    if (result == kCropRectTooSmall) {
        QString text = tr("Gewählter Ausschnitt unterschreitet die Mindestgröße. Ausschnitt wird anpasst");
        // A translation may name the minimum with "%1".
        if (text.contains(QStringLiteral("%1")))
            text = text.arg(kMinimumCropSize, 0, 10, QLatin1Char(' '));
        HDRMessageBox warning(this, QMessageBox::Warning, tr("Warnung"), text, QString(), tr("Ok"));
        warning.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
        warning.exec();
    }
    if (m_pExposureSeries->Resize(left, top, right, bottom, true) != 0)
        return;
    m_pExposureSeries->UpdateSyntheticExposures();
    if (m_pImagePreview)
        m_pImagePreview->setPreviewModeButtonVisible(MP_UI_GetPreviewScalingFactor() < 1.0f);
}

void HDRMainWindow::OnImageCrop()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(0);
        return;
    }
    addStatistic(QStringLiteral("m_iOriginalImageCropOpened"), 1);
    if (!m_pCropWindow)
        return;
    PausePresetPreviews();
    const SCropWindowResult chosen = m_pCropWindow->Show(CCropWindow::eModeCrop);
    ResumePresetPreviews();
    StopPresetPreviewsInPostProcessing();
    SCropData cropData = chosen.cropData;
    if (chosen.bCancelled) {
        if (postProcessingAct && postProcessingAct->isChecked() && m_pPresetsDockWidget)
            m_pPresetsDockWidget->restartPreviews(true);
        return;
    }
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(kCropStep);
        HDRProgressThread::SetTitle(tr("Bilddaten werden zugeschnitten"));
        HDRProgressThread::SetProgress(kCropStep, 0.0f);
        qint32 left = 0, right = 0, top = 0, bottom = 0;
        const qint32 rectangle = CalcCropRectCoordsFromCropData(&cropData, &left, &right, &top, &bottom);
        HDRProgressThread::SetProgress(kCropStep, 0.01f);
        CropExposureSeriesFromCropData(&cropData);
        HDRProgressThread::SetProgress(kCropStep, 0.5f);
        // The masks are cut to the same rectangle (right and bottom exclusive) so that they
        // stay aligned with the image; without a rectangle the series stays as it was.
        if (m_pSelectivePainter && rectangle != kCropRectNoData)
            m_pSelectivePainter->Crop(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
        HDRProgressThread::SetProgress(kCropStep, 1.0f);
    }
    geometryClicked();
}
