#include "masks/mask_editing.h"

#include "core/blur.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/types.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace
{

// A plane of the call's own; null when it cannot be had.
std::unique_ptr<uint16_t[]> maskEditingPlane(size_t count)
{
    return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[count]);
}

// One pass over the rows in one band per engine thread (band k ends at trunc(k h / T),
// empty bands skipped); rows(firstRow, endRow) per band.
template <class RowFn> void maskEditingPass(int height, RowFn &&rows)
{
    MP_RunBandPass(height, MP_UI_GetThreadCount(), rows);
}

// Copies `count` values from one plane into another in bands.
void maskEditingCopy(const uint16_t *from, uint16_t *to, int width, int height)
{
    maskEditingPass(height, [=](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width);
        std::memcpy(to + first, from + first, (size_t(endRow) * size_t(width) - first) * sizeof(uint16_t));
    });
}

// Prints the routine's time on the way out while the engine's log output is on.
class MaskEditingTiming
{
public:
    explicit MaskEditingTiming(const char *format) : m_format(format), m_start(MP_GetTimeStamp()) {}
    ~MaskEditingTiming()
    {
        if (MP_UI_GetLogOutput())
            std::printf(m_format, MP_GetElapsedMs(m_start));
    }
    MaskEditingTiming(const MaskEditingTiming &) = delete;
    MaskEditingTiming &operator=(const MaskEditingTiming &) = delete;

private:
    const char *m_format;
    double m_start;
};

enum class MaskEditingFilter { Erode, Dilate, Median };

// The new value of the centre r1 of a 3 x 3 neighbourhood (rows a, r, b; columns 0..2),
// written without branches so that a row's loop runs several pixels at once.
// Median: a fixed exchange network of 19 exchanges. Soft erosion and dilation: the mean
// of the centre (weight 1) and of the neighbours darker (erosion) or brighter (dilation)
// than it, orthogonal ones weighing 16 and diagonal ones 8.
template <MaskEditingFilter Filter>
[[gnu::always_inline]] inline uint16_t maskEditingValue(int a0, int a1, int a2, int r0, int r1, int r2, int b0, int b1,
                                                        int b2)
{
    if constexpr (Filter == MaskEditingFilter::Median) {
        int v0 = a0, v1 = a1, v2 = a2, v3 = r0, v4 = r1, v5 = r2, v6 = b0, v7 = b1, v8 = b2;
        const auto order = [](int &low, int &high) {
            const int l = std::min(low, high);
            high = std::max(low, high);
            low = l;
        };
        order(v1, v2), order(v4, v5), order(v7, v8), order(v0, v1), order(v3, v4), order(v6, v7), order(v1, v2);
        order(v4, v5), order(v7, v8), order(v0, v3), order(v5, v8), order(v4, v7), order(v3, v6), order(v1, v4);
        order(v2, v5), order(v4, v7), order(v4, v2), order(v6, v4), order(v4, v2);
        return uint16_t(v4);
    } else {
        const int c = r1;
        const auto counts = [c](int v) { return Filter == MaskEditingFilter::Erode ? int(v < c) : int(v > c); };
        const int k1 = 16 * counts(a1), k3 = 16 * counts(r0), k5 = 16 * counts(r2), k7 = 16 * counts(b1);
        const int k0 = 8 * counts(a0), k2 = 8 * counts(a2), k6 = 8 * counts(b0), k8 = 8 * counts(b2);
        const int sum = c + k1 * a1 + k3 * r0 + k5 * r2 + k7 * b1 + k0 * a0 + k2 * a2 + k6 * b0 + k8 * b2;
        const int weights = 1 + k1 + k3 + k5 + k7 + k0 + k2 + k6 + k8;
        // sum < 97 x 65536 and weights <= 97: a quotient that is not whole lies at least
        // 1/97 below the next integer, far more than the rounding of a single-precision
        // division, so its truncation is the integer quotient.
        return uint16_t(float(sum) / float(weights));
    }
}

// The inner columns 1 .. width - 2 of one row.
template <MaskEditingFilter Filter>
void maskEditingSpan(const uint16_t *__restrict a, const uint16_t *__restrict r, const uint16_t *__restrict b,
                     uint16_t *__restrict o, int width)
{
    for (int x = 1; x < width - 1; ++x)
        o[x] = maskEditingValue<Filter>(a[x - 1], a[x], a[x + 1], r[x - 1], r[x], r[x + 1], b[x - 1], b[x], b[x + 1]);
}

template <MaskEditingFilter Filter>
void maskEditingRows(const uint16_t *in, uint16_t *out, int width, int height, int firstRow, int endRow)
{
    const size_t w = size_t(width);
    for (int y = firstRow; y < endRow; ++y) {
        const uint16_t *a = in + size_t(std::max(0, y - 1)) * w;
        const uint16_t *r = in + size_t(y) * w;
        const uint16_t *b = in + size_t(std::min(height - 1, y + 1)) * w;
        uint16_t *o = out + size_t(y) * w;
        // The border columns repeat themselves as their outer neighbours.
        const auto border = [&](int x, int left, int right) {
            o[x] = maskEditingValue<Filter>(a[left], a[x], a[right], r[left], r[x], r[right], b[left], b[x], b[right]);
        };
        border(0, 0, std::min(1, width - 1));
        maskEditingSpan<Filter>(a, r, b, o, width);
        if (width > 1)
            border(width - 1, width - 2, width - 1);
    }
}

// Passes of a 3 x 3 filter. The mask is read by the first pass and written once, after
// the last, so that a missing plane or a cancel leaves it as it was; later passes
// alternate between two planes of the call's own.
template <MaskEditingFilter Filter> int32_t maskEditingFilter(int passes, int width, int height, uint16_t *mask)
{
    if (!mask)
        return MP_ZEROPOINTER;
    if (width <= 0 || height <= 0)
        return MP_NORESOLUTION;
    if (passes <= 0)
        return MP_SUCCESS;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    const size_t count = size_t(width) * size_t(height);
    std::unique_ptr<uint16_t[]> planes[2] = {maskEditingPlane(count), nullptr};
    if (passes > 1)
        planes[1] = maskEditingPlane(count);
    if (!planes[0] || (passes > 1 && !planes[1]))
        return MP_OUTOFMEMORY;
    for (int k = 0; k < passes; ++k) {
        const uint16_t *in = k == 0 ? mask : planes[(k - 1) % 2].get();
        uint16_t *out = planes[k % 2].get();
        maskEditingPass(height, [=](int firstRow, int endRow) {
            maskEditingRows<Filter>(in, out, width, height, firstRow, endRow);
        });
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    maskEditingCopy(planes[(passes - 1) % 2].get(), mask, width, height);
    return MP_SUCCESS;
}

// The 16-bit result of the gamma for every input value.
std::vector<uint16_t> maskEditingGammaTable(float gamma)
{
    std::vector<uint16_t> table(65536);
    for (int v = 0; v < 65536; ++v) {
        float value;
        float lowest = 0.0f;
        if (gamma <= 1.0f) {
            value = 65535.0f * std::pow(float(v) / 65535.0f, gamma);
        } else if (v == 0) {
            value = 0.0f;
        } else {
            // Values up to 64 become 1, not 0: a selected pixel stays selected.
            value = 65535.0f * std::pow(float(std::max(v - 64, 0)) / 65535.0f, gamma);
            lowest = 1.0f;
        }
        // Held before the conversion: a gamma below 0 gives infinity at 0.
        table[size_t(v)] = uint16_t(std::clamp(value, lowest, 65535.0f));
    }
    return table;
}

} // namespace

int32_t MP_CalcSPGrey16Smooth(int preset, int width, int height, uint16_t *mask)
{
    if (width <= 0 || height <= 0)
        return MP_NORESOLUTION;
    if (!mask)
        return MP_ZEROPOINTER;
    const int larger = std::max(width, height);
    int kernel = 0, passes = 0;
    switch (preset) {
    case 0:
        kernel = larger / 210 < 7 ? 6 : larger / 210;
        passes = 2;
        break;
    case 1:
        kernel = std::max(larger / 70, 18);
        passes = 3;
        break;
    case 2:
        kernel = std::max(larger / 35, 36);
        passes = 3;
        break;
    default:
        return MP_SUCCESS;
    }
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    // Blurred in a copy: a blur that cannot have its work plane, or a cancel, leaves the
    // mask as it was, and says so.
    const size_t count = size_t(width) * size_t(height);
    const std::unique_ptr<uint16_t[]> copy = maskEditingPlane(count);
    if (!copy)
        return MP_OUTOFMEMORY;
    maskEditingCopy(mask, copy.get(), width, height);
    const int blurred =
        MP_MT_BlurUnsignedShortBufferKernelSize(kernel, passes, width, height, copy.get(), copy.get(), 2, 2);
    if (blurred != MP_SUCCESS)
        return blurred;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    maskEditingCopy(copy.get(), mask, width, height);
    return MP_SUCCESS;
}

int32_t MP_MT_CalcSPGrey16Erode(int passes, int width, int height, uint16_t *mask)
{
    return maskEditingFilter<MaskEditingFilter::Erode>(passes, width, height, mask);
}

int32_t MP_MT_CalcSPGrey16Dilate(int passes, int width, int height, uint16_t *mask)
{
    const MaskEditingTiming timing("MP_MT_CalcSPGrey16Dilate: %11.4f ms \r\n");
    return maskEditingFilter<MaskEditingFilter::Dilate>(passes, width, height, mask);
}

int32_t MP_MT_CalcSPGrey16Median(int passes, int width, int height, uint16_t *mask)
{
    return maskEditingFilter<MaskEditingFilter::Median>(passes, width, height, mask);
}

int32_t MP_MT_CalcSPGrey16Gamma(float gamma, int width, int height, uint16_t *mask)
{
    const MaskEditingTiming timing("MP_MT_CalcSPGrey16Gamma: %11.4f ms \r\n");
    if (!mask)
        return MP_ZEROPOINTER;
    if (width <= 0 || height <= 0)
        return MP_NORESOLUTION;
    if (std::isnan(gamma))
        return MP_SUCCESS;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    const std::vector<uint16_t> table = maskEditingGammaTable(gamma);
    const uint16_t *lookup = table.data();
    maskEditingPass(height, [=](int firstRow, int endRow) {
        uint16_t *end = mask + size_t(endRow) * size_t(width);
        for (uint16_t *v = mask + size_t(firstRow) * size_t(width); v != end; ++v)
            *v = lookup[*v];
    });
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

int32_t MP_MT_CalcSPGrey16PasteBoolean(int mode, int width, int height, const uint16_t *source, uint16_t *destination)
{
    const MaskEditingTiming timing("%11.4f ms MP_MT_CalcSPGrey16PasteBoolean \r\n");
    if (!source || !destination)
        return MP_ZEROPOINTER;
    if (width <= 0 || height <= 0)
        return MP_NORESOLUTION;
    if (mode < 0 || mode > 3)
        return MP_SUCCESS;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    maskEditingPass(height, [=](int firstRow, int endRow) {
        const size_t end = size_t(endRow) * size_t(width);
        for (size_t i = size_t(firstRow) * size_t(width); i < end; ++i) {
            const uint16_t s = source[i], d = destination[i];
            switch (mode) {
            case 0:
                destination[i] = s;
                break;
            case 1:
                destination[i] = std::max(d, s);
                break;
            case 2:
                destination[i] = std::min(d, s);
                break;
            default:
                destination[i] = uint16_t(std::max(d, s) - std::min(d, s));
                break;
            }
        }
    });
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
