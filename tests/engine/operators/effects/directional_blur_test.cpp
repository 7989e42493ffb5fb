#include "operators/effects/directional_blur.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace directional_blur_test
{

using detail_test::worstDifference;

using namespace tone_test;

constexpr int kGlowRow = 0, kLineRow = 1, kMaskRow = 2, kLayerRow = 3, kGeometryRow = 4;

class DirectionalBlur : public ToneOperatorTest
{
protected:
    void TearDown() override
    {
        MP_UI_SetPanoramaMode(0);
        MP_UI_SetAbort(0);
    }

    // Luminance weights 1/4, 1/2, 1/4 at full size, the line (x1, y1) to (x2, y2), a
    // rising masking curve (all of the blur in the highlights, a quarter in the shadows).
    static std::unique_ptr<MP_Params> blurParams(float glow, float x1, float y1, float x2, float y2)
    {
        auto params = detail_test::neighbourhoodParams();
        params->p[kGlowRow][0] = glow;
        params->p[kLineRow][0] = x1;
        params->p[kLineRow][1] = y1;
        params->p[kLineRow][2] = x2;
        params->p[kLineRow][3] = y2;
        for (int i = 0; i < 6; ++i) {
            params->p[kMaskRow][2 * i] = 0.2f * float(i);
            params->p[kMaskRow][2 * i + 1] = 0.25f + 0.15f * float(i);
        }
        setLayer(*params, kLayerRow);
        return params;
    }
};

// The masking curve of a record as a whole table.
std::vector<float> maskTable(const MP_Params &params)
{
    std::vector<float> table(65536);
    const float *r = params.p[kMaskRow];
    MP_cubicSplineToLUT(0, 65536, table.data(), r[0], r[2], r[4], r[6], r[8], r[10], r[1], r[3], r[5], r[7], r[9],
                        r[11]);
    return table;
}

// The glow and the mask of one pixel from its source channel values and its blur (0..1),
// stored as the direct rows store.
void glowMaskInto(const uint16_t *px, const float (&a)[3], const MP_Params &params, const std::vector<float> &mask,
                  uint16_t *out)
{
    float c[3];
    for (int ch = 0; ch < 3; ++ch)
        c[ch] = float(px[ch]) * (1.0f / 65535.0f);
    const float glow = params.p[kGlowRow][0];
    const float lum = params.lumr * c[0] + params.lumg * c[1] + params.lumb * c[2];
    const float s = mask[size_t(int(lum * 65535.0f) & 0xFFFF)];
    for (int ch = 0; ch < 3; ++ch) {
        const float g = std::min(1.0f, (c[ch] * c[ch] + a[ch] * a[ch]) * 0.707f);
        const float b = (1.0f - glow) * a[ch] + glow * g;
        const float e = (1.0f - s) * c[ch] + s * b;
        out[ch] = uint16_t(int(std::clamp(e, 0.0f, 1.0f) * 65535.0f));
    }
}

// The segment means (0..1) written out from their definition: a quarter of the line
// centred on each pixel, count samples at truncated positions, columns wrapped once in
// panorama mode and clamped otherwise, rows clamped. Three per pixel.
std::vector<float> segmentMeans(const Image &source, int width, int height, const MP_Params &params, bool wrap)
{
    const float *line = params.p[kLineRow];
    const float dx = float(width) * line[2] - float(width) * line[0];
    const float dy = float(height) * line[3] - float(height) * line[1];
    const float qx = 0.25f * dx, qy = 0.25f * dy;
    const int len = int(std::sqrt(qx * qx + qy * qy));
    const int step = std::max(1, int(std::pow(float(std::max(len - 1000, 0)), 0.125f)));
    const int maxlen = int(params.previewscalingfactor * 500.0f);
    const int n = std::max(1, std::min(len, maxlen));
    int count = 1;
    while (count * step < n)
        ++count;
    const float ix = qx * float(step) / float(n), iy = qy * float(step) / float(n);
    const float w = float(step) / float(n) / 65535.0f;
    std::vector<float> means(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float px = float(x) - 0.125f * dx, py = float(y) - 0.125f * dy;
            int sum[3] = {};
            for (int j = 0; j < count; ++j) {
                int col = int(px);
                const int row = std::clamp(int(py), 0, height - 1);
                if (wrap)
                    col = col < 0 ? col + width : (col >= width ? col - width : col);
                col = std::clamp(col, 0, width - 1);
                for (int ch = 0; ch < 3; ++ch)
                    sum[ch] += source[(size_t(row) * width + col) * 3 + ch];
                px += ix;
                py += iy;
            }
            for (int ch = 0; ch < 3; ++ch)
                means[(size_t(y) * width + x) * 3 + ch] = float(sum[ch]) * w;
        }
    return means;
}

Image dirReference(const Image &source, int width, int height, const MP_Params &params, bool wrap)
{
    const std::vector<float> means = segmentMeans(source, width, height, params, wrap);
    const std::vector<float> mask = maskTable(params);
    Image out(source.size());
    for (size_t at = 0; at < source.size(); at += 3) {
        const float a[3] = {means[at], means[at + 1], means[at + 2]};
        glowMaskInto(&source[at], a, params, mask, &out[at]);
    }
    return out;
}

// Motion-blur reduction from its definition: each channel pushed away from the segment
// mean by |a - c|^0.65, by the strength, masked.
Image sharpenReference(const Image &source, int width, int height, const MP_Params &params, bool wrap)
{
    const std::vector<float> means = segmentMeans(source, width, height, params, wrap);
    const std::vector<float> mask = maskTable(params);
    const float k = params.p[0][0];
    Image out(source.size());
    for (size_t at = 0; at < source.size(); at += 3) {
        float c[3];
        for (int ch = 0; ch < 3; ++ch)
            c[ch] = float(source[at + ch]) * (1.0f / 65535.0f);
        const float lum = params.lumr * c[0] + params.lumg * c[1] + params.lumb * c[2];
        const float s = mask[size_t(int(lum * 65535.0f) & 0xFFFF)];
        for (int ch = 0; ch < 3; ++ch) {
            const float a = means[at + ch];
            const int index = std::min(int(std::fabs(a - c[ch]) * 65535.0f), 65535);
            const float t = std::pow(float(index) * (1.0f / 65535.0f), 0.65f);
            const float sharpened = c[ch] <= a ? c[ch] - t : c[ch] + t;
            const float m = (1.0f - k) * c[ch] + k * sharpened;
            const float e = s * m + (1.0f - s) * c[ch];
            out[at + ch] = uint16_t(int(std::clamp(e, 0.0f, 1.0f) * 65535.0f));
        }
    }
    return out;
}

// The radial blur from its definition: N samples along the arc through each pixel, angles
// in fixed point (2670136 units a radian) indexing a sine table by bits 8 to 23.
Image radialReference(const Image &source, int width, int height, const MP_Params &params)
{
    std::vector<float> sine(65536);
    for (int i = 0; i < 65536; ++i)
        sine[size_t(i)] = std::sin(((float(i) * (1.0f / 65535.0f)) * 2.0f) * 3.1415927f);
    const float psf = params.previewscalingfactor;
    const int N = int(params.p[0][0] * 200.0f * psf);
    const float A = ((1.0f - params.p[1][0]) - 0.5f) * 2.0f * 3.1415927f;
    const int D = N > 0 ? int((1.0f / psf) * 0.002f * A * 2670136.0f) : 0;
    const float cx = float(width) * 0.5f, cy = float(height) * 0.5f;
    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float r = std::sqrt((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy));
            const int H0 = int((std::atan2(float(y) - cy, float(x) - cx) - 1.5707964f) * 2670136.0f);
            int sum[3] = {}, counted = 0;
            for (int j = 0; j < N; ++j) {
                const uint32_t H = uint32_t(H0) + uint32_t(j) * uint32_t(D);
                const int k = int((H >> 8) & 0xFFFF);
                const float fx = cx - r * sine[size_t(k)], fy = r * sine[size_t((k + 16384) & 0xFFFF)] + cy;
                const int col = int(fx), row = int(fy);
                if (fx <= -1.0f || col >= width || fy <= -1.0f || row >= height)
                    continue;
                for (int ch = 0; ch < 3; ++ch)
                    sum[ch] += source[(size_t(row) * width + col) * 3 + ch];
                ++counted;
            }
            const size_t at = (size_t(y) * width + x) * 3;
            for (int ch = 0; ch < 3; ++ch) {
                const float c = float(source[at + ch]) * (1.0f / 65535.0f);
                const float mean = counted ? float(sum[ch]) / float(counted) * (1.0f / 65535.0f) : c;
                out[at + ch] = uint16_t(int(std::clamp(mean, 0.0f, 1.0f) * 65535.0f));
            }
        }
    return out;
}

// The row blurs from their definition: a box of 2r + 1 pixels, edge pixels repeated,
// mean (sum x trunc(16777816 / (2r + 1))) >> 24 held to 65535.
Image rowReference(const Image &source, int width, int height, const MP_Params &params, bool horizontal)
{
    const float *line = params.p[kLineRow];
    const float extent = horizontal ? float(width) * line[2] - float(width) * line[0]
                                    : float(height) * line[3] - float(height) * line[1];
    const int r = std::min(int(std::fabs(extent) * 0.125f), (horizontal ? width : height) - 1);
    const int64_t d = 16777816 / (2 * r + 1);
    const std::vector<float> mask = maskTable(params);
    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float a[3];
            for (int ch = 0; ch < 3; ++ch) {
                int64_t sum = 0;
                for (int k = -r; k <= r; ++k) {
                    const int xs = horizontal ? std::clamp(x + k, 0, width - 1) : x;
                    const int ys = horizontal ? y : std::clamp(y + k, 0, height - 1);
                    sum += source[(size_t(ys) * width + xs) * 3 + ch];
                }
                const int64_t mean =
                    r == 0 ? source[(size_t(y) * width + x) * 3 + ch] : std::min<int64_t>((sum * d) >> 24, 65535);
                a[ch] = float(mean) * (1.0f / 65535.0f);
            }
            const size_t at = (size_t(y) * width + x) * 3;
            glowMaskInto(&source[at], a, params, mask, &out[at]);
        }
    return out;
}


// Lines of every kind against the definition, on the direct rows and through the mix
// (layer mode 48 leaves the blurred colour as it is), at both instruction-set levels, in
// and out of panorama mode: short lines whose samples stay inside, steep and backward
// ones, a line longer than the picture (its samples run off both edges), one so long
// that the samples thin out (step 2), a point, and a reduced preview scale.
TEST_F(DirectionalBlur, DirBlurMatchesItsDefinition)
{
    struct Case {
        float glow, x1, y1, x2, y2, scale;
    };
    const Case cases[] = {
        {0.8f, 0.4f, 0.55f, 0.6f, 0.45f, 1.0f},  {0.0f, 0.1f, 0.2f, 0.9f, 0.2f, 1.0f},
        {0.5f, 0.7f, 0.1f, 0.65f, 0.95f, 1.0f},  {1.0f, 0.9f, 0.9f, -1.3f, 0.1f, 1.0f},
        {0.3f, 0.0f, 0.0f, 140.0f, 30.0f, 1.0f}, {0.6f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f},
        {0.2f, 0.0f, 0.3f, 3.0f, 0.7f, 0.05f},
    };
    constexpr int width = 43, height = 21;
    const Image source = patternImage(width, height);
    const mp_simd::Level saved = mp_simd::level();
    for (const Case &c : cases)
        for (int wrap = 0; wrap < 2; ++wrap) {
            MP_UI_SetPanoramaMode(wrap);
            auto params = blurParams(c.glow, c.x1, c.y1, c.x2, c.y2);
            params->previewscalingfactor = c.scale;
            const Image expected = dirReference(source, width, height, *params, wrap != 0);
            for (const mp_simd::Level level : {mp_simd::Level::Baseline, mp_simd::Level::Avx2}) {
                mp_simd::setLevel(level);
                for (float mode : {0.0f, 48.0f}) {
                    auto run = std::make_unique<MP_Params>(*params);
                    setLayer(*run, kLayerRow, mode);
                    const Image got = runInPlace(MP_calcPixelDirBlur, *run, source, width, height);
                    EXPECT_EQ(worstDifference(got, expected), 0)
                        << "line " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << ", panorama " << wrap
                        << ", mode " << mode << ", level " << int(level);
                }
            }
        }
    mp_simd::setLevel(saved);
}

// A point as the line: one sample at the pixel itself. Without glow the pixel comes back
// as the mix stores it; with full glow and full mask it is min(1, 1.414 c^2).
TEST_F(DirectionalBlur, APointLeavesOnlyTheGlow)
{
    const Image source = imageOf({{0, 30000, 65535}, {12345, 40000, 50000}});
    auto plain = blurParams(0.0f, 0.3f, 0.3f, 0.3f, 0.3f);
    setFlatCurve(*plain, kMaskRow, 1.0f);
    const Image same = runInPlace(MP_calcPixelDirBlur, *plain, source, 2, 1);
    for (size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(same[i], converted(source[i]));
    auto glowing = blurParams(1.0f, 0.3f, 0.3f, 0.3f, 0.3f);
    setFlatCurve(*glowing, kMaskRow, 1.0f);
    const Image bright = runInPlace(MP_calcPixelDirBlur, *glowing, source, 2, 1);
    for (size_t i = 0; i < source.size(); ++i) {
        const double c = source[i] / 65535.0;
        EXPECT_NEAR(bright[i], std::min(1.0, 2 * c * c * 0.707) * 65535.0, 1.0) << i;
    }
}

// The row blurs: extents below 8 pixels (no blur), a few pixels, one wider than the
// picture (cut to it); a line across the other way leaves the radius 0. Direct rows and
// the mix agree with the definition.
TEST_F(DirectionalBlur, RowBlursMatchTheirDefinition)
{
    struct Case {
        bool horizontal;
        float glow, x1, y1, x2, y2;
    };
    const Case cases[] = {
        {true, 0.0f, 0.4f, 0.5f, 0.6f, 0.5f},   {true, 0.4f, 0.1f, 0.2f, 0.9f, 0.8f},
        {true, 1.0f, 1.0f, 0.0f, -9.0f, 1.0f},  {true, 0.5f, 0.3f, 0.0f, 0.3f, 1.0f},
        {false, 0.0f, 0.5f, 0.4f, 0.5f, 0.6f},  {false, 0.7f, 0.0f, 0.05f, 0.3f, 0.95f},
        {false, 0.2f, 0.0f, 2.0f, 1.0f, -5.0f}, {false, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f},
    };
    constexpr int width = 40, height = 33;
    const Image source = patternImage(width, height);
    for (const Case &c : cases) {
        auto params = blurParams(c.glow, c.x1, c.y1, c.x2, c.y2);
        const Image expected = rowReference(source, width, height, *params, c.horizontal);
        for (float mode : {0.0f, 48.0f}) {
            auto run = std::make_unique<MP_Params>(*params);
            setLayer(*run, kLayerRow, mode);
            const Image got =
                runInPlace(c.horizontal ? MP_calcPixelHorBlur : MP_calcPixelVerBlur, *run, source, width, height);
            EXPECT_EQ(worstDifference(got, expected), 0) << (c.horizontal ? "horizontal " : "vertical ") << c.x1 << ","
                                                         << c.y1 << " to " << c.x2 << "," << c.y2 << ", mode " << mode;
        }
    }
    // A tall, narrow picture whose vertical reach (37 rows) passes its width and whose rows
    // the band schedule runs in more than one pass.
    constexpr int tallWidth = 3, tallHeight = 400;
    const Image tall = patternImage(tallWidth, tallHeight);
    auto params = blurParams(0.3f, 0.5f, 0.1f, 0.5f, 0.85f);
    const Image expected = rowReference(tall, tallWidth, tallHeight, *params, false);
    const Image got = runInPlace(MP_calcPixelVerBlur, *params, tall, tallWidth, tallHeight);
    EXPECT_EQ(worstDifference(got, expected), 0) << "tall picture";
}

// Motion-blur reduction against its definition on short, long and thinned segments, in
// and out of panorama mode, through the mix and its plain clamp (mode 0 or 48).
TEST_F(DirectionalBlur, DirSharpenMatchesItsDefinition)
{
    struct Case {
        float strength, x1, y1, x2, y2;
    };
    const Case cases[] = {
        {0.5f, 0.4f, 0.55f, 0.6f, 0.45f},  {1.0f, 0.1f, 0.9f, 0.8f, 0.1f}, {0.3f, 0.5f, 0.0f, 0.5f, 1.0f},
        {0.8f, 0.0f, 0.0f, 140.0f, 30.0f}, {0.7f, 0.5f, 0.5f, 0.5f, 0.5f},
    };
    constexpr int width = 43, height = 21;
    const Image source = gentleImage(width, height);
    for (const Case &c : cases)
        for (int wrap = 0; wrap < 2; ++wrap) {
            MP_UI_SetPanoramaMode(wrap);
            auto params = blurParams(c.strength, c.x1, c.y1, c.x2, c.y2);
            const Image expected = sharpenReference(source, width, height, *params, wrap != 0);
            for (float mode : {0.0f, 48.0f}) {
                auto run = std::make_unique<MP_Params>(*params);
                setLayer(*run, kLayerRow, mode);
                EXPECT_EQ(worstDifference(runInPlace(MP_calcPixelDirSharpen, *run, source, width, height), expected), 0)
                    << "line " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << ", panorama " << wrap;
            }
        }
    // A pixel darker than its directional mean gets darker, a brighter one brighter; at
    // strength 0 every pixel only goes through the store.
    const Image edge = imageOf({{10000, 10000, 10000}, {50000, 50000, 50000}, {50000, 50000, 50000}});
    auto across = blurParams(1.0f, 0.0f, 0.5f, 4.0f, 0.5f);
    setFlatCurve(*across, kMaskRow, 1.0f);
    const Image pushed = runInPlace(MP_calcPixelDirSharpen, *across, edge, 3, 1);
    EXPECT_LT(pushed[0], 10000);
    EXPECT_GT(pushed[3], 50000);
    across->p[0][0] = 0.0f;
    const Image kept = runInPlace(MP_calcPixelDirSharpen, *across, edge, 3, 1);
    for (size_t i = 0; i < edge.size(); ++i)
        EXPECT_EQ(kept[i], converted(edge[i]));
}

// The radial blur against its definition: lengths and turns both ways, no turn, preview
// scales, on a picture with an inner circle and one too small for it (every sample
// tested), through the direct rows and the mix, at both instruction-set levels. "Länge"
// 0 only stores the source.
TEST_F(DirectionalBlur, RadialBlurMatchesItsDefinition)
{
    struct Case {
        float length, angle, scale;
    };
    const Case cases[] = {{0.3f, 0.55f, 1.0f}, {1.0f, 0.0f, 1.0f},  {0.6f, 1.0f, 0.5f},
                          {0.5f, 0.5f, 1.0f},  {0.2f, 0.3f, 0.05f}, {0.0f, 0.9f, 1.0f}};
    const mp_simd::Level saved = mp_simd::level();
    for (const auto &[width, height] : {std::pair{41, 31}, std::pair{9, 7}}) {
        const Image source = patternImage(width, height);
        for (const Case &c : cases) {
            auto params = detail_test::neighbourhoodParams();
            params->p[0][0] = c.length;
            params->p[1][0] = c.angle;
            params->previewscalingfactor = c.scale;
            const Image expected = radialReference(source, width, height, *params);
            for (int pass = 0; pass < 4; ++pass) {
                const float mode = pass % 2 == 0 ? 0.0f : 48.0f;
                mp_simd::setLevel(pass < 2 ? mp_simd::Level::Baseline : mp_simd::Level::Avx2);
                auto run = std::make_unique<MP_Params>(*params);
                setLayer(*run, 2, mode);
                const Image got = runInPlace(MP_calcPixelRadialBlur, *run, source, width, height);
                mp_simd::setLevel(saved);
                EXPECT_EQ(worstDifference(got, expected), 0)
                    << width << " x " << height << ", length " << c.length << ", angle " << c.angle << ", scale "
                    << c.scale << ", mode " << mode << ", pass " << pass;
                if (c.length == 0.0f) {
                    for (size_t i = 0; i < source.size(); ++i)
                        ASSERT_EQ(got[i], converted(source[i])) << i;
                }
            }
        }
    }
}

// In place equals separate buffers, the direct rows equal the mix, and outside the
// geometry shapes the source stays, for each operator.
TEST_F(DirectionalBlur, InPlaceDirectMixedAndGeometry)
{
    constexpr int width = 37, height = 29;
    const Image source = gentleImage(width, height);
    struct Entry {
        const char *name;
        OperatorEntry entry;
        int layerRow, geometryRow;
    };
    const Entry entries[] = {{"MP_calcPixelDirBlur", MP_calcPixelDirBlur, kLayerRow, kGeometryRow},
                             {"MP_calcPixelHorBlur", MP_calcPixelHorBlur, kLayerRow, kGeometryRow},
                             {"MP_calcPixelVerBlur", MP_calcPixelVerBlur, kLayerRow, kGeometryRow},
                             {"MP_calcPixelDirSharpen", MP_calcPixelDirSharpen, kLayerRow, kGeometryRow},
                             {"MP_calcPixelRadialBlur", MP_calcPixelRadialBlur, 2, 3}};
    for (const Entry &e : entries) {
        auto params = blurParams(0.6f, 0.1f, 0.2f, 0.8f, 0.9f);
        if (e.layerRow != kLayerRow) {
            *params = *detail_test::neighbourhoodParams();
            params->p[0][0] = 1.0f;
            params->p[1][0] = 0.2f;
            setLayer(*params, e.layerRow);
        }
        expectInPlaceMatchesSeparate(e.name, *params, source, width, height);
        expectDirectMatchesMixed(e.name, *params, e.layerRow, 0, source, width, height);
        setLayer(*params, e.layerRow, 48.0f);
        detail_test::expectGeometryGates(e.entry, *params, e.geometryRow, converted);
    }
}

// Extreme pictures and records read nothing outside the picture: 1 x 1 and one-pixel-wide
// pictures, lines that are no number or lie far off, a preview scale that is no number or
// above 1, glows outside the slider's range.
TEST_F(DirectionalBlur, ExtremeSettingsStayInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{6, 5}}) {
        const Image source = patternImage(width, height);
        for (const float far : {nan, -inf, 3.0f})
            for (int wrap = 0; wrap < 2; ++wrap) {
                MP_UI_SetPanoramaMode(wrap);
                auto params = blurParams(far, 0.5f, far, far, 0.5f);
                params->previewscalingfactor = wrap ? 4.0f : nan;
                for (const OperatorEntry entry : {MP_calcPixelDirBlur, MP_calcPixelHorBlur, MP_calcPixelVerBlur,
                                                  MP_calcPixelDirSharpen, MP_calcPixelRadialBlur})
                    for (float mode : {0.0f, 48.0f}) {
                        // The radial blur reads the first two rows as its sliders and
                        // the third as its layer row: the same record serves it too.
                        setLayer(*params, kLayerRow, mode);
                        EXPECT_EQ(runInPlace(entry, *params, source, width, height).size(), source.size());
                    }
            }
    }
}

// An aborted run leaves the destination as it was and says so.
TEST_F(DirectionalBlur, AnAbortedRunWritesNothing)
{
    constexpr int width = 9, height = 8;
    const Image source = patternImage(width, height);
    for (const OperatorEntry entry : {MP_calcPixelDirBlur, MP_calcPixelHorBlur, MP_calcPixelVerBlur,
                                      MP_calcPixelDirSharpen, MP_calcPixelRadialBlur}) {
        Image image = source;
        auto params = blurParams(0.5f, 0.1f, 0.1f, 0.9f, 0.9f);
        MP_UI_SetAbort(1);
        const int32_t result = entry(width, height, image.data(), image.data(), 6, 6, params.get());
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED);
        EXPECT_EQ(image, source);
    }
}

} // namespace directional_blur_test
