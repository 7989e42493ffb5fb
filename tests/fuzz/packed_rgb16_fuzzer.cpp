// Feeds arbitrary bytes to the unpacker as a stored exposure image. The words come from
// project and undo files, the mode word from a project key: neither may make the unpacker
// read or write outside the image or compute out of range. Input: width (1..40), height
// (1..40) and mode word (any byte), then the stored words, repeated to fill the image.
//
// Beyond not crashing: an unknown mode bit is refused with the buffer left as it was;
// byte planes alone are a bijection, so packing an unpacked buffer gives the buffer back;
// and any image the unpacker gives keeps its upper 15 bits through a round trip of the
// filters that do not transform.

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const int w = data[0] % 40 + 1, h = data[1] % 40 + 1;
    const int mode = data[2];
    data += 3;
    size -= 3;
    std::vector<uint16_t> buffer(size_t(w) * size_t(h) * 3);
    auto *bytes = reinterpret_cast<uint8_t *>(buffer.data());
    for (size_t i = 0; i < buffer.size() * 2; ++i)
        bytes[i] = data[i % size];

    const std::vector<uint16_t> stored = buffer;
    const int result = MP_UnpackRGB16AfterDecompression(buffer.data(), w, h, mode);
    if (mode & ~15) {
        if (result != MP_BADPACKMODE || buffer != stored)
            fail("unknown mode bit not refused", w, h, mode);
        return 0;
    }
    if (result != MP_SUCCESS)
        fail("unpacking failed", w, h, mode);

    if ((mode & ~1) == 0) {
        std::vector<uint16_t> again = buffer;
        if (MP_PackRGB16ForCompression(again.data(), w, h, mode) != MP_SUCCESS || again != stored)
            fail("byte planes are not their own inverse", w, h, mode);
    }
    if ((mode & (4 | 8)) == 0) {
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
