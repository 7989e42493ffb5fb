// The oil painting's device twin against the processor operator. The twin decides by
// weighted luminance and counts equal samples for neither side, where the processor
// decides by channel sums and counts equal samples as not darker: wherever the two rules
// decide alike, the pictures agree; elsewhere the twin follows its own rule. Plain store,
// mix (layer mode, opacity, geometry), loop steps, clipping on every side and bands.

#include "kernel_parity.h"

#include <cmath>

namespace oil_painting_kernel_test
{

constexpr const char *kKernel = "MP_calcPixelOilpaint";

// What both rules see of each pixel's disc (no panorama: both walk the same samples).
struct PaintDecision {
    bool processorMean = false, deviceMean = false;
    uint16_t deviceValue[3] = {0, 0, 0}; // the twin's direct-path result
};

std::vector<PaintDecision> decisionsOf(const std::vector<uint16_t> &source, int width, int height,
                                       const MP_Params &settings)
{
    auto p = std::make_unique<MP_Params>(settings);
    OpenCLManager::completeRecord(kKernel, width, height, p.get());
    const int k0 =
        std::max(0, int(std::min(p->p[0][0] * 500.0f * p->previewscalingfactor * p->unit_kernel_multiplier, 500.0f)));
    const int step = std::max(1, p->loopstep + k0 / std::max(1, int(p->cpu_loopstep_mulitplier)));
    const int reach = std::max(1, k0 - k0 % step);
    std::vector<PaintDecision> out(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t *c = source.data() + (size_t(y) * width + x) * 3;
            const int c0 = c[0] + c[1] + c[2];
            const float l0 = p->lumr * float(c[0]) + p->lumg * float(c[1]) + p->lumb * float(c[2]);
            int64_t sum[3] = {0, 0, 0};
            int n = 0, notBrighterSum = 0, darker = 0, brighter = 0;
            int first = -reach;
            while (y + first < 0)
                first += step;
            const int last = y + reach >= height - 1 ? height - 1 - y : reach;
            for (int ky = first; ky <= last; ky += step) {
                const int g = p->lx[500 + ky];
                int kx = -g;
                while (x + kx < 0)
                    kx += step;
                const int end = x + g >= width - 1 ? width - 1 - x : g;
                for (; kx <= end; kx += step) {
                    const uint16_t *s = source.data() + (size_t(y + ky) * width + size_t(x + kx)) * 3;
                    for (int i = 0; i < 3; ++i)
                        sum[i] += s[i];
                    notBrighterSum += s[0] + s[1] + s[2] < c0;
                    const float l = p->lumr * float(s[0]) + p->lumg * float(s[1]) + p->lumb * float(s[2]);
                    darker += l < l0;
                    brighter += l > l0;
                    ++n;
                }
            }
            PaintDecision &d = out[size_t(y) * width + x];
            d.processorMean = !(notBrighterSum < (3 * n) >> 2 && (n >> 2) < notBrighterSum);
            d.deviceMean = float(darker) >= 0.75f * float(n) || float(brighter) >= 0.75f * float(n);
            for (int i = 0; i < 3; ++i)
                d.deviceValue[i] = d.deviceMean ? uint16_t(int(float(sum[i]) * (1.0f / float(n)))) : c[i];
        }
    return out;
}

class OilPaintingKernel : public KernelParityTest
{
};

TEST_F(OilPaintingKernel, DeviceMatchesTheProcessorWhereTheRulesAgree)
{
    struct Case {
        const char *what;
        float radius, mode, opacity;
        bool geometry;
        int width, height;
        KernelParityRun run;
    };
    const Case cases[] = {
        {"smallest reach", 0.0f, 0, 100, false, 40, 30, KernelParityRun::WholeImage},
        {"reach 6", 0.013f, 0, 100, false, 40, 30, KernelParityRun::WholeImage},
        {"reach 20", 0.041f, 0, 100, false, 40, 30, KernelParityRun::WholeImage},
        {"past the picture, in loop steps", 0.2f, 0, 100, false, 24, 18, KernelParityRun::WholeImage},
        {"mode and opacity", 0.013f, 9, 60, false, 40, 30, KernelParityRun::WholeImage},
        {"geometry", 0.013f, 0, 100, true, 40, 30, KernelParityRun::WholeImage},
        {"bands", 0.013f, 0, 100, false, 12, 1100, KernelParityRun::Bands},
    };
    for (const Case &c : cases) {
        auto p = blankParams();
        p->p[0][0] = c.radius;
        p->p[1][0] = c.mode;
        p->p[1][1] = c.opacity;
        if (c.geometry) {
            const float set[8] = {1.0f, 0.3f, 0.35f, 0.5f, 0.4f, 1.0f, 0.45f, 0.5f};
            std::memcpy(&p->p[2][0], set, sizeof set);
        }
        const std::vector<uint16_t> source = testImage(c.width, c.height);
        const KernelParityResult r = compare(kKernel, c.width, c.height, source, *p, c.run);
        ASSERT_TRUE(r.ranOnDevice) << c.what << ": " << r.log;
        ASSERT_EQ(r.processorResult, 0) << c.what;
        const bool direct = c.mode == 0 && c.opacity == 100 && !c.geometry;
        const std::vector<PaintDecision> decisions = decisionsOf(source, c.width, c.height, *p);
        size_t alike = 0, means = 0;
        for (size_t i = 0; i < decisions.size(); ++i) {
            const PaintDecision &d = decisions[i];
            means += d.deviceMean;
            for (int ch = 0; ch < 3; ++ch) {
                const int device = r.onDevice[3 * i + ch];
                if (d.processorMean == d.deviceMean) {
                    EXPECT_LE(std::abs(device - int(r.onProcessor[3 * i + ch])), 2) << c.what << " at " << i;
                }
                if (direct) {
                    EXPECT_EQ(device, d.deviceValue[ch]) << c.what << " at " << i;
                }
            }
            alike += d.processorMean == d.deviceMean;
        }
        // The rules decide alike on most of the picture, and the twin paints some of it.
        EXPECT_GT(alike, decisions.size() / 2) << c.what;
        EXPECT_GT(means, 0u) << c.what;
    }
}

} // namespace oil_painting_kernel_test
