#include "operators/tone/white_correction.h"

#include "core/chained_steps.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/types.h"
#include "operators/operator_frame.h"
#include "operators/tone/composite_passes.h"
#include "operators/tone/gradation_curves.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

constexpr int kWhiteRow = 0, kBlackRow = 4, kWhiteCorrectionLayerRow = 8, kWhiteCorrectionGeometryRow = 9;
// The first of the three colour rows (cyan, magenta, yellow) of the whites and the blacks.
constexpr int kWhiteColourRow = 1, kBlackColourRow = 5;
// "Farbkanal Gradation" takes curves in rows 0..2 and its end rows after them,
// "Gradationskurve" its curve in row 0.
constexpr int kWhiteCorrectionChannelLayerRow = 3, kWhiteCorrectionChannelGeometryRow = 4;
constexpr int kWhiteCorrectionLumaLayerRow = 1, kWhiteCorrectionLumaGeometryRow = 2;

constexpr int kWhiteCorrectionBins = 16384;
constexpr int kWhiteCorrectionGridStep = 3;
constexpr float kWhiteCorrectionNeutral = 0.001f;

// The median luminance of every third row and column as -1 .. almost 1.
float medianLevel(const uint16_t *source, int width, int height, const MP_Params &params)
{
    const int64_t wr = int64_t(params.lumr * 16383.0f), wg = int64_t(params.lumg * 16383.0f),
                  wb = int64_t(params.lumb * 16383.0f);
    std::array<int32_t, kWhiteCorrectionBins> histogram{};
    int64_t counted = 0;
    for (int y = 0; y < height; y += kWhiteCorrectionGridStep) {
        const uint16_t *row = source + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; x += kWhiteCorrectionGridStep) {
            const uint16_t *px = row + size_t(x) * 3;
            // Weights that sum above 1 could reach past the last bin.
            ++histogram[size_t(
                std::min<int64_t>((wr * px[0] + wg * px[1] + wb * px[2]) >> 16, kWhiteCorrectionBins - 1))];
            ++counted;
        }
    }
    int median = 0;
    int64_t running = 0;
    for (; median < kWhiteCorrectionBins - 1; ++median) {
        running += histogram[size_t(median)];
        if (running >= counted / 2)
            break;
    }
    return float(median) / 16384.0f * 2.0f - 1.0f;
}

// Six curve points (0, 0), (x_i, x_i + lift_i x amount) for i = 1..4, (1, 1).
void liftedCurve(const float (&x)[4], const float (&lift)[4], float amount, float *row)
{
    row[0] = 0.0f;
    row[1] = 0.0f;
    for (int i = 0; i < 4; ++i) {
        row[2 + 2 * i] = x[i];
        row[3 + 2 * i] = x[i] + lift[i] * amount;
    }
    row[10] = 1.0f;
    row[11] = 1.0f;
}

bool moved(float v)
{
    return std::fabs(v) > kWhiteCorrectionNeutral;
}

// The chain's state: which image a step reads and whether the work image holds a result.
struct Chain {
    int width, height, sourceBytesPerPixel, destinationBytesPerPixel;
    uint16_t *source, *work;
    bool done = false;

    // Runs one chained operator on the copy, from the source until a step has written the
    // work image, from the work image afterwards. A step that failed has written nothing.
    void run(int32_t (*entry)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *),
             MP_Params *record)
    {
        const int32_t result = MP_ChainedStep(
            entry(width, height, done ? work : source, work, sourceBytesPerPixel, destinationBytesPerPixel, record));
        done = done || result == MP_SUCCESS;
    }
};

// A tint step: curves for red, green and blue from the cyan, magenta and yellow amounts.
void runTint(Chain &chain, MP_CompositeRecord &copy, const float (&x)[4], const float (&lift)[4], const float (&cmy)[3])
{
    const float cyan = cmy[0], magenta = cmy[1], yellow = cmy[2];
    const float amounts[3] = {(yellow + magenta) / 2.0f, (yellow + cyan) / 2.0f, (magenta + cyan) / 2.0f};
    copy.clearRows();
    for (int c = 0; c < 3; ++c)
        liftedCurve(x, lift, amounts[c], copy.get()->p[c]);
    copy.setPlainEnd(kWhiteCorrectionChannelLayerRow, kWhiteCorrectionChannelGeometryRow);
    chain.run(MP_calcPixelColorGradation, copy.get());
}

// A level step: the luminance curve lifted by `level`.
void runLevel(Chain &chain, MP_CompositeRecord &copy, const float (&x)[4], const float (&lift)[4], float level)
{
    copy.clearRows();
    liftedCurve(x, lift, level, copy.get()->p[0]);
    copy.setPlainEnd(kWhiteCorrectionLumaLayerRow, kWhiteCorrectionLumaGeometryRow);
    chain.run(MP_calcPixelGradationLagrange, copy.get());
}

} // namespace

int32_t MP_calcPixelBWcorrection(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                 int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    const float white = (2.0f * params->p[kWhiteRow][0] - 1.0f) * 1.1f;
    const float black = (2.0f * params->p[kBlackRow][0] - 1.0f) * 1.1f;
    float whiteTint[3], blackTint[3];
    for (int c = 0; c < 3; ++c) {
        whiteTint[c] = (1.0f - 2.0f * params->p[kWhiteColourRow + c][0]) * 1.1f;
        blackTint[c] = (1.0f - 2.0f * params->p[kBlackColourRow + c][0]) * 1.1f;
    }
    MP_WorkImage work = MP_AllocWorkImage(width, height, destinationBytesPerPixel);
    if (!work) {
        MP_ReportOperatorDone();
        return MP_OUTOFMEMORY;
    }
    const float m = medianLevel(source, width, height, *params);
    MP_CompositeRecord copy(*params);
    Chain chain{width, height, sourceBytesPerPixel, destinationBytesPerPixel, source, work.get()};

    const float whiteX[4] = {0.2f + 0.05f * m, 0.5f + 0.12f * m, 0.65f + 0.09f * m, 0.8f + 0.04f * m};
    const float whiteLift[4] = {0.02f, 0.05f, 0.1f, 0.15f};
    if (moved(whiteTint[0]) || moved(whiteTint[1]) || moved(whiteTint[2]))
        runTint(chain, copy, whiteX, whiteLift, whiteTint);
    MP_ReportOperatorProgress(0.3f);
    if (moved(white))
        runLevel(chain, copy, whiteX, whiteLift, white);
    MP_ReportOperatorProgress(0.5f);

    const float blackX[4] = {0.2f - 0.04f * m, 0.35f - 0.09f * m, 0.5f - 0.12f * m, 0.8f - 0.05f * m};
    const float blackLift[4] = {0.15f, 0.1f, 0.05f, 0.02f};
    if (moved(blackTint[0]) || moved(blackTint[1]) || moved(blackTint[2]))
        runTint(chain, copy, blackX, blackLift, blackTint);
    MP_ReportOperatorProgress(0.8f);
    if (moved(black))
        runLevel(chain, copy, blackX, blackLift, black);
    MP_ReportOperatorProgress(0.9f);

    MP_OperatorFrame frame(width, height, source, destination, params, kWhiteCorrectionLayerRow,
                           kWhiteCorrectionGeometryRow);
    frame.finish(chain.done ? work.get() : source);
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}
