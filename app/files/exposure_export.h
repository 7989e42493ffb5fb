#pragma once
// The exposure-series export: every exposure of a series as a TIFF file of its own, so
// that an image editor can stack them as layers. Every exposure after the first carries
// its HDR weight as an alpha channel over the opaque first one, and every file carries
// the metadata of the series' master file.

#include <QString>

#include <cstdint>

enum class EExposureExportFormat {
    eNone,   // not a format the export writes
    eTif8,   // ".tif": 8 bits per channel with alpha
    eTiff16, // ".tiff": 16 bits per channel with alpha
};

// By the last letters of the path, in lower case.
EExposureExportFormat ExposureExportFormat(const QString &path);

// The file of exposure `index` (from 0) for an export chosen as `chosenPath`: its file
// name split at its last "." and "_" with index + 1 in two digits put in between
// ("Serie.tiff" gives "Serie_01.tiff", "Serie_02.tiff", ...); a name without a dot gets
// the number at its end. Dots in folder names are left alone.
QString ExposureExportFileName(const QString &chosenPath, int index);

// Writes one exposure (RGB16 image, width x height, rows from the top) uncompressed in the
// path's format: alpha opaque for exposure 0, else weight + correction limited to
// 0..65535 (the high byte in 8-bit files); a missing plane counts as 0. The metadata,
// ICC profile and resolution (masterDpi, 300 when 0 or less) come from masterPath, when
// that file can be read. Failures are reported on progress step 4; true when written.
bool ExportExposureImage(const QString &path, const uint16_t *image, const uint16_t *weight, const int16_t *correction,
                         int width, int height, int number, const QString &masterPath, int masterDpi);
