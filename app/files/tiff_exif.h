#pragma once
// The camera's shooting data of a RAW file built as a TIFF (DNG and most makers' RAW
// formats): FreeImage's RAW loader hands over a picture without any of them, and its TIFF
// loader reads their fractions through floats (f/5.6 as 23/4) and signed ones as unsigned.
// The first directory's make, model and dates, the EXIF directory it points to, and the
// shooting data that stand in the first directory itself (as TIFF/EP allows) are read
// here and put on a bitmap as FreeImage's own EXIF tags, so that they are shown and read
// as a JPEG's are.

#include <FreeImage.h>

#include <QString>

class QIODevice;

// Adds the tags found in the file to the bitmap's FIMD_EXIF_MAIN and FIMD_EXIF_EXIF
// models, in place of tags of the same keys; the number of tags added, 0 for a file that
// is no TIFF or holds none of them. A shooting datum of the first directory goes into
// FIMD_EXIF_MAIN, where the EXIF directory does not hold it.
// Each value is taken only as its tag's type: a text as a text ending in a zero, a number
// stated as a BYTE, SHORT or LONG as the SHORT it must be when it fits one, a fraction as a
// fraction; any other value is left out. A directory is read entry by entry as far as it
// lies in the file, and nothing is read beyond the file's bytes.
int ReadTiffExifTags(const QString &path, FIBITMAP *bitmap);
// The same from an open device that can seek (a file, or bytes in memory).
int ReadTiffExifTags(QIODevice &device, FIBITMAP *bitmap);
