#include "core/engine_state.h"
#include "core/geometry_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace geometry_sets_test {

struct Shape {
    float direction;
    float halfWidth;  // fraction of the image width
    float halfHeight; // fraction of the image height
    float sharpness;
    float shape;
    float intensity;
    float centreX; // fraction of the image width
    float centreY;
};

constexpr int kRow = 4;

void putShape(MP_Params &params, int index, const Shape &s)
{
    float *v = params.p[kRow] + 8 * index;
    v[0] = s.direction;
    v[1] = s.halfWidth;
    v[2] = s.halfHeight;
    v[3] = s.sharpness;
    v[4] = s.shape;
    v[5] = s.intensity;
    v[6] = s.centreX;
    v[7] = s.centreY;
}

float opacityAt(const MP_Params &params, int x, int y, int width, int height)
{
    return MP_calcGeometryMethodOpacity(x, y, width, height, kRow, &params);
}

TEST(GeometrySets, PreparationListsAndConvertsTheSets)
{
    MP_Params params{};
    putShape(params, 0, {1, 0.5f, 0.25f, 0.0f, 0.5f, 1, 0.25f, 0.75f});
    putShape(params, 3, {2, 0.1f, 0.1f, 1.0f, 0.0f, 1, 0.5f, 0.5f});
    putShape(params, 5, {7, 0.1f, 0.1f, 0.5f, 1.0f, 1, 0.5f, 0.5f}); // active, in neither list
    putShape(params, 9, {1, 0.1f, 0.1f, 0.5f, 0.2f, 1, 0.5f, 0.5f});
    MP_PrepareGeometrySets(200, 100, kRow, &params);

    EXPECT_EQ(params.geometry_needed, 4);
    ASSERT_EQ(params.geometry_addam, 2);
    EXPECT_EQ(params.geometry_addidx[0], 0);
    EXPECT_EQ(params.geometry_addidx[1], 9);
    ASSERT_EQ(params.geometry_subam, 1);
    EXPECT_EQ(params.geometry_subidx[0], 3);

    const float *set0 = params.p[kRow];
    EXPECT_FLOAT_EQ(set0[1], 1.0f / (0.5005f * 200.0f));
    EXPECT_FLOAT_EQ(set0[2], 1.0f / (0.25075f * 100.0f));
    EXPECT_FLOAT_EQ(set0[3], 2.0f);                     // softest edge
    EXPECT_NEAR(set0[4], 2.0f, 1e-4f);                  // shape 0.5: an ellipse
    EXPECT_FLOAT_EQ(set0[6], 50.0f);
    EXPECT_FLOAT_EQ(set0[7], 75.0f);
    const float *set3 = params.p[kRow] + 24;
    EXPECT_FLOAT_EQ(set3[3], 0.001f);                   // hardest edge
    EXPECT_NEAR(set3[4], 1.002f, 1e-6f);                // shape 0: a diamond
    EXPECT_NEAR(params.p[kRow][40 + 4], 18.0f, 0.05f);  // shape 1: nearly a rectangle
}

TEST(GeometrySets, EmptyRowMeansNoLimit)
{
    MP_Params params{};
    params.geometry_addam = 5; // left over from an earlier run
    MP_PrepareGeometrySets(64, 64, kRow, &params);
    EXPECT_EQ(params.geometry_needed, 0);
    EXPECT_EQ(params.geometry_addam, 0);
    EXPECT_EQ(params.geometry_subam, 0);
}

// One hard-edged ellipse whose half-axes equal the image size, centred off the image at
// x = -100 on a 200 x 100 image, so its right edge falls exactly on column 100 of row 50.
TEST(GeometrySets, InsideOnAndOutsideAnEdge)
{
    MP_Params params{};
    putShape(params, 0, {1, 1.0f, 1.0f, 1.0f, 0.5f, 1.0f, -0.5f, 0.5f});
    MP_PrepareGeometrySets(200, 100, kRow, &params);
    EXPECT_GT(opacityAt(params, 99, 50, 200, 100), 0.99f);  // just inside, hard edge
    EXPECT_EQ(opacityAt(params, 100, 50, 200, 100), 0.0f);  // on the edge counts as outside
    EXPECT_EQ(opacityAt(params, 150, 50, 200, 100), 0.0f);
}

TEST(GeometrySets, SoftEdgeFallsOffFromTheIntensity)
{
    const int width = 200;
    const int height = 100;
    MP_Params params{};
    putShape(params, 0, {1, 0.3f, 0.4f, 0.0f, 0.5f, 0.8f, 0.5f, 0.5f});
    MP_PrepareGeometrySets(width, height, kRow, &params);
    EXPECT_FLOAT_EQ(opacityAt(params, 100, 50, width, height), 0.8f); // the centre has the intensity
    // Along the row the falloff decreases monotonically to 0 at the edge.
    float previous = 0.8f;
    for (int x = 101; x < width; ++x) {
        const float g = opacityAt(params, x, 50, width, height);
        EXPECT_LE(g, previous) << x;
        previous = g;
    }
    EXPECT_EQ(previous, 0.0f);
    // A mid-way value from the falloff curve: d = 30 / 60.04, t ~ 2, s = 2.
    const double d = 30.0 / ((0.3 * 0.999 + 0.001) * width);
    const double t = 2.000016;
    const double level = std::floor(std::pow(d, t) * (1 << 14)) / 16383.0;
    const double expected = std::pow(1.0 - std::pow(level, 1.0 / (t * 0.08 + 0.92)), 2.0) * 0.8;
    EXPECT_NEAR(opacityAt(params, 130, 50, width, height), expected, 2e-4);
}

TEST(GeometrySets, AdditiveAndSubtractiveSetsCombine)
{
    const int w = 100;
    const int h = 100;
    struct Case {
        const char *what;
        std::vector<Shape> shapes;
        float centre;  // opacity at (50, 50)
        float outside; // opacity at (2, 2)
    };
    const Shape big{1, 0.3f, 0.3f, 1.0f, 0.5f, 1.0f, 0.5f, 0.5f};
    const Case cases[] = {
        {"additive only", {big}, 1.0f, 0.0f},
        {"subtractive only", {{2, 0.3f, 0.3f, 1.0f, 0.5f, 0.7f, 0.5f, 0.5f}}, 0.3f, 1.0f},
        {"add then cut", {big, {2, 0.1f, 0.1f, 1.0f, 0.5f, 0.4f, 0.5f, 0.5f}}, 0.6f, 0.0f},
        {"overlaps take the maximum", {{1, 0.3f, 0.3f, 1, 0.5f, 0.5f, 0.5f, 0.5f}, {1, 0.2f, 0.2f, 1, 0.5f, 0.8f, 0.5f, 0.5f}},
         0.8f, 0.0f},
        {"intensity above 1 is capped", {{1, 0.3f, 0.3f, 1, 0.5f, 1.5f, 0.5f, 0.5f}}, 1.0f, 0.0f},
        {"faint sets are clipped", {{1, 0.3f, 0.3f, 1, 0.5f, 0.002f, 0.5f, 0.5f}}, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        MP_Params params{};
        for (size_t i = 0; i < c.shapes.size(); ++i)
            putShape(params, int(i) * 7, c.shapes[i]); // spread over the set indices
        MP_PrepareGeometrySets(w, h, kRow, &params);
        EXPECT_NEAR(opacityAt(params, 50, 50, w, h), c.centre, 1e-6f) << c.what;
        EXPECT_EQ(opacityAt(params, 2, 2, w, h), c.outside) << c.what;
    }
}

TEST(GeometrySets, PanoramaReachesAcrossTheSideEdge)
{
    // Centred at x = 10 of 1000 columns with a half-axis of 30 pixels.
    const int width = 1000;
    const int height = 20;
    const auto prepare = [&](int panorama) {
        MP_UI_SetPanoramaMode(panorama);
        MP_Params params{};
        putShape(params, 0, {1, 0.029f / 0.999f, 0.5f, 1.0f, 0.5f, 1.0f, 0.01f, 0.5f});
        MP_PrepareGeometrySets(width, height, kRow, &params);
        MP_UI_SetPanoramaMode(0);
        return params;
    };
    // The tables describe the last preparation only, so each case is checked right after it.
    const MP_Params wrapped = prepare(1);
    for (int x : {981, 990, 999, 0, 10, 39})
        EXPECT_GT(opacityAt(wrapped, x, 10, width, height), 0.0f) << x;
    for (int x : {41, 500, 979})
        EXPECT_EQ(opacityAt(wrapped, x, 10, width, height), 0.0f) << x;
    const MP_Params flat = prepare(0);
    for (int x : {981, 999})
        EXPECT_EQ(opacityAt(flat, x, 10, width, height), 0.0f) << x;
    EXPECT_GT(opacityAt(flat, 39, 10, width, height), 0.0f);
}

TEST(GeometrySets, RowOpacityAgreesWithThePixelForm)
{
    const int width = 160;
    const int height = 90;
    MP_Params params{};
    putShape(params, 2, {1, 0.2f, 0.3f, 0.3f, 0.2f, 0.9f, 0.3f, 0.4f});
    putShape(params, 11, {1, 0.3f, 0.1f, 0.8f, 0.8f, 0.6f, 0.6f, 0.6f});
    putShape(params, 20, {2, 0.1f, 0.2f, 0.5f, 0.5f, 0.5f, 0.35f, 0.45f});
    MP_PrepareGeometrySets(width, height, kRow, &params);
    std::vector<float> row(width);
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        MP_calcGeometryRowOpacity(y, 10, width, &params, row.data());
        for (int x = 10; x < width; ++x)
            mismatches += row[x - 10] != opacityAt(params, x, y, width, height);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(GeometrySets, AbortedPreparationDoesNotLeaveAStaleFalloff)
{
    // The falloff of a set is rebuilt only when its inputs change. A preparation whose
    // build was dropped by the abort flag must not let the next one skip the rebuild.
    const Shape shape{1, 0.3f, 0.3f, 1.0f, 0.5f, 0.777f, 0.5f, 0.5f};
    MP_Params aborted{};
    putShape(aborted, 31, shape);
    MP_UI_SetAbort(1);
    MP_PrepareGeometrySets(64, 64, kRow, &aborted);
    MP_UI_SetAbort(0);

    MP_Params params{};
    putShape(params, 31, shape);
    MP_PrepareGeometrySets(64, 64, kRow, &params);
    EXPECT_FLOAT_EQ(opacityAt(params, 32, 32, 64, 64), 0.777f);
}

TEST(GeometrySets, DamagedSetsAddNothing)
{
    // Values outside 0..1 from a damaged preset (a negative exponent or axis, NaN) give
    // no usable shape: such sets must cover no pixel, and nothing may index the tables
    // outside their range. The one sound set (with an out-of-range sharpness) decides.
    const int size = 48;
    const Shape sound{1, 0.3f, 0.3f, 3.0f, 0.5f, 0.9f, 0.2f, 0.2f};
    MP_Params alone{};
    putShape(alone, 3, sound);
    MP_PrepareGeometrySets(size, size, kRow, &alone);
    std::vector<float> expected;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            expected.push_back(opacityAt(alone, x, y, size, size));

    MP_Params params{};
    putShape(params, 0, {1, 0.3f, 0.3f, 0.5f, -2.0f, 1.0f, 0.5f, 0.5f});
    putShape(params, 1, {1, -1.0f, 0.3f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f});
    putShape(params, 2, {1, 0.3f, NAN, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f});
    putShape(params, 3, sound);
    MP_PrepareGeometrySets(size, size, kRow, &params);
    int mismatches = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            mismatches += opacityAt(params, x, y, size, size) != expected[size_t(y) * size + x];
    EXPECT_EQ(mismatches, 0);
}

TEST(GeometrySets, UnusableSizeOrRowMeansNoLimit)
{
    for (const auto &[w, h, row] : {std::tuple{0, 10, kRow}, std::tuple{10, -1, kRow}, std::tuple{10, 10, 11}}) {
        MP_Params params{};
        putShape(params, 0, {1, 0.3f, 0.3f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f});
        MP_PrepareGeometrySets(w, h, row, &params);
        EXPECT_EQ(params.geometry_needed, 0) << w << "x" << h << " row " << row;
    }
}

} // namespace geometry_sets_test
