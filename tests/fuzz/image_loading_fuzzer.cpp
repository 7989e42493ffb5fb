// Feeds arbitrary bytes to the loading path of an exposure as an image file, through
// FreeImage's memory I/O: format detection, decoding with the loader's flags, the size
// rules, the conversion into the engine's 16-bit image (on one thread and on the engine's
// threads) and the metadata reader. Nothing may crash, read out of bounds or overflow.

#include "model/bitmap_conversion.h"
#include "model/exposure_metadata.h"
#include "model/exposure_series.h"

#include "files/image_file_reading.h"

#include "core/engine_state.h"

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Image reading proper (file dialogs, masks) is not part of this target; the one global
// of it that the RAW settings set stands here.
IRawLoadSettings *g_RawLoadSettings = nullptr;

namespace
{

// Pictures above this many pixels are skipped: their allocation, not our code, would
// decide the run.
constexpr uint64_t kLargestPixels = 4000000;

FIBITMAP *load(FREE_IMAGE_FORMAT format, FIMEMORY *memory, int flags)
{
    return FreeImage_LoadFromMemory(format, memory, flags);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    MP_UI_SetLogOutput(0);
    // FreeImage's own complaints about damaged files are expected here.
    FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT, const char *) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FIMEMORY *memory = FreeImage_OpenMemory(const_cast<uint8_t *>(data), DWORD(size));
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, 0);
    // OpenEXR allocates each header attribute at the size the file states; under the
    // address sanitizer every such allocation costs its full size, so a short damaged
    // header keeps one run busy for minutes. Our conversion of float pictures is reached
    // through float TIFF and Radiance files as well.
    if (format == FIF_UNKNOWN || format == FIF_EXR || !FreeImage_FIFSupportsReading(format)) {
        FreeImage_CloseMemory(memory);
        return 0;
    }
    // The metadata reader on the header (all the EXIF text parsing).
    if (FreeImage_FIFSupportsNoPixels(format)) {
        if (FIBITMAP *header = load(format, memory, FIF_LOAD_NOPIXELS)) {
            CExposureMetadata metadata;
            metadata.ReadExifModels(header);
            metadata.ReadCaptureTime(header);
            (void)metadata.GetGPSPositionText();
            (void)metadata.GetGPSLongitudeText();
            const uint64_t pixels = uint64_t(FreeImage_GetWidth(header)) * FreeImage_GetHeight(header);
            FreeImage_Unload(header);
            if (pixels > kLargestPixels) {
                FreeImage_CloseMemory(memory);
                return 0;
            }
        }
        FreeImage_SeekMemory(memory, 0, SEEK_SET);
    }
    const int flags = format == FIF_JPEG ? JPEG_ACCURATE | JPEG_EXIFROTATE : 0;
    FIBITMAP *bitmap = load(format, memory, flags);
    FreeImage_CloseMemory(memory);
    if (!bitmap)
        return 0;
    const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
    if (uint64_t(width) * height <= kLargestPixels && FreeImage_HasPixels(bitmap)) {
        std::vector<uint16_t> image(size_t(width) * height * 3);
        ConvertFiBitmapToRGB48(bitmap, image.data(), false);
        ConvertFiBitmapToRGB48(bitmap, image.data(), true);
        // A fixed small target keeps the run fast; the rules' arithmetic does not depend
        // on the pixels.
        bitmap = CExposureSeries::RescaleImage(bitmap, -1.0f, int(width / 2 + 1), int(height / 2 + 1));
        CExposureMetadata metadata;
        metadata.ReadExifModels(bitmap);
    }
    FreeImage_Unload(bitmap);
    return 0;
}
