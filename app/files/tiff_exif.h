#pragma once
// The camera's shooting data of a RAW file built as a TIFF (DNG and most makers' RAW
// formats): FreeImage's RAW loader hands over a picture without any of them. The first
// directory's make, model and dates, and the EXIF directory it points to, are read here
// and put on a bitmap as FreeImage's own EXIF tags, so that they are shown and read as a
// JPEG's are.

#include <FreeImage.h>

#include <QString>

// Adds the tags found in the file to the bitmap's FIMD_EXIF_MAIN and FIMD_EXIF_EXIF
// models; the number of tags added, 0 for a file that is no TIFF or holds none of them.
// Damaged directories are read as far as they hold together and never beyond the file.
int ReadTiffExifTags(const QString &path, FIBITMAP *bitmap);
