#pragma once
// The create-mask buffer of the mask operators: an RGB16 picture prepared from the
// current image once per key (width, height, kind) and reused while the user picks
// positions in it. The key says nothing about the image's content: a caller that changes
// the image under the same size releases the buffer first.
//
// One buffer per calling thread (like the scratch buffer): the pointer a thread holds is
// never freed or replaced by another thread's request.

#include <cstdint>

struct MP_CreateMaskBufferRecord {
    uint16_t *data = nullptr; // width x height x 3 values, from std::malloc
    int width = 0;            // the key; width 0 and height -1 when empty
    int height = -1;
    int kind = -1;
    MP_CreateMaskBufferRecord() = default;
    MP_CreateMaskBufferRecord(const MP_CreateMaskBufferRecord &) = delete;
    MP_CreateMaskBufferRecord &operator=(const MP_CreateMaskBufferRecord &) = delete;
    ~MP_CreateMaskBufferRecord();
    // Frees the block and empties the key, silently.
    void release();
};
extern thread_local MP_CreateMaskBufferRecord MP_CreateMaskBuffer;

// Kinds of the buffer.
constexpr int MP_CREATEMASK_PLAIN = 0;  // a copy of the image
constexpr int MP_CREATEMASK_COLOR = 1;  // per pixel the direction of the squared colour, length 65535
constexpr int MP_CREATEMASK_DETAIL = 2; // per channel the mean absolute difference to the 8 neighbours

// The buffer of kind `kind` for the image (width x height RGB16), built and box-blurred
// (kernel 2 below 3 megapixels, 4 below 18, else 6; two passes) unless the key matches
// the one held, in which case the held buffer is returned as it is. Null, with the key
// left empty, when the size is not positive, the image is missing, the kind is not 0..2 or
// the memory for the buffer or its blur cannot be had.
uint16_t *MP_UI_AllocCreateMaskBuffer(int width, int height, const uint16_t *image, int kind);

// Frees the buffer and empties its key.
void MP_UI_ReleaseCreateMaskBuffer();
