// Image stacking without the dialogs: light frames shifted, darkened or turned against
// the first are brought back onto it, and the average of N frames with independent noise
// has 1/sqrt(N) of one frame's noise.

#include "shell/frame_stacking.h"
#include "shell/light_frame_matching.h"

#include "model/alignment_thread.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/image_statistics.h"

#include "engine/hdr/hdr_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace frame_stacking_test {

using hdr_test::Image;

constexpr int W = 240, H = 180;

// The scene moved by (dx, dy) with wrap-around, so that every frame holds the same
// picture content and brightness: frame(x, y) = scene(x - dx, y - dy).
Image WrappedShift(const hdr_test::Scene &scene, int dx, int dy, float gain = 1.0f)
{
    return scene.render(W, H, gain, [=](float x, float y, float *sx, float *sy) {
        *sx = float((int(x) - dx + W) % W);
        *sy = float((int(y) - dy + H) % H);
    });
}

// Gaussian noise of the given deviation, clipped to 16 bits.
void AddNoise(Image &image, float sigma, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, sigma);
    for (uint16_t &value : image)
        value = uint16_t(std::clamp(float(value) + noise(random), 0.0f, 65535.0f));
}

// The deviation of the green channel of a from b inside the rectangle [x0, x1) x [y0, y1).
double Deviation(const Image &a, const Image &b, int x0, int y0, int x1, int y1)
{
    double sum = 0.0, squares = 0.0;
    int64_t count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count) {
            const size_t i = (size_t(y) * W + size_t(x)) * 3 + 1;
            const double d = double(a[i]) - double(b[i]);
            sum += d;
            squares += d * d;
        }
    const double mean = sum / double(count);
    return std::sqrt(squares / double(count) - mean * mean);
}

class FrameStacking : public testing::Test
{
protected:
    static void SetUpTestSuite() { hdr_test::startEngine(); }
    void SetUp() override
    {
        MP_UI_SetAlignQuality(1);
        MP_UI_CalcZoomTable(0);
        // The stacking measures brightness with equal channel weights.
        MP_UI_SetLuminanceWeights(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    }

    // The frames matched as the stacking does with one batch: the first is the
    // reference, the later ones are corrected and their alignment jobs run before they
    // are summed. Jobs that run at once need slots of their own, as many as the batch.
    void Match(std::vector<Image> &frames)
    {
        const int workerCount = int(frames.size());
        testing::internal::CaptureStdout();
        CLightFrameMatcher::SSettings settings;
        settings.accuracy = 1.0f;
        settings.radius = 0.6f;
        settings.workerCount = workerCount;
        CLightFrameMatcher matcher(settings);
        CAlignmentThreadSet alignments(workerCount);
        for (size_t k = 0; k < frames.size(); ++k)
            matcher.Process(frames[k].data(), W, H, -1.0f, QStringLiteral("/frames/light_%1.tif").arg(k), int(k),
                            alignments);
        alignments.Run();
        m_sOutput = testing::internal::GetCapturedStdout();
    }

    hdr_test::Scene m_Scene{W, H};
    std::string m_sOutput;
};

TEST_F(FrameStacking, LaterLightFramesAreBroughtOntoTheFirst)
{
    const Image reference = WrappedShift(m_Scene, 0, 0);
    const struct {
        int dx, dy;
        float gain;
        bool upsideDown;
    } cases[] = {{0, 0, 1.0f, false}, {4, -3, 1.0f, false}, {-7, 6, 1.0f, false},
                 {2, 5, 0.8f, false}, {0, 0, 1.0f, true},   {-3, -2, 1.0f, true}};
    std::vector<Image> frames{reference};
    for (const auto &c : cases) {
        frames.push_back(WrappedShift(m_Scene, c.dx, c.dy, c.gain));
    }
    // Turned by 180 degrees: pixel (x, y) goes to (W - 1 - x, H - 1 - y), channels kept.
    for (size_t k = 0; k < std::size(cases); ++k) {
        if (!cases[k].upsideDown)
            continue;
        Image &frame = frames[k + 1];
        Image turned(frame.size());
        for (size_t p = 0; p < size_t(W) * H; ++p)
            std::copy_n(&frame[p * 3], 3, &turned[(size_t(W) * H - 1 - p) * 3]);
        frame = turned;
    }
    const hdr_test::Bitmap referenceBitmap = hdr_test::smoothedBitmap(reference, W, H);
    Match(frames);

    // Inside a margin that no shift uncovers, every frame shows the reference again.
    const int margin = 12;
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(testing::Message() << "frame " << k + 1 << ": " << cases[k].dx << "," << cases[k].dy << " gain "
                                        << cases[k].gain << (cases[k].upsideDown ? " turned" : ""));
        const Image &frame = frames[k + 1];
        EXPECT_NEAR(MP_GetAverageLuminance(W, H, frame.data()), MP_GetAverageLuminance(W, H, reference.data()), 0.003);
        // Where it lies shows in its threshold bitmap, whatever its brightness; a frame of
        // the reference's brightness shows the reference pixel for pixel (within the
        // rounding of its brightness matching).
        const hdr_test::Bitmap bitmap = hdr_test::smoothedBitmap(frame, W, H);
        int64_t equal = 0, all = 0;
        for (int y = margin; y < H - margin; ++y)
            for (int x = margin; x < W - margin; ++x, ++all)
                equal += bitmap[size_t(y) * W + x] == referenceBitmap[size_t(y) * W + x];
        EXPECT_GT(double(equal) / double(all), 0.97);
        if (cases[k].gain == 1.0f) {
            EXPECT_EQ(hdr_test::mismatchShare(frame, reference, W, margin, margin, W - margin, H - margin, 2), 0.0);
        }
    }
    EXPECT_NE(m_sOutput.find(" - flipped"), std::string::npos);
}

TEST_F(FrameStacking, TheAverageOfNFramesHasOneRootNOfTheNoise)
{
    // Frames of one flat grey with independent noise: the stack's average keeps the grey
    // and its noise falls by the square root of the frame count.
    const float sigma = 1500.0f;
    for (const int count : {2, 8}) {
        SCOPED_TRACE(count);
        const Image clean = hdr_test::flatImage(W, H, 30000);
        CFrameStack stack;
        ASSERT_TRUE(stack.Create(W, H));
        Image first;
        for (int k = 0; k < count; ++k) {
            Image frame = clean;
            AddNoise(frame, sigma, uint32_t(1000 + k));
            stack.Add(frame.data());
            if (k == 0)
                first = frame;
        }
        EXPECT_EQ(stack.Count(), count);
        Image average(clean.size());
        std::vector<float> averageFloat(clean.size());
        ASSERT_TRUE(stack.Average(average.data(), averageFloat.data()));
        const double single = Deviation(first, clean, 0, 0, W, H);
        const double stacked = Deviation(average, clean, 0, 0, W, H);
        EXPECT_NEAR(single / stacked, std::sqrt(double(count)), 0.05 * std::sqrt(double(count)));
        EXPECT_NEAR(MP_GetAverageLuminance(W, H, average.data()), 30000.0 / 65535.0, 0.001);
        // The 16-bit mean is the truncated quotient, the float one the exact mean.
        for (const size_t i : {size_t(0), size_t(W * H), clean.size() - 1})
            EXPECT_NEAR(averageFloat[i] * 65535.0f, float(average[i]) + 0.5f, 0.5f) << i;
    }
}

TEST_F(FrameStacking, ShiftedNoisyLightFramesStackToTheSceneWithLessNoise)
{
    // Eight light frames of the scene, each shifted by a known amount and with noise of
    // its own: matched and summed, they give the scene with 1/sqrt(8) of the noise.
    const int shifts[][2] = {{0, 0}, {3, -2}, {-5, 4}, {6, 1}, {-2, -6}, {1, 5}, {-4, -1}, {5, -4}};
    const float sigma = 1200.0f;
    const Image clean = WrappedShift(m_Scene, 0, 0);
    std::vector<Image> frames;
    for (size_t k = 0; k < std::size(shifts); ++k) {
        frames.push_back(WrappedShift(m_Scene, shifts[k][0], shifts[k][1]));
        AddNoise(frames.back(), sigma, uint32_t(77 + k));
    }
    const Image firstFrame = frames[0];
    Match(frames);

    CFrameStack stack;
    ASSERT_TRUE(stack.Create(W, H));
    for (const Image &frame : frames)
        stack.Add(frame.data());
    Image average(clean.size());
    ASSERT_TRUE(stack.Average(average.data(), nullptr));

    const int margin = 12;
    const double single = Deviation(firstFrame, clean, margin, margin, W - margin, H - margin);
    const double stacked = Deviation(average, clean, margin, margin, W - margin, H - margin);
    EXPECT_NEAR(single, sigma, 0.05 * sigma);
    EXPECT_NEAR(single / stacked, std::sqrt(8.0), 0.1 * std::sqrt(8.0)) << single << " / " << stacked;
}

TEST_F(FrameStacking, AnEmptyStackHasNoAverage)
{
    CFrameStack stack;
    Image average(3);
    EXPECT_FALSE(stack.Average(average.data(), nullptr));
    ASSERT_TRUE(stack.Create(1, 1));
    EXPECT_FALSE(stack.Average(average.data(), nullptr)) << "no frame added: no division by zero";
    const uint16_t a[3] = {1, 65535, 7}, b[3] = {2, 65535, 8};
    stack.Add(a);
    stack.Add(b);
    ASSERT_TRUE(stack.Average(average.data(), nullptr));
    EXPECT_EQ(average, (Image{1, 65535, 7}));
    EXPECT_FALSE(stack.Create(0, 5));
}

} // namespace frame_stacking_test
