// Luminance flattening against a hand-chained run, and its neutral settings.

#include "operators/tone/flatten_luminance.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/progress.h"
#include "operators/detail/soft_contrast.h"
#include "operators/tone/color_intensity.h"
#include "operators/tone/composite_passes.h"
#include "tone_fixtures.h"

namespace flatten_luminance_test {

using namespace tone_test;

constexpr int kWidth = 43, kHeight = 31;
// Rows 0 to 2 hold the sliders and row 3 the base colour in columns 2 to 4, so the layer effect
// comes after them.
constexpr int kLayerRow = 4;

class FlattenLuminance : public ToneOperatorTest
{
protected:
    // One base value goes to all three colour columns, giving a grey whose weighted luminance is
    // the target of the flattening.
    static std::unique_ptr<MP_Params> flattenParams(float strength, float smoothing, float brightness,
                                                    float base = 0.4f)
    {
        auto params = makeParams();
        params->p[0][0] = strength;
        params->p[1][0] = smoothing;
        params->p[2][0] = brightness;
        params->p[3][2] = base;
        params->p[3][3] = base;
        params->p[3][4] = base;
        setLayer(*params, kLayerRow);
        return params;
    }
};

// Calls the pass directly as one band over all rows, so endRow must equal the job's height or the
// last rows would stay unprocessed.
void runRows(MP_TaskFunc pass, MP_CompositeJob &job)
{
    TaskFuncParams task{};
    task.firstRow = 0;
    task.endRow = job.height;
    task.job = &job;
    pass(task);
}

// Rebuilds the operator from its parts: colour intensity, then soft detail, then a blend steered
// by flatness and grey level. It stops before the layer mix, so the caller's mode and opacity have
// no effect here and the test has to add them.
Image byHand(const Image &source, const MP_Params &caller)
{
    const float s = caller.p[0][0], g = caller.p[1][0];
    const float full[12] = {0.0f, 1.0f, 0.2f, 1.0f, 0.4f, 1.0f, 0.6f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f};
    Image image(source.size());
    auto intensity = makeParams();
    // More strength means a lower intensity setting: strength 0 gives 0.25, 0.4 gives 0.15 and 1
    // gives 0.
    intensity->p[0][0] = 0.25f - 0.25f * s;
    std::copy(std::begin(full), std::end(full), intensity->p[1]);
    setLayer(*intensity, 2);
    MP_calcPixelColorIntensity(kWidth, kHeight, const_cast<uint16_t *>(source.data()), image.data(), 6, 6,
                               intensity.get());
    auto detail = makeParams();
    detail->p[0][0] = g;
    detail->p[1][0] = 0.0f;
    std::copy(std::begin(full), std::end(full), detail->p[2]);
    setLayer(*detail, 3);
    MP_calcPixelSoftDetail(kWidth, kHeight, image.data(), image.data(), 6, 6, detail.get());

    std::vector<uint16_t> mean(size_t(kWidth) * kHeight), flatness(mean.size());
    MP_CompositeJob measure;
    measure.width = kWidth;
    measure.height = kHeight;
    // Flatness and grey are measured on the untouched source, not on the image the two steps above
    // have already changed.
    measure.source = source.data();
    measure.destination = flatness.data();
    measure.greyPlane = mean.data();
    runRows(MP_CalcFlatnessMapRows, measure);
    MP_MT_BlurUnsignedShortBufferKernelSize(2, 2, kWidth, kHeight, flatness.data(), flatness.data(), 2, 2);
    const float *base = caller.p[3] + 2;
    // The weight table is shared global state, so it has to be filled for this target before the
    // blend reads it. Smoothing serves twice: as the soft detail setting above and here as the
    // width of the luminance band.
    MP_FillFlattenWeightTable(caller.lumr * base[0] + caller.lumg * base[1] + caller.lumb * base[2], s, g);
    MP_CompositeJob apply;
    apply.width = kWidth;
    apply.height = kHeight;
    apply.source = source.data();
    // The blend reads the processed image from its destination and overwrites it there, while the
    // processed field carries the blurred flatness map.
    apply.destination = image.data();
    apply.processed = flatness.data();
    apply.greyPlane = mean.data();
    // Brightness 0.5 gives exponent 1 and leaves values as they are; 0 gives 1.95, which darkens,
    // and 1 gives 0.05, which brightens.
    apply.curveExponent = (1.0f - caller.p[2][0]) * 1.9f + 0.05f;
    runRows(MP_CalcFlattenBlendRows, apply);
    return image;
}

TEST_F(FlattenLuminance, IsItsChainMixedByItsOwnRows)
{
    const Image source = gentleImage(kWidth, kHeight);
    struct Case {
        float strength, smoothing, brightness, mode, opacity;
    };
    const Case cases[] = {{1.0f, 0.5f, 0.5f, 0.0f, 100.0f},
                          {0.7f, 0.2f, 0.1f, 0.0f, 100.0f},
                          {0.4f, 1.0f, 0.9f, 0.0f, 100.0f},
                          {0.8f, 0.6f, 0.3f, 9.0f, 50.0f}};
    for (const Case &c : cases) {
        auto params = flattenParams(c.strength, c.smoothing, c.brightness);
        setLayer(*params, kLayerRow, c.mode, c.opacity);
        const Image chained = byHand(source, *params);
        Image expected = chained;
        // Mode 0 at full opacity needs no mix, so the chain's result is expected bit for bit. The
        // last case goes through the mix with mode 9 and weight 0.5.
        if (c.mode > 0.0f || c.opacity < 100.0f)
            MP_FinalMixRows(0, kHeight, kWidth, source.data(), chained.data(), expected.data(), int(c.mode),
                            c.opacity * 0.01f, params.get());
        const Image result = runInPlace(MP_calcPixelFlattenLuminance, *params, source, kWidth, kHeight);
        EXPECT_EQ(result, expected) << "strength " << c.strength << ", smoothing " << c.smoothing;
        // Without this, an operator and a chain that both did nothing would pass.
        EXPECT_NE(result, source);
    }
}

// Strength 0 makes every weight 0, so each sample is mixed with itself: the source comes
// back exactly, whatever the brightness exponent and the smoothing.
TEST_F(FlattenLuminance, StrengthZeroReturnsTheSource)
{
    const Image source = gentleImage(kWidth, kHeight);
    // These settings span the exponents 1.95, 1 and 0.05.
    for (float brightness : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(
            runInPlace(MP_calcPixelFlattenLuminance, *flattenParams(0.0f, 0.7f, brightness), source, kWidth, kHeight),
            source);
}

// Half the window for each chained step; the window is left moved on by its width.
TEST_F(FlattenLuminance, MovesTheProgressWindowOnByItsWidth)
{
    Image image = gentleImage(kWidth, kHeight);
    auto params = flattenParams(0.5f, 0.5f, 0.5f);
    ASSERT_EQ(MP_CalcPixelByName("MP_calcPixelFlattenLuminance", kWidth, kHeight, image.data(), image.data(), 6, 6,
                                 params.get(), 3, 0.2f, 0.5f),
              0);
    // Starting at 0.2 with a width of 0.5, the two steps take 0.25 each and end at 0.7.
    EXPECT_FLOAT_EQ(MP_ProgressOffset, 0.7f);
    EXPECT_FLOAT_EQ(MP_ProgressScale, 0.25f);
}

TEST_F(FlattenLuminance, InPlaceMatchesSeparateBuffers)
{
    auto params = flattenParams(0.9f, 0.4f, 0.3f);
    const Image source = gentleImage(kWidth, kHeight);
    expectInPlaceMatchesSeparate("MP_calcPixelFlattenLuminance", *params, source, kWidth, kHeight);
    // A partial opacity also needs the original pixels at the final mix, after the in-place buffer
    // may already have been written.
    setLayer(*params, kLayerRow, 7.0f, 80.0f);
    expectInPlaceMatchesSeparate("MP_calcPixelFlattenLuminance", *params, source, kWidth, kHeight);
}

} // namespace flatten_luminance_test
