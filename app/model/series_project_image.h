#pragma once
// The image a project keeps for its series: the keys that size it and the data files that
// hold it ("CMap0000.dat" with its piece files, beside it the de-ghost plane
// "MWMap0000.dat"). Checked before the series allocates anything: a size is bounded by
// the largest picture a series holds, and the files must hold that picture whole, so a
// few bytes of a damaged or forged project can never ask for the memory of a large image.

#include <QString>

#include <cstdint>

class QSettings;

// The largest image a series holds: 6 bytes a pixel stay within 32 bits.
constexpr uint64_t kMaxSeriesPixels = 715827882;

// The name of an exposure's data file: prefix and the position in four digits, ".dat".
QString SeriesProjectDataFileName(const char *prefix, int position);

// Why the data folder cannot give the image of width x height; empty when its image
// files hold one whole. Counts the files' stated sizes only (see StoredBufferLength).
QString SeriesStoredImageProblem(const QString &dataFolderPath, uint32_t width, uint32_t height);

// Empty when the project's keys name an image a series holds and its data folder holds
// that image whole; else the lines that say why it cannot be loaded. Reads no pixels and
// reports nothing.
QString SeriesProjectImageProblem(const QSettings &projectSettings, const QString &dataFolderPath);

// The pixels of the picture the project's keys name (its full size); 0 when they name
// none a series holds. What else a project keeps of the picture (the painter's masks) is
// never larger.
uint64_t SeriesProjectPicturePixels(const QSettings &projectSettings);
