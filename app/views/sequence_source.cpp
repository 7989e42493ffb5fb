/*
 * Serves the current series' exposures as frames for the player. Each call reads the global series
 * again and nothing is cached, so a changed or missing series shows at once in the count, the size
 * and the planes.
 */
#include "views/sequence_source.h"

#include "foundation/program_state.h"
#include "model/exposure_series.h"
#include "pipeline/post_processing.h"

namespace
{

// Also false without a series, so the getters below can use the series pointer once this has
// passed.
bool InRange(int n)
{
    return g_pCurrentExposureSeries && n >= 0 && n < g_pCurrentExposureSeries->m_Exposures.size();
}

} // namespace

int CExposureSeriesFrameSource::FrameCount() const
{
    return g_pCurrentExposureSeries ? int(g_pCurrentExposureSeries->m_Exposures.size()) : 0;
}

QSize CExposureSeriesFrameSource::FrameSize() const
{
    const CExposureSeries *series = g_pCurrentExposureSeries;
    if (!series || series->m_Exposures.isEmpty())
        return QSize();
    const bool preview = CProgramState::Instance()->m_bPreviewMode;
    // A series that has not been sized yet holds all bits set.
    const uint32_t width = preview ? series->m_iWidthPrev : series->m_iWidth;
    const uint32_t height = preview ? series->m_iHeightPrev : series->m_iHeight;
    // All bits set is above 0x7FFFFFFF, so an unsized series gives an empty size here instead of
    // turning negative in the casts below.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return QSize();
    return QSize(int(width), int(height));
}

const uint16_t *CExposureSeriesFrameSource::FrameImage(int n) const
{
    return InRange(n) ? g_pCurrentExposureSeries->GetExposureImage(n) : nullptr;
}

const uint16_t *CExposureSeriesFrameSource::FrameWeightPlane(int n) const
{
    return InRange(n) ? g_pCurrentExposureSeries->GetExposureWeightPlane(n) : nullptr;
}

const int16_t *CExposureSeriesFrameSource::FrameDeGhostPlane(int n) const
{
    return InRange(n) ? g_pCurrentExposureSeries->GetExposureDeGhostPlane(n) : nullptr;
}

QString CExposureSeriesFrameSource::FrameFileName(int n) const
{
    return InRange(n) ? g_pCurrentExposureSeries->GetExposureFileName(n) : QString();
}
