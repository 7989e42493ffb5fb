// The two size rules of a series: the size a freshly loaded image is rescaled to, and the
// size of the small preview of the RAW adjustments.

#include "model/exposure_series.h"

#include "model/raw_import_settings.h"

#include "foundation/program_state.h"

#include "core/engine_timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr float kSmallestSide = 500.25f;
constexpr double kLargestMegapixels = 715.827881;
// The smallest side a series takes (its loader refuses anything below).
constexpr float kSmallestUsableSide = 500.0f;

FREE_IMAGE_FILTER ScaleFilter(int method)
{
    static constexpr FREE_IMAGE_FILTER kFilters[] = {FILTER_BOX,     FILTER_BILINEAR,   FILTER_BSPLINE,
                                                     FILTER_BICUBIC, FILTER_CATMULLROM, FILTER_LANCZOS3};
    return method >= 0 && method < int(std::size(kFilters)) ? kFilters[method] : FILTER_BILINEAR;
}

} // namespace

FIBITMAP *CExposureSeries::RescaleImage(FIBITMAP *bitmap, float factor, int width, int height)
{
    const IRawImportSettings &settings = RawImportSettings();
    const float percent = CProgramState::Instance()->m_bFilterPluginMode ? 100.0f : float(settings.GetScalePercent());
    const FREE_IMAGE_FILTER filter = ScaleFilter(settings.GetScaleMethod());
    // The percentage scales the pixel count, the side factor the sides.
    float sideFactor = std::sqrt(percent * 0.01f);
    if (factor > 0.0f)
        sideFactor *= factor;
    const auto scaledPercent = uint64_t(std::max(0, int(sideFactor * 100.0f)));
    if (!bitmap)
        return nullptr;

    const unsigned oldWidth = FreeImage_GetWidth(bitmap);
    const unsigned oldHeight = FreeImage_GetHeight(bitmap);
    // 64 bits: the product of a wide image and a large percentage does not fit 32.
    float w = std::max(1.0f, float(scaledPercent * oldWidth / 100));
    float h = std::max(1.0f, float(scaledPercent * oldHeight / 100));
    if (w < kSmallestSide || h < kSmallestSide) {
        const float shrink = std::min(w / kSmallestSide, h / kSmallestSide);
        w /= shrink;
        h /= shrink;
    }
    while (double(w) * double(h) / 1000000.0 > kLargestMegapixels) {
        w *= 0.995f;
        h *= 0.995f;
    }
    if (width > 0 && height > 0) {
        w = float(width);
        h = float(height);
    } else if (std::min(w, h) < kSmallestUsableSide) {
        // So long and thin that the pixel bound undid the side bound: the series could
        // not take the result, and making it first would cost gigabytes (1 x 65535
        // pixels would become about 104 x 6.8 million).
        std::printf("Image refused: %u,%u -> %f,%f\n", oldWidth, oldHeight, double(w), double(h));
        FreeImage_Unload(bitmap);
        return nullptr;
    }
    if (std::fabs(float(oldWidth) - w) < 1.0f && std::fabs(float(oldHeight) - h) < 1.0f)
        return bitmap;

    std::printf("ReScaling Image: %u,%u -> %f,%f\n", oldWidth, oldHeight, double(w), double(h));
    const double stamp = MP_GetTimeStamp();
    // At least one pixel: an extreme aspect can shrink a side below one.
    if (FIBITMAP *scaled = FreeImage_Rescale(bitmap, std::max(1, int(w)), std::max(1, int(h)), filter)) {
        std::printf("Clone Metadata\n");
        FreeImage_CloneMetadata(scaled, bitmap);
        std::printf("Unload Source Image\n");
        FreeImage_Unload(bitmap);
        bitmap = scaled;
    }
    std::printf("ReScaling finsihed - %11.4f ms\n", MP_GetElapsedMs(stamp));
    return bitmap;
}

float CExposureSeries::CalcSmallPreviewSize(int width, int height, int *outWidth, int *outHeight)
{
    float w = float(width), h = float(height);
    if (w > 160.0f) {
        int steps = 0;
        while (h > 120.0f && steps < 1000000) {
            w *= 0.999f;
            h *= 0.999f;
            ++steps;
            if (!(w > 160.0f))
                break;
        }
        if (steps > 0) {
            w /= 0.999f;
            h /= 0.999f;
        }
    }
    if (outWidth)
        *outWidth = int(w);
    if (outHeight)
        *outHeight = int(h);
    return h;
}
