#include "operators/tonemapping/recursive_gaussian.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace recursive_gaussian_test {

using Line = std::vector<float>;

// q of a coefficient record, from b3 = 0.422205 q^3.
double qOf(const MP_GaussCoef &c)
{
    return std::cbrt(double(c.b3) / 0.422205);
}

Line filtered(const Line &input, float sigma)
{
    MP_GaussCoef coef;
    MP_RecursiveGaussCoefficients(&coef, sigma);
    Line out(input.size(), -1.0f), forward(input.size() + 3), backward(input.size() + 3);
    MP_RecursiveGaussRow(input.data(), out.data(), forward.data(), backward.data(), int(input.size()), &coef);
    return out;
}

// The sampled, normalised Gaussian of sigma convolved with a line, edges repeated.
Line directGaussian(const Line &input, double sigma)
{
    const int n = int(input.size()), reach = int(std::ceil(sigma * 6.0));
    std::vector<double> kernel(size_t(2 * reach + 1));
    for (int k = -reach; k <= reach; ++k)
        kernel[size_t(k + reach)] = std::exp(-0.5 * k * k / (sigma * sigma));
    const double total = std::accumulate(kernel.begin(), kernel.end(), 0.0);
    Line out(input.size());
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = -reach; k <= reach; ++k)
            sum += kernel[size_t(k + reach)] * input[size_t(std::clamp(i + k, 0, n - 1))];
        out[size_t(i)] = float(sum / total);
    }
    return out;
}

TEST(RecursiveGaussianTest, ScaleSigmasRunFromTwoToHalfTheImageScale)
{
    struct Case {
        int S, L;
        std::vector<float> sigmas;
    };
    const Case cases[] = {
        {1, 250, {2.0f}},
        {5, 250, {2.0f, 9.8125f, 33.25f, 72.3125f, 127.0f}},
        {5, 20, {2.0f, 2.625f, 4.5f, 7.625f, 12.0f}},
        {2, 100, {2.0f, 52.0f}},
    };
    for (const Case &c : cases) {
        std::vector<float> sigmas(6, -1.0f);
        MP_RetinexScaleSigmas(sigmas.data(), c.S, c.L);
        for (int i = 0; i < c.S; ++i)
            EXPECT_FLOAT_EQ(sigmas[size_t(i)], c.sigmas[size_t(i)]) << c.S << " scales, L " << c.L << ", " << i;
        EXPECT_EQ(sigmas[size_t(c.S)], -1.0f);
    }
    std::vector<float> untouched(2, -1.0f);
    MP_RetinexScaleSigmas(untouched.data(), 0, 100);
    EXPECT_EQ(untouched, std::vector<float>(2, -1.0f));
}

TEST(RecursiveGaussianTest, CoefficientsFollowTheThreeRangesOfSigma)
{
    MP_GaussCoef coef;
    // From 2.5 on the linear formula, just below it the root formula, which meets it there.
    MP_RecursiveGaussCoefficients(&coef, 2.5f);
    EXPECT_NEAR(qOf(coef), 1.50448, 1e-4);
    MP_RecursiveGaussCoefficients(&coef, 2.4999f);
    EXPECT_NEAR(qOf(coef), 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * 2.4999), 1e-4);
    for (float sigma : {0.0f, 0.2f, 0.4999f}) {
        MP_RecursiveGaussCoefficients(&coef, sigma);
        EXPECT_NEAR(qOf(coef), 0.1147705, 1e-6) << sigma;
    }
    // B and the recursive weights sum to 1, so constants pass.
    for (float sigma : {0.3f, 1.0f, 2.0f, 5.0f, 50.0f, 127.0f}) {
        const float b = MP_RecursiveGaussCoefficients(&coef, sigma);
        EXPECT_EQ(b, coef.B);
        EXPECT_NEAR(coef.B + (coef.b1 + coef.b2 + coef.b3) / coef.b0, 1.0f, 1e-6f) << sigma;
    }
}

TEST(RecursiveGaussianTest, LinesKeepOneSampleAndConstantsAndWriteNothingWhenEmpty)
{
    // Single precision: B + (b1 + b2 + b3) / b0 is 1 only up to rounding, and the recursion
    // amplifies that by 1 / B, which grows with sigma (at 127 a constant drifts by about 2 %).
    struct Case {
        float sigma, tolerance;
    };
    for (const Case c : {Case{0.3f, 1e-5f}, Case{2.0f, 1e-5f}, Case{12.0f, 1e-4f}, Case{127.0f, 0.05f}}) {
        EXPECT_NEAR(filtered({1234.5f}, c.sigma)[0], 1234.5f, 1234.5f * c.tolerance) << c.sigma;
        for (float value : filtered(Line(301, 77.25f), c.sigma))
            ASSERT_NEAR(value, 77.25f, 77.25f * c.tolerance) << c.sigma;
    }
    MP_GaussCoef coef;
    MP_RecursiveGaussCoefficients(&coef, 3.0f);
    Line in{1.0f, 2.0f}, out{-1.0f, -1.0f}, forward(5), backward(5);
    MP_RecursiveGaussRow(in.data(), out.data(), forward.data(), backward.data(), 0, &coef);
    MP_RecursiveGaussColumn(in.data(), out.data(), forward.data(), backward.data(), -3, &coef, 2);
    EXPECT_EQ(out, (Line{-1.0f, -1.0f}));
}

TEST(RecursiveGaussianTest, ImpulseSpreadsIntoASymmetricBellOnItsOwnSample)
{
    // Far from the edges the response to a unit sample is the filter's kernel: centred on
    // the sample (the backward pass reads the forward result of the same index), mirror
    // symmetric, summing to 1 and, within the method's accuracy, the Gaussian of sigma.
    for (float sigma : {1.0f, 3.0f, 5.0f, 10.0f, 20.0f}) {
        const int n = 801, centre = 400;
        Line impulse(n, 0.0f);
        impulse[centre] = 1.0f;
        const Line response = filtered(impulse, sigma);
        const auto peak = std::max_element(response.begin(), response.end()) - response.begin();
        EXPECT_EQ(peak, centre) << sigma;
        double total = 0.0;
        for (int k = 0; k < n; ++k)
            total += response[size_t(k)];
        EXPECT_NEAR(total, 1.0, 1e-4) << sigma;
        for (int k = 1; k < 200; ++k)
            ASSERT_NEAR(response[size_t(centre - k)], response[size_t(centre + k)], 1e-3f * response[centre])
                << sigma << " at " << k;
        // Below about 2.5 the method's sigma is approximate; above it the kernel stays within
        // 5 % of the Gaussian's peak.
        if (sigma < 2.5f)
            continue;
        const Line direct = directGaussian(impulse, sigma);
        double largest = 0.0;
        for (int k = 0; k < n; ++k)
            largest = std::max(largest, std::fabs(double(response[size_t(k)]) - direct[size_t(k)]));
        EXPECT_LT(largest, 0.05 * direct[centre]) << sigma;
    }
}

TEST(RecursiveGaussianTest, MatchesADirectGaussianOnAPicture)
{
    // A random 2-D plane blurred rows then columns against the direct separable Gaussian,
    // away from the right and bottom edges, where the backward pass starts from the last
    // forward value instead of the edge's steady state.
    MP_UI_Init("", 4, 1920, 1080);
    const int w = 161, h = 121;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 100.0f);
    Line plane(size_t(w) * h);
    for (float &v : plane)
        v = value(random);
    // Largest and root-mean-square error on values 0..100; sigma 2 is below the range of the
    // linear q formula, where the method is coarser.
    struct Case {
        float sigma;
        double largest, rms;
    };
    for (const auto [sigma, largestAllowed, rmsAllowed] :
         {Case{2.0f, 2.0, 0.5}, Case{5.0f, 1.0, 0.15}, Case{9.0f, 0.5, 0.1}}) {
        Line blurred = plane, temporary(plane.size());
        MP_GaussCoef coef;
        MP_RecursiveGaussCoefficients(&coef, sigma);
        MP_MT_RecursiveGauss2D(blurred.data(), temporary.data(), w, h, &coef, 4);

        Line rowsDone(plane.size()), expected(plane.size());
        for (int y = 0; y < h; ++y) {
            const Line row = directGaussian(Line(plane.begin() + y * w, plane.begin() + (y + 1) * w), sigma);
            std::copy(row.begin(), row.end(), rowsDone.begin() + y * w);
        }
        for (int x = 0; x < w; ++x) {
            Line column(static_cast<size_t>(h));
            for (int y = 0; y < h; ++y)
                column[size_t(y)] = rowsDone[size_t(y) * w + x];
            const Line blurredColumn = directGaussian(column, sigma);
            for (int y = 0; y < h; ++y)
                expected[size_t(y) * w + x] = blurredColumn[size_t(y)];
        }
        double largest = 0.0, squares = 0.0;
        int count = 0;
        const int margin = int(4.0f * sigma);
        for (int y = 0; y < h - margin; ++y) {
            for (int x = 0; x < w - margin; ++x, ++count) {
                const size_t i = size_t(y) * w + x;
                const double error = std::fabs(double(blurred[i]) - expected[i]);
                largest = std::max(largest, error);
                squares += error * error;
            }
        }
        EXPECT_LT(largest, largestAllowed) << sigma;
        EXPECT_LT(std::sqrt(squares / double(count)), rmsAllowed) << sigma;
    }
}

TEST(RecursiveGaussianTest, BandTasksComputeWhatTheLineFiltersCompute)
{
    // The 2-D blur in bands (columns filtered side by side) equals the row and column
    // filters run line by line, bit for bit, for any band count and odd sizes.
    MP_UI_Init("", 4, 1920, 1080);
    const int w = 37, h = 23;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(1.0f, 257.0f);
    Line plane(size_t(w) * h);
    for (float &v : plane)
        v = value(random);
    MP_GaussCoef coef;
    MP_RecursiveGaussCoefficients(&coef, 4.5f);

    Line rows(plane.size()), expected(plane.size()), forward(size_t(std::max(w, h)) + 3), backward(forward.size());
    for (int y = 0; y < h; ++y)
        MP_RecursiveGaussRow(&plane[size_t(y) * w], &rows[size_t(y) * w], forward.data(), backward.data(), w, &coef);
    for (int x = 0; x < w; ++x)
        MP_RecursiveGaussColumn(&rows[size_t(x)], &expected[size_t(x)], forward.data(), backward.data(), h, &coef, w);

    for (int bands : {1, 3, 4, 64}) {
        Line blurred = plane, temporary(plane.size());
        MP_MT_RecursiveGauss2D(blurred.data(), temporary.data(), w, h, &coef, bands);
        EXPECT_EQ(blurred, expected) << bands << " bands";
    }
}

} // namespace recursive_gaussian_test
