#include "masks/create_mask_buffer.h"

#include "core/engine_state.h"

#include <cstdio>
#include <cstdlib>

MP_CreateMaskBufferRecord MP_CreateMaskBuffer;

void MP_UI_ReleaseCreateMaskBuffer()
{
    std::free(MP_CreateMaskBuffer.data);
    MP_CreateMaskBuffer = MP_CreateMaskBufferRecord{};
    if (MP_UI_GetLogOutput() == 1)
        std::printf("MP ---> MP_UI_ReleaseCreateMaskBuffer \r\n");
}
