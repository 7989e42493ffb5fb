#pragma once
// What an image file claims of the pictures a decoder would make of it, read from the
// file's own structure before any decoder runs. FreeImage allocates and clears a picture
// of the size a header states before it reads a single pixel, and it decodes the
// thumbnails a file points to (a TIFF's SubIFD and second directory, a JPEG's EXIF
// thumbnail, a Photoshop thumbnail) whole even when only the header is asked for: a few
// damaged bytes would have it take gigabytes before it finds that the data is missing.

#include <FreeImage.h>

#include <QString>

#include <cstdint>

class QIODevice;

// The most pixels a picture may claim: an RGB16 picture of this size just fits 32-bit byte
// counts, and the series never keeps a larger one.
constexpr uint64_t kLargestPixelCount = 715827881;

enum class EPictureClaim {
    Bounded,  // every picture the load would decode fits the limits and the file
    TooLarge, // a picture claims more than kLargestPixelCount pixels
    Unheld,   // a picture claims more than the file's bytes can hold
    NoSize,   // the header of a format whose decoder allocates before it checks gives no size
};

struct SPictureClaimCheck {
    EPictureClaim result = EPictureClaim::Bounded;
    // The picture refused: its claimed size, the bytes the file holds for it and the
    // fewest a sound file of that size has.
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t heldBytes = 0;
    uint64_t leastBytes = 0;
    // Which picture of the file, in English, for the log ("the SubIFD of directory 0").
    QString picture;
};

// Checks every picture of the file (a device that can seek, read from its start) that a
// load in the format would decode, and every picture its structure names: each IFD and
// SubIFD of a TIFF-built file (RAW files and BigTIFF included; loops and offsets past the
// end end the walk), the JPEG streams and thumbnails embedded in them, and the header of
// each other format. headerOnly: a load without the main picture's pixels
// (FIF_LOAD_NOPIXELS), for which only the thumbnails FreeImage decodes all the same count.
SPictureClaimCheck CheckPictureClaims(FREE_IMAGE_FORMAT format, QIODevice &file, bool headerOnly);

// The check's finding in English, for the log; empty for a bounded file.
QString PictureClaimLogText(const SPictureClaimCheck &check);
