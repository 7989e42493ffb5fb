/*
 * Checks two operators that light a picture as if its luminance were a height map: a soft relief
 * that multiplies and tints the colour, and a reflector that adds coloured light. The fixture
 * builds a parameter record with matching kernel rows, the operator runs on a test picture, and
 * the result is compared with a slow per-pixel reference or with values worked out by hand. Both
 * references take the surface slope from slopeOf and the final 16-bit value from stored. Panorama
 * mode, instruction set and abort flag are global engine state, so they are set before a run and
 * put back afterwards.
 */
#include "operators/effects/relief_light.h"

#include "core/blur.h"
#include "core/dispatcher.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace relief_light_test
{

using detail_test::worstDifference;

using namespace tone_test;

// Rows of the parameter table as the soft relief reads them. The reflector numbers its own rows
// from 0 again, so a row index has a meaning only together with the operator the record was built
// for.
constexpr int kRadiusRow = 0, kSharpnessRow = 1, kSmoothingRow = 2, kTintStrengthRow = 3, kLightRow = 4, kTintRow = 5,
              kReliefLayerRow = 6, kReliefGeometryRow = 7;
constexpr int kPositionRow = 0, kColourRow = 1, kReflectorLayerRow = 2, kReflectorGeometryRow = 3;

class ReliefLight : public ToneOperatorTest
{
protected:
    // Both settings outlive a test, so they are reset here even when a check has failed midway;
    // otherwise the next test would run with a leftover wrap or instruction set.
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        mp_simd::setLevel(mp_simd::supportedLevel());
    }

    // Reach `reach` at full size ("Radius" just above reach / 50), the kernel rows of that
    // reach, luminance weights 1/4, 1/2, 1/4.
    static std::unique_ptr<MP_Params> reliefParams(int reach, float sharpness, float smoothing, float tint,
                                                   float lightX, float lightY)
    {
        auto params = detail_test::neighbourhoodParams();
        // The extra half keeps the reach stable when the product is cut to an integer: reach 3
        // gives 3.5 / 50 = 0.07, and 0.07 x 50 = 3.5 is cut to 3. Exactly 3 / 50 could come back
        // just below 3 and yield 2.
        params->p[kRadiusRow][0] = (float(reach) + 0.5f) / 50.0f;
        params->p[kSharpnessRow][0] = sharpness;
        params->p[kSmoothingRow][0] = smoothing;
        params->p[kTintStrengthRow][0] = tint;
        params->p[kLightRow][0] = lightX;
        params->p[kLightRow][1] = lightY;
        params->p[kTintRow][2] = 0.8f;
        params->p[kTintRow][3] = 0.5f;
        params->p[kTintRow][4] = 0.2f;
        setLayer(*params, kReliefLayerRow);
        // The half widths in lx have to belong to the same reach as the radius row, because the
        // slope loop takes its row range from the reach but its column range from lx.
        MP_CalcKernelLx(reach, params.get());
        return params;
    }

    // The reflector at preview scale `scale` (reach 25 x scale), its kernel rows.
    static std::unique_ptr<MP_Params> reflectorParams(float scale, float x, float y, float r, float g, float b)
    {
        auto params = detail_test::neighbourhoodParams();
        params->previewscalingfactor = scale;
        params->p[kPositionRow][0] = x;
        params->p[kPositionRow][1] = y;
        params->p[kColourRow][2] = r;
        params->p[kColourRow][3] = g;
        params->p[kColourRow][4] = b;
        setLayer(*params, kReflectorLayerRow);
        // The reference derives its reach with this same expression, so the two must change
        // together. A scale of 0.12 gives reach 3; a very small scale is held at 1.
        MP_CalcKernelLx(std::max(1, int(scale * 25.0f)), params.get());
        return params;
    }
};

// The slope sums written out plainly: every taken sample q of rows max(-R, -y) ..
// min(R, height - 1 - y), columns cut or (panorama) wrapped.
struct Slope {
    // gx and gy add up the weighted height differences along x and y, sx and sy the absolute
    // weights of the samples that took part. Dividing one by the other gives a slope that doesn't
    // depend on how many samples the border cut off.
    float gx = 0, sx = 0, gy = 0, sy = 0;
};

// Returns raw sums; the caller normalises and scales them. The centre height e is passed
// separately from the sampler q, because the soft relief compares an unblurred centre with a
// blurred plane. The weight function w is odd, with w(0) = 0, so on a flat neighbourhood the two
// sides cancel.
template <class PlaneFn, class WeightFn>
Slope slopeOf(int x, int y, float e, int width, int height, int reach, bool panorama, const MP_Params &params,
              const PlaneFn &q, const WeightFn &w)
{
    Slope s;
    // Rows are cut at the top and bottom even in panorama mode; only columns wrap. For y = 0 and
    // reach 3, k runs from 0 to 3.
    for (int k = std::max(-reach, -y); k <= std::min(reach, height - 1 - y); ++k) {
        // lx is centred on MP_MAX_KERNEL_HEIGHT, so row offset k, which may be negative, becomes a
        // valid index. The value is the half width of that kernel row.
        const int h = params.lx[MP_MAX_KERNEL_HEIGHT + k];
        float rowSum = 0.0f;
        int n = 0;
        for (int j = -h; j <= h; ++j) {
            int column = x + j;
            // The remainder of a negative number is negative in C++, hence the second step: column
            // -2 at width 60 gives -2, then 58. It also holds when the kernel row is wider than
            // the picture and wraps more than once.
            if (panorama)
                column = ((column % width) + width) % width;
            else if (column < 0 || column >= width)
                continue;
            const float d = e - q(column, y + k);
            s.gx += d * w(j);
            // Skipped columns add no weight, so a pixel at the border is normalised by what it
            // really sampled.
            s.sx += std::fabs(w(j));
            rowSum += d;
            ++n;
        }
        // The vertical weight is the same along a kernel row, so it is applied once to the row's
        // sum. The order of the additions can change the last bits of a float, and the direct path
        // is compared for equality, so regrouping these sums can make tests fail.
        s.gy += w(k) * rowSum;
        s.sy += float(n) * std::fabs(w(k));
    }
    return s;
}

// Luminance in 16-bit integers with weights in units of 1/16384. Weights 1/4, 1/2, 1/4 become
// 4096, 8192, 4096, so grey 20000 stays 20000. With weights adding up to 1 the largest sum is
// 65535 x 16384, which still fits a signed 32-bit int.
std::vector<int> lumPlane(const Image &source, const MP_Params &params)
{
    const int wr = int(params.lumr * 16384.0f), wg = int(params.lumg * 16384.0f), wb = int(params.lumb * 16384.0f);
    std::vector<int> lum(source.size() / 3);
    for (size_t i = 0; i < lum.size(); ++i)
        lum[i] = (source[3 * i] * wr + source[3 * i + 1] * wg + source[3 * i + 2] * wb) >> 14;
    return lum;
}

// Cuts off the fraction instead of rounding: 0.5 becomes 32767. The comparison is exact, so
// rounding here would shift many expected values by one.
uint16_t stored(float v)
{
    return uint16_t(int(std::clamp(v, 0.0f, 1.0f) * 65535.0f));
}

// The soft relief from its definition: 15-bit luminance, two wrapping box passes, the
// slope lit from the light, the light response, two tint steps.
Image reliefReference(const Image &source, int width, int height, const MP_Params &params, bool panorama)
{
    const int reach = std::max(1, int(params.p[kRadiusRow][0] * 50.0f));
    // The slider becomes an exponent between 0.001 and 1.501 for values 0 to 1.
    const float x = params.p[kSharpnessRow][0] * 1.5f + 0.001f;
    const float g = params.p[kSmoothingRow][0] * 0.05f + 0.001f;
    const float t = params.p[kTintStrengthRow][0];
    std::vector<int16_t> plane(size_t(width) * height);
    const std::vector<int> lum = lumPlane(source, params);
    // Halving brings the largest luminance, 65535, to 32767, which fits a signed 16-bit value.
    // This is why the plane is later scaled by 1/32768.
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = int16_t(lum[i] >> 1);
    // The blur grows with the longer side of the picture. At width 60, smoothing 1 gives 60 x
    // 0.051 x 0.5 = 1.53 and radius 1, while smoothing 0.6 gives 0.93 and radius 0, which skips
    // the blur.
    const int radius = int(float(std::max(width, height)) * g * 0.5f);
    auto record = makeParams();
    record->p[0][0] = float(2 * radius);
    record->p[1][0] = 2.0f;
    if (radius > 0) {
        EXPECT_EQ(MP_BlurUnsignedShortBuffer(width, height, plane.data(), plane.data(), 2, 2, record.get()), 0);
    }
    // Vector towards the light: the position is measured from the centre of the picture and the
    // height is fixed. Position (0.5, 0.5) gives (0, 0, 0.1), straight above; a corner gives 0.475
    // sideways in both directions.
    const float L[3] = {(params.p[kLightRow][0] - 0.5f) * 0.95f, (params.p[kLightRow][1] - 0.5f) * 0.95f, 0.1f};
    const float Ln = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
    const float tint[3] = {params.p[kTintRow][2], params.p[kTintRow][3], params.p[kTintRow][4]};
    const auto lumOf = [&](const float *c) { return params.lumr * c[0] + params.lumg * c[1] + params.lumb * c[2]; };
    // Pulls a colour towards the tint without changing its brightness: u becomes the unit vector
    // of colour plus tint, and the returned factor scales u back to the luminance of s, times the
    // strength t. A zero vector falls back to equal channels near 1 / sqrt(3), and the 0.001 keeps
    // the divisor above zero for a black u.
    const auto step = [&](const float *s, float *u) {
        const float v[3] = {s[0] + tint[0], s[1] + tint[1], s[2] + tint[2]};
        const float n2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        for (int c = 0; c < 3; ++c)
            u[c] = n2 == 0.0f ? 0.57734996f : v[c] / std::sqrt(n2);
        return lumOf(s) / (lumOf(u) + 0.001f) * t;
    };
    Image out(source.size());
    for (int yy = 0; yy < height; ++yy)
        for (int xx = 0; xx < width; ++xx) {
            const size_t p = size_t(yy) * width + xx;
            const float c[3] = {source[3 * p] * kUnit, source[3 * p + 1] * kUnit, source[3 * p + 2] * kUnit};
            // The centre is the pixel's own float luminance, not its entry in the blurred plane,
            // so detail removed by the blur still shows as a height difference.
            Slope s = slopeOf(
                xx, yy, lumOf(c), width, height, reach, panorama, params,
                [&](int cx, int cy) { return float(plane[size_t(cy) * width + cx]) * (1.0f / 32768.0f); },
                [&](int k) {
                    // The weight falls off with distance: at reach 3 it is 1.5, 1 and 0.75 for k =
                    // 1, 2 and 3, negative on the other side. The factor reach cancels when the
                    // sums are normalised.
                    return (k > 0 ? 1.0f : k < 0 ? -1.0f : 0.0f) * float(reach) / float(std::abs(k) + 1);
                });
            // The weight sum is 0 when the centre column is the sole one sampled, as in a picture
            // one pixel wide without wrap; the slope then stays 0 instead of becoming 0 / 0.
            if (s.sx > 0.0f)
                s.gx = s.gx * 40.0f / s.sx;
            if (s.sy > 0.0f)
                s.gy = s.gy * 40.0f / s.sy;
            // Cosine between the surface normal (gx, gy, 1) and the light, in steps of 1/65535.
            // Its sign is dropped in the next step, so a slope turned away from the light is lit
            // like one turned towards it.
            const int F =
                int((s.gx * L[0] + s.gy * L[1] + L[2]) / (std::sqrt(s.gx * s.gx + s.gy * s.gy + 1.0f) * Ln) * 65535.0f);
            const float shade =
                std::pow(float(std::min(std::abs(F), 65535)) * (1.0f / 65535.0f), x) * (x * 0.5f + 1.0f);
            const float S[3] = {shade * c[0], shade * c[1], shade * c[2]};
            float u[3];
            float k = step(S, u);
            // The second tint step starts from this mixed colour, but the final mix below takes
            // the untinted S again. With t = 0 both factors k are 0 and the result is exactly S.
            const float S1[3] = {k * u[0] + (1.0f - t) * S[0], k * u[1] + (1.0f - t) * S[1],
                                 k * u[2] + (1.0f - t) * S[2]};
            k = step(S1, u);
            for (int ch = 0; ch < 3; ++ch)
                out[3 * p + ch] = stored(k * u[ch] + (1.0f - t) * S[ch]);
        }
    return out;
}

// The photo reflector from its definition.
Image reflectorReference(const Image &source, int width, int height, const MP_Params &params, bool panorama)
{
    const int reach = std::max(1, int(params.previewscalingfactor * 25.0f));
    const std::vector<int> lum = lumPlane(source, params);
    const auto P = [&](int cx, int cy) { return float(lum[size_t(cy) * width + cx]) * (1.0f / 65535.0f); };
    const float r2 = float(reach * reach);
    // Gaussian weight with the sign of k. At k = reach it has dropped to exp(-1), about 0.37, so
    // the kernel ends well before the weight fades out. The constant divisor cancels in the
    // normalised slope.
    const auto w = [&](int k) {
        const float sign = k > 0 ? 1.0f : k < 0 ? -1.0f : 0.0f;
        return float(std::exp(double(-float(k * k) / r2))) * sign / (3.1415927f * r2);
    };
    const float L[3] = {(params.p[kPositionRow][0] - 0.5f) * 0.5f, (params.p[kPositionRow][1] - 0.5f) * 0.5f, 0.15f};
    const float Ln = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
    const float col[3] = {params.p[kColourRow][2], params.p[kColourRow][3], params.p[kColourRow][4]};
    // Dividing by the strongest channel keeps the hue and makes the brightness independent of how
    // dark the chosen colour is: 0.9 becomes 0.9 / 0.901. The 0.001 lets black give 0 instead of a
    // division by zero.
    const float m = std::max({col[0], col[1], col[2]}) + 0.001f;
    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t p = size_t(y) * width + x;
            // Centre and samples come from the same plane here, so a flat picture has a slope of
            // exactly 0, at the borders too.
            const float E = P(x, y);
            Slope s = slopeOf(x, y, E, width, height, reach, panorama, params, P, w);
            if (s.sx > 0.0f)
                s.gx /= s.sx;
            if (s.sy > 0.0f)
                s.gy /= s.sy;
            // The normal has height 0.125, and 0.015625 is its square. With no slope the 0.125
            // cancels and the cosine is L[2] / Ln.
            const float cosine =
                (s.gx * L[0] + s.gy * L[1] + 0.125f * L[2]) / (std::sqrt(s.gx * s.gx + s.gy * s.gy + 0.015625f) * Ln);
            const float a = std::pow(std::fabs(cosine), 4.001f) * (4.001f * 0.5f + 1.0f) * (E * 0.95f) * Ln;
            for (int ch = 0; ch < 3; ++ch)
                out[3 * p + ch] = stored(float(source[3 * p + ch]) * kUnit + col[ch] / m * a);
        }
    return out;
}


// Reaches, light positions, tints and the panorama mode against the definition, on a
// picture wide enough for the interior pixels to be summed side by side, on both
// instruction sets and on the mix (layer mode 48 leaves the operator's colour as it is).
TEST_F(ReliefLight, SoftReliefMatchesItsDefinition)
{
    struct Case {
        int reach;
        float sharpness, smoothing, tint, lightX, lightY;
        bool panorama;
    };
    // The third case is the one whose smoothing gives a blur radius above 0 at this size. The
    // second has strength 0 and a central light, so it runs without tint.
    const Case cases[] = {
        {1, 0.75f, 0.35f, 0.5f, 0.4f, 0.4f, false}, {3, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, false},
        {4, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, true},    {2, 0.5f, 0.6f, 0.3f, 0.9f, 0.1f, true},
        {9, 0.3f, 0.2f, 0.7f, 0.2f, 0.7f, false},
    };
    constexpr int width = 60, height = 11;
    const Image source = gentleImage(width, height);
    for (const Case &c : cases) {
        // The operators read panorama from the global mode while the reference takes it as an
        // argument; both must come from the same case.
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        auto params = reliefParams(c.reach, c.sharpness, c.smoothing, c.tint, c.lightX, c.lightY);
        const Image expected = reliefReference(source, width, height, *params, c.panorama);
        for (mp_simd::Level level : {mp_simd::Level::Baseline, mp_simd::Level::Avx2}) {
            mp_simd::setLevel(level);
            EXPECT_EQ(runInPlace(MP_calcPixelSoftRelief, *params, source, width, height), expected)
                << "reach " << c.reach;
        }
        setLayer(*params, kReliefLayerRow, 48.0f);
        EXPECT_LE(worstDifference(runInPlace(MP_calcPixelSoftRelief, *params, source, width, height), expected), 1)
            << "reach " << c.reach;
    }
}

TEST_F(ReliefLight, PhotoReflectorMatchesItsDefinition)
{
    struct Case {
        float scale, x, y, r, g, b;
        bool panorama;
    };
    // In the last case the height of 9 is less than the reach, so the row range of every pixel is
    // cut at both ends, while columns 25 to 44 still have 25 neighbours on each side.
    const Case cases[] = {
        {0.04f, 0.25f, 0.25f, 0.9f, 0.9f, 0.6f, false}, // reach 1
        {0.2f, 0.5f, 0.5f, 1.0f, 0.3f, 0.0f, false},    // reach 5
        {0.12f, 1.0f, 0.0f, 0.2f, 0.4f, 0.9f, true},
        {1.0f, 0.7f, 0.9f, 0.5f, 0.5f, 0.5f, false}, // reach 25, wider than the picture
    };
    constexpr int width = 70, height = 9;
    const Image source = gentleImage(width, height);
    for (const Case &c : cases) {
        MP_UI_SetPanoramaMode(c.panorama ? 1 : 0);
        auto params = reflectorParams(c.scale, c.x, c.y, c.r, c.g, c.b);
        const Image expected = reflectorReference(source, width, height, *params, c.panorama);
        for (mp_simd::Level level : {mp_simd::Level::Baseline, mp_simd::Level::Avx2}) {
            mp_simd::setLevel(level);
            EXPECT_EQ(runInPlace(MP_calcPixelAddReflector, *params, source, width, height), expected)
                << "scale " << c.scale;
        }
        // The direct path has to be equal bit for bit; the mix may differ by one step of 65535.
        setLayer(*params, kReflectorLayerRow, 48.0f);
        EXPECT_LE(worstDifference(runInPlace(MP_calcPixelAddReflector, *params, source, width, height), expected), 1)
            << "scale " << c.scale;
    }
}

// Worked pixels in the middle of a flat grey picture (the slope vanishes there): with the
// light at the centre the cosine is 1, so the relief multiplies the grey by the full
// response x / 2 + 1 and the reflector adds its colour times 3.0005 x 0.95 x 0.15 x E;
// with the light in a corner the relief's cosine is 0.1 / |L|; a black reflector adds
// nothing.
TEST_F(ReliefLight, FlatPicturesByHand)
{
    // At reach 2 or 3 the kernel around pixel (7, 7) lies wholly inside, so no sample is cut. The
    // grey is dark enough that 1.7505 x 20000 = 35010 doesn't clip.
    constexpr int width = 15, height = 15;
    constexpr uint16_t grey = 20000;
    const Image flat(size_t(width) * height * 3, grey);
    const size_t centre = size_t(height / 2) * width + width / 2;
    const float g = float(grey) * kUnit;

    const Image bright =
        runInPlace(MP_calcPixelSoftRelief, *reliefParams(2, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f), flat, width, height);
    expectNear(pixelAt(bright, centre), {1.7505 * grey, 1.7505 * grey, 1.7505 * grey}, 2.0, "relief, central light");
    const Image dim =
        runInPlace(MP_calcPixelSoftRelief, *reliefParams(2, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f), flat, width, height);
    // 0.475 is the corner's sideways offset, so |L| is about 0.679, the cosine about 0.147 and the
    // expected value about 1974.
    const double corner = std::pow(0.1 / std::sqrt(2 * 0.475 * 0.475 + 0.01), 1.501) * 1.7505 * grey;
    expectNear(pixelAt(dim, centre), {corner, corner, corner}, 2.0, "relief, light in the corner");

    const Image lit = runInPlace(MP_calcPixelAddReflector, *reflectorParams(0.12f, 0.5f, 0.5f, 0.9f, 0.9f, 0.6f), flat,
                                 width, height);
    // The product is formed before the shift, so the four quarter weights add up to 16384 and the
    // plane holds 20000 again. With it a is about 0.1305, which takes red and green to about 28542
    // and blue to about 25695.
    const double e = double(int(0.25f * 16384) * 4 * grey >> 14) / 65535.0; // the plane's luminance
    const double a = 3.0005 * 0.95 * e * 0.15;
    expectNear(pixelAt(lit, centre),
               {(g + 0.9 / 0.901 * a) * 65535, (g + 0.9 / 0.901 * a) * 65535, (g + 0.6 / 0.901 * a) * 65535}, 2.0,
               "reflector, central light");
    const Image unlit = runInPlace(MP_calcPixelAddReflector, *reflectorParams(0.12f, 0.3f, 0.8f, 0.0f, 0.0f, 0.0f),
                                   flat, width, height);
    // Compared exactly, since adding zero light must bring the 16-bit value back unchanged through
    // the conversion to float and the cut to an integer.
    EXPECT_EQ(pixelAt(unlit, centre), pixelAt(flat, centre));
}

// In place equals separate buffers; outside the geometry shapes the source stays.
TEST_F(ReliefLight, InPlaceAndGeometry)
{
    auto relief = reliefParams(3, 0.75f, 0.35f, 0.5f, 0.4f, 0.4f);
    expectInPlaceMatchesSeparate("MP_calcPixelSoftRelief", *relief, gentleImage(37, 29), 37, 29);
    // Mode 48 takes the run through the mix, so the geometry shapes are tried on that path.
    setLayer(*relief, kReliefLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelSoftRelief, *relief, kReliefGeometryRow, converted);

    auto reflector = reflectorParams(0.2f, 0.25f, 0.25f, 0.9f, 0.9f, 0.6f);
    expectInPlaceMatchesSeparate("MP_calcPixelAddReflector", *reflector, gentleImage(37, 29), 37, 29);
    setLayer(*reflector, kReflectorLayerRow, 48.0f);
    detail_test::expectGeometryGates(MP_calcPixelAddReflector, *reflector, kReflectorGeometryRow, converted);
}

// Extreme settings read nothing outside the picture or the tables: one-pixel and
// one-pixel-wide pictures, kernel rows of the widest reach (and rows wider than any
// table) under a small reach, preset values outside the sliders' range and no numbers,
// in panorama mode too.
TEST_F(ReliefLight, ExtremeSettingsStayInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}, std::pair{5, 4}}) {
            const Image source = patternImage(width, height);
            for (float odd : {0.0f, 1.0f, -3.0f, 40.0f, nan}) {
                auto relief = reliefParams(1, odd, odd, odd, odd, odd);
                relief->p[kRadiusRow][0] = odd;
                relief->p[kTintRow][2] = odd;
                // The radius row was overwritten above and this widens the kernel rows, so reach
                // and half widths no longer belong together. That is the mismatch being tried.
                MP_CalcKernelLx(500, relief.get());
                auto reflector = reflectorParams(1.0f, odd, odd, odd, odd, odd);
                reflector->previewscalingfactor = odd;
                // Plants a half width of 30000 in every seventh row of the table, both end rows'
                // side included through the <= bound, far beyond the width of these pictures.
                for (int k = 0; k <= 2 * MP_MAX_KERNEL_HEIGHT; k += 7)
                    reflector->lx[k] = 30000;
                for (float mode : {0.0f, 48.0f}) {
                    setLayer(*relief, kReliefLayerRow, mode);
                    setLayer(*reflector, kReflectorLayerRow, mode);
                    // No values are expected for such settings; what is tried is that the run
                    // completes.
                    EXPECT_EQ(runInPlace(MP_calcPixelSoftRelief, *relief, source, width, height).size(), source.size());
                    EXPECT_EQ(runInPlace(MP_calcPixelAddReflector, *reflector, source, width, height).size(),
                              source.size());
                }
            }
        }
    }
    Image pixel(3, 100);
    // The two calls cover a zero width and a zero height. The temporary record lives until the end
    // of the full expression, so the pointer from get() is valid during the call.
    EXPECT_EQ(MP_calcPixelSoftRelief(0, 1, pixel.data(), pixel.data(), 6, 6, reliefParams(1, 0, 0, 0, 0, 0).get()),
              MP_BADSIZE);
    EXPECT_EQ(MP_calcPixelAddReflector(1, 0, pixel.data(), pixel.data(), 6, 6, reflectorParams(1, 0, 0, 0, 0, 0).get()),
              MP_BADSIZE);
}

// An aborted run says so and leaves the picture as it was.
TEST_F(ReliefLight, AnAbortedRunSaysSo)
{
    constexpr int width = 9, height = 8;
    const Image source = patternImage(width, height);
    for (auto entry : {MP_calcPixelSoftRelief, MP_calcPixelAddReflector}) {
        Image image = source;
        auto params = reliefParams(2, 0.5f, 0.5f, 0.5f, 0.3f, 0.3f);
        // The flag is raised before the call and cleared before the checks, so a failing check
        // can't leave later runs aborted. Both operators get a relief record; its settings don't
        // matter, as no picture is expected.
        MP_UI_SetAbort(1);
        const int32_t result = entry(width, height, image.data(), image.data(), 6, 6, params.get());
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED);
        EXPECT_EQ(image, source);
    }
}

} // namespace relief_light_test
