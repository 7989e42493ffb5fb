#pragma once
// Seam arithmetic of the painter's textures: a texture tiles without visible seams once
// its left edge continues into its right edge and its top edge into its bottom edge.
// Images are interleaved RGB16, rows packed, rows top-down. Blends take 14-bit integer
// weights per channel (16384 is the whole first image).

#include <cstdint>

// Cyclic shift: destination[(y + dy) mod height][(x + dx) mod width] = source[y][x].
// A shift by half the size twice is the identity, so shifting back uses the same call.
// Source and destination must be different buffers; missing buffers or an empty size do
// nothing.
void MP_TextureShift(int width, int height, const uint16_t *source, uint16_t *destination, int dx, int dy);

// The 14-bit weight of index i (0 .. size - 1) of the mirrored blend: 8192 at the edge,
// rising as the square root of the distance from it to 16384 at the middle (size / 2).
int32_t MP_TextureMirrorWeight(int i, int size);

// The mirrored blend along the rows, from source into destination:
//   destination[y][x] = (source[y][x] W(x) + source[y][width - 1 - x] (16384 - W(x))) >> 14.
// The middle column stays as it is; column 0 becomes the average of both edges.
void MP_TextureMirrorRows(int width, int height, const uint16_t *source, uint16_t *destination);
// The same along the columns with W(y) and the mirrored row height - 1 - y.
void MP_TextureMirrorColumns(int width, int height, const uint16_t *source, uint16_t *destination);

// The radial blend of a square image with its copy shifted by half the side:
//   image = (image W + shifted (16384 - W)) >> 14,
// W = trunc(base^exponent x 16384), base 1 inside half the radius, falling linearly to 0
// at the radius (half the side) and 0 beyond, exponent 1.5 on the diagonals down to 0.15
// on the axes. The centre disc keeps the image, the border takes the shifted one.
void MP_TextureRadialBlend(int side, uint16_t *image, const uint16_t *shifted);

// The stencils that cover the two seam lines of an image shifted by half its size, as
// relative centres and radii: c = min(100, trunc(0.75 / radius)) pairs, stencil 2k on the
// vertical seam at (0.5 + v, w), stencil 2k + 1 on the horizontal one at (w, 0.5 - v),
// w running from 0.8 radius to 1 - 0.8 radius and v swaying to either side, most in the
// middle. Writes at most `capacity` stencils and returns how many it wrote; 0 for a
// radius that is not above 0.
int MP_TextureSeamStencils(float radius, float *x, float *y, float *r, int capacity);

// The blend of a created texture from its anchors: adds value x scale of every 8-bit
// channel of `pixels` (width x height x 3 bytes) to the float sums of the same layout.
void MP_TextureBlendAdd(int width, int height, const uint8_t *pixels, float scale, float *sums);
// Stores trunc(sum / weight x 65535) of every sum as 16 bits (held to 0..65535); weight
// must be above 0, or nothing is written.
void MP_TextureBlendStore(int width, int height, const float *sums, float weight, uint16_t *destination);

// Edge matching of a square texture (side >= 2), in place in `image`, with `work` (the
// same size) as scratch: 0 none, 1 the mirrored blend of rows then columns, 2 the radial
// blend with the image shifted by half the side, 3 stencils: the image shifted by half
// the side has discs of radius `radius` (relative to the side) along both seam lines
// copied from the best matching places (MP_StencilFindBestMatch at match quality 100,
// MP_ApplyStencils), then the middles of the top and bottom and of the left and right
// edges get one disc each the same way. Progress goes to the running operator's window
// as fractions of the whole texture creation (0.5 to 0.8). Other methods, missing
// buffers or a smaller side change nothing.
void MP_TextureMatchEdges(int method, int side, uint16_t *image, uint16_t *work, float radius);
