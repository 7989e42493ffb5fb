/*
 * Checks the chalk drawing operator by running it beside a plain single-threaded model of the same
 * stages and comparing the pictures bit for bit. The model smooths the source, measures edges,
 * stamps a cone of chalk at each edge, grinds it with a paper texture and mixes hue over board.
 * Both sides read the papers from the engine's shared texture slots, so the papers have to be
 * installed before either runs. The remaining tests cover thread counts, flat pictures, values out
 * of range, in-place and mixed runs, and runs that are refused or aborted.
 */
#include "operators/artwork/chalk.h"

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/samplers.h"
#include "core/types.h"
#include "engine/operators/detail/detail_fixtures.h"
#include "engine/operators/tone/tone_fixtures.h"
#include "operators/detail/denoise_min_max.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace chalk_test
{

using namespace tone_test;

// Rows of the parameter record. The board row keeps its colour in columns 2 to 4, the other slider
// rows their value in column 0.
constexpr int kTypeRow = 0, kDetailRow = 1, kFinenessRow = 2, kBleachRow = 3, kBlendRow = 4, kBoardRow = 5,
              kLayerRow = 6, kGeometryRow = 7;

// A small paper of our own: 7 x 5 pixels whose green channel varies, so that the grain
// shows and the sampler wraps often.
std::vector<uint8_t> smallPaper()
{
    std::vector<uint8_t> paper(7 * 5 * 3);
    for (int i = 0; i < 7 * 5; ++i) {
        paper[3 * size_t(i)] = 9;
        // Stays within a byte, 120 to 255: pixel 4 gives 120 + 148 % 136 = 132. Red and blue are
        // constant, so a sampler reading either of them would show no grain.
        paper[3 * size_t(i) + 1] = uint8_t(120 + (i * 37) % 136);
        paper[3 * size_t(i) + 2] = 200;
    }
    return paper;
}

// The small paper in every paper slot.
void installPapers()
{
    const std::vector<uint8_t> paper = smallPaper();
    for (int slot = MP_CHALK_TEXTURE_FIRST_SLOT; slot < MP_CHALK_TEXTURE_FIRST_SLOT + 4; ++slot) {
        MP_UI_AllocTexture(slot, 7, 5, 3, 0);
        std::copy(paper.begin(), paper.end(), MP_UI_GetTextureData(slot));
    }
}

// The engine restarted on `threads` threads (which empties the texture table), papers
// installed again.
void restartOn(int threads)
{
    MP_UI_Init("", threads, 1920, 1080);
    installPapers();
}

class Chalk : public ToneOperatorTest
{
protected:
    void SetUp() override { installPapers(); }
    // The order matters: restarting installs the papers again, so the slots are freed after it.
    // The abort flag and the thread count belong to the engine, not the fixture, and would
    // otherwise reach the next test.
    void TearDown() override
    {
        MP_UI_SetAbort(0);
        if (MP_UI_GetThreadCount() != 4)
            restartOn(4);
        for (int slot = MP_CHALK_TEXTURE_FIRST_SLOT; slot < MP_CHALK_TEXTURE_FIRST_SLOT + 4; ++slot)
            MP_UI_FreeTexture(slot);
    }

    // Paper 0, chalk bleached to white, nothing of the photograph in the board. The two scale
    // factors stay at 1 because the reference has no term for scale.
    static std::unique_ptr<MP_Params> chalkParams()
    {
        auto params = makeParams();
        params->previewscalingfactor = 1.0f;
        params->unit_kernel_multiplier = 1.0f;
        params->p[kTypeRow][0] = 0.0f;
        params->p[kDetailRow][0] = 0.75f;
        params->p[kFinenessRow][0] = 0.5f;
        params->p[kBleachRow][0] = 1.0f;
        params->p[kBlendRow][0] = 0.0f;
        params->p[kBoardRow][2] = 0.05f;
        params->p[kBoardRow][3] = 0.25f;
        params->p[kBoardRow][4] = 0.2f;
        setLayer(*params, kLayerRow);
        return params;
    }
};

// The drawing written out plainly, stage after stage on one thread, from the smoothing
// the operator runs (called here with the same record).
Image chalkReference(const Image &source, int width, int height, const MP_Params &settings)
{
    const size_t pixels = size_t(width) * height;
    // The smoothing reads the same low rows as the chalk sliders, so it gets a copy with rows 0 to
    // 3 overwritten; row 3 would otherwise still carry the bleach value.
    auto copy = std::make_unique<MP_Params>(settings);
    copy->p[0][0] = 1.0f;
    setFlatCurve(*copy, 1, 1.0f);
    setLayer(*copy, 2);
    std::fill(std::begin(copy->p[3]), std::end(copy->p[3]), 0.0f);
    Image smooth(source.size());
    Image input = source;
    EXPECT_EQ(MP_calcPixelDeNoiseMinMax(width, height, input.data(), smooth.data(), 6, 6, copy.get()), MP_SUCCESS);

    // The 0.05 keeps a slider near a third from falling to the paper below: 0.34 gives int(1.07) =
    // 1, and 1.0 gives int(3.05) = 3.
    const int paper = int(settings.p[kTypeRow][0] * 3.0f + 0.05f);
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(MP_CHALK_TEXTURE_FIRST_SLOT + paper);
    // Runs from 0.9 at detail 0 down to 0.25 at detail 1; a smaller exponent lifts weak edges
    // further.
    const float exponent = (1.0f - std::sqrt(settings.p[kDetailRow][0])) * 0.65f + 0.25f;
    const float fine = settings.p[kFinenessRow][0];
    // The largest stamp radius. Two percent of the longer side counts only above 350 pixels, below
    // that the floor of 7 holds: fineness 0.5 gives 7 x 0.75 = 5.25.
    const float reach = std::max(7.0f, float(std::max(width, height)) * 0.02f) * ((1.0f - fine) * 0.5f + 0.5f);
    const float zoom = (fine * 20.0f + 2.0f) * (paper == 1 || paper == 2 ? 0.4f : 1.0f);
    const int bleach = int(settings.p[kBleachRow][0] * 16384.0f);
    const float share = settings.p[kBlendRow][0];

    Image hue(source.size());
    for (size_t i = 0; i < pixels; ++i) {
        float f[3], length = 0.0f;
        for (int c = 0; c < 3; ++c) {
            // Fixed-point mix towards white with 14 fraction bits; the largest sum, 16384 x 65535,
            // still fits an int. The added 1 keeps black above zero, so the division by the length
            // below is defined.
            f[c] = float(((bleach * 65535 + smooth[3 * i + c] * (16384 - bleach)) >> 14) + 1) / 65535.0f;
            length += f[c] * f[c];
        }
        length = std::sqrt(length);
        const float top = std::max({f[0], f[1], f[2]}) / length;
        for (int c = 0; c < 3; ++c)
            hue[3 * i + c] = uint16_t(int(f[c] / length * 65535.0f / top));
    }
    // Coordinates past the border repeat the border pixel, so a picture of one pixel has no edge
    // at all.
    const auto sum = [&](int x, int y) {
        const size_t at = (size_t(std::clamp(y, 0, height - 1)) * width + size_t(std::clamp(x, 0, width - 1))) * 3;
        return smooth[at] + smooth[at + 1] + smooth[at + 2];
    };
    std::vector<int> edge(pixels), chalk(pixels, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int d = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    d += std::abs(sum(x, y) - sum(x + dx, y + dy));
            // The shift averages the eight neighbours (the centre adds 0), the division the three
            // channels, so the index ends at 65535.
            const int index = (d >> 3) / 3;
            // Cuts off the lowest fifth after the power and stretches the rest to full range. At
            // exponent 0.25 an index up to 104 leaves no chalk, as 0.2 to the fourth is 0.0016.
            edge[size_t(y) * width + x] =
                int(std::max(0.0f, std::pow(float(index) / 65535.0f, exponent) - 0.2f) / 0.8f * 65535.0f);
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int e = edge[size_t(y) * width + x];
            // With r = 0 the strict radius test below fails even at the centre, so nothing is
            // stamped and r * r is not divided by.
            const int r = int(float(e) / 65535.0f * reach);
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy < r * r && x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height) {
                        int &c = chalk[size_t(y + dy) * width + size_t(x + dx)];
                        // Overlapping cones keep the higher value, so the order of stamping does
                        // not matter. With r = 5, a pixel 3 away gets 1 - 9/25 = 0.64 of the edge.
                        c = std::max(c, int((1.0f - float(dx * dx + dy * dy) / float(r * r)) * float(e)));
                    }
        }
    const float m = float(std::max(width, height));
    int strongest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Both axes are divided by the longer side, so the grain is not stretched. Coordinates
            // go negative: paper 0 at fineness 0.5 starts at -0.5 x 7 x 12 = -42, and the sampler
            // has to wrap.
            const float u = (float(x) / m - 0.5f) * float(slot->width) * zoom;
            const float v = (float(y) / m - 0.5f) * float(slot->height) * zoom;
            const int s = MP_tex2D8intBilinearSeemlessGInt(u, v, slot->width, slot->height, slot->pixels);
            int &c = chalk[size_t(y) * width + x];
            // The two shifts divide by 65536 in all; taking two bits off first keeps the product
            // of two 16-bit values inside an int.
            c = ((s >> 2) * c) >> 14;
            strongest = std::max(strongest, c);
        }
    // Scales the strongest chalk to full cover, which is why the whole plane is ground before any
    // pixel is mixed. The fallback avoids a division by zero when there is no chalk.
    const float f = strongest > 0 ? float(strongest) / 65535.0f : 0.001f;
    Image out(source.size());
    for (size_t i = 0; i < pixels; ++i) {
        const float w = float(int(float(chalk[i]) * (1.0f / f))) / 65535.0f;
        for (int c = 0; c < 3; ++c) {
            const float board =
                float(source[3 * i + c]) * share + settings.p[kBoardRow][2 + c] * 65535.0f * (1.0f - share);
            out[3 * i + c] = uint16_t(int(board * (1.0f - w) + float(hue[3 * i + c]) * w));
        }
    }
    return out;
}

Image run(const MP_Params &settings, const Image &source, int width, int height)
{
    return runInPlace(MP_calcPixelChalkPaint, settings, source, width, height);
}

// The stages against the plain rule for every paper and the sliders' ends, on pictures
// of one pixel, one column and one row as well.
TEST_F(Chalk, MatchesThePlainRule)
{
    struct Case {
        const char *what;
        int width, height;
        float type, detail, fineness, bleach, blend;
    };
    // The names count papers from one, the index from zero: type 0.34 is index 1, "paper 2".
    const Case cases[] = {
        {"defaults", 37, 29, 0.0f, 0.75f, 0.5f, 1.0f, 0.0f},
        {"paper 2, hues", 37, 29, 0.34f, 0.75f, 0.5f, 0.0f, 0.0f},
        {"paper 3, coarse", 37, 29, 0.67f, 0.2f, 0.0f, 0.5f, 0.3f},
        {"paper 4, fine", 37, 29, 1.0f, 1.0f, 1.0f, 0.2f, 1.0f},
        {"all details", 23, 41, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {"one pixel", 1, 1, 0.0f, 0.75f, 0.5f, 1.0f, 0.0f},
        {"one column", 1, 21, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
        {"one row", 21, 1, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        auto params = chalkParams();
        params->p[kTypeRow][0] = c.type;
        params->p[kDetailRow][0] = c.detail;
        params->p[kFinenessRow][0] = c.fineness;
        params->p[kBleachRow][0] = c.bleach;
        params->p[kBlendRow][0] = c.blend;
        const Image source = patternImage(c.width, c.height);
        const Image expected = chalkReference(source, c.width, c.height, *params);
        EXPECT_EQ(run(*params, source, c.width, c.height), expected) << c.what;
    }
}

// Stamps of many sizes cross the borders of the bands from every side at once: the plane
// loses no raise, whatever the thread count (the thread checker's build watches the
// raises). A picture of hard stripes gives wide cones everywhere.
TEST_F(Chalk, StampsAreTheSameOnAnyThreadCount)
{
    constexpr int width = 40, height = 260;
    Image stripes(size_t(width) * height * 3);
    // Cells 3 wide and 5 high alternate by 60000; the channel offsets reach 62000 at most, which
    // still fits 16 bits.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                stripes[(size_t(y) * width + x) * 3 + size_t(c)] = uint16_t(((x / 3 + y / 5) % 2) * 60000 + c * 1000);
    auto params = chalkParams();
    params->p[kFinenessRow][0] = 0.0f;
    params->p[kBleachRow][0] = 0.3f;
    // Worked out once, before the restarts: each restart installs the same papers, so one picture
    // serves every thread count.
    const Image expected = chalkReference(stripes, width, height, *params);
    for (int threads : {1, 3, 8}) {
        restartOn(threads);
        EXPECT_EQ(run(*params, stripes, width, height), expected) << threads << " threads";
    }
}

// A flat picture has no edges: the board everywhere, the photograph where it is blended in
// whole.
TEST_F(Chalk, FlatPictureIsTheBoard)
{
    constexpr int width = 12, height = 9;
    const Image flat(size_t(width) * height * 3, 41000);
    auto params = chalkParams();
    Image board(flat.size());
    // Truncated as in the operator: 0.05 x 65535 = 3276.75 becomes 3276.
    for (size_t i = 0; i < board.size(); ++i)
        board[i] = uint16_t(int(params->p[kBoardRow][2 + i % 3] * 65535.0f));
    EXPECT_EQ(run(*params, flat, width, height), board);
    params->p[kBlendRow][0] = 1.0f;
    EXPECT_EQ(run(*params, flat, width, height), flat);
}

// Values from a damaged preset are held to the slider's range: a paper index past the last
// paper takes the last one.
TEST_F(Chalk, PresetValuesOutOfRangeAreHeld)
{
    constexpr int width = 23, height = 17;
    const Image source = patternImage(width, height);
    auto wild = chalkParams();
    auto held = chalkParams();
    wild->p[kTypeRow][0] = 9.0f, held->p[kTypeRow][0] = 1.0f;
    // Unheld, this would take the square root of a negative number and turn the exponent into no
    // number.
    wild->p[kDetailRow][0] = -4.0f, held->p[kDetailRow][0] = 0.0f;
    wild->p[kFinenessRow][0] = 6.0f, held->p[kFinenessRow][0] = 1.0f;
    wild->p[kBoardRow][3] = 3.0f, held->p[kBoardRow][3] = 1.0f;
    EXPECT_EQ(run(*wild, source, width, height), run(*held, source, width, height));
}

TEST_F(Chalk, InPlaceMixAndGeometry)
{
    auto params = chalkParams();
    // At the default bleach of 1 the chalk is white whatever the source; 0.4 lets the photograph's
    // hues take part.
    params->p[kBleachRow][0] = 0.4f;
    expectInPlaceMatchesSeparate("MP_calcPixelChalkPaint", *params);
    expectDirectMatchesMixed("MP_calcPixelChalkPaint", *params, kLayerRow, 1);
    detail_test::expectGeometryGates(MP_calcPixelChalkPaint, *params, kGeometryRow, converted);
}

// Without a paper of 8-bit RGB in its slot (empty, or of 16-bit samples) the drawing
// refuses with -1; refused and aborted runs write nothing.
TEST_F(Chalk, MissingPaperRefusedAndAbortedRuns)
{
    auto params = chalkParams();
    // Selects index 3, the very slot emptied below and then refilled with 6 bytes a pixel.
    params->p[kTypeRow][0] = 1.0f;
    const Image source = patternImage(6, 4);
    // The 7s are a marker: any pixel written by a refused or aborted run would show.
    Image input = source, output(source.size(), 7);
    MP_UI_FreeTexture(MP_CHALK_TEXTURE_FIRST_SLOT + 3);
    EXPECT_EQ(MP_calcPixelChalkPaint(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_OUTOFMEMORY);
    MP_UI_AllocTexture(MP_CHALK_TEXTURE_FIRST_SLOT + 3, 7, 5, 6, 0);
    EXPECT_EQ(MP_calcPixelChalkPaint(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_OUTOFMEMORY);
    EXPECT_EQ(output, Image(source.size(), 7));
    // Back to a paper that is still installed, so the next results come from the pixel size and
    // the abort flag, not from the paper.
    params->p[kTypeRow][0] = 0.0f;
    EXPECT_EQ(MP_calcPixelChalkPaint(6, 4, input.data(), output.data(), 6, 3, params.get()), MP_BADSIZE);
    MP_UI_SetAbort(1);
    EXPECT_EQ(MP_calcPixelChalkPaint(6, 4, input.data(), output.data(), 6, 6, params.get()), MP_ABORTED);
    EXPECT_EQ(output, Image(source.size(), 7));
    EXPECT_EQ(input, source);
}

} // namespace chalk_test
