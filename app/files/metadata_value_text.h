#pragma once
// The text of a metadata tag's value, as FreeImage writes it (FreeImage_TagToString), for
// tags from any file. FreeImage's formatter trusts the value it is given: it reads a
// short from a value of one byte, divides -2^31 by -1 while reducing a fraction and
// shifts by whatever a file states. Here a value is checked against what the formatter
// reads for its tag first; a damaged or out-of-range value has no text, and every other
// value gets the text FreeImage gives for it.

#include <FreeImage.h>

#include <QString>

#include <optional>

// The value's text; nothing when the tag's value is missing, shorter than its type and
// count say, of a type its tag cannot be shown from, or a number its text cannot hold
// (a fraction of denominator 0 or a part beyond 32 bits, a shift beyond 30 places).
std::optional<QString> MetadataValueText(FREE_IMAGE_MDMODEL model, FITAG *tag);
