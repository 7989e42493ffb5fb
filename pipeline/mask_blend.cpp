/*
 * Mixes two RGB images into the second under a one-channel mask, in bands of rows that write
 * separate pixels.
 */
#include "mask_blend.h"

#include "core/engine_state.h"
#include "core/task_queue.h"
#include "operators/operator_frame.h"

void PP_BlendRGB16ByMask(int width, int height, const uint16_t *before, uint16_t *image, const uint16_t *mask)
{
    if (width <= 0 || height <= 0 || before == nullptr || image == nullptr || mask == nullptr)
        return;
    MP_RunSinglePass(height, [=](int firstRow, int endRow) {
        const size_t first = size_t(firstRow) * size_t(width);
        const size_t end = size_t(endRow) * size_t(width);
        for (size_t i = first; i < end; ++i) {
            // Rounded, so that a fully selected pixel weighs exactly 16384.
            const int32_t w = (int32_t(mask[i]) * 16384 + 32767) / 65535;
            // The weights sum to 16384, so the sum stays within 32 bits. Mask 32768 gives w =
            // 8192, and 1000 over 3000 becomes 2000.
            for (size_t j = i * 3; j < i * 3 + 3; ++j)
                image[j] = uint16_t((w * int32_t(image[j]) + (16384 - w) * int32_t(before[j])) >> 14);
        }
    });
}
