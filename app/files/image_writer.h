#pragma once
// The one image writer: every image the program produces leaves through SaveImage. The
// extension of the target path alone chooses bit depth, format and save flags:
//   8 bits:  ".tif", ".jpg" (also ".jpeg"), and ".pn8" (stored as an 8-bit PNG under ".png");
//   16 bits: ".tiff", ".png", ".jp2", ".ppm";
//   32 bits: ".hdr", ".exr", ".pfm", and ".tif32" (a float TIFF stored under ".tif").
// Extensions are compared in lower case; any other extension writes nothing and is
// reported as a file error. Outcome and failures go to progress step 4 of the running
// progress service.

#include "files/crop_caption_stage.h"

#include <FreeImage.h>

#include <QString>

#include <cstdint>

struct HDRFusionParams;

// What the writer needs of the current exposure series.
class IImageWriterSeries
{
public:
    virtual ~IImageWriterSeries() = default;
    // The master exposure's resolution in dots per inch; 0 or less without a master.
    virtual int MasterResolutionDpi() const = 0;
    // Fills the record for a fusion of the series' HDR image at its current (preview or
    // full) size: size, the active exposures with their planes and exposure values, the
    // reference image and the HDR operator's compression. The writer sets the output
    // bitmap. False when there is nothing to fuse.
    virtual bool FillFusionRecord(HDRFusionParams &record) = 0;
};

// Writes image (RGB16, width x height, rows top to bottom; not modified) to path.
// quality: the JPEG quality when within 1..99, otherwise the options' quality.
// hdrSource: the image is the series' own HDR image; a 32-bit file is then made from
//   preparedFloat (width x height x 3 floats, may be null) or, without it, fused anew
//   from the series, unless a crop applies.
// masterPath: the image file whose metadata, ICC profile and resolution the output
//   carries (not for ".ppm", ".pfm", ".exr", ".hdr"); empty or unreadable means none.
// crop: the crop description whose cut, caption and scale apply first (may be null).
// series: the current exposure series (may be null).
// True when the file was written; an existing file is replaced only by a complete one.
bool SaveImage(const QString &path, const uint16_t *image, int quality, bool hdrSource, const float *preparedFloat,
               int width, int height, const QString &masterPath, const SCropData *crop,
               IImageWriterSeries *series = nullptr);

// Whether the path ends in an extension that SaveImage writes (letter case ignored).
bool IsWritableImagePath(const QString &path);

// Writes a ready FIT_RGBF bitmap (it stays the caller's) as ".hdr", ".exr", ".tif32"
// (LZW, stored under ".tif") or ".pfm", without metadata; other extensions write nothing.
bool SaveFloatBitmap(const QString &path, int width, int height, FIBITMAP *bitmap);
