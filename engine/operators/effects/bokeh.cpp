#include "operators/effects/bokeh.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/polar_transform.h"
#include "core/resample.h"
#include "core/samplers.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kBokehTypeRow = 0, kBokehBlurRow = 1, kBokehAngleRow = 2, kBokehGlowRow = 3, kBokehSaturationRow = 4,
              kBokehPrecisionRow = 5, kBokehLayerRow = 6, kBokehGeometryRow = 7;

// Neighbouring working pixels whose stamps are summed together, one vector lane each.
constexpr int kBokehBlock = 8;
typedef float BokehLanes __attribute__((vector_size(4 * kBokehBlock)));

enum class BokehKind { Blur, Light };

// The slider values of one run, each held to its range (a preset may hold anything).
struct BokehSettings {
    int slot = 0;
    float q = 0.0f;    // working scale
    int workWidth = 0; // W' and H'
    int workHeight = 0;
    float stampScale = 0.0f; // rs: stamp size per aperture column
    float saturation = 0.0f; // b
    float glow = 0.0f;       // "Leuchten", 0..1
    int layerMode = 0;
    float opacity = 1.0f;

    BokehSettings(int width, int height, const MP_Params *params, BokehKind kind)
    {
        const auto slider = [params](int row) { return MP_Clamp01(params->p[row][0]); };
        slot =
            kind == BokehKind::Blur
                ? MP_BOKEH_FIRST_SLOT + int(slider(kBokehTypeRow) * float(MP_BOKEH_SLOT_COUNT - 1) + 0.05f)
                : MP_LIGHT_BOKEH_FIRST_SLOT + int(slider(kBokehTypeRow) * float(MP_LIGHT_BOKEH_SLOT_COUNT - 1) + 0.05f);
        q = MP_ClampF(slider(kBokehPrecisionRow) * 0.2f + 0.3f, 0.01f, 1.0f);
        // Pictures of three pixels or fewer a side still get a working pixel: the blur
        // then spreads over all of them.
        workWidth = std::max(1, int(float(width) * q));
        workHeight = std::max(1, int(float(height) * q));
        stampScale = slider(kBokehBlurRow) * MP_Clamp01(params->previewscalingfactor) * 5.0f * q;
        saturation = (1.0f - slider(kBokehSaturationRow)) * 2.0f - 1.0f;
        glow = slider(kBokehGlowRow);
        MP_GetLayerSettings(params, kBokehLayerRow, &layerMode, &opacity);
    }

    bool mixNeeded(const MP_Params *params) const
    {
        return layerMode > 0 || opacity < 1.0f || params->geometry_needed != 0;
    }
};

// The aperture of one run: its mask rows and, per row, the columns its shape spans.
struct BokehAperture {
    MP_WorkBuffer mask;   // width x height bytes
    MP_WorkBuffer bounds; // first[height], then last[height]
    int width = 0;
    int height = 0;

    const uint8_t *row(int v) const { return mask.as<uint8_t>() + size_t(v) * size_t(width); }
    int first(int v) const { return bounds.as<int32_t>()[v]; }
    int last(int v) const { return bounds.as<int32_t>()[height + v]; }
};

// The weighted working image, one plane per value so that the stamps of neighbouring
// pixels are read as vectors: the highlight weight and the raw channel values.
struct BokehPlanes {
    const float *weight;
    const float *red;
    const float *green;
    const float *blue;
    int width;
    int height;
};

struct BokehSums {
    float weight = 0.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
};

// The 16.16 steps through the aperture for a stamp of n working pixels.
struct BokehSteps {
    float sx, sy;
    int64_t m, inverse; // M and Q

    BokehSteps(const BokehAperture &aperture, int n)
    {
        sx = float(aperture.width) * (1.0f / float(n));
        sy = float(aperture.height) * (1.0f / float(n));
        m = int64_t(int(sx * 65536.0f));
        inverse = m > 0 ? int64_t(2147483648LL) / m : 0;
    }
};

// The columns of stamp row i that meet the aperture, for stamp columns j0 .. jE - 1:
// c0 .. c1 - 1, the texture column of c being (a x 65536 + (c - c0) x M) >> 16. False for
// a row without aperture.
struct BokehRowSpan {
    int v, c0, c1, a;
};
inline bool bokehRowSpan(const BokehAperture &aperture, const BokehSteps &steps, int i, int j0, int jE, int origin,
                         int end, BokehRowSpan &span)
{
    span.v = std::min(int(float(i) * steps.sy), aperture.height - 1);
    const int first = aperture.first(span.v);
    if (first >= aperture.width)
        return false;
    const int last = aperture.last(span.v);
    span.c0 = j0;
    span.a = origin;
    if (origin < first) {
        span.c0 = int(((int64_t(first - origin) * steps.inverse) >> 15) + j0);
        span.a = int(float(span.c0) * steps.sx);
    }
    span.c1 = last < end ? jE - int((steps.inverse * int64_t(end - last)) >> 15) : jE;
    return true;
}

inline int bokehTextureColumn(const BokehRowSpan &span, const BokehSteps &steps, int c, int texWidth)
{
    return std::min(int((int64_t(span.a) * 65536 + int64_t(c - span.c0) * steps.m) >> 16), texWidth - 1);
}

// The sums of the stamp of size n centred (at n >> 1) on working pixel (x, y), clipped
// to the working image.
BokehSums bokehStampSums(const BokehPlanes &planes, const BokehAperture &aperture, int x, int y, int n)
{
    BokehSums s;
    const int hs = n >> 1;
    const int j0 = std::max(0, hs - x), jE = std::min(n, planes.width - x + hs);
    const int i0 = std::max(0, hs - y), iE = std::min(n, planes.height - y + hs);
    const BokehSteps steps(aperture, n);
    if (steps.m <= 0)
        return s;
    const int origin = int(float(j0) * steps.sx), end = int(float(jE) * steps.sx);
    for (int i = i0; i < iE; ++i) {
        BokehRowSpan span;
        if (!bokehRowSpan(aperture, steps, i, j0, jE, origin, end, span))
            continue;
        const uint8_t *maskRow = aperture.row(span.v);
        const size_t rowStart = size_t(y - hs + i) * size_t(planes.width) + size_t(x - hs);
        for (int c = span.c0; c < span.c1; ++c) {
            const size_t at = rowStart + size_t(c);
            const float w = float(maskRow[bokehTextureColumn(span, steps, c, aperture.width)]) * planes.weight[at];
            s.weight += w;
            s.red += w * planes.red[at];
            s.green += w * planes.green[at];
            s.blue += w * planes.blue[at];
        }
    }
    return s;
}

// The stamp of one size for the pixels whose stamp lies inside the working image, where
// every row's columns and mask values are the same: worked out once per run.
struct BokehStamp {
    struct Row {
        int i, c0, c1;
        size_t offset; // of column 0 in the weights
    };
    int n = 0;
    int rowCount = 0;
    MP_WorkBuffer rows;
    MP_WorkBuffer weights; // n x n mask values as floats

    // False when the tables cannot be had; n < 1 builds nothing.
    bool build(const BokehAperture &aperture, int size)
    {
        n = size;
        rowCount = 0;
        if (n < 1)
            return true;
        rows = MP_GetWorkBuffer<Row>(size_t(n));
        weights = MP_GetWorkBuffer<float>(size_t(n) * size_t(n));
        if (!rows || !weights)
            return false;
        const BokehSteps steps(aperture, n);
        if (steps.m <= 0)
            return true;
        const int end = int(float(n) * steps.sx);
        Row *out = rows.as<Row>();
        float *values = weights.as<float>();
        for (int i = 0; i < n; ++i) {
            BokehRowSpan span;
            if (!bokehRowSpan(aperture, steps, i, 0, n, 0, end, span) || span.c0 >= span.c1)
                continue;
            const size_t offset = size_t(rowCount) * size_t(n);
            const uint8_t *maskRow = aperture.row(span.v);
            for (int c = span.c0; c < span.c1; ++c)
                values[offset + size_t(c)] = float(maskRow[bokehTextureColumn(span, steps, c, aperture.width)]);
            out[rowCount++] = {i, span.c0, span.c1, offset};
        }
        return true;
    }

    // Whether the stamps of pixels x .. x + count - 1 of row y lie inside the image.
    bool inside(const BokehPlanes &planes, int x, int y, int count) const
    {
        const int hs = n >> 1;
        return n >= 1 && x >= hs && x + count - 1 <= planes.width + hs - n && y >= hs && y <= planes.height + hs - n;
    }

    // The sums of pixel x of row y (inside), added in the order of the clipped walk, so
    // that they equal bokehStampSums.
    BokehSums sums(const BokehPlanes &planes, int x, int y) const
    {
        BokehSums s;
        const int hs = n >> 1;
        const Row *row = rows.as<const Row>();
        const float *values = weights.as<const float>();
        for (int r = 0; r < rowCount; ++r) {
            const size_t rowStart = size_t(y - hs + row[r].i) * size_t(planes.width) + size_t(x - hs);
            const float *mask = values + row[r].offset;
            for (int c = row[r].c0; c < row[r].c1; ++c) {
                const size_t at = rowStart + size_t(c);
                const float w = mask[c] * planes.weight[at];
                s.weight += w;
                s.red += w * planes.red[at];
                s.green += w * planes.green[at];
                s.blue += w * planes.blue[at];
            }
        }
        return s;
    }

    // The same for pixels x .. x + kBokehBlock - 1, one lane each: every lane adds in the
    // order of the single pixel's walk.
    void blockSums(const BokehPlanes &planes, int x, int y, BokehSums (&out)[kBokehBlock]) const
    {
        BokehLanes weight = {}, red = {}, green = {}, blue = {};
        const int hs = n >> 1;
        const Row *row = rows.as<const Row>();
        const float *values = weights.as<const float>();
        for (int r = 0; r < rowCount; ++r) {
            const size_t rowStart = size_t(y - hs + row[r].i) * size_t(planes.width) + size_t(x - hs);
            const float *h = planes.weight + rowStart;
            const float *cr = planes.red + rowStart;
            const float *cg = planes.green + rowStart;
            const float *cb = planes.blue + rowStart;
            const float *mask = values + row[r].offset;
            for (int c = row[r].c0; c < row[r].c1; ++c) {
                BokehLanes lanes[4];
                std::memcpy(&lanes[0], h + c, sizeof(BokehLanes));
                std::memcpy(&lanes[1], cr + c, sizeof(BokehLanes));
                std::memcpy(&lanes[2], cg + c, sizeof(BokehLanes));
                std::memcpy(&lanes[3], cb + c, sizeof(BokehLanes));
                const BokehLanes w = mask[c] * lanes[0];
                weight += w;
                red += w * lanes[1];
                green += w * lanes[2];
                blue += w * lanes[3];
            }
        }
        for (int k = 0; k < kBokehBlock; ++k)
            out[k] = {weight[k], red[k], green[k], blue[k]};
    }
};

// Everything a run's blur stage reads.
struct BokehBlurRun {
    BokehPlanes planes;
    const BokehAperture *aperture;
    const BokehStamp *stamp;
    const uint16_t *working;
    uint16_t *blurred;
    const MP_Params *params;
    float stampScale;

    BokehSums sumsAt(int x, int y, int n) const
    {
        if (n == stamp->n && stamp->inside(planes, x, y, 1)) {
            return stamp->sums(planes, x, y);
        }
        return bokehStampSums(planes, *aperture, x, y, n);
    }

    // Rows of the blur worker: the stamp shrinks with the square of the geometry opacity f
    // and is kept even; the result fades towards the working pixel by f.
    void blurRows(int firstRow, int endRow) const
    {
        const int width = planes.width;
        const bool geometry = params->geometry_needed != 0;
        const MP_GeometryTables *tables = geometry ? MP_CalcGeometryTables() : nullptr;
        const float texWidth = float(aperture->width);
        for (int y = firstRow; y < endRow; ++y) {
            for (int x = 0; x < width;) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                if (!geometry && x + kBokehBlock <= width && stamp->inside(planes, x, y, kBokehBlock)) {
                    BokehSums block[kBokehBlock];
                    stamp->blockSums(planes, x, y, block);
                    for (int k = 0; k < kBokehBlock; ++k)
                        storeBlurred(at + size_t(k), block[k], 1.0f);
                    x += kBokehBlock;
                    continue;
                }
                const float f = geometry ? MP_calcGeometryMethodOpacity(tables, x, y, params) : 1.0f;
                const int n = int(texWidth * f * f * stampScale) & ~1;
                if (n < 2)
                    std::copy_n(working + 3 * at, 3, blurred + 3 * at);
                else
                    storeBlurred(at, sumsAt(x, y, n), f);
                ++x;
            }
        }
    }

    void storeBlurred(size_t at, const BokehSums &s, float f) const
    {
        const uint16_t *px = working + 3 * at;
        const float sums[3] = {s.red, s.green, s.blue};
        const float scale = MP_INV_65535 / s.weight;
        for (int c = 0; c < 3; ++c) {
            const float own = float(px[c]) * MP_INV_65535;
            float v = s.weight > 0.0f ? sums[c] * scale : own;
            if (f < 1.0f)
                v = (1.0f - f) * own + f * v;
            // A weighted mean stays in range; the cap only guards the rounding.
            blurred[3 * at + size_t(c)] = uint16_t(std::min(int(v * 65535.0f), 65535));
        }
    }

    // Rows of the light bokeh's direct blur worker: the whole stamp, odd sizes too, the
    // mean in raw units.
    void directRows(int firstRow, int endRow) const
    {
        const int width = planes.width;
        const int n = stamp->n;
        for (int y = firstRow; y < endRow; ++y) {
            for (int x = 0; x < width;) {
                const size_t at = size_t(y) * size_t(width) + size_t(x);
                if (x + kBokehBlock <= width && stamp->inside(planes, x, y, kBokehBlock)) {
                    BokehSums block[kBokehBlock];
                    stamp->blockSums(planes, x, y, block);
                    for (int k = 0; k < kBokehBlock; ++k)
                        storeRaw(at + size_t(k), block[k]);
                    x += kBokehBlock;
                    continue;
                }
                if (n < 1)
                    std::copy_n(working + 3 * at, 3, blurred + 3 * at);
                else
                    storeRaw(at, sumsAt(x, y, n));
                ++x;
            }
        }
    }

    void storeRaw(size_t at, const BokehSums &s) const
    {
        if (!(s.weight > 0.0f)) {
            std::copy_n(working + 3 * at, 3, blurred + 3 * at);
            return;
        }
        const float inverse = 1.0f / s.weight;
        const float sums[3] = {s.red, s.green, s.blue};
        for (int c = 0; c < 3; ++c)
            blurred[3 * at + size_t(c)] = uint16_t(std::clamp(int(sums[c] * inverse), 0, 65535));
    }
};

// The bilinear enlargement of the blurred working image: pixel (x, y) samples it at
// (x W' / width, y H' / height) with the clamped taps and 14-bit weights of
// MP_tex2D16intBilinear, worked out once per column and once per row.
struct BokehTap {
    size_t first, second; // values before the two source columns (rows: the two rows)
    int weight;           // of the second, in 1/16384
};
// The tap of `position` along a side of `count` values, `stride` values apart.
inline BokehTap bokehTap(float position, int count, size_t stride)
{
    const mp_sampler::Taps t = mp_sampler::clampTaps<false>(position, 0.0f, count, 1);
    return {size_t(t.o00 / 3) * stride, size_t(t.o10 / 3) * stride, t.wx};
}
struct BokehSampler {
    const uint16_t *image;
    const BokehTap *columns;
    const BokehTap *rows;

    void sample(int x, int y, float (&out)[3]) const
    {
        const BokehTap &cx = columns[x], &cy = rows[y];
        const uint16_t *top = image + cy.first, *bottom = image + cy.second;
        for (int c = 0; c < 3; ++c) {
            const int a = (int(top[cx.first + c]) * (16384 - cy.weight) + int(bottom[cx.first + c]) * cy.weight) >> 14;
            const int b =
                (int(top[cx.second + c]) * (16384 - cy.weight) + int(bottom[cx.second + c]) * cy.weight) >> 14;
            out[c] = float((a * (16384 - cx.weight) + b * cx.weight) >> 14) * MP_SAMPLER_K;
        }
    }
};

// The buffers of one run.
struct BokehBuffers {
    MP_WorkBuffer turned, planes, working, blurred, luminance, tables, built, taps;
};

// Copies the source to the destination when they differ: the image passes through.
int32_t bokehPassThrough(int width, int height, const uint16_t *source, uint16_t *destination)
{
    if (source != destination)
        std::memmove(destination, source, size_t(width) * size_t(height) * 3 * sizeof(uint16_t));
    return MP_SUCCESS;
}

int32_t runBokeh(BokehKind kind, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                 MP_Params *params)
{
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    // While the engine aborts no band runs: nothing here may be taken for a result.
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    const BokehSettings settings(width, height, params, kind);

    // The aperture picture, checked against the layout read below: RGB48, rows packed.
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(settings.slot);
    if (!slot || slot->width < 0 || slot->height < 0)
        return MP_OUTOFMEMORY;
    if (slot->width == 0 || slot->height == 0)
        return bokehPassThrough(width, height, source, destination);
    if (!slot->pixels)
        return MP_OUTOFMEMORY;
    if (slot->channels != 6 || slot->width > MP_APERTURE_MAX_SIDE || slot->height > MP_APERTURE_MAX_SIDE)
        return MP_BADSIZE;

    BokehAperture aperture;
    aperture.width = slot->width;
    aperture.height = slot->height;
    const size_t texturePixels = size_t(aperture.width) * size_t(aperture.height);
    const size_t work = size_t(settings.workWidth) * size_t(settings.workHeight);
    const size_t pixels = size_t(width) * size_t(height);
    const int tableCount = kind == BokehKind::Blur ? 1 : 3;
    BokehBuffers buffers;
    buffers.turned = MP_GetWorkBuffer<uint16_t>(texturePixels * 3);
    aperture.mask = MP_GetWorkBuffer<uint8_t>(texturePixels);
    aperture.bounds = MP_GetWorkBuffer<int32_t>(size_t(aperture.height) * 2);
    buffers.planes = MP_GetWorkBuffer<float>(work * 4);
    buffers.working = MP_GetWorkBuffer<uint16_t>(work * 3);
    buffers.blurred = MP_GetWorkBuffer<uint16_t>(work * 3);
    buffers.luminance = MP_GetWorkBuffer<uint16_t>(work);
    buffers.tables = MP_GetWorkBuffer<float>(size_t(tableCount) * MP_TONE_TABLE_SIZE);
    buffers.built = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    buffers.taps = MP_GetWorkBuffer<BokehTap>(size_t(width) + size_t(height));
    if (!buffers.turned || !aperture.mask || !aperture.bounds || !buffers.planes || !buffers.working ||
        !buffers.blurred || !buffers.luminance || !buffers.tables || !buffers.built || !buffers.taps)
        return MP_OUTOFMEMORY;

    // The aperture turned by "Winkel" (a full turn over the slider, 0.0166 turn offset).
    const float rotation = 1.0f - MP_Clamp01(params->p[kBokehAngleRow][0]) - 0.0166f;
    const int turnedResult =
        MP_MT_TransformPolar(aperture.width, aperture.height, reinterpret_cast<const uint16_t *>(slot->pixels),
                             buffers.turned.as<uint16_t>(), rotation, 0.0f, 0.0f, 0.5f, 0.5f, 0);
    if (turnedResult != MP_SUCCESS)
        return turnedResult;
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;
    int32_t *bounds = aperture.bounds.as<int32_t>();
    if (!MP_BokehApertureMask(buffers.turned.as<uint16_t>(), aperture.mask.as<uint8_t>(), bounds,
                              bounds + aperture.height, aperture.width, aperture.height))
        return bokehPassThrough(width, height, source, destination);

    const int workWidth = settings.workWidth, workHeight = settings.workHeight;
    uint16_t *working = buffers.working.as<uint16_t>();
    MP_MT_ResampleRGB16(float(workWidth), float(workHeight), float(workWidth), float(width), float(height), 0.0f, 0.0f,
                        float(width), float(height), source, working);

    // Highlight weight (table 0) and, for the light bokeh, the light curve (1) and the
    // darkening curve (2). 0^0 is 1.
    float *tables = buffers.tables.as<float>();
    const float glow = settings.glow;
    const float exponents[3] = {kind == BokehKind::Blur ? 2.0f * glow : 8.0f * glow, 9.0f * glow + 1.0f,
                                1.5f * glow + 1.0f};
    const int threads = MP_UI_GetThreadCount();
    MP_RunTableSlices(kind == BokehKind::Blur ? threads : std::min(16, threads), [&](int first, int end) {
        for (int t = 0; t < tableCount; ++t)
            for (int i = first; i < end; ++i)
                tables[size_t(t) * MP_TONE_TABLE_SIZE + size_t(i)] = std::pow(float(i) * MP_INV_65535, exponents[t]);
    });

    // The geometry row is prepared for the working image now and for the full image
    // later; a preparation rewrites the row, so the second one starts from a copy.
    float geometryRow[MP_MAX_PARAMETERSETS];
    std::copy_n(params->p[kBokehGeometryRow], MP_MAX_PARAMETERSETS, geometryRow);
    MP_PrepareGeometrySets(workWidth, workHeight, kBokehGeometryRow, params);

    uint16_t *luminance = buffers.luminance.as<uint16_t>();
    MP_FillLuminancePlane(workWidth, workHeight, working, luminance, params, MP_BandsPerThread * threads);
    float *weight = buffers.planes.as<float>();
    float *red = weight + work, *green = red + work, *blue = green + work;
    const MP_Table16<float> &highlight = MP_AsTable16(tables);
    MP_RunSinglePass(workHeight, [&](int firstRow, int endRow) {
        const size_t end = size_t(endRow) * size_t(workWidth);
        for (size_t i = size_t(firstRow) * size_t(workWidth); i < end; ++i) {
            red[i] = float(working[3 * i]);
            green[i] = float(working[3 * i + 1]);
            blue[i] = float(working[3 * i + 2]);
            weight[i] = highlight[luminance[i]];
        }
    });

    // The stamp of every pixel without geometry: the direct light worker keeps odd sizes.
    const bool direct = kind == BokehKind::Light && !settings.mixNeeded(params);
    const int fullSize = int(float(aperture.width) * settings.stampScale);
    BokehStamp stamp;
    if (!stamp.build(aperture, direct ? fullSize : (fullSize & ~1))) {
        std::copy_n(geometryRow, MP_MAX_PARAMETERSETS, params->p[kBokehGeometryRow]);
        return MP_OUTOFMEMORY;
    }
    const BokehBlurRun blur{{weight, red, green, blue, workWidth, workHeight},
                            &aperture,
                            &stamp,
                            working,
                            buffers.blurred.as<uint16_t>(),
                            params,
                            settings.stampScale};
    if (direct)
        MP_RunRowPasses(workHeight, 1, [&](int firstRow, int endRow) { blur.directRows(firstRow, endRow); });
    else
        MP_RunRowPasses(workHeight, 1, [&](int firstRow, int endRow) { blur.blurRows(firstRow, endRow); });

    std::copy_n(geometryRow, MP_MAX_PARAMETERSETS, params->p[kBokehGeometryRow]);
    if (MP_UI_GetAbort() != 0)
        return MP_ABORTED;

    // The final stage over the full image, into a copy: the destination is written only
    // when every band of it was.
    uint16_t *built = buffers.built.as<uint16_t>();
    MP_OperatorFrame frame(width, height, source, built, params, kBokehLayerRow, kBokehGeometryRow);
    const uint16_t *blurred = buffers.blurred.as<uint16_t>();
    BokehTap *columnTaps = buffers.taps.as<BokehTap>();
    BokehTap *rowTaps = columnTaps + width;
    const float columnScale = float(workWidth) / float(width);
    for (int x = 0; x < width; ++x)
        columnTaps[x] = bokehTap(float(x) * columnScale, workWidth, 3);
    for (int y = 0; y < height; ++y)
        rowTaps[y] = bokehTap(float(y) * float(workHeight) / float(height), workHeight, size_t(workWidth) * 3);
    const BokehSampler sampler{blurred, columnTaps, rowTaps};
    const float b = settings.saturation;
    const float keep = 1.0f - b;
    // The blurred colour at pixel (x, y), moved to its grey by b.
    const auto bokehColour = [=](int x, int y, float(&h)[3]) {
        float a[3];
        sampler.sample(x, y, a);
        const float m = (a[0] + a[1] + a[2]) * 0.3333f * b;
        for (int c = 0; c < 3; ++c)
            h[c] = keep * a[c] + m;
    };
    const bool geometry = params->geometry_needed != 0;
    const MP_GeometryTables *geometryTables = geometry ? MP_CalcGeometryTables() : nullptr;
    const MP_Params *record = params;
    const auto opacityAt = [=](int x, int y) {
        return geometry ? MP_calcGeometryMethodOpacity(geometryTables, x, y, record) : 1.0f;
    };

    if (kind == BokehKind::Blur) {
        if (frame.mixNeeded()) {
            frame.runMixed(
                [=](int x, int y, const uint16_t *px) {
                    float e[3];
                    bokehColour(x, y, e);
                    const float opacity = opacityAt(x, y);
                    const MP_Color s = MP_ColorFromRGB16(px);
                    const float own[3] = {s.r, s.g, s.b};
                    for (int c = 0; c < 3; ++c)
                        e[c] = opacity * e[c] + (1.0f - opacity) * own[c];
                    return MP_Color{e[0], e[1], e[2]};
                },
                1);
        } else {
            frame.runRows(
                [=](int firstRow, int endRow) {
                    for (int y = firstRow; y < endRow; ++y)
                        for (int x = 0; x < width; ++x) {
                            float e[3];
                            bokehColour(x, y, e);
                            uint16_t *out = built + (size_t(y) * size_t(width) + size_t(x)) * 3;
                            for (int c = 0; c < 3; ++c)
                                out[c] = MP_StoreUnit(e[c]);
                        }
                },
                1);
        }
    } else {
        const float *light = tables + MP_TONE_TABLE_SIZE;
        const float *dark = tables + 2 * MP_TONE_TABLE_SIZE;
        const float strength = glow;
        // The blurred light added onto the darkened value A by the light curve B.
        const auto lit = [=](float h, float a, float bright) {
            return (1.0f - strength) * a + strength * (h + h * bright + (1.0f - h) * a);
        };
        if (frame.mixNeeded()) {
            frame.runMixed(
                [=](int x, int y, const uint16_t *px) {
                    float h[3];
                    bokehColour(x, y, h);
                    const float opacity = opacityAt(x, y);
                    const MP_Color s = MP_ColorFromRGB16(px);
                    const float own[3] = {s.r, s.g, s.b};
                    float e[3];
                    for (int c = 0; c < 3; ++c) {
                        const int v = MP_ToneIndex(own[c]);
                        const float a = dark[v];
                        const float p = (1.0f - opacity) * a + opacity * h[c];
                        e[c] = std::min(lit(p, a, light[v]), 1.0f);
                    }
                    return MP_Color{e[0], e[1], e[2]};
                },
                1);
        } else {
            frame.runRows(
                [=](int firstRow, int endRow) {
                    for (int y = firstRow; y < endRow; ++y)
                        for (int x = 0; x < width; ++x) {
                            float h[3];
                            bokehColour(x, y, h);
                            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
                            for (int c = 0; c < 3; ++c) {
                                const uint16_t v = source[at + size_t(c)];
                                built[at + size_t(c)] = MP_StoreUnit(lit(h[c], dark[v], light[v]));
                            }
                        }
                },
                1);
        }
    }
    return MP_CopyBuiltResult(destination, built, pixels);
}

} // namespace

bool MP_BokehApertureMask(const uint16_t *turned, uint8_t *mask, int32_t *first, int32_t *last, int texWidth,
                          int texHeight)
{
    bool any = false;
    for (int r = 0; r < texHeight; ++r) {
        const uint16_t *from = turned + size_t(texHeight - 1 - r) * size_t(texWidth) * 3;
        uint8_t *row = mask + size_t(r) * size_t(texWidth);
        int lowest = texWidth, highest = 0;
        for (int c = 0; c < texWidth; ++c) {
            row[c] = uint8_t(from[size_t(texWidth - 1 - c) * 3 + 1] >> 8);
            if (row[c] > 8) {
                lowest = std::min(lowest, c);
                highest = c;
            }
        }
        first[r] = lowest;
        last[r] = highest;
        any = any || lowest < texWidth;
    }
    return any;
}

int32_t MP_calcPixelBokehBlur(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                              MP_Params *params)
{
    return runBokeh(BokehKind::Blur, width, height, source, destination, params);
}

int32_t MP_calcPixelBokehLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    return runBokeh(BokehKind::Light, width, height, source, destination, params);
}
