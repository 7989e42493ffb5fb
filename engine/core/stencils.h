#pragma once
// Stencils: small defects (dust, spots) are covered by copying a disk of the image (the
// source) softly onto another disk (the destination). The stencil painter edits a table
// of them, the pipeline applies it to every result, and the texture creation uses the
// search and the copy to match texture edges.
//
// Positions are relative to the image width and height (0..1), radii relative to the
// smaller image side. Images are interleaved RGB16, rows packed.

#include <atomic>
#include <cstdint>

constexpr int MP_MAX_STENCILS = 500;

// The stencil painter's table as it hands it out: a count and five arrays, in this order.
struct MP_StencilTable {
    int32_t count = 0;
    float dstX[MP_MAX_STENCILS] = {};
    float dstY[MP_MAX_STENCILS] = {};
    float srcX[MP_MAX_STENCILS] = {};
    float srcY[MP_MAX_STENCILS] = {};
    float radius[MP_MAX_STENCILS] = {};
};
static_assert(sizeof(MP_StencilTable) == 4 + 5 * 4 * MP_MAX_STENCILS);

// Chooses a source centre for stencil `index` whose surroundings best match those of its
// destination disk. The comparison runs on rings of sample points around both centres
// (settings of MP_UI_SetStencilMatchQuality); no candidate lies where its disk would
// overlap any destination disk of the table, the searched one included. Below scale 1
// the image is shrunk first (to at least 10 % of its pixels at scale 0).
// Returns 0 with the source in *outX, *outY (relative); -1 when the working memory cannot
// be had (outputs -1, -1); -2 when an array, an output or the image is missing or index
// lies outside the table (outputs untouched); -3 when the destination lies outside
// [0, 1] (outputs -1, -1) or no candidate exists (outputs negative).
int MP_StencilFindBestMatch(float scale, int count, int index, const float *dstX, const float *dstY,
                            const float *radius, int width, int height, const uint16_t *image, float *outX,
                            float *outY);

// What another thread sees of a running search, and how it stops one: the rows of
// candidates searched so far out of all of them (both 0 until the search has set up), and
// a request to stop, which the search honours between rows.
struct MP_StencilSearchControl {
    std::atomic<bool> cancel{false};
    std::atomic<int> rowsDone{0};
    std::atomic<int> rowsTotal{0};
};

// MP_StencilFindBestMatch watched and stoppable through `control` (null: neither). A
// search stopped by its cancel returns -4 with the outputs -1, -1.
int MP_StencilFindBestMatchControlled(MP_StencilSearchControl *control, float scale, int count, int index,
                                      const float *dstX, const float *dstY, const float *radius, int width, int height,
                                      const uint16_t *image, float *outX, float *outY);

// A search keeps what it made of the picture (colour directions, the shrunk image) and its
// answer for the next search of the same, unchanged picture (same pointer, size and pixels);
// this frees them, for when no search follows.
void MP_StencilReleaseSearchPlanes();

// Copies every stencil whose four positions lie in [0, 1] from `source` onto
// `destination`, in table order, with the weight 1 - (r^2 / R^2)^2 in 12-bit steps. The
// images may be one buffer: a pixel written by an earlier pixel or stencil is then read
// in its new state. Missing arrays or images do nothing; the count is capped at the
// table size.
void MP_ApplyStencils(int count, const float *dstX, const float *dstY, const float *radius, const float *srcX,
                      const float *srcY, int width, int height, uint16_t *destination, const uint16_t *source);

// The painter's "variation" view: a relief of local grey differences, shaped by a power
// curve and blended over the image (strength 0 keeps 11/256 of the image, strength 1
// shows the relief alone), then stretched to the full range by the automatic black and
// white point. Source and destination may be one buffer.
void MP_CalcStencilVariation(float strength, int width, int height, const uint16_t *source, uint16_t *destination);
