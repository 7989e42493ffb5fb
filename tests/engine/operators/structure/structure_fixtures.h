#pragma once
// What every structure overlay owes its caller when it cannot run: an empty texture slot
// or one of 16-bit pixels, a pixel size other than six bytes, a missing buffer or record
// and a cancel each come back as their error, and neither the destination nor the source
// (nor an image worked in place) has changed.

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

} // namespace structure_test
