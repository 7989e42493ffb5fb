#include "operators/effects/ornament.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{

constexpr int kOrnamentLengthRow = 0, kOrnamentRadiusRow = 1, kOrnamentExtentRow = 2, kOrnamentRaysRow = 3,
              kOrnamentFluctuationRow = 4, kOrnamentAttractionRow = 5, kOrnamentVariantRow = 6, kOrnamentColourRow = 7,
              kOrnamentLayerRow = 8, kOrnamentGeometryRow = 9;
constexpr float kOrnamentPi = 3.14159265358979f;
constexpr float kOrnamentStep = 0.00002f; // d, the path's advance per point
constexpr int kOrnamentPasses = 4;
// Point ranges per pass, fixed so that where rays start afresh does not depend on the
// thread count.
constexpr int kOrnamentRangesPerPass = 16;
constexpr int kOrnamentProfileSize = 65536;

// The engine's generator (state x 214013 + 2531011, bits 16..30), as a value of the run.
struct OrnamentRandom {
    uint32_t state = 0;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
    float unit() { return float(next() & 32767) / 32767.0f; }
};

// Raises a mask value to at least `value`: several tasks draw dots onto the same pixels,
// and none of their maxima may be lost.
inline void ornamentRaise(uint16_t &cell, uint16_t value)
{
    std::atomic_ref<uint16_t> shared(cell);
    uint16_t current = shared.load(std::memory_order_relaxed);
    while (current < value && !shared.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

// The mask, kept folded: every dot is mirrored about both centre lines, so the mask is
// too, and one value stands for the four pixels (x, y), (width - 1 - x, y),
// (x, height - 1 - y) and (width - 1 - x, height - 1 - y): halfHeight rows of halfWidth.
// A dot pixel (col, row) of the walk lands directly where col < width and row < height,
// and swapped, at (row, col), where row < width and col < height: it raises the one or two
// values its images fold onto, and the walk visits no other pixel.
struct OrnamentMask {
    uint16_t *values;
    int width, height;
    int halfWidth, halfHeight;
    int longer; // no pixel of the walk at or beyond it lands

    static size_t sizeFor(int width, int height) { return size_t((width + 1) / 2) * size_t((height + 1) / 2); }
    // The value of picture pixel (x, y).
    uint16_t &at(int x, int y) const
    {
        return values[size_t(std::min(y, height - 1 - y)) * size_t(halfWidth) + size_t(std::min(x, width - 1 - x))];
    }
    // Columns 0 .. rowEnd(row) - 1 of a row of the walk may land.
    int rowEnd(int row) const { return std::max(row < height ? width : 0, row < width ? height : 0); }
    void raise(int col, int row, uint16_t value) const
    {
        if (col < width && row < height)
            ornamentRaise(at(col, row), value);
        if (row < width && col < height)
            ornamentRaise(at(row, col), value);
    }
};

// What the drawing tasks read, and the mask they raise.
struct OrnamentDrawing {
    OrnamentMask mask;
    const float *radius;
    const float *swing;
    const uint16_t *profile; // 65536 entries over d^2 / rho^2
    int rays;
    float rayScale;       // c
    float extent;         // X
    float frequencies[6]; // fZ, fA, fB, fC, fD, fE

    void dot(float x, float y, float rho) const
    {
        // Nothing satisfies d^2 < rho^2 for a dot without radius.
        if (!(rho > 0.0f))
            return;
        const int u = int(rho + 0.5f), cx = int(x), cy = int(y);
        const float rho2 = rho * rho;
        const int rowLast = std::min(cy + u, mask.longer - 1);
        for (int r = std::max(0, cy - u); r <= rowLast; ++r) {
            const float dy = float(r) - y;
            const int colLast = std::min(cx + u, mask.rowEnd(r) - 1);
            for (int col = std::max(0, cx - u); col <= colLast; ++col) {
                const float dx = float(col) - x;
                const float delta = dx * dx + dy * dy;
                if (!(delta < rho2))
                    continue;
                const int index = std::min(kOrnamentProfileSize - 1, int(delta * 65535.0f / rho2));
                if (profile[index] != 0)
                    mask.raise(col, r, profile[index]);
            }
        }
    }

    // Every ray over the points first..end-1, each ray starting with no point drawn.
    void draw(int first, int end) const
    {
        const float w = float(mask.width), h = float(mask.height);
        for (int k = 0; k < rays; ++k) {
            const float share = float(k) / rayScale;
            const float q = (float(k) * 0.5f + 1.9f) * share + 1.0f;
            float omega[6];
            for (int i = 0; i < 6; ++i)
                omega[i] = q * frequencies[i] * kOrnamentStep * kOrnamentPi;
            const auto [wZ, wA, wB, wC, wD, wE] = omega;
            const float s = (share + 0.5f) * extent;
            float lastX = -1e8f, lastY = -1e8f;
            for (int n = first; n < end; ++n) {
                const float fn = float(n);
                const float x = s * 0.5f *
                                (0.4f * std::sin(fn * wZ) + fn * kOrnamentStep + 0.2f * std::sin(fn * wB) +
                                 0.1f * std::sin(fn * wD)) *
                                w;
                const float y = s * 0.25f *
                                (0.2f * std::sin(fn * wC) + 0.4f * std::sin(fn * wA) + 0.1f * std::sin(fn * wE)) *
                                swing[n] * h;
                if (std::fabs(x - lastX) > 0.5f || std::fabs(y - lastY) > 0.5f) {
                    dot(x, y, radius[n]);
                    lastX = x;
                    lastY = y;
                }
            }
        }
    }
};

// The colour the mask lays over the picture, 0..1 and as 16-bit values.
struct OrnamentColour {
    float colour[3];
    uint32_t level[3]; // trunc(colour x 65535)

    void store(const uint16_t *px, uint16_t *out, uint16_t maskValue) const
    {
        const uint32_t m = maskValue >> 2;
        for (int c = 0; c < 3; ++c)
            out[c] = uint16_t((level[c] * m + uint32_t(px[c]) * (16384u - m)) >> 14);
    }
    MP_Color mixed(const uint16_t *px, uint16_t maskValue) const
    {
        const float w = float(maskValue) * MP_INV_65535;
        const MP_Color s = MP_ColorFromRGB16(px);
        return {(1.0f - w) * s.r + w * colour[0], (1.0f - w) * s.g + w * colour[1], (1.0f - w) * s.b + w * colour[2]};
    }
};

} // namespace

int32_t MP_calcPixelOrnament(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const auto slider = [params](int row) { return MP_Clamp01(params->p[row][0]); };
    const float extent = slider(kOrnamentExtentRow) * 1.5f;
    const int points = int(slider(kOrnamentLengthRow) * 50000.0f * extent + 1.0f);
    const float dotScale = (slider(kOrnamentRadiusRow) * 49.0f + 1.0f) * MP_Clamp01(params->previewscalingfactor);
    const float rayScale = slider(kOrnamentRaysRow) * 39.0f + 1.1f;
    const float f = (slider(kOrnamentFluctuationRow) * 2.0f + 0.05f) * 2.0f;
    const float attraction = slider(kOrnamentAttractionRow);
    const int variant = int(slider(kOrnamentVariantRow) * 10000.0f);

    const size_t maskValues = OrnamentMask::sizeFor(width, height);
    MP_WorkBuffer maskBuffer = MP_GetWorkBuffer<uint16_t>(maskValues);
    MP_WorkBuffer radius = MP_GetWorkBuffer<float>(size_t(points));
    MP_WorkBuffer swing = MP_GetWorkBuffer<float>(size_t(points));
    MP_WorkBuffer profile = MP_GetWorkBuffer<uint16_t>(kOrnamentProfileSize);
    if (!maskBuffer || !radius || !swing || !profile)
        return MP_OUTOFMEMORY;

    // Every value of "Zufall" its own ornament, the same on every run.
    OrnamentRandom random;
    random.state = 0x87654321u;
    for (int i = 0; i <= variant; ++i) {
        const uint32_t a = uint32_t(random.next() & 32767), b = uint32_t(random.next() & 32767);
        random.state = (a << 16) + b;
    }

    MP_OperatorFrame frame(width, height, source, destination, params, kOrnamentLayerRow, kOrnamentGeometryRow);
    float *radii = radius.as<float>(), *swings = swing.as<float>();
    for (int n = 0; n < points; ++n) {
        const float along = float(n) / float(points);
        radii[n] = dotScale * std::sqrt(std::sin(kOrnamentPi * along));
        swings[n] = (1.0f - attraction) + attraction * (1.0f - std::pow(along, 0.25f));
    }
    uint16_t *profileValues = profile.as<uint16_t>();
    for (int i = 0; i < kOrnamentProfileSize; ++i)
        profileValues[i] = uint16_t(int(std::sqrt(1.0f - std::sqrt(float(i) / 65535.0f)) * 65535.0f));

    OrnamentDrawing drawing{};
    OrnamentMask &mask = drawing.mask;
    mask.values = maskBuffer.as<uint16_t>();
    mask.width = width;
    mask.height = height;
    mask.halfWidth = (width + 1) / 2;
    mask.halfHeight = (height + 1) / 2;
    mask.longer = std::max(width, height);
    drawing.radius = radii;
    drawing.swing = swings;
    drawing.profile = profileValues;
    drawing.rays = int(rayScale);
    drawing.rayScale = rayScale;
    drawing.extent = extent;
    const float spread[6][2] = {{0.75f, 0.25f}, {0.75f, 0.25f}, {1.5f, 0.5f}, {1.5f, 0.5f}, {2.0f, 1.0f}, {2.0f, 1.0f}};
    for (int i = 0; i < 6; ++i)
        drawing.frequencies[i] = (random.unit() * spread[i][0] + spread[i][1]) * f;

    MP_RunQueuedPass(mask.halfHeight, [&mask](int firstRow, int endRow) {
        std::memset(mask.values + size_t(firstRow) * size_t(mask.halfWidth), 0,
                    size_t(endRow - firstRow) * size_t(mask.halfWidth) * sizeof(uint16_t));
    });
    constexpr int kRanges = kOrnamentPasses * kOrnamentRangesPerPass;
    for (int pass = 0; pass < kOrnamentPasses; ++pass) {
        MP_RunBandPass(kOrnamentRangesPerPass, kOrnamentRangesPerPass, [&drawing, points, pass](int first, int end) {
            for (int j = first; j < end; ++j) {
                const int range = pass * kOrnamentRangesPerPass + j;
                drawing.draw(int(int64_t(range) * points / kRanges), int(int64_t(range + 1) * points / kRanges));
            }
        });
        MP_ReportOperatorProgress(float(pass + 1) * 0.25f);
    }
    // A stage cut short by an abort leaves the mask unfinished.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    OrnamentColour colour{};
    for (int c = 0; c < 3; ++c) {
        colour.colour[c] = MP_Clamp01(params->p[kOrnamentColourRow][2 + c]);
        colour.level[c] = uint32_t(int(colour.colour[c] * 65535.0f));
    }
    // Each pixel reads the picture at its own place only: the result goes straight to the
    // destination.
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [&colour, &mask](int x, int y, const uint16_t *px) { return colour.mixed(px, mask.at(x, y)); }, 0);
    } else {
        MP_RunEffectRows(
            frame,
            [&colour, &mask, source, destination, width](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t rowStart = size_t(y) * size_t(width) * 3;
                    for (int x = 0; x < width; ++x)
                        colour.store(source + rowStart + size_t(x) * 3, destination + rowStart + size_t(x) * 3,
                                     mask.at(x, y));
                }
            },
            0);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
