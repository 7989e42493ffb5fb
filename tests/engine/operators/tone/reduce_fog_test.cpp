// Fog reduction against a hand-chained run of its three steps.

#include "operators/tone/reduce_fog.h"

#include "core/blend_modes.h"
#include "core/kernel_shape.h"
#include "core/progress.h"
#include "operators/detail/local_contrast.h"
#include "operators/tone/light_shadow.h"
#include "operators/tone/weighed_bw_point.h"
#include "tone_fixtures.h"

#include <cmath>

namespace reduce_fog_test {

using namespace tone_test;

constexpr int kWidth = 41, kHeight = 33;
constexpr int kLayerRow = 1;

class ReduceFog : public ToneOperatorTest
{
protected:
    // A hazy picture: the gentle gradients squeezed into the upper half of the range.
    static Image hazy()
    {
        Image image = gentleImage(kWidth, kHeight);
        for (uint16_t &v : image)
            v = uint16_t(30000 + v / 2);
        return image;
    }

    static std::unique_ptr<MP_Params> fogParams(float strength, float mode = 0.0f, float opacity = 100.0f)
    {
        auto params = makeParams();
        params->previewscalingfactor = 0.05f;
        params->unit_kernel_multiplier = 0.5f;
        params->cpu_loopstep_mulitplier = 100.0f;
        params->kernel_exponent = 4.0f;
        params->p[0][0] = strength;
        setLayer(*params, kLayerRow, mode, opacity);
        return params;
    }
};

// Each step gets a record of its own rows, layer mode 0, opacity 100 and no geometry,
// except the stretch, which mixes itself over the source by sqrt(S).
Image byHand(const Image &source, const MP_Params &caller)
{
    const float s = caller.p[0][0];
    Image image(source.size());
    auto record = std::make_unique<MP_Params>(caller);
    std::fill(&record->p[0][0], &record->p[0][0] + sizeof(record->p) / sizeof(float), 0.0f);
    record->p[0][0] = 0.25f * s;
    setLayer(*record, 1, 0.0f, 100.0f * std::sqrt(s));
    MP_calcPixelWeighedBW(kWidth, kHeight, const_cast<uint16_t *>(source.data()), image.data(), 6, 6, record.get());

    record->p[0][0] = 1.0f;
    record->p[1][0] = 0.0f;
    record->p[2][0] = 0.5f - 0.5f * s;
    record->p[3][0] = 0.5f;
    setLayer(*record, 4);
    MP_calcPixelLightShadow(kWidth, kHeight, image.data(), image.data(), 6, 6, record.get());

    if (s >= 0.001f) {
        MP_CalcKernelLx(int(record->previewscalingfactor * 250.0f * record->unit_kernel_multiplier), record.get());
        record->p[0][0] = 0.5f;
        record->p[1][0] = 0.5f * s + 0.25f;
        const float midtones[12] = {0.0f, 0.0f, 0.2f, 0.5f, 0.4f, 0.8f, 0.6f, 0.8f, 0.8f, 0.5f, 1.0f, 0.0f};
        std::copy(std::begin(midtones), std::end(midtones), record->p[2]);
        setLayer(*record, 3);
        std::fill(std::begin(record->p[4]), std::end(record->p[4]), 0.0f);
        MP_calcPixelLocalContrast(kWidth, kHeight, image.data(), image.data(), 6, 6, record.get());
    }
    return image;
}

// Strength 0 keeps the stretch out (opacity 0), darkens no lights and skips the local
// contrast; strength 1 applies all three fully. The composite's own mix comes last.
TEST_F(ReduceFog, IsItsChainMixedByItsOwnRows)
{
    const Image source = hazy();
    struct Case {
        float strength, mode, opacity;
    };
    const Case cases[] = {{0.0f, 0.0f, 100.0f}, {0.5f, 0.0f, 100.0f}, {1.0f, 0.0f, 100.0f}, {0.7f, 9.0f, 60.0f}};
    for (const Case &c : cases) {
        auto params = fogParams(c.strength, c.mode, c.opacity);
        const Image chained = byHand(source, *params);
        Image expected = chained;
        if (c.mode > 0.0f || c.opacity < 100.0f)
            MP_FinalMixRows(0, kHeight, kWidth, source.data(), chained.data(), expected.data(), int(c.mode),
                            c.opacity * 0.01f, params.get());
        EXPECT_EQ(runInPlace(MP_calcPixelReduceFog, *params, source, kWidth, kHeight), expected)
            << "strength " << c.strength << ", mode " << c.mode;
    }
    // The haze goes: full strength opens the squeezed range downwards.
    const Image cleared = runInPlace(MP_calcPixelReduceFog, *fogParams(1.0f), source, kWidth, kHeight);
    EXPECT_LT(*std::min_element(cleared.begin(), cleared.end()), 30000 / 2);
}

// A third of the window per step, also for the skipped local contrast; the window is left
// moved on by its width.
TEST_F(ReduceFog, MovesTheProgressWindowOnByItsWidth)
{
    Image image = hazy();
    auto params = fogParams(0.0f);
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelReduceFog", kWidth, kHeight, image.data(), image.data(), 6, 6,
                                 params.get(), 3, 0.1f, 0.6f),
              0);
    EXPECT_NEAR(MP_ProgressOffset, 0.7f, 1e-6);
    EXPECT_NEAR(MP_ProgressScale, 0.2f, 1e-6);
}

TEST_F(ReduceFog, InPlaceMatchesSeparateBuffers)
{
    auto params = fogParams(0.6f);
    expectInPlaceMatchesSeparate("MP_calcPixelReduceFog", *params, hazy(), kWidth, kHeight);
    setLayer(*params, kLayerRow, 7.0f, 80.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelReduceFog", *params, hazy(), kWidth, kHeight);
}

} // namespace reduce_fog_test
