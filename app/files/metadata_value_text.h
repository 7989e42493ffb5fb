#pragma once
// The text of a metadata tag's value, as FreeImage writes it (FreeImage_TagToString), for
// tags from any file. FreeImage's formatter trusts the value it is given: it reads a
// short from a value of one byte, divides -2^31 by -1 while reducing a fraction and
// shifts by whatever a file states. Here a value is checked against what the formatter
// reads for its tag first; a damaged or out-of-range value has no text, and every other
// value gets the text FreeImage gives for it, but for the shutter speed, whose time the
// program writes as it writes every exposure time.

#include <FreeImage.h>

#include <QString>

#include <optional>

// The value's text; nothing when the tag's value is missing, shorter than its type and
// count say, of a type its tag cannot be shown from, or a number its text cannot hold
// (a fraction of denominator 0 or a part beyond 32 bits). A ShutterSpeedValue reads as the
// time it stands for (ShutterSpeedSeconds, ShutterTimeText), where FreeImage shifts by its
// whole part and has no text for a time of a second or longer.
std::optional<QString> MetadataValueText(FREE_IMAGE_MDMODEL model, FITAG *tag);

// The text of an exposure time, one rule for every window that shows one: "---" for no
// time; below a second the fraction a camera names, "1/125 sec" (the denominator rounded),
// unless the time is no such fraction (0.8 s); otherwise the seconds, "2.5 sec", "30 sec".
QString ShutterTimeText(float seconds, const QString &unit = QStringLiteral("sec"));

// The exposure time in seconds of a ShutterSpeedValue tag (an APEX value, -log2 of the
// time, as a fraction of either sign): exact for a whole value, else rounded as a camera
// names its times (1/8000 for 12.966, 30 for -4.907, 1.3 for -0.333); nothing for a value
// that cannot be an exposure (no fraction, a denominator 0, longer than 2^20 s or shorter
// than 2^-30 s).
std::optional<double> ShutterSpeedSeconds(FITAG *tag);
