#pragma once
// The create-mask buffer of the mask operators: an RGB16 picture prepared from the
// current image once per key (width, height, kind) and reused while the user picks
// positions in it.

#include <cstdint>

struct MP_CreateMaskBufferRecord {
    uint16_t *data = nullptr; // width x height x 3 values
    int width = 0;            // the key; width 0 and height -1 when empty
    int height = -1;
    int kind = -1;
};
extern MP_CreateMaskBufferRecord MP_CreateMaskBuffer;

// Frees the buffer and empties its key.
void MP_UI_ReleaseCreateMaskBuffer();
