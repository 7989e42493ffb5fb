#pragma once
// The selective painter's local effects applied to an image: the calculation block that
// the painter fills (its layers, each with its own 16-bit mask) and the composite that
// writes every active layer into a destination image, in a fixed order.
//
// Three sizes meet here: the image size (out_width x out_height) of the unprocessed,
// source and destination images; the mask size (mask_width x mask_height) of every layer
// mask; and the size of a composite picture or texture, which belongs to the layer. An
// image pixel (x, y) reads every mask at the nearest mask pixel by truncation, through a
// column map and a row map built once per call; masks are never resampled.
//
// Every kind of layer has its step entry in the frame's table (tone and detail effects,
// colour filters and colorize layers, composite pictures, texture masks).

#include "core/task_queue.h"

#include <cstdint>

// Slots of the 15 standard effects.
enum class SPEffectType : int32_t {
    OriginalBlend = 0,
    Expose_Neg = 1,
    Expose = 2,
    ColorIntensity = 3,
    ColorIntensity_Neg = 4,
    ColorShift = 5,
    Sharpen = 6,
    Blur = 7,
    Details = 8,
    Details_Neg = 9,
    Contrast = 10,
    Contrast_Neg = 11,
    Redeyes = 12,
    Beauty = 13,
    EffectBlend = 14,
};

// Layer groups of a call (any combination; the pipeline passes all of them).
constexpr unsigned SP_CALC_EFFECTS = 1;
constexpr unsigned SP_CALC_COLORFILTER = 2;
constexpr unsigned SP_CALC_COMPOSITE = 4;
constexpr unsigned SP_CALC_TEXTURE = 8;
constexpr unsigned SP_CALC_COLORIZE = 16;
constexpr unsigned SP_CALC_ALL = 31;

// Texture numbers a texture mask may use (slots of the engine's texture table).
constexpr int32_t SP_TEXTURE_INDEX_LIMIT = 1280;

// The calculation block, in record order. Images are interleaved RGB16 (MP_RGB16 layout,
// rows packed); masks are 16-bit planes of mask size (0 no effect, 65535 full effect); a
// null mask is an absent layer. A layer runs when its mask is not null, its active flag is
// exactly 1 and its opacity (0..1) is above 0. The block owns nothing.
struct SPEffectParams {
    static constexpr int kEffectMasks = 15;
    static constexpr int kColorFilterMasks = 8;
    static constexpr int kColorizeMasks = 8;
    static constexpr int kCompositeMasks = 8;
    static constexpr int kTextureMasks = 16;

    // Centre of the area to recalculate, in mask pixels; either one negative: the whole image.
    int32_t brush_x;
    int32_t brush_y;
    // Half the side of the area is trunc(brush_scale x 707) mask pixels.
    float brush_scale;
    uint32_t out_width;
    uint32_t out_height;
    uint16_t *unprocessed; // the picture before any processing
    uint16_t *source;      // the processed picture the layers start from
    uint16_t *destination; // receives the result; may be the source itself
    uint32_t mask_width;
    uint32_t mask_height;

    // Standard effects, indexed by SPEffectType.
    uint16_t *effect_mask[kEffectMasks];
    int32_t effect_active[kEffectMasks];
    float effect_opacity[kEffectMasks];
    int32_t effect_smart[kEffectMasks]; // 0 plain variant, else smart variant

    // Colour filters at fixed hues.
    uint16_t *filter_mask[kColorFilterMasks];
    int32_t filter_active[kColorFilterMasks];
    float filter_opacity[kColorFilterMasks];

    // Colorize layers.
    uint16_t *colorize_mask[kColorizeMasks];
    int32_t colorize_active[kColorizeMasks];
    float colorize_opacity[kColorizeMasks];
    int32_t colorize_layer_fx[kColorizeMasks]; // below 1 direct tint
    float colorize_red[kColorizeMasks];        // tint colour 0..1
    float colorize_green[kColorizeMasks];
    float colorize_blue[kColorizeMasks];
    float colorize_luminance[kColorizeMasks];
    float colorize_brightness[kColorizeMasks]; // 0.5 neutral
    float colorize_contrast[kColorizeMasks];   // 0.5 neutral

    // Composite masks: an external picture (RGB16 of mask size) laid over the image.
    uint16_t *composite_mask[kCompositeMasks];
    uint16_t *composite_image[kCompositeMasks];
    int32_t composite_active[kCompositeMasks];
    float composite_opacity[kCompositeMasks];
    float composite_zoom[kCompositeMasks];     // 0.5..1.5
    float composite_scroll_h[kCompositeMasks]; // -1..1
    float composite_scroll_v[kCompositeMasks];
    int32_t composite_tiling[kCompositeMasks];
    float composite_luminance[kCompositeMasks];   // 0.1..1.9, 1 neutral
    float composite_contrast[kCompositeMasks];    // 0..1, 0.5 neutral
    float composite_saturation[kCompositeMasks];  // 0..1, 0.5 neutral
    float composite_temperature[kCompositeMasks]; // 0..1, 0.35 neutral
    int32_t composite_auto_aspect[kCompositeMasks];
    float composite_aspect[kCompositeMasks]; // 0.1..1.9, 1 neutral
    int32_t composite_width[kCompositeMasks]; // the picture's size as loaded
    int32_t composite_height[kCompositeMasks];
    int32_t composite_layer_fx[kCompositeMasks]; // below 1 direct

    // Texture masks: a texture of the engine's texture table, shaded and projected.
    uint16_t *texture_mask[kTextureMasks];
    int32_t texture_active[kTextureMasks];
    float texture_opacity[kTextureMasks];
    int32_t texture_index[kTextureMasks];   // 0..1279; -1 none
    int32_t texture_quality[kTextureMasks]; // 0..4
    float texture_unused[kTextureMasks];    // kept for the record's layout, read by no one
    float texture_scale[kTextureMasks];     // 1..20
    float texture_scale_h[kTextureMasks];   // -1..1, 0 neutral
    float texture_scale_v[kTextureMasks];
    float texture_perspective_h[kTextureMasks]; // -1..1, 0 none
    float texture_perspective_v[kTextureMasks];
    float texture_offset_h[kTextureMasks]; // -1..1
    float texture_offset_v[kTextureMasks];
    float texture_luminance[kTextureMasks]; // 0..2
    float texture_contrast[kTextureMasks];  // -1..1, 0 neutral
    float texture_gamma_r[kTextureMasks];   // 0..1, 0.5 neutral
    float texture_gamma_g[kTextureMasks];
    float texture_gamma_b[kTextureMasks];
    float texture_color_source[kTextureMasks]; // 0..1
    float texture_specularity[kTextureMasks];  // 1..256
    float texture_structure[kTextureMasks];    // 0..2
    float texture_distort_h[kTextureMasks];    // -1..1
    float texture_distort_v[kTextureMasks];
    int32_t texture_layer_fx[kTextureMasks]; // 0 or less direct
};

// Every field 0 or null, except the brush centre (-1, -1) and the texture numbers (-1):
// a layer nobody fills stays inactive and a texture mask without a texture is skipped.
void MP_ResetSPEffectParams(SPEffectParams *params);

// Applies the layers of the groups in `flags` to the block's destination image, over the
// brush area (or the whole image), in this order: Blur and EffectBlend; composite masks
// 0..7; texture masks 0..15; colour filters 0..7; colorize layers 0..7; the effects
// OriginalBlend, Redeyes, Beauty, Expose_Neg, Expose, Details, Details_Neg, ColorShift,
// ColorIntensity, ColorIntensity_Neg, Contrast, Contrast_Neg and Sharpen. When the
// destination is not the source, the area is first copied from the source; nothing
// outside the area is written. Runs on the calling thread; two calls must not overlap.
//
// Returns MP_SUCCESS; MP_ZEROPOINTER for a missing block or image (nothing written);
// MP_OUTOFMEMORY when a work buffer cannot be had (asked for only when a layer is to be
// applied), or for an image or mask side beyond 2^31 - 1 (nothing written); MP_ABORTED when the engine's abort flag is set at the start
// (nothing written) or during a step (the steps done so far, and the bands of the
// interrupted step that ran, stay in the destination). An empty image or mask, or an
// area that misses the mask, changes nothing and succeeds.
int MP_UI_CalcSPEffects(SPEffectParams *params, unsigned flags);

// ---- The frame's parts, for the layer steps and the tests.

// Layers whose active flag is exactly 1, over all five groups, whatever their masks,
// opacities or the call's flags.
int MP_CountSPActiveLayers(const SPEffectParams &params);

// The area a call works on: [mx0, mx1) x [my0, my1) in mask pixels, [x0, x1) x [y0, y1)
// in image pixels; empty when either side is.
struct MP_SPEffectsRegion {
    int32_t mx0, my0, mx1, my1;
    int32_t x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};
MP_SPEffectsRegion MP_CalcSPEffectsRegion(const SPEffectParams &params);

// map[i] = clamp(trunc(maskSize x i / imageSize), 0, maskSize - 1) for i < imageSize, in
// single precision; the column map and the row map of a call.
void MP_CalcSPEffectsMap(int32_t *map, int32_t imageSize, int32_t maskSize);

// The steps of a call in the order they run, each a layer that passes its conditions.
enum class SPLayerKind : int32_t { Effect, Composite, Texture, ColorFilter, Colorize };
struct MP_SPEffectsStep {
    SPLayerKind kind;
    int32_t index; // slot or layer
};
struct MP_SPEffectsPlan {
    int32_t count = 0;
    MP_SPEffectsStep steps[SPEffectParams::kEffectMasks + SPEffectParams::kColorFilterMasks +
                           SPEffectParams::kColorizeMasks + SPEffectParams::kCompositeMasks +
                           SPEffectParams::kTextureMasks];
};
MP_SPEffectsPlan MP_PlanSPEffects(const SPEffectParams &params, unsigned flags);

// The job record of a step's pixel pass; a step derives its own from it when it needs more.
struct MP_SPEffectsJob : MP_JobBlock {
    SPEffectParams *params = nullptr;
    int32_t index = 0; // slot or layer
    int32_t x0 = 0;    // columns x0 <= x < x1
    int32_t x1 = 0;
    const int32_t *columnMap = nullptr;
    const int32_t *rowMap = nullptr;
    uint16_t *scratch = nullptr;
    int32_t smartMode = 0;
};

// End row of band i (1..bands) of rows y0..y1: min(y1, trunc(i x (y1 - y0) / bands + y0))
// in single precision; the last band always ends at y1.
int MP_SPEffectsBandEnd(int i, int y0, int y1, int bands);

// The worker pattern of every step: rows y0..y1 of *task in 3 x thread-count bands, the
// non-empty ones queued with *task's job, then one wait.
void MP_MT_RunSPEffectsBands(MP_TaskFunc worker, TaskFuncParams *task, int y0, int y1);

// The entry forms of the layer steps; each processes destination pixels x0 <= x < x1,
// y0 <= y < y1 in place.
using MP_SPEffectEntry = void (*)(SPEffectParams *params, int slot, int x0, int y0, int x1, int y1,
                                  const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch,
                                  int32_t smartMode);
using MP_SPColorFilterEntry = void (*)(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1,
                                       const int32_t *columnMap, const int32_t *rowMap, float hue, float strength);
using MP_SPLayerEntry = void (*)(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1,
                                 const int32_t *columnMap, const int32_t *rowMap);
using MP_SPLayerTableEntry = void (*)(SPEffectParams *params, int layer);
// The texture masks' shared planes (luminance, blurred, then its gradient) in the
// scratch image, built once per call before the first texture mask.
using MP_SPTexturePlanesEntry = void (*)(SPEffectParams *params, uint16_t *scratch, int x0, int y0, int x1, int y1);
using MP_SPTextureEntry = void (*)(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1,
                                   const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch);
