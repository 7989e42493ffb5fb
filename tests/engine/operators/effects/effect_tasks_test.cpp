/*
 * Checks the shared building blocks of the effect operators: the lookup tables filled in slices,
 * the luminance plane, and the pass that blends an effect image over its source. The tests call
 * these directly with small hand-worked inputs, and the expected values come from plain arithmetic
 * written beside them. Params from the fixtures carry the curve points, luminance weights and
 * geometry shapes, so they have to be set, and the geometry sets prepared, before a pass runs.
 */
#include "operators/effects/effect_tasks.h"

#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/task_queue.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace effect_tasks_test
{

using namespace tone_test;

class EffectTasks : public ToneOperatorTest
{
protected:
    // A table of the run filled by `task` over `slices` slices, every entry NaN before.
    static std::vector<float> filled(MP_TaskFunc task, float exponent, int slices, MP_Params *params = nullptr)
    {
        // NaN marks an entry as unwritten; zero could not, because it is a correct result, for
        // instance at index 0 of the sine table.
        std::vector<float> table(MP_EFFECT_TABLE_SIZE, std::numeric_limits<float>::quiet_NaN());
        MP_MT_RunEffectTable(task, table.data(), exponent, slices, params);
        return table;
    }
};

// Worked entries of every table task; each table is filled in 1, 3 and 16 slices, and
// none of them leaves an entry unwritten.
TEST_F(EffectTasks, TableEntries)
{
    auto spline = makeParams();
    setFlatCurve(*spline, 3, 0.3f);
    auto steep = makeParams();
    // Row 3 holds the curve points as x, y pairs. The six points lie on one line from (0, -4) to
    // (1, 6), so the end entries come out as 0 and 1 only if the task clamps the curve.
    for (int i = 0; i < 6; ++i) {
        steep->p[3][2 * i] = 0.2f * float(i);
        steep->p[3][2 * i + 1] = 2.0f * float(i) - 4.0f; // far outside 0..1 at both ends
    }
    struct Entry {
        int index;
        double value;
    };
    struct Case {
        const char *what;
        MP_TaskFunc task;
        float exponent;
        MP_Params *params;
        std::vector<Entry> entries;
    };
    // The sine covers one full period: 65535 x 9.5875264e-5 is 2 pi, hence 0 at both ends.
    // Squaring gives (32768 / 65535)^2 = 0.25000763. Exponent 0 must give 1 even at index 0, where
    // the base is 0.
    const Case cases[] = {
        {"sine",
         MP_calcSineTableTask,
         0.0f,
         nullptr,
         {{0, 0.0},
          {16384, std::sin(16384.0 * 9.5875264e-5)},
          {32767, std::sin(32767.0 * 9.5875264e-5)},
          {65535, 0.0}}},
        {"power x 2", MP_calcPowerTableTask, 2.0f, nullptr, {{0, 0.0}, {32768, 0.25000763}, {65535, 1.0}}},
        {"power x 0", MP_calcPowerTableTask, 0.0f, nullptr, {{0, 1.0}, {100, 1.0}, {65535, 1.0}}},
        {"scaled power x 1.001",
         MP_calcScaledPowerTableTask,
         1.001f,
         nullptr,
         {{0, 0.0}, {37836, 0.8658}, {65535, 1.5005}}},
        {"scaled power x 0", MP_calcScaledPowerTableTask, 0.0f, nullptr, {{0, 1.0}, {65535, 1.0}}},
        {"flat spline", MP_calcSplineTableTask, 0.0f, spline.get(), {{0, 0.3}, {30000, 0.3}, {65535, 0.3}}},
        {"clamped spline", MP_calcSplineTableTask, 0.0f, steep.get(), {{0, 0.0}, {65535, 1.0}}},
    };
    // A slice count of 3 does not divide 65536 entries evenly: 3 x 21845 = 65535, so index 65535
    // is the one a lost remainder would leave as NaN.
    for (const Case &c : cases)
        for (int slices : {1, 3, 16}) {
            const std::vector<float> table = filled(c.task, c.exponent, slices, c.params);
            for (const Entry &e : c.entries)
                EXPECT_NEAR(table[size_t(e.index)], e.value, 2e-4) << c.what << " entry " << e.index;
            int unwritten = 0;
            for (float v : table)
                unwritten += std::isnan(v) ? 1 : 0;
            EXPECT_EQ(unwritten, 0) << c.what << " in " << slices << " slices";
        }
}

// The plane is the 14-bit weighted sum over 65535; weights that add up to more than 1 do
// not wrap the integer sum.
TEST_F(EffectTasks, LuminancePlane)
{
    auto params = detail_test::neighbourhoodParams(); // 1/4, 1/2, 1/4
    // The weights become 4096, 8192 and 4096, so the first pixel gives (1000 x 4096 + 2000 x 8192
    // + 3000 x 4096) >> 14 = 2000. The last gives 4096 >> 14 = 0: the shift drops the fraction
    // before the division.
    const Image source = imageOf({{1000, 2000, 3000}, {65535, 65535, 65535}, {0, 0, 1}});
    std::vector<float> plane(3, -1.0f);
    MP_MT_EffectLuminancePlane(3, 1, source.data(), plane.data(), params.get());
    EXPECT_FLOAT_EQ(plane[0], 2000.0f / 65535.0f);
    EXPECT_FLOAT_EQ(plane[1], 65535.0f / 65535.0f);
    EXPECT_EQ(plane[2], 0.0f);
    // Three weights of 16384 on white sum to 3221176320, above the signed 32-bit maximum of
    // 2147483647. The plane is not clamped to 1 either, so white reads 3.
    params->lumr = params->lumg = params->lumb = 1.0f;
    MP_MT_EffectLuminancePlane(3, 1, source.data(), plane.data(), params.get());
    EXPECT_FLOAT_EQ(plane[1], 3.0f);
}

// The blend pass: without mode, opacity or geometry the effect image through the 16-bit
// round trip; at opacity 0 the source through the same; in between the mix; in place too.
TEST_F(EffectTasks, BlendPass)
{
    const Image source = imageOf({{257, 1000, 65535}, {0, 30000, 258}});
    const Image effect = imageOf({{60000, 258, 0}, {257, 10000, 65535}});
    // The results are compared for exact equality, so the float steps and the truncating cast
    // matter here. At opacity 1 the effect is taken directly, without a mix.
    const auto expected = [&](float opacity) {
        Image out(source.size());
        for (size_t i = 0; i < out.size(); ++i) {
            const float s = float(source[i]) * kUnit, e = float(effect[i]) * kUnit;
            const float c = opacity < 1.0f ? (1.0f - opacity) * s + opacity * e : e;
            out[i] = uint16_t(int(std::clamp(c, 0.0f, 1.0f) * 65535.0f));
        }
        return out;
    };
    auto params = makeParams();
    for (float opacity : {1.0f, 0.0f, 0.4f}) {
        Image destination(source.size(), 7);
        MP_MT_EffectBlend(2, 1, source.data(), effect.data(), destination.data(), 0, opacity, params.get());
        EXPECT_EQ(destination, expected(opacity)) << "opacity " << opacity;
        // Source and destination share one buffer here, while the expected image is still computed
        // from the untouched source.
        Image inPlace = source;
        MP_MT_EffectBlend(2, 1, inPlace.data(), effect.data(), inPlace.data(), 0, opacity, params.get());
        EXPECT_EQ(inPlace, expected(opacity)) << "in place, opacity " << opacity;
    }
    // These two pin the expectation itself: truncation loses a level on 257 but not on 258, so a
    // plain copy of the source would fail above.
    EXPECT_EQ(expected(0.0f)[0], 256); // the round trip of 257
    EXPECT_EQ(expected(1.0f)[1], 258);
}

// Pixels outside every geometry set keep their source (through the round trip); the
// others lie between source and effect.
TEST_F(EffectTasks, BlendPassGeometry)
{
    constexpr int width = 40, height = 30;
    const Image source = gentleImage(width, height);
    Image effect(source.size());
    for (size_t i = 0; i < effect.size(); ++i)
        effect[i] = uint16_t(65535 - source[i]);
    auto params = makeParams();
    detail_test::setShapes(*params, 4);
    MP_PrepareGeometrySets(width, height, 4, params.get());
    // Without active shapes the loop below would not exercise the gating at all.
    ASSERT_NE(params->geometry_needed, 0);
    Image destination(source.size(), 0);
    MP_MT_EffectBlend(width, height, source.data(), effect.data(), destination.data(), 0, 1.0f, params.get());
    int outside = 0, inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float t = MP_calcGeometryMethodOpacity(x, y, width, height, 4, params.get());
            for (int c = 0; c < 3; ++c) {
                const size_t at = (size_t(y) * width + size_t(x)) * 3 + size_t(c);
                // The opacity is queried for the same row 4 that was prepared. Outside the match
                // is exact; inside one level is tolerated. With t = 0.25 and a source of 20000 the
                // effect is 45535 and the mix 15000 + 11383.75 = 26383.75.
                if (t <= 0.0f) {
                    EXPECT_EQ(destination[at], converted(source[at]));
                    ++outside;
                } else {
                    const float s = float(source[at]) * kUnit, e = float(effect[at]) * kUnit;
                    EXPECT_NEAR(destination[at], ((1.0f - t) * s + t * e) * 65535.0f, 1.0);
                    ++inside;
                }
            }
        }
    // Both counts must be positive, or one of the two branches was never checked.
    EXPECT_GT(outside, 0);
    EXPECT_GT(inside, 0);
}

} // namespace effect_tasks_test
