/*
 * Does the pixel work of pastel colours, opacity mixing, histogram counting and luminance
 * flattening in bands of rows, and manages the private parameters and scratch image for chained
 * operators. Each band reaches its inputs through the job record its task points to, and writes
 * only its own rows or histogram slice. Flattening depends on order: the flatness and grey planes
 * and the shared weight table must be complete before the first blend band runs, as the blend
 * reads them without locking. Powers of 16-bit levels come from tables that each thread keeps
 * between bands.
 */
#include "operators/tone/composite_passes.h"

#include "core/chained_steps.h"
#include "core/color_math.h"
#include "core/types.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// One table serves the whole process, so it must stay unchanged from its filling until the last
// blend band is done. It starts at zero, a weight at which the blend gives back the source.
int32_t MP_FlattenWeightTable[MP_HISTOGRAM_BINS];

namespace
{

constexpr float kCompositePassesUnit = MP_INV_65535;

// The cast is unchecked: the task must carry a pointer to an MP_CompositeJob, and that record must
// outlive the queued bands.
const MP_CompositeJob &compositePassesJobOf(const TaskFuncParams &task)
{
    return *static_cast<const MP_CompositeJob *>(task.job);
}

// A 65536-entry table of f(v) over the 16-bit values, one per pool thread, rebuilt only
// when its parameter changes. A per-pixel power becomes a look-up whose value is exactly
// that of the per-pixel call.
template <class T> class ThreadTable
{
public:
    // The parameter is the whole key, so f may depend on nothing else that varies. The pointer
    // holds until the same thread asks for another parameter.
    template <class Fn> const T *get(float parameter, Fn &&f)
    {
        // Comparing bits rather than values lets a NaN parameter match itself, so it does not
        // force a rebuild on each call.
        const uint32_t key = std::bit_cast<uint32_t>(parameter);
        // The key's initial 0 is also the bit pattern of 0.0f, so only the empty test makes a
        // first call with 0.0f fill the table.
        if (m_values.empty() || key != m_key) {
            m_values.resize(MP_HISTOGRAM_BINS);
            for (int v = 0; v < MP_HISTOGRAM_BINS; ++v)
                m_values[size_t(v)] = f(v);
            m_key = key;
        }
        return m_values.data();
    }

private:
    uint32_t m_key = 0;
    std::vector<T> m_values;
};

// A NaN fails the first comparison and comes out as `low`, whereas std::clamp would pass it on.
inline float compositePassesClampTo(float x, float low, float high)
{
    return x > low ? (x < high ? x : high) : low;
}

// One pixel through the pastel rule; `lifted` is V' of the pixel's largest channel.
inline void pastelPixel(const uint16_t *in, uint16_t *out, float lifted, float m)
{
    const float r = float(in[0]) * kCompositePassesUnit;
    const float g = float(in[1]) * kCompositePassesUnit;
    const float b = float(in[2]) * kCompositePassesUnit;
    const float v = std::max(std::max(r, g), b);
    const float n = std::min(std::min(r, g), b);
    float delta = v - n;
    // A grey pixel has no spread, and the divisions below need one. Its hue still becomes 0, as
    // the channel differences are 0.
    if (!(delta > 0.0f))
        delta = 0.001f;
    float hue = 0.0f;
    float saturation = 0.0f;
    if (v != 0.0f) {
        saturation = delta / v;
        float h;
        // Exact comparison works because v is a copy of one of the channels. On a tie of red and
        // green both formulas give the same hue, 60 degrees.
        if (v == r)
            h = (g - b) / delta;
        else if (v == g)
            h = (b - r) / delta + 2.0f;
        else
            h = (r - g) / delta + 4.0f;
        hue = 60.0f * h;
        // Hues between magenta and red come out negative: (1, 0, 0.5) gives h = -0.5, so -30,
        // which becomes 330.
        if (hue < 0.0f)
            hue += 360.0f;
    }
    // At full amount m is 0.95 and the factor is 0.25 x 0.95 + 0.05 = 0.2875. The upper limit
    // keeps p below from turning negative.
    const float s = compositePassesClampTo(saturation * 0.25f * m + (1.0f - m) * saturation, 0.001f, 1.0f);
    const float z = (hue >= 360.0f ? hue - 360.0f : hue) * (1.0f / 60.0f);
    const float sector = std::floor(z);
    const float f = z - sector;
    // p, q and t are the lower and the two sloping channel levels of the HSV sector. Continuing
    // (1, 0, 0.5) at full amount: z = 5.5, sector 5, f = 0.5, s = 0.2875, so the result is (1,
    // 0.7125, 0.856).
    const float p = (1.0f - s) * lifted;
    const float q = (1.0f - f * s) * lifted;
    const float t = (1.0f - (1.0f - f) * s) * lifted;
    MP_Color c;
    switch (int(sector)) {
    case 0:
        c = {lifted, t, p};
        break;
    case 1:
        c = {q, lifted, p};
        break;
    case 2:
        c = {p, lifted, t};
        break;
    case 3:
        c = {p, q, lifted};
        break;
    case 4:
        c = {t, p, lifted};
        break;
    case 5:
        c = {lifted, p, q};
        break;
    default:
        c = {r, g, b};
        break;
    }
    MP_StoreRGB16(c, out);
}

} // namespace

void MP_CalcPastelRows(TaskFuncParams task)
{
    const MP_CompositeJob &job = compositePassesJobOf(task);
    const float amount = job.pastelAmount;
    // Runs from 1 at amount 0 down to 0.1 at amount 1, where a value of 0.25 rises to about 0.87.
    // It stays positive over that range, so black stays black.
    const float exponent = 1.0f - 0.9f * amount;
    const float m = 0.95f * amount;
    // V is the largest channel, so V' depends on one 16-bit value only.
    thread_local ThreadTable<float> liftTable;
    const float *lift = liftTable.get(exponent, [exponent](int v) {
        return compositePassesClampTo(std::pow(float(v) * kCompositePassesUnit, exponent), 0.0f, 1.0f);
    });
    const size_t first = size_t(task.firstRow) * size_t(job.width) * 3;
    const size_t end = size_t(task.endRow) * size_t(job.width) * 3;
    for (size_t i = first; i < end; i += 3) {
        // All three samples are read before the pixel is stored, which is what lets source and
        // destination be one image.
        const uint16_t *in = job.source + i;
        pastelPixel(in, job.destination + i, lift[std::max(std::max(in[0], in[1]), in[2])], m);
    }
}

int32_t MP_OpacityWeight14(float opacity)
{
    // Limited so that an opacity outside 0..1 cannot carry the sum past 16 bits.
    if (opacity >= 1.0f)
        return 16384;
    // NaN fails both comparisons and ends as 0. An opacity of 0.3 gives 4915.
    if (opacity > 0.0f)
        return int32_t(opacity * 16384.0f);
    return 0;
}

void MP_CalcOpacityBlendRows(TaskFuncParams task)
{
    const MP_CompositeJob &job = compositePassesJobOf(task);
    const int32_t w14 = MP_OpacityWeight14(job.opacity);
    // The two weights add up to exactly 16384, so the sum is at most 16384 x 65535, which fits in
    // 31 bits, and opacity 0 or 1 returns one input unchanged.
    const int32_t keep = 16384 - w14;
    const size_t first = size_t(task.firstRow) * size_t(job.width) * 3;
    const size_t end = size_t(task.endRow) * size_t(job.width) * 3;
    for (size_t i = first; i < end; ++i)
        job.destination[i] = uint16_t((w14 * int32_t(job.processed[i]) + keep * int32_t(job.source[i])) >> 14);
}

void MP_CalcRGBHistogramRows(TaskFuncParams task)
{
    const MP_CompositeJob &job = compositePassesJobOf(task);
    // Tasks running at once need different slice indices, or one would clear the other's counts. A
    // slice that no task has handled is not cleared, so it must stay out of the total.
    uint32_t *counts = job.histogram + size_t(task.sliceIndex) * MP_HISTOGRAM_BINS;
    std::memset(counts, 0, sizeof(uint32_t) * MP_HISTOGRAM_BINS);
    const size_t first = size_t(task.firstRow) * size_t(job.width) * 3;
    const size_t end = size_t(task.endRow) * size_t(job.width) * 3;
    for (size_t i = first; i < end; ++i)
        ++counts[job.source[i]];
}

void MP_CalcFlatnessMapRows(TaskFuncParams task)
{
    const MP_CompositeJob &job = compositePassesJobOf(task);
    const int width = job.width;
    const int height = job.height;
    if (width <= 0 || task.endRow <= task.firstRow)
        return;
    constexpr int reach = 3;
    const int top = std::max(0, task.firstRow - reach);
    const int bottom = std::min(height, task.endRow + reach);

    // Channel sums of every source row the band's neighbourhoods touch.
    thread_local std::vector<int32_t> sums;
    // Kept between bands to save allocations. resize leaves old values in place, so the sums are
    // all rewritten and the deviations zeroed for each row.
    thread_local std::vector<int32_t> deviation;
    sums.resize(size_t(bottom - top) * size_t(width));
    deviation.resize(size_t(width));
    for (int y = top; y < bottom; ++y) {
        const uint16_t *row = job.source + size_t(y) * size_t(width) * 3;
        int32_t *out = sums.data() + size_t(y - top) * size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = int32_t(row[3 * x]) + int32_t(row[3 * x + 1]) + int32_t(row[3 * x + 2]);
    }

    for (int y = task.firstRow; y < task.endRow; ++y) {
        const int y0 = std::max(0, y - reach);
        const int y1 = std::min(height - 1, y + reach);
        // The sums begin at row `top`, not at the band's first row, hence the offset.
        const int32_t *centre = sums.data() + size_t(y - top) * size_t(width);
        int32_t *acc = deviation.data();
        std::fill(acc, acc + width, 0);
        // Column offsets outermost so that the inner loop runs over whole rows.
        for (int yy = y0; yy <= y1; ++yy) {
            const int32_t *row = sums.data() + size_t(yy - top) * size_t(width);
            for (int dx = -reach; dx <= reach; ++dx) {
                // These bounds keep x + dx inside the row. In an image 2 wide, dx = -3 gives xs =
                // 3 and xe = 2, so nothing is read.
                const int xs = std::max(0, -dx);
                const int xe = std::min(width, width - dx);
                for (int x = xs; x < xe; ++x)
                    acc[x] += std::abs(row[x + dx] - centre[x]);
            }
        }
        const int rows = y1 - y0 + 1;
        uint16_t *flatness = job.destination + size_t(y) * size_t(width);
        uint16_t *grey = job.greyPlane + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            // The number of neighbours actually summed, the pixel itself included: 49 inside the
            // image, 16 in a corner of one at least 4 x 4.
            const int count = rows * (std::min(width - 1, x + reach) - std::max(0, x - reach) + 1);
            const float dev = float(acc[x] / 3) / float(count) * kCompositePassesUnit;
            // Deviations up to 0.025 count as fully flat. A deviation of 0.1 gives v = 0.077 and a
            // flatness of about 0.45; from about 0.269 on, flatness is 0.
            const float v = compositePassesClampTo((dev - 0.025f) / 0.975f, 0.0f, 1.0f);
            const float flat = 1.0f - compositePassesClampTo(2.0f * std::sqrt(v), 0.0f, 1.0f);
            flatness[x] = uint16_t(int(flat * 65535.0f));
            grey[x] = uint16_t(centre[x] / 3);
        }
    }
}

void MP_FillFlattenWeightTable(float targetLuminance, float strength, float width)
{
    const float reach = width * 0.15f + 0.1f;
    if (!(reach > 0.0f)) {
        // No band of grey values to weigh (a width below -2/3).
        std::fill(std::begin(MP_FlattenWeightTable), std::end(MP_FlattenWeightTable), 0);
        return;
    }
    for (int i = 0; i < MP_HISTOGRAM_BINS; ++i) {
        // Limiting the distance to the reach keeps the square root's argument from going negative.
        // With target 0.5, width 0 and strength 1, the reach is 0.1 and a grey of 0.525 weighs
        // sqrt(0.75) x 16383, about 14188.
        const float distance = compositePassesClampTo(std::fabs(targetLuminance - float(i) / 65535.0f), 0.0f, reach);
        const float w = compositePassesClampTo(std::sqrt(1.0f - distance / reach), 0.0f, 1.0f);
        MP_FlattenWeightTable[i] = int32_t(w * 16383.0f * strength);
    }
}

void MP_CalcFlattenBlendRows(TaskFuncParams task)
{
    const MP_CompositeJob &job = compositePassesJobOf(task);
    const float gamma = job.curveExponent;
    thread_local ThreadTable<int32_t> powerTable;
    const int32_t *powered = powerTable.get(gamma, [gamma](int v) {
        // Limited to 0..1 so that a negative exponent cannot leave 16 bits.
        return int32_t(MP_Clamp01(std::pow(float(v) * kCompositePassesUnit, gamma)) * 65535.0f);
    });
    const size_t firstPixel = size_t(task.firstRow) * size_t(job.width);
    const size_t endPixel = size_t(task.endRow) * size_t(job.width);
    // This plane and the grey plane hold one value per pixel and take index i, while the images
    // take 3 i to 3 i + 2.
    const uint16_t *flatness = job.processed;
    for (size_t i = firstPixel; i < endPixel; ++i) {
        // A strength above 1 would push the weight past 14 bits.
        const int32_t e = std::clamp(MP_FlattenWeightTable[job.greyPlane[i]], 0, 16384);
        // Full flatness gives 16383, one step short of the full weight, so a trace of the source
        // remains.
        const int32_t m = int32_t(flatness[i]) >> 2;
        for (size_t c = 3 * i; c < 3 * i + 3; ++c) {
            const int32_t o = job.source[c];
            // The destination still holds the processed sample here and is overwritten below. With
            // o = 20000, a powered value of 40000, e = 8192 and m = 16383, inner is 30000 and the
            // result 29999. If e or m is 0 the result is the source, not the processed image.
            const int32_t inner = ((16384 - e) * o + e * powered[job.destination[c]]) >> 14;
            const int32_t result = ((16384 - m) * o + m * inner) >> 14;
            job.destination[c] = uint16_t(std::clamp(result, 0, 65535));
        }
    }
}

void MP_CompositeRecord::setCurve(int row, const float (&points)[12])
{
    // Columns from 12 on keep what the caller's copy held.
    std::copy(std::begin(points), std::end(points), m_params->p[row]);
}

void MP_CompositeRecord::setPlainEnd(int layerRow, int geometryRow)
{
    // Only the first two columns of the layer row are set, while the geometry row is cleared
    // whole.
    m_params->p[layerRow][0] = 0.0f;
    m_params->p[layerRow][1] = 100.0f;
    std::fill(std::begin(m_params->p[geometryRow]), std::end(m_params->p[geometryRow]), 0.0f);
}

void MP_CompositeRecord::clearRows()
{
    // Only the rows are cleared; members beside them, such as the luminance weights, keep the
    // caller's values.
    for (auto &row : m_params->p)
        std::fill(std::begin(row), std::end(row), 0.0f);
}

void MP_ChainFromSourceOnFailure(int32_t result, const uint16_t *source, uint16_t *work, int width, int height)
{
    // MP_ChainedStep stands first so that it sees each result, even when source and work are one
    // image and no copy is needed.
    if (MP_ChainedStep(result) != MP_SUCCESS && source != work)
        std::memcpy(work, source, size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 3 * sizeof(uint16_t));
}

MP_WorkImage MP_AllocWorkImage(int width, int height, int bytesPerPixel)
{
    // Negative sizes count as 0, and at least one byte is requested, so null means failure and not
    // an empty image. The samples are uninitialised.
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    return MP_WorkImage(
        static_cast<uint16_t *>(std::malloc(std::max<size_t>(pixels * size_t(std::max(bytesPerPixel, 6)), 1))));
}
