#include "hdr/buffer_probe.h"

#include <gtest/gtest.h>

#include <climits>

namespace buffer_probe_test {

TEST(BufferProbe, CountsTheBuffersThatFitAndNeverOverflows)
{
    struct Case {
        int width, height, bytesPerPixel;
        int count;
    };
    const Case cases[] = {
        {1000, 1000, 0, 64}, // every trial asks for 65536 bytes
        {64, 64, 8, 64},
        // 2^50 bytes a buffer: two of them exceed any address space.
        {1 << 20, 1 << 20, 1024, 1},
        // Sizes beyond 64 bits, and negative ones, are no buffer size at all.
        {INT_MAX, INT_MAX, INT_MAX, 1},
        {-100, 100, 8, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MP_GetMaxBufferCount(c.width, c.height, c.bytesPerPixel), c.count)
            << c.width << " x " << c.height << " x " << c.bytesPerPixel;
}

} // namespace buffer_probe_test
