#pragma once
// Shared by the tests of a series' preparation: the engine started quietly, a host that
// records what the series reports to the application, bracketed exposures of one known
// scene, and series built from them in memory.

#include "engine/hdr/hdr_fixtures.h"
#include "model_test_support.h"

#include "model/exposure_series.h"
#include "pipeline/pipeline_hooks.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"
#include "core/resample.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qm_test
{

inline void startEngineQuietly()
{
    testing::internal::CaptureStdout();
    MP_UI_Init("", 4, 1920, 1080);
    MP_UI_SetLogOutput(0);
    testing::internal::GetCapturedStdout();
}

// Records the usage events and statistics the series reports, and answers the view size
// it asks for; registered while alive.
struct RecordingHost : IPostProcessingHost {
    RecordingHost() { PP_SetHost(this); }
    ~RecordingHost() override { PP_SetHost(nullptr); }
    void reportUsageEvent(const QString &key) override { events << key; }
    bool addStatistic(const QString &counter, int amount) override
    {
        statistics << QStringLiteral("%1=%2").arg(counter).arg(amount);
        return true;
    }
    bool imageViewSize(int *width, int *height) const override
    {
        *width = viewWidth;
        *height = viewHeight;
        return viewWidth > 0;
    }
    QStringList events;
    QStringList statistics;
    int viewWidth = 0, viewHeight = 0;
};

inline std::vector<uint16_t> pixels(const uint16_t *image, uint32_t width, uint32_t height)
{
    return image ? std::vector<uint16_t>(image, image + size_t(width) * height * 3) : std::vector<uint16_t>();
}

// A bright square of `side` pixels at (x, y): the object that moves between the shots.
inline void paintObject(std::vector<uint16_t> &image, int width, int x, int y, int side)
{
    for (int row = y; row < y + side; ++row)
        for (int column = x; column < x + side; ++column)
            std::fill_n(&image[(size_t(row) * size_t(width) + size_t(column)) * 3], 3, uint16_t(60000));
}

// An exposure holding the image at full size and, resampled, at the preview size.
inline CExposure *exposureOf(const std::vector<uint16_t> &image, int width, int height, int previewWidth,
                             int previewHeight, const char *name)
{
    auto *e = new CExposure;
    e->m_iWidth = uint32_t(width);
    e->m_iHeight = uint32_t(height);
    e->m_iWidthPrev = uint32_t(previewWidth);
    e->m_iHeightPrev = uint32_t(previewHeight);
    EXPECT_TRUE(e->Allocate());
    std::memcpy(e->m_pImage, image.data(), image.size() * sizeof(uint16_t));
    MP_ResampleRGB16(float(previewWidth), float(previewHeight), float(previewWidth), float(width), float(height), 0.0f,
                     0.0f, float(width), float(height), e->m_pImage, e->m_pImagePrev);
    e->m_strFileName = QLatin1String(name);
    e->m_fAvgLuminance = MP_UI_GetAverageLuminance(width, height, e->m_pImage);
    return e;
}

// A series of the given sizes without exposures yet.
inline void sizeSeries(CExposureSeries &series, int width, int height, int previewWidth, int previewHeight)
{
    series.m_iWidth = uint32_t(width);
    series.m_iHeight = uint32_t(height);
    series.m_iWidthPrev = uint32_t(previewWidth);
    series.m_iHeightPrev = uint32_t(previewHeight);
}

} // namespace qm_test
