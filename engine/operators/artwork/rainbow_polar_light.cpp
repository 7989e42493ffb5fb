#include "operators/artwork/rainbow_polar_light.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr float kSkyLightPi = 3.1415927f;
constexpr int kRainbowProgressInterval = 8;

// ---- Rainbow

constexpr int kRainbowAmountRow = 0, kRainbowRadiusRow = 1, kRainbowWidthRow = 2, kRainbowLeftRow = 3,
              kRainbowRightRow = 4, kRainbowCentreRow = 5, kRainbowLayerRow = 6, kRainbowGeometryRow = 7;
// The brightness across the band is (i / 65535)^0.85, looked up in a table of the call.
constexpr float kRainbowBrightnessExponent = 0.85f;

// The spectrum across the band, inner edge (index 0) to outer edge (22), in 1/256.
constexpr int kRainbowStops = 23;
constexpr unsigned char kRainbowSpectrum[kRainbowStops][3] = {
    {0, 0, 0},       {135, 2, 127},   {125, 6, 182},  {69, 21, 228},  {18, 57, 244},  {8, 118, 249},
    {4, 183, 238},   {5, 229, 203},   {9, 248, 143},  {27, 253, 78},  {70, 254, 31},  {135, 254, 10},
    {196, 252, 5},   {235, 247, 4},   {250, 234, 4},  {253, 209, 4},  {254, 172, 5},  {254, 126, 11},
    {253, 83, 19},   {253, 49, 25},   {250, 26, 21},  {176, 12, 12},  {0, 0, 0},
};

struct RainbowBow {
    const float *brightness; // (i / 65535)^0.85
    float amount;            // A
    float inner, outer;      // fi, fo
    float left, right;       // aL, aR
    float centreX, centreY;
    float outerSquare, innerSquare; // Qo, Qi
    float invOuterSquare, invWidth; // 1 / Qo, 1 / (fo - fi)
    float spectrum[kRainbowStops][3];
};

// The light a pixel at (x, y) gets: false outside the bow; otherwise tint[c] = (1 - z) C_c
// + 0.5 z and the brightness w, so that the light added per channel is tint[c] x w x A.
inline bool rainbowLight(const RainbowBow &bow, float x, float y, float tint[3], float &brightness)
{
    const float dx = bow.centreX - x, dy = bow.centreY - y;
    const float d2 = dx * dx + dy * dy;
    if (!(bow.innerSquare < d2 && d2 < bow.outerSquare))
        return false;
    // 0 at the left horizontal, 0.5 straight above the centre, 1 at the right one.
    const float a = std::atan2(dy, dx) / kSkyLightPi;
    if (a < bow.left || a > 1.0f - bow.right)
        return false;
    const float t = (std::sqrt(d2 * bow.invOuterSquare) * bow.outer - bow.inner) * bow.invWidth;
    const float e = 1.0f + 0.03f * (std::sin(a * 6.35f * kSkyLightPi) + std::cos(a * 5.39f * kSkyLightPi));
    float s = t - 0.5f > 0.0f ? 0.5f + 0.5f * std::pow(2.0f * (t - 0.5f), e)
                              : 0.5f - 0.5f * std::pow(2.0f * (0.5f - t), e);
    s = 22.0f * s;
    const float fromMiddle = float(std::fabs(double(s) - 11.0));
    const int index = std::clamp(int((1.0f - fromMiddle * 0.0909091f) * 65535.0f), 0, 65535);
    float w = bow.brightness[index];
    // s reaches 22 where the outer edge rounds onto the pixel: the last stop holds then.
    const int stop = std::clamp(int(s), 0, kRainbowStops - 2);
    const float f = s - float(stop);
    float colour[3];
    for (int c = 0; c < 3; ++c)
        colour[c] = f * bow.spectrum[stop + 1][c] + (1.0f - f) * bow.spectrum[stop][c];
    // Both ends fade out over a tenth of a half turn; the bases are held at 0, where the
    // arc's last angle rounds a hair past the end of the fade.
    if (a < bow.left + 0.1f)
        w = w * std::pow(std::max(0.0f, (a - bow.left) * 10.0f), 0.75f);
    const float fadeStart = 0.9f - bow.right;
    if (a > fadeStart)
        w = w * std::pow(std::max(0.0f, 1.0f - (a - fadeStart) * 10.0f), 0.75f);
    const float z = ((std::sin(a * 7.31f * kSkyLightPi) + std::cos(a * 5.73f * kSkyLightPi)) * 0.5f * 0.29f + 0.3f) * w;
    for (int c = 0; c < 3; ++c)
        tint[c] = (1.0f - z) * colour[c] + 0.5f * z;
    brightness = w;
    return true;
}

// The columns of row y that can lie inside the outer circle (a pixel wider on each side
// than they can be: the exact test decides); empty for rows below the centre, where the
// angle is negative and no arc reaches.
struct RainbowSpan {
    int first, end;
};
inline RainbowSpan rainbowSpan(const RainbowBow &bow, int y, int width)
{
    const float dy = bow.centreY - float(y);
    if (!(dy >= 0.0f) || !(dy * dy < bow.outerSquare))
        return {0, 0};
    const double half = std::sqrt(double(bow.outerSquare) - double(dy) * double(dy));
    const double first = std::floor(double(bow.centreX) - half) - 1.0;
    const double end = std::ceil(double(bow.centreX) + half) + 2.0;
    return {int(std::clamp(first, 0.0, double(width))), int(std::clamp(end, 0.0, double(width)))};
}

// ---- Polar light

constexpr int kAuroraBrightnessRow = 0, kAuroraHeightRow = 1, kAuroraFluctuationRow = 2, kAuroraVariantRow = 3,
              kAuroraLineRow = 4, kAuroraColourRow = 5, kAuroraLayerRow = 6, kAuroraGeometryRow = 7;
constexpr uint32_t kAuroraSeed = 0x12345678u;
// A ray from its top to its bottom, in integer weights.
constexpr int kAuroraProfile[13] = {1, 7, 18, 35, 56, 81, 102, 119, 134, 145, 152, 112, 1};
// The frequencies of the wobbles, heights and brightness along the line, in draw order.
// Rows per tile of the ray pass.
constexpr int kAuroraTileRows = 16;
constexpr float kAuroraFrequencyScale[9] = {2.97f, 5.77f, 1.79f, 7.53f, 5.34f, 13.97f, 37.33f, 3.75f, 11.11f};

// The engine's generator (state x 214013 + 2531011, bits 16..30), as a value of the call.
struct AuroraRandom {
    uint32_t state = kAuroraSeed;
    int next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

struct AuroraLine {
    float x1, y1, dx, dy;
    float steps; // L
    float fluctuation, brightness, heightFactor;
    float f[9];
    float colour[3];
    int width, height;
};

// Where step k puts its ray.
struct AuroraStep {
    float x;
    int column, top, rows;
    float envelope;
};

inline AuroraStep auroraStep(const AuroraLine &line, int k)
{
    const float *f = line.f;
    const float j = float(k) / line.steps;
    const float u = j * kSkyLightPi * line.fluctuation;
    AuroraStep step;
    step.x = line.x1 + j * line.dx + line.dx * (0.05f * std::sin(u * f[0]) + 0.03f * std::sin(u * f[1]));
    step.column = int(step.x);
    const int y0 = int(line.y1 + j * line.dy);
    const float rise = 0.7f + 0.05f * std::sin(u * f[3]) + 0.1f * std::sin(u * f[2]);
    step.rows = std::max(1, int(rise * (float(line.height) * line.heightFactor) *
                                (1.0f - 0.8f * float(y0) / float(line.height))));
    const int y = y0 + int(0.5f * line.fluctuation *
                           (0.05f * line.dy * std::sin(u * f[7]) + 0.03f * line.dy * std::sin(u * f[8])));
    step.top = y - (step.rows >> 1);
    const float half = line.steps / 2.0f;
    const float p = std::fabs(half - float(k)) / half;
    step.envelope = (0.4f + 0.15f * std::sin(u * f[4]) + 0.1f * std::sin(u * f[5]) + 0.05f * std::sin(u * f[6])) *
                    (1.0f - p * p);
    return step;
}

// One drawn ray: rows top .. top + rows - 1 of the columns `column` and `column` + 1.
struct AuroraRay {
    int column, top, rows;
    int left[3], right[3];
};

// Adds the part of one ray in rows firstRow..endRow-1.
inline void auroraDrawRay(const AuroraRay &ray, uint16_t *image, int width, int firstRow, int endRow)
{
    const int first = std::max(0, firstRow - ray.top), end = std::min(ray.rows, endRow - ray.top);
    const float step = 12.0f / float(ray.rows);
    for (int i = first; i < end; ++i) {
        const float pos = float(i) * step;
        // At most 11 (it can round onto 12 for rays millions of rows high).
        const int j = std::min(int(pos), 11);
        const int q = int((pos - float(j)) * 256.0f);
        const int weight = kAuroraProfile[j] * (256 - q) + kAuroraProfile[j + 1] * q;
        uint16_t *px = image + (size_t(ray.top + i) * size_t(width) + size_t(ray.column)) * 3;
        for (int c = 0; c < 3; ++c) {
            px[c] = uint16_t(std::min(65535, int(px[c]) + ((weight * ray.left[c]) >> 16)));
            px[3 + c] = uint16_t(std::min(65535, int(px[3 + c]) + ((weight * ray.right[c]) >> 16)));
        }
    }
}

// Adds the rays' parts in rows firstRow..endRow-1 of the RGB16 image, a few rows at a
// time: the rays run along the line, so a tile's rows stay in the cache while every ray
// crossing them is drawn, where a ray drawn whole would touch a new cache line per row.
// Each pixel still takes its rays in their order.
void auroraDrawRows(const AuroraRay *rays, size_t count, uint16_t *image, int width, int firstRow, int endRow)
{
    for (int tileFirst = firstRow; tileFirst < endRow; tileFirst += kAuroraTileRows) {
        const int tileEnd = std::min(endRow, tileFirst + kAuroraTileRows);
        for (size_t r = 0; r < count; ++r)
            auroraDrawRay(rays[r], image, width, tileFirst, tileEnd);
    }
}

// Copies rows of one RGB16 image into another, in a pass of bands.
void auroraCopyImage(const uint16_t *from, uint16_t *to, int width, int height)
{
    const size_t rowValues = size_t(width) * 3;
    MP_RunSinglePass(height, [=](int firstRow, int endRow) {
        std::memcpy(to + size_t(firstRow) * rowValues, from + size_t(firstRow) * rowValues,
                    size_t(endRow - firstRow) * rowValues * sizeof(uint16_t));
    });
}

} // namespace

int32_t MP_calcPixelRegenbogen(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    MP_EffectTable table;
    if (!table.allocate())
        return MP_OUTOFMEMORY;

    RainbowBow bow{};
    bow.amount = MP_Clamp01(params->p[kRainbowAmountRow][0]);
    const float radius = MP_Clamp01(params->p[kRainbowRadiusRow][0]);
    bow.inner = 1.0f - (0.24f * MP_Clamp01(params->p[kRainbowWidthRow][0]) + 0.01f);
    bow.outer = (1.0f - bow.inner) + 1.0f;
    bow.left = 0.4f * MP_Clamp01(params->p[kRainbowLeftRow][0]);
    bow.right = 0.5f - (0.4f * MP_Clamp01(params->p[kRainbowRightRow][0]) + 0.1f);
    bow.centreX = float(width) * MP_Clamp01(params->p[kRainbowCentreRow][0]);
    bow.centreY = float(height) * (MP_Clamp01(params->p[kRainbowCentreRow][1]) + 0.3f);
    const float halfSide = 0.5f * MP_MaxF(float(width), float(height));
    const float middle = 2.0f * radius * halfSide;
    bow.outerSquare = (bow.outer * middle) * (bow.outer * middle);
    bow.innerSquare = (bow.inner * middle) * (bow.inner * middle);
    bow.invOuterSquare = bow.outerSquare > 0.0f ? 1.0f / bow.outerSquare : 1.0f;
    bow.invWidth = bow.outer - bow.inner > 0.0f ? 1.0f / (bow.outer - bow.inner) : 1.0f;
    for (int i = 0; i < kRainbowStops; ++i)
        for (int c = 0; c < 3; ++c)
            bow.spectrum[i][c] = float(kRainbowSpectrum[i][c]) / 256.0f;
    bow.brightness = table.data();

    MP_OperatorFrame frame(width, height, source, destination, params, kRainbowLayerRow, kRainbowGeometryRow);
    MP_MT_RunEffectTable(MP_calcPowerTableTask, table.data(), kRainbowBrightnessExponent, MP_UI_GetThreadCount());
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    if (frame.mixNeeded()) {
        using Chunk = float[3][MP_MixChunk::kSize];
        MP_RunEffectMixedChunks(
            frame, source, destination,
            [&bow, width](int x0, int y, const Chunk &in, Chunk &out, int count) {
                for (int c = 0; c < 3; ++c)
                    std::copy(in[c], in[c] + count, out[c]);
                const RainbowSpan span = rainbowSpan(bow, y, width);
                const float fy = float(y);
                for (int x = std::max(x0, span.first), end = std::min(x0 + count, span.end); x < end; ++x) {
                    float tint[3], w;
                    if (!rainbowLight(bow, float(x), fy, tint, w))
                        continue;
                    const int i = x - x0;
                    for (int c = 0; c < 3; ++c)
                        out[c][i] = std::min(in[c][i] + tint[c] * w * bow.amount, 1.0f);
                }
            },
            kRainbowProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&bow, source, destination, width](int firstRow, int endRow) {
                const size_t rowValues = size_t(width) * 3;
                for (int y = firstRow; y < endRow; ++y) {
                    const uint16_t *from = source + size_t(y) * rowValues;
                    uint16_t *to = destination + size_t(y) * rowValues;
                    if (from != to)
                        std::memcpy(to, from, rowValues * sizeof(uint16_t));
                    const RainbowSpan span = rainbowSpan(bow, y, width);
                    const float fy = float(y);
                    for (int x = span.first; x < span.end; ++x) {
                        float tint[3], w;
                        if (!rainbowLight(bow, float(x), fy, tint, w))
                            continue;
                        const float scale = bow.amount * w * 65535.0f;
                        uint16_t *px = to + size_t(x) * 3;
                        for (int c = 0; c < 3; ++c)
                            px[c] = uint16_t(std::min(int(px[c]) + int(tint[c] * scale), 65535));
                    }
                }
            },
            kRainbowProgressInterval);
    }
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

int32_t MP_calcPixelPolarLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                               int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code = MP_SUCCESS;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;

    AuroraLine line{};
    line.width = width;
    line.height = height;
    line.brightness = 25.0f * MP_Clamp01(params->p[kAuroraBrightnessRow][0]);
    line.heightFactor = MP_Clamp01(params->p[kAuroraHeightRow][0]);
    line.fluctuation = 0.7f * MP_Clamp01(params->p[kAuroraFluctuationRow][0]);
    const float variant = MP_Clamp01(params->p[kAuroraVariantRow][0]);
    const float *ends = params->p[kAuroraLineRow];
    line.x1 = float(width) * MP_Clamp01(ends[0]);
    line.y1 = float(height) * MP_Clamp01(ends[1]);
    line.dx = float(width) * MP_Clamp01(ends[2]) - line.x1;
    line.dy = float(height) * MP_Clamp01(ends[3]) - line.y1;
    line.steps = std::max(1.0f, 10.0f * std::sqrt(line.dx * line.dx + line.dy * line.dy));
    for (int c = 0; c < 3; ++c)
        line.colour[c] = MP_Clamp01(params->p[kAuroraColourRow][2 + c]);

    AuroraRandom random;
    for (int i = 0; float(i) < 100.0f * variant; ++i) {
        const int r1 = random.next();
        const int r2 = random.next();
        random.state = uint32_t(r1 * 32768 + r2);
    }
    for (int i = 0; i < 9; ++i)
        line.f[i] = (float(random.next() & 0x7FFF) / 26384.0f + 1.0f) * kAuroraFrequencyScale[i];

    // The steps k = 0, 1, ... while k < L.
    const int stepCount = int(std::ceil(line.steps));
    MP_WorkBuffer stepBuffer = MP_GetWorkBuffer<AuroraStep>(size_t(stepCount));
    MP_WorkBuffer rayBuffer = MP_GetWorkBuffer<AuroraRay>(size_t(stepCount));
    MP_OperatorFrame frame(width, height, source, destination, params, kAuroraLayerRow, kAuroraGeometryRow);
    // In place, the mix needs the unchanged picture aside; with two buffers the source is it.
    const bool keepCopy = frame.mixNeeded() && source == destination;
    MP_WorkBuffer copyBuffer;
    if (keepCopy)
        copyBuffer = MP_GetWorkBuffer<uint16_t>(size_t(width) * size_t(height) * 3);
    if (!stepBuffer || !rayBuffer || (keepCopy && !copyBuffer))
        return MP_OUTOFMEMORY;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    AuroraStep *steps = stepBuffer.as<AuroraStep>();
    MP_RunSinglePass(stepCount, [&line, steps](int first, int end) {
        for (int k = first; k < end; ++k)
            steps[k] = auroraStep(line, k);
    });
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    // The rows any ray can reach, and the rays drawn: only where the line advances, inside
    // the columns 1 .. width - 2, and bright enough to show.
    int rowMin = height, rowMax = 0;
    AuroraRay *rays = rayBuffer.as<AuroraRay>();
    size_t rayCount = 0;
    float lastX = line.dx > 0.0f ? -1e9f : line.dx < 0.0f ? 1e9f : 0.0f;
    for (int k = 0; k < stepCount; ++k) {
        const AuroraStep &step = steps[k];
        if (step.column >= 0 && step.column < width) {
            rowMin = std::min(rowMin, step.top);
            rowMax = std::max(rowMax, step.top + step.rows);
        }
        const bool advances =
            (line.dx > 0.0f && step.x > lastX) || (line.dx < 0.0f && step.x < lastX) || line.dx == 0.0f;
        if (!advances || step.column < 1 || step.column > width - 2)
            continue;
        lastX = step.x;
        if (!(step.envelope * line.brightness > 0.05f))
            continue;
        AuroraRay &ray = rays[rayCount++];
        ray.column = step.column;
        ray.top = step.top;
        ray.rows = step.rows;
        const float frac = step.x - float(step.column);
        for (int c = 0; c < 3; ++c) {
            const float amplitude = line.colour[c] * line.brightness * step.envelope * 256.0f;
            ray.left[c] = int((1.0f - frac) * amplitude);
            ray.right[c] = int(frac * amplitude);
        }
    }
    rowMin = std::max(rowMin, 0);
    rowMax = std::min(rowMax, height);

    // The rays add into the destination, which must hold the picture first.
    if (keepCopy)
        auroraCopyImage(source, copyBuffer.as<uint16_t>(), width, height);
    else if (source != destination)
        auroraCopyImage(source, destination, width, height);
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    if (rowMax > rowMin && rayCount > 0) {
        MP_RunQueuedPass(rowMax - rowMin, [=](int firstRow, int endRow) {
            auroraDrawRows(rays, rayCount, destination, width, rowMin + firstRow, rowMin + endRow);
        });
        if (MP_UI_GetAbort() != 0)
            return MP_ABORTED;
    }

    if (frame.mixNeeded())
        MP_MT_EffectBlend(width, height, keepCopy ? copyBuffer.as<uint16_t>() : source, destination, destination,
                          frame.layerMode(), frame.opacity(), params);
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}
