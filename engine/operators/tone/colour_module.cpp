/*
 * Turns colour selections into 16-bit weights, uses them to build masks, and shifts the selected
 * colours of an image layer by layer. A selection first fills a table of value weights, and from
 * that a table with one weight per quantised RGB colour, so the pixel loops need little more than
 * a lookup. The order matters because the second table multiplies in the first. Mask and layer
 * calculations own their tables and write to a work image that is copied out only after the abort
 * check. The shared tables serve the separate create and get functions. The single-colour weight
 * at the end repeats the same maths without tables.
 */
#include "operators/tone/colour_module.h"

#include "core/color_math.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/scalar_math.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

namespace
{

// One turn in radians. Dividing the half softness by it gives the hue edge in fractions of a turn,
// so the largest softness of 1 widens the hue range by about 0.08 on either side.
constexpr float kColourModuleTurn = 6.2831855f;

// The engine-wide tables of MP_CM_CreateValueTable / MP_CM_CreateRGBTable; the mask and
// layer calculations build tables of their own.
float g_colourModuleValueTable[MP_CM_VALUE_TABLE_SIZE];
// Neither shared table has a lock, so refilling one while another thread reads it can hand that
// thread a mix of two selections.
uint16_t g_colourModuleRGBTable[MP_CM_RGB_TABLE_SIZE];

// End of the previous successful layer calculation, for its "time since last" line.
std::atomic<double> g_colourModuleLastEnd{0.0};

// A selection value held to 0..1, a NaN to 0.
inline float colourModuleHeld(float x)
{
    // A NaN fails the first comparison and therefore ends up as 0, which keeps later table maths
    // and integer conversions in range.
    return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f;
}

// hueMin may stay above hueMax here. That order marks a range through red and must not be sorted
// away.
struct ColourModuleSelection {
    float hueMin, hueMax, satMin, satMax, value, softness;
    bool inverted;
};

ColourModuleSelection colourModuleSelectionOf(float hueMin, float hueMax, float satMin, float satMax, float value,
                                              float softness, bool inverted)
{
    return {colourModuleHeld(hueMin),
            colourModuleHeld(hueMax),
            colourModuleHeld(satMin),
            colourModuleHeld(satMax),
            colourModuleHeld(value),
            colourModuleHeld(softness),
            inverted};
}

inline float colourModuleFourth(float d)
{
    return d * d * d * d;
}

// Fall-off inside the soft edge: the smaller of the two positive fall-offs (a zero one
// counting as absent), squared.
inline float colourModuleSoftEdge(float h, float s, float lo, float hi, float hs, float satMin, float satMax, float sm)
{
    // A weight left at 0 means that this coordinate lies inside its range and does not limit the
    // result. The divisors sm and hs must be above 0, which both callers ensure by their range
    // tests.
    float ws = 0.0f;
    if (s < satMin)
        ws = 1.0f - (satMin - s) / sm;
    else if (s > satMax)
        ws = 1.0f - (s - satMax) / sm;
    float wh = 0.0f;
    if (h > hi)
        wh = 1.0f - (h - hi) / hs;
    else if (h < lo)
        wh = 1.0f - (lo - h) / hs;
    // With ws 0.5 and wh 0.8 the smaller 0.5 wins and gives 0.25 after squaring. With the
    // saturation in range ws is 0, so wh 0.8 alone decides and gives 0.64.
    const float w = (wh > 0.0f && (ws <= 0.0f || ws > wh)) ? wh : ws;
    return w * w;
}

void colourModuleFillValueTable(float threshold, float *table)
{
    // The floor keeps the division finite for tiny thresholds. A threshold of 0 is not above any
    // value, so the whole table becomes 1.
    const float reach = std::max(0.001f, threshold);
    MP_RunTableSlices(MP_UI_GetThreadCount(), [=](int first, int end) {
        for (int k = first; k < end; ++k) {
            // For a threshold of 0.5 and a value of 0.25, d is 0.5 and the weight 1 - 0.0625 =
            // 0.9375. The weight falls slowly at first and steeply only near black.
            const float v = float(k) / 65535.0f;
            const float d = threshold > v ? (threshold - v) / reach : 0.0f;
            table[k] = 1.0f - colourModuleFourth(d);
        }
    });
}

// Computes a weight for each colour of the cube from its precomputed HSV entry. The value
// threshold enters only through valueTable, which must be filled before this runs.
void colourModuleFillRGBTable(const ColourModuleSelection &sel, const float *valueTable, uint16_t *table)
{
    // Half the softness lies on either side of the range, outside it, so colours within the range
    // itself keep full weight before the value factor.
    const float sm = sel.softness / 2.0f;
    const float hs = sm / kColourModuleTurn;
    // The hue range turned so that it does not wrap; every hue is turned by the same shift.
    float lo = sel.hueMin;
    float hi = sel.hueMax;
    float shift = 0.0f;
    // Taken when the range wraps or its upper soft edge would pass 1. With lo 0.9, hi 0.1 and hs
    // 0.05 the shift is 0.15 and the range becomes 0.05..0.25. A hue of 0.95 then lands on 0.10,
    // inside it.
    if (lo > hi || hi + hs >= 1.0f) {
        shift = hs + 1.0f - lo;
        hi = hi + shift;
        if (hi >= 1.0f)
            hi -= 1.0f;
        lo = hs;
    } else if (lo - hs < 0.0f) {
        // Here only the lower soft edge would drop below 0. With lo 0.02 and hs 0.05 the shift is
        // 0.03, so a hue of 0.98 lands on 0.01, which is 0.04 below the new lo and within the
        // edge.
        shift = hs - lo;
        hi = hi + shift;
        if (hi >= 1.0f)
            hi -= 1.0f;
        lo = hs;
    }
    const uint16_t *hsv = MP_GetHSVTable();
    constexpr int kPlane = 128 * 128;
    // A band is a run of levels of the first channel, each kPlane entries long, so threads write
    // separate parts of the table. The index order must match colourModuleIndex.
    MP_RunBandPass(128, MP_UI_GetThreadCount(), [&](int firstLevel, int endLevel) {
        for (int index = firstLevel * kPlane; index < endLevel * kPlane; ++index) {
            const uint16_t *entry = hsv + size_t(index) * 3;
            float h = float(entry[0]) / 65535.0f + shift;
            // This must use the same shift as the range, or the comparisons below would test two
            // different hue scales.
            if (h >= 1.0f)
                h -= 1.0f;
            const float s = float(entry[1]) / 65535.0f;
            float w = 0.0f;
            // The outer box includes the soft edge, the inner one does not. With softness 0 both
            // boxes coincide, so the soft edge function is not reached and its divisors are not 0.
            if (lo - hs <= h && h <= hi + hs && sel.satMin - sm <= s && s <= sel.satMax + sm) {
                if (lo <= h && h <= hi && sel.satMin <= s && s <= sel.satMax)
                    w = 1.0f;
                else
                    w = colourModuleSoftEdge(h, s, lo, hi, hs, sel.satMin, sel.satMax, sm);
                // The stored value is a full 16-bit number and indexes the 65536 entries directly.
                w *= valueTable[entry[2]];
            }
            // Inverting comes after the value factor, so dark colours that fade out of a selection
            // fade into its inverse. The conversion truncates: 0.25 is stored as 16383, and
            // inverted as 49151.
            table[index] = uint16_t(int((sel.inverted ? 1.0f - w : w) * 65535.0f));
        }
    });
}

inline int colourModuleIndex(const uint16_t *px)
{
    // A 16-bit channel shifted by 9 gives 0..127, so the index cannot leave the table. The pixel
    // (65535, 0, 512) gives 127 x 16384 + 0 + 1 = 2080769.
    return (px[0] >> 9) * 16384 + (px[1] >> 9) * 128 + (px[2] >> 9);
}

// Rows in N interleaved slices: slice i takes the rows i, i + N, i + 2N, ...
template <class RowFn> void colourModuleRunRowSlices(int height, RowFn &&row)
{
    // A row belongs to exactly one slice, so the row function may write its own row without
    // locking. Neighbouring rows go to different slices, which spreads a costly image area over
    // the threads.
    const int slices = MP_UI_GetThreadCount();
    MP_RunBandPass(slices, slices, [&](int firstSlice, int endSlice) {
        for (int slice = firstSlice; slice < endSlice; ++slice)
            for (int y = slice; y < height; y += slices)
                row(y);
    });
}

bool colourModuleLogging()
{
    return MP_UI_GetLogOutput() != 0;
}

// The tables of one selection, owned by one calculation.
struct ColourModuleTables {
    // Either buffer may fail to allocate, so test the object as a bool before using its pointers.
    MP_WorkBuffer value = MP_GetWorkBuffer<float>(MP_CM_VALUE_TABLE_SIZE);
    MP_WorkBuffer rgb = MP_GetWorkBuffer<uint16_t>(MP_CM_RGB_TABLE_SIZE);
    explicit operator bool() const { return value && rgb; }
};

// What one layer pass needs besides its table.
struct ColourModuleLayer {
    // The shifts are added to hue, saturation and value. The two contrasts are factors that spread
    // values around 0.5.
    float hueShift, satShift, valueShift, satContrast, colourContrast;
};

ColourModuleLayer colourModuleLayerOf(const ColourModuleSelection &sel, float dstHue, float dstSat, float dstValue,
                                      float dstSatContrast, float dstValContrast)
{
    // For a wrapping range of 0.9 to 0.1 the centre is (0.1 + 1 + 0.9) / 2 = 1, brought back to 0,
    // which is red. A plain mean would give 0.5, the opposite hue.
    const float centre = sel.hueMin > sel.hueMax ? std::fmod((sel.hueMax + 1.0f + sel.hueMin) / 2.0f, 1.0f)
                                                 : (sel.hueMin + sel.hueMax) / 2.0f;
    ColourModuleLayer layer{};
    layer.hueShift = dstHue - centre;
    // A wide source range strengthens the shift. For a range of 0.2..0.6 and a destination of 0.8
    // it is 0.4 x 1.2 = 0.48.
    layer.satShift = (dstSat - (sel.satMin + sel.satMax) / 2.0f) * (1.0f + (sel.satMax - sel.satMin) / 2.0f);
    layer.valueShift = dstValue - sel.value;
    // Both contrasts are 1 at the neutral setting 0.5.
    layer.satContrast = 2.0f * dstSatContrast;
    // The root softens a reduction: a setting of 0.125 gives 0.25 and then 0.5. A setting of 0
    // stays 0 and moves every shifted saturation to 0.5.
    if (layer.satContrast < 1.0f)
        layer.satContrast = std::sqrt(layer.satContrast);
    // Settings 0..1 map to 0.05..1.95, so the contrast does not reach 0. At the lowest setting the
    // root lifts 0.05 to about 0.22.
    layer.colourContrast = 1.9f * dstValContrast + 0.05f;
    if (layer.colourContrast < 1.0f)
        layer.colourContrast = std::sqrt(layer.colourContrast);
    return layer;
}

// One pixel of a layer pass; a pixel outside the selection is left to the caller.
inline void colourModuleShiftPixel(const uint16_t *in, uint16_t *out, float t, const ColourModuleLayer &layer)
{
    // The pixel is read in full before out is written, so in and out may be the same pixel, as
    // they are from the second active layer on.
    const MP_Color x = MP_ColorFromRGB16(in);
    float h, s, v;
    MP_RGBtoHSV(x.r, x.g, x.b, &h, &s, &v);
    h = h + layer.hueShift;
    // The shift lies within -1..1 because both the destination hue and the centre are in 0..1, so
    // one correction by a full turn is enough.
    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
    // The shift comes before the contrast. A saturation of 0.6 with a shift of 0.1 and a contrast
    // of 2 becomes 0.2 x 2 + 0.5 = 0.9.
    const float s2 = MP_ClampF((s + layer.satShift - 0.5f) * layer.satContrast + 0.5f, 0.0f, 1.0f);
    const float v2 = MP_ClampF(v + layer.valueShift, 0.0f, 1.0f);
    float shifted[3];
    MP_HSVtoRGB(h, s2, v2, &shifted[0], &shifted[1], &shifted[2]);
    const float own[3] = {x.r, x.g, x.b};
    for (int c = 0; c < 3; ++c) {
        // The contrast acts on the shifted colour only, and t blends it with the pixel's own.
        // Shifted 0.8, contrast 1, t 0.25 and own 0.4 give 0.2 + 0.3 = 0.5. A contrast above 1 can
        // leave 0..1, so the clamp must precede the 16-bit conversion.
        const float mixed = ((shifted[c] - 0.5f) * layer.colourContrast + 0.5f) * t + (1.0f - t) * own[c];
        out[c] = uint16_t(int(MP_ClampF(mixed, 0.0f, 1.0f) * 65535.0f));
    }
}

} // namespace

void MP_CM_CreateValueTable(float value)
{
    colourModuleFillValueTable(colourModuleHeld(value), g_colourModuleValueTable);
}

void MP_CM_CreateRGBTable(float hueMin, float hueMax, float satMin, float satMax, float value, float softness,
                          int inverted)
{
    // The threshold that takes effect is the one last given to MP_CM_CreateValueTable, because the
    // fill reads the shared value table.
    colourModuleFillRGBTable(colourModuleSelectionOf(hueMin, hueMax, satMin, satMax, value, softness, inverted != 0),
                             g_colourModuleValueTable, g_colourModuleRGBTable);
}

// The pointer refers to static storage and stays valid, but the next create call changes what it
// points to.
const uint16_t *MP_CM_GetRGBTable()
{
    return g_colourModuleRGBTable;
}

const float *MP_CM_GetValueTable()
{
    return g_colourModuleValueTable;
}

int MP_CM_CreateGrey16MaskBySelection(float hueMin, float hueMax, float satMin, float satMax, float value,
                                      float softness, int inverted, const uint16_t *source, uint16_t *mask, int width,
                                      int height)
{
    const double stamp = MP_GetTimeStamp();
    // Pointers are tested before the size, so a null pointer is reported even for an empty image.
    if (!mask || !source)
        return MP_ZEROPOINTER;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const size_t pixels = size_t(width) * size_t(height);
    ColourModuleTables tables;
    MP_WorkBuffer work = MP_GetWorkBuffer<uint16_t>(pixels);
    if (!tables || !work)
        return MP_OUTOFMEMORY;
    const ColourModuleSelection sel =
        colourModuleSelectionOf(hueMin, hueMax, satMin, satMax, value, softness, inverted != 0);
    // The value table has to be complete first, since the RGB fill multiplies its entries in.
    colourModuleFillValueTable(sel.value, tables.value.as<float>());
    colourModuleFillRGBTable(sel, tables.value.as<float>(), tables.rgb.as<uint16_t>());
    const uint16_t *table = tables.rgb.as<uint16_t>();
    uint16_t *out = work.as<uint16_t>();
    colourModuleRunRowSlices(height, [&](int y) {
        const size_t row = size_t(y) * size_t(width);
        for (size_t x = 0; x < size_t(width); ++x)
            out[row + x] = table[colourModuleIndex(source + (row + x) * 3)];
    });
    // A cancel may have kept any of the three steps from running: the mask stays as it was.
    if (MP_UI_GetAbort())
        return MP_ABORTED;
    std::memcpy(mask, out, pixels * sizeof(uint16_t));
    if (colourModuleLogging()) {
        std::printf("%6.2f ms - MP_CM_CreateGrey16MaskBySelection \r\n", MP_GetElapsedMs(stamp));
        std::fflush(stdout);
    }
    return MP_SUCCESS;
}

int MP_CM_CreateGrey16MaskByPickablilty(float satMin, float satMax, float valMin, float valMax, const uint16_t *source,
                                        uint16_t *mask, int width, int height)
{
    const double stamp = MP_GetTimeStamp();
    if (!mask || !source)
        return MP_ZEROPOINTER;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer work = MP_GetWorkBuffer<uint16_t>(pixels);
    if (!work)
        return MP_OUTOFMEMORY;
    satMin = colourModuleHeld(satMin);
    satMax = colourModuleHeld(satMax);
    valMin = colourModuleHeld(valMin);
    valMax = colourModuleHeld(valMax);
    uint16_t *out = work.as<uint16_t>();
    colourModuleRunRowSlices(height, [&](int y) {
        const size_t row = size_t(y) * size_t(width);
        for (size_t x = 0; x < size_t(width); ++x) {
            const MP_Color c = MP_ColorFromRGB16(source + (row + x) * 3);
            const float mx = std::max(c.r, std::max(c.g, c.b));
            const float mn = std::min(c.r, std::min(c.g, c.b));
            float saturation = 0.0f;
            float value = 0.0f;
            // Black keeps saturation and value 0, which also avoids dividing by 0. It is pickable
            // only when both minimums are 0.
            if (mx != 0.0f) {
                // A grey gets a small chroma instead of 0, so at a maximum of 0.5 its saturation
                // is 0.002. Below a maximum of 0.001 the result exceeds 1, and such a grey is not
                // pickable.
                float chroma = mx - mn;
                if (chroma <= 0.0f)
                    chroma = 0.001f;
                saturation = chroma / mx;
                value = mx;
            }
            const bool pickable = satMin <= saturation && saturation <= satMax && valMin <= value && value <= valMax;
            // The polarity is opposite to the selection mask: here 0 marks the pixels that match.
            out[row + x] = pickable ? 0 : 65535;
        }
    });
    if (MP_UI_GetAbort())
        return MP_ABORTED;
    std::memcpy(mask, out, pixels * sizeof(uint16_t));
    if (colourModuleLogging()) {
        std::printf(" %6.2f ms - MP_CM_CreateGrey16MaskByPickablilty \r\n", MP_GetElapsedMs(stamp));
        std::fflush(stdout);
    }
    return MP_SUCCESS;
}

void CMEffectParams::Clear()
{
    // Assigning a fresh record resets target too, so it is saved first and put back.
    const int32_t keep = target;
    *this = CMEffectParams();
    target = keep;
}

// The images are compared by address, so changed pixels behind the same pointer go unnoticed.
// Floats are compared exactly, and a NaN entry makes a record unequal even to itself.
bool CMEffectParams::IsEqual(const CMEffectParams &other) const
{
    const auto same = [](const auto &a, const auto &b) { return std::equal(std::begin(a), std::end(a), std::begin(b)); };
    return width == other.width && height == other.height && source == other.source &&
           destination == other.destination && same(active, other.active) && same(srcHueMin, other.srcHueMin) &&
           same(srcHueMax, other.srcHueMax) && same(srcSatMin, other.srcSatMin) && same(srcSatMax, other.srcSatMax) &&
           same(srcValue, other.srcValue) && same(srcSoftness, other.srcSoftness) && same(inverted, other.inverted) &&
           same(dstHue, other.dstHue) && same(dstSat, other.dstSat) && same(dstValue, other.dstValue) &&
           same(dstSatContrast, other.dstSatContrast) && same(dstValContrast, other.dstValContrast);
}

int MP_UI_CalcCMEffects(const CMEffectParams *p)
{
    const double stamp = MP_GetTimeStamp();
    const bool logging = colourModuleLogging();
    if (logging) {
        std::printf("---------------------------------------------------\r\n");
        std::printf("%6.2f ms - Time since last MP_UI_CalcCMEffects\r\n",
                    MP_GetElapsedMs(g_colourModuleLastEnd.load()));
        std::fflush(stdout);
    }
    if (!p || !p->source || !p->destination)
        return MP_ZEROPOINTER;

    // The limit keeps a huge unsigned size from turning negative as an int.
    const int width = int(std::min<uint32_t>(p->width, INT32_MAX));
    const int height = int(std::min<uint32_t>(p->height, INT32_MAX));
    const size_t samples = size_t(width) * size_t(height) * 3;
    const bool anyActive = std::any_of(std::begin(p->active), std::end(p->active), [](int32_t a) { return a != 0; });

    if (anyActive && samples > 0) {
        // The layers work on an image of their own: a cancel leaves the destination as it was.
        ColourModuleTables tables;
        MP_WorkBuffer work = MP_GetWorkBuffer<uint16_t>(samples);
        if (!tables || !work)
            return MP_OUTOFMEMORY;
        uint16_t *result = work.as<uint16_t>();
        float *valueTable = tables.value.as<float>();
        uint16_t *rgbTable = tables.rgb.as<uint16_t>();
        bool first = true;
        for (int i = 0; i < MP_CM_LAYERS; ++i) {
            if (!p->active[i])
                continue;
            const ColourModuleSelection sel =
                colourModuleSelectionOf(p->srcHueMin[i], p->srcHueMax[i], p->srcSatMin[i], p->srcSatMax[i],
                                        p->srcValue[i], p->srcSoftness[i], p->inverted[i] != 0);
            // The layers share one pair of tables, so both must be refilled, in this order, before
            // a layer's pass.
            colourModuleFillValueTable(sel.value, valueTable);
            const double tableStamp = MP_GetTimeStamp();
            colourModuleFillRGBTable(sel, valueTable, rgbTable);
            if (logging)
                std::printf(" Layer % 2d: %6.2f ms - MP_CM_CreateRGBTable \r\n", i, MP_GetElapsedMs(tableStamp));

            const ColourModuleLayer layer = colourModuleLayerOf(
                sel, colourModuleHeld(p->dstHue[i]), colourModuleHeld(p->dstSat[i]), colourModuleHeld(p->dstValue[i]),
                colourModuleHeld(p->dstSatContrast[i]), colourModuleHeld(p->dstValContrast[i]));
            const double passStamp = MP_GetTimeStamp();
            // The first active layer reads the source, and later ones work in place on the result.
            const uint16_t *input = first ? p->source : result;
            // The work image holds nothing useful before the first pass, so that pass must write
            // unselected pixels as well. Later passes can skip them, as they already hold the
            // previous result.
            const bool copyUnselected = first;
            colourModuleRunRowSlices(height, [&](int y) {
                const size_t rowStart = size_t(y) * size_t(width) * 3;
                for (size_t at = rowStart; at < rowStart + size_t(width) * 3; at += 3) {
                    const uint16_t *in = input + at;
                    // The weight comes from the current input, so a later layer selects by colours
                    // that earlier layers have already moved.
                    const uint16_t weight = rgbTable[colourModuleIndex(in)];
                    if (weight > 0)
                        colourModuleShiftPixel(in, result + at, float(weight) / 65535.0f, layer);
                    else if (copyUnselected)
                        std::memcpy(result + at, in, 3 * sizeof(uint16_t));
                }
            });
            if (logging)
                std::printf(" Layer % 2d: %6.2f ms - MP_CM_CalcCMLayer \r\n", i, MP_GetElapsedMs(passStamp));
            first = false;
        }
        // One check after the loop covers every table fill and pass before it. It must stay ahead
        // of the copy, or a half-finished image could reach the destination.
        if (MP_UI_GetAbort())
            return MP_ABORTED;
        std::memcpy(p->destination, result, samples * sizeof(uint16_t));
    } else if (p->source != p->destination && samples > 0) {
        // Nothing needs copying when both pointers are equal. Otherwise the images must not partly
        // overlap, as memcpy does not allow it.
        std::memcpy(p->destination, p->source, samples * sizeof(uint16_t));
    }

    if (logging) {
        std::printf("%6.2f ms - MP_UI_CalcCMEffects Full \r\n", MP_GetElapsedMs(stamp));
        std::fflush(stdout);
    }
    // Reached only on success, and also with logging off, so early returns leave the previous time
    // in place.
    g_colourModuleLastEnd.store(MP_GetTimeStamp());
    return MP_SUCCESS;
}

float MP_CM_CalcSelectionWeight(float red, float green, float blue, float hueMin, float hueMax, float satMin,
                                float satMax, float value, float softness, bool inverted, bool print)
{
    const ColourModuleSelection sel =
        colourModuleSelectionOf(hueMin, hueMax, satMin, satMax, value, softness, inverted);
    float h, s, v;
    MP_RGBtoHSV(red, green, blue, &h, &s, &v);
    if (print) {
        std::printf("-------------------------------------------------------------------- \r\n");
        std::printf("In -> h:(%f,%f), s:(%f,%f), v:%f - sm:%f \r\n", sel.hueMin, sel.hueMax, sel.satMin, sel.satMax, v,
                    sel.softness);
        std::printf("   -> rgb(%f,%f,%f) -> hsv(%f,%f,%f) \r\n", red, green, blue, h, s, v);
        std::fflush(stdout);
    }
    // The result for a colour with no weight, already inverted, so the early returns below can use
    // it directly.
    const float outside = inverted ? 1.0f : 0.0f;
    float lo = sel.hueMin;
    float hi = sel.hueMax;
    // Turns a wrapping range so that it starts at 0. With 0.9 to 0.1, hi becomes 0.2 and a hue of
    // 0.95 becomes 0.05.
    if (lo > hi) {
        h = h + 1.0f - lo;
        if (h >= 1.0f)
            h -= 1.0f;
        hi = hi + 1.0f - lo;
        lo = 0.0f;
    }
    float w = 1.0f;
    if (!(lo <= h && h <= hi && sel.satMin <= s && s <= sel.satMax)) {
        // Without a soft edge the answer is final here, and the divisions by sm and hs are
        // avoided.
        if (sel.softness <= 0.0f)
            return outside;
        const float sm = sel.softness / 2.0f;
        const float hs = sm / kColourModuleTurn;
        // A soft edge can cross red, so the hue is tried a full turn away. With lo 0, hi 0.2 and
        // hs 0.05, a hue of 0.98 becomes -0.02 and falls in the lower edge. The next test brings
        // it back if it is still too low, or lifts a hue just above 0 to an upper edge near 1.
        if (h > hi + hs)
            h -= 1.0f;
        if (h < lo - hs)
            h += 1.0f;
        if (!(lo - hs < h && h < hi + hs && sel.satMin - sm < s && s < sel.satMax + sm))
            return outside;
        w = colourModuleSoftEdge(h, s, lo, hi, hs, sel.satMin, sel.satMax, sm);
        if (w <= 0.0f)
            return outside;
    }
    // Same formula as the value table, so the two must change together.
    if (sel.value > v)
        w *= 1.0f - colourModuleFourth((sel.value - v) / std::max(sel.value, 0.001f));
    return inverted ? 1.0f - w : w;
}
