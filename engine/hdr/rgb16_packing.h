#pragma once
// Rearranging an exposure's RGB16 image in place before it is compressed for undo points
// and projects, so that the compressor finds more to squeeze, and back after reading.
//
// The mode word is a set of filters, applied in the order 2, 1, 4, 8 and undone in the
// order 8, 4, 1, 2:
//   1  byte planes: the low bytes of R, G, B, then the high bytes, each as a plane (exact);
//   2  row differences: each sample after the first of its row as the difference of its
//      upper 15 bits to its left neighbour's (every sample after the first of a row gets
//      the lowest bit of the row's first sample back);
//   4  blockwise DCT: the channels as three planes, every full 8 x 8 block of a plane
//      replaced by its coefficients (rounded, so not exact);
//   8  as 4, with each plane's coefficients stored position by position (all blocks' first
//      coefficient, then all second ones in zig-zag order, ...), then the plain samples of
//      the right and the bottom strip outside the full blocks.
//  16  exact: bit 2 keeps the full difference (modulo 65536), so that every mode of bits
//      1, 2 and 16 gives back bit for bit what it packed; bits 4 and 8 have no exact form
//      and are refused with it.
// The lossy modes are kept for reading data stored that way; an image saved with one of
// them and read back drifts on every save, so the program stores with MP_PACKMODE_STORAGE.
// The stored data does not carry the mode: it must be unpacked with the mode it was packed
// with. Every word pattern unpacks to some image inside the buffer; only the sizes and the
// mode can be checked.
//
// Both run on the calling thread with a scratch copy of their own (6 x w x h bytes for
// filters 1, 4 and 8), so different buffers may be packed at once.

#include <cstddef>
#include <cstdint>

constexpr int MP_PACKMODE_EXACT = 16;
// The mode of what the program stores: exact row differences, then byte planes.
constexpr int MP_PACKMODE_STORAGE = 1 | 2 | MP_PACKMODE_EXACT;

// Result of a mode word with bits other than 1, 2, 4, 8 and 16, or of 16 with 4 or 8.
constexpr int MP_BADPACKMODE = -98;

// buffer: w x h pixels, three 16-bit samples each (6 x w x h bytes). Returns 0; or, with
// the buffer left as it was: MP_BADPACKMODE for an unknown mode bit, MP_BADSIZE for a
// negative size or one whose byte count does not fit, MP_ZEROPOINTER for a missing buffer
// of a non-empty image, MP_OUTOFMEMORY when the scratch copy cannot be had (a filter left
// out would make the stored data unreadable with its mode word).
int MP_PackRGB16ForCompression(uint16_t *buffer, int w, int h, int mode);
int MP_UnpackRGB16AfterDecompression(uint16_t *buffer, int w, int h, int mode);

// Unpacks `storedBytes` bytes as read and decompressed from a file into the w x h `image`.
// Data of any other length than 6 x w x h bytes is damaged: MP_BADSIZE, with the image
// left as it was and nothing read beyond the data. Otherwise the results of
// MP_UnpackRGB16AfterDecompression.
int MP_UnpackStoredRGB16(const void *stored, size_t storedBytes, uint16_t *image, int w, int h, int mode);

// Coefficients of every full 8 x 8 block of the w x h plane `source` into the same place of
// `destination` (which may be the source): 1/64 of the orthonormal 2-D DCT-II, offset by
// 32767 and stored as words; the coefficient at row 0, column 0 is an eighth of the block
// mean. Samples outside the full blocks are left alone; nothing happens when h < 8.
void MP_DCT8x8Grey16(const uint16_t *source, uint16_t *destination, int w, int h);
// The inverse for every full block, limited to 0..65535 and truncated.
void MP_IDCT8x8Grey16(const uint16_t *source, uint16_t *destination, int w, int h);
