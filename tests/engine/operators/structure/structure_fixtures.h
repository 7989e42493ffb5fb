#pragma once
// Checks shared by the structure overlays' tests: the screen layer over the plain effect,
// and what every overlay owes its caller when it cannot run (an empty texture slot or one
// of 16-bit pixels, a pixel size other than six bytes, a missing buffer or record and a
// cancel each come back as their error, and neither the destination nor the source, nor
// an image worked in place, has changed).

#include "core/blend_modes.h"
#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "engine/operators/tone/tone_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace structure_test
{

// settings gives the overlay's record afresh for each call; fillSlot puts a usable texture
// into slot, which the check empties and then fills with 16-bit pixels first.
inline void expectRefusalsLeaveTheDestination(const char *kernel, int slot,
                                              const std::function<std::unique_ptr<MP_Params>()> &settings,
                                              const std::function<void()> &fillSlot)
{
    constexpr int width = 9, height = 7;
    const tone_test::Image source = tone_test::patternImage(width, height);
    const auto run = [&](uint16_t *src, uint16_t *dst, int bytes) {
        auto params = settings();
        return MP_CalcPixelByName(kernel, width, height, src, dst, 6, bytes, params.get(), -1, 0, 0);
    };
    tone_test::Image input = source, destination(source.size(), 7);
    MP_UI_FreeTexture(slot);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "empty slot";
    MP_UI_AllocTexture(slot, 4, 4, 6, 0);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_OUTOFMEMORY) << "a slot of 16-bit pixels";
    fillSlot();
    EXPECT_EQ(run(input.data(), destination.data(), 8), MP_BADSIZE);
    EXPECT_EQ(run(nullptr, destination.data(), 6), MP_ZEROPOINTER);
    EXPECT_EQ(run(input.data(), nullptr, 6), MP_ZEROPOINTER);
    EXPECT_EQ(MP_CalcPixelByName(kernel, width, height, input.data(), destination.data(), 6, 6, nullptr, -1, 0, 0),
              MP_ZEROPOINTER);
    MP_UI_SetAbort(1);
    EXPECT_EQ(run(input.data(), destination.data(), 6), MP_ABORTED);
    tone_test::Image inPlace = source;
    EXPECT_EQ(run(inPlace.data(), inPlace.data(), 6), MP_ABORTED);
    MP_UI_SetAbort(0);
    EXPECT_EQ(destination, tone_test::Image(source.size(), 7));
    EXPECT_EQ(input, source);
    EXPECT_EQ(inPlace, source);
}

// A screen layer at 60 % over the overlay's plain effect gives, pixel by pixel, the blend
// of the source and that effect.
inline void expectScreenOverThePlainEffect(tone_test::OperatorEntry entry, const MP_Params &settings, int layerRow,
                                           const tone_test::Image &source, int width, int height)
{
    using namespace tone_test;
    const auto unitOf = [](uint16_t v) { return float(double(v) / 65535.0); };
    const Image effect = runInPlace(entry, settings, source, width, height);
    auto screened = std::make_unique<MP_Params>(settings);
    setLayer(*screened, layerRow, 9.0f, 60.0f);
    const Image out = runInPlace(entry, *screened, source, width, height);
    for (size_t i = 0; i < source.size(); i += 3) {
        const MP_Color s{unitOf(source[i]), unitOf(source[i + 1]), unitOf(source[i + 2])};
        const MP_Color e{unitOf(effect[i]), unitOf(effect[i + 1]), unitOf(effect[i + 2])};
        const MP_Color b = MP_calcLayerBlend(s, e, 9, 0.6f);
        expectNear({out[i], out[i + 1], out[i + 2]}, {b.r * 65535.0, b.g * 65535.0, b.b * 65535.0}, 3, "screen");
    }
}

} // namespace structure_test
