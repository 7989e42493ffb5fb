#include "operators/artwork/fire.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/artwork/glow_gradient.h"
#include "operators/artwork/glow_strips.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

namespace
{

constexpr int kFireLayerRow = 8, kFireGeometryRow = 9, kFireColourRow = 7;
// The glow sums in fixed point: 2^32 units per 1.0. Integer additions give the same sum in
// any order, so the tasks that add into one pixel at once need no fixed order.
constexpr double kFireFixedUnit = 4294967296.0;
constexpr double kFireFixedInverse = 1.0 / 4294967296.0;
// Images at least this wide or high keep the unscaled gradient channels.
constexpr int kFireRescaleLimit = 32767;

float fireSlider(const MP_Params *params, int row)
{
    return MP_Clamp01(params->p[row][0]);
}

// What every flame of one call shares.
struct FireFlames {
    int width = 0, height = 0;
    const uint16_t *source = nullptr; // image layout
    const uint16_t *map = nullptr;    // the gradient map, transposed: pixel (x, y) at x x height + y
    const MP_Params *params = nullptr;
    bool geometry = false;
    float startIntensity = 0.0f, decay = 0.0f, wind = 0.0f;
    float stepScale = 0.0f; // speed change per gradient level above 32767
    float spread = 0.0f;    // (w h)^(1/4) x w
    int maxSteps = 0;
    float flame[3] = {};

    // One flame in flight.
    struct Lane {
        float x, y, vx, vy, intensity;
        float c[3], dc[3];
        int remaining;
    };

    // Starts the flame of pixel (x, y) in `lane`; false when the pixel starts none.
    bool ignite(int x, int y, Lane &lane) const
    {
        const uint16_t *start = map + (size_t(x) * size_t(height) + size_t(y)) * 3;
        const float ct = float(start[1]) * MP_INV_65535 - 0.5f;
        const float gm = geometry ? MP_calcGeometryMethodOpacity(x, y, width, height, kFireGeometryRow, params) : 1.0f;
        float o = (2.0f * std::fabs(ct) - 0.005f) * spread * gm;
        if (!(o >= 1.0f) || maxSteps < 1)
            return false;
        o = std::min(o, float(maxSteps));
        const uint16_t *px = source + (size_t(y) * size_t(width) + size_t(x)) * 3;
        for (int k = 0; k < 3; ++k) {
            lane.c[k] = float(px[k]) * MP_INV_65535;
            lane.dc[k] = (flame[k] - lane.c[k]) / o;
        }
        lane.remaining = int(o);
        lane.intensity = startIntensity;
        lane.x = float(x);
        lane.y = float(y);
        lane.vx = float(start[0]) * MP_INV_65535 - 0.5f + wind;
        lane.vy = -0.8f;
        return true;
    }

    // One step of a flame; false when it has ended. Its sums go to the task's own strip
    // of columns origin .. origin + columns - 1 (plain additions) and, where the flame
    // leaves the strip, straight into the glow (atomic additions).
    bool advance(Lane &lane, int64_t *strip, int origin, int columns, int64_t *glow) const
    {
        if (lane.remaining <= 0 ||
            !(lane.x >= 0.0f && lane.x < float(width) && lane.y >= 0.0f && lane.y < float(height)))
            return false;
        --lane.remaining;
        const size_t height64 = size_t(height);
        const int column = int(lane.x), row = int(lane.y);
        const size_t at = size_t(column) * height64 + size_t(row);
        // c i x 2^32 is exact in single precision: a power of two only moves the exponent.
        int64_t add[3];
        for (int k = 0; k < 3; ++k)
            add[k] = int64_t(lane.c[k] * lane.intensity * float(kFireFixedUnit));
        if (unsigned(column - origin) < unsigned(columns)) {
            int64_t *sum = strip + (size_t(column - origin) * height64 + size_t(row)) * 3;
            sum[0] += add[0];
            sum[1] += add[1];
            sum[2] += add[2];
        } else {
            int64_t *sum = glow + at * 3;
            for (int k = 0; k < 3; ++k)
                if (add[k] != 0)
                    std::atomic_ref<int64_t>(sum[k]).fetch_add(add[k], std::memory_order_relaxed);
        }
        lane.intensity *= decay;
        const uint16_t *m = map + at * 3;
        lane.vx += (float(m[0]) - 32767.0f) * stepScale;
        lane.vy += (float(m[2]) - 32767.0f) * stepScale;
        lane.x += lane.vx;
        lane.y += lane.vy;
        for (int k = 0; k < 3; ++k)
            lane.c[k] += lane.dc[k];
        return true;
    }

    // The flames of column x, several in flight at once: each step waits for the map
    // value its position points at, and the steps of different flames do not wait for
    // each other, so the processor overlaps them.
    void traceColumn(int x, const MP_GlowStrip<3> &target) const
    {
        int64_t *const strip = target.strip, *const glow = target.sums;
        const int origin = target.origin, columns = target.span;
        constexpr int kLanes = 8;
        Lane lanes[kLanes];
        int active = 0, next = 0;
        const auto refill = [&](Lane &lane) {
            while (next < height)
                if (ignite(x, next++, lane))
                    return true;
            return false;
        };
        while (active < kLanes && refill(lanes[active]))
            ++active;
        while (active > 0)
            for (int l = 0; l < active;) {
                if (advance(lanes[l], strip, origin, columns, glow) || refill(lanes[l]))
                    ++l;
                else
                    lanes[l] = lanes[--active];
            }
    }
};

} // namespace

int32_t MP_calcPixelFire(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                         int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    const MP_ProgressWindowScope progress;
    const MP_ProgressWindow whole = progress.saved();
    const size_t pixels = size_t(width) * size_t(height);

    const float psf = params->previewscalingfactor;
    const float S = std::isfinite(psf) && psf > 0.0f ? std::min(psf, 1.0f) : 1.0f;
    const float cohesion = (fireSlider(params, 5) + 0.1f) * 0.1f;
    const bool rescaled = width < kFireRescaleLimit && height < kFireRescaleLimit;
    // The map turned so that the mainly upward flames run along memory rows.
    MP_WorkBuffer turnedBuffer;
    const int32_t mapped = MP_GlowTurnedMap(width, height, source, params, whole, turnedBuffer, [&](uint16_t *map) {
        if (rescaled)
            MP_MT_GlowRescaleDirections(width, height, map, cohesion, cohesion, 0.0f);
    });
    if (mapped != MP_SUCCESS)
        return mapped;
    const MP_WorkBuffer glowBuffer = MP_GetWorkBuffer<int64_t>(pixels * 3);
    if (!glowBuffer)
        return MP_OUTOFMEMORY;
    uint16_t *turned = turnedBuffer.as<uint16_t>();
    int64_t *glow = glowBuffer.as<int64_t>();
    MP_OperatorFrame frame(width, height, source, destination, params, kFireLayerRow, kFireGeometryRow);

    FireFlames flames;
    flames.width = width;
    flames.height = height;
    flames.source = source;
    flames.map = turned;
    flames.params = params;
    flames.geometry = params->geometry_needed != 0;
    const float heat = fireSlider(params, 2);
    flames.startIntensity = heat / std::sqrt(S) * 2.0f * 0.006f + 0.001f;
    flames.decay = std::sqrt(fireSlider(params, 1)) * std::sqrt(S) * 0.01f + 0.989f;
    flames.wind = (fireSlider(params, 4) * 2.0f - 1.0f) * 1.5f;
    flames.stepScale = rescaled ? 1.0f / 32767.0f : cohesion / 65535.0f;
    flames.spread = std::pow(float(width) * float(height), 0.25f) * float(width);
    flames.maxSteps = MP_GlowTrackSteps(flames.startIntensity, flames.decay, width);
    const float *colour = params->p[kFireColourRow];
    const float r = MP_Clamp01(colour[2]), g = MP_Clamp01(colour[3]), b = MP_Clamp01(colour[4]);
    const float length = std::sqrt(MP_MaxF(r * r + g * g + b * b, 0.001f));
    flames.flame[0] = r / length;
    flames.flame[1] = g / length;
    flames.flame[2] = b / length;

    MP_RunEffectPasses(width, 0, [&](int firstRow, int endRow) {
        std::memset(glow + size_t(firstRow) * size_t(height) * 3, 0,
                    size_t(endRow - firstRow) * size_t(height) * 3 * sizeof(int64_t));
    });

    // About 64 columns per thread and pass.
    const int32_t traced = MP_GlowTraceColumns<3>(
        width, height, glow, 64, [&](int x, const MP_GlowStrip<3> &strip) { flames.traceColumn(x, strip); });
    if (traced != MP_SUCCESS)
        return traced;
    turnedBuffer = MP_WorkBuffer();

    // The sums as floats, in place over the first half of their buffer: value i takes the
    // bytes of sum i / 2, which is read before (in ascending order, on this thread only).
    float largest = 0.0f;
    {
        unsigned char *bytes = reinterpret_cast<unsigned char *>(glow);
        const size_t count = pixels * 3;
        for (size_t i = 0; i < count; ++i) {
            int64_t sum;
            std::memcpy(&sum, bytes + i * sizeof(int64_t), sizeof sum);
            const float value = float(double(sum) * kFireFixedInverse);
            largest = std::max(largest, value);
            std::memcpy(bytes + i * sizeof(float), &value, sizeof value);
        }
    }
    float *glowFloat = reinterpret_cast<float *>(glow);
    const float brightness = heat * heat * 10.0f * (S + 1.0f) + 0.25f;
    if (largest > 0.0f) {
        const float factor = brightness / largest;
        MP_RunEffectPasses(width, 0, [&](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(height) * 3, end = size_t(endRow) * size_t(height) * 3; i < end;
                 ++i)
                glowFloat[i] *= factor;
        });
    }

    const float aura = fireSlider(params, 3);
    const int auraSize = int(std::sqrt(S) * float(width + height) * 0.2f);
    float beta = 1.0f - 0.5f * aura;
    if (auraSize >= 1) {
        // The glow lies transposed: height values wide and width rows high.
        MP_MT_BlurFloatRGBBufferKernelSize(auraSize, 5, height, width, glowFloat, glowFloat, 12, 12);
        beta = 2.0f * aura;
    }

    // Mode and opacity only: the geometry sets already shortened the flames.
    MP_RunEffectMixedWithoutGeometry(
        frame, source, destination, [&](MP_MixChunk &chunk, int x0, int y, int count, const uint16_t *s) {
            for (int i = 0; i < count; ++i) {
                const float *gl = glowFloat + (size_t(x0 + i) * size_t(height) + size_t(y)) * 3;
                const float sr = float(s[3 * i]) * MP_INV_65535, sg = float(s[3 * i + 1]) * MP_INV_65535,
                            sb = float(s[3 * i + 2]) * MP_INV_65535;
                const float u = (beta * (gl[0] + gl[1] + gl[2]) + 1.0f) / (sr + sg + sb + 1.0f);
                chunk.original[0][i] = sr;
                chunk.original[1][i] = sg;
                chunk.original[2][i] = sb;
                chunk.processed[0][i] = sr + beta * gl[0] * u;
                chunk.processed[1][i] = sg + beta * gl[1] * u;
                chunk.processed[2][i] = sb + beta * gl[2] * u;
            }
        });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
