#pragma once
// The selective painter's brush: a stamp computed anew at every pointer position from the
// image under it, so that the brush stops at edges, and the ways it changes a mask.
//
// The stamp is a 1414 x 1414 plane of weights (0..65535); its centre (707, 707) lies over
// the brush position, so stamp pixel (sx, sy) of a stamp at (x, y) covers image pixel
// (x + sx - 707, y + sy - 707). The largest brush radius is 705 pixels.
//
// The stamp and the planes it is computed in belong to the calling thread: the painter
// computes the stamp and then applies it on the same thread, and a second thread has
// stamps of its own. None of these routines prints anything.

#include <cstdint>

constexpr int MP_SPBRUSH_SIZE = 1414;
constexpr int MP_SPBRUSH_CENTER = 707;

// Brush types.
constexpr int MP_SPBRUSH_RAYCAST = 1;    // rays from the centre lose energy at edges
constexpr int MP_SPBRUSH_REGIONGROW = 2; // the region around the centre grows up to edges

// Computes the stamp for the brush at image position (x, y) over the RGB16 image
// (width x height). s size (diameter / 1414), o opacity, e edge detect, f softness, each
// held to 0..1 (a NaN counting as 0). Another brush type leaves the stamp's footprint as
// it was. Nothing is done for a missing image, an empty size, when the brush planes cannot
// be had or while the engine's cancel flag is set; a cancel during the computation stops
// it between steps and leaves a stamp that the next computation replaces.
void MP_CalcSPBrushShape(int brushType, int x, int y, int width, int height, const uint16_t *image, float s, float o,
                         float e, float f);

// The calling thread's stamp (MP_SPBRUSH_SIZE^2 values, all 0 before the first
// computation); null only when its memory cannot be had.
const uint16_t *MP_GetSPBrushShapeBuffer();

// A number that changes whenever the calling thread's stamp may have changed (0 before the
// first computation): a caller that drew the stamp may keep its drawing while it stays.
uint64_t MP_GetSPBrushShapeGeneration();

// The part of the calling thread's stamp that may hold weights: rows *top .. *bottom - 1
// and columns *left .. *right - 1 of the plane (all 0, an empty part, before the first
// computation); every weight outside it is 0.
void MP_GetSPBrushShapeBox(int *top, int *bottom, int *left, int *right);

// x scaled down for images below 24 megapixels: x * clamp(sqrt(width * height / 24e6), 0, 1).
float MP_CalcSPResolutionFactor(float x, int width, int height);

// Moves the mask pixels under the stamp at (x, y) toward `target`: with direction +1 only
// those below it, with -1 only those above it, any other direction changes nothing. Each of
// two passes takes a pixel (stamp >> 3) / 16384 of the way, so a full-weight pixel moves
// about three quarters of the way per call. Nothing for a missing mask.
void MP_ApplySPBrushStamp(int x, int y, int width, int height, uint16_t *mask, uint16_t target, int direction);

// The paint modes: add (toward 65535), subtract (toward 0), and the same up or down to a
// level (0..65535, held there).
void MP_UI_SPPaintAdd(int x, int y, int width, int height, uint16_t *mask);
void MP_UI_SPPaintSub(int x, int y, int width, int height, uint16_t *mask);
void MP_UI_SPPaintAddClip(int x, int y, int width, int height, uint16_t *mask, int level);
void MP_UI_SPPaintSubClip(int x, int y, int width, int height, uint16_t *mask, int level);

// Softens the mask under the stamp at (x, y): each pixel whose stamp weight u exceeds 7
// moves (u >> 3) / 16384 of the way toward the mean of its window (radius 4 below 8
// megapixels, 5 below 33, else 6), in one pass. Nothing for a missing mask or an empty
// size, or when the scratch plane cannot be had.
void MP_ApplySPBrushSmooth(int x, int y, int width, int height, uint16_t *mask);
