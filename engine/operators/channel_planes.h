#pragma once
// The channels of an RGB16 picture each in a plane of its own, for walks that read sixteen
// neighbouring pixels of one channel in a single vector load.

#include "core/work_buffers.h"
#include "operators/operator_frame.h"

#include <cstddef>
#include <cstdint>

// A work buffer holding the red, green and blue planes of the picture one after the
// other (plane c from c x width x height on); empty when the memory cannot be had.
inline MP_WorkBuffer MP_MT_SplitChannelPlanes(const uint16_t *source, int width, int height)
{
    const size_t pixels = size_t(width) * size_t(height);
    MP_WorkBuffer buffer = MP_GetWorkBuffer<uint16_t>(pixels * 3);
    if (!buffer)
        return buffer;
    uint16_t *planes = buffer.as<uint16_t>();
    const size_t rowLength = size_t(width);
    MP_RunSinglePass(height, [=](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * rowLength, end = size_t(endRow) * rowLength; i < end; ++i)
            for (size_t c = 0; c < 3; ++c)
                planes[c * pixels + i] = source[3 * i + c];
    });
    return buffer;
}
