#pragma once
// Metadata of written images: a written file carries the metadata, ICC profile and
// resolution of the image it came from and the program's own IPTC tags.

#include <FreeImage.h>

#include <QString>

// Every metadata model and the ICC profile of source replace destination's; the
// resolution becomes masterDpi (300 dpi when masterDpi is 0 or less, that is without a
// current series or master exposure); the program tags are stamped. Nothing when either
// bitmap is null.
void CopyImageMetadata(FIBITMAP *source, FIBITMAP *destination, int masterDpi);

// The source's ICC profile (data, size and flags) onto the destination; nothing when
// either bitmap or the source's profile record is missing.
void CloneIccProfile(FIBITMAP *source, FIBITMAP *destination);

// Dots per metre (unsigned)(dpi / 0.0254) in single precision, in X and Y: 300 dpi gives
// 11811, 72 dpi 2834.
void SetResolutionDpi(FIBITMAP *bitmap, int dpi);

// An ASCII tag of the model with the text and its terminating zero.
void SetStringTag(FREE_IMAGE_MDMODEL model, FIBITMAP *bitmap, const char *key, const QByteArray &text);

// IPTC "OriginatingProgram" and "ProgramVersion" of this program.
void WriteProgramTags(FIBITMAP *bitmap);

// Marks the pixels as upright: the EXIF orientation, where the bitmap has one, becomes
// "top, left side", in the parsed tags and in the raw EXIF block that JPEG files carry.
// For bitmaps whose pixels were turned by their orientation, so that no viewer turns
// them a second time.
void SetOrientationUpright(FIBITMAP *bitmap);
