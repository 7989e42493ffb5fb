#include "selective_painter_stage.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/resample.h"
#include "core/work_buffers.h"
#include "masks/sp_effects.h"

#include <cstdio>

void PP_RunSelectivePainter(const SPEffectParams *painterBlock, uint16_t *image, int width, int height,
                            const uint16_t *seriesImage, int seriesWidth, int seriesHeight)
{
    if (!painterBlock || !image || width <= 0 || height <= 0)
        return;
    const double start = MP_GetTimeStamp();

    // The composite reads the unprocessed picture at the image's size.
    MP_WorkBuffer scaled;
    const uint16_t *unprocessed = seriesImage;
    if (seriesImage && (seriesWidth != width || seriesHeight != height)) {
        unprocessed = nullptr;
        if (seriesWidth > 0 && seriesHeight > 0)
            scaled = MP_GetWorkBuffer<uint16_t>(size_t(width) * size_t(height) * 3);
        if (scaled) {
            MP_MT_ResampleRGB16(float(width), float(height), float(width), float(seriesWidth), float(seriesHeight),
                                0.0f, 0.0f, float(seriesWidth), float(seriesHeight), seriesImage,
                                scaled.as<uint16_t>());
            unprocessed = scaled.as<uint16_t>();
        }
    }

    SPEffectParams block = *painterBlock;
    block.brush_x = -1;
    block.brush_y = -1;
    block.out_width = uint32_t(width);
    block.out_height = uint32_t(height);
    // The composite only reads the unprocessed picture.
    block.unprocessed = const_cast<uint16_t *>(unprocessed);
    block.source = image;
    block.destination = image;
    MP_UI_CalcSPEffects(&block, SP_CALC_ALL);

    if (MP_UI_GetLogOutput() != 0) {
        std::printf("%11.4f ms SelectivePainter()\n", MP_GetElapsedMs(start));
        std::fflush(stdout);
    }
}
