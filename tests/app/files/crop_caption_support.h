#pragma once
// A crop record that carries only a caption, for the tests of the caption and its stage.

#include "files/crop_data.h"

#include <QString>

namespace qm_test
{

inline SCropData CaptionData(const char *text, int size, bool bottom, bool background)
{
    SCropData crop;
    crop.strText = QString::fromLatin1(text);
    crop.strFont = QStringLiteral("DejaVu Sans");
    crop.iTextSize = size;
    crop.bTextBottom = bottom;
    crop.bTextBackground = background;
    return crop;
}

} // namespace qm_test
