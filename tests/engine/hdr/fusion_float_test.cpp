#include "core/engine_init.h"
#include "core/engine_state.h"
#include "hdr/fusion_float.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// One exposure's buffers; grey pixels of the given values, a uniform weight.
struct Exposure {
    std::vector<uint16_t> image;
    std::vector<uint16_t> weight;
    std::vector<int16_t> deGhost;

    Exposure(const std::vector<uint16_t> &greys, uint16_t weightValue)
        : weight(greys.size(), weightValue), deGhost(greys.size(), 0)
    {
        for (uint16_t g : greys)
            image.insert(image.end(), {g, g, g});
    }
    HDRFusionExposure Entry() const { return {image.data(), weight.data(), deGhost.data()}; }
};

float channel(FIBITMAP *bitmap, int row, int x, int c)
{
    const int height = int(FreeImage_GetHeight(bitmap));
    return reinterpret_cast<const float *>(FreeImage_GetScanLine(bitmap, height - 1 - row))[x * 3 + c];
}

class FusionFloat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
        MP_UI_SetGamma(1.0f);
        MP_UI_SetPrepareIndex(0.0f);
    }
    void TearDown() override { MP_DeGhostTable[32768 + 100] = 0; }

    // Fuses the entries as one band of width x height into a new float bitmap.
    Bitmap fuse(const std::vector<HDRFusionExposure> &entries, int width, int height)
    {
        Bitmap bitmap(FreeImage_AllocateT(FIT_RGBF, width, height, 96));
        HDRFusionParams record;
        record.width = width;
        record.height = height;
        record.exposures = entries;
        record.outputBitmap = bitmap.get();
        MP_CalcHDRFusionFloat(record, 0, height, 4);
        return bitmap;
    }
};

} // namespace

TEST_F(FusionFloat, OneExposureIsStretchedBetweenItsDarkestAndBrightestAndFlippedIntoTheBitmap)
{
    // A column of four rows: the darkest becomes 0, the brightest 1; row 0 lands in the
    // bitmap's last scan line.
    const Exposure single({16384, 32768, 49152, 65535}, 40000);
    for (const float gamma : {1.0f, 2.2f}) {
        MP_UI_SetGamma(gamma);
        const Bitmap out = fuse({single.Entry()}, 1, 4);
        const float lo = 16384.0f / 65535.0f, hi = 1.0f;
        for (int row = 0; row < 4; ++row) {
            const float v = float(single.image[size_t(row) * 3]) / 65535.0f;
            EXPECT_NEAR(channel(out.get(), row, 0, 1), std::pow((v - lo) / (hi - lo), gamma), 1e-5f) << row;
        }
    }

    // An entry without its de-ghost plane takes no part.
    Exposure partial({65535, 0, 0, 0}, 65535);
    HDRFusionExposure missing = partial.Entry();
    missing.deGhost = nullptr;
    const Bitmap alone = fuse({single.Entry()}, 1, 4);
    const Bitmap withPartial = fuse({single.Entry(), missing}, 1, 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(channel(alone.get(), row, 0, 0), channel(withPartial.get(), row, 0, 0));
}

TEST_F(FusionFloat, WeightsChooseBetweenExposures)
{
    // Three pixels: black in both exposures, white in the first only, white in both. The
    // stretch keeps 0 and 1 in place, so the middle pixel shows the first one's share.
    const Exposure bright({0, 65535, 65535}, 0);
    Exposure dark({0, 0, 65535}, 0);
    const float whiteWeight = 1.0f - (1.0f + 1.0f + 1.0f) * 0.33333f; // darkness weight of white
    struct Case {
        const char *name;
        uint16_t brightWeight;
        int16_t darkDeGhost;
        float fusionCurve;
        float share;
    } cases[] = {
        {"both at the weight floor", 0, 0, 0.0f, 0.5f},
        {"full weight against the floor", 65535, 0, 0.0f, 65535.0f / 65536.0f},
        // A de-ghost correction of 20000 adds 40000 to the second exposure's weight.
        {"de-ghost correction", 40000, 100, 0.0f, 0.5f},
        // Colours weighted once more by their darkness: white yields to black.
        {"colour weighted", 0, 0, 1.0f, whiteWeight / (whiteWeight + 1.0f)},
    };
    MP_DeGhostTable[32768 + 100] = 20000;
    for (const Case &c : cases) {
        MP_UI_SetPrepareIndex(c.fusionCurve);
        Exposure first = bright;
        std::fill(first.weight.begin(), first.weight.end(), c.brightWeight);
        std::fill(dark.deGhost.begin(), dark.deGhost.end(), c.darkDeGhost);
        const Bitmap out = fuse({first.Entry(), dark.Entry()}, 3, 1);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(channel(out.get(), 0, 0, ch), 0.0f, 1e-5f) << c.name;
            EXPECT_NEAR(channel(out.get(), 0, 1, ch), c.share, 1e-5f) << c.name;
            EXPECT_NEAR(channel(out.get(), 0, 2, ch), 1.0f, 1e-5f) << c.name;
        }
    }
}

TEST_F(FusionFloat, WithoutAnOutputBitmapNothingHappens)
{
    const Exposure single({1000, 2000}, 100);
    HDRFusionParams record;
    record.width = 2;
    record.height = 1;
    record.exposures = {single.Entry()};
    MP_CalcHDRFusionFloat(record, 0, 1, 4); // must not touch anything

    // A bitmap smaller than the record is refused as well.
    Bitmap small(FreeImage_AllocateT(FIT_RGBF, 1, 1, 96));
    reinterpret_cast<float *>(FreeImage_GetScanLine(small.get(), 0))[0] = 7.0f;
    record.outputBitmap = small.get();
    MP_CalcHDRFusionFloat(record, 0, 1, 4);
    EXPECT_EQ(channel(small.get(), 0, 0, 0), 7.0f);
}
