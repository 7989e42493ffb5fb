#include "hdr/rgb16_packing.h"

#include "core/types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace
{

constexpr int kBytePlanes = 1;
constexpr int kRowDifferences = 2;
constexpr int kBlockDct = 4;
constexpr int kCoefficientOrder = 8;
constexpr int kExact = MP_PACKMODE_EXACT;
constexpr int kKnownBits = kBytePlanes | kRowDifferences | kBlockDct | kCoefficientOrder | kExact;

constexpr float kHalfRoot2 = 0.70710677f;

// Natural index (row x 8 + column) of each zig-zag position of an 8 x 8 block, as in
// baseline JPEG.
constexpr int kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                             41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                             30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Cosines of every product m = u (2x + 1), u and x 0..7 (m up to 105): the row passes use
// them as integers scaled by 2048, the column passes as scaled floats.
struct DctTables {
    int ci[106] = {};
    float cf[106] = {}; // forward column pass
    float cg[106] = {}; // inverse column pass; cg[0] carries the DC factor once more
};

const DctTables &dctTables()
{
    static const DctTables tables = [] {
        DctTables t;
        for (int u = 0; u < 8; ++u) {
            for (int x = 0; x < 8; ++x) {
                const int m = u * (2 * x + 1);
                const float c = std::cos(float(u) * float(2 * x + 1) * 3.1415927f * 0.0625f);
                t.ci[m] = int(c * 2048.0f);
                t.cf[m] = c * 0.25f * 0.015625f * 0.00048828125f;
                t.cg[m] = c * 0.00048828125f * 0.25f * 64.0f;
            }
        }
        t.cg[0] *= kHalfRoot2;
        return t;
    }();
    return tables;
}

// Runs block(rowOffset, columnOffset) for every full 8 x 8 block of a w x h plane.
template <class BlockFn> void forEachBlock(int w, int h, BlockFn &&block)
{
    for (int by = 0; by + 8 <= h; by += 8)
        for (int bx = 0; bx + 8 <= w; bx += 8)
            block(size_t(by) * size_t(w) + size_t(bx));
}

// Walks a w x h plane in coefficient order: every block's word at zig-zag position 0, then
// at position 1, ..., then the right strip and the bottom strip row by row. visit(k, i)
// gets the sequence index k and the plane index i.
template <class VisitFn> void walkCoefficientOrder(int w, int h, VisitFn &&visit)
{
    const int w8 = w / 8 * 8, h8 = h / 8 * 8;
    const size_t stride = size_t(w);
    size_t k = 0;
    if (h >= 8) {
        for (int z = 0; z < 64; ++z) {
            const size_t offset = size_t(kZigZag[z] / 8) * stride + size_t(kZigZag[z] % 8);
            for (int by = 0; by < h8; by += 8)
                for (int bx = 0; bx < w8; bx += 8)
                    visit(k++, size_t(by) * stride + size_t(bx) + offset);
        }
    }
    for (int y = 0; y < h8; ++y)
        for (int x = w8; x < w; ++x)
            visit(k++, size_t(y) * stride + size_t(x));
    for (int y = h8; y < h; ++y)
        for (int x = 0; x < w; ++x)
            visit(k++, size_t(y) * stride + size_t(x));
}

void toPlanes(const uint16_t *interleaved, uint16_t *planes, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i) {
        planes[i] = interleaved[3 * i];
        planes[pixels + i] = interleaved[3 * i + 1];
        planes[2 * pixels + i] = interleaved[3 * i + 2];
    }
}

void toInterleaved(const uint16_t *planes, uint16_t *interleaved, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i) {
        interleaved[3 * i] = planes[i];
        interleaved[3 * i + 1] = planes[pixels + i];
        interleaved[3 * i + 2] = planes[2 * pixels + i];
    }
}

// ---- The filters. `pixels` is w x h; scratch holds 3 x pixels words.

// The stored form keeps the difference of the upper 15 bits (shift 1), or of the whole
// samples (shift 0, exact); either way offset by 32768, modulo 65536.
void packRowDifferences(uint16_t *buffer, int w, int h, int shift)
{
    for (int y = 0; y < h; ++y) {
        uint16_t *row = buffer + size_t(y) * size_t(w) * 3;
        for (int c = 0; c < 3; ++c) {
            int previous = row[c];
            for (int x = 1; x < w; ++x) {
                const int current = row[size_t(x) * 3 + c];
                row[size_t(x) * 3 + c] = uint16_t((current >> shift) - (previous >> shift) + 32768);
                previous = current;
            }
        }
    }
}

void unpackRowDifferences(uint16_t *buffer, int w, int h, int shift)
{
    const int offset = 32768 << shift;
    for (int y = 0; y < h; ++y) {
        uint16_t *row = buffer + size_t(y) * size_t(w) * 3;
        for (int c = 0; c < 3; ++c) {
            uint16_t sum = row[c];
            for (int x = 1; x < w; ++x) {
                sum = uint16_t(sum + (row[size_t(x) * 3 + c] << shift) - offset);
                row[size_t(x) * 3 + c] = sum;
            }
        }
    }
}

void packBytePlanes(uint16_t *buffer, uint16_t *scratch, size_t pixels)
{
    auto *bytes = reinterpret_cast<uint8_t *>(scratch);
    for (size_t i = 0; i < pixels; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            const uint16_t sample = buffer[3 * i + c];
            bytes[c * pixels + i] = uint8_t(sample & 0xFF);
            bytes[(3 + c) * pixels + i] = uint8_t(sample >> 8);
        }
    }
    std::memcpy(buffer, scratch, pixels * 6);
}

void unpackBytePlanes(uint16_t *buffer, uint16_t *scratch, size_t pixels)
{
    std::memcpy(scratch, buffer, pixels * 6);
    const auto *bytes = reinterpret_cast<const uint8_t *>(scratch);
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 0; c < 3; ++c)
            buffer[3 * i + c] = uint16_t(bytes[c * pixels + i] | (bytes[(3 + c) * pixels + i] << 8));
}

// The planar form with every full block transformed, left in scratch.
void transformToScratch(const uint16_t *buffer, uint16_t *scratch, int w, int h, size_t pixels)
{
    toPlanes(buffer, scratch, pixels);
    for (size_t c = 0; c < 3; ++c)
        MP_DCT8x8Grey16(scratch + c * pixels, scratch + c * pixels, w, h);
}

// The inverse of the above from the planar coefficients in scratch into the buffer.
void inverseFromScratch(uint16_t *buffer, uint16_t *scratch, int w, int h, size_t pixels)
{
    for (size_t c = 0; c < 3; ++c)
        MP_IDCT8x8Grey16(scratch + c * pixels, scratch + c * pixels, w, h);
    toInterleaved(scratch, buffer, pixels);
}

void packBlockDct(uint16_t *buffer, uint16_t *scratch, int w, int h, size_t pixels)
{
    transformToScratch(buffer, scratch, w, h, pixels);
    std::memcpy(buffer, scratch, pixels * 6);
}

void unpackBlockDct(uint16_t *buffer, uint16_t *scratch, int w, int h, size_t pixels)
{
    std::memcpy(scratch, buffer, pixels * 6);
    inverseFromScratch(buffer, scratch, w, h, pixels);
}

void packCoefficientOrder(uint16_t *buffer, uint16_t *scratch, int w, int h, size_t pixels)
{
    transformToScratch(buffer, scratch, w, h, pixels);
    for (size_t c = 0; c < 3; ++c) {
        const uint16_t *plane = scratch + c * pixels;
        uint16_t *sequence = buffer + c * pixels;
        walkCoefficientOrder(w, h, [&](size_t k, size_t i) { sequence[k] = plane[i]; });
    }
}

void unpackCoefficientOrder(uint16_t *buffer, uint16_t *scratch, int w, int h, size_t pixels)
{
    for (size_t c = 0; c < 3; ++c) {
        const uint16_t *sequence = buffer + c * pixels;
        uint16_t *plane = scratch + c * pixels;
        walkCoefficientOrder(w, h, [&](size_t k, size_t i) { plane[i] = sequence[k]; });
    }
    inverseFromScratch(buffer, scratch, w, h, pixels);
}

// Checks the arguments both directions share; on success `pixels` is w x h and `scratch`
// holds 3 x pixels words when the mode needs them.
int rgb16PackingPrepare(const uint16_t *buffer, int w, int h, int mode, size_t &pixels,
                        std::unique_ptr<uint16_t[]> &scratch)
{
    // The transforms have no exact form.
    if ((mode & ~kKnownBits) || ((mode & kExact) && (mode & (kBlockDct | kCoefficientOrder))))
        return MP_BADPACKMODE;
    size_t bytes = 0;
    if (w < 0 || h < 0 || __builtin_mul_overflow(size_t(w), size_t(h), &pixels) ||
        __builtin_mul_overflow(pixels, size_t(6), &bytes))
        return MP_BADSIZE;
    if (pixels == 0 || (mode & ~kExact) == 0)
        return MP_SUCCESS;
    if (!buffer)
        return MP_ZEROPOINTER;
    if (mode & (kBytePlanes | kBlockDct | kCoefficientOrder)) {
        scratch.reset(new (std::nothrow) uint16_t[pixels * 3]);
        if (!scratch)
            return MP_OUTOFMEMORY;
    }
    return MP_SUCCESS;
}

int differenceShift(int mode)
{
    return (mode & kExact) ? 0 : 1;
}

void unpackPrepared(uint16_t *buffer, int w, int h, int mode, size_t pixels, uint16_t *scratch)
{
    if (mode & kCoefficientOrder)
        unpackCoefficientOrder(buffer, scratch, w, h, pixels);
    if (mode & kBlockDct)
        unpackBlockDct(buffer, scratch, w, h, pixels);
    if (mode & kBytePlanes)
        unpackBytePlanes(buffer, scratch, pixels);
    if (mode & kRowDifferences)
        unpackRowDifferences(buffer, w, h, differenceShift(mode));
}

} // namespace

void MP_DCT8x8Grey16(const uint16_t *source, uint16_t *destination, int w, int h)
{
    if (!source || !destination || h < 8)
        return;
    const DctTables &tab = dctTables();
    const size_t stride = size_t(w);
    forEachBlock(w, h, [&](size_t origin) {
        int f[8][8];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                f[y][x] = source[origin + size_t(y) * stride + size_t(x)];
        // Rows exactly in integers (at most 8 x 65535 x 2048 in magnitude), columns in floats.
        float t[8][8]; // [u][y]
        for (int y = 0; y < 8; ++y) {
            for (int u = 0; u < 8; ++u) {
                int sum = 0;
                for (int x = 0; x < 8; ++x)
                    sum += f[y][x] * tab.ci[u * (2 * x + 1)];
                t[u][y] = float(sum);
            }
        }
        for (int v = 0; v < 8; ++v) {
            for (int u = 0; u < 8; ++u) {
                float coefficient = 0.0f;
                for (int y = 0; y < 8; ++y)
                    coefficient += t[u][y] * tab.cf[v * (2 * y + 1)];
                if (v == 0)
                    coefficient *= kHalfRoot2;
                if (u == 0)
                    coefficient *= kHalfRoot2;
                coefficient = std::clamp(coefficient, -32767.0f, 32767.0f);
                destination[origin + size_t(v) * stride + size_t(u)] = uint16_t(int(coefficient + 32767.5f));
            }
        }
    });
}

void MP_IDCT8x8Grey16(const uint16_t *source, uint16_t *destination, int w, int h)
{
    if (!source || !destination || h < 8)
        return;
    const DctTables &tab = dctTables();
    const size_t stride = size_t(w);
    forEachBlock(w, h, [&](size_t origin) {
        // Any stored word gives a in -32767..32768, so the integer rows stay below 2^31.
        int a[8][8];
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 8; ++u)
                a[v][u] = int(source[origin + size_t(v) * stride + size_t(u)]) - 32767;
        float t[8][8]; // [x][v]
        for (int v = 0; v < 8; ++v) {
            for (int x = 0; x < 8; ++x) {
                int sum = 0;
                for (int u = 1; u < 8; ++u)
                    sum += a[v][u] * tab.ci[u * (2 * x + 1)];
                t[x][v] = float(sum) + float(a[v][0] * 2048) * kHalfRoot2;
            }
        }
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                float g = t[x][0] * tab.cg[0];
                for (int v = 1; v < 8; ++v)
                    g += t[x][v] * tab.cg[v * (2 * y + 1)];
                destination[origin + size_t(y) * stride + size_t(x)] = uint16_t(int(std::clamp(g, 0.0f, 65535.0f)));
            }
        }
    });
}

int MP_PackRGB16ForCompression(uint16_t *buffer, int w, int h, int mode)
{
    size_t pixels = 0;
    std::unique_ptr<uint16_t[]> scratch;
    if (const int result = rgb16PackingPrepare(buffer, w, h, mode, pixels, scratch);
        result != MP_SUCCESS || pixels == 0)
        return result;
    if (mode & kRowDifferences)
        packRowDifferences(buffer, w, h, differenceShift(mode));
    if (mode & kBytePlanes)
        packBytePlanes(buffer, scratch.get(), pixels);
    if (mode & kBlockDct)
        packBlockDct(buffer, scratch.get(), w, h, pixels);
    if (mode & kCoefficientOrder)
        packCoefficientOrder(buffer, scratch.get(), w, h, pixels);
    return MP_SUCCESS;
}

int MP_UnpackRGB16AfterDecompression(uint16_t *buffer, int w, int h, int mode)
{
    size_t pixels = 0;
    std::unique_ptr<uint16_t[]> scratch;
    if (const int result = rgb16PackingPrepare(buffer, w, h, mode, pixels, scratch);
        result != MP_SUCCESS || pixels == 0)
        return result;
    unpackPrepared(buffer, w, h, mode, pixels, scratch.get());
    return MP_SUCCESS;
}

int MP_UnpackStoredRGB16(const void *stored, size_t storedBytes, uint16_t *image, int w, int h, int mode)
{
    size_t pixels = 0;
    std::unique_ptr<uint16_t[]> scratch;
    // Everything is checked before the image is touched.
    if (const int result = rgb16PackingPrepare(image, w, h, mode, pixels, scratch); result != MP_SUCCESS)
        return result;
    if (storedBytes != pixels * 6)
        return MP_BADSIZE;
    if (pixels == 0)
        return MP_SUCCESS;
    if (!stored || !image)
        return MP_ZEROPOINTER;
    std::memcpy(image, stored, storedBytes);
    unpackPrepared(image, w, h, mode, pixels, scratch.get());
    return MP_SUCCESS;
}
