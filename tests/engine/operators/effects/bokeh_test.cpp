/*
 * Runs the bokeh blur and the light bokeh through the same tests, with Kind choosing the entry
 * point and the range of texture slots. The fixture puts an aperture picture into the first and
 * last slot of each range, bokehParams builds the slider record, and the operator then reads its
 * shape from the slot that the type row selects. reference() recomputes the result from the same
 * slot and record, pixel by pixel, and serves as the yardstick for the main comparison; the other
 * tests check the mask, the sliders, error returns, geometry and extreme input. The texture slots
 * and the abort flag are global state, so a test that changes them relies on TearDown to clear
 * them for the next one.
 */
#include "operators/effects/bokeh.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/polar_transform.h"
#include "core/resample.h"
#include "core/samplers.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace bokeh_test
{

using namespace tone_test;

// Rows of the parameter record; each slider value sits in column 0 of its row. The geometry row
// directly follows the layer row.
constexpr int kTypeRow = 0, kBlurRow = 1, kAngleRow = 2, kGlowRow = 3, kSaturationRow = 4, kPrecisionRow = 5,
              kLayerRow = 6, kGeometryRow = 7;

enum class Kind { Blur, Light };

OperatorEntry entryOf(Kind kind)
{
    return kind == Kind::Blur ? MP_calcPixelBokehBlur : MP_calcPixelBokehLight;
}

int firstSlot(Kind kind)
{
    return kind == Kind::Blur ? MP_BOKEH_FIRST_SLOT : MP_LIGHT_BOKEH_FIRST_SLOT;
}

// The slot ranges are given as first slot and count, so the last usable slot is first + count - 1.
int lastSlot(Kind kind)
{
    return firstSlot(kind) + (kind == Kind::Blur ? MP_BOKEH_SLOT_COUNT : MP_LIGHT_BOKEH_SLOT_COUNT) - 1;
}

// Fills `slot` with a width x height RGB48 picture whose green channel is green(x, y).
void fillAperture(int slot, int width, int height, const std::function<uint16_t(int, int)> &green)
{
    // The 6 is the bytes per pixel, three 16-bit channels, which is why the data can be addressed
    // as uint16_t triples below.
    MP_UI_AllocTexture(slot, width, height, 6, 0);
    auto *px = reinterpret_cast<uint16_t *>(MP_UI_GetTextureData(slot));
    // A fatal assertion leaves this helper but not the test that called it, so the test carries on
    // with the slot as it is.
    ASSERT_NE(px, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint16_t *p = px + (size_t(y) * size_t(width) + size_t(x)) * 3;
            // Red carries a ramp that would pass the mask threshold from x = 3 on (2997 >> 8 =
            // 11), so reading the wrong channel would change the shape.
            p[0] = uint16_t(x * 999);
            p[1] = green(x, y);
            p[2] = 0;
        }
}

// A lopsided shape: a disc with a notch and a soft rim, so that rows start and end at
// different columns and the turn shows.
uint16_t notchedDisc(int x, int y, int side)
{
    // For side 12 the centre is 5.5: the notch clears columns 6 to 11 of rows 0 and 1, the full
    // disc has radius 4.2 and the rim reaches to radius 6.
    const float c = 0.5f * float(side - 1);
    const float d = std::hypot(float(x) - c, float(y) - c);
    if (x > int(c) && y < int(c) / 2)
        return 0;
    if (d < 0.35f * float(side))
        return 65535;
    // The rim grows with x, so left and right differ. Its smallest value, 3000, has the high byte
    // 11 and still counts as part of a row's span.
    return d < 0.5f * float(side) ? uint16_t(3000 + 500 * x) : 0;
}

// Keeps valid apertures in both ends of each slot range for the duration of a test, so type 0 and
// type 1 both find a picture.
class Bokeh : public ToneOperatorTest
{
protected:
    void SetUp() override
    {
        for (Kind kind : {Kind::Blur, Kind::Light})
            for (int slot : {firstSlot(kind), lastSlot(kind)})
                fillAperture(slot, 12, 12, [](int x, int y) { return notchedDisc(x, y, 12); });
    }
    void TearDown() override
    {
        // The abort flag is global; left set, it would make the operators of the next test stop
        // with an error.
        MP_UI_SetAbort(0);
        for (Kind kind : {Kind::Blur, Kind::Light})
            for (int slot : {firstSlot(kind), lastSlot(kind)})
                MP_UI_FreeTexture(slot);
    }

    // The defaults are the neutral middle: saturation 0.5 leaves colours alone, precision 0.5
    // gives a working scale of 0.4. Type 0 selects the first slot.
    static std::unique_ptr<MP_Params> bokehParams(float blur, float glow, float saturation = 0.5f,
                                                  float precision = 0.5f, float angle = 0.5f)
    {
        auto params = detail_test::neighbourhoodParams();
        params->p[kTypeRow][0] = 0.0f;
        params->p[kBlurRow][0] = blur;
        params->p[kAngleRow][0] = angle;
        params->p[kGlowRow][0] = glow;
        params->p[kSaturationRow][0] = saturation;
        params->p[kPrecisionRow][0] = precision;
        setLayer(*params, kLayerRow);
        return params;
    }
};

// Both operators written out plainly from their definition, without geometry: `mixed`
// takes the light bokeh's mixing workers (a layer mode that leaves the colour as it is).
Image reference(Kind kind, const Image &source, int width, int height, const MP_Params &params, bool mixed)
{
    const int slot = firstSlot(kind);
    const int tw = MP_UI_GetTextureWidth(slot), th = MP_UI_GetTextureHeight(slot);
    // Precision 0 to 1 maps to a working scale of 0.3 to 0.5; the clamp catches values beyond the
    // slider.
    const float q = std::clamp(params.p[kPrecisionRow][0] * 0.2f + 0.3f, 0.01f, 1.0f);
    // At least one pixel each way: a 1 pixel wide image at scale 0.4 would otherwise truncate to
    // width 0.
    const int ww = std::max(1, int(float(width) * q)), wh = std::max(1, int(float(height) * q));
    const float rs = params.p[kBlurRow][0] * params.previewscalingfactor * 5.0f * q;
    // Saturation 0, 0.5 and 1 become b = 1, 0 and -1: full mix towards grey, unchanged, and pushed
    // away from grey.
    const float b = (1.0f - params.p[kSaturationRow][0]) * 2.0f - 1.0f;
    const float glow = params.p[kGlowRow][0];

    Image turned(size_t(tw) * th * 3);
    MP_MT_TransformPolar(tw, th, reinterpret_cast<const uint16_t *>(MP_UI_GetTextureData(slot)), turned.data(),
                         1.0f - params.p[kAngleRow][0] - 0.0166f, 0.0f, 0.0f, 0.5f, 0.5f, 0);
    // An empty row keeps first = tw and last = 0, and the stamp loop recognises it by that first
    // value.
    std::vector<int> mask(size_t(tw) * th), first(th, tw), last(th, 0);
    for (int r = 0; r < th; ++r)
        for (int c = 0; c < tw; ++c) {
            // Reading from the opposite corner turns the picture by half a turn; the shift keeps
            // the high byte of green.
            const int m = turned[(size_t(th - 1 - r) * tw + (tw - 1 - c)) * 3 + 1] >> 8;
            mask[size_t(r) * tw + c] = m;
            if (m > 8) {
                first[r] = std::min(first[r], c);
                last[r] = c;
            }
        }

    Image working(size_t(ww) * wh * 3), blurred(working.size());
    MP_MT_ResampleRGB16(float(ww), float(wh), float(ww), float(width), float(height), 0, 0, float(width), float(height),
                        source.data(), working.data());
    // The exponent sets how strongly bright pixels dominate the average. With glow 0 it is 0, each
    // highlight is 1 and the mask alone decides the weight.
    const float exponent = kind == Kind::Blur ? 2.0f * glow : 8.0f * glow;
    std::vector<float> highlight(size_t(ww) * wh);
    // The luminance weights are truncated to 14 bits. If they sum to 1, white reaches about 65535
    // * 16384 = 1.07e9, which still fits a 32-bit int.
    const int lr = int(params.lumr * 16384.0f), lg = int(params.lumg * 16384.0f), lb = int(params.lumb * 16384.0f);
    for (size_t i = 0; i < highlight.size(); ++i) {
        const int lum = (working[3 * i] * lr + working[3 * i + 1] * lg + working[3 * i + 2] * lb) >> 14;
        highlight[i] = std::pow(float(lum) * (1.0f / 65535.0f), exponent);
    }

    // The direct light path accepts odd stamp sizes; the other paths round down to even. A size of
    // 1 therefore still runs the stamp on the direct light path but becomes 0, a plain copy, on
    // the others.
    const bool direct = kind == Kind::Light && !mixed;
    // The stamp is square and sized from the texture's width alone; a texture of another height is
    // squeezed to fit through sy.
    const int size = int(float(tw) * rs);
    const int n = direct ? size : (size & ~1);
    for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x) {
            const size_t at = size_t(y) * ww + x;
            if (direct ? n == 0 : n < 2) {
                std::copy_n(&working[3 * at], 3, &blurred[3 * at]);
                continue;
            }
            const int hs = n >> 1;
            // Clips the stamp to the working image, in stamp coordinates. With ww = 21, n = 12 and
            // x = 2, hs is 6 and columns 4 to 11 remain, landing on image columns 0 to 7.
            const int j0 = std::max(0, hs - x), jE = std::min(n, ww - x + hs);
            const int i0 = std::max(0, hs - y), iE = std::min(n, wh - y + hs);
            const float sx = float(tw) * (1.0f / float(n)), sy = float(th) * (1.0f / float(n));
            // m is the texture step per stamp column in 16.16 fixed point, and qinv its
            // reciprocal, so (d * qinv) >> 15 turns d texture columns into stamp columns. For tw =
            // 12 and n = 6, m = 131072 and qinv = 16384, and 4 texture columns become 2. The
            // truncations matter, because the direct paths are compared without tolerance.
            const int m = int(sx * 65536.0f), qinv = int(2147483648LL / m);
            const int o = int(float(j0) * sx), s = int(float(jE) * sx);
            float w = 0.0f, sum[3] = {};
            for (int i = i0; i < iE; ++i) {
                const int v = int(float(i) * sy);
                if (first[v] >= tw)
                    continue;
                // Starts at the row's first mask value instead of the clipped edge; the texture
                // position a has to be taken again from the new start column, or the mask would
                // shift against the picture.
                int c0 = j0, a = o;
                if (o < first[v]) {
                    c0 = (((first[v] - o) * qinv) >> 15) + j0;
                    a = int(float(c0) * sx);
                }
                // Trims the end likewise when the row's last mask value lies before the texture
                // column s of the clipped edge.
                const int c1 = last[v] < s ? jE - ((qinv * (s - last[v])) >> 15) : jE;
                for (int c = c0; c < c1; ++c) {
                    const int t = (a * 65536 + (c - c0) * m) >> 16;
                    const size_t p = size_t(y - hs + i) * ww + size_t(x - hs + c);
                    // Mask value times highlight is the weight of this source pixel, the same for
                    // its three channels, so the blur does not shift hues by itself.
                    const float g = float(mask[size_t(v) * tw + t]) * highlight[p];
                    w += g;
                    for (int ch = 0; ch < 3; ++ch)
                        sum[ch] += g * float(working[3 * p + ch]);
                }
            }
            for (int ch = 0; ch < 3; ++ch) {
                // A total weight of 0, from a dark surrounding or an empty part of the mask, would
                // divide by zero, so the working pixel stays. The mixing paths go through the 0 to
                // 1 scale and back, which can cost a level against the direct one.
                if (direct)
                    blurred[3 * at + ch] = w > 0.0f ? uint16_t(int(sum[ch] * (1.0f / w))) : working[3 * at + ch];
                else
                    blurred[3 * at + ch] = uint16_t(
                        int((w > 0.0f ? sum[ch] * ((1.0f / 65535.0f) / w) : float(working[3 * at + ch]) * kUnit) *
                            65535.0f));
            }
        }

    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float a[3];
            // The x coordinate multiplies by a ready quotient while y multiplies first and divides
            // after; the two round differently, so the forms are not interchangeable in an exact
            // comparison.
            MP_tex2D16intBilinear(float(x) * (float(ww) / float(width)), float(y) * float(wh) / float(height), ww, wh,
                                  blurred.data(), &a[0], &a[1], &a[2]);
            const float m = (a[0] + a[1] + a[2]) * 0.3333f * b;
            for (int c = 0; c < 3; ++c) {
                const size_t i = (size_t(y) * width + x) * 3 + c;
                // Blends between the sample and its mean: b = 1 gives m alone, b = 0 gives a[c],
                // and b = -1 gives 2 * a[c] - mean.
                const float h = (1.0f - b) * a[c] + m;
                float e = h;
                if (kind == Kind::Light) {
                    const int v = mixed ? int(float(source[i]) * kUnit * 65535.0f) : source[i];
                    // Both exponents are at least 1 for glow from 0 to 1. At glow 0 dark is the
                    // source value itself and the blurred part has weight 0, so the source comes
                    // back.
                    const float dark = std::pow(float(v) * kUnit, 1.5f * glow + 1.0f);
                    const float light = std::pow(float(v) * kUnit, 9.0f * glow + 1.0f);
                    // h + (1 - h) * dark is a screen blend of blur and darkened source; h * light
                    // adds extra brightness where the source is already bright.
                    e = (1.0f - glow) * dark + glow * (h + h * light + (1.0f - h) * dark);
                }
                // The sum above can exceed 1 and a raised saturation can push h below 0; without
                // the clamp the conversion to 16 bits would wrap or be undefined.
                out[i] = uint16_t(int(std::clamp(e, 0.0f, 1.0f) * 65535.0f));
            }
        }
    return out;
}

// Stamp sizes from none to wider than the working image, glow, saturation, precision and
// angle, on both operators' direct and mixing paths (layer mode 48 leaves the colour as
// it is), against the plain definition.
TEST_F(Bokeh, MatchesItsDefinition)
{
    struct Case {
        float blur, glow, saturation, precision, angle;
    };
    // Blur 0 gives no stamp, so just the resampling shows. At a preview scale of 1, the third case
    // makes an 18 pixel stamp on a working image 15 pixels wide, and the fifth a stamp of size 1,
    // where the direct light path parts from the others.
    const Case cases[] = {
        {0.5f, 0.25f, 0.5f, 0.5f, 0.5f},  {0.0f, 0.25f, 0.0f, 0.5f, 0.5f}, {1.0f, 0.0f, 1.0f, 0.0f, 0.1f},
        {0.3f, 0.625f, 0.2f, 1.0f, 0.8f}, {0.05f, 1.0f, 0.5f, 0.3f, 0.0f}, {0.8f, 0.5f, 0.7f, 0.6f, 1.0f},
    };
    constexpr int width = 53, height = 41;
    const Image source = gentleImage(width, height);
    for (Kind kind : {Kind::Blur, Kind::Light})
        for (const Case &c : cases)
            for (float mode : {0.0f, 48.0f}) {
                auto params = bokehParams(c.blur, c.glow, c.saturation, c.precision, c.angle);
                const Image expected = reference(kind, source, width, height, *params, mode != 0.0f);
                setLayer(*params, kLayerRow, mode);
                const Image got = runInPlace(entryOf(kind), *params, source, width, height);
                int worst = 0;
                for (size_t i = 0; i < got.size(); ++i)
                    worst = std::max(worst, std::abs(int(got[i]) - int(expected[i])));
                // Layer mode 0 has to match to the bit; the mixing path may be one level off
                // through its float conversions.
                EXPECT_LE(worst, mode == 0.0f ? 0 : 1)
                    << (kind == Kind::Blur ? "bokeh" : "light") << ", blur " << c.blur << ", mode " << mode;
            }
}

// The mask is the green channel's high byte turned by half a turn; each row's span runs
// from its first to its last value above 8.
TEST(BokehApertureMask, TurnsTheGreenChannelAndFindsEachRowsSpan)
{
    constexpr int tw = 4, th = 3;
    // Values around the threshold: high byte 9 counts, 8 does not. The 0x0100 lies between larger
    // values and must not split its row's span.
    const uint16_t green[th][tw] = {{0x0900, 0, 0, 0x0800}, {0, 0, 0, 0}, {0xff00, 0x0100, 0x1000, 0x2345}};
    Image turned(size_t(tw) * th * 3, 0);
    for (int r = 0; r < th; ++r)
        for (int c = 0; c < tw; ++c)
            turned[(size_t(r) * tw + c) * 3 + 1] = green[r][c];
    uint8_t mask[tw * th];
    int32_t first[th], last[th];
    ASSERT_TRUE(MP_BokehApertureMask(turned.data(), mask, first, last, tw, th));
    const uint8_t expected[th][tw] = {{0x23, 0x10, 0x01, 0xff}, {0, 0, 0, 0}, {0x08, 0, 0, 0x09}};
    for (int r = 0; r < th; ++r)
        for (int c = 0; c < tw; ++c)
            EXPECT_EQ(mask[r * tw + c], expected[r][c]) << r << "," << c;
    // Row 0 comes from the last source row read backwards, and its span covers the 0x01 inside.
    // Row 2 starts with 0x08, which is not above 8, so its span is column 3 alone.
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(last[0], 3);
    EXPECT_EQ(first[1], tw);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(first[2], 3);
    EXPECT_EQ(last[2], 3);

    // 0x08ff is the largest value whose high byte is still 8, so no row has a span and the
    // function reports that there is no aperture.
    const Image dark(size_t(tw) * th * 3, 0x08ff);
    EXPECT_FALSE(MP_BokehApertureMask(dark.data(), mask, first, last, tw, th));
}

// What the sliders mean: saturation -100 % gives grey, the light bokeh without light
// keeps the image, and every slot of the "Typ" range is read.
TEST_F(Bokeh, SaturationLightAndType)
{
    constexpr int width = 30, height = 24;
    const Image source = gentleImage(width, height);
    const Image grey = runInPlace(MP_calcPixelBokehBlur, *bokehParams(0.5f, 0.25f, 0.0f), source, width, height);
    // Equal channels up to one level, since each is truncated to 16 bits separately.
    for (size_t i = 0; i < grey.size(); i += 3) {
        EXPECT_LE(std::abs(int(grey[i]) - int(grey[i + 1])), 1) << i;
        EXPECT_LE(std::abs(int(grey[i]) - int(grey[i + 2])), 1) << i;
    }
    const Image unlit = runInPlace(MP_calcPixelBokehLight, *bokehParams(0.5f, 0.0f), source, width, height);
    for (size_t i = 0; i < unlit.size(); ++i)
        ASSERT_EQ(unlit[i], converted(source[i])) << i;

    // The last slot of each range, with an aperture of another shape than the first.
    for (Kind kind : {Kind::Blur, Kind::Light}) {
        const int last = lastSlot(kind);
        auto params = bokehParams(0.7f, 0.5f);
        const Image first = runInPlace(entryOf(kind), *params, source, width, height);
        // A non-square picture, open in its left four columns, also exercises different texture
        // width and height.
        fillAperture(last, 9, 5, [](int x, int) { return uint16_t(x < 4 ? 65535 : 0); });
        params->p[kTypeRow][0] = 1.0f;
        const Image other = runInPlace(entryOf(kind), *params, source, width, height);
        EXPECT_NE(first, other);
        // With the last slot empty, type 1 must fail; this proves that the run before really read
        // that slot and not the first.
        MP_UI_FreeTexture(last);
        Image image = source;
        EXPECT_EQ(entryOf(kind)(width, height, image.data(), image.data(), 6, 6, params.get()), MP_OUTOFMEMORY);
        EXPECT_EQ(image, source);
    }
}

// Slots that hold no aperture of the layout read, and an aborted run: an error and the
// destination untouched; a picture of width or height 0, or one without aperture, leaves
// the image as it is.
TEST_F(Bokeh, SlotsOfAnotherLayoutAndAbort)
{
    constexpr int width = 17, height = 13;
    const Image source = gentleImage(width, height);
    const auto run = [&](Kind kind, int expected, bool passes) {
        // The destination starts as all 7s, so an untouched buffer can be told from one that
        // received the source. `passes` says which of the two is expected.
        Image separate(source.size(), 7), input = source;
        auto params = bokehParams(0.6f, 0.3f);
        EXPECT_EQ(entryOf(kind)(width, height, input.data(), separate.data(), 6, 6, params.get()), expected);
        EXPECT_EQ(separate, passes ? source : Image(source.size(), 7));
        EXPECT_EQ(input, source);
    };
    for (Kind kind : {Kind::Blur, Kind::Light}) {
        const int slot = firstSlot(kind);
        MP_UI_FreeTexture(slot);
        run(kind, MP_OUTOFMEMORY, false);
        fillAperture(slot, 8, 8, [](int, int) { return uint16_t(65535); });
        // The table entry is changed after the allocation, so the slot holds data but declares a
        // layout the operators do not accept.
        MP_TextureTable[slot].channels = 3;
        run(kind, MP_BADSIZE, false);
        // One column over the permitted side, to hit the limit exactly.
        fillAperture(slot, MP_APERTURE_MAX_SIDE + 1, 2, [](int, int) { return uint16_t(65535); });
        run(kind, MP_BADSIZE, false);
        fillAperture(slot, 8, 8, [](int, int) { return uint16_t(0x08ff); });
        run(kind, MP_SUCCESS, true);
        fillAperture(slot, 8, 8, [](int, int) { return uint16_t(65535); });
        MP_TextureTable[slot].width = 0;
        run(kind, MP_SUCCESS, true);
        // A tall, narrow aperture: its row spans are kept apart from the mask.
        fillAperture(slot, 3, 40, [](int x, int) { return uint16_t(x == 1 ? 65535 : 0); });
        Image image = source;
        auto params = bokehParams(1.0f, 0.3f);
        EXPECT_EQ(entryOf(kind)(width, height, image.data(), image.data(), 6, 6, params.get()), MP_SUCCESS);
        EXPECT_NE(image, source);

        // Brings back a usable aperture, so that the abort flag is the one reason left for the run
        // to fail.
        fillAperture(slot, 12, 12, [](int x, int y) { return notchedDisc(x, y, 12); });
        MP_UI_SetAbort(1);
        run(kind, MP_ABORTED, false);
        MP_UI_SetAbort(0);
    }
}

// In place equals separate buffers; outside the geometry shapes the source stays, where
// a shape is fully open the run without shapes shows.
TEST_F(Bokeh, InPlaceAndGeometry)
{
    constexpr int width = 40, height = 30;
    const Image source = gentleImage(width, height);
    for (Kind kind : {Kind::Blur, Kind::Light}) {
        const char *name = kind == Kind::Blur ? "MP_calcPixelBokehBlur" : "MP_calcPixelBokehLight";
        auto params = bokehParams(0.6f, 0.5f, 0.3f);
        expectInPlaceMatchesSeparate(name, *params, source, width, height);
        // Mode 48 selects the mixing path, the same for the open and the shaped run, so that the
        // shapes are the sole difference between them.
        setLayer(*params, kLayerRow, 48.0f);
        const Image open = runInPlace(entryOf(kind), *params, source, width, height);
        auto shaped = std::make_unique<MP_Params>(*params);
        detail_test::setShapes(*shaped, kGeometryRow);
        const Image gated = runInPlace(entryOf(kind), *shaped, source, width, height);
        // Preparing the geometry writes to the record, so a copy is used to query the opacity that
        // each pixel should have had.
        auto probe = std::make_unique<MP_Params>(*shaped);
        MP_PrepareGeometrySets(width, height, kGeometryRow, probe.get());
        // Without active shapes the loop below would say nothing about geometry.
        ASSERT_NE(probe->geometry_needed, 0);
        int outside = 0, changed = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float v = MP_calcGeometryMethodOpacity(x, y, width, height, kGeometryRow, probe.get());
                const size_t i = (size_t(y) * width + x) * 3;
                if (v <= 0.0f) {
                    ++outside;
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(gated[i + c], converted(source[i + c])) << x << "," << y;
                } else if (pixelAt(gated, i / 3) != pixelAt(source, i / 3)) {
                    ++changed;
                }
            }
        // Both counts must be positive, otherwise the shapes covered all or none of the picture
        // and the checks in the loop were empty.
        EXPECT_GT(outside, 0);
        EXPECT_GT(changed, 0);
        EXPECT_NE(gated, open);
    }
}

// Extreme settings read nothing outside the pictures: tiny and one-pixel-wide images,
// the widest stamp, preset values outside the sliders' range.
TEST_F(Bokeh, ExtremeSettingsStayInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{3, 3}}) {
        const Image source = patternImage(width, height);
        // The odd values go into the sliders and the type row alike, so slot choice, working scale
        // and stamp size all meet negative, oversized and NaN input.
        for (Kind kind : {Kind::Blur, Kind::Light})
            for (float odd : {0.0f, 1.0f, -3.0f, 7.0f, nan}) {
                auto params = bokehParams(odd, odd, odd, odd, odd);
                params->p[kTypeRow][0] = odd;
                for (float mode : {0.0f, 48.0f}) {
                    setLayer(*params, kLayerRow, mode);
                    const Image got = runInPlace(entryOf(kind), *params, source, width, height);
                    // A second run on the same input must agree; pixels taken from stray or
                    // uninitialised memory would tend to differ.
                    EXPECT_EQ(got, runInPlace(entryOf(kind), *params, source, width, height));
                }
            }
    }
}

} // namespace bokeh_test
