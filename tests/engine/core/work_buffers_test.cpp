#include "core/work_buffers.h"

#include "core/blur.h"
#include "core/engine_init.h"
#include "core/types.h"
#include "support/engine_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace work_buffers_test {

constexpr size_t kLarge = MP_WORK_BUFFER_POOLED_FROM;

class WorkBuffers : public ::testing::Test
{
protected:
    void SetUp() override { MP_ReleaseWorkBuffers(); }
    void TearDown() override { MP_ReleaseWorkBuffers(); }
};

TEST_F(WorkBuffers, ABlockGivenBackServesTheNextRequestOfItsSize)
{
    void *first = nullptr;
    {
        const MP_WorkBuffer a(kLarge);
        ASSERT_TRUE(a);
        EXPECT_EQ(a.size(), kLarge);
        std::memset(a.data(), 1, kLarge);
        first = a.data();
        // Two loans at once are two blocks.
        const MP_WorkBuffer b(kLarge);
        ASSERT_TRUE(b);
        EXPECT_NE(b.data(), first);
        EXPECT_EQ(MP_GetIdleWorkBufferCount(), 0);
    }
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 2);
    EXPECT_EQ(MP_GetIdleWorkBufferBytes(), 2 * kLarge);

    // Another size does not take them; the same size does.
    const MP_WorkBuffer other(kLarge * 2);
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 2);
    MP_WorkBuffer again(kLarge);
    EXPECT_EQ(again.data(), first); // the one given back last
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 1);

    // A move hands the loan on; it goes back once.
    MP_WorkBuffer moved = std::move(again);
    EXPECT_FALSE(again);
    moved = MP_WorkBuffer();
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 2);
}

TEST_F(WorkBuffers, ThePoolStaysBounded)
{
    // More sizes than the pool keeps: the ones given back last stay.
    std::vector<MP_WorkBuffer> held;
    for (size_t k = 1; k <= 5; ++k)
        held.emplace_back(kLarge * k);
    for (MP_WorkBuffer &b : held)
        b = MP_WorkBuffer();
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), MP_WORK_BUFFER_IDLE_LIMIT);
    EXPECT_EQ(MP_GetIdleWorkBufferBytes(), (3 + 4 + 5) * kLarge);

    // A size nobody asks for any more goes once enough other loans have passed.
    for (uint64_t i = 0; i <= MP_WORK_BUFFER_STALE_AFTER; ++i) {
        const MP_WorkBuffer b(kLarge * 7);
    }
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 1);
    EXPECT_EQ(MP_GetIdleWorkBufferBytes(), 7 * kLarge);

    // Releasing frees the idle blocks at once and a block on loan when it comes back.
    {
        const MP_WorkBuffer onLoan(kLarge * 7);
        MP_ReleaseWorkBuffers();
        EXPECT_EQ(MP_GetIdleWorkBufferCount(), 0);
    }
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 0);

    // Small, empty and impossible requests never reach the pool.
    {
        const MP_WorkBuffer small(kLarge - 1);
        EXPECT_TRUE(small);
        EXPECT_FALSE(MP_WorkBuffer(0));
        EXPECT_FALSE(MP_GetWorkBuffer<uint64_t>(SIZE_MAX / 4));
        EXPECT_FALSE(MP_WorkBuffer(SIZE_MAX / 2));
    }
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 0);
}

TEST_F(WorkBuffers, ThreadsShareThePool)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                const MP_WorkBuffer b(kLarge * size_t(1 + (i + t) % 2));
                ASSERT_TRUE(b);
                std::memset(b.data(), t, b.size());
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_LE(MP_GetIdleWorkBufferCount(), MP_WORK_BUFFER_IDLE_LIMIT);
}

TEST_F(WorkBuffers, AllocatingBlurReusesItsWorkImage)
{
    MP_UI_Init("", 4, 1920, 1080);
    constexpr int W = 640, H = 480;
    const std::vector<uint16_t> src = qm_test::patternImage(W, H);
    std::vector<uint16_t> first(src.size()), second(src.size());
    ASSERT_EQ(MP_MT_BlurRGB16BufferKernelSize(10, 2, W, H, src.data(), first.data(), 6, 6), MP_SUCCESS);
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 1);
    EXPECT_EQ(MP_GetIdleWorkBufferBytes(), uint64_t(W) * H * 6);
    // The reused block's old content must not leak into the result.
    ASSERT_EQ(MP_MT_BlurRGB16BufferKernelSize(10, 2, W, H, src.data(), second.data(), 6, 6), MP_SUCCESS);
    EXPECT_EQ(second, first);
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 1);
    MP_UI_Exit();
    EXPECT_EQ(MP_GetIdleWorkBufferCount(), 0);
}

} // namespace work_buffers_test
