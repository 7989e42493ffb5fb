#include "pipeline/grey_conversion.h"
#include "pipeline/kernel_call.h"
#include "pipeline/post_processing.h"

#include "pipeline_fakes.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/image_statistics.h"
#include "masks/grey16_masks.h"
#include "operators/tonemapping/retinex.h"
#include "support/engine_fixtures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace concurrent_calculations_test
{

// Two calculations at once on different images and settings must give exactly what the
// same two give one after the other: nothing of one run may live in engine-wide state
// that the other rewrites.

struct Picture {
    int width;
    int height;
    std::vector<uint16_t> pixels;
};

// Two pictures of different sizes, so that one run's band bounds never fit the other's;
// large enough that the two runs overlap for many bands (a quarter of the pixels of the
// sizes first used shows the same and took a quarter of the time under the sanitizers).
Picture picture(int variant)
{
    const int width = variant == 0 ? 400 : 600;
    const int height = variant == 0 ? 300 : 450;
    Picture p{width, height, qm_test::patternImage(width, height)};
    // A smooth ramp under the scattered values, so that masks and tone curves see structure.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                uint16_t &v = p.pixels[(size_t(y) * width + x) * 3 + c];
                v = uint16_t((v >> 3) + x * 40000 / width + y * 10000 / height);
            }
    return p;
}

// The bytes of any result, so that every case compares one way.
template <class T> std::vector<uint8_t> bytesOf(const std::vector<T> &values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

using Calculation = std::function<std::vector<uint8_t>(const Picture &, int variant)>;

struct Case {
    const char *name;
    Calculation run;
};

std::vector<uint8_t> copyAndFlip(const Picture &p, int variant)
{
    std::vector<uint16_t> out(p.pixels.size());
    MP_MT_CopyRGB16(p.pixels.data(), out.data(), p.width, p.height);
    if (variant == 0)
        MP_MT_FlipHorizontal(out.data(), p.width, p.height);
    else
        MP_MT_FlipVertical(out.data(), p.width, p.height);
    return bytesOf(out);
}

std::vector<uint8_t> greyConversion(const Picture &p, int variant)
{
    std::vector<uint16_t> out(p.pixels.size());
    MP_MT_CalcColorFilterGrey(variant == 0 ? 1 : 4, variant == 0 ? 1.5f : 4.2f, variant == 0 ? 2.0f : 0.7f,
                              p.pixels.data(), out.data(), p.width, p.height);
    MP_MT_BlendOriginalColors(p.width, p.height, variant == 0 ? 0.3f : 0.8f, p.pixels.data(), out.data(),
                              variant == 0 ? 2 : 0);
    MP_MT_BlendIntensity(p.pixels.data(), out.data(), p.width, p.height, variant == 0 ? 0.25f : 0.6f);
    return bytesOf(out);
}

// To a float bitmap and back: the way back measures the bitmap's range in bands.
std::vector<uint8_t> floatRoundTrip(const Picture &p, int)
{
    FIBITMAP *bitmap = FreeImage_AllocateT(FIT_RGBF, p.width, p.height);
    EXPECT_NE(bitmap, nullptr);
    if (!bitmap)
        return {};
    std::vector<uint16_t> back(p.pixels.size());
    MP_MT_RGB16ToFreeImageRGBF(p.width, p.height, bitmap, p.pixels.data());
    MP_MT_FreeImageRGBFToRGB16(p.width, p.height, bitmap, int(FreeImage_GetPitch(bitmap)), back.data());
    FreeImage_Unload(bitmap);
    return bytesOf(back);
}

std::vector<uint8_t> detailMask(const Picture &p, int variant)
{
    const auto params = qm_test::zeroedParams();
    const size_t pixels = size_t(p.width) * size_t(p.height);
    std::vector<uint16_t> luminance(pixels), mask(pixels);
    MP_MT_CalcGrey16Luminance(p.pixels.data(), nullptr, luminance.data(), p.width, p.height, params.get());
    MP_MT_CalcGrey16DetailMask(variant == 0 ? 0.3f : 0.9f, variant == 0 ? 0.5f : -0.4f, variant == 0 ? 1.0f : -1.0f, 0,
                               MP_UI_GetThreadCount(), p.width, p.height, luminance.data(), mask.data(), params.get());
    MP_MT_NormalizeGrey16(mask.data(), p.width, p.height, params.get());
    MP_SmoothGrey16Mask(mask.data(), p.width, p.height, variant == 0 ? 3.0f : 7.0f);
    return bytesOf(mask);
}

std::vector<uint8_t> statistics(const Picture &p, int)
{
    std::vector<float> values(3);
    values[0] = MP_MT_GetAverageLuminance(p.width, p.height, p.pixels.data());
    MP_GetLuminanceMinMax(p.width, p.height, p.pixels.data(), &values[1], &values[2]);
    return bytesOf(values);
}

std::vector<uint8_t> retinex(const Picture &p, int variant)
{
    auto params = qm_test::zeroedParams();
    params->previewscalingfactor = 1.0f;
    params->p[0][0] = variant == 0 ? 0.2f : 0.8f; // scales
    params->p[1][0] = variant == 0 ? 0.6f : 0.9f; // curve strength
    params->p[2][0] = variant == 0 ? 0.3f : 0.7f; // contrast
    const float curve[12] = {0.0f, 1.0f, 0.2f, 0.9f, 0.4f, 0.7f, 0.6f, 0.8f, 0.8f, 1.0f, 1.0f, 1.0f};
    std::memcpy(params->p[5], curve, sizeof curve);
    params->p[6][1] = 100.0f; // full opacity, no layer mode
    std::vector<uint16_t> source = p.pixels, out(p.pixels.size());
    const int32_t code = variant == 0
                             ? MP_calcPixelRetinex(p.width, p.height, source.data(), out.data(), 6, 6, params.get())
                             : MP_calcPixelLumRetinex(p.width, p.height, source.data(), out.data(), 6, 6, params.get());
    EXPECT_EQ(code, 0);
    return bytesOf(out);
}

// The operators run on the processor, straight through the engine's dispatcher.
int runOnProcessor(const char *kernel, int width, int height, uint16_t *source, uint16_t *destination, int sourceBytes,
                   int destinationBytes, MP_Params *params, int progressStep, float progressOffset, float progressScale,
                   bool, bool)
{
    return MP_CalcPixelByName(kernel, width, height, source, destination, sourceBytes, destinationBytes, params,
                              progressStep, progressOffset, progressScale);
}

SPPOperator retinexOperator(int variant)
{
    SPPOperator op = makeOperator(variant == 0 ? "MP_calcPixelRetinex" : "MP_calcPixelLumRetinex",
                                  {variant == 0 ? 0.2f : 0.8f, variant == 0 ? 0.6f : 0.9f, 0.5f, 0.0f, 0.0f}, false);
    SPPParameter curve;
    curve.eType = eSPLINE;
    const float points[12] = {0.0f, 1.0f, 0.2f, 0.9f, 0.4f, 0.7f, 0.6f, 0.8f, 0.8f, 1.0f, 1.0f, 1.0f};
    std::copy(points, points + 12, curve.pfValues);
    op.Parameters.append(curve);
    SPPParameter layer;
    layer.eType = eCOMBO;
    layer.pfValues[1] = 100.0f;
    op.Parameters.append(layer);
    SPPParameter geometry;
    geometry.eType = eGEO;
    op.Parameters.append(geometry);
    return op;
}

// A detail mask limits a tone mapper to the image's busy parts.
std::vector<uint8_t> maskedStack(const Picture &p, int variant)
{
    MP_CalculationScope calculation(MP_UI_GetCalcModes());
    CPostProcessing set;
    set.Operators().append(makeOperator(
        "MP_calcPixelMaskDetail", {variant == 0 ? 0.4f : 0.8f, variant == 0 ? 0.05f : 0.1f, 0.5f, 0.0f, 0.0f}, false));
    set.Operators().append(retinexOperator(variant));
    std::vector<uint16_t> image = p.pixels;
    set.ProcessOperatorStack(p.width, p.height, true, image.data(), p.width, p.height, nullptr);
    MP_UI_ReleaseMaskBuffers(1);
    return bytesOf(image);
}

// An additive ellipse around (cx, cy) in the operator's geometry row (its last): the
// operator then mixes through the calculation's geometry tables.
SPPOperator withEllipse(SPPOperator op, float cx, float cy)
{
    float *set = op.Parameters.last().pfValues;
    set[0] = 1.0f;  // additive
    set[1] = 0.35f; // half axes
    set[2] = 0.3f;
    set[3] = 0.4f; // sharpness
    set[4] = 0.5f; // shape
    set[5] = 1.0f; // intensity
    set[6] = cx;
    set[7] = cy;
    return op;
}

std::vector<uint8_t> runStack(const Picture &p, const QList<SPPOperator> &operators)
{
    MP_CalculationScope calculation(MP_UI_GetCalcModes());
    CPostProcessing set;
    for (const SPPOperator &op : operators)
        set.Operators().append(op);
    std::vector<uint16_t> image = p.pixels;
    set.ProcessOperatorStack(p.width, p.height, true, image.data(), p.width, p.height, nullptr);
    MP_UI_ReleaseMaskBuffers(1);
    return bytesOf(image);
}

// Different tone operators at once: both rebuild the tone tables, one also the geometry
// tables.
std::vector<uint8_t> toneOperators(const Picture &p, int variant)
{
    if (variant == 0)
        return runStack(p, {withEllipse(basicTools(0.7f, 0.6f, 0.3f), 0.4f, 0.5f)});
    return runStack(p, {makeOperator("MP_calcPixelLightShadow", {0.8f, 0.1f, 0.3f, 0.6f}),
                        makeOperator("MP_calcPixelColorLightShadow", {0.7f, 0.2f})});
}

// A tone mapper with its gain table against another that has none; small radii keep
// the runs short.
std::vector<uint8_t> toneMapper(const Picture &p, int variant)
{
    SPPOperator op = makeOperator(variant == 0 ? "MP_calcPixelTMmeanlog" : "MP_calcPixelTMsigmoid",
                                  {variant == 0 ? 0.01f : 0.02f, variant == 0 ? 0.6f : 0.8f, 0.5f, 0.0f, 0.0f}, false);
    return runStack(p, {withFlatMaskLayerAndGeometry(op)});
}

// Masks and geometry sets in one stack: a detail mask over a tone operator limited to an
// ellipse and a tone mapper limited to another.
std::vector<uint8_t> stackWithMasks(const Picture &p, int variant)
{
    SPPOperator mapper =
        makeOperator("MP_calcPixelTMmeanlog", {0.01f, variant == 0 ? 0.4f : 0.9f, 0.5f, 0.0f, 0.0f}, false);
    return runStack(
        p, {makeOperator("MP_calcPixelMaskDetail", {variant == 0 ? 0.5f : 0.7f, 0.05f, 0.5f, 0.0f, 0.0f}, false),
            withEllipse(basicTools(variant == 0 ? 0.3f : 0.8f), variant == 0 ? 0.3f : 0.6f, 0.5f),
            withEllipse(withFlatMaskLayerAndGeometry(mapper), 0.5f, variant == 0 ? 0.6f : 0.4f)});
}

const Case kCases[] = {
    {"copy", copyAndFlip},
    {"grey conversion", greyConversion},
    {"float conversion", floatRoundTrip},
    {"detail mask", detailMask},
    {"statistics", statistics},
    {"retinex", retinex},
    {"operator stack with a mask", maskedStack},
    {"two tone operators", toneOperators},
    {"tone mapper", toneMapper},
    {"operator stack with masks and geometry sets", stackWithMasks},
};

TEST(ConcurrentCalculations, TwoAtOnceGiveTheResultsOfTwoInTurn)
{
    const Picture pictures[2] = {picture(0), picture(1)};
    const PP_KernelRunner previousRunner = PP_SetKernelRunner(runOnProcessor);
    for (const int threads : {1, 3, 8}) {
        MP_UI_Init("", threads, 1920, 1080);
        for (const Case &c : kCases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << threads << " engine threads");
            const std::vector<uint8_t> expected[2] = {c.run(pictures[0], 0), c.run(pictures[1], 1)};
            // A few rounds: a shared record shows up as a wrong result or a crash in almost
            // every one, but not in every single one.
            for (int round = 0; round < 3; ++round) {
                std::vector<uint8_t> results[2];
                std::latch start(2);
                const auto calculate = [&](int variant) {
                    start.arrive_and_wait();
                    results[variant] = c.run(pictures[variant], variant);
                };
                std::thread first(calculate, 0), second(calculate, 1);
                first.join();
                second.join();
                EXPECT_TRUE(results[0] == expected[0]) << "first calculation, round " << round;
                EXPECT_TRUE(results[1] == expected[1]) << "second calculation, round " << round;
            }
        }
    }
    PP_SetKernelRunner(previousRunner);
}

} // namespace concurrent_calculations_test
