#pragma once
// Checks shared by the detail operator tests.

#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/simd_dispatch.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "support/per_pixel_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace detail_test
{

using tone_test::gentleImage;
using tone_test::Image;
using tone_test::OperatorEntry;
using tone_test::runInPlace;

// FNV-1a over an image's bytes: pins an operator's output bit for bit, so that speed work
// on it can show that no pixel changed.
inline uint64_t imageHash(const Image &image)
{
    uint64_t h = 1469598103934665603ull;
    for (const uint16_t v : image) {
        h = (h ^ (v & 0xffu)) * 1099511628211ull;
        h = (h ^ (v >> 8u)) * 1099511628211ull;
    }
    return h;
}

// A picture of odd size from the per-pixel operators' random mix (flat greys, pure
// colours, clipped channels and noisy gradients).
inline Image randomPicture(int width, int height, uint32_t seed)
{
    Image image(size_t(width) * size_t(height) * 3);
    qm_per_pixel::randomImage(image.data(), width, height, seed);
    return image;
}

// A smooth picture (a ramp of `step` per column and row from `base`, 5000 apart between
// channels) with fine noise and one hard-edged block `drop` darker: most patch distances are
// a few steps of the 16-bit scale, with runs of large ones along the block's edges, so that
// the similarities of near and of far patches both take their share.
struct SmoothBlockPicture {
    int width, height;
    uint32_t seed;
    int base, stepX, stepY;
    int blockLeft, blockRight, blockTop, blockBottom; // the block lies strictly between them
    int drop;
};

inline Image smoothBlockPicture(const SmoothBlockPicture &p)
{
    Image image(size_t(p.width) * size_t(p.height) * 3);
    uint32_t state = p.seed;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c) {
                state = state * 1664525u + 1013904223u;
                const bool block = x > p.blockLeft && x < p.blockRight && y > p.blockTop && y < p.blockBottom;
                const int base = p.base + p.stepX * x + p.stepY * y + 5000 * c - (block ? p.drop : 0);
                image[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(c)] =
                    uint16_t(base + int(state >> 21) - 1024);
            }
    return image;
}

// Compares `hash` with the recorded one; with QM_PRINT_DETAIL_HASHES set it prints the
// hash of the code as it stands instead (to record a new case).
inline void expectRecordedHash(uint64_t hash, uint64_t recorded, const std::string &what)
{
    if (std::getenv("QM_PRINT_DETAIL_HASHES") != nullptr) {
        std::printf("%s: 0x%016llxull\n", what.c_str(), static_cast<unsigned long long>(hash));
        return;
    }
    EXPECT_EQ(hash, recorded) << what;
}

// The instruction sets a hash test runs an operator with: the best level with and without
// AVX-512's registers, and the baseline. Where the processor lacks AVX-512 (or AVX2), the
// levels that fall back onto another run the very same code, so each distinct setting is
// listed once: a second run would repeat the first bit for bit.
inline std::vector<std::pair<mp_simd::Level, bool>> simdConfigurations()
{
    const mp_simd::Level best = mp_simd::supportedLevel();
    const bool wideBefore = mp_simd::setAvx512(true);
    const bool wideSupported = mp_simd::setAvx512(wideBefore);
    std::vector<std::pair<mp_simd::Level, bool>> configurations;
    if (wideSupported && best != mp_simd::Level::Baseline)
        configurations.push_back({best, true});
    if (best != mp_simd::Level::Baseline)
        configurations.push_back({best, false});
    configurations.push_back({mp_simd::Level::Baseline, false});
    return configurations;
}

// Puts the engine's instruction set and thread count back as the tests found them.
struct SimdRestorer {
    mp_simd::Level level = mp_simd::level();
    bool wide = mp_simd::avx512();
    ~SimdRestorer()
    {
        mp_simd::setLevel(level);
        mp_simd::setAvx512(wide);
        MP_UI_Init("", 4, 1920, 1080);
    }
};

// Runs `check(setting)` at each thread count and on each instruction set of
// simdConfigurations(), with the engine set up for it; `setting` names them for a failure
// message (", threads 3, level 2 wide"). Puts the engine back afterwards.
template <typename Check> void forEachEngineSetting(std::initializer_list<int> threadCounts, Check &&check)
{
    const SimdRestorer restore;
    for (const auto &[level, wide] : simdConfigurations())
        for (const int threads : threadCounts) {
            MP_UI_Init("", threads, 1920, 1080);
            mp_simd::setLevel(level);
            mp_simd::setAvx512(wide);
            check(", threads " + std::to_string(threads) + ", level " + std::to_string(int(level)) +
                  (wide ? " wide" : ""));
        }
}

// The neighbourhood operators' settings at full size: luminance weights 1/4, 1/2, 1/4 (a
// grey pixel's luminance is its value), loop step `loopstep` with the step growth divisor
// `divisor` (at 1000 the step does not grow with the reach), the engine's kernel exponent.
inline std::unique_ptr<MP_Params> neighbourhoodParams(int loopstep = 1, float divisor = 1000.0f)
{
    auto params = tone_test::makeParams();
    params->lumr = 0.25f;
    params->lumg = 0.5f;
    params->lumb = 0.25f;
    params->loopstep = loopstep;
    params->cpu_loopstep_mulitplier = divisor;
    params->previewscalingfactor = 1.0f;
    params->unit_kernel_multiplier = 1.0f;
    params->kernel_exponent = 4.0f;
    return params;
}

// Two soft additive and subtractive ellipses, as the per-pixel operator cases use.
inline void setShapes(MP_Params &params, int row)
{
    const float shapes[2][8] = {{1, 0.35f, 0.4f, 0.2f, 0.5f, 1.0f, 0.45f, 0.5f},
                                {2, 0.1f, 0.12f, 0.5f, 0.8f, 0.8f, 0.5f, 0.45f}};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 8; ++i)
            params.p[row][8 * s + i] = shapes[s][i];
}

// With shapes on `row`: every pixel outside them keeps its source (through `kept`),
// and every other one lies at its opacity v between the source and the run without
// shapes.
template <class KeptFn>
inline void expectGeometryGates(OperatorEntry entry, const MP_Params &settings, int row, KeptFn kept)
{
    constexpr int width = 40, height = 30;
    const Image source = gentleImage(width, height);
    const Image open = runInPlace(entry, settings, source, width, height);
    auto shaped = std::make_unique<MP_Params>(settings);
    setShapes(*shaped, row);
    const Image gated = runInPlace(entry, *shaped, source, width, height);
    auto probe = std::make_unique<MP_Params>(*shaped);
    MP_PrepareGeometrySets(width, height, row, probe.get());
    ASSERT_NE(probe->geometry_needed, 0);
    int outside = 0, inside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = MP_calcGeometryMethodOpacity(x, y, width, height, row, probe.get());
            const size_t i = size_t(y) * width + size_t(x);
            for (int c = 0; c < 3; ++c) {
                const size_t at = 3 * i + size_t(c);
                if (v <= 0.0f) {
                    EXPECT_EQ(gated[at], kept(source[at])) << x << "," << y;
                } else {
                    const double between = (1.0 - v) * double(source[at]) + v * double(open[at]);
                    EXPECT_NEAR(double(gated[at]), between, 2.0) << x << "," << y << " at " << v;
                }
            }
            ++(v <= 0.0f ? outside : inside);
        }
    EXPECT_GT(outside, 0);
    EXPECT_GT(inside, 0);
}

// The largest difference of one channel value between two pictures of the same size.
inline int worstDifference(const Image &a, const Image &b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

} // namespace detail_test
