/*
 * Runs the shift search on exposures displaced by a known amount and compares the result with the
 * picture the scene gives undisplaced. The scroll helper passes an exposure to the search together
 * with the fixture's reference and bitmap; the search moves the pixels in place and reports the
 * equality before and after and the crop. Input it refuses has to keep its pixels. The last test
 * calls the row shifter directly, without a search.
 */
#include "hdr/align_shift.h"

#include "hdr_fixtures.h"

#include <gtest/gtest.h>

namespace align_shift_test {

using hdr_test::Bitmap;
using hdr_test::Image;

class AlignShiftTest : public hdr_test::AlignTest
{
protected:
    // No shift tried here yields these start values, so a field the search leaves unwritten can be
    // told from a result.
    struct Outcome {
        int result;
        float before = -1, after = -1;
        int left = -99, top = -99, right = -99, bottom = -99;
    };
    Outcome scroll(Image &exposure, float radius = 1.0f, int group = 3, MP_AlignScratch *scratch = nullptr)
    {
        Outcome o{};
        o.result = MP_AlignScroll(group, scratch, reference.data(), exposure.data(), W, H, 0.5f, radius, &o.before,
                                  &o.after, &o.left, &o.top, &o.right, &o.bottom, referenceBitmap.data());
        return o;
    }
};

TEST_F(AlignShiftTest, RecoversKnownShifts)
{
    const struct {
        int dx, dy;
        float gain;
    } cases[] = {{3, -2, 1.0f}, {-7, 5, 0.6f}, {11, 0, 1.4f}, {0, -9, 1.0f}, {-15, -13, 0.8f}};
    for (const auto &c : cases) {
        Image exposure = moved(c.dx, c.dy, c.gain);
        const Outcome o = scroll(exposure);
        ASSERT_EQ(o.result, MP_SUCCESS) << c.dx << "," << c.dy;
        EXPECT_LT(o.before, o.after);
        // The crop is the displaced frame and may reach outside the image: (3, -2) gives left -3,
        // top 2, right W - 3 and bottom H + 2. It has to be clamped before it is used to index
        // pixels, as the comparison below does.
        EXPECT_EQ(o.left, -c.dx);
        EXPECT_EQ(o.top, -c.dy);
        EXPECT_EQ(o.right, W - c.dx);
        EXPECT_EQ(o.bottom, H - c.dy);
        // Inside the crop the exposure is now the reference at its own brightness.
        const Image expected = scene.render(W, H, c.gain);
        EXPECT_EQ(hdr_test::mismatchShare(exposure, expected, W, std::max(0, -c.dx), std::max(0, -c.dy),
                                          std::min(W, W - c.dx), std::min(H, H - c.dy), 0),
                  0.0)
            << c.dx << "," << c.dy;
        // The uncovered border repeats the edge pixels.
        if (c.dx > 0) {
            // With dx = 3 the last covered column is W - 4, and column W - 1 must repeat it.
            EXPECT_EQ(exposure[((H / 2) * W + W - 1) * 3 + 1], exposure[((H / 2) * W + W - 1 - c.dx) * 3 + 1]);
        }
    }
}

TEST_F(AlignShiftTest, RangeBeyondTheImage)
{
    // A range wider than the image: shifts without overlap have nothing to compare and
    // must not displace the true one.
    Image exposure = moved(3, -2);
    const Outcome o = scroll(exposure, 30.0f);
    ASSERT_EQ(o.result, MP_SUCCESS);
    EXPECT_EQ(o.left, -3);
    EXPECT_EQ(o.top, 2);
}

TEST_F(AlignShiftTest, ScratchBlockGivesTheSameResult)
{
    Image own = moved(-4, 6), borrowed = own;
    std::vector<MP_AlignScratch> block(MP_AlignScratchBytes(W, H));
    const Outcome a = scroll(own);
    // This run differs in the group number as well as in the block, and neither may change a pixel
    // or the measure.
    const Outcome b = scroll(borrowed, 1.0f, -1, block.data());
    EXPECT_EQ(a.result, MP_SUCCESS);
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(b.after, a.after);
    EXPECT_EQ(own, borrowed);
}

TEST_F(AlignShiftTest, RefusalsLeaveTheExposureAlone)
{
    {
        Image same = reference;
        const Outcome o = scroll(same);
        EXPECT_EQ(o.result, MP_ALIGN_ALREADY_EQUAL);
        EXPECT_FLOAT_EQ(o.before, 1.0f);
        EXPECT_EQ(same, reference);
    }
    {
        Image grey = hdr_test::flatImage(W, H, 20000);
        const Image original = grey;
        EXPECT_EQ(scroll(grey).result, MP_ALIGN_FLAT);
        EXPECT_EQ(grey, original);
    }
    {
        // Range 0: only (0, 0) is tried.
        Image exposure = moved(5, 5);
        const Image original = exposure;
        const Outcome o = scroll(exposure, 0.0f);
        EXPECT_EQ(o.result, MP_ALIGN_NO_IMPROVEMENT);
        // Without a better shift the measure after stays unwritten at -1, while the crop still
        // comes back as the whole frame.
        EXPECT_EQ(o.after, -1.0f);
        EXPECT_EQ(exposure, original);
        EXPECT_EQ(o.left, 0);
        EXPECT_EQ(o.right, W);
    }
    {
        Image exposure = moved(5, 5);
        float before, after;
        int l, t, r, b;
        EXPECT_EQ(MP_AlignScroll(0, nullptr, nullptr, exposure.data(), W, H, 0, 1, &before, &after, &l, &t, &r, &b,
                                 referenceBitmap.data()),
                  MP_ZEROPOINTER);
        // A null bitmap has a code of its own: it is reported as out of memory, not as a null
        // pointer.
        EXPECT_EQ(MP_AlignScroll(0, nullptr, reference.data(), exposure.data(), W, H, 0, 1, &before, &after, &l, &t, &r,
                                 &b, nullptr),
                  MP_OUTOFMEMORY);
    }
}

TEST_F(AlignShiftTest, ShiftRepeatsTheEdges)
{
    const int w = 4, h = 3;
    Image src(size_t(w) * h * 3);
    // Each element gets a value of its own, so a sample read from the wrong pixel shows up.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint16_t(i);
    Image dst(src.size(), 0);
    MP_ShiftRGB16Rows(2, -1, w, h, 0, h, dst.data(), src.data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The target reads from (x + 2, y - 1) held inside the image: (3, 0) asks for (5, -1)
            // and gets (3, 0), value 9.
            const int sx = std::clamp(x + 2, 0, w - 1), sy = std::clamp(y - 1, 0, h - 1);
            EXPECT_EQ(dst[(size_t(y) * w + x) * 3], src[(size_t(sy) * w + sx) * 3]) << x << "," << y;
        }
    }
}

} // namespace align_shift_test
