#include "operators/detail/edge_enhancers.h"

#include "core/color_math.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/neighbourhood_weights.h"
#include "operators/detail/superquadric_walk.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace
{

enum class EdgeKind { Enhance, Colour, Artwork };

// The spatial weight table reaches 500 columns to each side: a kernel of reach 500 has a
// centre row 501 wide, whose outermost columns the walk leaves out.
constexpr int kEdgeMaxReach = 500;
// A difference table holds 2^17 entries, the difference d = neighbour - centre at 65536 + d.
constexpr int kEdgeDiffSize = 2 * 65536;

struct EdgeReach {
    int reach, step;
};

// A slider's fraction held to 0..1 (NaN to 0): a preset value outside it would turn the
// exponents negative and the tables infinite.
float edgeFraction(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

EdgeReach edgeReachOf(const MP_Params *params)
{
    const MP_SteppedReach stepped = MP_StepReach(MP_SliderReach(params, 0, 500.0f, float(kEdgeMaxReach)), params);
    return {stepped.reach, stepped.step};
}

// The per-pixel work of the three operators over the tables of one run.
struct EdgeEffect {
    EdgeKind kind;
    MP_SuperquadricWalk around;
    const float *diffA, *diffB; // centres: entry d for d = neighbour - centre
    const float *curve;         // masking curve (Enhance) or hue closeness (Colour)
    float macro, micro;         // Makrodetail D and Mikrodetail m
    float target[3];            // unit target colour (Colour)

    // The effect colour e of pixel (x, y) with source colour c.
    MP_Color colour(int x, int y, const MP_Color &c) const
    {
        const int centre = around.luminance[size_t(y) * size_t(around.width) + size_t(x)];
        const float length = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
        float k = 1.0f;
        switch (kind) {
        case EdgeKind::Enhance: {
            float sum = 0.0f, weighted = 0.0f;
            auto visit = [&](size_t, int neighbour, float spatialWeight) {
                const int d = neighbour - centre;
                const float w = spatialWeight * diffB[d];
                sum += w;
                weighted += w * diffA[d];
            };
            around.walk(x, y, visit);
            const float l = sum > 0.0f ? weighted / sum : 0.0f;
            const float f =
                ((5.0f * l / (length + 0.001f) + 1.0f) * micro + (1.3f * l + 1.0f) * (1.0f - micro)) * macro +
                (1.0f - macro);
            const float v = curve[centre];
            k = f * v + (1.0f - v);
            break;
        }
        case EdgeKind::Colour: {
            const float inverse = 1.0f / (length + 0.001f);
            const float delta = std::fabs(target[0] - c.r * inverse) + std::fabs(target[1] - c.g * inverse) +
                                std::fabs(target[2] - c.b * inverse);
            const int index = std::clamp(int((1.0f - delta * 0.333333f) * 65535.0f), 0, 65535);
            const float t = (curve[index] - 0.1f) / 0.9f;
            if (!(t > 0.0f))
                return c;
            // The sum starts above 0: it never divides by zero.
            float sum = 0.0001f, weighted = 0.0f;
            auto visit = [&](size_t, int neighbour, float spatialWeight) {
                const int d = neighbour - centre;
                const float w = spatialWeight * diffA[d];
                sum += w;
                weighted += w * diffB[d];
            };
            around.walk(x, y, visit);
            const float l = weighted / sum;
            k = ((l + 1.0f) * (1.0f - micro) + (5.0f * l * inverse + 1.0f) * micro) * t + (1.0f - t);
            break;
        }
        case EdgeKind::Artwork: {
            float sum = 0.0f, moment = 0.0f;
            auto meanVisit = [&](size_t, int neighbour, float spatialWeight) {
                const float w = spatialWeight * diffA[neighbour - centre];
                sum += w;
                moment += float(neighbour) * w;
            };
            around.walk(x, y, meanVisit);
            if (!(sum > 0.0f))
                return c;
            // A weighted mean of 16-bit values; held to them against rounding.
            const int mean = std::clamp(int(((moment * MP_INV_65535) / sum) * 65535.0f), 0, 65535);
            float sum2 = 0.0f, weighted = 0.0f;
            auto visit = [&](size_t, int neighbour, float spatialWeight) {
                const int d = neighbour - mean;
                const float w = spatialWeight * diffA[d];
                sum2 += w;
                weighted += w * diffB[d];
            };
            around.walk(x, y, visit);
            k = sum2 > 0.0f ? weighted / sum2 + 1.0f : 1.0f;
            break;
        }
        }
        return {c.r * k, c.g * k, c.b * k};
    }
};

int32_t runEdgeEnhancer(EdgeKind kind, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                        MP_Params *params)
{
    const bool enhance = kind == EdgeKind::Enhance;
    const int layerRow = kind == EdgeKind::Artwork ? 2 : 4;
    const int geometryRow = kind == EdgeKind::Artwork ? 3 : 5;
    const EdgeReach reach = edgeReachOf(params);
    const int threads = MP_UI_GetThreadCount();
    const int pieces = enhance ? std::min(16, threads) : threads;
    // The widest row the kernel shape visits can pass the reach (odd half-widths, a reach
    // cut to the loop step); the table stops at 500 columns.
    const int16_t *halfWidths = params->lx + MP_MAX_KERNEL_HEIGHT;
    const int columnReach = std::clamp(std::max(reach.reach, int(params->lx_max)), reach.reach, kEdgeMaxReach);
    const int spatialStride = 2 * columnReach + 1;

    const size_t pixels = std::max<size_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 1);
    const MP_WorkBuffer luminance = MP_GetWorkBuffer<uint16_t>(pixels);
    const MP_WorkBuffer spatial = MP_GetWorkBuffer<float>(size_t(2 * reach.reach + 1) * size_t(spatialStride));
    std::vector<float> tables;
    try {
        tables.resize(2 * size_t(kEdgeDiffSize) + MP_TONE_TABLE_SIZE);
    } catch (const std::bad_alloc &) {
        return MP_OUTOFMEMORY;
    }
    if (!luminance || !spatial)
        return MP_OUTOFMEMORY;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    MP_OperatorFrame frame(width, height, source, destination, params, layerRow, geometryRow);

    MP_FillLuminancePlane(width, height, source, luminance.as<uint16_t>(), params, enhance ? threads : MP_BandsPerThread * threads);

    const float r = float(reach.reach);
    const float scale = kind == EdgeKind::Artwork ? 1.0f / (r * r) : 65535.0f / (2.0f * r * r);
    float *spatialCentre = spatial.as<float>() + size_t(reach.reach) * size_t(spatialStride) + size_t(columnReach);
    MP_RunBandPass(2 * reach.reach + 1, pieces, [&](int firstRow, int endRow) {
        for (int dy = firstRow - reach.reach; dy < endRow - reach.reach; ++dy) {
            float *row = spatialCentre + dy * spatialStride;
            for (int dx = -columnReach; dx <= columnReach; ++dx)
                row[dx] = MP_ExpTable[std::min(65535, int(float(dx * dx + dy * dy) * scale))];
        }
    });

    float *diffA = tables.data() + 65536;
    float *diffB = diffA + kEdgeDiffSize;
    float *curve = tables.data() + 2 * size_t(kEdgeDiffSize);
    const float detail = edgeFraction(params->p[1][0]);
    const float exponent = kind == EdgeKind::Colour ? 1.0f - 0.5f * detail : 0.5f - 0.5f * detail + 0.001f;
    const float *maskRow = params->p[3];
    MP_RunTableSlices(pieces, [=](int first, int end) {
        for (int i = first; i < end; ++i) {
            const float x = float(i) * MP_INV_65535;
            const float range = 1.0f / (x + 0.001f);
            if (enhance) {
                // Entry +d holds the signed function of -d: positive where the centre is
                // the brighter.
                const float root = std::sqrt(x);
                diffA[i] = -root;
                diffA[-i] = root;
                diffB[i] = diffB[-i] = range;
            } else {
                const float power = std::pow(x, exponent);
                diffA[i] = diffA[-i] = range;
                diffB[i] = -power;
                diffB[-i] = power;
                if (kind == EdgeKind::Colour)
                    curve[i] = std::pow(x, 24.0f);
            }
        }
        if (enhance)
            MP_cubicSplineToLUT(first, end, curve, maskRow[0], maskRow[2], maskRow[4], maskRow[6], maskRow[8],
                                maskRow[10], maskRow[1], maskRow[3], maskRow[5], maskRow[7], maskRow[9], maskRow[11]);
    });

    EdgeEffect effect{kind,
                      {luminance.as<uint16_t>(), width, height, reach.reach, reach.step, MP_UI_GetPanoramaMode() != 0,
                       halfWidths, spatialCentre, spatialStride, columnReach},
                      diffA,
                      diffB,
                      curve,
                      enhance ? detail : 0.0f,
                      edgeFraction(params->p[2][0]),
                      {0.0f, 0.0f, 0.0f}};
    if (kind == EdgeKind::Colour) {
        float colour[3] = {params->p[3][2] + 0.001f, params->p[3][3] + 0.001f, params->p[3][4] + 0.001f};
        MP_Normalize3(effect.target, colour);
    }

    if (frame.mixNeeded()) {
        frame.runMixed([&](int x, int y, const uint16_t *px) { return effect.colour(x, y, MP_ColorFromRGB16(px)); }, 1);
    } else {
        frame.runRows(
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y)
                    for (int x = 0; x < width; ++x) {
                        uint16_t *px = destination + (size_t(y) * size_t(width) + size_t(x)) * 3;
                        const MP_Color e = effect.colour(
                            x, y, MP_ColorFromRGB16(source + (size_t(y) * size_t(width) + size_t(x)) * 3));
                        px[0] = MP_StoreUnit(e.r);
                        px[1] = MP_StoreUnit(e.g);
                        px[2] = MP_StoreUnit(e.b);
                    }
            },
            1);
    }
    // Bands the abort flag kept from running left their rows of the destination unwritten.
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelEnhance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                            MP_Params *params)
{
    return runEdgeEnhancer(EdgeKind::Enhance, width, height, source, destination, params);
}

int32_t MP_calcPixelColorEnhance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    return runEdgeEnhancer(EdgeKind::Colour, width, height, source, destination, params);
}

int32_t MP_calcPixelArtworkEnhance(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                   int32_t, MP_Params *params)
{
    return runEdgeEnhancer(EdgeKind::Artwork, width, height, source, destination, params);
}
