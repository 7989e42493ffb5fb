// The composite looks against a hand-chained run of their building blocks.

#include "operators/tone/colour_composites.h"

#include "core/blend_modes.h"
#include "core/image_statistics.h"
#include "core/progress.h"
#include "operators/detail/local_contrast.h"
#include "operators/detail/soft_contrast.h"
#include "operators/tone/bw_point.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/gradation_curves.h"
#include "operators/tone/light_shadow.h"
#include "tone_fixtures.h"

#include <gtest/gtest.h>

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

Image polfilterByHand(const Image &source, float details, float lights, float colour)
{
    Image image(source.size());
    uint16_t *px = image.data();
    const float mask[12] = {0.0f, 0.0f, 0.2f, 0.8f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 0.8f, 1.0f, 0.0f};
    auto local = chainedRecord(3);
    local->p[0][0] = 1.0f;
    local->p[1][0] = 0.75f * details + 0.25f;
    setCurve(*local, 2, mask);
    MP_calcPixelLocalContrast(kWidth, kHeight, const_cast<uint16_t *>(source.data()), px, 6, 6, local.get());

    auto soft = chainedRecord(3);
    soft->p[0][0] = 1.0f;
    soft->p[1][0] = 0.5f - 0.15f * details;
    setCurve(*soft, 2, mask);
    MP_calcPixelSoftContrast(kWidth, kHeight, px, px, 6, 6, soft.get());

    auto light = chainedRecord(4);
    light->p[0][0] = 1.0f;
    light->p[1][0] = 0.0f;
    light->p[2][0] = lights;
    light->p[3][0] = 0.5f;
    MP_calcPixelLightShadow(kWidth, kHeight, px, px, 6, 6, light.get());

    auto colourLight = chainedRecord(2);
    colourLight->p[0][0] = colour;
    colourLight->p[1][0] = 0.5f;
    MP_calcPixelColorLightShadow(kWidth, kHeight, px, px, 6, 6, colourLight.get());

    const float k = 1.0f - 0.4f * lights;
    auto curve = chainedRecord(1);
    setCurve(*curve, 0, {0.0f, 0.0f, 0.2f, 0.2f * k, 0.4f, 0.4f * k, 0.6f, 0.6f * k, 0.8f, 0.8f * k, 1.0f, 1.0f});
    MP_calcPixelGradationLagrange(kWidth, kHeight, px, px, 6, 6, curve.get());

    auto stretch = chainedRecord(0);
    MP_MT_GetLuminanceMinMax(kWidth, kHeight, px, &stretch->lummin, &stretch->lummax);
    MP_calcPixelautomaticbwpoint(kWidth, kHeight, px, px, 6, 6, stretch.get());
    return image;
}

Image pastellByHand(const Image &source, float strength, float depth, float size)
{
    Image image(source.size());
    MP_CompositeJob job;
    job.width = kWidth;
    job.height = kHeight;
    job.source = source.data();
    job.destination = image.data();
    job.pastelAmount = strength;
    TaskFuncParams task{};
    task.firstRow = 0;
    task.endRow = kHeight;
    task.job = &job;
    MP_CalcPastelRows(task);

    auto soft = chainedRecord(3);
    soft->p[0][0] = 0.95f * size * size + 0.05f;
    soft->p[1][0] = 0.5f - 0.25f * strength * (1.4f * depth + 0.1f);
    setFlatCurve(*soft, 2, 1.0f);
    MP_calcPixelSoftContrast(kWidth, kHeight, image.data(), image.data(), 6, 6, soft.get());
    return image;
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

} // namespace colour_composites_test
