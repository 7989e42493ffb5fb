/*
 * Checks how a structure overlay gets its texture ready: a kernel name leads to a texture set, the
 * type setting in the record picks a slot in that set, and the fetch accepts the slot only if its
 * pixel size fits. The fetched texture is then widened or turned into a 16-bit RGB buffer that the
 * caller has sized. The masking curve is tested apart from this, as a table filled from the record
 * and read by luminance. Texture slots are shared between tests, so each test has to start with
 * them empty.
 */
#include "operators/structure/structure_frame.h"

#include "core/engine_buffers.h"
#include "core/params.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace structure_frame_test
{

using tone_test::makeParams;
using tone_test::setFlatCurve;

class StructureFrame : public tone_test::ToneOperatorTest
{
protected:
    void TearDown() override
    {
        // These are the slots the tests below fill. A test that fills another one must add it
        // here, or its texture outlives the test; the empty-slot check on 140 relies on this.
        for (int slot : {140, 280})
            MP_UI_FreeTexture(slot);
    }
};

// An unknown name records a failure but does not stop the test, so a static empty set gives the
// returned reference something valid to point to.
const MP_StructureTextureSet &setOf(const char *kernel)
{
    const MP_StructureTextureSet *set = MP_FindStructureTextureSet(kernel);
    EXPECT_NE(set, nullptr) << kernel;
    static const MP_StructureTextureSet none{"", 0, 0, 0};
    return set ? *set : none;
}

TEST_F(StructureFrame, TheTypeSliderPicksTheSlotHeldToItsSet)
{
    struct Case {
        const char *kernel;
        float type;
        int slot;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The slot is rounded down: the tone set runs from 140 to 171, so 0.5 gives 140 + 0.5 x 31 =
    // 155.5 and picks 155. NaN has to land on the first slot.
    const Case cases[] = {
        {"MP_calcPixelStructureTone", 0.0f, 140},
        {"MP_calcPixelStructureTone", 1.0f, 171},
        {"MP_calcPixelStructureTone", 0.5f, 155},
        {"MP_calcPixelStructureLight", 1.0f, 139},
        {"MP_calcPixelStructureDouble", 1.0f, 291},
        {"MP_calcPixelStructureDouble", 1.0f / 11.0f, 281},
        {"MP_calcPixelStructureGlow", 1.0f, 623},
        {"MP_calcPixelAddMicroStructure", 1.0f, 1055},
        // A preset's value beyond the slider never reaches another set's slot.
        {"MP_calcPixelStructureTone", 2.0f, 171},
        {"MP_calcPixelStructureTone", -1.0f, 140},
        {"MP_calcPixelStructureTone", nan, 140},
    };
    for (const Case &c : cases) {
        auto params = makeParams();
        params->p[0][0] = c.type;
        EXPECT_EQ(MP_StructureSlot(params.get(), setOf(c.kernel)), c.slot) << c.kernel << " at " << c.type;
    }
    // Asked directly, since setOf would count the null result as a failure.
    EXPECT_EQ(MP_FindStructureTextureSet("MP_calcPixelNegative"), nullptr);
}

TEST_F(StructureFrame, FetchTakesOnlyASlotHoldingTheSetsPixelSize)
{
    auto params = makeParams();
    const MP_StructureTextureSet &tone = setOf("MP_calcPixelStructureTone");
    EXPECT_FALSE(MP_StructureFetchTexture(params.get(), tone)) << "empty slot";
    MP_UI_AllocTexture(140, 4, 3, 3, 0);
    EXPECT_FALSE(MP_StructureFetchTexture(params.get(), tone)) << "8-bit pixels in an RGB16 set";
    MP_UI_AllocTexture(140, 4, 3, 6, 0);
    const MP_StructureTexture texture = MP_StructureFetchTexture(params.get(), tone);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.slot, 140);
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 3);
    EXPECT_EQ(texture.bytesPerPixel, 6);
}

TEST_F(StructureFrame, AnEightBitTextureWidensByEightBits)
{
    const std::vector<uint8_t> bytes = {0, 1, 127, 128, 254, 255};
    MP_UI_AllocTexture(280, 2, 1, 3, 0);
    std::memcpy(MP_UI_GetTextureData(280), bytes.data(), bytes.size());
    auto params = makeParams();
    const MP_StructureTexture texture = MP_StructureFetchTexture(params.get(), setOf("MP_calcPixelStructureDouble"));
    ASSERT_TRUE(texture);
    std::vector<uint16_t> copy(6);
    MP_StructureWidenTexture(texture, copy.data());
    // Each byte is multiplied by 256, so 127 gives 32512 and 255 gives 65280, not 65535.
    EXPECT_EQ(copy, (std::vector<uint16_t>{0, 256, 32512, 32768, 65024, 65280}));
}

// A texture whose left half is red and right half blue, 16 x 16, in an RGB16 and an 8-bit
// slot; turned by 0, 45 and 180 degrees.
TEST_F(StructureFrame, TurningMovesTheHalvesAndBlackensTheCornersAt45Degrees)
{
    constexpr int kSize = 16;
    std::vector<uint16_t> wide(size_t(kSize) * kSize * 3, 0);
    std::vector<uint8_t> narrow(wide.size(), 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = (size_t(y) * kSize + size_t(x)) * 3;
            // Channel 0 is red, channel 2 blue. 65280 is 255 x 256, so both slots yield the same
            // values and share the expectations below.
            wide[i + (x < kSize / 2 ? 0 : 2)] = 65280;
            narrow[i + (x < kSize / 2 ? 0 : 2)] = 255;
        }
    MP_UI_AllocTexture(140, kSize, kSize, 6, 0);
    std::memcpy(MP_UI_GetTextureData(140), wide.data(), wide.size() * 2);
    MP_UI_AllocTexture(280, kSize, kSize, 3, 0);
    std::memcpy(MP_UI_GetTextureData(280), narrow.data(), narrow.size());
    auto params = makeParams();
    for (const char *kernel : {"MP_calcPixelStructureTone", "MP_calcPixelStructureDouble"}) {
        SCOPED_TRACE(kernel);
        const MP_StructureTexture texture = MP_StructureFetchTexture(params.get(), setOf(kernel));
        ASSERT_TRUE(texture);
        std::vector<uint16_t> copy(wide.size());
        const auto at = [&](int x, int y, int c) { return copy[(size_t(y) * kSize + size_t(x)) * 3 + size_t(c)]; };

        // The setting 0.5 means no turn and the full range is 360 degrees: 1.0 turns by 180, and
        // 0.625 by 0.125 x 360 = 45.
        MP_StructureTurnTexture(texture, 0.5f, copy.data());
        EXPECT_NEAR(at(3, 8, 0), 65280, 1);
        EXPECT_NEAR(at(12, 8, 2), 65280, 1);

        MP_StructureTurnTexture(texture, 1.0f, copy.data());
        EXPECT_NEAR(at(3, 8, 2), 65280, 1) << "half a turn brings blue to the left";
        EXPECT_NEAR(at(12, 8, 0), 65280, 1);

        // A corner pixel lies about 7.5 x 1.41 = 10.6 from the centre, so at 45 degrees it reads
        // beyond the half side of 8. The zeros also show that the previous turn's pixels are
        // overwritten.
        MP_StructureTurnTexture(texture, 0.625f, copy.data());
        for (const auto &[x, y] : {std::pair{0, 0}, std::pair{15, 0}, std::pair{0, 15}, std::pair{15, 15}})
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(at(x, y, c), 0) << "corner " << x << "," << y;
        // The middle lies on the seam between the halves, so only the sum of red and blue is
        // certain.
        EXPECT_GT(int(at(8, 8, 0)) + int(at(8, 8, 2)), 30000) << "the middle stays lit";
    }
}

TEST_F(StructureFrame, TheMaskingCurveFillsTheWholeTable)
{
    auto params = makeParams();
    setFlatCurve(*params, 5, 0.25f);
    const float *curve = MP_StructureFillMaskingCurve(params.get(), 5, 3);
    // 65536 entries do not divide evenly by three; the indices sit near the slice borders and at
    // both ends, where a gap would show.
    for (int i : {0, 1, 21845, 21846, 43690, 65535})
        EXPECT_EQ(curve[i], 0.25f) << i;

    // The diagonal through six points, in one slice and in many.
    for (int i = 0; i < 6; ++i) {
        params->p[7][2 * i] = 0.2f * float(i);
        params->p[7][2 * i + 1] = 0.2f * float(i);
    }
    for (int slices : {1, 7}) {
        curve = MP_StructureFillMaskingCurve(params.get(), 7, slices);
        // The inner indices are near 0.1, 0.5 and 0.9, halfway between control points, so they
        // test the interpolation.
        for (int i : {0, 6553, 32767, 58981, 65535})
            EXPECT_NEAR(curve[i], float(i) / 65535.0f, 0.02f) << i << " in " << slices << " slices";
        EXPECT_NEAR(MP_StructureMaskWeight(curve, 0.5f), 0.5f, 0.02f);
        EXPECT_EQ(MP_StructureMaskWeight(curve, 3.0f), curve[65535]) << "a luminance above 1 reads the top";
        EXPECT_EQ(MP_StructureMaskWeight(curve, -1.0f), curve[0]);
    }
}

} // namespace structure_frame_test
