#include "hdr/buffer_probe.h"

#include "platform/system_info.h"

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

// The system grants far more than it has (overcommit), so the count follows the memory it
// reports as available: a buffer of a third of it fits twice, not 64 times.
TEST(BufferProbe, FollowsTheAvailableMemoryRatherThanWhatTheSystemWouldGrant)
{
    const auto memory = qm::platform::physicalMemory();
    ASSERT_TRUE(memory.has_value());
    // About a third of it as width x 1024 x 1 bytes; what is available moves a little
    // between the two queries.
    const int width = int(memory->availableBytes / 3 / 1024);
    const int count = MP_GetMaxBufferCount(width, 1024, 1);
    EXPECT_GE(count, 2);
    EXPECT_LE(count, 4);
    EXPECT_EQ(MP_GetMaxBufferCount(1 << 20, 1 << 10, 1 << 10), 1) << "a terabyte is more than any machine here has";
}

} // namespace buffer_probe_test
