#pragma once
// Process-wide buffers that outlive a single operator run, so that large images are not
// allocated again for every pass: the mask-blend set, the grow-only scratch buffer, the
// transfer buffer handed to the selective painter, the auto-adapt buffers and the
// texture table. The engine owns every block; callers get raw pointers and never free
// them. Allocation failures show as null pointers and empty records, never as throws.

#include <cstdint>

// ---- Mask-blend set: the pipeline's source copy (RGB16), the selection mask and the
// mask operators' work plane (mono16, 65535 = fully selected). The three blocks exist
// together or not at all. One set per calculating thread: a preview rendered on a thread
// of its own neither resizes nor frees the masks a calculation of the GUI thread works
// with, nor the other way round.

struct MP_MaskBufferSet {
    uint16_t *original = nullptr;
    uint16_t *mask = nullptr;
    uint16_t *work = nullptr;
    int width = 0; // of the allocation; 0 while the set is empty
    int height = 0;
    MP_MaskBufferSet() = default;
    MP_MaskBufferSet(const MP_MaskBufferSet &) = delete;
    MP_MaskBufferSet &operator=(const MP_MaskBufferSet &) = delete;
    ~MP_MaskBufferSet();
    void release();
};
extern thread_local MP_MaskBufferSet MP_MaskBuffers;

// Makes the set hold at least w x h pixels, keeping a larger set as it is. With fill not
// 0 the whole mask plane becomes 65535. A width or height below 1 changes nothing.
void MP_UI_AllocMaskBuffers(int width, int height, int fill);
uint16_t *MP_UI_GetMaskOriginalBuffer();
uint16_t *MP_UI_GetMaskBuffer();
uint16_t *MP_UI_GetMaskWorkBuffer();
int MP_UI_GetMaskBufferWidth();
int MP_UI_GetMaskBufferHeight();
// Frees the set; without force it is kept while the engine is busy.
void MP_UI_ReleaseMaskBuffers(int force);

// ---- Scratch buffer: one block shared by operators and views, one user at a time.

// One scratch buffer per calling thread: the presets dock renders its previews on a
// thread of its own while the GUI thread writes files and undo points, and neither may
// free or move the block the other is working in.
struct MP_ScratchBufferRecord {
    void *data = nullptr;
    uint64_t size = 0; // capacity in bytes; 0 while data is null
    MP_ScratchBufferRecord() = default;
    MP_ScratchBufferRecord(const MP_ScratchBufferRecord &) = delete;
    MP_ScratchBufferRecord &operator=(const MP_ScratchBufferRecord &) = delete;
    ~MP_ScratchBufferRecord();
    void release();
};
extern thread_local MP_ScratchBufferRecord MP_ScratchBuffer;

// A block of at least bytes bytes with undefined content, valid until a larger request
// or MP_ClearBuffer; null for 0 bytes or when the memory cannot be had. Only grows.
void *MP_GetScratchBuffer(uint64_t bytes);
// Frees the scratch block unless the engine is busy.
void MP_ClearBuffer();

// ---- Transfer buffer: a mono16 mask (16 bits per pixel) or an RGB16 image (48) that
// the post-processing and exposure docks hand to the selective painter. Callers fill and
// read its fields directly; it is valid while data is set and width and height are > 0.

struct MP_TransferBufferRecord {
    uint16_t *data = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};
extern MP_TransferBufferRecord MP_TransferBuffer;

// Replaces the transfer block by one of w x (bitsPerPixel / 8) x h bytes; on failure the
// record stays empty.
void MP_UI_AllocTransferBuffer(int width, int height, int bitsPerPixel);
// Frees the transfer block and empties the record.
void MP_UI_ReleaseTransferBuffer();

// Plain channel average (r + g + b) / 3 of each RGB16 pixel into a mono16 plane.
void MP_UI_RGB16ToMono16Average(const uint16_t *src, uint16_t *dst, int width, int height);

// ---- Auto-adapt buffers: frees both unless the engine is busy.
void MP_ClearAutoAdaptBuffer();

// ---- Texture table: 1280 slots of 8-bit pixels that the texture library fills and the
// structure and effect operators sample. Indexes outside 0..1279 never touch the table.

constexpr int MP_TEXTURE_SLOTS = 1280;

struct MP_TextureSlot {
    uint8_t *pixels = nullptr; // width x height x channels bytes, rows top to bottom
    int width = -1;            // -1 while empty
    int height = -1;
    int channels = 0;        // samples per pixel
    int needed = 0;          // the texture library must load this slot
    int id = -1;             // the loader's kind of texture
    uint64_t generation = 0; // changes whenever the slot's block or its pixels change
};
extern MP_TextureSlot MP_TextureTable[MP_TEXTURE_SLOTS];

// Marks every slot empty and clears the needed flags, freeing any pixels still held.
void MP_UI_InitTextureTable();
void MP_UI_SetTextureNeeded(int index, int needed);
int MP_UI_GetTextureNeeded(int index);
// Frees the slot and gives it width x height x channels fresh bytes to fill through
// MP_UI_GetTextureData; on failure the slot stays empty.
void MP_UI_AllocTexture(int index, int width, int height, int channels, int id);
// Hands an already filled block (from std::malloc) to the slot, which owns it from now
// on; a different block the slot held before is freed.
void MP_UI_SetTexture(int index, int width, int height, uint8_t *pixels, int channels);
void MP_UI_FreeTexture(int index);
// Frees every slot's pixels; channels, needed flags and ids stay.
void MP_UI_FreeAllTextures();
uint8_t *MP_UI_GetTextureData(int index);
int MP_UI_GetTextureWidth(int index);
int MP_UI_GetTextureHeight(int index);
// A number that is new after every change of the slot (allocated, handed a block, freed,
// or written by an operator through MP_UI_TextureWritten) and never repeats: a loader that
// noted it after filling the slot knows the slot still holds what it put there.
uint64_t MP_UI_GetTextureGeneration(int index);
void MP_UI_TextureWritten(int index);
// The slot record, or null outside 0..1279.
const MP_TextureSlot *MP_UI_GetTextureSlot(int index);
// Bytes held by all textures together.
double MP_UI_GetTextureMemory();
