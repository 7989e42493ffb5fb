// The rotation's device kernel against the processor operator: the plain store, the mix
// (layer mode, opacity, geometry), a twist, a zoom about an off-centre point. The device
// takes the library's sine and cosine where the processor reads its table, so a sample
// point may move by some thousandths of a pixel: on a gentle picture that changes a value
// by a few levels, and only a point at the picture's edge may fall on the other side of
// it (black on one side, a colour on the other).

#include "kernel_parity.h"

namespace rotate_kernel_test
{

class RotateKernel : public KernelParityTest
{
};

// Gradients of a few hundred levels per pixel, no channel like another, nowhere black.
std::vector<uint16_t> gentleGradients(int width, int height)
{
    std::vector<uint16_t> image(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image[(size_t(y) * width + x) * 3 + c] = uint16_t(2000 + 400 * x + (250 + 100 * c) * y + 3000 * c);
    return image;
}

TEST_F(RotateKernel, DeviceMatchesTheProcessor)
{
    struct Case {
        const char *what;
        float angle, twist, zoom, centreX, centreY, mode, opacity;
        bool geometry;
    };
    const Case cases[] = {
        {"pure zoom", 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0, 100, false},
        {"a third of a turn, zoomed, off centre", 0.83f, 0.5f, 0.4f, 0.35f, 0.6f, 0, 100, false},
        {"half a turn with a twist", 0.0f, 0.2f, 0.1f, 0.5f, 0.5f, 0, 100, false},
        {"mode and opacity", 0.3f, 0.5f, 0.0f, 0.5f, 0.5f, 9, 60, false},
        {"geometry", 0.6f, 0.7f, 0.2f, 0.5f, 0.5f, 0, 100, true},
    };
    constexpr int W = 48, H = 40;
    for (const Case &c : cases) {
        auto p = blankParams();
        p->p[0][0] = c.angle;
        p->p[1][0] = c.twist;
        p->p[2][0] = c.zoom;
        p->p[3][0] = c.centreX;
        p->p[3][1] = c.centreY;
        p->p[4][0] = c.mode;
        p->p[4][1] = c.opacity;
        if (c.geometry) {
            const float set[8] = {2.0f, 0.3f, 0.3f, 0.3f, 0.6f, 0.9f, 0.5f, 0.5f};
            std::memcpy(&p->p[5][0], set, sizeof set);
        }
        const std::vector<uint16_t> source = gentleGradients(W, H);
        const KernelParityResult r = compare("MP_calcPixelRotate", W, H, source, *p);
        ASSERT_TRUE(r.ranOnDevice) << c.what << ": " << r.log;
        ASSERT_EQ(r.processorResult, 0) << c.what;
        EXPECT_NE(r.onProcessor, source) << c.what;
        size_t apart = 0;
        for (size_t i = 0; i < source.size(); ++i)
            apart += std::abs(int(r.onDevice[i]) - int(r.onProcessor[i])) > 4;
        // Edge points only: a few in a hundred at most.
        EXPECT_LE(apart, source.size() / 50) << c.what << ": " << r.differing << " values differ, the most by "
                                             << r.maxDifference << " at " << r.worstIndex;
    }
}

} // namespace rotate_kernel_test
