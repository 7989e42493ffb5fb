// Feeds arbitrary pictures to our side of loading a single-mask file into the selective
// painter's selected mask: the decoded picture stretched to the mask's size and turned
// into grey values. Mask files are ordinary pictures passed between users.
//
// As in the image loading target, the bytes do not go through FreeImage's decoders (a
// library of their own, whose faults would tell nothing about our code): they describe the
// bitmap a decoder hands over.
//
//   byte 0      picture type (index into kMaskFuzzKinds)
//   bytes 1, 2  width - 1, height - 1 of the picture
//   bytes 3, 4  width - 1, height - 1 of the mask
//   the rest    the pixel bytes, repeated over every row
//
// Beyond not crashing or reading out of bounds: a picture that cannot be taken leaves the
// mask as it was; a picture of one grey value gives a mask of that value.

#include "files/mask_pictures.h"

#include "core/engine_state.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

struct SMaskFuzzKind {
    FREE_IMAGE_TYPE type;
    int bpp;
};

// What FreeImage's decoders hand over for the formats masks are saved in and others, and
// two types the conversion must refuse.
constexpr SMaskFuzzKind kMaskFuzzKinds[] = {
    {FIT_BITMAP, 1},  {FIT_BITMAP, 8},  {FIT_BITMAP, 24}, {FIT_BITMAP, 32}, {FIT_UINT16, 16},
    {FIT_RGB16, 48},  {FIT_RGBA16, 64}, {FIT_FLOAT, 32},  {FIT_RGBF, 96},   {FIT_INT16, 16},
    {FIT_DOUBLE, 64},
};

constexpr unsigned kMaskFuzzLargestSide = 64;

[[noreturn]] void maskFuzzFail(const char *what)
{
    std::fprintf(stderr, "mask file: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    MP_UI_SetLogOutput(0);
    FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT, const char *) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const SMaskFuzzKind kind = kMaskFuzzKinds[data[0] % std::size(kMaskFuzzKinds)];
    const unsigned width = unsigned(data[1]) % kMaskFuzzLargestSide + 1;
    const unsigned height = unsigned(data[2]) % kMaskFuzzLargestSide + 1;
    const int maskWidth = int(data[3] % kMaskFuzzLargestSide) + 1;
    const int maskHeight = int(data[4] % kMaskFuzzLargestSide) + 1;
    const uint8_t *pixels = data + 5;
    const size_t left = size - 5;

    FIBITMAP *bitmap = FreeImage_AllocateT(kind.type, int(width), int(height), kind.bpp);
    if (!bitmap)
        return 0;
    const unsigned rowBytes = FreeImage_GetLine(bitmap);
    size_t at = 0;
    for (unsigned y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, int(y));
        for (unsigned x = 0; x < rowBytes; ++x) {
            row[x] = left ? pixels[at] : 0;
            at = left ? (at + 1) % left : 0;
        }
    }
    // An 8-bit grey picture of one byte value everywhere: the mask must come out flat.
    const bool flatGrey = kind.type == FIT_BITMAP && kind.bpp == 8 && FreeImage_GetColorType(bitmap) != FIC_PALETTE &&
                          left > 0 && std::all_of(pixels, pixels + left, [&](uint8_t b) { return b == pixels[0]; });

    std::vector<uint16_t> mask(size_t(maskWidth) * size_t(maskHeight), 0xBEEF);
    const bool taken = ConvertFiBitmapToMask(bitmap, maskWidth, maskHeight, mask.data());
    FreeImage_Unload(bitmap);
    if (!taken) {
        if (std::any_of(mask.begin(), mask.end(), [](uint16_t v) { return v != 0xBEEF; }))
            maskFuzzFail("a refused picture changed the mask");
        return 0;
    }
    if (flatGrey && std::any_of(mask.begin(), mask.end(), [&](uint16_t v) { return v != mask[0]; }))
        maskFuzzFail("a flat picture gave an uneven mask");
    return 0;
}
