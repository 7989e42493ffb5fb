// The sequence player's frame (two exposures cross-faded and brightened by their weights)
// and film strip, on flat images whose pixels are worked out from the rules by hand.

#include "views/sequence_rendering.h"

#include "core/engine_init.h"
#include "hdr/deghost_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace sequence_rendering_test {

class SequenceRendering : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }
    void TearDown() override { MP_CalcDeGhostTable(0.0f); } // all corrections 0 again
};

template <typename T> std::vector<T> flat(int values, T value)
{
    return std::vector<T>(size_t(values), value);
}

constexpr uint32_t grey(uint32_t v)
{
    return 0xFF000000u | v << 16 | v << 8 | v;
}

TEST_F(SequenceRendering, ExposureBlendMixesAndBrightensByTheWeights)
{
    const struct Case {
        const char *name;
        uint16_t a, b;   // every channel of image A and image B
        uint16_t wA, wB; // weights
        int16_t cA, cB;  // de-ghost corrections
        float crossFade, strength;
        int fadeOn;
        float deGhostStrength;
        uint32_t expected; // every channel
    } cases[] = {
        // m = (0x6000 x 128 + 0x2000 x 128) >> 8 = 0x4000; (256 m) >> 16 = 0x40.
        {"half fade, strength 0: the average", 0x2000, 0x6000, 0, 0, 0, 0, 0.5f, 0.0f, 1, 0.0f, 0x40},
        {"fade on at 0.25", 0x2000, 0x6000, 0, 0, 0, 0, 0.25f, 0.0f, 1, 0.0f, 0x30},
        {"fade off: 0.49 shows A", 0x2000, 0x6000, 0, 0, 0, 0, 0.49f, 0.0f, 0, 0.0f, 0x20},
        {"fade off: 0.5 shows B", 0x2000, 0x6000, 0, 0, 0, 0, 0.5f, 0.0f, 0, 0.0f, 0x60},
        // W = 256 x 65535 >> 16 = 255, F = 382: ((0x4000 x 382 >> 8) x 255 + 0x4000) >> 16 = 95.
        {"full weight, strength 1: about 1.5 times", 0x4000, 0x4000, 65535, 65535, 0, 0, 0.0f, 1.0f, 1, 0.0f, 95},
        {"brightened beyond white is clamped", 0xC000, 0xC000, 65535, 65535, 0, 0, 0.0f, 1.0f, 1, 0.0f, 255},
        {"no weight, strength 1: black", 0x4000, 0x4000, 0, 0, 0, 0, 0.0f, 1.0f, 1, 0.0f, 0},
        // Strength 0.5 gives the table c / 32768 x 32767: 16383 at 16384, so the effective
        // weight is 2 x 16383 = 32766, W = 127, F = 190: ((0x4000 x 190 >> 8) x 255 + 0x4000) >> 16.
        {"the de-ghost correction adds weight", 0x4000, 0x4000, 0, 0, 16384, 16384, 0.0f, 1.0f, 1, 0.5f, 47},
        {"a weight cannot fall below 0", 0x4000, 0x4000, 1000, 1000, -32768, -32768, 0.0f, 1.0f, 1, 0.5f, 0},
        // Shares beyond their range count as their ends instead of extrapolating.
        {"a cross-fade beyond 1 shows B", 0x2000, 0x6000, 0, 0, 0, 0, 1.5f, 0.0f, 1, 0.0f, 0x60},
        {"a strength beyond 1 counts as 1", 0x4000, 0x4000, 65535, 65535, 0, 0, 0.0f, 3.0f, 1, 0.0f, 95},
    };
    const int w = 6, h = 4, n = w * h;
    for (const Case &c : cases) {
        MP_CalcDeGhostTable(c.deGhostStrength);
        const auto a = flat<uint16_t>(n * 3, c.a), b = flat<uint16_t>(n * 3, c.b);
        const auto wA = flat<uint16_t>(n, c.wA), wB = flat<uint16_t>(n, c.wB);
        const auto cA = flat<int16_t>(n, c.cA), cB = flat<int16_t>(n, c.cB);
        std::vector<uint32_t> dst(size_t(n), 0);
        ASSERT_EQ(MP_UI_RenderExposureBlend(w, h, a.data(), wA.data(), cA.data(), b.data(), wB.data(), cB.data(), w, h,
                                            dst.data(), c.crossFade, c.strength, 1, c.fadeOn),
                  0)
            << c.name;
        for (const uint32_t pixel : dst)
            ASSERT_EQ(pixel, grey(c.expected)) << c.name;
    }
}

TEST_F(SequenceRendering, ExposureBlendSamplesTheNearestSourcePixel)
{
    // Source pixel (x, y) holds red x << 12 and green y << 12; an 8 x 4 frame of a 4 x 2
    // image repeats every column and row twice.
    const int sw = 4, sh = 2, dw = 8, dh = 4;
    std::vector<uint16_t> image(size_t(sw * sh * 3), 0);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            image[size_t(y * sw + x) * 3] = uint16_t(x << 12);
            image[size_t(y * sw + x) * 3 + 1] = uint16_t(y << 12);
        }
    const auto weight = flat<uint16_t>(sw * sh, 0);
    const auto correction = flat<int16_t>(sw * sh, 0);
    std::vector<uint32_t> dst(size_t(dw * dh), 0);
    ASSERT_EQ(MP_UI_RenderExposureBlend(sw, sh, image.data(), weight.data(), correction.data(), image.data(),
                                        weight.data(), correction.data(), dw, dh, dst.data(), 0.0f, 0.0f, 1, 1),
              0);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            EXPECT_EQ(dst[size_t(y * dw + x)], 0xFF000000u | uint32_t(x / 2) << 20 | uint32_t(y / 2) << 12)
                << x << ", " << y;

    // A missing plane draws nothing.
    std::vector<uint32_t> untouched(size_t(dw * dh), 7u);
    EXPECT_EQ(MP_UI_RenderExposureBlend(sw, sh, image.data(), weight.data(), nullptr, image.data(), weight.data(),
                                        correction.data(), dw, dh, untouched.data(), 0.0f, 0.0f, 1, 1),
              -2);
    EXPECT_EQ(untouched, std::vector<uint32_t>(size_t(dw * dh), 7u));
}

class FilmStrip : public SequenceRendering
{
protected:
    // Frames of 40 x 20, frame i flat grey (i + 1) x 0x2000.
    void MakeFrames(int count)
    {
        m_Frames.clear();
        for (int i = 0; i < count; ++i)
            m_Frames.push_back(flat<uint16_t>(40 * 20 * 3, uint16_t((i + 1) * 0x2000)));
    }
    int Render(int stripWidth, int blend)
    {
        m_iWidth = stripWidth;
        std::vector<const uint16_t *> frames;
        for (const auto &frame : m_Frames)
            frames.push_back(frame.data());
        m_Strip.assign(size_t(stripWidth) * 20, 0);
        return MP_UI_RenderFilmStrip(40, 20, stripWidth, 20, int(frames.size()), frames.data(), m_Strip.data(), blend);
    }
    uint32_t At(int x, int y) const { return m_Strip[size_t(y) * size_t(m_iWidth) + size_t(x)]; }

    std::vector<std::vector<uint16_t>> m_Frames;
    std::vector<uint32_t> m_Strip;
    int m_iWidth = 0;
};

constexpr uint32_t kStripGrey = grey(0x2E);

TEST_F(FilmStrip, ThumbnailsSpreadFromEdgeToEdgeAndShowTheirPlaceInTheSequence)
{
    MakeFrames(5);
    // Thumbnails 40 wide (20 rows at 2 : 1); five fit into 219 and start at i / 4 of the
    // free 179 columns: 0, 44, 89, 134, 179, showing frame trunc(start x 5 / 219).
    ASSERT_EQ(Render(219, 0), 0);
    const int starts[] = {0, 44, 89, 134, 179};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(At(starts[i] + 20, 10), grey(uint32_t(i + 1) * 0x20)) << "thumbnail " << i;
        EXPECT_EQ(At(starts[i], 10), grey(uint32_t(i + 1) * 0x20)) << "thumbnail " << i << " first column";
    }
    for (const int gap : {40, 43, 84, 88})
        EXPECT_EQ(At(gap, 10), kStripGrey) << "gap column " << gap;

    // Perforation: 7 grey rows at the top and bottom, with 4-column holes every 8 columns
    // in their rows 3 to 5, through which the thumbnail shows.
    for (const int y : {0, 2, 6, 13, 19}) {
        EXPECT_EQ(At(3, y), kStripGrey) << "row " << y;
        EXPECT_EQ(At(8, y), kStripGrey) << "row " << y;
    }
    for (const int y : {3, 4, 5, 14, 15, 16}) {
        EXPECT_EQ(At(2, y), grey(0x20)) << "hole in row " << y;
        EXPECT_EQ(At(5, y), grey(0x20)) << "hole in row " << y;
        EXPECT_EQ(At(6, y), kStripGrey) << "between the holes of row " << y;
    }
    EXPECT_EQ(At(20, 7), grey(0x20));

    // Wider than one thumbnail but narrower than two: one thumbnail at the left edge.
    ASSERT_EQ(Render(60, 0), 0);
    EXPECT_EQ(At(20, 10), grey(0x20));
    EXPECT_EQ(At(45, 10), kStripGrey);
}

TEST_F(FilmStrip, BlendCrossFadesNeighbouringFrames)
{
    // Black and white: thumbnail i shows white by a = trunc(start / 219 x 256).
    m_Frames = {flat<uint16_t>(40 * 20 * 3, 0), flat<uint16_t>(40 * 20 * 3, 0xFF00)};
    ASSERT_EQ(Render(219, 1), 0);
    // Start 44: a = 51, (51 x 0xFF00) >> 8 = 0x32CD, high byte 0x32.
    EXPECT_EQ(At(64, 10), grey(0x32));
    uint32_t previous = 0;
    for (const int start : {0, 44, 89, 134, 179}) {
        const uint32_t value = At(start + 20, 10) & 0xFF;
        EXPECT_TRUE(start == 0 ? value == 0 : value > previous) << start;
        previous = value;
    }
    // Without the blend only the two frames themselves are shown.
    ASSERT_EQ(Render(219, 0), 0);
    for (const int start : {0, 44, 89, 134, 179}) {
        const uint32_t value = At(start + 20, 10);
        EXPECT_TRUE(value == grey(0) || value == grey(0xFF)) << start;
    }
}

TEST_F(FilmStrip, OddInputsDrawNothingOrStillFit)
{
    MakeFrames(3);
    const uint16_t *frames[] = {m_Frames[0].data(), nullptr, m_Frames[2].data()};
    std::vector<uint32_t> dst(100 * 20, 7u);
    EXPECT_EQ(MP_UI_RenderFilmStrip(40, 20, 100, 20, 3, frames, dst.data(), 0), -2);
    EXPECT_EQ(MP_UI_RenderFilmStrip(40, 0, 100, 20, 3, frames, dst.data(), 0), -2);
    EXPECT_EQ(MP_UI_RenderFilmStrip(40, 20, 100, 20, 0, frames, dst.data(), 0), -2);
    EXPECT_EQ(dst, std::vector<uint32_t>(100 * 20, 7u));

    // A frame far taller than wide still gets a thumbnail one column wide.
    const auto tall = flat<uint16_t>(1 * 1000 * 3, 0x4000);
    const uint16_t *tallFrames[] = {tall.data(), tall.data()};
    ASSERT_EQ(MP_UI_RenderFilmStrip(1, 1000, 100, 20, 2, tallFrames, dst.data(), 1), 0);
    EXPECT_EQ(dst[10 * 100 + 0], grey(0x40));
    EXPECT_EQ(dst[10 * 100 + 99], grey(0x40));
}

} // namespace sequence_rendering_test
