// Mirror, flip and rotation of the source images, asked for by the image view's tool
// buttons: every exposure of the series turns alike, then the HDR image and the result
// are recalculated. The rotations change the image size and are refused in filter
// plug-in mode.

#include "shell/main_window.h"

#include "model/exposure_series.h"

#include "foundation/progress_service.h"

namespace
{

// Progress steps of mirroring and flipping, and of rotating.
constexpr uint32_t kMirrorStep = 26;
constexpr uint32_t kRotateStep = 25;

} // namespace

void HDRMainWindow::TransformSourceImages(uint32_t step, const char *title, const char *counter,
                                          int (CExposureSeries::*operation)())
{
    {
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(step);
        HDRProgressThread::SetTitle(tr(title));
        HDRProgressThread::SetProgress(step, 0.01f);
        addStatistic(QString::fromLatin1(counter), 1);
        if (m_pExposureSeries && !m_pExposureSeries->m_Exposures.isEmpty())
            (m_pExposureSeries->*operation)();
        // The selective painter's masks turn here as well, once the window has one.
        HDRProgressThread::SetProgress(step, 1.0f);
    }
    geometryClicked();
}

void HDRMainWindow::Mirror()
{
    TransformSourceImages(kMirrorStep, QT_TR_NOOP("Bilddaten werden gespiegelt"), "m_iHMirrorClicked",
                          &CExposureSeries::Mirror);
}

void HDRMainWindow::Flip()
{
    TransformSourceImages(kMirrorStep, QT_TR_NOOP("Bilddaten werden gespiegelt"), "m_iVMirrorClicked",
                          &CExposureSeries::Flip);
}

void HDRMainWindow::RotateLeft()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(0);
        return;
    }
    TransformSourceImages(kRotateStep, QT_TR_NOOP("Bilddaten werden gedreht"), "m_iRotateLeftClicked",
                          &CExposureSeries::RotateLeft);
}

void HDRMainWindow::RotateRight()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(0);
        return;
    }
    TransformSourceImages(kRotateStep, QT_TR_NOOP("Bilddaten werden gedreht"), "m_iRotateRightClicked",
                          &CExposureSeries::RotateRight);
}

void HDRMainWindow::OnImageCrop()
{
    if (IsFilterPluginMode()) {
        ShowFilterPluginRefusal(0);
        return;
    }
    // The selection comes from the crop window, which the window does not have yet; the
    // view's crop button stays disabled meanwhile (see CreateImageView).
}
