#pragma once
// Pictures from and to files for the selective painter's masks: the selected mask saved as
// or loaded from a grey picture (members of CSePa_MaskContainer, defined in mask_files.cpp)
// and the composite image of a composite mask read from a picture file.

#include "selectivepainter/painter_buffers.h"

#include <QString>

// The log name of a loader's result code ("MP_SUCCESS", "MP_OUTOFMEMORY", ...; any other
// value "___UNKNOWN___").
QString SePa_LoadResultName(int result);

// Reads the picture at path into image (RGB48 at the image's own size, stretched when the
// picture's size differs), under the progress window. The picture's own size goes to
// originalWidth and originalHeight only when it was read. 0 on success, else the loader's
// code (-1 unreadable, -2 an image without data, -7 without size, -8 an empty path); the
// image and its record are unchanged on failure and marked occupied on success.
int SePa_LoadCompositeImage(TSePa_ImageBuffer &image, const QString &path, int *originalWidth, int *originalHeight);
