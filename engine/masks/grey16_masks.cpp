/*
 * Makes and edits 16-bit single-channel planes by cutting their rows into bands that run as tasks.
 * A luminance plane feeds the detail and artefact makers, whose masks the later passes stretch,
 * smooth, combine, show or use as blend weights. The makers and the normaliser fill a MaskJob on
 * their own stack and hand it with a worker to runMaskBands; the simple per-value passes send a
 * lambda through MP_RunBandPass instead. The normaliser depends on order, as its table needs the
 * extremes of the whole plane first. DetailCurveSteps separately tabulates the inputs at which the
 * detail curve reaches each 16-bit value.
 */
#include "masks/grey16_masks.h"

#include "core/blur.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "core/task_queue.h"
#include "masks/detail_mask_rows.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{

// Sizes the per-band result arrays of MaskJob. bandsFor holds requests to this limit, so a slice
// index stays inside them.
constexpr int kGrey16MasksMaxBands = 64;

// Width and height come from the base record. Each entry sets just the fields its worker reads,
// and the defaults are neutral: emphasis 0 adds nothing and sign 1 does not invert. The pointers
// are borrowed, so the buffers must outlive the run.
struct MaskJob : MP_JobBlock {
    const uint16_t *image = nullptr;
    const uint16_t *weights = nullptr;
    const uint16_t *luminance = nullptr;
    uint16_t *plane = nullptr;
    // Fixed point with 14 fraction bits: 16384 stands for 1.0.
    int weightR = 0, weightG = 0, weightB = 0;
    float sign = 1.0f;
    float emphasis = 0.0f;
    float floor = 0.0f;
    float exponent = 1.0f;
    bool wrapColumns = false;
    int bandMin[kGrey16MasksMaxBands] = {};
    int bandMax[kGrey16MasksMaxBands] = {};
    const int32_t *normalizeTable = nullptr; // 65536 entries, the normaliser's second stage
};

// One task per non-empty band; per-band results go to the band's slot. The record is the
// calling entry's own, so masks of two calculations can be made at once.
void runMaskBands(MP_TaskFunc worker, MaskJob &job, int height, int bands)
{
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(worker, &task, height, bands);
}

// The pixel count is taken in 64 bits because 50000 x 50000 is already beyond a 32-bit int. A
// request of 0 or less becomes one band.
int bandsFor(int requested, int width, int height)
{
    return MP_SmallImageBandCount(int64_t(width) * height, std::clamp(requested, 1, kGrey16MasksMaxBands));
}

void luminanceTask(TaskFuncParams task)
{
    const auto *job = static_cast<MaskJob *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job->width);
    const size_t end = size_t(task.endRow) * size_t(job->width);
    const uint16_t *p = job->image + first * 3;
    if (job->weights) {
        const uint16_t *m = job->weights + first * 3;
        for (size_t i = first; i < end; ++i, p += 3, m += 3) {
            // Here 32768 stands for 1.0. One product of two 16-bit values can nearly fill 32 bits,
            // so the sum of three needs 64. With weights adding up to 32767, a white pixel gives
            // 65535 x 32767 >> 15 = 65533.
            const uint64_t v = (uint64_t(p[0]) * m[0] + uint64_t(p[1]) * m[1] + uint64_t(p[2]) * m[2]) >> 15;
            job->plane[i] = uint16_t(std::min<uint64_t>(v, 65535));
        }
    } else {
        for (size_t i = first; i < end; ++i, p += 3) {
            // The sum stays within a 32-bit int while non-negative weights add up to 32768 (2.0)
            // or less. The clamp catches weights that total more than 1.0 and sums made negative
            // by a negative weight.
            const int v = (job->weightR * p[0] + job->weightG * p[1] + job->weightB * p[2]) >> 14;
            job->plane[i] = uint16_t(std::clamp(v, 0, 65535));
        }
    }
}

// The bright (emphasis > 0) or dark (< 0) half of the luminance, scaled by the emphasis;
// never negative.
int grey16MasksEmphasisTerm(float emphasis, int luminance)
{
    // Counts from mid-grey up: at emphasis 0.5 a luminance of 49152 gives 0.5 x 2 x 16384 = 16384,
    // and 32768 or less gives 0.
    if (emphasis > 0.0f)
        return int(emphasis * float(2 * std::max(0, luminance - 32768)));
    // Both factors are 0 or below, so the product is not negative: at emphasis -0.5 a luminance of
    // 16384 gives -0.5 x (32768 - 65534) = 16383, and 32767 or more gives 0.
    if (emphasis < 0.0f)
        return int(emphasis * float(2 * std::min(32767, luminance) - 65534));
    return 0;
}

// The emphasis is added before the inversion, so in an inverted mask it lowers the value. Weight
// 0.25 with a term of 16384 gives 16383 + 16384 = 32767, or 32768 inverted. Capping the top is
// enough while the weight is not negative. In detailMaskTask, detailMaskCompose does this job for
// the unmarked columns, so a change of formula has to be made in both.
[[gnu::always_inline]] inline uint16_t composeMaskValue(const MaskJob *job, float weight, int centreLuminance)
{
    int value = int(65535.0f * weight) + grey16MasksEmphasisTerm(job->emphasis, centreLuminance);
    value = std::min(65535, value);
    return uint16_t(job->sign < 0.0f ? 65535 - value : value);
}

[[gnu::always_inline]] inline float detailCurve(const MaskJob *job, float variance)
{
    return mp_detail_mask::detailCurveExact({job->floor, job->exponent}, variance);
}

// Edge columns: neighbours outside the plane are left out of both means.
uint16_t detailAtEdge(const MaskJob *job, int x, int y)
{
    const int w = job->width;
    const float variance = mp_detail_mask::detailEdgeVariance(
        [job, w](int xx, int yy) { return int(job->luminance[size_t(yy) * size_t(w) + size_t(xx)]); }, x, y, w,
        job->height, job->wrapColumns);
    return composeMaskValue(job, detailCurve(job, variance), job->luminance[size_t(y) * size_t(w) + size_t(x)]);
}

// Each row is made in stages: the two edge columns one by one through detailAtEdge, the inner ones
// as a row of variances that is then put through the curve. Where the approximate curve serves,
// the columns it marks as doubtful are worked out again with the exact one. The scratch rows
// belong to the task, so bands share nothing they write.
void detailMaskTask(TaskFuncParams task)
{
    const auto *job = static_cast<MaskJob *>(task.job);
    const int w = job->width, h = job->height;
    // One row of variances per task, reused down the band, and their curve values.
    std::vector<float> variances(size_t(std::max(w, 1))), curve(size_t(std::max(w, 1)));
    std::vector<uint8_t> doubtful(size_t(std::max(w, 1)));
    float *rowVariances = variances.data();
    float *rowCurve = curve.data();
    uint8_t *rowDoubtful = doubtful.data();
    const float emphasis = job->emphasis;
    const bool invert = job->sign < 0.0f;
    // The approximation holds for the curve's range of exponents only.
    const bool approximate = mp_detail_mask::detailCurveApproximates({job->floor, job->exponent});
    const mp_detail_mask::DetailCurveSplit split = mp_detail_mask::detailCurveSplit(job->exponent);
    const float floor = job->floor, exponent = job->exponent;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        // The first and last rows stand in for their missing neighbours, so at y = 0 the inner
        // columns see the top row twice.
        const uint16_t *above = job->luminance + size_t(std::max(0, y - 1)) * size_t(w);
        const uint16_t *row = job->luminance + size_t(y) * size_t(w);
        const uint16_t *below = job->luminance + size_t(std::min(h - 1, y + 1)) * size_t(w);
        uint16_t *out = job->plane + size_t(y) * size_t(w);
        out[0] = detailAtEdge(job, 0, y);
        MP_RunSimdWide(
            [=](int width) {
                // The variances must come first and stay unchanged afterwards: the curve reads
                // them here, and the exact calculation below reads them again for marked columns,
                // or for all inner columns when the approximation does not apply.
                mp_detail_mask::detailMaskVariances(above, row, below, rowVariances, width);
                if (approximate) {
                    mp_detail_mask::detailMaskCurveApprox(rowVariances, rowCurve, width, floor, exponent, split);
                    mp_detail_mask::detailMaskCompose(rowCurve, row, out, rowDoubtful, width, emphasis, invert);
                }
            },
            w);
        if (approximate) {
            // Few columns are marked: eight marks are tested at once.
            int x = 1;
            // Stops short of the last column, which detailAtEdge fills. For w = 20 the blocks are
            // 1..8 and 9..16, and the loop after this one takes 17 and 18.
            for (; x + 8 <= w - 1; x += 8) {
                uint64_t marks;
                // Copying the bytes avoids an unaligned or wrongly typed read; the byte order does
                // not matter for a test against 0.
                std::memcpy(&marks, rowDoubtful + x, sizeof marks);
                if (marks == 0)
                    continue;
                for (int i = x; i < x + 8; ++i)
                    if (rowDoubtful[i])
                        out[i] = composeMaskValue(job, detailCurve(job, rowVariances[i]), row[i]);
            }
            for (; x < w - 1; ++x)
                if (rowDoubtful[x])
                    out[x] = composeMaskValue(job, detailCurve(job, rowVariances[x]), row[x]);
        } else
            for (int x = 1; x < w - 1; ++x)
                out[x] = composeMaskValue(job, detailCurve(job, rowVariances[x]), row[x]);
        // In a plane one column wide, column 0 is also the last and is already done.
        if (w > 1)
            out[w - 1] = detailAtEdge(job, w - 1, y);
    }
}

// Block-artefact mask: the weight depends only on the pixel's place in the 8 x 8 grid,
// so each task works out the 64 weights once.
void artifactMaskTask(TaskFuncParams task)
{
    const auto *job = static_cast<MaskJob *>(task.job);
    const int w = job->width;
    float weights[8][8];
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            // The centre of a block lies between pixels 3 and 4, hence 3.5.
            const float dx = float(i) - 3.5f, dy = float(j) - 3.5f;
            // Dividing by the corner's distance puts the corners at 1. The four middle pixels have
            // a base of 1/7, which at exponent 4.5 falls to about 0.00016, a mask value of 10.
            weights[j][i] = std::pow(std::sqrt(dx * dx + dy * dy) / (3.5f * std::sqrt(2.0f)), job->exponent);
        }
    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *row = job->luminance + size_t(y) * size_t(w);
        uint16_t *out = job->plane + size_t(y) * size_t(w);
        // y counts from the top of the plane, not of the band, so the grid runs on unbroken across
        // band borders.
        const float *grid = weights[y % 8];
        for (int x = 0; x < w; ++x)
            out[x] = composeMaskValue(job, grid[x % 8], row[x]);
    }
}

void minMaxTask(TaskFuncParams task)
{
    auto *job = static_cast<MaskJob *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job->width);
    const size_t end = size_t(task.endRow) * size_t(job->width);
    const uint16_t *plane = job->plane;
    int mn = 65535, mx = 0;
    // Compiled for the engine's instruction set: the baseline has no unsigned 16-bit
    // minimum, and there the loop goes one value at a time.
    MP_RunSimdWide(
        [&](int) {
            // Local 16-bit extremes keep the loop free of writes to the shared job and let it work
            // in 16-bit lanes.
            uint16_t low = 65535, high = 0;
            for (size_t i = first; i < end; ++i) {
                low = std::min(low, plane[i]);
                high = std::max(high, plane[i]);
            }
            mn = low;
            mx = high;
        },
        0);
    // Each band has its own slot, so no locking is needed; the caller folds the slots together
    // after the run.
    job->bandMin[task.sliceIndex] = mn;
    job->bandMax[task.sliceIndex] = mx;
}

// Works in place, reading each value once before replacing it. The table's entries are already
// held to 0..65535, so the narrowing loses nothing.
void applyTableTask(TaskFuncParams task)
{
    const auto *job = static_cast<MaskJob *>(task.job);
    const size_t first = size_t(task.firstRow) * size_t(job->width);
    const size_t end = size_t(task.endRow) * size_t(job->width);
    for (size_t i = first; i < end; ++i)
        job->plane[i] = uint16_t(job->normalizeTable[job->plane[i]]);
}

} // namespace

namespace mp_detail_mask
{

// Entry k holds the smallest input whose curve value is k or more, found by bisection over the bit
// patterns of floats. This relies on detailCurveValue not falling as its input rises. There is one
// entry more than there are 16-bit values, so entry v + 1 exists even for v = 65535.
DetailCurveSteps::DetailCurveSteps(DetailCurve curve) : m_curve(curve), m_thresholds(65537)
{
    const auto bitsOf = [](float a) {
        uint32_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        return bits;
    };
    const auto floatOf = [](uint32_t bits) {
        float a;
        std::memcpy(&a, &bits, sizeof a);
        return a;
    };
    // The guess's tables, worked out in double precision.
    const double exponent = double(curve.exponent);
    // The power of 2^-i, scaled to 16 bits. An input written as 2^-i x m, with m from 1 to 2, has
    // this times m^exponent as its scaled power.
    for (int i = 0; i < kBinaries; ++i)
        m_scaledPowers[i] = float(65535.0 * std::exp2(-double(i) * exponent));
    for (int k = 0; k < kPieces; ++k) {
        // The range 1..2 is cut into equal pieces, and each gets the third-order Taylor
        // coefficients of m^exponent about its middle c. For exponent 2 they come to c², 2c, 1 and
        // 0, which is m² itself.
        const double centre = 1.0 + (double(k) + 0.5) / double(kPieces);
        const double power = std::pow(centre, exponent);
        m_centres[k] = float(centre);
        m_cubic[0][k] = float(power);
        m_cubic[1][k] = float(exponent * power / centre);
        m_cubic[2][k] = float(exponent * (exponent - 1.0) / 2.0 * power / (centre * centre));
        m_cubic[3][k] =
            float(exponent * (exponent - 1.0) * (exponent - 2.0) / 6.0 * power / (centre * centre * centre));
    }
    // The range's floats are positive, so their bits run in their order.
    const uint32_t first = bitsOf(curve.floor), last = bitsOf(std::nextafter(1.0f, 2.0f));
    // These end values decide which k need a search. Between them the value at first is below k
    // and the value at last is k or more, which is the state the bisection has to start from.
    const int lowest = detailCurveValue(curve, curve.floor), highest = detailCurveValue(curve, floatOf(last));
    for (int k = 0; k <= 65536; ++k) {
        // Values reached already at the floor get threshold 0, so no input from 0 up falls below
        // them.
        if (k <= lowest) {
            m_thresholds[size_t(k)] = 0.0f;
            continue;
        }
        // The curve does not reach these values within its range, so no finite input may pass the
        // threshold.
        if (k > highest) {
            m_thresholds[size_t(k)] = INFINITY;
            continue;
        }
        // The smallest a with a value of k or more lies in (low, high]; a window round the
        // power's inverse first, the whole range where it misses.
        const double near = std::pow(double(k) / 65535.0, 1.0 / double(curve.exponent));
        uint32_t low = first, high = last;
        if (near > double(curve.floor) && near < 1.0) {
            const uint32_t centre = bitsOf(float(near));
            // 256 representable floats to either side. The inner minimum keeps the unsigned
            // subtraction from wrapping below 0.
            const uint32_t windowLow = std::max(first, centre - std::min(centre, 256u)),
                           windowHigh = std::min(last, centre + 256u);
            // The window is taken only if it truly encloses the step. A window of 512 floats then
            // needs nine halvings.
            if (detailCurveValue(curve, floatOf(windowLow)) < k && detailCurveValue(curve, floatOf(windowHigh)) >= k) {
                low = windowLow;
                high = windowHigh;
            }
        }
        // Throughout, the value at low is below k and the value at high is k or more. When the two
        // are neighbouring floats, high is the smallest input that reaches k.
        while (high - low > 1) {
            const uint32_t middle = low + (high - low) / 2;
            if (detailCurveValue(curve, floatOf(middle)) >= k)
                high = middle;
            else
                low = middle;
        }
        m_thresholds[size_t(k)] = floatOf(high);
    }
}

const DetailCurveSteps &detailCurveStepsOfDefault()
{
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even when threads arrive together.
    static const DetailCurveSteps steps(detailCurveOf(0.5f));
    return steps;
}

} // namespace mp_detail_mask

void MP_MT_CalcGrey16Luminance(const uint16_t *src, const uint16_t *weights, uint16_t *luminance, int width, int height,
                               MP_Params *params)
{
    if (!src || !luminance || !params || width <= 0 || height <= 0)
        return;
    MaskJob job;
    job.width = width;
    job.height = height;
    job.image = src;
    job.plane = luminance;
    job.weights = MP_UI_GetOptionBits() != 0 ? weights : nullptr;
    // Truncated, so the weights may add up to slightly less than 1.0: 0.299, 0.587 and 0.114
    // become 4898, 9617 and 1867, together 16382, and white comes out as 65527.
    job.weightR = int(16384.0f * params->lumr);
    job.weightG = int(16384.0f * params->lumg);
    job.weightB = int(16384.0f * params->lumb);
    runMaskBands(luminanceTask, job, height, bandsFor(MP_UI_GetThreadCount(), width, height));
}

// The mask must not be the luminance plane itself: each row reads its neighbours, which would
// already be overwritten in part, also by other bands.
void MP_MT_CalcGrey16DetailMask(float sensitivity, float emphasis, float sign, int unused, int bands, int width,
                                int height, const uint16_t *luminance, uint16_t *mask, MP_Params *params)
{
    (void)unused;
    (void)params;
    if (!luminance || !mask || width <= 0 || height <= 0)
        return;
    MaskJob job;
    job.width = width;
    job.height = height;
    job.luminance = luminance;
    job.plane = mask;
    job.sign = sign;
    job.emphasis = emphasis;
    const mp_detail_mask::DetailCurve curve = mp_detail_mask::detailCurveOf(sensitivity);
    job.exponent = curve.exponent;
    job.floor = curve.floor;
    // A single column is its own neighbour on both sides; wrapping it would count it thrice.
    job.wrapColumns = MP_UI_GetPanoramaMode() != 0 && width > 1;
    runMaskBands(detailMaskTask, job, height, bandsFor(bands, width, height));
}

void MP_MT_CalcGrey16ArtifactMask(float sensitivity, float emphasis, float sign, int bands, int width, int height,
                                  const uint16_t *luminance, uint16_t *mask, MP_Params *params)
{
    (void)params;
    if (!luminance || !mask || width <= 0 || height <= 0)
        return;
    MaskJob job;
    job.width = width;
    job.height = height;
    job.luminance = luminance;
    job.plane = mask;
    job.sign = sign;
    job.emphasis = emphasis;
    // Sensitivity 1 gives exponent 1, 0.5 gives 4.5 and 0 gives 8; the higher the exponent, the
    // more the mask shrinks towards the block corners.
    job.exponent = (1.0f - sensitivity) * 7.0f + 1.0f;
    runMaskBands(artifactMaskTask, job, height, bandsFor(bands, width, height));
}

void MP_MT_NormalizeGrey16(uint16_t *mask, int width, int height, MP_Params *params)
{
    (void)params;
    if (!mask || width <= 0 || height <= 0)
        return;
    MaskJob job;
    job.width = width;
    job.height = height;
    job.plane = mask;
    // Empty bands get no task and leave their slots alone. These starting values drop out of the
    // fold below, whereas the record's default zeros would drag the minimum down to 0.
    std::fill(std::begin(job.bandMin), std::end(job.bandMin), INT_MAX);
    std::fill(std::begin(job.bandMax), std::end(job.bandMax), INT_MIN);
    const int bands = bandsFor(std::min(kGrey16MasksMaxBands, MP_UI_GetThreadCount()), width, height);
    runMaskBands(minMaxTask, job, height, bands);

    int lo = INT_MAX, hi = INT_MIN;
    for (int k = 0; k < bands; ++k) {
        lo = std::min(lo, job.bandMin[k]);
        hi = std::max(hi, job.bandMax[k]);
    }
    // Besides leaving a flat mask alone, this keeps the divisor hi - lo above 0.
    if (hi <= lo)
        return;
    // The stretch goes to 14 bits first and then times 4, so results are multiples of 4. With lo =
    // 1000 and hi = 5000, 3000 gives 16383 x 2000 / 4000 = 8191, then 32764, and 5000 gives 65532.
    std::vector<int32_t> table(65536);
    // Wide: entries far above a narrow range would overflow 32 bits (no mask value reads
    // them, but the table is filled whole).
    for (int v = 0; v < 65536; ++v)
        table[size_t(v)] = int32_t(std::clamp<int64_t>(4 * (int64_t(16383) * (v - lo) / (hi - lo)), 0, 65535));
    // The job only borrows the table, which therefore has to live until the second run is over.
    job.normalizeTable = table.data();
    runMaskBands(applyTableTask, job, height, bands);
}

namespace
{

// Both smoothing entries; `ownWork` picks the blur that takes its work plane from the pool.
void smoothMask(uint16_t *mask, int width, int height, float radius, bool ownWork, uint16_t *work)
{
    // Written as a negated comparison so that a NaN radius is turned away too.
    if (!mask || !(radius >= 1.0f))
        return;
    const int passes = radius > 1.0f ? 2 : 1;
    if (MP_UI_GetPanoramaMode()) {
        MP_Params params{};
        // This blur takes its settings from a record and gets the radius with its fraction, while
        // the other two get it truncated, 2.7 as 2. The caller's work plane is not used on this
        // path.
        params.p[0][0] = radius;
        params.p[1][0] = float(passes);
        MP_BlurUnsignedShortBufferSplit(width, height, mask, mask, 0, 2, &params);
    } else if (ownWork) {
        MP_MT_BlurUnsignedShortBufferKernelSize(int(radius), passes, width, height, mask, mask, 0, 2);
    } else {
        MP_MT_BlurUnsignedShortBufferKernelSizeTmp(int(radius), passes, width, height, mask, mask, 0, 2, work);
    }
}

} // namespace

void MP_SmoothGrey16MaskTmp(uint16_t *mask, int width, int height, float radius, uint16_t *work)
{
    smoothMask(mask, width, height, radius, false, work);
}

void MP_SmoothGrey16Mask(uint16_t *mask, int width, int height, float radius)
{
    smoothMask(mask, width, height, radius, true, nullptr);
}

namespace
{

// One pass over the rows of a plane in the bands of the pixel-count rule for the
// engine's thread count; fn(firstRow, endRow) per band.
template <class RowFn> void grey16PlanePass(int width, int height, RowFn &&fn)
{
    MP_RunBandPass(height, bandsFor(MP_UI_GetThreadCount(), width, height), fn);
}

} // namespace

// Applying it twice restores the mask: 1000 becomes 64535 and then 1000 again.
void MP_MT_InvertGrey16(uint16_t *mask, int width, int height, int flag, MP_Params *params)
{
    (void)params;
    if (!mask || width <= 0 || height <= 0 || flag == 0)
        return;
    grey16PlanePass(width, height, [=](int firstRow, int endRow) {
        uint16_t *end = mask + size_t(endRow) * size_t(width);
        for (uint16_t *v = mask + size_t(firstRow) * size_t(width); v != end; ++v)
            *v = uint16_t(65535 - *v);
    });
}

void MP_MT_LiftGrey16(uint16_t *mask, int width, int height, float x, MP_Params *params)
{
    (void)params;
    if (!mask || width <= 0 || height <= 0 || !(x < 1.0f))
        return;
    // For x = 0.75 the lift is 16383.75, so 0 becomes 16383 while 65535 stays 65535.
    const float lift = (1.0f - x) * 65535.0f;
    grey16PlanePass(width, height, [=](int firstRow, int endRow) {
        uint16_t *end = mask + size_t(endRow) * size_t(width);
        for (uint16_t *v = mask + size_t(firstRow) * size_t(width); v != end; ++v)
            *v = uint16_t(std::clamp(float(*v) * x + lift, 0.0f, 65535.0f));
    });
}

void MP_MT_MinGrey16(uint16_t *destination, const uint16_t *source, int width, int height, MP_Params *params)
{
    (void)params;
    if (!destination || !source || width <= 0 || height <= 0)
        return;
    grey16PlanePass(width, height, [=](int firstRow, int endRow) {
        const size_t end = size_t(endRow) * size_t(width);
        for (size_t i = size_t(firstRow) * size_t(width); i < end; ++i)
            destination[i] = std::min(destination[i], source[i]);
    });
}

void MP_MT_ShowGrey16OnRGB16(uint16_t *image, const uint16_t *mask, int width, int height, int strength,
                             MP_Params *params)
{
    (void)params;
    if (!mask || !image || width <= 0 || height <= 0 || strength < 3)
        return;
    // The cap keeps 16384 - s from wrapping below 0 in unsigned arithmetic.
    const uint32_t s = uint32_t(std::min(strength, 16384));
    grey16PlanePass(width, height, [=](int firstRow, int endRow) {
        const size_t end = size_t(endRow) * size_t(width);
        for (size_t i = size_t(firstRow) * size_t(width); i < end; ++i) {
            // The two weights add up to 16384, so the sum fits 32 bits and the result 16. With s =
            // 4096, a channel of 20000 under a mask of 65535 becomes 15000 + 16383.75, truncated
            // to 31383.
            const uint32_t grey = s * mask[i];
            for (size_t c = 3 * i; c < 3 * i + 3; ++c)
                image[c] = uint16_t((image[c] * (16384u - s) + grey) >> 14);
        }
    });
}

void MP_MT_BlendRGB16ByGrey16Mask(int width, int height, const uint16_t *other, uint16_t *image, const uint16_t *mask)
{
    if (width <= 0 || height <= 0 || !other || !image || !mask)
        return;
    // One band per engine thread, whatever the image's size.
    MP_RunBandPass(height, MP_UI_GetThreadCount(), [=](int firstRow, int endRow) {
        const size_t end = size_t(endRow) * size_t(width);
        for (size_t i = size_t(firstRow) * size_t(width); i < end; ++i) {
            // Rounded rather than mask >> 2, so that a fully selected pixel weighs exactly
            // 16384: an operator of a masked section then gives its own result where the
            // selection is white, instead of losing up to 4 units to the image before it.
            const int32_t w = (int32_t(mask[i]) * 16384 + 32767) / 65535;
            // The image is both an input and the result. A mask of 32768 gives w = 8192, so 40000
            // in the image over 20000 in the other gives 30000.
            for (size_t c = 3 * i; c < 3 * i + 3; ++c)
                image[c] = uint16_t((w * int32_t(image[c]) + (16384 - w) * int32_t(other[c])) >> 14);
        }
    });
}
