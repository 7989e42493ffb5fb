#include "core/engine_buffers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace engine_buffers_test {

class EngineBuffers : public ::testing::Test {
protected:
    void TearDown() override
    {
        MP_UI_ReleaseMaskBuffers(1);
        MP_ClearBuffer();
        MP_UI_ReleaseTransferBuffer();
        MP_UI_InitTextureTable();
    }
};

bool allValues(const uint16_t *plane, size_t count, uint16_t value)
{
    for (size_t i = 0; i < count; ++i)
        if (plane[i] != value)
            return false;
    return true;
}

TEST_F(EngineBuffers, MaskSetGrowsOnlyWhenTooSmall)
{
    MP_UI_AllocMaskBuffers(100, 100, 0);
    uint16_t *mask = MP_UI_GetMaskBuffer();
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(MP_UI_GetMaskOriginalBuffer(), nullptr);
    ASSERT_NE(MP_UI_GetMaskWorkBuffer(), nullptr);
    std::memset(mask, 0, 100 * 100 * sizeof(uint16_t));

    // A smaller request keeps the set and fills all of it.
    MP_UI_AllocMaskBuffers(50, 50, 1);
    EXPECT_EQ(MP_UI_GetMaskBuffer(), mask);
    EXPECT_EQ(MP_UI_GetMaskBufferWidth(), 100);
    EXPECT_EQ(MP_UI_GetMaskBufferHeight(), 100);
    EXPECT_TRUE(allValues(mask, 100 * 100, 65535));

    // Same pixel count in another shape still fits.
    MP_UI_AllocMaskBuffers(200, 50, 0);
    EXPECT_EQ(MP_UI_GetMaskBufferWidth(), 100);

    // A larger request replaces it; the whole new source copy is writable.
    MP_UI_AllocMaskBuffers(300, 200, 1);
    EXPECT_EQ(MP_UI_GetMaskBufferWidth(), 300);
    EXPECT_EQ(MP_UI_GetMaskBufferHeight(), 200);
    EXPECT_TRUE(allValues(MP_UI_GetMaskBuffer(), 300 * 200, 65535));
    std::memset(MP_UI_GetMaskOriginalBuffer(), 0, 300 * 200 * 6);
    std::memset(MP_UI_GetMaskWorkBuffer(), 0, 300 * 200 * 2);

    MP_UI_ReleaseMaskBuffers(0);
    EXPECT_EQ(MP_UI_GetMaskBuffer(), nullptr);
    EXPECT_EQ(MP_UI_GetMaskOriginalBuffer(), nullptr);
    EXPECT_EQ(MP_UI_GetMaskBufferWidth(), 0);
}

TEST_F(EngineBuffers, MaskSetRejectsSizesThatWouldWrap)
{
    // INT_MAX x INT_MAX x 6 bytes does not fit a size_t: the set must stay empty rather
    // than allocate a wrapped-around small block.
    MP_UI_AllocMaskBuffers(INT_MAX, INT_MAX, 1);
    EXPECT_EQ(MP_UI_GetMaskBuffer(), nullptr);
    EXPECT_EQ(MP_UI_GetMaskBufferWidth(), 0);
    MP_UI_AllocMaskBuffers(-10, 10, 1);
    EXPECT_EQ(MP_UI_GetMaskBuffer(), nullptr);
}

TEST_F(EngineBuffers, EachThreadHasItsOwnScratchBuffer)
{
    // A thread rendering previews keeps its block while another thread clears or grows
    // its own: the memory is still there to be written after the other's calls.
    auto *mine = static_cast<unsigned char *>(MP_GetScratchBuffer(4096));
    ASSERT_NE(mine, nullptr);
    std::memset(mine, 0x5A, 4096);
    void *theirs = nullptr;
    std::thread other([&] {
        theirs = MP_GetScratchBuffer(1 << 20);
        MP_ClearBuffer();
        MP_GetScratchBuffer(1 << 21);
    });
    other.join();
    EXPECT_NE(theirs, static_cast<void *>(mine));
    EXPECT_EQ(MP_ScratchBuffer.data, static_cast<void *>(mine));
    EXPECT_EQ(MP_ScratchBuffer.size, 4096u);
    std::memset(mine, 0xA5, 4096);
    EXPECT_EQ(mine[4095], 0xA5);
    MP_ClearBuffer();
}

TEST_F(EngineBuffers, EachThreadHasItsOwnMaskSet)
{
    // A preview worker's mask operators neither see, resize nor free the set a
    // calculation of the GUI thread is working with.
    MP_UI_AllocMaskBuffers(40, 30, 1);
    uint16_t *mine = MP_UI_GetMaskBuffer();
    ASSERT_NE(mine, nullptr);
    const uint16_t *theirsBefore = nullptr;
    const uint16_t *theirs = nullptr;
    std::thread other([&] {
        theirsBefore = MP_UI_GetMaskBuffer();
        MP_UI_AllocMaskBuffers(400, 300, 0);
        theirs = MP_UI_GetMaskBuffer();
        MP_UI_ReleaseMaskBuffers(1);
        MP_UI_AllocMaskBuffers(8, 8, 1); // freed when the thread ends
    });
    other.join();
    EXPECT_EQ(theirsBefore, nullptr);
    EXPECT_NE(theirs, nullptr);
    EXPECT_EQ(MP_UI_GetMaskBuffer(), mine);
    EXPECT_EQ(MP_UI_GetMaskBufferWidth(), 40);
    EXPECT_EQ(MP_UI_GetMaskBufferHeight(), 30);
    EXPECT_TRUE(allValues(mine, 40 * 30, 65535));
}

TEST_F(EngineBuffers, ScratchBufferOnlyGrows)
{
    EXPECT_EQ(MP_GetScratchBuffer(0), nullptr);
    void *first = MP_GetScratchBuffer(1000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MP_ScratchBuffer.size, 1000u);
    EXPECT_EQ(MP_GetScratchBuffer(500), first);
    EXPECT_EQ(MP_GetScratchBuffer(0), first);

    void *larger = MP_GetScratchBuffer(2000);
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(MP_ScratchBuffer.size, 2000u);
    std::memset(larger, 0xAB, 2000);

    MP_ClearBuffer();
    EXPECT_EQ(MP_ScratchBuffer.data, nullptr);
    EXPECT_EQ(MP_ScratchBuffer.size, 0u);
    EXPECT_NE(MP_GetScratchBuffer(500), nullptr);
    EXPECT_EQ(MP_ScratchBuffer.size, 500u);

    // A request the system cannot serve leaves an empty record, not a stale size.
    EXPECT_EQ(MP_GetScratchBuffer(UINT64_MAX), nullptr);
    EXPECT_EQ(MP_ScratchBuffer.size, 0u);
}

TEST_F(EngineBuffers, TransferBufferIsReplaced)
{
    MP_UI_AllocTransferBuffer(10, 10, 48);
    ASSERT_NE(MP_TransferBuffer.data, nullptr);
    EXPECT_EQ(MP_TransferBuffer.bitsPerPixel, 48);
    std::memset(MP_TransferBuffer.data, 0, 600);

    MP_UI_AllocTransferBuffer(10, 10, 16);
    ASSERT_NE(MP_TransferBuffer.data, nullptr);
    EXPECT_EQ(MP_TransferBuffer.width, 10);
    EXPECT_EQ(MP_TransferBuffer.height, 10);
    EXPECT_EQ(MP_TransferBuffer.bitsPerPixel, 16);
    std::memset(MP_TransferBuffer.data, 0, 200);

    struct Bad {
        int w, h, bits;
    };
    for (const Bad &bad : {Bad{0, 10, 16}, Bad{10, -1, 48}, Bad{10, 10, 4}, Bad{INT_MAX, INT_MAX, 48}}) {
        MP_UI_AllocTransferBuffer(bad.w, bad.h, bad.bits);
        EXPECT_EQ(MP_TransferBuffer.data, nullptr) << bad.w << " x " << bad.h << " @ " << bad.bits;
        EXPECT_EQ(MP_TransferBuffer.width, 0);
        EXPECT_EQ(MP_TransferBuffer.bitsPerPixel, 0);
    }
}

TEST_F(EngineBuffers, Mono16Average)
{
    const uint16_t rgb[] = {0, 0, 0, 65535, 65535, 65535, 1, 1, 0, 65535, 0, 2};
    uint16_t mono[4] = {9, 9, 9, 9};
    MP_UI_RGB16ToMono16Average(rgb, mono, 2, 2);
    EXPECT_EQ(mono[0], 0);
    EXPECT_EQ(mono[1], 65535);
    EXPECT_EQ(mono[2], 0);     // 2 / 3 truncates
    EXPECT_EQ(mono[3], 21845); // the sum exceeds 16 bits before the division

    uint16_t untouched = 7;
    MP_UI_RGB16ToMono16Average(rgb, &untouched, 0, 1);
    MP_UI_RGB16ToMono16Average(nullptr, &untouched, 1, 1);
    EXPECT_EQ(untouched, 7);
}

TEST_F(EngineBuffers, TextureIndexesOutsideTheTableAreIgnored)
{
    MP_UI_InitTextureTable();
    for (int index : {-1, 1280, 5000, INT_MIN}) {
        EXPECT_EQ(MP_UI_GetTextureWidth(index), -1) << index;
        EXPECT_EQ(MP_UI_GetTextureHeight(index), -1) << index;
        EXPECT_EQ(MP_UI_GetTextureData(index), nullptr) << index;
        EXPECT_EQ(MP_UI_GetTextureSlot(index), nullptr) << index;
        MP_UI_SetTextureNeeded(index, 1);
        EXPECT_EQ(MP_UI_GetTextureNeeded(index), 0) << index;
        MP_UI_AllocTexture(index, 4, 4, 3, 0);
        MP_UI_FreeTexture(index);
    }
    EXPECT_EQ(MP_UI_GetTextureMemory(), 0.0);
}

TEST_F(EngineBuffers, TextureLifecycle)
{
    MP_UI_InitTextureTable();
    const double before = MP_UI_GetTextureMemory();
    MP_UI_SetTextureNeeded(3, 1);
    MP_UI_AllocTexture(3, 64, 32, 3, 7);
    ASSERT_NE(MP_UI_GetTextureData(3), nullptr);
    std::memset(MP_UI_GetTextureData(3), 0x7F, 64 * 32 * 3);
    EXPECT_EQ(MP_UI_GetTextureWidth(3), 64);
    EXPECT_EQ(MP_UI_GetTextureHeight(3), 32);
    EXPECT_EQ(MP_UI_GetTextureSlot(3)->id, 7);
    EXPECT_EQ(MP_UI_GetTextureMemory() - before, 6144.0);

    MP_UI_FreeTexture(3);
    EXPECT_EQ(MP_UI_GetTextureWidth(3), -1);
    EXPECT_EQ(MP_UI_GetTextureData(3), nullptr);
    EXPECT_EQ(MP_UI_GetTextureMemory(), before);
    EXPECT_EQ(MP_UI_GetTextureNeeded(3), 1); // the needed flag survives frees

    // Freeing an empty slot changes nothing.
    MP_UI_FreeTexture(3);
    EXPECT_EQ(MP_UI_GetTextureNeeded(3), 1);
    EXPECT_EQ(MP_UI_GetTextureWidth(3), -1);

    // A size that cannot be addressed leaves the slot empty.
    MP_UI_AllocTexture(4, INT_MAX, INT_MAX, 6, 1);
    EXPECT_EQ(MP_UI_GetTextureData(4), nullptr);
    EXPECT_EQ(MP_UI_GetTextureWidth(4), -1);
}

TEST_F(EngineBuffers, HandedTextureBlocksAreOwnedByTheSlot)
{
    MP_UI_InitTextureTable();
    auto *first = static_cast<uint8_t *>(std::malloc(2 * 2 * 3));
    auto *second = static_cast<uint8_t *>(std::malloc(4 * 4 * 3));
    MP_UI_SetTexture(10, 2, 2, first, 3);
    EXPECT_EQ(MP_UI_GetTextureData(10), first);
    EXPECT_EQ(MP_UI_GetTextureMemory(), 12.0);
    // Replacing an occupied slot frees the block it held (the sanitizer build reports a
    // leak otherwise); handing the same block again keeps it.
    MP_UI_SetTexture(10, 4, 4, second, 3);
    MP_UI_SetTexture(10, 4, 4, second, 3);
    EXPECT_EQ(MP_UI_GetTextureData(10), second);
    EXPECT_EQ(MP_UI_GetTextureMemory(), 48.0);

    MP_UI_SetTextureNeeded(10, 1);
    MP_UI_FreeAllTextures();
    EXPECT_EQ(MP_UI_GetTextureData(10), nullptr);
    EXPECT_EQ(MP_UI_GetTextureWidth(10), -1);
    EXPECT_EQ(MP_UI_GetTextureNeeded(10), 1);
    EXPECT_EQ(MP_UI_GetTextureMemory(), 0.0);
}

} // namespace engine_buffers_test
