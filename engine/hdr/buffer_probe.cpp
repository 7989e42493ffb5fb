#include "hdr/buffer_probe.h"

#include <cstdint>
#include <cstdlib>

int MP_GetMaxBufferCount(int width, int height, int bytesPerPixel)
{
    int64_t buffer = 0;
    if (__builtin_mul_overflow(int64_t(width), int64_t(height), &buffer) ||
        __builtin_mul_overflow(buffer, int64_t(bytesPerPixel), &buffer) || buffer < 0)
        return 1;
    int count = 1;
    for (int n = 2; n <= 64; ++n) {
        int64_t block = 0;
        if (__builtin_mul_overflow(buffer, int64_t(n), &block) || __builtin_add_overflow(block, int64_t(65536), &block))
            break;
        // Held in a volatile so that the compiler cannot drop the unused allocation.
        void *volatile trial = std::malloc(size_t(block));
        if (!trial)
            break;
        std::free(trial);
        count = n;
    }
    return count;
}
