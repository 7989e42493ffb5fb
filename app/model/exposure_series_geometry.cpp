// Mirror, flip and the two rotations of every exposure of a series. An exposure holds its
// picture twice (full and preview size) beside its weight and de-ghost planes; all of
// them turn alike, so that weights and corrections stay on their pixels.

#include "model/exposure_series.h"

#include "core/engine_timer.h"

#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{

enum class ETurn { Mirror, Flip, Left, Right };

// Where source pixel (x, y) of a width x height plane lands, as an index of the turned
// plane (whose width is height for the rotations).
size_t TurnedIndex(ETurn turn, size_t x, size_t y, size_t width, size_t height)
{
    switch (turn) {
    case ETurn::Mirror:
        return y * width + (width - 1 - x);
    case ETurn::Flip:
        return (height - 1 - y) * width + x;
    case ETurn::Left: // the top row becomes the left column, read bottom-up
        return (width - 1 - x) * height + y;
    case ETurn::Right: // the top row becomes the right column
        return x * height + (height - 1 - y);
    }
    return 0;
}

// Turns a plane of `channels` samples per pixel in place; the element count is unchanged
// by every turn, so the buffer is kept.
template <class T> void TurnPlane(T *plane, uint32_t width, uint32_t height, int channels, ETurn turn)
{
    if (!plane || width == 0 || height == 0 || width == 0xFFFFFFFFu || height == 0xFFFFFFFFu)
        return;
    const size_t w = width, h = height, c = size_t(channels);
    const std::vector<T> source(plane, plane + w * h * c);
    for (size_t y = 0; y < h; ++y) {
        const T *row = source.data() + y * w * c;
        for (size_t x = 0; x < w; ++x)
            std::copy_n(row + x * c, c, plane + TurnedIndex(turn, x, y, w, h) * c);
    }
}

void TurnExposure(CExposure *exposure, ETurn turn)
{
    const uint32_t w = exposure->m_iWidth, h = exposure->m_iHeight;
    const uint32_t wp = exposure->m_iWidthPrev, hp = exposure->m_iHeightPrev;
    TurnPlane(exposure->m_pImage, w, h, 3, turn);
    TurnPlane(exposure->m_pWeight, w, h, 1, turn);
    TurnPlane(exposure->m_pDeGhost, w, h, 1, turn);
    TurnPlane(exposure->m_pImagePrev, wp, hp, 3, turn);
    TurnPlane(exposure->m_pWeightPrev, wp, hp, 1, turn);
    TurnPlane(exposure->m_pDeGhostPrev, wp, hp, 1, turn);
    if (turn == ETurn::Left || turn == ETurn::Right) {
        std::swap(exposure->m_iWidth, exposure->m_iHeight);
        std::swap(exposure->m_iWidthPrev, exposure->m_iHeightPrev);
    }
}

int TurnSeries(CExposureSeries &series, ETurn turn, const char *name)
{
    const double stamp = MP_GetTimeStamp();
    QtConcurrent::blockingMap(series.m_Exposures, [turn](CExposure *exposure) { TurnExposure(exposure, turn); });
    if (turn == ETurn::Left || turn == ETurn::Right) {
        std::swap(series.m_iWidth, series.m_iHeight);
        std::swap(series.m_iWidthPrev, series.m_iHeightPrev);
    }
    std::printf("%11.4f ms %s\n", MP_GetElapsedMs(stamp), name);
    std::fflush(stdout);
    return 0;
}

} // namespace

int CExposureSeries::Mirror()
{
    return TurnSeries(*this, ETurn::Mirror, "Mirror");
}

int CExposureSeries::Flip()
{
    return TurnSeries(*this, ETurn::Flip, "Flip");
}

int CExposureSeries::RotateLeft()
{
    return TurnSeries(*this, ETurn::Left, "RotateLeft");
}

int CExposureSeries::RotateRight()
{
    return TurnSeries(*this, ETurn::Right, "RotateRight");
}
