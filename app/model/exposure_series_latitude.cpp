// Exposure optimisation: the loaded exposures of a series are re-exposed so that their
// brightnesses spread on a gamma curve between the darkest and the brightest one, the span
// widened first when the series covers too small a range. The k-th measurable exposure in
// series order gets the k-th point of the curve; an exponent above 1 crowds the middle
// exposures towards the dark end.

#include "model/exposure_series.h"

#include "model/alignment_thread.h"

#include "foundation/progress_service.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_statistics.h"
#include "hdr/buffer_probe.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr uint32_t kLatitudeStep = 7;

// Every loop below has to use this same test. The measured count sets the spacing of the curve, so
// a looser test while handing out jobs could push k past its last point.
bool Measurable(const CExposure *e)
{
    return !e->m_bSynthetic && e->m_pImagePrev;
}

} // namespace

// Goes over the previews twice: the first loop finds the darkest and brightest average, the second
// gives each exposure its target and a job. No pixel changes before the jobs run, so both loops
// measure the same pictures.
void CExposureSeries::OptimizeLatitude()
{
    MP_UI_SetLogOutput(0);
    const double stamp = MP_GetTimeStamp();
    const float exponent = MP_UI_GetOptimizeLatitudeExponent();
    HDRProgressThread::RegisterStep(kLatitudeStep);
    HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Belichtungsoptimierung"));
    std::printf("_____________________________________________________________\n"
                "OptimizeLatitude (GammaCorrection)-> Exponent: %f\n",
                double(exponent));
    HDRProgressThread::AddMessage(kLatitudeStep, tr("Berechne Belichtungsreihen Optimierung"), 0, 0.0f);
    HDRProgressThread::AddMessage(kLatitudeStep, tr("Belichtungen werden ermittelt"), 0);

    const int width = int(m_iWidth), height = int(m_iHeight);
    const int previewWidth = int(m_iWidthPrev), previewHeight = int(m_iHeightPrev);
    const auto count = float(m_Exposures.size());
    // The limits start reversed so that the first measured exposure replaces both. If nothing is
    // measurable they stay at 1 and 0, and the count of 0 prevents any job.
    float minimum = 1.0f, maximum = 0.0f;
    int measured = 0;
    for (qsizetype i = 0; i < m_Exposures.size(); ++i) {
        if (Measurable(m_Exposures[i])) {
            const float luminance = MP_GetAverageLuminance(previewWidth, previewHeight, m_Exposures[i]->m_pImagePrev);
            ++measured;
            minimum = std::min(minimum, luminance);
            maximum = std::max(maximum, luminance);
        }
        HDRProgressThread::SetProgress(kLatitudeStep, float(i + 1) * 0.1f / count);
    }
    std::printf("Bilder:%d Min: %f Max:%f\n", measured, double(minimum), double(maximum));

    // Too narrow a span: the darkest goes darker and the brightest brighter.
    if (maximum - minimum < 0.1f) {
        // For values between 0 and 1 an exponent above 1 lowers and one below 1 raises, while 0
        // and 1 stay put. A span of 0.40 to 0.45 becomes about 0.217 to 0.619.
        minimum = std::pow(minimum, 1.6666666f);
        maximum = std::pow(maximum, 0.6f);
        std::printf("Belichtungsdistanz vergrößern Min: %f Max:%f\n", double(minimum), double(maximum));
    }

    // With fewer than three exposures there is no middle one to place, and a single one would make
    // the divisor measured - 1 zero. Negative sizes are clamped before the unsigned product, which
    // would otherwise become huge. If the scratch buffer cannot be had, the images stay unchanged.
    if (measured >= 3 &&
        MP_GetScratchBuffer(uint64_t(std::max(previewWidth, 0)) * uint64_t(std::max(previewHeight, 0)) * 6)) {
        CAlignmentThreadSet set(MP_GetMaxBufferCount(previewWidth, previewHeight, 7));
        int k = 0;
        for (qsizetype i = 0; i < m_Exposures.size(); ++i) {
            CExposure *e = m_Exposures[i];
            if (Measurable(e)) {
                const float luminance = MP_GetAverageLuminance(previewWidth, previewHeight, e->m_pImagePrev);
                if (luminance >= minimum && luminance <= maximum) {
                    // With four exposures, a span of 0.1 to 0.7 and exponent 2, the targets are
                    // 0.1, 0.167, 0.367 and 0.7. The place comes from k and not from the measured
                    // brightness, so a series that is not sorted from dark to bright has its
                    // brightnesses reordered.
                    const float target =
                        std::pow(float(k) / float(measured - 1), exponent) * (maximum - minimum) + minimum;
                    std::printf("%s: %6.4f dlum: %6.4f\n", qPrintable(e->GetFileName()), double(luminance),
                                double(target));
                    CAlignmentThread *worker = set.AddThread(CAlignmentThread::eJobReExpose);
                    worker->m_iWidth = width;
                    worker->m_iHeight = height;
                    worker->m_iPreviewWidth = previewWidth;
                    worker->m_iPreviewHeight = previewHeight;
                    // Source and target are the same buffers, so the full image and the preview
                    // are overwritten in place and no copy of the old pixels is kept here.
                    worker->m_pImage = worker->m_pImage2 = e->m_pImage;
                    worker->m_pPreview = worker->m_pPreview2 = e->m_pImagePrev;
                    worker->m_fLuminance = luminance;
                    worker->m_fTargetLuminance = target;
                    // Advances only with a job, so exposures that are passed over leave no gap in
                    // the curve.
                    ++k;
                }
            }
            HDRProgressThread::SetProgress(kLatitudeStep, float(i + 1) * 0.7f / count + 0.1f);
        }
        // The jobs have to be finished before the loop below measures the previews again; its
        // output shows the brightness reached, to compare with the targets printed above.
        set.Run();
        for (const CExposure *e : std::as_const(m_Exposures))
            if (Measurable(e))
                std::printf("%s: %6.4f\n", qPrintable(e->m_strFileName),
                            double(MP_GetAverageLuminance(previewWidth, previewHeight, e->m_pImagePrev)));
    }

    HDRProgressThread::AddMessage(kLatitudeStep, tr("Belichtungsreihen Optimierung abgeschlossen"), 0, 1.0f);
    std::printf("%6.2f ms OptimizeLatitude Full\n", MP_GetElapsedMs(stamp));
    std::fflush(stdout);
    MP_UI_SetLogOutput(1);
}
