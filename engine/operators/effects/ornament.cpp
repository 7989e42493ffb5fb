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

// What the drawing tasks read, and the mask they raise.
struct OrnamentDrawing {
    uint16_t *mask; // width x height
    const float *radius;
    const float *swing;
    const uint16_t *profile; // 65536 entries over d^2 / rho^2
    int width, height;
    int span; // max(width, height): no dot pixel at or beyond it lands in the picture
    int rays;
    float rayScale;       // c
    float extent;         // X
    float frequencies[6]; // fZ, fA, fB, fC, fD, fE

    void raise(int col, int r, uint16_t value) const
    {
        const auto at = [this](int x, int y) -> uint16_t & { return mask[size_t(y) * size_t(width) + size_t(x)]; };
        if (col < width && r < height) {
            ornamentRaise(at(col, r), value);
            ornamentRaise(at(width - 1 - col, r), value);
            ornamentRaise(at(col, height - 1 - r), value);
            ornamentRaise(at(width - 1 - col, height - 1 - r), value);
        }
        if (r < width && col < height) {
            ornamentRaise(at(r, col), value);
            ornamentRaise(at(width - 1 - r, col), value);
            ornamentRaise(at(r, height - 1 - col), value);
            ornamentRaise(at(width - 1 - r, height - 1 - col), value);
        }
    }

    void dot(float x, float y, float rho) const
    {
        // Nothing satisfies d^2 < rho^2 for a dot without radius.
        if (!(rho > 0.0f))
            return;
        const int u = int(rho + 0.5f), cx = int(x), cy = int(y);
        const float rho2 = rho * rho;
        const int rowLast = std::min(cy + u, span - 1), colLast = std::min(cx + u, span - 1);
        for (int r = std::max(0, cy - u); r <= rowLast; ++r) {
            const float dy = float(r) - y;
            for (int col = std::max(0, cx - u); col <= colLast; ++col) {
                const float dx = float(col) - x;
                const float delta = dx * dx + dy * dy;
                if (!(delta < rho2))
                    continue;
                const int index = std::min(kOrnamentProfileSize - 1, int(delta * 65535.0f / rho2));
                if (profile[index] != 0)
                    raise(col, r, profile[index]);
            }
        }
    }

    // Every ray over the points first..end-1, each ray starting with no point drawn.
    void draw(int first, int end) const
    {
        const float w = float(width), h = float(height);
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
    const uint16_t *mask;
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

    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer mask = MP_GetWorkBuffer<uint16_t>(pixels);
    MP_WorkBuffer radius = MP_GetWorkBuffer<float>(size_t(points));
    MP_WorkBuffer swing = MP_GetWorkBuffer<float>(size_t(points));
    MP_WorkBuffer profile = MP_GetWorkBuffer<uint16_t>(kOrnamentProfileSize);
    if (!mask || !radius || !swing || !profile)
        return MP_OUTOFMEMORY;

    // Every value of "Zufall" its own ornament, the same on every run.
    OrnamentRandom random;
    random.state = 0x87654321u;
    for (int i = 0; i <= variant; ++i) {
        const uint32_t a = uint32_t(random.next() & 32767), b = uint32_t(random.next() & 32767);
        random.state = (a << 16) + b;
    }

    MP_OperatorFrame frame(width, height, source, destination, params, kOrnamentLayerRow, kOrnamentGeometryRow);
    uint16_t *maskValues = mask.as<uint16_t>();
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
    drawing.mask = maskValues;
    drawing.radius = radii;
    drawing.swing = swings;
    drawing.profile = profileValues;
    drawing.width = width;
    drawing.height = height;
    drawing.span = std::max(width, height);
    drawing.rays = int(rayScale);
    drawing.rayScale = rayScale;
    drawing.extent = extent;
    const float spread[6][2] = {{0.75f, 0.25f}, {0.75f, 0.25f}, {1.5f, 0.5f}, {1.5f, 0.5f}, {2.0f, 1.0f}, {2.0f, 1.0f}};
    for (int i = 0; i < 6; ++i)
        drawing.frequencies[i] = (random.unit() * spread[i][0] + spread[i][1]) * f;

    MP_RunQueuedPass(height, [maskValues, width](int firstRow, int endRow) {
        std::memset(maskValues + size_t(firstRow) * size_t(width), 0,
                    size_t(endRow - firstRow) * size_t(width) * sizeof(uint16_t));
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

    OrnamentColour colour{maskValues, {}, {}};
    for (int c = 0; c < 3; ++c) {
        colour.colour[c] = MP_Clamp01(params->p[kOrnamentColourRow][2 + c]);
        colour.level[c] = uint32_t(int(colour.colour[c] * 65535.0f));
    }
    // Each pixel reads the picture and the mask at its own place only: the result goes
    // straight to the destination.
    if (frame.mixNeeded()) {
        MP_RunEffectMixed(
            frame, source, destination,
            [&colour, width](int x, int y, const uint16_t *px) {
                return colour.mixed(px, colour.mask[size_t(y) * size_t(width) + size_t(x)]);
            },
            0);
    } else {
        MP_RunEffectRows(
            frame,
            [&colour, source, destination, width](int firstRow, int endRow) {
                for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i)
                    colour.store(source + 3 * i, destination + 3 * i, colour.mask[i]);
            },
            0);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
