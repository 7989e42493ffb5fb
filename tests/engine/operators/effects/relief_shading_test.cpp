/*
 * Checks two operators that light a picture by the slope of its luminance, one multiplying the
 * colour and one raising dark channels to the light, and three row tasks that fill, outline and
 * shade polygon regions. The operators are compared with flat pictures worked out by hand and with
 * a per-pixel reference that follows both the direct path and the layer mix. The tasks are run
 * straight from a job record on pictures of a few pixels. Panorama mode and the abort flag are
 * global, so tests set them before a run and restore them.
 */
#include "operators/effects/relief_shading.h"

#include "core/dispatcher.h"
#include "core/engine_state.h"
#include "core/kernel_shape.h"
#include "core/task_queue.h"
#include "core/tone_curve.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace relief_shading_test
{

using detail_test::worstDifference;

using namespace tone_test;

// Row numbers shared by both operators of this fixture, which is why one parameter builder serves
// them.
constexpr int kRadiusRow = 0, kExponentRow = 1, kPositionRow = 2, kLayerRow = 3, kGeometryRow = 4;

class ReliefShading : public ToneOperatorTest
{
protected:
    // The wrap is global and would carry over into the next test if a failed check left it on.
    void TearDown() override { MP_UI_SetPanoramaMode(0); }

    // Reach `reach` at full size, the kernel rows of that reach, luminance weights 1/4,
    // 1/2, 1/4.
    static std::unique_ptr<MP_Params> shadingParams(int reach, float slider, float lightX, float lightY)
    {
        auto params = detail_test::neighbourhoodParams();
        // The half step protects the reach from float rounding: reach 4 is stored as 4.5 / 50 =
        // 0.09 and read back as 4.5, cut to 4.
        params->p[kRadiusRow][0] = (float(reach) + 0.5f) / 50.0f;
        params->p[kExponentRow][0] = slider;
        params->p[kPositionRow][0] = lightX;
        params->p[kPositionRow][1] = lightY;
        setLayer(*params, kLayerRow);
        // Has to follow the same reach as the radius row, since rows come from the radius and
        // columns from this table.
        MP_CalcKernelLx(reach, params.get());
        return params;
    }
};

// Pixels are three interleaved channels without padding between rows, the layout the index
// arithmetic of these tests relies on.
Image flatImage(int width, int height, Pixel colour)
{
    Image image;
    for (int i = 0; i < width * height; ++i)
        image.insert(image.end(), colour.begin(), colour.end());
    return image;
}

// The shading from its definition, pixel by pixel: the 14-bit luminance plane, the slope
// over the kernel rows (columns cut or wrapped), the normal lit from the light, the light
// response; `mixed` is the path through the frame's mix with a mode without meaning.
Image shadingReference(const Image &source, int width, int height, const MP_Params &params, bool wax, bool mixed,
                       bool panorama)
{
    const int reach = std::max(1, int(params.p[kRadiusRow][0] * 50.0f));
    // Slider 0 still gives the exponent 0.001, and 0.5 gives 1.001. The reference doesn't limit
    // the slider, so it fits settings inside 0 to 1.
    const float e = params.p[kExponentRow][0] * 2.0f + 0.001f;
    // The light stands 0.1 above the picture and up to 0.5 to the side. At position (0.5, 0.5) it
    // is straight above and a flat surface has cosine 1.
    const float ax = params.p[kPositionRow][0] - 0.5f, ay = params.p[kPositionRow][1] - 0.5f, az = 0.1f;
    const float length = std::sqrt(ax * ax + ay * ay + az * az);
    const int wr = int(params.lumr * 16384.0f), wg = int(params.lumg * 16384.0f), wb = int(params.lumb * 16384.0f);
    std::vector<float> plane(size_t(width) * height);
    // The weights are cut to 1/16384 and the sum is shifted back before it becomes a float, so the
    // plane holds whole 16-bit steps. Colour (40000, 20000, 1000) gives 10000 + 10000 + 250 =
    // 20250.
    for (size_t i = 0; i < plane.size(); ++i)
        plane[i] = float((source[3 * i] * wr + source[3 * i + 1] * wg + source[3 * i + 2] * wb) >> 14) * kUnit;
    // Odd weight that falls with distance: at reach 4 it is 2, 1.33, 1 and 0.8 for offsets 1 to 4.
    // The centre is 0, so a pixel doesn't weigh against itself.
    const auto w = [reach](int k) {
        return k == 0 ? 0.0f : (k > 0 ? 1.0f : -1.0f) * float(reach) / float(std::abs(k) + 1);
    };
    Image out(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + size_t(x);
            const uint16_t *px = source.data() + 3 * i;
            // The mixed wax path measures from the float luminance of the pixel, the other three
            // paths from the plane with its cut fraction. The gap is tiny, but the slope is scaled
            // up afterwards, so the reference keeps the two apart.
            const float c = wax && mixed ? params.lumr * (float(px[0]) * kUnit) + params.lumg * (float(px[1]) * kUnit) +
                                               params.lumb * (float(px[2]) * kUnit)
                                         : plane[i];
            float gx = 0, nx = 0, gy = 0, ny = 0;
            // Top and bottom are cut in both modes; the wrap below applies to columns alone.
            for (int dy = std::max(-reach, -y); dy <= std::min(reach, height - 1 - y); ++dy) {
                const int hw = params.lx[MP_MAX_KERNEL_HEIGHT + dy];
                float s = 0;
                int n = 0;
                for (int dx = -hw; dx <= hw; ++dx) {
                    int column = x + dx;
                    // Adding the width before the second remainder turns a negative column into a
                    // valid one: -1 at width 50 becomes 49.
                    if (panorama)
                        column = ((column % width) + width) % width;
                    else if (column < 0 || column >= width)
                        continue;
                    const float d = c - plane[size_t(y + dy) * width + size_t(column)];
                    gx += d * w(dx);
                    nx += std::fabs(w(dx));
                    s += d;
                    ++n;
                }
                // The row's differences share one vertical weight, so it is applied to their sum;
                // ny counts the row's taken samples with the same weight to match.
                gy += s * w(dy);
                ny += float(n) * std::fabs(w(dy));
            }
            // Normalising by the weights actually used keeps border pixels comparable with inner
            // ones. A picture one pixel wide has no weight along x, and the guard leaves that
            // slope at 0.
            if (nx > 0)
                gx = gx * 10.0f / nx;
            if (ny > 0)
                gy = gy * 10.0f / ny;
            const float cosine = (gx * ax + gy * ay + az) / (std::sqrt(gx * gx + gy * gy + 1.0f) * length);
            // The cosine is cut to one of 65536 steps before the power is taken, and that cut is
            // part of the expected value. The minimum catches a cosine that float rounding has
            // pushed slightly above 1.
            const int index = std::min(65535, int(std::fabs(cosine) * 65535.0f));
            // The gain grows with the exponent: an exponent of 1.001 has a gain of 1.5005, so a
            // surface facing the light gets brighter than its source.
            const float shade = std::pow(float(index) * MP_CURVE_K, e) * (e * 0.5f + 1.0f);
            for (int ch = 0; ch < 3; ++ch) {
                const float v = float(px[ch]);
                float result;
                // Wax multiplies the channel by the shade and clips at white; its two paths differ
                // in where the clamp sits and so in the last bit. Foil takes the larger of channel
                // and shade, so it can lighten a channel but not darken it.
                if (wax)
                    result =
                        mixed ? std::clamp(shade * (v * kUnit), 0.0f, 1.0f) * 65535.0f : std::min(v * shade, 65535.0f);
                else
                    result = std::clamp(std::max(v * kUnit, shade), 0.0f, 1.0f) * 65535.0f;
                out[3 * i + size_t(ch)] = uint16_t(int(result));
            }
        }
    return out;
}


// Flat pictures: no slope, so the light alone sets the shade of every pixel.
TEST_F(ReliefShading, FlatPicturesTakeTheLightOfTheirPlane)
{
    struct Case {
        const char *what;
        OperatorEntry entry;
        float slider, lightX, lightY;
        Pixel colour;
        std::array<double, 3> expected;
    };
    // The second case clips in blue alone: 50000 x 1.5005 = 75025. In the last one the foil's
    // shade is 1.6005, above white, so even the black channel ends at 65535.
    const Case cases[] = {
        // cos = 0.1 / sqrt(0.03) = 0.57735, shade 0.57735^1.001 x 1.5005 = 0.8658
        {"wax, defaults", MP_calcPixelWaxPaint, 0.5f, 0.4f, 0.4f, {40000, 20000, 1000}, {34632, 17316, 865.8}},
        // cos = 1: shade 1.5005, clipped at 65535
        {"wax, light above", MP_calcPixelWaxPaint, 0.5f, 0.5f, 0.5f, {40000, 20000, 50000}, {60020, 30010, 65535}},
        // cos = 0.1 / sqrt(0.135) = 0.27217, shade 0.27217^1.201 x 1.6005 = 0.3353: darker
        // channels are lifted to it, brighter ones stay
        {"foil, defaults", MP_calcPixelPlastics, 0.6f, 0.75f, 0.25f, {40000, 10000, 0}, {40000, 21974, 21974}},
        {"foil, light above", MP_calcPixelPlastics, 0.6f, 0.5f, 0.5f, {40000, 10000, 0}, {65535, 65535, 65535}},
    };
    // Reach 3 is larger than the two thin pictures in at least one direction, so these sizes also
    // try cut kernels and weight sums of 0.
    for (const Case &c : cases)
        for (const auto &[width, height] : {std::pair{6, 5}, std::pair{1, 1}, std::pair{1, 7}})
            for (float mode : {0.0f, 48.0f}) { // the direct path and the mix
                auto params = shadingParams(3, c.slider, c.lightX, c.lightY);
                setLayer(*params, kLayerRow, mode);
                const Image result = runInPlace(c.entry, *params, flatImage(width, height, c.colour), width, height);
                // Border pixels are checked like inner ones, because height differences of about 0
                // give no slope however the kernel is cut.
                for (int i = 0; i < width * height; ++i)
                    expectNear(pixelAt(result, size_t(i)), c.expected, 8.0, c.what);
            }
}

// Both operators on both paths, with and without panorama wrap, against the definition;
// reach 4 has kernel rows one wider than the reach, and the rows are wide enough for
// pixels summed side by side.
TEST_F(ReliefShading, MatchesTheDefinition)
{
    constexpr int width = 50, height = 17;
    Image source = gentleImage(width, height);
    // Without this column the left and right edges might be too alike for the wrap to change the
    // result.
    for (int y = 0; y < height; ++y) // a bright column at the left edge, which the wrap brings to the right
        for (int c = 0; c < 3; ++c)
            source[size_t(y) * width * 3 + size_t(c)] = 65000;
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (bool wax : {true, false})
            for (bool mixed : {false, true}) {
                auto params = shadingParams(4, 0.7f, 0.2f, 0.65f);
                setLayer(*params, kLayerRow, mixed ? 48.0f : 0.0f);
                const Image expected = shadingReference(source, width, height, *params, wax, mixed, panorama != 0);
                const Image result =
                    runInPlace(wax ? MP_calcPixelWaxPaint : MP_calcPixelPlastics, *params, source, width, height);
                // One step of tolerance covers float rounding that lands on the other side of a
                // whole number before the fraction is cut.
                EXPECT_LE(worstDifference(result, expected), 1)
                    << (wax ? "wax" : "foil") << (mixed ? ", mixed" : ", direct") << ", panorama " << panorama;
                // Guards against a run that leaves the picture alone, which a close comparison
                // with a nearly unchanged reference could miss.
                EXPECT_NE(result, source);
            }
    }
    // The wrap shows at the right edge.
    auto params = shadingParams(4, 0.7f, 0.2f, 0.65f);
    MP_UI_SetPanoramaMode(0);
    const Image cut = runInPlace(MP_calcPixelWaxPaint, *params, source, width, height);
    MP_UI_SetPanoramaMode(1);
    const Image wrapped = runInPlace(MP_calcPixelWaxPaint, *params, source, width, height);
    // Red of the last pixel in row 8. When cut, it has no neighbours to its right; when wrapped,
    // it also sees the 65000 of column 0.
    EXPECT_NE(cut[(size_t(8) * width + width - 1) * 3], wrapped[(size_t(8) * width + width - 1) * 3]);
}

// In place equals separate buffers; opacity mixes with the source; outside the geometry
// shapes the source stays.
TEST_F(ReliefShading, InPlaceOpacityAndGeometry)
{
    constexpr int width = 23, height = 17;
    // Dark enough that the wax light never clips, which the mix (opacity before the clamp)
    // would not follow.
    Image source = gentleImage(width, height);
    // The halved values reach at most 32767, and the largest shade at slider 0.5 is 1.5005, so the
    // brightest result is about 49167, well below white.
    for (uint16_t &v : source)
        v = uint16_t(v / 2);
    const std::pair<const char *, OperatorEntry> entries[] = {{"MP_calcPixelWaxPaint", MP_calcPixelWaxPaint},
                                                              {"MP_calcPixelPlastics", MP_calcPixelPlastics}};
    for (const auto &[name, entry] : entries) {
        auto params = shadingParams(2, 0.5f, 0.3f, 0.3f);
        expectInPlaceMatchesSeparate(name, *params);
        const Image full = runInPlace(entry, *params, source, width, height);
        // The fourth argument is the opacity in percent. At 50 each value should lie midway
        // between source and full effect; the tolerance of 2 leaves room for cut fractions on the
        // way.
        setLayer(*params, kLayerRow, 0.0f, 50.0f);
        const Image half = runInPlace(entry, *params, source, width, height);
        for (size_t i = 0; i < source.size(); ++i)
            EXPECT_NEAR(half[i], (double(source[i]) + double(full[i])) / 2.0, 2.0) << name << " value " << i;
        // Restores full opacity, as the geometry check expects the complete effect inside the
        // shapes.
        setLayer(*params, kLayerRow);
        detail_test::expectGeometryGates(entry, *params, kGeometryRow, converted);
    }
}

// Out-of-range and unusable settings, the widest kernel and the thinnest pictures stay
// inside the buffers; values outside 0..1 act as their nearest end.
TEST_F(ReliefShading, ExtremeSettingsStayInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int panorama : {0, 1}) {
        MP_UI_SetPanoramaMode(panorama);
        for (const auto &[width, height] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{7, 1}, std::pair{5, 4}}) {
            const Image source = patternImage(width, height);
            for (auto entry : {MP_calcPixelWaxPaint, MP_calcPixelPlastics})
                for (float odd : {0.0f, 1.0f, -3.0f, 40.0f, nan})
                    for (float mode : {0.0f, 48.0f}) {
                        auto params = shadingParams(1, odd, odd, odd);
                        // Replaces the radius that matched the kernel, so the odd value itself
                        // reaches the operator's own limits.
                        params->p[kRadiusRow][0] = odd;
                        params->unit_kernel_multiplier = 10.0f; // a reach of 500 at most
                        MP_CalcKernelLx(500, params.get());
                        setLayer(*params, kLayerRow, mode);
                        // There is no meaningful expected picture for such settings, so completing
                        // the run is what counts.
                        EXPECT_EQ(runInPlace(entry, *params, source, width, height).size(), source.size());
                    }
        }
    }
    MP_UI_SetPanoramaMode(0);
    const Image source = gentleImage(9, 8);
    auto high = shadingParams(2, 7.0f, 0.3f, 0.6f);
    auto one = shadingParams(2, 1.0f, 0.3f, 0.6f);
    // Slider 7 must act like 1. Unlimited it would give the exponent 14.001 instead of 2.001, and
    // the pictures would differ clearly.
    EXPECT_EQ(runInPlace(MP_calcPixelPlastics, *high, source, 9, 8),
              runInPlace(MP_calcPixelPlastics, *one, source, 9, 8));

    Image pixel(3, 100);
    EXPECT_EQ(MP_calcPixelWaxPaint(0, 1, pixel.data(), pixel.data(), 6, 6, one.get()), MP_BADSIZE);
    // The size is valid here, so the missing record is what has to be reported.
    EXPECT_EQ(MP_calcPixelPlastics(1, 1, pixel.data(), pixel.data(), 6, 6, nullptr), MP_ZEROPOINTER);
    for (auto entry : {MP_calcPixelWaxPaint, MP_calcPixelPlastics}) {
        Image image = source;
        // Cleared again directly after the call, before the checks. The picture is both input and
        // output, so an unchanged image shows that nothing was written before the abort.
        MP_UI_SetAbort(1);
        const int32_t result = entry(9, 8, image.data(), image.data(), 6, 6, one.get());
        MP_UI_SetAbort(0);
        EXPECT_EQ(result, MP_ABORTED);
        EXPECT_EQ(image, source);
    }
}

// ---- Polygon colour tasks

class PolygonColourTasks : public ToneOperatorTest
{
protected:
    // Packs job and parameters into one task head and runs the task over the rows of the job. The
    // head lives on the stack and the tests read the picture right after the call, so the tasks
    // must be finished when it returns.
    static void run(MP_TaskFunc task, MP_PolygonizeJob &job, MP_Params *params)
    {
        TaskFuncParams head{};
        head.params = params;
        head.job = &job;
        MP_MT_RunRowBands(task, &head, job.height, 3);
    }
};

// Regions of a 4 x 3 picture:  0 0 1 1 / 0 0 1 1 / 2 2 2 7 (7: no such region).
const std::vector<int32_t> kPolygonRegions = {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 2, 7};

TEST_F(PolygonColourTasks, FillTakesTheRegionColour)
{
    // Each region takes four entries, of which the first three are the colour. The 9 is a filler
    // that must not show up in the picture, so a wrong stride would be noticed.
    const std::vector<uint16_t> colours = {100, 200, 300, 9, 4000, 5000, 6000, 9, 65535, 0, 1, 9};
    // 77 marks pixels the task hasn't touched. The fill writes into job.source, so this picture is
    // input and output at once.
    Image image(12 * 3, 77);
    MP_PolygonizeJob job;
    job.width = 4;
    job.height = 3;
    job.source = image.data();
    job.colours = colours.data();
    // Counts regions, not entries. Region 7 lies beyond it, so the last pixel has to keep its 77
    // instead of reading past the colours.
    job.colourCount = 3;
    job.regions = kPolygonRegions.data();
    run(MP_calcPixelPolygonizeTaskFill, job, nullptr);
    const Pixel expected[12] = {{100, 200, 300}, {100, 200, 300}, {4000, 5000, 6000}, {4000, 5000, 6000},
                                {100, 200, 300}, {100, 200, 300}, {4000, 5000, 6000}, {4000, 5000, 6000},
                                {65535, 0, 1},   {65535, 0, 1},   {65535, 0, 1},      {77, 77, 77}};
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(pixelAt(image, i), expected[i]) << "pixel " << i;
}

// Edge pixels on both sides of a boundary move towards the line colour by the amount.
TEST_F(PolygonColourTasks, EdgesMixTheLineColour)
{
    // A pixel counts as an edge when a neighbour belongs to another region. Pixels 0 and 3 sit in
    // corners of the picture but have neighbours of their own region, so the picture's border
    // alone makes no edge.
    const bool edge[12] = {false, true, true, false, true, true, true, true, true, true, true, true};
    struct Case {
        float amount;
        Pixel expected; // of an edge pixel of colour (40000, 20000, 0), line (0.25, 1, 0.5)
    };
    // amount 0.5: g = 8192, (v 8192 + C 8192) >> 14 with C = 16383, 65535, 32767
    const Case cases[] = {{1.0f, {16383, 65535, 32767}}, {0.0f, {40000, 20000, 0}}, {0.5f, {28191, 42767, 16383}}};
    // For red at amount 0.5 the sum is (40000 + 16383) x 8192, and the shift gives 28191.5, cut to
    // 28191.
    for (const Case &c : cases) {
        Image image = flatImage(4, 3, {40000, 20000, 0});
        MP_PolygonizeJob job;
        job.width = 4;
        job.height = 3;
        job.source = image.data();
        job.regions = kPolygonRegions.data();
        job.amount = c.amount;
        job.lineColour[0] = 0.25f;
        job.lineColour[1] = 1.0f;
        job.lineColour[2] = 0.5f;
        // This task takes what it needs from the job, so it runs without a parameter record.
        run(MP_calcPixelPolygonizeTaskEdges, job, nullptr);
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(pixelAt(image, i), edge[i] ? c.expected : (Pixel{40000, 20000, 0}))
                << "amount " << c.amount << ", pixel " << i;
    }
}

// The flat colour takes the reference's luminance by the amount.
TEST_F(PolygonColourTasks, ShadeTakesTheReferenceLuminance)
{
    auto params = detail_test::neighbourhoodParams(); // 1/4, 1/2, 1/4
    // Greys, so their luminance equals the channel value: 20000, 60000 and 1000 against the flat
    // colour's 2500 + 10000 + 7500 = 20000.
    const Image reference = imageOf({{20000, 20000, 20000}, {60000, 60000, 60000}, {1000, 1000, 1000}});
    struct Case {
        float amount;
        Pixel expected[3];
    };
    // flat colours (10000, 20000, 30000) with L = 20000, and black (L = 0: divisor 0.001)
    const Case cases[] = {
        {1.0f, {{10000, 20000, 30000}, {30000, 60000, 65535}, {0, 0, 0}}},
        {0.0f, {{10000, 20000, 30000}, {10000, 20000, 30000}, {0, 0, 0}}},
        {0.5f, {{10000, 20000, 30000}, {20000, 40000, 60000}, {0, 0, 0}}},
    };
    for (const Case &c : cases) {
        Image flat = imageOf({{10000, 20000, 30000}, {10000, 20000, 30000}, {0, 0, 0}});
        Image ref = reference;
        MP_PolygonizeJob job;
        job.width = 3;
        job.height = 1;
        // Unlike in the fill, source is the reference that is read and destination the flat
        // picture that is changed; the last check of the loop holds the task to that.
        job.source = ref.data();
        job.destination = flat.data();
        job.amount = c.amount;
        run(MP_calcPixelPolygonizeTaskShade, job, params.get());
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(pixelAt(flat, i), c.expected[i]) << "amount " << c.amount << ", pixel " << i;
        EXPECT_EQ(ref, reference);
    }
    // Negative weights from a record never wrap a channel.
    params->lumr = -1.0f;
    // With weights -1, 1/2, 1/4 the flat colour has luminance -10000 + 10000 + 7500 = 7500 and the
    // reference -60000, a factor of about -8. The negative results have to end at 0; converted
    // straight to 16 bits they could turn into bright values.
    Image flat = imageOf({{10000, 20000, 30000}});
    Image ref = imageOf({{60000, 0, 0}});
    MP_PolygonizeJob job;
    job.width = 1;
    job.height = 1;
    job.source = ref.data();
    job.destination = flat.data();
    job.amount = 1.0f;
    run(MP_calcPixelPolygonizeTaskShade, job, params.get());
    EXPECT_EQ(pixelAt(flat, 0), (Pixel{0, 0, 0}));
}

} // namespace relief_shading_test
