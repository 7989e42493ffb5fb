/*
 * Resamples ARGB32 pictures, either halving them with 2 x 2 means or rendering a scaled rectangle
 * with nearest or bilinear fetches and optional grey. The entries check their input, fill the
 * shared MP_ViewJob and run a row task over the destination rows in bands. Column lookups are
 * prepared once per call, while each row works out its own source rows in sourceRows. As the
 * record is shared, one call must finish before another fills it.
 */
#include "views/picture_scaling.h"

#include "core/engine_state.h"
#include "views/view_jobs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Mean of four pixels, each channel rounded: the red/blue and alpha/green byte pairs
// are summed in 16-bit lanes, which hold four bytes without overflow.
inline uint32_t mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Selects two bytes with an empty byte above each, so that two channels can be computed in one
    // 32-bit word.
    constexpr uint32_t kLanes = 0x00FF00FFu;
    // The added 2 in each lane rounds to nearest: a sum of 2 gives (2 + 2) >> 2 = 1. The largest
    // lane value is 4 * 255 + 2 = 1022.
    const uint32_t rb = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + 0x00020002u;
    const uint32_t ag =
        ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes) + 0x00020002u;
    // The mask drops the bits that the shift moves from the upper lane into the lower one.
    return ((rb >> 2) & kLanes) | (((ag >> 2) & kLanes) << 8);
}

// a + (b - a) x f / 256 for each channel, f = 0..256.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f)
{
    constexpr uint32_t kLanes = 0x00FF00FFu;
    const uint32_t g = 256u - f;
    // The weights add up to 256, so a lane reaches at most 255 * 256 = 65280 and cannot carry into
    // its neighbour.
    const uint32_t rb = (((a & kLanes) * g + (b & kLanes) * f) >> 8) & kLanes;
    // The results sit in the high byte of each lane, already the place of alpha and green, so
    // masking replaces a shift down and back up.
    const uint32_t ag = (((a >> 8) & kLanes) * g + ((b >> 8) & kLanes) * f) & ~kLanes;
    return rb | ag;
}

// The weights 11, 16 and 5 sum to 32, so white stays 255 and pure red gives 2805 / 32 = 87. The
// source alpha is dropped and the result is opaque.
inline uint32_t pictureScalingToGrey(uint32_t pixel)
{
    const uint32_t q = (11u * ((pixel >> 16) & 0xFFu) + 16u * ((pixel >> 8) & 0xFFu) + 5u * (pixel & 0xFFu)) / 32u;
    return 0xFF000000u | (q * 0x010101u);
}

void halveTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    const int lastColumn = job.srcWidth - 1;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint32_t *upper = job.argb + size_t(2 * y) * size_t(job.srcRowLength);
        // With an odd height the last row has no partner and is averaged with itself; the last
        // column is handled the same way below.
        const uint32_t *lower = job.argb + size_t(std::min(2 * y + 1, job.srcHeight - 1)) * size_t(job.srcRowLength);
        uint32_t *out = job.dstARGB + size_t(y) * size_t(job.dstRowLength);
        for (int x = 0; x < job.width; ++x) {
            const int left = 2 * x;
            const int right = std::min(left + 1, lastColumn);
            out[x] = mean4(upper[left], upper[right], lower[left], lower[right]);
        }
    }
}

// The source row (nearest) or the two rows and the weight (smooth) of scene row y.
struct SourceRows {
    int upper;
    int lower;
    // Share of the lower row out of 256. It is cut from a fraction below 1, so it stays within
    // 0..255.
    uint32_t weight;
};

inline SourceRows sourceRows(const MP_ViewJobBlock &job, int y)
{
    // Maps the middle of the scene row into the source; scaleY is the number of source rows per
    // scene row.
    const double centre = (double(job.firstSceneRow + y) + 0.5) * job.scaleY;
    const int last = job.srcHeight - 1;
    if (!job.smooth) {
        const int row = std::clamp(int(centre), 0, last);
        return {row, row, 0};
    }
    // Source samples sit at pixel centres, hence the 0.5. With scaleY 0.5, scene row 3 has centre
    // 1.75 and v = 1.25, which means rows 1 and 2 with weight 64. At the borders the clamp repeats
    // the edge row.
    const double v = std::clamp(centre - 0.5, 0.0, double(last));
    const int upper = int(v);
    return {upper, std::min(upper + 1, last), uint32_t((v - double(upper)) * 256.0)};
}

void scaledNearestTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint32_t *row = job.argb + size_t(sourceRows(job, y).upper) * size_t(job.srcRowLength);
        uint32_t *out = job.dstARGB + size_t(y) * size_t(job.dstRowLength);
        for (int x = 0; x < job.width; ++x)
            out[x] = row[job.columns[x]];
        // Done in place on the finished row, after the colours were fetched.
        if (job.grey)
            std::transform(out, out + job.width, out, pictureScalingToGrey);
    }
}

void scaledSmoothTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const SourceRows rows = sourceRows(job, y);
        const uint32_t *upper = job.argb + size_t(rows.upper) * size_t(job.srcRowLength);
        const uint32_t *lower = job.argb + size_t(rows.lower) * size_t(job.srcRowLength);
        uint32_t *out = job.dstARGB + size_t(y) * size_t(job.dstRowLength);
        for (int x = 0; x < job.width; ++x) {
            // In smooth mode the table holds a left and right pair for each destination column, in
            // nearest mode a single entry.
            const int left = job.columns[2 * x];
            const int right = job.columns[2 * x + 1];
            const uint32_t f = uint32_t(job.columnWeights[x]);
            // Blends along the columns in both rows first, then between the rows.
            out[x] = lerp(lerp(upper[left], upper[right], f), lerp(lower[left], lower[right], f), rows.weight);
        }
        if (job.grey)
            std::transform(out, out + job.width, out, pictureScalingToGrey);
    }
}

} // namespace

void MP_MT_HalvePictureARGB32(int srcWidth, int srcHeight, int srcRowLength, const uint32_t *src, int dstRowLength,
                              uint32_t *dst)
{
    if (src == nullptr || dst == nullptr || srcWidth <= 0 || srcHeight <= 0)
        return;
    MP_ViewJobBlock &job = MP_ViewJob;
    job.srcWidth = srcWidth;
    job.srcHeight = srcHeight;
    job.srcRowLength = srcRowLength;
    job.argb = src;
    // Rounded up so an odd last column or row is kept: 5 becomes 3 and 1 stays 1.
    job.width = (srcWidth + 1) / 2;
    job.height = (srcHeight + 1) / 2;
    job.dstRowLength = dstRowLength;
    job.dstARGB = dst;
    MP_MT_RunViewBands(halveTask, 0, job.height, MP_UI_GetThreadCount());
}

void MP_MT_RenderScaledPictureARGB32(int srcWidth, int srcHeight, int srcRowLength, const uint32_t *src, double scaleX,
                                     double scaleY, int sceneLeft, int sceneTop, int width, int height,
                                     int dstRowLength, uint32_t *dst, int smooth, int grey)
{
    // Written as a negated comparison so that a NaN scale is rejected too.
    if (src == nullptr || dst == nullptr || srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0 ||
        !(scaleX > 0.0) || !(scaleY > 0.0))
        return;
    // Per destination column: the source column (nearest) or the two columns and the
    // weight (smooth), found once for all rows.
    std::vector<int32_t> columns(size_t(width) * (smooth ? 2 : 1));
    // Left empty for nearest mode, whose task does not read the weights.
    std::vector<int32_t> weights(smooth ? size_t(width) : 0);
    const int last = srcWidth - 1;
    for (int x = 0; x < width; ++x) {
        // Depends only on the scene column, so a scene pixel gets the same source columns
        // whichever rectangle it is rendered in.
        const double centre = (double(sceneLeft + x) + 0.5) * scaleX;
        if (!smooth) {
            columns[size_t(x)] = std::clamp(int(centre), 0, last);
            continue;
        }
        const double u = std::clamp(centre - 0.5, 0.0, double(last));
        const int left = int(u);
        columns[2 * size_t(x)] = left;
        columns[2 * size_t(x) + 1] = std::min(left + 1, last);
        weights[size_t(x)] = int32_t((u - double(left)) * 256.0);
    }
    MP_ViewJobBlock &job = MP_ViewJob;
    job.srcWidth = srcWidth;
    job.srcHeight = srcHeight;
    job.srcRowLength = srcRowLength;
    job.argb = src;
    job.width = width;
    job.height = height;
    job.dstRowLength = dstRowLength;
    job.dstARGB = dst;
    // These point into vectors local to this call, so the bands must be done before it returns.
    job.columns = columns.data();
    job.columnWeights = weights.data();
    job.scaleY = scaleY;
    job.firstSceneRow = sceneTop;
    job.smooth = smooth ? 1 : 0;
    job.grey = grey ? 1 : 0;
    // The task must match job.smooth, as the layout of the columns table and the result of
    // sourceRows both depend on it.
    MP_MT_RunViewBands(smooth ? scaledSmoothTask : scaledNearestTask, 0, height, MP_UI_GetThreadCount());
}
