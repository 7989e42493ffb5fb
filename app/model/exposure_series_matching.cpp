// How well a freshly loaded exposure fits into a series: same size and file type, taken
// within or close to the series' time span, and with threshold bitmaps like those of the
// series' exposures. The batch grouping decides with its own thresholds.

#include "model/exposure_series.h"

#include "hdr/align_bitmaps.h"
#include "hdr/align_settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

namespace
{

// An image taken this many seconds before or after the series scores 0.
constexpr float kTimeWindowSeconds = 1200.0f;

QString FileType(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

} // namespace

float CExposureSeries::CalcMatchScore(const CExposure &exposure) const
{
    if (m_Exposures.isEmpty() || exposure.m_iWidth != m_iWidth || exposure.m_iHeight != m_iHeight)
        return 0.0f;
    // Case-sensitive on purpose: "JPG" and "jpg" come from different cameras or tools.
    if (FileType(exposure.GetFileName()) != FileType(m_Exposures.first()->GetFileName()))
        return 0.0f;

    float timeFactor = 1.0f;
    const int t = exposure.m_iCaptureTime;
    if (t >= 0 && m_Exposures.size() >= 3) {
        int first = INT_MAX, last = -1;
        for (const CExposure *e : std::as_const(m_Exposures)) {
            if (e->m_iCaptureTime >= 0) {
                first = std::min(first, e->m_iCaptureTime);
                last = std::max(last, e->m_iCaptureTime);
            }
        }
        // A series without any known time has no span to lie outside of.
        if (last >= 0) {
            if (t < first)
                timeFactor = 1.0f - float(first - t) / kTimeWindowSeconds;
            else if (t > last)
                timeFactor = 1.0f - float(t - last) / kTimeWindowSeconds;
            timeFactor = std::max(0.0f, timeFactor);
        }
    }

    const int width = int(m_iWidthPrev), height = int(m_iHeightPrev);
    // The bitmaps are built from the previews at the series' preview size; anything else
    // would read past a preview.
    const auto hasSeriesPreview = [&](const CExposure &e) {
        return e.m_pImagePrev != nullptr && e.m_iWidthPrev == m_iWidthPrev && e.m_iHeightPrev == m_iHeightPrev;
    };
    if (width <= 0 || height <= 0 || !hasSeriesPreview(exposure))
        return 0.0f;
    const size_t pixels = size_t(width) * size_t(height);
    std::unique_ptr<uint8_t[]> reference(new (std::nothrow) uint8_t[pixels]);
    std::unique_ptr<uint8_t[]> bitmap(new (std::nothrow) uint8_t[pixels]);
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[pixels]);
    if (!reference || !bitmap || !scratch)
        return 0.0f;

    const int levels = MP_UI_GetAlignMTBSize();
    MP_UI_SetAlignMTBSize(4);
    MP_CalcAlignMTB(-1, exposure.m_pImagePrev, reference.get(), width, height, nullptr, nullptr, nullptr);
    MP_SmoothAlignMTB(-1, 2, width, height, reference.get(), scratch.get());

    const qsizetype count = m_Exposures.size();
    const qsizetype step = std::max<qsizetype>(1, qsizetype(std::sqrt(double(count))));
    float sum = 0.0f;
    int compared = 0;
    for (qsizetype i = 0; i < count; i += step) {
        const CExposure *e = m_Exposures[i];
        if (!e || !hasSeriesPreview(*e))
            continue;
        sum += MP_CalcMTBEqualityToReference(-1, reference.get(), scratch.get(), bitmap.get(), e->m_pImagePrev, width,
                                             height);
        ++compared;
    }
    MP_UI_SetAlignMTBSize(levels);
    return sum / float(std::max(1, compared)) * std::sqrt(timeFactor);
}
