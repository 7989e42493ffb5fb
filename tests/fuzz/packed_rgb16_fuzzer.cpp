// Feeds arbitrary bytes to the unpacker as a stored exposure image. The words come from
// project and undo files, the mode word from a project key: neither may make the unpacker
// read or write outside the image or compute out of range. Input: width (1..40), height
// (1..40) and mode word (any byte), then the stored data.
//
// The data as it stands, of whatever length, goes through MP_UnpackStoredRGB16: a length
// other than the image's is refused with the image left as it was. The data repeated to
// fill the image goes through the in-place unpacker, where beyond not crashing: a mode
// word it does not know is refused with the buffer left as it was; the exact modes and
// byte planes alone are bijections, so packing an unpacked buffer gives the buffer back;
// and any image the lossy row differences give keeps its upper 15 bits through a round
// trip.

#include "hdr/rgb16_packing.h"

#include "core/types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what, int w, int h, int mode)
{
    std::fprintf(stderr, "packed RGB16: %s (%d x %d, mode %d)\n", what, w, h, mode);
    std::abort();
}

// Bits beyond the five, and the transforms (4, 8) with the exact bit.
bool refusedMode(int mode)
{
    return (mode & ~31) || ((mode & MP_PACKMODE_EXACT) && (mode & (4 | 8)));
}

void checkStoredLength(const uint8_t *data, size_t size, int w, int h, int mode)
{
    std::vector<uint16_t> image(size_t(w) * size_t(h) * 3, 0x5A5A);
    const std::vector<uint16_t> before = image;
    // A copy of exactly `size` bytes, so that reading beyond it is caught.
    std::vector<uint8_t> stored(data, data + size);
    const int result = MP_UnpackStoredRGB16(stored.data(), stored.size(), image.data(), w, h, mode);
    if (refusedMode(mode)) {
        if (result != MP_BADPACKMODE || image != before)
            fail("unknown mode not refused", w, h, mode);
    } else if (size != image.size() * 2) {
        if (result != MP_BADSIZE || image != before)
            fail("stored data of the wrong length not refused", w, h, mode);
    } else if (result != MP_SUCCESS) {
        fail("stored data of the right length refused", w, h, mode);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const int w = data[0] % 40 + 1, h = data[1] % 40 + 1;
    const int mode = data[2];
    data += 3;
    size -= 3;
    checkStoredLength(data, size, w, h, mode);

    std::vector<uint16_t> buffer(size_t(w) * size_t(h) * 3);
    auto *bytes = reinterpret_cast<uint8_t *>(buffer.data());
    for (size_t i = 0; i < buffer.size() * 2; ++i)
        bytes[i] = data[i % size];

    const std::vector<uint16_t> stored = buffer;
    const int result = MP_UnpackRGB16AfterDecompression(buffer.data(), w, h, mode);
    if (refusedMode(mode)) {
        if (result != MP_BADPACKMODE || buffer != stored)
            fail("unknown mode not refused", w, h, mode);
        return 0;
    }
    if (result != MP_SUCCESS)
        fail("unpacking failed", w, h, mode);

    if ((mode & MP_PACKMODE_EXACT) || (mode & ~1) == 0) {
        std::vector<uint16_t> again = buffer;
        if (MP_PackRGB16ForCompression(again.data(), w, h, mode) != MP_SUCCESS || again != stored)
            fail("an exact mode is not a bijection", w, h, mode);
    } else if ((mode & (4 | 8)) == 0) {
        std::vector<uint16_t> image = buffer;
        if (MP_PackRGB16ForCompression(image.data(), w, h, mode) != MP_SUCCESS ||
            MP_UnpackRGB16AfterDecompression(image.data(), w, h, mode) != MP_SUCCESS)
            fail("round trip failed", w, h, mode);
        for (size_t i = 0; i < image.size(); ++i)
            if ((image[i] >> 1) != (buffer[i] >> 1))
                fail("upper 15 bits lost", w, h, mode);
    } else {
        // The transforms must take back their own output without complaint.
        if (MP_PackRGB16ForCompression(buffer.data(), w, h, mode) != MP_SUCCESS ||
            MP_UnpackRGB16AfterDecompression(buffer.data(), w, h, mode) != MP_SUCCESS)
            fail("transform round trip failed", w, h, mode);
    }
    return 0;
}
