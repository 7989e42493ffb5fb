/*
 * Applies the painter's layers to a finished picture in place, and separately feeds a run's stamp
 * with what that pass depends on. The stage points a copy of the painter's block at the picture
 * and at an unprocessed picture of equal size, then hands it to the effects calculation. The stamp
 * function plans with the same SP_CALC_ALL selection and hashes just the layers in that plan. The
 * two belong together: an input the stage starts to read must also enter the stamp, or a kept
 * result could match a run that differs.
 */
#include "selective_painter_stage.h"

#include "kernel_call.h"
#include "run_stamp.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/resample.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "masks/sp_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void PP_RunSelectivePainter(const SPEffectParams *painterBlock, uint16_t *image, int width, int height,
                            const uint16_t *seriesImage, int seriesWidth, int seriesHeight)
{
    if (!painterBlock || !image || width <= 0 || height <= 0)
        return;
    // Taken before the scaling, so that the logged time includes it.
    const double start = MP_GetTimeStamp();

    // The composite reads the unprocessed picture at the image's size.
    MP_WorkBuffer scaled;
    const uint16_t *unprocessed = seriesImage;
    if (seriesImage && (seriesWidth != width || seriesHeight != height)) {
        // Cleared first, so that a picture of the wrong size never reaches the calculation,
        // whichever way the scaling ends.
        unprocessed = nullptr;
        if (seriesWidth > 0 && seriesHeight > 0) {
            // Three samples a pixel: 6000 x 4000 takes 72 million samples, or 144 MB.
            scaled = MP_GetWorkBuffer<uint16_t>(size_t(width) * size_t(height) * 3);
            if (!scaled)
                PP_NoteRunFailure();
        }
        if (scaled) {
            MP_MT_ResampleRGB16(float(width), float(height), float(width), float(seriesWidth), float(seriesHeight),
                                0.0f, 0.0f, float(seriesWidth), float(seriesHeight), seriesImage,
                                scaled.as<uint16_t>());
            // The buffer is declared outside this branch because the block points into it until
            // the calculation returns.
            unprocessed = scaled.as<uint16_t>();
        }
    }

    // A shallow copy: its mask and image pointers still lead to the painter's own buffers.
    SPEffectParams block = *painterBlock;
    block.brush_x = -1;
    block.brush_y = -1;
    block.out_width = uint32_t(width);
    block.out_height = uint32_t(height);
    // The composite only reads the unprocessed picture.
    block.unprocessed = const_cast<uint16_t *>(unprocessed);
    block.source = image;
    block.destination = image;
    // A layer without its work buffer leaves the picture without that layer.
    if (MP_UI_CalcSPEffects(&block, SP_CALC_ALL) != MP_SUCCESS)
        PP_NoteRunFailure();

    if (MP_UI_GetLogOutput() != 0) {
        std::printf("%11.4f ms SelectivePainter()\n", MP_GetElapsedMs(start));
        std::fflush(stdout);
    }
}

void PP_FeedSelectivePainterStamp(PP_RunStamp &stamp, const SPEffectParams *painterBlock, const uint16_t *seriesImage,
                                  int seriesWidth, int seriesHeight)
{
    const MP_SPEffectsPlan plan = painterBlock ? MP_PlanSPEffects(*painterBlock, SP_CALC_ALL) : MP_SPEffectsPlan();
    // Goes in even when it is 0. The series image is then left out, so that a change to it does
    // not alter the stamp.
    stamp.value(plan.count);
    if (plan.count == 0)
        return;
    // The block's settings without its addresses, which say nothing of the pixels.
    SPEffectParams settings;
    // memcpy brings the padding bytes along, which an assignment need not do, and value() hashes
    // those too.
    std::memcpy(&settings, painterBlock, sizeof settings);
    // The stage sets its own brush position, so the painter's latest one must not tell two equal
    // runs apart.
    settings.brush_x = settings.brush_y = 0;
    settings.brush_scale = 0.0f;
    settings.out_width = settings.out_height = 0;
    settings.unprocessed = settings.source = settings.destination = nullptr;
    std::memset(settings.effect_mask, 0, sizeof settings.effect_mask);
    std::memset(settings.filter_mask, 0, sizeof settings.filter_mask);
    std::memset(settings.colorize_mask, 0, sizeof settings.colorize_mask);
    std::memset(settings.composite_mask, 0, sizeof settings.composite_mask);
    std::memset(settings.composite_image, 0, sizeof settings.composite_image);
    std::memset(settings.texture_mask, 0, sizeof settings.texture_mask);
    stamp.value(settings);

    // All masks share this size. At 1000 x 800 a mask is 1.6 MB (2 bytes a pixel) and a composite
    // image 4.8 MB (6 bytes a pixel).
    const size_t maskPixels = size_t(painterBlock->mask_width) * size_t(painterBlock->mask_height);
    for (int i = 0; i < plan.count; ++i) {
        const MP_SPEffectsStep &step = plan.steps[i];
        // The step goes in ahead of its pixels, so that the same mask under another kind or index
        // gives another stamp.
        stamp.value(step);
        const SPEffectParams &b = *painterBlock;
        switch (step.kind) {
        case SPLayerKind::Effect:
            stamp.pixels(b.effect_mask[step.index], maskPixels * 2);
            break;
        case SPLayerKind::ColorFilter:
            stamp.pixels(b.filter_mask[step.index], maskPixels * 2);
            break;
        case SPLayerKind::Colorize:
            stamp.pixels(b.colorize_mask[step.index], maskPixels * 2);
            break;
        case SPLayerKind::Composite:
            stamp.pixels(b.composite_mask[step.index], maskPixels * 2);
            stamp.pixels(b.composite_image[step.index], maskPixels * 6);
            break;
        case SPLayerKind::Texture:
            // The texture's pixels are in the stamp through its slot's generation.
            stamp.pixels(b.texture_mask[step.index], maskPixels * 2);
            break;
        }
    }
    // The pixel bytes alone would not tell 600 x 400 from 400 x 600.
    const int sizes[2] = {seriesWidth, seriesHeight};
    stamp.value(sizes);
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // byte counts.
    stamp.pixels(seriesImage,
                 seriesImage ? size_t(std::max(0, seriesWidth)) * size_t(std::max(0, seriesHeight)) * 6 : 0);
}
