/*
 * Manages malloc'd blocks kept between operator runs, in two groups. The mask set and scratch
 * block are thread-local, so their getters return the calling thread's blocks, and destructors
 * free them when that thread ends. The transfer record, auto-adapt pair and texture table are
 * plain globals shared by all threads, with no lock here. Sizes for masks, transfer data and
 * textures go through byteCount, whose 0 for an unusable size becomes a null block. Several of the
 * release functions do nothing while the engine is busy, because running code may still hold the
 * raw pointers.
 */
#include "core/engine_buffers.h"

#include "core/engine_state.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

thread_local MP_MaskBufferSet MP_MaskBuffers;
thread_local MP_ScratchBufferRecord MP_ScratchBuffer;

MP_MaskBufferSet::~MP_MaskBufferSet()
{
    release();
}

// Nulling the pointers and zeroing the size makes a second call harmless, which matters because
// the destructor calls this again after an explicit release.
void MP_MaskBufferSet::release()
{
    std::free(original);
    std::free(mask);
    std::free(work);
    original = mask = work = nullptr;
    width = height = 0;
}

MP_ScratchBufferRecord::~MP_ScratchBufferRecord()
{
    release();
}

void MP_ScratchBufferRecord::release()
{
    std::free(data);
    data = nullptr;
    size = 0;
}
MP_TransferBufferRecord MP_TransferBuffer;
MP_TextureSlot MP_TextureTable[MP_TEXTURE_SLOTS];

namespace
{

struct AutoAdaptBuffers {
    void *first = nullptr;
    void *second = nullptr;
    uint64_t size = 0;
};
AutoAdaptBuffers g_autoAdapt;

// w x h x bytesPerPixel as a byte count, or 0 when a factor is not positive or the
// product does not fit: sizes come from image files and must not wrap around into a
// small block that the caller then overruns.
size_t byteCount(int64_t width, int64_t height, int64_t bytesPerPixel)
{
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return 0;
    size_t bytes = 0;
    // Both products are checked, since width x height can fit while the multiplication by
    // bytesPerPixel does not. For 4000 x 3000 at 6 bytes this gives 12,000,000 and then
    // 72,000,000.
    if (__builtin_mul_overflow(size_t(width), size_t(height), &bytes) ||
        __builtin_mul_overflow(bytes, size_t(bytesPerPixel), &bytes))
        return 0;
    return bytes;
}

void *engineBuffersAllocate(size_t bytes)
{
    return bytes ? std::malloc(bytes) : nullptr;
}

MP_TextureSlot *slotAt(int index)
{
    // The unsigned cast covers both ends with one comparison: -1 becomes 4294967295, which is not
    // below 1280, so it yields null just as 1280 does.
    return unsigned(index) < unsigned(MP_TEXTURE_SLOTS) ? &MP_TextureTable[index] : nullptr;
}

void freeMaskBuffers()
{
    MP_MaskBuffers.release();
}

void fillMask(size_t values)
{
    // Setting both bytes of a sample to 0xFF gives 65535, so a bytewise memset is enough.
    std::memset(MP_MaskBuffers.mask, 0xFF, values * sizeof(uint16_t));
}

} // namespace

// ---- Mask-blend set

void MP_UI_AllocMaskBuffers(int width, int height, int fill)
{
    const size_t count = byteCount(width, height, 1);
    if (count == 0)
        return;
    const bool exists = MP_MaskBuffers.original && MP_MaskBuffers.mask && MP_MaskBuffers.work;
    // Capacity is compared as a pixel count, not per side. A 4000 x 3000 set also serves a 3000 x
    // 4000 request, and the recorded width and height then stay 4000 x 3000, so callers must not
    // take them for the size they asked for.
    const size_t allocated = size_t(MP_MaskBuffers.width) * size_t(MP_MaskBuffers.height);
    if (exists && allocated >= count) {
        // Fills the whole allocation rather than just the requested pixels, so no old mask values
        // remain behind the requested area.
        if (fill)
            fillMask(allocated);
        return;
    }

    freeMaskBuffers();
    // The pixel count passed above, but the 6 bytes per pixel of the RGB16 copy can still
    // overflow, so each block size is checked again.
    const size_t originalBytes = byteCount(width, height, 3 * sizeof(uint16_t));
    const size_t planeBytes = byteCount(width, height, sizeof(uint16_t));
    if (originalBytes == 0 || planeBytes == 0)
        return; // too large to address: the set stays empty
    MP_MaskBuffers.original = static_cast<uint16_t *>(engineBuffersAllocate(originalBytes));
    MP_MaskBuffers.mask = static_cast<uint16_t *>(engineBuffersAllocate(planeBytes));
    MP_MaskBuffers.work = static_cast<uint16_t *>(engineBuffersAllocate(planeBytes));
    if (!MP_MaskBuffers.original || !MP_MaskBuffers.mask || !MP_MaskBuffers.work) {
        // Drops whichever blocks did succeed, keeping the rule that all three exist or none.
        freeMaskBuffers();
        return;
    }
    MP_MaskBuffers.width = width;
    MP_MaskBuffers.height = height;
    if (fill)
        fillMask(count);
}

uint16_t *MP_UI_GetMaskOriginalBuffer()
{
    return MP_MaskBuffers.original;
}
uint16_t *MP_UI_GetMaskBuffer()
{
    return MP_MaskBuffers.mask;
}
uint16_t *MP_UI_GetMaskWorkBuffer()
{
    return MP_MaskBuffers.work;
}
int MP_UI_GetMaskBufferWidth()
{
    return MP_MaskBuffers.width;
}
int MP_UI_GetMaskBufferHeight()
{
    return MP_MaskBuffers.height;
}

void MP_UI_ReleaseMaskBuffers(int force)
{
    // With force set, the busy state is not consulted, so the caller must know that nothing on
    // this thread still uses the masks.
    if (!force && MP_UI_GetBusy())
        return;
    freeMaskBuffers();
}

// ---- Scratch buffer

void *MP_GetScratchBuffer(uint64_t bytes)
{
    if (bytes <= MP_ScratchBuffer.size)
        return MP_ScratchBuffer.data;
    // The old content is not kept, so free first: the peak stays at the new size.
    std::free(MP_ScratchBuffer.data);
    // The SIZE_MAX test keeps a 64-bit request from being cut down where size_t is narrower. On
    // failure the size becomes 0 along with the null pointer, so the next nonzero request tries to
    // allocate again.
    MP_ScratchBuffer.data = bytes <= SIZE_MAX ? std::malloc(size_t(bytes)) : nullptr;
    MP_ScratchBuffer.size = MP_ScratchBuffer.data ? bytes : 0;
    return MP_ScratchBuffer.data;
}

void MP_ClearBuffer()
{
    if (MP_UI_GetBusy())
        return;
    MP_ScratchBuffer.release();
}

// ---- Transfer buffer

void MP_UI_ReleaseTransferBuffer()
{
    std::free(MP_TransferBuffer.data);
    MP_TransferBuffer = MP_TransferBufferRecord{};
}

void MP_UI_AllocTransferBuffer(int width, int height, int bitsPerPixel)
{
    MP_UI_ReleaseTransferBuffer();
    // Whole bytes per pixel: 48 bits give 6 and 16 give 2, while anything below 8 gives 0 and
    // leaves the record empty.
    const size_t bytes = byteCount(width, height, bitsPerPixel / 8);
    auto *data = static_cast<uint16_t *>(engineBuffersAllocate(bytes));
    if (!data)
        return;
    MP_TransferBuffer.data = data;
    MP_TransferBuffer.width = width;
    MP_TransferBuffer.height = height;
    MP_TransferBuffer.bitsPerPixel = bitsPerPixel;
}

void MP_UI_RGB16ToMono16Average(const uint16_t *src, uint16_t *dst, int width, int height)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    const size_t pixels = size_t(width) * size_t(height);
    // The sum is taken in 32 bits, as three full samples reach 196605. The division rounds down,
    // so 10, 10, 12 gives 10.
    for (size_t i = 0; i < pixels; ++i, src += 3)
        dst[i] = uint16_t((uint32_t(src[0]) + src[1] + src[2]) / 3);
}

// ---- Auto-adapt buffers

void MP_ClearAutoAdaptBuffer()
{
    if (MP_UI_GetBusy())
        return;
    std::free(g_autoAdapt.first);
    std::free(g_autoAdapt.second);
    g_autoAdapt = AutoAdaptBuffers{};
}

// ---- Texture table

namespace
{
// One counter serves all slots, so a number is not reused even between different slots; being
// atomic, it hands out distinct numbers across threads.
std::atomic<uint64_t> g_TextureGenerations{0};
uint64_t nextTextureGeneration()
{
    return ++g_TextureGenerations;
}
} // namespace

void MP_UI_InitTextureTable()
{
    for (MP_TextureSlot &slot : MP_TextureTable) {
        std::free(slot.pixels);
        slot = MP_TextureSlot{};
        // The reset above sets the generation to 0, so a fresh number must follow it.
        slot.generation = nextTextureGeneration();
    }
}

void MP_UI_SetTextureNeeded(int index, int needed)
{
    if (MP_TextureSlot *slot = slotAt(index))
        slot->needed = needed;
}

int MP_UI_GetTextureNeeded(int index)
{
    const MP_TextureSlot *slot = slotAt(index);
    return slot ? slot->needed : 0;
}

void MP_UI_AllocTexture(int index, int width, int height, int channels, int id)
{
    MP_TextureSlot *slot = slotAt(index);
    if (!slot)
        return;
    // The old block goes before the new one is requested, so a failed allocation leaves the slot
    // empty. The needed flag survives either way.
    MP_UI_FreeTexture(index);
    auto *pixels = static_cast<uint8_t *>(engineBuffersAllocate(byteCount(width, height, channels)));
    if (!pixels)
        return;
    slot->pixels = pixels;
    slot->width = width;
    slot->height = height;
    slot->channels = channels;
    slot->id = id;
    slot->generation = nextTextureGeneration();
}

void MP_UI_SetTexture(int index, int width, int height, uint8_t *pixels, int channels)
{
    MP_TextureSlot *slot = slotAt(index);
    if (!slot)
        return;
    // The slot owns its block: replacing it without freeing would lose the old one.
    if (slot->pixels && slot->pixels != pixels)
        std::free(slot->pixels);
    slot->pixels = pixels;
    slot->width = pixels ? width : -1;
    slot->height = pixels ? height : -1;
    slot->channels = pixels ? channels : 0;
    slot->generation = nextTextureGeneration();
}

void MP_UI_FreeTexture(int index)
{
    MP_TextureSlot *slot = slotAt(index);
    if (!slot || !slot->pixels)
        return;
    std::free(slot->pixels);
    slot->pixels = nullptr;
    slot->width = -1;
    slot->height = -1;
    slot->channels = 0;
    slot->id = -1;
    slot->generation = nextTextureGeneration();
}

void MP_UI_FreeAllTextures()
{
    for (MP_TextureSlot &slot : MP_TextureTable) {
        std::free(slot.pixels);
        slot.pixels = nullptr;
        slot.width = -1;
        slot.height = -1;
        slot.generation = nextTextureGeneration();
    }
}

uint64_t MP_UI_GetTextureGeneration(int index)
{
    const MP_TextureSlot *slot = slotAt(index);
    return slot ? slot->generation : 0;
}

void MP_UI_TextureWritten(int index)
{
    if (MP_TextureSlot *slot = slotAt(index))
        slot->generation = nextTextureGeneration();
}

uint8_t *MP_UI_GetTextureData(int index)
{
    const MP_TextureSlot *slot = slotAt(index);
    return slot ? slot->pixels : nullptr;
}

int MP_UI_GetTextureWidth(int index)
{
    const MP_TextureSlot *slot = slotAt(index);
    return slot && slot->pixels ? slot->width : -1;
}

int MP_UI_GetTextureHeight(int index)
{
    const MP_TextureSlot *slot = slotAt(index);
    return slot && slot->pixels ? slot->height : -1;
}

const MP_TextureSlot *MP_UI_GetTextureSlot(int index)
{
    return slotAt(index);
}

double MP_UI_GetTextureMemory()
{
    double bytes = 0.0;
    for (const MP_TextureSlot &slot : MP_TextureTable)
        if (slot.pixels)
            bytes += double(slot.width) * double(slot.height) * double(slot.channels);
    return bytes;
}
