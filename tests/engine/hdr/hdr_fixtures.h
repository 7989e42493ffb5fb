#pragma once
// Shared inputs of the HDR engine tests: a synthetic scene that can be rendered through
// any geometric mapping (shifted, turned, zoomed) and at any exposure, and the engine
// started once per suite with its printouts off.

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "hdr/align_bitmaps.h"
#include "hdr/align_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace hdr_test
{

using Image = std::vector<uint16_t>;
using Bitmap = std::vector<uint8_t>;

inline void startEngine(int threads = 4)
{
    MP_UI_Init("", threads, 1920, 1080);
    MP_UI_SetLogOutput(0);
}

// A grey ramp under discs of several brightnesses, by default 60 of 6 to 40 pixels
// across: large enough for the bitmaps' smoothing, varied enough that only one alignment
// fits. Denser scenes of smaller discs give every neighbourhood a pattern of its own.
class Scene
{
public:
    explicit Scene(int w, int h, int discs = 60, float smallest = 3.0f, float largest = 20.0f, uint32_t seed = 12345u)
    {
        uint32_t state = seed;
        auto next = [&state]() {
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1u << 24);
        };
        for (int i = 0; i < discs; ++i) {
            const float x = next() * float(w), y = next() * float(h);
            m_discs.push_back({x, y, smallest + next() * (largest - smallest), 0.05f + 0.9f * next()});
        }
        m_w = float(w);
        m_h = float(h);
    }

    // Brightness 0..1 at a position in scene pixels.
    float at(float x, float y) const
    {
        float v = 0.2f + 0.3f * (x / m_w) + 0.1f * (y / m_h);
        for (const Disc &d : m_discs) {
            const float dx = x - d.x, dy = y - d.y;
            if (dx * dx + dy * dy < d.r * d.r)
                v = d.v;
        }
        return v;
    }

    // RGB16 image of w x h: pixel (x, y) shows the scene at map(x, y), times gain,
    // clipped; the channels differ a little so no channel relation is special.
    Image render(int w, int h, float gain, const std::function<void(float, float, float *, float *)> &map) const
    {
        Image image(size_t(w) * size_t(h) * 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sx, sy;
                map(float(x), float(y), &sx, &sy);
                const float v = at(sx, sy) * gain;
                uint16_t *px = &image[(size_t(y) * size_t(w) + size_t(x)) * 3];
                px[0] = toChannel(v * 0.95f);
                px[1] = toChannel(v);
                px[2] = toChannel(v * 1.05f);
            }
        }
        return image;
    }

    Image render(int w, int h, float gain = 1.0f) const
    {
        return render(w, h, gain, [](float x, float y, float *sx, float *sy) {
            *sx = x;
            *sy = y;
        });
    }

private:
    static uint16_t toChannel(float v) { return uint16_t(std::clamp(v, 0.0f, 1.0f) * 65535.0f); }

    struct Disc {
        float x, y, r, v;
    };
    std::vector<Disc> m_discs;
    float m_w = 1.0f, m_h = 1.0f;
};

// A bitmap as the alignment run builds the reference's: threshold bitmap, radius-2 smoothing.
inline Bitmap smoothedBitmap(const Image &image, int w, int h)
{
    Bitmap bitmap(size_t(w) * size_t(h)), temporary(bitmap.size());
    MP_CalcAlignMTB(-1, image.data(), bitmap.data(), w, h, nullptr, nullptr, nullptr);
    MP_SmoothAlignMTB(-1, 2, w, h, bitmap.data(), temporary.data());
    return bitmap;
}

inline Image flatImage(int w, int h, uint16_t value)
{
    return Image(size_t(w) * size_t(h) * 3, value);
}

// Share of pixels of the rectangle [x0, x1) x [y0, y1) whose green channels differ by
// more than tolerance.
inline double mismatchShare(const Image &a, const Image &b, int w, int x0, int y0, int x1, int y1, int tolerance)
{
    int64_t bad = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x, ++all) {
            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3 + 1;
            bad += std::abs(int(a[i]) - int(b[i])) > tolerance;
        }
    }
    return all ? double(bad) / double(all) : 0.0;
}

// The alignment searches' tests: a 240 x 180 reference exposure of `scene` and its
// bitmap, alignment preset 1.
class AlignTest : public ::testing::Test
{
protected:
    static constexpr int W = 240, H = 180;

    explicit AlignTest(Scene sceneToUse = Scene(W, H)) : scene(std::move(sceneToUse)) {}
    static void SetUpTestSuite() { startEngine(); }
    void SetUp() override { MP_UI_SetAlignQuality(1); }
    void TearDown() override { MP_UI_SetAlignQuality(1); }

    // The scene with its content moved by (dx, dy): exposure(x, y) = reference(x - dx, y - dy).
    Image moved(float dx, float dy, float gain = 1.0f, int w = W, int h = H) const
    {
        return scene.render(w, h, gain, [=](float x, float y, float *sx, float *sy) {
            *sx = x - dx;
            *sy = y - dy;
        });
    }

    Scene scene;
    Image reference = scene.render(W, H);
    Bitmap referenceBitmap = smoothedBitmap(reference, W, H);
};

} // namespace hdr_test
