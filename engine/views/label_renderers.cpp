/*
 * Draws an image letterboxed into a label in three ways: with a crop rectangle, with a geometry
 * overlay, or as a texture thumbnail. Each drawing entry lets placeImage reset the shared job
 * record, compute the image rectangle and paint the background, then adds its own fields and hands
 * a row function to MP_MT_RunViewBands. The workers only read the record and write the pixels of
 * their own rows inside the image rectangle. Since there is one record for all three entries, a
 * second picture must not start before the bands of the first have ended.
 */
#include "views/label_renderers.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/geometry_sets.h"
#include "core/params.h"
#include "core/samplers.h"
#include "views/letterbox.h"
#include "views/view_jobs.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

// What the band workers of this file read; filled by the entry before the split.
struct LabelJob {
    uint32_t *dst = nullptr;
    int labelWidth = 0;
    // Image rectangle in label pixels, right and bottom exclusive. All 0 when there is no
    // placement.
    int left = 0, top = 0, right = 0, bottom = 0;
    int imageWidth = 0, imageHeight = 0;
    // Three 16-bit values a pixel, rows packed. textureRows reads this only when image8 is null.
    const uint16_t *image = nullptr;
    const uint8_t *image8 = nullptr; // 3-channel texture slots
    // crop rectangle in label pixels, exclusive on every side
    int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    // geometry overlay: 0 off, 1 on without a prepared shape, 2 with shapes
    int overlay = 0;
    int strength = 0; // 0..256
    const MP_Params *params = nullptr;
    int textureId = 0;
};

// File-wide because the row functions get only a row range from their task and look here for
// everything else. It keeps the last picture's pointers until the next entry resets it.
LabelJob g_labelJob;

// The components must already lie in 0..255: they are not masked, so a larger or negative one
// would spill into the neighbouring channels.
uint32_t labelRenderersOpaque(int red, int green, int blue)
{
    return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

uint32_t labelRenderersOpaqueGrey(int grey)
{
    return labelRenderersOpaque(grey, grey, grey);
}

// The product is formed in size_t, so a large label cannot overflow int.
uint32_t *labelRow(const LabelJob &job, int y)
{
    return job.dst + size_t(y) * size_t(job.labelWidth);
}

// Round half away from zero.
int roundAway(float v)
{
    return v >= 0.0f ? int(v + 0.5f) : int(v - 0.5f);
}

// Places the image and paints the label outside it (or all of it) with the labelRenderersOpaque view
// background. False when there is nothing to place.
bool placeImage(LabelJob &job, uint32_t *dst, int labelWidth, int labelHeight, int imageWidth, int imageHeight,
                bool fillAll)
{
    // Clears what the previous picture left, such as image8 or overlay, which the row functions
    // branch on. Callers must therefore set their own fields after this call.
    job = LabelJob{};
    job.dst = dst;
    job.labelWidth = labelWidth;
    job.imageWidth = imageWidth;
    job.imageHeight = imageHeight;
    MP_UI_CalcLabelImageRectPixels(labelWidth, labelHeight, imageWidth, imageHeight, &job.left, &job.top, &job.right,
                                   &job.bottom);
    const uint32_t background = 0xFF000000u | uint32_t(MP_UI_GetBackgroundColor());
    for (int y = 0; y < std::max(labelHeight, 0); ++y) {
        uint32_t *row = labelRow(job, y);
        // Without a placement top and bottom are both 0, so this branch paints the whole label.
        if (fillAll || y < job.top || y >= job.bottom) {
            std::fill_n(row, labelWidth, background);
        } else {
            // Only the margins are painted here; the pixels between left and right are left for
            // the workers.
            std::fill(row, row + job.left, background);
            std::fill(row + job.right, row + labelWidth, background);
        }
    }
    // Also false when a thin image truncates to nothing: 1 x 1000 in a 10 x 10 label gets a width
    // of int(0.01) = 0.
    return job.right > job.left && job.bottom > job.top;
}

// Nearest sampling: each label pixel takes one source pixel, in colour inside the crop rectangle
// and as dimmed grey outside it.
void cropRows(TaskFuncParams task)
{
    const LabelJob &job = g_labelJob;
    const float w = float(job.right - job.left), h = float(job.bottom - job.top);
    for (int y = task.firstRow; y < task.endRow; ++y) {
        // The min guards against float rounding that lands exactly on imageHeight; the columns
        // below do the same.
        const int sy = std::min(int(float(y - job.top) / h * float(job.imageHeight)), job.imageHeight - 1);
        const uint16_t *source = job.image + size_t(sy) * size_t(job.imageWidth) * 3;
        // Both comparisons are strict, as the crop edges themselves lie outside the coloured area.
        const bool rowInside = job.cropTop < y && y < job.cropBottom;
        uint32_t *row = labelRow(job, y);
        for (int x = job.left; x < job.right; ++x) {
            const int sx = std::min(int(float(x - job.left) / w * float(job.imageWidth)), job.imageWidth - 1);
            const uint16_t *px = source + size_t(sx) * 3;
            const int r = px[0] >> 8, g = px[1] >> 8, b = px[2] >> 8;
            if (rowInside && job.cropLeft < x && x < job.cropRight)
                row[x] = labelRenderersOpaque(r, g, b);
            else
                row[x] = labelRenderersOpaqueGrey((((r + b + 2 * g) >> 2) + 32) >> 1);
        }
    }
}

// Samples the image bilinearly, then brings the 16-bit channels down to bytes according to the
// overlay mode.
void labelRenderersGeometryRows(TaskFuncParams task)
{
    const LabelJob &job = g_labelJob;
    const int w = job.right - job.left, h = job.bottom - job.top;
    // Dividing by w + 1 keeps the last sample position, (w - 1) * imageWidth / (w + 1), below
    // imageWidth.
    const float scaleX = float(job.imageWidth) / float(w + 1), scaleY = float(job.imageHeight) / float(h + 1);
    // keep and strength add up to 256, so the blend below is a weighted mean with 8 fraction bits.
    const int keep = 256 - job.strength;
    const MP_GeometryTables *geometry = MP_CalcGeometryTables();
    for (int y = task.firstRow; y < task.endRow; ++y) {
        uint32_t *row = labelRow(job, y);
        const float sy = float(y - job.top) * scaleY;
        for (int x = job.left; x < job.right; ++x) {
            int c[3];
            MP_tex2D16intBilinearInt(float(x - job.left) * scaleX, sy, job.imageWidth, job.imageHeight, job.image,
                                     &c[0], &c[1], &c[2]);
            if (job.overlay == 0) {
                for (int &v : c)
                    v >>= 8;
            } else if (job.overlay == 1) {
                // A shift of 17 is 8 bits for the weight, 8 for 16 to 8 bits and 1 for halving:
                // 256 * 65535 >> 17 = 127.
                for (int &v : c)
                    v = (keep * v) >> 17;
            } else {
                // The position is relative to the image rectangle, whose size
                // MP_PrepareGeometrySets was given.
                const float o = MP_calcGeometryMethodOpacity(geometry, x - job.left, y - job.top, job.params);
                const int m = int(o * 65535.0f);
                // At strength 128 a black pixel under opacity 1 becomes 128 * 65535 >> 17 = 63.
                for (int &v : c)
                    v = (keep * v + job.strength * m) >> 17;
            }
            row[x] = labelRenderersOpaque(c[0], c[1], c[2]);
        }
    }
}

// Draws the thumbnail by textureId. Results of the 8-bit and the 16-bit samplers are treated
// alike, as values in a 16-bit range.
void textureRows(TaskFuncParams task)
{
    const LabelJob &job = g_labelJob;
    const int w = job.right - job.left, h = job.bottom - job.top;
    const float scaleX = float(job.imageWidth) / float(w + 1), scaleY = float(job.imageHeight) / float(h + 1);
    const int tw = job.imageWidth, th = job.imageHeight;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        uint32_t *row = labelRow(job, y);
        const float sy = float(y - job.top) * scaleY;
        for (int x = job.left; x < job.right; ++x) {
            const float sx = float(x - job.left) * scaleX;
            int r = 0, g = 0, b = 0;
            switch (job.textureId) {
            case 0:
                g = job.image8 ? MP_tex2D8intBilinearGInt(sx, sy, tw, th, job.image8)
                               : MP_tex2D16intBilinearGInt(sx, sy, tw, th, job.image);
                row[x] = labelRenderersOpaqueGrey(g >> 8);
                break;
            case 1:
            case 2:
            case 3:
                if (job.image8)
                    MP_tex2D8intClip(sx, sy, tw, th, job.image8, &r, &g, &b);
                else
                    MP_tex2D16intClip(sx, sy, tw, th, job.image, &r, &g, &b);
                if (job.textureId == 1) {
                    // Bit 3 of x ^ y flips every 8 pixels in either direction: (8, 0) gives 0x4F,
                    // (0, 0) and (8, 8) give 0x2F. The pattern is tied to the label's corner, not
                    // to the image's.
                    if (r >= 0xFF00 && g == 0 && b >= 0xFF00)
                        row[x] = labelRenderersOpaqueGrey((((x ^ y) >> 3) & 1) ? 0x4F : 0x2F);
                    else
                        row[x] = labelRenderersOpaque(r >> 8, g >> 8, b >> 8);
                } else if (job.textureId == 2) {
                    // Squeezes the range around the middle: 0 gives 0x7FFF >> 9 = 63 and 65535
                    // gives 98302 >> 9 = 191.
                    row[x] = labelRenderersOpaque((r + 0x7FFF) >> 9, (g + 0x7FFF) >> 9, (b + 0x7FFF) >> 9);
                } else {
                    // The sum of two 16-bit values needs 9 bits of shift, one for the mean and
                    // eight for the byte.
                    row[x] = labelRenderersOpaqueGrey((r + g) >> 9);
                }
                break;
            default:
                // The id is the same for the whole picture, so the band can stop at its first
                // pixel.
                return;
            }
        }
    }
}

} // namespace

int MP_UI_RenderCropLabel(int labelWidth, int labelHeight, uint32_t *dst, int imageWidth, int imageHeight,
                          const uint16_t *image, float cropLeft, float cropTop, float cropRight, float cropBottom,
                          float *outLeft, float *outTop, float *outRight, float *outBottom)
{
    float *outputs[4] = {outLeft, outTop, outRight, outBottom};
    if (!dst || !image) {
        for (float *out : outputs)
            if (out)
                *out = -1.0f;
        return 0;
    }
    // outBottom is not part of the test; it is filled when given but does not decide the mode.
    const bool query = outLeft && outTop && outRight;
    LabelJob &job = g_labelJob;
    bool placed = false;
    if (query) {
        // The query needs just the rectangle, so dst is not touched and placed stays false.
        job = LabelJob{};
        MP_UI_CalcLabelImageRectPixels(labelWidth, labelHeight, imageWidth, imageHeight, &job.left, &job.top,
                                       &job.right, &job.bottom);
    } else {
        placed = placeImage(job, dst, labelWidth, labelHeight, imageWidth, imageHeight, true);
    }
    if (placed) {
        const int w = job.right - job.left, h = job.bottom - job.top;
        job.image = image;
        // Fractions are scaled by w - 1, so 1.0 names the last column. From 0.5 on, the left and
        // top edges move out by one pixel, and up to 0.5 so do the right and bottom ones. With w =
        // 101 and both sides at 0.5 the edges are 49 and 51, and column 50 still shows in colour.
        job.cropLeft = job.left + roundAway(float(w - 1) * cropLeft) - (cropLeft >= 0.5f ? 1 : 0);
        job.cropTop = job.top + roundAway(float(h - 1) * cropTop) - (cropTop >= 0.5f ? 1 : 0);
        job.cropRight = job.left + roundAway(float(w - 1) * cropRight) + (cropRight <= 0.5f ? 1 : 0);
        job.cropBottom = job.top + roundAway(float(h - 1) * cropBottom) + (cropBottom <= 0.5f ? 1 : 0);
        MP_MT_RunViewBands(cropRows, job.top, job.bottom, MP_UI_GetThreadCount());
    }
    const float edges[4] = {float(job.left), float(job.top), float(job.right), float(job.bottom)};
    const float extents[4] = {float(labelWidth), float(labelHeight), float(labelWidth), float(labelHeight)};
    // A label side of 0 or less yields 0 instead of a division by zero.
    for (int i = 0; i < 4; ++i)
        if (outputs[i])
            *outputs[i] = extents[i] > 0.0f ? edges[i] / extents[i] : 0.0f;
    return 1;
}

int MP_UI_RenderGeometryLabel(int labelWidth, int labelHeight, uint32_t *dst, int imageWidth, int imageHeight,
                              const uint16_t *image, const float *geometryValues, int geometryCount, float strength)
{
    if (MP_UI_GetPostProcessingBusy() || !dst || !image)
        return 0;
    LabelJob &job = g_labelJob;
    if (!placeImage(job, dst, labelWidth, labelHeight, imageWidth, imageHeight, false))
        return 1;
    job.image = image;
    // A zeroed record of its own (value-initialised), so that no operator's record is touched.
    const auto params = std::make_unique<MP_Params>();
    // The copy is capped at MP_MAX_PARAMETERSETS floats, the rest of a longer input being ignored;
    // values not supplied stay zero.
    if (geometryValues && geometryCount > 0)
        std::memcpy(params->p[0], geometryValues,
                    sizeof(float) * size_t(std::min(geometryCount, MP_MAX_PARAMETERSETS)));
    if (geometryValues) {
        // Has to run before the bands start, since it sets geometry_needed and the workers then
        // evaluate the shapes from this record.
        MP_PrepareGeometrySets(job.right - job.left, job.bottom - job.top, 0, params.get());
        job.overlay = params->geometry_needed ? 2 : 1;
    }
    // The record belongs to this call, so the bands must have finished before it returns.
    job.params = params.get();
    // Clamped first, so the weight stays within 0..256 and keep cannot become negative: 0.5 gives
    // 128.
    job.strength = int(std::min(std::max(strength, 0.0f), 1.0f) * 256.0f);
    MP_MT_RunViewBands(labelRenderersGeometryRows, job.top, job.bottom, MP_UI_GetThreadCount());
    return 1;
}

int MP_UI_RenderTextureThumbnail(int labelWidth, int labelHeight, uint32_t *dst, int slotIndex)
{
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(slotIndex);
    if (!dst || !slot || !slot->pixels || slot->width < 1 || slot->height < 1)
        return 0;
    // Fewer than six bytes a pixel cannot hold 16-bit RGB: reading them so would run past
    // the slot's block.
    if (slot->channels != 3 && slot->channels < 6)
        return 0;
    LabelJob &job = g_labelJob;
    if (!placeImage(job, dst, labelWidth, labelHeight, slot->width, slot->height, false))
        return 1;
    // Exactly one of the two pointers is set, and textureRows picks its sampler by which one is
    // not null.
    if (slot->channels == 3)
        job.image8 = slot->pixels;
    else
        job.image = reinterpret_cast<const uint16_t *>(slot->pixels);
    job.textureId = slot->id;
    MP_MT_RunViewBands(textureRows, job.top, job.bottom, MP_UI_GetThreadCount());
    return 1;
}
