// The composite looks against a hand-chained run of their building blocks.

#include "operators/tone/colour_composites.h"

#include "core/blend_modes.h"
#include "core/chained_steps.h"
#include "core/engine_buffers.h"
#include "core/image_statistics.h"
#include "core/progress.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/detail/local_contrast.h"
#include "operators/detail/soft_contrast.h"
#include "operators/tone/bw_point.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/gradation_curves.h"
#include "operators/tone/light_shadow.h"
#include "support/build_paths.h"
#include "support/memory_limit.h"
#include "tone_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <utility>

namespace colour_composites_test {

using namespace tone_test;

constexpr int kWidth = 47, kHeight = 31;
constexpr int kLayerRow = 3;

class ColourComposites : public ToneOperatorTest
{
};

void setCurve(MP_Params &params, int row, const float (&points)[12])
{
    std::copy(std::begin(points), std::end(points), params.p[row]);
}

// Each chained operator gets a fresh record with its own rows, layer mode 0, opacity 100
// and no geometry.
std::unique_ptr<MP_Params> chainedRecord(int layerRow)
{
    auto params = makeParams();
    setLayer(*params, layerRow);
    return params;
}

// The composite's own mix of the chain's result with the source (no geometry).
Image mixed(const Image &source, const Image &chained, int mode, float opacityPercent)
{
    if (mode <= 0 && opacityPercent >= 100.0f)
        return chained;
    Image out(source.size());
    auto params = makeParams();
    MP_FinalMixRows(0, kHeight, kWidth, source.data(), chained.data(), out.data(), mode, opacityPercent * 0.01f,
                    params.get());
    return out;
}

// The chain of Polfilter on a width x height picture; without its first step (the local
// contrast) it goes on from the source.
Image polfilterChain(const Image &source, int width, int height, float details, float lights, float colour,
                     bool localContrast = true)
{
    Image image = source;
    uint16_t *px = image.data();
    const float mask[12] = {0.0f, 0.0f, 0.2f, 0.8f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 0.8f, 1.0f, 0.0f};
    if (localContrast) {
        auto local = chainedRecord(3);
        local->p[0][0] = 1.0f;
        local->p[1][0] = 0.75f * details + 0.25f;
        setCurve(*local, 2, mask);
        MP_calcPixelLocalContrast(width, height, const_cast<uint16_t *>(source.data()), px, 6, 6, local.get());
    }

    auto soft = chainedRecord(3);
    soft->p[0][0] = 1.0f;
    soft->p[1][0] = 0.5f - 0.15f * details;
    setCurve(*soft, 2, mask);
    MP_calcPixelSoftContrast(width, height, px, px, 6, 6, soft.get());

    auto light = chainedRecord(4);
    light->p[0][0] = 1.0f;
    light->p[1][0] = 0.0f;
    light->p[2][0] = lights;
    light->p[3][0] = 0.5f;
    MP_calcPixelLightShadow(width, height, px, px, 6, 6, light.get());

    auto colourLight = chainedRecord(2);
    colourLight->p[0][0] = colour;
    colourLight->p[1][0] = 0.5f;
    MP_calcPixelColorLightShadow(width, height, px, px, 6, 6, colourLight.get());

    const float k = 1.0f - 0.4f * lights;
    auto curve = chainedRecord(1);
    setCurve(*curve, 0, {0.0f, 0.0f, 0.2f, 0.2f * k, 0.4f, 0.4f * k, 0.6f, 0.6f * k, 0.8f, 0.8f * k, 1.0f, 1.0f});
    MP_calcPixelGradationLagrange(width, height, px, px, 6, 6, curve.get());

    auto stretch = chainedRecord(0);
    MP_MT_GetLuminanceMinMax(width, height, px, &stretch->lummin, &stretch->lummax);
    MP_calcPixelautomaticbwpoint(width, height, px, px, 6, 6, stretch.get());
    return image;
}

Image polfilterByHand(const Image &source, float details, float lights, float colour)
{
    return polfilterChain(source, kWidth, kHeight, details, lights, colour);
}

// The chain of Pastellfarben on a width x height picture, with or without its soft contrast.
Image pastellChain(const Image &source, int width, int height, float strength, float depth, float size,
                   bool softContrast = true)
{
    Image image(source.size());
    MP_CompositeJob job;
    job.width = width;
    job.height = height;
    job.source = source.data();
    job.destination = image.data();
    job.pastelAmount = strength;
    TaskFuncParams task{};
    task.firstRow = 0;
    task.endRow = height;
    task.job = &job;
    MP_CalcPastelRows(task);

    if (softContrast) {
        auto soft = chainedRecord(3);
        soft->p[0][0] = 0.95f * size * size + 0.05f;
        soft->p[1][0] = 0.5f - 0.25f * strength * (1.4f * depth + 0.1f);
        setFlatCurve(*soft, 2, 1.0f);
        MP_calcPixelSoftContrast(width, height, image.data(), image.data(), 6, 6, soft.get());
    }
    return image;
}

Image pastellByHand(const Image &source, float strength, float depth, float size)
{
    return pastellChain(source, kWidth, kHeight, strength, depth, size);
}

struct MixCase {
    float mode, opacity;
};
// Straight to the destination, and the composite's own mix by opacity and by layer mode.
const MixCase kMixes[] = {{0.0f, 100.0f}, {0.0f, 60.0f}, {9.0f, 100.0f}, {3.0f, 45.0f}};

// Polfilter ends with the black and white stretch of the work image's own range; both
// mix the chain's result into the image by their own rows only.
TEST_F(ColourComposites, EachIsItsChainMixedByItsOwnRows)
{
    const Image source = patternImage(kWidth, kHeight);
    using ByHand = Image (*)(const Image &, float, float, float);
    struct Composite {
        const char *name;
        OperatorEntry entry;
        ByHand byHand;
    };
    const Composite composites[] = {{"Polfilter", MP_calcPixelPolfilter, polfilterByHand},
                                    {"Pastellfarben", MP_calcPixelPastell, pastellByHand}};
    const std::array<float, 3> sliderSets[] = {{0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.8f}, {0.1f, 0.9f, 0.2f}};
    for (const Composite &composite : composites) {
        for (const auto &sliders : sliderSets) {
            const Image chained = composite.byHand(source, sliders[0], sliders[1], sliders[2]);
            for (const MixCase &mix : kMixes) {
                auto params = makeParams();
                for (int row = 0; row < 3; ++row)
                    params->p[row][0] = sliders[size_t(row)];
                setLayer(*params, kLayerRow, mix.mode, mix.opacity);
                EXPECT_EQ(runInPlace(composite.entry, *params, source, kWidth, kHeight),
                          mixed(source, chained, int(mix.mode), mix.opacity))
                    << composite.name << ", sliders " << sliders[0] << " " << sliders[1] << " " << sliders[2]
                    << ", mode " << mix.mode << ", opacity " << mix.opacity;
            }
        }
    }
}

// Strength 0: the colour pass keeps value and saturation and the soft contrast runs at its
// neutral 0.5, so the picture comes back up to the rounding of the colour conversion.
TEST_F(ColourComposites, PastellAtStrengthZeroKeepsThePicture)
{
    const Image source = patternImage(kWidth, kHeight);
    auto params = makeParams();
    params->p[1][0] = 0.7f;
    params->p[2][0] = 0.6f;
    setLayer(*params, kLayerRow);
    const Image result = runInPlace(MP_calcPixelPastell, *params, source, kWidth, kHeight);
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_NEAR(result[i], source[i], 2) << "sample " << i;
}

std::vector<float> g_fractions;
void recordFraction(int, float fraction)
{
    g_fractions.push_back(fraction);
}

TEST_F(ColourComposites, PastellReportsItsStagesInsideTheStoredWindow)
{
    g_fractions.clear();
    MP_SetProgressReporter(recordFraction);
    const Image source = patternImage(kWidth, kHeight);
    Image image = source;
    auto params = makeParams();
    params->p[0][0] = 0.5f;
    setLayer(*params, kLayerRow);
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelPastell", kWidth, kHeight, image.data(), image.data(), 6, 6, params.get(),
                                 3, 0.2f, 0.5f),
              0);
    MP_SetProgressReporter(nullptr);
    // The chained soft contrast reports in the same window; the composite's own stages
    // are 0.4, 0.9 and 1.0 of it.
    const auto reported = [&](float f) {
        return std::find_if(g_fractions.begin(), g_fractions.end(), [f](float r) { return std::abs(r - f) < 1e-6f; }) !=
               g_fractions.end();
    };
    EXPECT_TRUE(reported(0.2f + 0.5f * 0.4f));
    EXPECT_TRUE(reported(0.2f + 0.5f * 0.9f));
    ASSERT_FALSE(g_fractions.empty());
    EXPECT_FLOAT_EQ(g_fractions.back(), 0.7f);
}

TEST_F(ColourComposites, InPlaceMatchesSeparateBuffers)
{
    auto params = makeParams();
    params->p[0][0] = 0.6f;
    params->p[1][0] = 0.4f;
    params->p[2][0] = 0.7f;
    for (const char *name : {"MP_calcPixelPolfilter", "MP_calcPixelPastell"}) {
        setLayer(*params, kLayerRow);
        expectInPlaceMatchesSeparate(name, *params);
        setLayer(*params, kLayerRow, 7.0f, 80.0f);
        expectInPlaceMatchesSeparate(name, *params);
    }
}

// The steps of AChainedStepWithoutItsMemoryIsCountedAndTheChainGoesOn in a process of its
// own: 0 when each did as it should, else the number of the first that did not (said on
// the error output).
struct ShortChainCase {
    const char *name;
    OperatorEntry entry;
    // The chain as the composite runs it when its step lacks the memory, on width x height.
    Image (*withoutStep)(const Image &, int, int, float, float, float);
    float marginPictures; // address space beyond what the process holds, in pictures
    bool keepScratch;     // the engine's scratch block stays as the good run left it
};

int shortChainedStep(const ShortChainCase &c)
{
    constexpr int width = 1200, height = 800;
    constexpr size_t pictureBytes = size_t(width) * height * 6;
    constexpr float sliders[3] = {0.6f, 0.4f, 0.7f};
    const Image source = patternImage(width, height);
    auto settings = makeParams();
    for (int row = 0; row < 3; ++row)
        settings->p[row][0] = sliders[row];
    setLayer(*settings, kLayerRow);
    const auto run = [&](Image &out, size_t addressSpaceMargin) {
        Image input = source;
        out.assign(source.size(), 0);
        auto params = std::make_unique<MP_Params>(*settings);
        std::optional<qm_test::ScopedAddressSpaceLimit> limit;
        if (addressSpaceMargin > 0)
            limit.emplace(addressSpaceMargin);
        const uint64_t failedBefore = MP_FailedChainedSteps();
        const int32_t result = c.entry(width, height, input.data(), out.data(), 6, 6, params.get());
        return std::pair{result, MP_FailedChainedSteps() - failedBefore};
    };
    const auto failure = [](int step, const char *what) {
        std::fprintf(stderr, "step %d: %s\n", step, what);
        return step;
    };

    Image whole;
    if (run(whole, 0) != std::pair{MP_SUCCESS, uint64_t(0)})
        return failure(1, "the good run failed or counted a failed step");
    const Image expected = c.withoutStep(source, width, height, sliders[0], sliders[1], sliders[2]);
    MP_ReleaseWorkBuffers();
    if (!c.keepScratch)
        MP_ClearBuffer();
    Image shortRun;
    const auto [result, failedSteps] = run(shortRun, size_t(c.marginPictures * float(pictureBytes)));
    if (result != MP_SUCCESS)
        return failure(2, "the composite did not return success");
    if (failedSteps == 0)
        return failure(3, "the failed step was not counted");
    if (shortRun == whole)
        return failure(4, "the chained step had its memory");
    if (shortRun != expected)
        return failure(5, "the chain did not go on as it does without the step");
    return 0;
}

// A composite whose chained step cannot have its memory goes on without that step, from the
// source or with the picture as the steps before it left it, and returns success as it
// always has; the engine counts the failed step on the calling thread, and counts nothing
// for a good run. The shortage is real: the address space is cut to what the process holds
// and a margin that leaves the composite its own work image but not the step its buffers.
TEST_F(ColourComposites, AChainedStepWithoutItsMemoryIsCountedAndTheChainGoesOn)
{
    if (TestBuildUnderSanitizer())
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
    const ShortChainCase cases[] = {
        // The local contrast's planes do not fit beside the work image; the soft contrast
        // after it works in the scratch block the good run left.
        {"Polfilter, first step", MP_calcPixelPolfilter,
         [](const Image &source, int w, int h, float a, float b, float c) {
             return polfilterChain(source, w, h, a, b, c, false);
         },
         1.3f, true},
        // The soft contrast's planes do not fit beside the work image.
        {"Pastellfarben, last step", MP_calcPixelPastell,
         [](const Image &source, int w, int h, float a, float b, float c) {
             return pastellChain(source, w, h, a, b, c, false);
         },
         1.3f, false},
    };
    const qm_test::ScopedShortageChildren children;
    for (const ShortChainCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::exit(shortChainedStep(c)), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace colour_composites_test
