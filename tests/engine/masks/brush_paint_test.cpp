// The painter's brush: the stamp's shape for both brush types, its stop at edges, the
// five ways it changes a mask, the stamp partly or wholly beside the mask, and the stamp
// belonging to the thread that computed it.

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/simd_dispatch.h"
#include "masks/brush_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

namespace brush_paint_test
{

constexpr int kSide = MP_SPBRUSH_SIZE;
constexpr int kCentre = MP_SPBRUSH_CENTER;
// Size fraction of a brush of radius 10: trunc(s x 705) = 10.
constexpr float kRadius10 = 10.5f / 705.0f;

class BrushPaint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        MP_UI_SetLogOutput(0);
        testing::internal::GetCapturedStdout();
        MP_UI_SetAbort(0);
    }
    // A flat grey image of w x h pixels.
    static std::vector<uint16_t> flatImage(int w, int h, uint16_t value = 20000)
    {
        return std::vector<uint16_t>(size_t(w) * size_t(h) * 3, value);
    }
    static uint16_t stampAt(int dx, int dy)
    {
        return MP_GetSPBrushShapeBuffer()[size_t(kCentre + dy) * kSide + size_t(kCentre + dx)];
    }
};

TEST_F(BrushPaint, ResolutionFactor)
{
    struct Case {
        float x;
        int width, height;
        float expected;
    } cases[] = {
        {1.0f, 6000, 4000, 1.0f},   // 24 megapixels: unchanged
        {0.5f, 12000, 8000, 0.5f},  // and more
        {1.0f, 3000, 2000, 0.5f},   // a quarter of the pixels: half
        {0.8f, 600, 400, 0.08f},    // a hundredth: a tenth
        {1.0f, 50000, 50000, 1.0f}, // beyond 2^31 pixels: no overflow
        {1.0f, 0, 4000, 0.0f},      // no pixels
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(MP_CalcSPResolutionFactor(c.x, c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST_F(BrushPaint, RegionGrowOnAFlatImageIsTheParaboloidOfTheDisc)
{
    const auto image = flatImage(100, 80);
    for (float opacity : {1.0f, 0.5f}) {
        SCOPED_TRACE(opacity);
        // No edge detection: nothing stops the growth inside the disc of radius 10.
        MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 50, 40, 100, 80, image.data(), kRadius10, opacity, 0.0f, 0.0f);
        const float scale = opacity * 65535.0f / 100.0f;
        for (int sy = 0; sy < kSide; ++sy)
            for (int sx = 0; sx < kSide; ++sx) {
                const int dx = sx - kCentre, dy = sy - kCentre, d2 = dx * dx + dy * dy;
                const int expected = d2 == 0 ? int(opacity * 65535.0f) : d2 <= 100 ? int(float(100 - d2) * scale) : 0;
                ASSERT_EQ(MP_GetSPBrushShapeBuffer()[size_t(sy) * kSide + size_t(sx)], expected) << dx << "," << dy;
            }
    }
    // Worked values: opacity 1 at offset (3, 4) gives 75 x 655.35, at half opacity half that.
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 50, 40, 100, 80, image.data(), kRadius10, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(stampAt(0, 0), 65535);
    EXPECT_EQ(stampAt(3, 4), 49151);
    EXPECT_EQ(stampAt(-10, 0), 0); // on the rim
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 50, 40, 100, 80, image.data(), kRadius10, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(stampAt(0, 0), 32767);
    EXPECT_EQ(stampAt(3, 4), 24575);
}

// An image split by a vertical line of another grey at column 62; the brush sits at
// column 50 with radius 20.
std::vector<uint16_t> splitImage(int w, int h)
{
    std::vector<uint16_t> image(size_t(w) * size_t(h) * 3, 20000);
    for (int y = 0; y < h; ++y)
        for (int x = 62; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * w + x) * 3 + c] = 50000;
    return image;
}

TEST_F(BrushPaint, BothBrushesStopAtAnEdge)
{
    const auto image = splitImage(120, 100);
    const float s = 20.5f / 705.0f;
    for (int type : {MP_SPBRUSH_REGIONGROW, MP_SPBRUSH_RAYCAST}) {
        SCOPED_TRACE(type);
        MP_CalcSPBrushShape(type, 50, 50, 120, 100, image.data(), s, 1.0f, 1.0f, 0.0f);
        EXPECT_GT(stampAt(-10, 0), 10000); // the brush's own side is painted
        EXPECT_GT(stampAt(0, -10), 10000);
        for (int dy = -20; dy <= 20; ++dy)
            for (int dx = 12; dx <= 22; ++dx)
                ASSERT_EQ(stampAt(dx, dy), 0) << dx << "," << dy; // nothing behind the line
        // Without edge detection the same brush crosses the line.
        MP_CalcSPBrushShape(type, 50, 50, 120, 100, image.data(), s, 1.0f, 0.0f, 0.0f);
        EXPECT_GT(stampAt(15, 0), 0);
    }
}

TEST_F(BrushPaint, TheEdgeThresholdOfTheRegionGrow)
{
    // Radius 2 (no pre-blur): a step of D grey levels between image columns 10 and 11, the
    // brush at column 10. The pixel left of the centre sees the step two columns away, so
    // its edge strength is D; it is admitted (weight (4 - 1) x 65535 / 4) only below the
    // threshold E.
    const float s = 2.5f / 705.0f;
    struct Case {
        float edgeDetect;
        int step;
        uint16_t left;
    } cases[] = {
        {1.0f, 19, 49151},    {1.0f, 20, 0},   // E = 20
        {0.5f, 2020, 49151},  {0.5f, 2021, 0}, // E = 2021
        {0.0f, 45000, 49151},                  // no edge detection
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.edgeDetect << " " << c.step);
        auto image = flatImage(20, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 11; x < 20; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    image[(size_t(y) * 20 + x) * 3 + ch] = uint16_t(20000 + c.step);
        MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 10, 4, 20, 9, image.data(), s, 1.0f, c.edgeDetect, 0.0f);
        EXPECT_EQ(stampAt(0, 0), 65535);
        EXPECT_EQ(stampAt(-1, 0), c.left);
    }
}

TEST_F(BrushPaint, RayCastDrawsAConeWithinItsRadius)
{
    const auto image = flatImage(200, 200);
    const float s = 40.5f / 705.0f; // radius 40
    MP_CalcSPBrushShape(MP_SPBRUSH_RAYCAST, 100, 100, 200, 200, image.data(), s, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(stampAt(0, 0), 65535);
    // Falling linearly: about half at half the radius, in every direction.
    for (auto [dx, dy] : {std::pair{20, 0}, std::pair{-20, 0}, std::pair{0, 20}, std::pair{0, -20}, std::pair{14, 14}})
        EXPECT_NEAR(stampAt(dx, dy), 32768, 2500) << dx << "," << dy;
    for (int d = 1; d < 40; ++d)
        EXPECT_LE(stampAt(d, 0), stampAt(d - 1, 0)) << d;
    for (int sy = 0; sy < kSide; ++sy)
        for (int sx = 0; sx < kSide; ++sx) {
            const int dx = sx - kCentre, dy = sy - kCentre;
            if (dx * dx + dy * dy > 43 * 43) {
                ASSERT_EQ(MP_GetSPBrushShapeBuffer()[size_t(sy) * kSide + size_t(sx)], 0) << dx << "," << dy;
            }
        }
    // Half opacity halves the cone.
    MP_CalcSPBrushShape(MP_SPBRUSH_RAYCAST, 100, 100, 200, 200, image.data(), s, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(stampAt(0, 0), (65535 * 8192) >> 14);
}

TEST_F(BrushPaint, TheLargestBrushStaysOnItsPlane)
{
    // Radius 705: without edges a ray runs about 712 steps, past the stamp's border at
    // 707; the part beyond the plane is dropped.
    const auto image = flatImage(64, 48);
    MP_CalcSPBrushShape(MP_SPBRUSH_RAYCAST, 10, 10, 64, 48, image.data(), 1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(stampAt(0, 0), 65535);
    EXPECT_GT(stampAt(0, -kCentre), 0); // the top row, reached by the upward ray
    EXPECT_EQ(MP_GetSPBrushShapeBuffer()[0], 0);
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 10, 10, 64, 48, image.data(), 1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(stampAt(0, 0), 65535);
    EXPECT_EQ(stampAt(-705, 0), 0);
    EXPECT_GT(stampAt(-704, 0), 0);
    // Settings beyond their range are held there: a size above 1 is the largest brush.
    const std::vector<uint16_t> largest(MP_GetSPBrushShapeBuffer(), MP_GetSPBrushShapeBuffer() + size_t(kSide) * kSide);
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 10, 10, 64, 48, image.data(), 3.0f, 1.0f, -1.0f, 0.0f);
    EXPECT_TRUE(std::equal(largest.begin(), largest.end(), MP_GetSPBrushShapeBuffer()));
}

TEST_F(BrushPaint, SoftnessBlursTheRim)
{
    const auto image = flatImage(100, 80);
    const float s = 20.5f / 705.0f; // radius 20: softness 1 gives k = 2
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 50, 40, 100, 80, image.data(), s, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(stampAt(21, 0), 0);
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 50, 40, 100, 80, image.data(), s, 1.0f, 0.0f, 1.0f);
    EXPECT_GT(stampAt(21, 0), 0);
    EXPECT_LT(stampAt(0, 0), 65535);
}

TEST_F(BrushPaint, MissingImageOrSizeLeavesTheStamp)
{
    const auto image = flatImage(100, 80);
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 50, 40, 100, 80, image.data(), kRadius10, 1.0f, 0.0f, 0.0f);
    const float s = 30.5f / 705.0f;
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 50, 40, 100, 80, nullptr, s, 1.0f, 0.0f, 0.0f);
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 50, 40, 0, 80, image.data(), s, 1.0f, 0.0f, 0.0f);
    MP_UI_SetAbort(1);
    MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 50, 40, 100, 80, image.data(), s, 1.0f, 0.0f, 0.0f);
    MP_UI_SetAbort(0);
    EXPECT_EQ(stampAt(15, 0), 0);
    EXPECT_EQ(stampAt(3, 4), 49151);
}

// The radius-10 paraboloid at full opacity: weight 8191 at the centre, 6143 at (3, 4).
class BrushStamp : public BrushPaint
{
protected:
    static constexpr int kW = 30, kH = 20;
    void SetUp() override
    {
        BrushPaint::SetUp();
        const auto image = flatImage(kW, kH);
        MP_CalcSPBrushShape(MP_SPBRUSH_REGIONGROW, 15, 10, kW, kH, image.data(), kRadius10, 1.0f, 0.0f, 0.0f);
    }
    std::vector<uint16_t> mask = std::vector<uint16_t>(size_t(kW) * kH);
    uint16_t &at(int x, int y) { return mask[size_t(y) * kW + x]; }
};

TEST_F(BrushStamp, PaintModesMoveTowardTheirTarget)
{
    enum Mode { Add, AddClip, Sub, SubClip };
    struct Case {
        Mode mode;
        int level;
        uint16_t start;
        uint16_t centre;    // weight 8191: half the way, then half of the rest
        uint16_t offCentre; // weight 6143 at (3, 4)
    } cases[] = {
        {Add, 0, 0, 49146, 39929},
        {Add, 0, 65535, 65535, 65535},
        {AddClip, 30000, 0, 22498, 18278},
        {AddClip, 30000, 40000, 40000, 40000}, // already above the level
        {Sub, 0, 65535, 16387, 25604},
        {SubClip, 30000, 65535, 38885, 43883},
        {SubClip, 30000, 30000, 30000, 30000}, // at or below the level: unchanged
        {SubClip, 30000, 20000, 20000, 20000},
        {AddClip, 70000, 0, 49146, 39929}, // a level beyond 16 bits is held at 65535
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.level << " " << c.start);
        std::fill(mask.begin(), mask.end(), c.start);
        switch (c.mode) {
        case Add:
            MP_UI_SPPaintAdd(15, 10, kW, kH, mask.data());
            break;
        case AddClip:
            MP_UI_SPPaintAddClip(15, 10, kW, kH, mask.data(), c.level);
            break;
        case Sub:
            MP_UI_SPPaintSub(15, 10, kW, kH, mask.data());
            break;
        case SubClip:
            MP_UI_SPPaintSubClip(15, 10, kW, kH, mask.data(), c.level);
            break;
        }
        EXPECT_EQ(at(15, 10), c.centre);
        EXPECT_EQ(at(18, 14), c.offCentre);
        EXPECT_EQ(at(25, 10), c.start); // on the rim: weight 0
        EXPECT_EQ(at(0, 0), c.start);   // beyond the disc
    }
}

TEST_F(BrushStamp, OnlyThePartOverTheMaskIsVisited)
{
    // At (0, 0) only the quarter from the stamp's centre onward lies over the mask.
    MP_UI_SPPaintAdd(0, 0, kW, kH, mask.data());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(at(x, y) > 0, x * x + y * y < 100) << x << "," << y;
    EXPECT_EQ(at(0, 0), 49146);

    // Partly beyond the far corner, and wholly beside the mask.
    std::fill(mask.begin(), mask.end(), 0);
    MP_UI_SPPaintAdd(kW + 3, kH + 4, kW, kH, mask.data());
    EXPECT_GT(at(kW - 1, kH - 1), 0);
    EXPECT_EQ(at(kW - 9, kH - 1), 0);
    std::fill(mask.begin(), mask.end(), 0);
    for (auto [x, y] : {std::pair{-11, 5}, std::pair{kW + 10, 5}, std::pair{5, -1000000}, std::pair{INT32_MAX, 0}})
        MP_UI_SPPaintAdd(x, y, kW, kH, mask.data());
    EXPECT_EQ(mask, std::vector<uint16_t>(size_t(kW) * kH, 0));

    // A 1 x 1 mask under the centre, a missing mask, a direction other than +1 or -1.
    uint16_t single = 0;
    MP_UI_SPPaintAdd(0, 0, 1, 1, &single);
    EXPECT_EQ(single, 49146);
    MP_UI_SPPaintAdd(0, 0, 1, 1, nullptr);
    MP_ApplySPBrushStamp(0, 0, 1, 1, &single, 65535, 0);
    EXPECT_EQ(single, 49146);
}

TEST_F(BrushStamp, SmoothMovesTowardTheWindowMean)
{
    // One white pixel at the brush centre; window radius 4 on so small a mask.
    at(15, 10) = 65535;
    MP_ApplySPBrushSmooth(15, 10, kW, kH, mask.data());
    EXPECT_EQ(at(15, 10), 33175); // weight 8191 toward the mean 65535 / 81
    EXPECT_EQ(at(15, 14), 339);   // weight 55049 >> 3 toward 809
    EXPECT_EQ(at(12, 10), 368);   // weight 59636 >> 3
    EXPECT_EQ(at(20, 10), 0);     // window beside the white pixel
    EXPECT_EQ(at(25, 10), 0);     // on the rim

    // At the corner the window is cut to the mask: 5 x 5 values.
    std::fill(mask.begin(), mask.end(), 0);
    at(0, 0) = 65535;
    MP_ApplySPBrushSmooth(0, 0, kW, kH, mask.data());
    EXPECT_EQ(at(0, 0), 34081);

    uint16_t single = 1000;
    MP_ApplySPBrushSmooth(0, 0, 1, 1, &single);
    EXPECT_EQ(single, 1000);
    MP_ApplySPBrushSmooth(0, 0, kW, kH, nullptr);
    MP_ApplySPBrushSmooth(0, 0, 0, kH, mask.data());
}

TEST_F(BrushStamp, AnotherThreadHasAStampOfItsOwn)
{
    const std::vector<uint16_t> mine(MP_GetSPBrushShapeBuffer(), MP_GetSPBrushShapeBuffer() + size_t(kSide) * kSide);
    std::thread other([] {
        MP_UI_SetLogOutput(0);
        EXPECT_EQ(MP_GetSPBrushShapeBuffer()[size_t(kCentre) * kSide + kCentre], 0); // nothing computed here yet
        const auto image = flatImage(200, 200);
        MP_CalcSPBrushShape(MP_SPBRUSH_RAYCAST, 100, 100, 200, 200, image.data(), 0.1f, 0.3f, 0.0f, 0.5f);
    });
    other.join();
    EXPECT_TRUE(std::equal(mine.begin(), mine.end(), MP_GetSPBrushShapeBuffer()));
}

} // namespace brush_paint_test

namespace brush_paint_test
{

// A textured image with hard edges, so that both brushes stop somewhere and every step of
// the stamp matters: a diagonal gradient with a fine ripple, a bright bar and a dark disc.
std::vector<uint16_t> brushFixture(int w, int h)
{
    std::vector<uint16_t> image(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t *px = image.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
            int v = (x * 40000) / w + (y * 20000) / h + ((x * 7 + y * 3) % 11) * 300;
            if (x > w / 2 && x < w / 2 + 12)
                v = 60000;
            const int dx = x - w / 4, dy = y - h / 3;
            if (dx * dx + dy * dy < 40 * 40)
                v = 3000;
            px[0] = uint16_t(v);
            px[1] = uint16_t(std::min(65535, v + 2000));
            px[2] = uint16_t(v / 2);
        }
    return image;
}

uint64_t brushHash(const uint16_t *values, size_t count)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < count; ++i) {
        h ^= values[i];
        h *= 1099511628211ull;
    }
    return h;
}

// The whole stamp plane and the painted and smoothed masks of a run of strokes with brushes
// from the smallest to the largest, at the centre, by the image's edges and partly beside
// it, one after another on one thread and on several, with the processor's vector level and
// without it: every value as the brush has always computed it (a stamp must leave nothing
// of the one before it).
TEST_F(BrushPaint, AStrokeRunComputesTheSameStampsAndMasks)
{
    constexpr int w = 900, h = 700;
    const std::vector<uint16_t> image = brushFixture(w, h);
    std::vector<uint16_t> mask(size_t(w) * size_t(h));
    struct Stroke {
        int type, x, y;
        float s, o, e, f;
    } strokes[] = {
        {MP_SPBRUSH_RAYCAST, 450, 350, 1.0f, 1.0f, 0.5f, 0.5f},
        {MP_SPBRUSH_RAYCAST, 460, 340, 0.14f, 0.8f, 0.5f, 0.5f},
        {MP_SPBRUSH_REGIONGROW, 220, 230, 0.3f, 1.0f, 0.7f, 0.0f},
        {MP_SPBRUSH_REGIONGROW, 5, 690, 0.2f, 0.6f, 0.2f, 1.0f},
        {MP_SPBRUSH_RAYCAST, 890, 3, 0.05f, 1.0f, 1.0f, 0.3f},
        {MP_SPBRUSH_RAYCAST, -100, 300, 0.4f, 1.0f, 0.0f, 0.8f},
        {MP_SPBRUSH_REGIONGROW, 450, 350, 1.0f, 0.9f, 0.4f, 0.6f},
        {MP_SPBRUSH_RAYCAST, 455, 355, 0.01f, 1.0f, 0.5f, 1.0f},
        {MP_SPBRUSH_REGIONGROW, 700, 100, 0.0f, 1.0f, 0.5f, 0.5f},
        {MP_SPBRUSH_RAYCAST, 452, 100, 0.6f, 0.7f, 0.9f, 0.2f},
        // A brush whose texture blur covers only two rows, and edge-detecting brushes partly
        // beside the image on each side.
        {MP_SPBRUSH_REGIONGROW, 300, 20, 3.5f / 705.0f, 1.0f, 0.2f, 0.0f},
        {MP_SPBRUSH_REGIONGROW, -40, 500, 0.12f, 0.9f, 0.6f, 0.4f},
        {MP_SPBRUSH_RAYCAST, 930, 680, 0.09f, 1.0f, 0.7f, 0.6f},
        {MP_SPBRUSH_REGIONGROW, 600, 710, 0.35f, 1.0f, 0.5f, 0.5f},
    };
    std::vector<uint64_t> hashes;
    const mp_simd::Level savedLevel = mp_simd::level();
    for (const auto &[threads, level] :
         {std::pair{1, mp_simd::Level::Baseline}, std::pair{3, mp_simd::supportedLevel()},
          std::pair{8, mp_simd::Level::Baseline}, std::pair{8, mp_simd::supportedLevel()}}) {
        testing::internal::CaptureStdout();
        MP_UI_Init("", threads, 1920, 1080);
        MP_UI_SetLogOutput(0);
        testing::internal::GetCapturedStdout();
        mp_simd::setLevel(level);
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = uint16_t((i * 37) % 65536);
        int k = 0;
        for (const Stroke &stroke : strokes) {
            MP_CalcSPBrushShape(stroke.type, stroke.x, stroke.y, w, h, image.data(), stroke.s, stroke.o, stroke.e,
                                stroke.f);
            hashes.push_back(brushHash(MP_GetSPBrushShapeBuffer(), size_t(kSide) * kSide));
            switch (k++ % 3) {
            case 0:
                MP_UI_SPPaintAdd(stroke.x, stroke.y, w, h, mask.data());
                break;
            case 1:
                MP_UI_SPPaintSubClip(stroke.x, stroke.y, w, h, mask.data(), 20000);
                break;
            default:
                MP_ApplySPBrushSmooth(stroke.x, stroke.y, w, h, mask.data());
            }
            hashes.push_back(brushHash(mask.data(), mask.size()));
        }
    }
    // Stamp, then mask, after each stroke.
    const uint64_t expected[] = {
        11160314866692729294ull, 2612540138707043836ull,  1833278073630664571ull,  10788117581650092980ull,
        11047320383159675953ull, 13291942870300998316ull, 11902640715628188619ull, 12413872591801570940ull,
        1322399986513855833ull,  4842104881040678590ull,  16085569956161497621ull, 13843204711998943728ull,
        11382956634253732454ull, 17852847645360183692ull, 5696056984147555088ull,  1136026449022253644ull,
        28300357486099986ull,    11792611483433044124ull, 3718836996103427278ull,  10259337493493450272ull,
        7428496025720730362ull,  17894390864392791600ull, 14898480001969528075ull, 13830544908455246101ull,
        905505657553533058ull,   13915201856434969159ull, 14599939307550666816ull, 2935067937795365565ull,
    };
    mp_simd::setLevel(savedLevel);
    ASSERT_EQ(hashes.size(), 4 * std::size(expected));
    for (size_t i = 0; i < hashes.size(); ++i)
        EXPECT_EQ(hashes[i], expected[i % std::size(expected)])
            << (i % 2 ? "mask" : "stamp") << " after stroke " << i % std::size(expected) / 2 << ", run "
            << i / std::size(expected);
}

} // namespace brush_paint_test

namespace brush_paint_test
{

struct BrushAt {
    int x, y;
};

std::vector<uint16_t> brushStampCopy()
{
    const uint16_t *shape = MP_GetSPBrushShapeBuffer();
    return std::vector<uint16_t>(shape, shape + size_t(kSide) * kSide);
}

// The stamp is computed in row bands and ray bands on the engine's threads: one thread and
// several give the same plane for every stroke, edges, softness and brush size included.
TEST_F(BrushPaint, OneThreadAndManyComputeTheSameStamps)
{
    constexpr int w = 640, h = 480;
    const std::vector<uint16_t> image = brushFixture(w, h);
    struct Stroke {
        int type, x, y;
        float s, o, e, f;
    } strokes[] = {
        {MP_SPBRUSH_REGIONGROW, 320, 240, 1.0f, 1.0f, 0.5f, 0.5f},
        {MP_SPBRUSH_RAYCAST, 330, 230, 0.7f, 0.8f, 0.6f, 0.4f},
        {MP_SPBRUSH_REGIONGROW, 4, 470, 0.3f, 0.6f, 0.9f, 1.0f},
        {MP_SPBRUSH_RAYCAST, 630, 5, 0.2f, 1.0f, 0.0f, 0.7f},
        {MP_SPBRUSH_REGIONGROW, 160, 160, 0.5f, 1.0f, 0.0f, 0.0f},
    };
    std::vector<std::vector<uint16_t>> stamps[2];
    for (const int threads : {1, 7}) {
        testing::internal::CaptureStdout();
        MP_UI_Init("", threads, 1920, 1080);
        MP_UI_SetLogOutput(0);
        testing::internal::GetCapturedStdout();
        for (const Stroke &stroke : strokes) {
            MP_CalcSPBrushShape(stroke.type, stroke.x, stroke.y, w, h, image.data(), stroke.s, stroke.o, stroke.e,
                                stroke.f);
            stamps[threads == 1 ? 0 : 1].push_back(brushStampCopy());
        }
    }
    for (size_t i = 0; i < std::size(strokes); ++i)
        EXPECT_TRUE(stamps[0][i] == stamps[1][i]) << "stroke " << i;
}

// Without edge detection the stamp does not depend on the image under the brush: one kept
// from the last position is, byte for byte, the stamp computed afresh at the next one, and
// any change of type, size, opacity or softness computes it anew.
TEST_F(BrushPaint, WithoutEdgeDetectionAStampIsReusedOnlyForTheSameSettings)
{
    constexpr int w = 640, h = 480;
    const std::vector<uint16_t> image = brushFixture(w, h);
    const struct {
        int type;
        float s, o, e, f;
    } brushes[] = {
        // Each differs from the one before it in one setting: type, size, opacity, softness.
        {MP_SPBRUSH_REGIONGROW, 0.4f, 0.9f, 0.0f, 0.5f}, {MP_SPBRUSH_RAYCAST, 0.4f, 0.9f, 0.0f, 0.5f},
        {MP_SPBRUSH_RAYCAST, 0.3f, 0.9f, 0.0f, 0.5f},    {MP_SPBRUSH_RAYCAST, 0.3f, 0.5f, 0.0f, 0.5f},
        {MP_SPBRUSH_RAYCAST, 0.3f, 0.5f, 0.0f, 0.0f},    {MP_SPBRUSH_REGIONGROW, 0.4f, 0.9f, 0.0005f, 0.5f},
    };
    // Each brush afresh at one position (after an edge-detecting brush has used the plane),
    // then kept for another.
    std::vector<std::vector<uint16_t>> fresh;
    for (const auto &b : brushes) {
        MP_CalcSPBrushShape(MP_SPBRUSH_RAYCAST, 200, 200, w, h, image.data(), 0.6f, 1.0f, 0.8f, 0.3f);
        MP_CalcSPBrushShape(b.type, 160, 120, w, h, image.data(), b.s, b.o, b.e, b.f);
        fresh.push_back(brushStampCopy());
    }
    // The last brush has an edge detection too small to count: the same stamp as the first.
    EXPECT_TRUE(fresh.back() == fresh.front());
    for (size_t i = 1; i + 1 < fresh.size(); ++i)
        EXPECT_FALSE(fresh[i] == fresh[i - 1]) << "brush " << i;

    const BrushAt positions[] = {{480, 360}, {3, 470}, {639, 0}, {-50, 200}};
    for (size_t i = 0; i < std::size(brushes); ++i) {
        const auto &b = brushes[i];
        for (const BrushAt &at : positions) {
            MP_CalcSPBrushShape(b.type, at.x, at.y, w, h, image.data(), b.s, b.o, b.e, b.f);
            EXPECT_TRUE(brushStampCopy() == fresh[i]) << "brush " << i << " at " << at.x << ", " << at.y;
        }
    }
}

} // namespace brush_paint_test
