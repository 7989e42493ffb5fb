/*
 * Prepares a tone-mapping run and supplies the per-pixel steps that are the same for each mapper.
 * prepare settles radius and loop step, obtains the planes, fills colour map, luminance, kernel
 * weights and tables in that order, and leaves pointers to them in the run's Context. The row
 * workers then work from that Context: walkRows bounds their walk, compress runs before the
 * mapper's gain and finish after it. The tables belong to the calculation, so a later prepare in
 * the same calculation refills the arrays an earlier Context points to.
 */
#include "operators/tonemapping/tone_mapping_frame.h"

#include "core/curve_tables.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/tone_curve.h"
#include "core/types.h"

#include <algorithm>
#include <atomic>

namespace
{

MP_CalcLocal<MP_TMTables> g_toneMappingTables;

} // namespace

MP_TMTables &MP_TMCalcTables()
{
    return g_toneMappingTables.ref();
}

void MP_TMReciprocalRows(int first, int end)
{
    float *reciprocal = MP_TMCalcTables().reciprocalOf();
    for (int i = first; i < end; ++i) {
        const float weight = MP_TMReciprocalWeight(float(i));
        reciprocal[i] = weight;
        // Mirrored so that a signed difference can index the table directly. Slices stay disjoint,
        // since [first, end) owns exactly its entries and their negatives; R runs from 1000 at 0
        // to about 0.999 at 65535.
        reciprocal[-i] = weight;
    }
}

void MP_TMSplineRows(int first, int end, const MP_Params *params)
{
    const float *row = params->p[5];
    // Row 5 interleaves six pairs; the call takes the six even entries first, then the six odd
    // ones.
    MP_cubicSplineToLUT(first, end, MP_TMCalcTables().spline, row[0], row[2], row[4], row[6], row[8], row[10], row[1],
                        row[3], row[5], row[7], row[9], row[11]);
}

void MP_TMTableRows(int first, int end, const MP_Params *params)
{
    MP_TMReciprocalRows(first, end);
    MP_TMSplineRows(first, end, params);
}

void MP_TMCalcLuminance(int width, int height, const uint16_t *source, uint16_t *luminance, const uint16_t *colmap,
                        const MP_Params *params)
{
    if (colmap == nullptr) {
        MP_FillLuminancePlane(width, height, source, luminance, params, MP_UI_GetThreadCount());
        return;
    }
    const size_t rowPixels = size_t(width);
    MP_RunSinglePass(height, [=](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * rowPixels, end = size_t(endRow) * rowPixels; i < end; ++i) {
            const uint16_t *px = source + 3 * i;
            const uint16_t *weight = colmap + 3 * i;
            // One product can reach about 4.29e9, too much for 32 bits. The shift divides by 32768
            // although weights count in 1/32767, so white with weights summing to 32767 gives
            // 65533.
            const int64_t sum =
                (int64_t(px[0]) * weight[0] + int64_t(px[1]) * weight[1] + int64_t(px[2]) * weight[2]) >> 15;
            // Weights may sum to more than one; without the limit the cast would wrap a bright
            // pixel to a dark value.
            luminance[i] = uint16_t(std::min<int64_t>(sum, 65535));
        }
    });
}

void MP_TMCalcKernelWeights(int r, float f)
{
    MP_NeighbourhoodJob job;
    job.reach = r;
    job.distanceScale = f;
    TaskFuncParams task{};
    task.job = &job;
    const int bands = r < 5 ? 1 : std::min(16, MP_UI_GetThreadCount());
    int previous = -r - 1;
    for (int i = 1; i <= bands; ++i) {
        // Bands are inclusive at both ends. For r = 10 and 4 bands they are -10..-5, -4..0, 1..5
        // and 6..10; the last would end at r + 1 without the limit.
        const int end = std::min(r, -r + i * (2 * r + 1) / bands);
        // Rounding can leave a band empty: with r = 5 and 16 bands, the fourth ends at -3 just
        // like the third.
        if (end <= previous)
            continue;
        task.firstRow = previous + 1;
        task.endRow = end;
        MP_MT_AddTask(MP_CalcKernelWeightRows, &task);
        previous = end;
    }
    // The tasks point to the local job, so they must finish before this function returns.
    MP_MT_WaitForTasks();
}

int MP_TMRadius(const MP_Params *params, int *step)
{
    const float reach = params->p[0][0] * 500.0f * params->previewscalingfactor * params->unit_kernel_multiplier;
    // The weight table and the kernel shape end at 500 pixels; NaN counts as 0.
    int r = reach > 0.0f ? (reach < float(MP_MAX_TM_KERNELSIZE) ? int(reach) : MP_MAX_TM_KERNELSIZE) : 0;
    // A record without a loop step would divide by zero below.
    const int s = std::max(1, MP_calcLoopstep(params->loopstep, r, params));
    // A multiple of the step makes a walk starting at -r pass through offset 0: with step 4, a
    // radius of 50 becomes 48.
    r -= r % s;
    *step = s;
    // A radius smaller than the step is cut to 0 above; prepare divides by its square, so 1 is the
    // least allowed.
    return std::max(r, 1);
}

MP_TMChoices MP_TMInPlaceChoices(const MP_Params *params)
{
    MP_TMChoices choices;
    choices.strength = params->p[1][0] + 0.001f;
    // This claims the single scratch buffer, so a mapper that adds colourPlanes or colmapInScratch
    // has to clear this flag.
    choices.luminanceInScratch = true;
    return choices;
}

namespace mp_tm
{

void walkRows(const Context &c, int y, int *first, int *last)
{
    const int r = c.radius, s = c.step;
    // Rows are clipped to the image in both modes; only columns wrap. Outside panorama mode the
    // start moves by whole steps, keeping the row grid: r = 8, step 4, y = 5 starts at -4, whereas
    // panorama mode starts at -5, on image row 0.
    if (c.panorama)
        *first = y - r < 0 ? -y : -r;
    else
        *first = y - r >= 0 ? -r : -r + (r - y + s - 1) / s * s;
    *last = y + r >= c.height - 1 ? c.height - 1 - y : r;
}

MP_Color compress(const Context &c, MP_Color colour, float l0)
{
    const float v = c.compression;
    // t rises from 0 at luminance 1 - v to 1 at full luminance: v = 0.505 and l0 = 0.8 give about
    // 0.6.
    const float t = (l0 - (1.0f - v)) / v;
    if (!(t > 0.0f))
        return colour;
    const float *power = c.power;
    const auto channel = [t, power](float x) { return x + t * (power[uint16_t(int(x * 65535.0f))] - x); };
    return {channel(colour.r), channel(colour.g), channel(colour.b)};
}

MP_Color finish(const Context &c, MP_Color c0, MP_Color c0b, MP_Color ce, float l0, int yc, float a)
{
    const MP_Params *params = c.params;
    // Brightness damping and mid-tone protection: the gain acts fully on mid-tones and
    // fades out towards black, white and bright results.
    const float brightness = MP_Clamp01(ce.r * params->lumr + ce.g * params->lumg + ce.b * params->lumb);
    const float vd = 1.0f - 0.7f * brightness;
    const float u = (0.5f - l0) * 2.0f;
    const float u2 = u * u;
    // The sixth power keeps the middle flat: 1 at l0 = 0.5, still 0.98 at 0.25, and 0 at both 0
    // and 1.
    const float vm = 1.0f - u2 * u2 * u2;
    const float damp = vd * vm;
    // Damping falls back to the compressed colour c0b, so light compression survives even where
    // the gain is fully damped.
    MP_Color c2 = {c0b.r + damp * (ce.r - c0b.r), c0b.g + damp * (ce.g - c0b.g), c0b.b + damp * (ce.b - c0b.b)};
    if (c.edgeProtect) {
        const float scaled = a * c.strength * 65535.0f;
        // The index is limited to the table, and a NaN reads entry 0.
        const float e = c.damp[scaled > 0.0f ? (scaled < 65535.0f ? int(scaled) : 65535) : 0];
        c2 = {c0b.r + e * (c2.r - c0b.r), c0b.g + e * (c2.g - c0b.g), c0b.b + e * (c2.b - c0b.b)};
    }
    // The mask curve blends from the untouched source colour, so a curve value of 0 also undoes
    // the light compression.
    const float k = c.spline[yc];
    return {c0.r + k * (c2.r - c0.r), c0.g + k * (c2.g - c0.g), c0.b + k * (c2.b - c0.b)};
}

float centreLuminance(const Context &c, MP_Color c0, size_t pixel)
{
    if (c.colmap != nullptr) {
        const uint16_t *weight = c.colmap + 3 * pixel;
        return c0.r * float(weight[0]) / 32767.0f + c0.g * float(weight[1]) / 32767.0f +
               c0.b * float(weight[2]) / 32767.0f;
    }
    return c0.r * c.params->lumr + c0.g * c.params->lumg + c0.b * c.params->lumb;
}

unsigned nextRunId()
{
    static std::atomic<unsigned> counter{0};
    // The first id is 1, so it cannot match a fresh worker cache, whose run is 0.
    return ++counter;
}

int prepare(const MP_TMChoices &choices, int width, int height, uint16_t *source, uint16_t *destination,
            int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params, Run &run)
{
    if (source == nullptr || destination == nullptr)
        return MP_ZEROPOINTER;
    if (choices.iterativePass && (choices.callerLuminance == nullptr || choices.callerColmap == nullptr))
        return MP_OUTOFMEMORY;
    // The context is still unfilled here, so the caller has to test the size itself before using
    // it.
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;

    int step = 1;
    const int radius = MP_TMRadius(params, &step);
    const size_t pixels = size_t(width) * size_t(height);
    // The colour map is read only while the option bits ask for it, so it is only had then.
    const bool colourMap = MP_UI_GetOptionBits() > 0;

    uint16_t *luminance = choices.callerLuminance;
    uint16_t *colmap = choices.callerColmap;
    uint16_t *planes = nullptr;
    if (!choices.iterativePass) {
        // One scratch buffer: no mapper asks it for two planes.
        const auto plane = [&](bool inScratch, size_t values, MP_WorkBuffer &heap) -> uint16_t * {
            if (inScratch)
                return static_cast<uint16_t *>(MP_GetScratchBuffer(values * sizeof(uint16_t)));
            // The buffer is held by run, because the workers read the plane after prepare has
            // returned.
            heap = MP_GetWorkBuffer<uint16_t>(values);
            return heap.as<uint16_t>();
        };
        if (choices.colourPlanes)
            planes = static_cast<uint16_t *>(MP_GetScratchBuffer(pixels * 3 * sizeof(uint16_t)));
        luminance = plane(choices.luminanceInScratch, pixels, run.heapLuminance);
        colmap = colourMap ? plane(choices.colmapInScratch, pixels * 3, run.heapColmap) : nullptr;
        if ((choices.colourPlanes && planes == nullptr) || luminance == nullptr || (colourMap && colmap == nullptr)) {
            run.heapLuminance = MP_WorkBuffer();
            run.heapColmap = MP_WorkBuffer();
            return MP_OUTOFMEMORY;
        }
    }

    if (colourMap) {
        // Without a ratio bit the colour map only filters what it is given: it starts from the
        // fixed weights rather than from whatever the buffer held.
        const uint16_t fixed[3] = {uint16_t(params->lumr * 32767.0f), uint16_t(params->lumg * 32767.0f),
                                   uint16_t(params->lumb * 32767.0f)};
        MP_RunSinglePass(height, [=](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i)
                std::memcpy(colmap + 3 * i, fixed, sizeof fixed);
        });
        MP_TMcalcColmap(params->p[0][0], source, colmap, width, height, sourceBytesPerPixel, destinationBytesPerPixel);
    }
    // Must follow the colour map, whose weights it reads.
    MP_TMCalcLuminance(width, height, source, luminance, colourMap ? colmap : nullptr, params);
    if (planes != nullptr) {
        MP_RunSinglePass(height, [=](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(width), end = size_t(endRow) * size_t(width); i < end; ++i)
                for (size_t ch = 0; ch < 3; ++ch)
                    planes[ch * pixels + i] = source[3 * i + ch];
        });
    }

    const float r2 = float(radius) * float(radius);
    // For r = 10 the Gaussian factor spreads squared distances 0..200 over table indices 0..65535;
    // the flat factor keeps them within 0..2, so the weights hardly differ.
    MP_TMCalcKernelWeights(radius, choices.gaussianWeights ? 65535.0f / (2.0f * r2) : 1.0f / r2);
    const float strength = choices.strength;
    MP_TMTables &tables = MP_TMCalcTables();
    // The mapper's table is filled slice by slice alongside R and S, so it can rely on their
    // entries only within its own slice.
    MP_RunTableSlices(MP_UI_GetThreadCount(), [&](int first, int end) {
        MP_TMTableRows(first, end, params);
        if (choices.gainTable != nullptr)
            choices.gainTable(first, end, strength);
    });
    MP_CalcPowerLUT(params->p[2][0]);
    const bool edgeProtect = params->tmedgeprotectmul >= 0.001f;
    if (edgeProtect)
        MP_CalcDampLUT(params->tmedgeprotectexp, params->tmedgeprotectmul);

    Context &c = run.context;
    c.params = params;
    c.source = source;
    c.luminance = luminance;
    // Cleared when the option bits are off, even if the caller supplied a plane, because
    // centreLuminance takes a non-null map as valid weights.
    c.colmap = colourMap ? colmap : nullptr;
    c.planes = planes;
    c.output = destination;
    c.width = width;
    c.height = height;
    c.radius = radius;
    c.step = step;
    c.panorama = MP_UI_GetPanoramaMode() != 0;
    c.edgeProtect = edgeProtect;
    c.strength = strength;
    // The offset keeps the divisor in compress at 0.01 when the parameter is 0; a parameter of 1
    // gives 1.
    c.compression = params->p[2][0] * 0.99f + 0.01f;
    MP_CurveTableSet &curves = MP_CalcCurveTables();
    c.reciprocal = tables.reciprocalOf();
    c.spline = tables.spline;
    c.gains = tables.gain;
    c.power = curves.power;
    c.damp = curves.damp;
    c.kernelWeights = MP_KernelWeightTable.get();
    if (choices.iterativePass) {
        // The iterative mapper's 3 x 3 weights are fixed: the centre's R[0] alone, the
        // neighbours' spatial weights rounded to six places.
        c.centreWeight = 1.0f;
        c.sideWeight = 0.999985f;
        c.cornerWeight = 0.999969f;
    } else {
        c.centreWeight = c.kernelRow(0)[0];
        c.sideWeight = c.kernelRow(0)[1];
        c.cornerWeight = c.kernelRow(1)[1];
    }
    run.reportProgress = !choices.iterativePass;
    return MP_SUCCESS;
}

} // namespace mp_tm
