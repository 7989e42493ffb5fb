#include "core/tone_curve.h"

#include "core/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tone_curve_test {

// Six points as a parameter row stores them: x0, y0, x1, y1, ...
struct Curve {
    float row[12];
    float x(int i) const { return row[2 * i]; }
    float y(int i) const { return row[2 * i + 1]; }
    float at(float v, int clamp = 1) const
    {
        return MP_cubicSpline(v, x(0), x(1), x(2), x(3), x(4), x(5), y(0), y(1), y(2), y(3), y(4), y(5), clamp);
    }
    std::vector<float> table() const
    {
        std::vector<float> t(MP_CURVE_TABLE_SIZE, -1.0f);
        MP_cubicSplineToLUT(0, MP_CURVE_TABLE_SIZE, t.data(), x(0), x(1), x(2), x(3), x(4), x(5), y(0), y(1), y(2),
                            y(3), y(4), y(5));
        return t;
    }
};

const Curve kDiagonal{{0, 0, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.6f, 0.8f, 0.8f, 1, 1}};
const Curve kSCurve{{0, 0, 0.15f, 0.05f, 0.4f, 0.35f, 0.6f, 0.7f, 0.85f, 0.95f, 1, 1}};

TEST(ToneCurve, DiagonalPointsAreNotTheIdentity)
{
    // The end points sit at x = -0.01 and 1.01, which bends both ends inward.
    EXPECT_NEAR(kDiagonal.at(0.0f), 0.0094f, 0.0002f);
    EXPECT_NEAR(kDiagonal.at(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(kDiagonal.at(1.0f), 0.9906f, 0.0002f);
    const std::vector<float> t = kDiagonal.table();
    EXPECT_NEAR(t[0], 0.0094f, 0.0002f);
    EXPECT_NEAR(t[65535], 0.9906f, 0.0002f);
}

TEST(ToneCurve, EqualHeightsGiveThatHeightEverywhere)
{
    const Curve flatOne{{0, 1, 0.2f, 1, 0.4f, 1, 0.6f, 1, 0.8f, 1, 1, 1}};
    for (float v : flatOne.table())
        ASSERT_EQ(v, 1.0f); // exactly, in every entry
    const Curve flatHigh{{0, 1.2f, 0.2f, 1.2f, 0.4f, 1.2f, 0.6f, 1.2f, 0.8f, 1.2f, 1, 1.2f}};
    for (float v : {-3.0f, 0.0f, 0.5f, 7.0f}) {
        EXPECT_EQ(flatHigh.at(v, 0), 1.2f); // returned at once, unclamped
        EXPECT_EQ(flatHigh.at(v, 1), 1.2f);
    }
}

TEST(ToneCurve, OvershootIsClampedInTablesOnly)
{
    const Curve peak{{0, 0, 0.2f, 0.4f, 0.4f, 1.1f, 0.6f, 0.5f, 0.8f, 0.3f, 1, 0.2f}};
    EXPECT_GT(peak.at(0.4f, 0), 1.0f);
    EXPECT_EQ(peak.at(0.4f, 1), 1.0f);
    const std::vector<float> t = peak.table();
    EXPECT_EQ(t[int(0.4f * 65535)], 1.0f);
    for (float v : t)
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
}

TEST(ToneCurve, TableKernelCoefficientsAndPointFormAgree)
{
    // The table (processor), the stored coefficients (graphics card) and the point form
    // are three evaluations of one spline; table and coefficients must agree bit for bit.
    for (const Curve &curve : {kDiagonal, kSCurve}) {
        const std::vector<float> t = curve.table();
        MP_Params record{};
        const float *r = curve.row;
        MP_CalcSplineCoefficients(r[2], r[4], r[6], r[8], r[10], r[1], r[3], r[5], r[7], r[9], r[11], &record);
        EXPECT_EQ(record.xp[0], -0.02f);
        EXPECT_EQ(record.xp[1], -0.01f);
        EXPECT_EQ(record.xp[2], r[2]);
        EXPECT_EQ(record.xp[6], 1.01f);
        EXPECT_EQ(record.a[6], r[11]);
        EXPECT_EQ(record.b[6], 0.0f);
        EXPECT_EQ(record.a[0], 0.0f);
        EXPECT_EQ(record.c[1], 0.0f); // natural end condition
        for (int i = 0; i < MP_CURVE_TABLE_SIZE; i += 97) {
            const float v = float(i) * MP_CURVE_K;
            ASSERT_EQ(MP_EvalSplineCoefficients(&record, v), t[size_t(i)]) << "entry " << i;
            ASSERT_NEAR(curve.at(v), t[size_t(i)], 2e-6f) << "entry " << i;
        }
    }
}

TEST(ToneCurve, CoincidingPointsStayFinite)
{
    // Two inner points on one x divide by a zero segment width; the curve must still
    // give table values in 0..1 rather than infinities or NaN.
    const Curve pinched{{0, 0, 0.3f, 0.2f, 0.3f, 0.6f, 0.7f, 0.7f, 0.8f, 0.9f, 1, 1}};
    for (float v : pinched.table())
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
    EXPECT_TRUE(std::isfinite(pinched.at(0.5f, 0)));
}

TEST(ToneCurve, SlicedTableEqualsTheWholeTable)
{
    const std::vector<float> whole = kSCurve.table();
    for (int slices : {1, 3, 16}) {
        std::vector<float> sliced(MP_CURVE_TABLE_SIZE, -1.0f);
        MP_MT_CurveRowToLUT(kSCurve.row, sliced.data(), slices);
        ASSERT_EQ(sliced, whole) << slices << " slices";
    }
}

} // namespace tone_curve_test
