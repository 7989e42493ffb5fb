#pragma once
// Texture masks of the selective painter's local effects: a texture of the engine's
// texture table (8-bit RGB) laid over the image through a painted mask. The texture is
// projected with scale, stretch, offset and a two-axis perspective, displaced by the
// image's own blurred luminance, tiled without seams, supersampled, toned by contrast and
// three channel curves and lit by a Phong-style highlight whose surface normal combines
// the image's relief (the gradient plane) and the texture's own relief (its UV map).
//
// The luminance and gradient planes live in the composite's scratch image (w x h x 3
// values): the luminance plane in the first w x h values, the gradient plane (pairs of
// horizontal and vertical slope, 32768 flat) behind it. They are built once per call for
// all texture masks. The Phong table, the curves, the UV map and the perspective weights
// belong to one layer run and are kept per run, so two calculations share nothing.

#include "core/work_buffers.h"
#include "masks/sp_effects.h"

#include <cstdint>

// The four 65536-entry tables of one texture mask: the shade by normal tilt (1.5 flat,
// toward 0.5 tilted) and the red, green and blue texture curves.
struct MP_SPPhongTables {
    static constexpr int kEntries = 65536;
    float phong[kEntries];
    float red[kEntries];
    float green[kEntries];
    float blue[kEntries];
};

// The gradient plane behind the luminance plane, over the rectangle grown by radius and
// clipped to the image, neighbours wrapping around the image; slopes are scaled by scale
// (the mask's coarseness) and stored with 32768 added.
void MP_CalcGradientFromLuminanceMap(SPEffectParams *params, uint16_t *scratch, int x0, int y0, int x1, int y1,
                                     int radius, float scale);

// The texture mask's Phong table and curves from its specularity and gammas.
void MP_CalcSPPhongTable(const SPEffectParams *params, int layer, MP_SPPhongTables *tables);

// The UV map of the layer's texture, tw x th x 3 bytes: horizontal relief (128 flat),
// grey, vertical relief. Empty when the buffer cannot be had or the slot holds no RGB
// texture.
MP_WorkBuffer MP_CalcSPUVMap(const SPEffectParams *params, int layer);

// The perspective weights of the columns (w values) and rows (h values); one column and
// one row weight never add up to more than 1.
void MP_CalcSPTexturePerspective(float *columnWeights, float *rowWeights, int w, int h, const SPEffectParams *params,
                                 int layer);

// Applies texture mask `layer` to destination pixels x0 <= x < x1, y0 <= y < y1 in place,
// with the planes in scratch, the layer's UV map and tables. Changes nothing when the
// slot holds no RGB texture, the UV map is missing or the weights cannot be had.
void MP_CalcSPTextureMask(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1, int w, int h,
                          const int32_t *columnMap, const int32_t *rowMap, const uint16_t *scratch,
                          const uint8_t *uvMap, const MP_SPPhongTables *tables);

// The composite's entries: the shared planes, once per call before the first texture
// mask, and one texture mask (its tables, its UV map, then the layer), with their timing
// lines.
void MP_CalcSPTexturePlanes(SPEffectParams *params, uint16_t *scratch, int x0, int y0, int x1, int y1);
void MP_CalcSPEffects_TextureMask(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1,
                                  const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch);
