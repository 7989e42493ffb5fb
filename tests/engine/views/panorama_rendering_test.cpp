// The panorama view of a known 360-degree image: every source pixel carries its own
// column and row in its channels, so a view pixel tells which source pixel it shows. The
// table's positions are worked out from the camera by hand (u = (0.5 - atan2(dz, dx) /
// 2 pi) x width, v = (0.5 - asin(dy / |d|) / pi) x height).

#include "views/panorama_rendering.h"

#include "core/engine_init.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <vector>

namespace panorama_rendering_test {

constexpr int kSrcWidth = 720, kSrcHeight = 360; // two source pixels per degree
constexpr uint32_t kUnwritten = 0x12345678u;

class PanoramaRendering : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MP_UI_Init("", 4, 1920, 1080); }

    // Red: the column's low byte, green: the row's low byte, blue: their high bits. The
    // low bytes are 0x80, so that the exact path's float round trip keeps every high byte.
    static const std::vector<uint16_t> &Source()
    {
        static const std::vector<uint16_t> source = [] {
            std::vector<uint16_t> image(size_t(kSrcWidth) * kSrcHeight * 3);
            for (int y = 0; y < kSrcHeight; ++y)
                for (int x = 0; x < kSrcWidth; ++x) {
                    uint16_t *p = &image[(size_t(y) * kSrcWidth + size_t(x)) * 3];
                    p[0] = uint16_t((x & 0xFF) << 8 | 0x80);
                    p[1] = uint16_t((y & 0xFF) << 8 | 0x80);
                    p[2] = uint16_t(((x >> 8) | (y >> 8) << 4) << 8 | 0x80);
                }
            return image;
        }();
        return source;
    }

    struct View {
        int width, height;
        std::vector<uint32_t> pixels;
        QPoint SourceAt(int c, int r) const
        {
            const uint32_t p = pixels[size_t(r) * size_t(width) + size_t(c)];
            const int high = int(p & 0xFF);
            return QPoint(int((p >> 16) & 0xFF) | (high & 0xF) << 8, int((p >> 8) & 0xFF) | (high >> 4) << 8);
        }
    };

    static View Render(float yaw, float pitch, float zoom, int width, int height)
    {
        View view{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), kUnwritten)};
        MP_UI_RenderPanoramaView(yaw, pitch, zoom, width, height, width, kSrcWidth, kSrcHeight, Source().data(),
                                 view.pixels.data());
        return view;
    }
};

// Distance of two source columns around the panorama.
int ColumnDistance(int a, float b)
{
    const float d = std::fabs(float(a) - b);
    return int(std::min(d, float(kSrcWidth) - d) + 0.5f);
}

TEST_F(PanoramaRendering, ViewAnglesShowTheSourcePixelsOfTheProjection)
{
    constexpr float kPi = 3.14159265f;
    const struct Case {
        const char *name;
        float yaw, pitch, zoom;
        float fx, fy; // the view pixel as a fraction of the view
        float u, v;   // the source position it shows
    } cases[] = {
        // Straight ahead at yaw 0 lies a quarter of the panorama's width, at mid height.
        {"centre", 0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 180.0f, 180.0f},
        {"right of the centre: u grows", 0.0f, 0.0f, 1.0f, 0.75f, 0.5f, 251.08f, 180.0f},
        {"left of the centre", 0.0f, 0.0f, 1.0f, 0.25f, 0.5f, 108.92f, 180.0f},
        // Zoom 2 halves the tangent: 0.25 / 0.7 instead of 0.5 / 0.7.
        {"zoom 2 halves the tangent", 0.0f, 0.0f, 2.0f, 0.75f, 0.5f, 219.31f, 180.0f},
        {"top row", 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 180.0f, 108.92f},
        {"turned half round", kPi, 0.0f, 1.0f, 0.5f, 0.5f, 540.0f, 180.0f},
        {"start view's yaw", -1.57f, 0.0f, 1.0f, 0.5f, 0.5f, 359.91f, 180.0f},
        // A positive pitch looks below the horizon, a negative one above it.
        {"pitch down", 0.0f, kPi / 4.0f, 1.0f, 0.5f, 0.5f, 180.0f, 270.0f},
        {"pitch up", 0.0f, -kPi / 4.0f, 1.0f, 0.5f, 0.5f, 180.0f, 90.0f},
        {"pitched, off centre", 0.0f, kPi / 4.0f, 1.0f, 0.75f, 0.25f, 253.32f, 221.61f},
        {"turned, pitched and zoomed", 1.0f, -0.5f, 1.5f, 0.25f, 0.75f, 14.11f, 152.37f},
    };
    // Below 1600 pixels the tiles are 16 wide, from 1600 on 32.
    for (const QSize size : {QSize(256, 128), QSize(1600, 800)}) {
        for (const Case &c : cases) {
            const View view = Render(c.yaw, c.pitch, c.zoom, size.width(), size.height());
            const QPoint shown = view.SourceAt(int(c.fx * float(size.width())), int(c.fy * float(size.height())));
            EXPECT_LE(ColumnDistance(shown.x(), c.u), 1) << c.name << " at " << size.width() << ": " << shown.x();
            EXPECT_LE(std::fabs(float(shown.y()) - c.v), 1.0f) << c.name << " at " << size.width() << ": " << shown.y();
        }
    }
}

TEST_F(PanoramaRendering, TheSeamJoinsBothEndsWithoutAGap)
{
    // Turned a quarter round, the seam u = 0 lies in the middle of the view: along the
    // middle row every step moves at most two source columns, across the seam as well.
    for (const float pitch : {0.0f, 0.4f}) {
        const View view = Render(1.5707963f, pitch, 1.0f, 256, 128);
        bool crossed = false;
        for (int c = 1; c < view.width; ++c) {
            const int a = view.SourceAt(c - 1, 64).x(), b = view.SourceAt(c, 64).x();
            EXPECT_LE(ColumnDistance(a, float(b)), 2) << "columns " << c - 1 << ", " << c << " at pitch " << pitch;
            crossed = crossed || std::abs(a - b) > kSrcWidth / 2;
        }
        EXPECT_TRUE(crossed) << "the seam is not in view at pitch " << pitch;
    }
}

TEST_F(PanoramaRendering, LookingStraightAtAPoleShowsThatPole)
{
    // Tiles near a pole take the exact path; the pole itself is the source's edge row,
    // not the opposite one that wrapping the rows would give.
    const View down = Render(0.0f, 1.5707963f, 1.0f, 256, 128);
    EXPECT_GE(down.SourceAt(128, 64).y(), kSrcHeight - 2);
    const View up = Render(0.0f, -1.5707963f, 1.0f, 256, 128);
    EXPECT_LE(up.SourceAt(128, 64).y(), 1);
    // Around the pole, rows stay near it in every direction.
    for (const QPoint p : {QPoint(100, 64), QPoint(156, 64), QPoint(128, 40), QPoint(128, 88)})
        EXPECT_GE(down.SourceAt(p.x(), p.y()).y(), kSrcHeight - 40) << p.x() << ", " << p.y();
}

TEST_F(PanoramaRendering, EveryPixelOfAnyViewIsWrittenAndNothingElse)
{
    // Sizes off the 32-pixel grid: a last partial band and clipped tiles; a longer
    // destination row keeps what lies beyond the view.
    for (const QSize size : {QSize(100, 50), QSize(33, 7), QSize(1603, 37)}) {
        const int rowLength = size.width() + 5;
        std::vector<uint32_t> dst(size_t(rowLength) * size_t(size.height()), kUnwritten);
        MP_UI_RenderPanoramaView(0.3f, 0.2f, 1.0f, size.width(), size.height(), rowLength, kSrcWidth, kSrcHeight,
                                 Source().data(), dst.data());
        int unwritten = 0, beyond = 0;
        for (int r = 0; r < size.height(); ++r)
            for (int c = 0; c < rowLength; ++c) {
                const bool written = dst[size_t(r) * size_t(rowLength) + size_t(c)] != kUnwritten;
                unwritten += c < size.width() && !written;
                beyond += c >= size.width() && written;
            }
        EXPECT_EQ(unwritten, 0) << size.width() << " x " << size.height();
        EXPECT_EQ(beyond, 0) << size.width() << " x " << size.height();
    }
}

TEST_F(PanoramaRendering, NothingIsDrawnWithoutBuffersOrACamera)
{
    std::vector<uint32_t> dst(64 * 32, kUnwritten);
    const uint16_t *src = Source().data();
    const auto untouched = [&] {
        return std::all_of(dst.begin(), dst.end(), [](uint32_t p) { return p == kUnwritten; });
    };
    MP_UI_RenderPanoramaView(0.0f, 0.0f, 1.0f, 64, 32, 64, kSrcWidth, kSrcHeight, nullptr, dst.data());
    MP_UI_RenderPanoramaView(0.0f, 0.0f, 1.0f, 64, 32, 64, kSrcWidth, kSrcHeight, src, nullptr);
    MP_UI_RenderPanoramaView(0.0f, 0.0f, 0.0f, 64, 32, 64, kSrcWidth, kSrcHeight, src, dst.data());
    MP_UI_RenderPanoramaView(NAN, 0.0f, 1.0f, 64, 32, 64, kSrcWidth, kSrcHeight, src, dst.data());
    MP_UI_RenderPanoramaView(0.0f, 0.0f, 1.0f, 0, 32, 64, kSrcWidth, kSrcHeight, src, dst.data());
    MP_UI_RenderPanoramaView(0.0f, 0.0f, 1.0f, 64, 32, 32, kSrcWidth, kSrcHeight, src, dst.data());
    EXPECT_TRUE(untouched());
}

} // namespace panorama_rendering_test
