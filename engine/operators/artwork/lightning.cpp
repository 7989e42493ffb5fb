#include "operators/artwork/lightning.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace
{

constexpr int kFlashLayerRow = 8, kFlashGeometryRow = 9;
constexpr int kFlashLineRow = 6, kFlashColourRow = 7;
constexpr uint32_t kFlashSeed = 0x12345678u;
// Streaks active at once; the walk's recursion never goes deeper.
constexpr int kFlashDepthLimit = 300;
constexpr float kFlashEnergyEnd = 0.001f;

float flashSlider(const MP_Params *params, int row)
{
    return MP_Clamp01(params->p[row][0]);
}

// A point of the line as a fraction of the side: a preset's point far outside the
// picture would make the walk's steps tiny and its count huge, so it is held to the
// picture (not a number counts as its middle).
float flashLinePoint(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.5f;
}

// One whole timing line per write: stdio locks the stream for each call, so lines of
// calculations running at once stay whole.
void flashPrintTiming(double stamp, const char *stage)
{
    char line[96];
    std::snprintf(line, sizeof line, "%8.2f ms %s\r\n", MP_GetElapsedMs(stamp), stage);
    std::fputs(line, stdout);
}

// The walk of one call: its buffer, its settings, its own generator (the engine's
// sequence: state x 214013 + 2531011, bits 16..30) and its nesting depth.
struct FlashWalk {
    float *buffer = nullptr;
    int width = 0, height = 0;
    const MP_Params *params = nullptr;
    bool geometry = false;
    float C = 1.0f, F = 1.0f; // sqrt(S) and 1 / sqrt(S)
    float jitter = 0.0f, growth = 0.0f;
    float cr = 0.0f, cg = 0.0f, cb = 0.0f;
    uint32_t state = kFlashSeed;
    int depth = 0;

    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }

    // The soft disc of radius rho about (px, py), cut at the picture's sides.
    void disc(int px, int py, int K, float rho, float intensity)
    {
        const float r2 = rho * rho;
        const int y0 = std::max(0, py - K), y1 = std::min(height - 1, py + K);
        const int x0 = std::max(0, px - K), x1 = std::min(width - 1, px + K);
        for (int y = y0; y <= y1; ++y) {
            const float dy = float(y - py);
            float *row = buffer + size_t(y) * size_t(width) * 3;
            for (int x = x0; x <= x1; ++x) {
                const float dx = float(x - px);
                const float q = (dx * dx + dy * dy) / r2;
                if (q < 1.0f) {
                    const float s = 1.0f - q;
                    const float w = s * s * s * s;
                    float *out = row + size_t(x) * 3;
                    out[0] += intensity * cr * w;
                    out[1] += intensity * cg * w;
                    out[2] += intensity * cb * w;
                }
            }
        }
    }

    void streak(bool main, float radius, float energy, float decrement, float branch, float X, float Y, float dX,
                float dY)
    {
        ++depth;
        const float startEnergy = energy, startBranch = branch, mX = dX, mY = dY;
        float E = energy, P = branch;
        if (E < kFlashEnergyEnd || !(radius > 0.0f)) {
            --depth;
            return;
        }
        for (;;) {
            const float fx = X * F, fy = Y * F;
            // A walk that wandered far off the picture draws nothing there (and never
            // converts a huge value to an integer).
            if (std::fabs(fx) < 1.0e8f && std::fabs(fy) < 1.0e8f) {
                const int px = int(fx), py = int(fy);
                float t = 1.0f;
                if (geometry && px >= 0 && px < width && py >= 0 && py < height)
                    t = MP_calcGeometryMethodOpacity(px, py, width, height, kFlashGeometryRow, params);
                // The main streak fades in until it has spent 5 % of its energy.
                const float intensity =
                    main && E > startEnergy * 0.95f ? (startEnergy - E) * E / (startEnergy * 0.05f) : E;
                const float rho = t * radius;
                const int K = int(rho);
                if ((K >= 1 || radius < 1.0f) && rho > 0.0f)
                    disc(px, py, K, rho, intensity);
            }
            X += dX;
            Y += dY;
            const float u = E * 0.5f + 0.5f;
            const int a = next();
            const float ndX =
                (float((a & 0x7FFF) - 16384) / 16384.0f * 0.5f * u * jitter * C + dX) * 0.875f + mX * 0.125f;
            const int b = next();
            const float ndY =
                (float((b & 0x7FFF) - 16384) / 16384.0f * 0.5f * u * jitter * C + dY) * 0.875f + mY * 0.125f;
            E -= decrement;
            P += growth;
            if (depth < kFlashDepthLimit) {
                const int c = next();
                if ((c & 0x7FFF) < int(P * 32767.0f)) {
                    const int f = next();
                    const float sigma = float(f & 0x7FFF) / 32767.0f * 0.25f + 0.5f;
                    streak(false, sigma * radius, sigma * E, kFlashEnergyEnd, startBranch, X, Y, (mX + ndX) * 0.5f,
                           (mY + ndY) * 0.5f);
                }
            }
            if (E < kFlashEnergyEnd)
                break;
            dX = ndX;
            dY = ndY;
        }
        --depth;
    }
};

// Rows of destination = min(1, source + k x streaks), stored truncated.
void flashAddRows(int firstRow, int endRow, int width, const uint16_t *source, const float *streaks, float k,
                  uint16_t *destination)
{
    const size_t first = size_t(firstRow) * size_t(width) * 3, end = size_t(endRow) * size_t(width) * 3;
    for (size_t i = first; i < end; ++i)
        destination[i] = uint16_t(int(MP_Clamp01(float(source[i]) * MP_INV_65535 + k * streaks[i]) * 65535.0f));
}

} // namespace

int32_t MP_calcPixelFlash(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    // The preview scale sets the walk's units; one that is no scale counts as full size.
    const float psf = params->previewscalingfactor;
    const float S = std::isfinite(psf) && psf > 0.0f ? std::min(psf, 1.0f) : 1.0f;
    const float C = std::sqrt(S);
    const float radius = S * (flashSlider(params, 0) * 15.0f + 1.0f);
    const float energy = flashSlider(params, 1);
    const float growth = std::pow(flashSlider(params, 2), 1.5f) * 0.00007f;
    const float aura = flashSlider(params, 3);
    const int auraSize = int(float(std::min(width, height)) * 0.45f * aura * S);
    const float jitter = flashSlider(params, 4) * 2.0f;
    const int reseeds = int(flashSlider(params, 5) * 1000.0f);

    const size_t pixels = size_t(width) * size_t(height);
    const MP_WorkBuffer streakBuffer = MP_GetWorkBuffer<float>(pixels * 3);
    const MP_WorkBuffer imageBuffer = streakBuffer ? MP_GetWorkBuffer<uint16_t>(pixels * 3) : MP_WorkBuffer();
    if (!streakBuffer || !imageBuffer) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    float *streaks = streakBuffer.as<float>();
    uint16_t *image = imageBuffer.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, destination, params, kFlashLayerRow, kFlashGeometryRow);

    double stamp = MP_GetTimeStamp();
    MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
        std::memset(streaks + size_t(firstRow) * size_t(width) * 3, 0,
                    size_t(endRow - firstRow) * size_t(width) * 3 * sizeof(float));
    });
    // An abort leaves the buffer as it was: nothing to walk over.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    flashPrintTiming(stamp, "Clear Buffer");

    stamp = MP_GetTimeStamp();
    FlashWalk walk;
    walk.buffer = streaks;
    walk.width = width;
    walk.height = height;
    walk.params = params;
    walk.geometry = params->geometry_needed != 0;
    walk.C = C;
    walk.F = 1.0f / C;
    walk.jitter = jitter;
    walk.growth = growth;
    walk.cr = MP_Clamp01(params->p[kFlashColourRow][2]);
    walk.cg = MP_Clamp01(params->p[kFlashColourRow][3]);
    walk.cb = MP_Clamp01(params->p[kFlashColourRow][4]);
    for (int round = 0; round < reseeds; ++round) {
        const uint32_t a = uint32_t(walk.next()), b = uint32_t(walk.next());
        walk.state = ((a & 0x7FFFu) << 16) + (b & 0x7FFFu);
    }
    const float *line = params->p[kFlashLineRow];
    const float x1 = flashLinePoint(line[0]) * 1.04f - 0.02f, y1 = flashLinePoint(line[1]) * 1.04f - 0.02f;
    const float x2 = flashLinePoint(line[2]) * 1.04f - 0.02f, y2 = flashLinePoint(line[3]) * 1.04f - 0.02f;
    const float X0 = float(width) * x1 * C, Y0 = float(height) * y1 * C;
    const float DX = (x2 - x1) * C * float(width), DY = (y2 - y1) * C * float(height);
    const float Ls = std::sqrt(DX * DX + DY * DY);
    // A line of no length has no direction: no bolt.
    if (Ls > 0.0f) {
        // Each step moves 1 / sqrt 2 pixel along the line.
        const float step = C / std::sqrt(2.0f);
        walk.streak(true, radius, energy, 0.5f * C / Ls, 0.0f, X0, Y0, DX * step / Ls, DY * step / Ls);
    }
    flashPrintTiming(stamp, "Calc Streaks");
    MP_ReportOperatorProgress(0.1f);

    stamp = MP_GetTimeStamp();
    MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
        flashAddRows(firstRow, endRow, width, source, streaks, 1.0f, image);
    });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    flashPrintTiming(stamp, "Add Streaks to Image");
    MP_ReportOperatorProgress(0.2f);

    const bool blend = frame.mixNeeded();
    stamp = MP_GetTimeStamp();
    // Without its work buffer the blur leaves the streaks sharp; the aura is then made of
    // them alone, as strong as the slider says.
    MP_MT_BlurFloatRGBBufferKernelSize(auraSize, 5, width, height, streaks, streaks, 12, 12);
    flashPrintTiming(stamp, "gauss-soften Aura");

    stamp = MP_GetTimeStamp();
    uint16_t *auraTarget = blend ? image : destination;
    const float auraStrength = 16.0f * aura;
    MP_RunEffectPasses(height, 0, [&](int firstRow, int endRow) {
        flashAddRows(firstRow, endRow, width, image, streaks, auraStrength, auraTarget);
    });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    flashPrintTiming(stamp, "Add Aura to Image");
    MP_ReportOperatorProgress(0.9f);

    if (blend) {
        // Mode and opacity only: the geometry sets already thinned the bolt.
        MP_RunEffectMixedWithoutGeometry(frame, source, destination,
                                         [&](MP_MixChunk &chunk, int x0, int y, int count, const uint16_t *s) {
                                             const uint16_t *e = image + (size_t(y) * size_t(width) + size_t(x0)) * 3;
                                             for (int i = 0; i < count; ++i)
                                                 for (int c = 0; c < 3; ++c) {
                                                     chunk.original[c][i] = float(s[3 * i + c]) * MP_INV_65535;
                                                     chunk.processed[c][i] = float(e[3 * i + c]) * MP_INV_65535;
                                                 }
                                         });
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
    }
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
