#pragma once
// Why a file gave no picture, in words for the user: a cause known before any decoder
// runs (the file cannot be opened, is empty, is no picture, or is of a format the program
// does not read), or one the load found (a picture too large to load, a damaged file,
// told in the decoder's own words).

#include <QString>

#include <cstdint>

class CImageLibraryMessages;

enum class EImageFailure { None, CannotOpen, Empty, NotAPicture, UnreadFormat, Damaged, TooLarge };

struct SImageFailure {
    EImageFailure kind = EImageFailure::None;
    QString format; // UnreadFormat: the format's name, where the program knows it
    QString words;  // Damaged: what the decoder said, or that the header gives no size
    // TooLarge, and Damaged where a picture claims more than its bytes can hold (heldBytes
    // below leastBytes): the picture's claimed size.
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t heldBytes = 0;
    uint64_t leastBytes = 0;
};

// What stands in the way of reading the file as a picture before a decoder is asked; None
// for a file whose content, or else its name, tells a format FreeImage reads.
SImageFailure ImageFileFailure(const QString &path);

// Why a load of the file that gave no picture failed, from what the image libraries said
// meanwhile: the size check's refusal, else a cause known before loading, else a file
// whose content tells no format is no picture, else it is damaged.
SImageFailure ImageLoadFailure(const QString &path, const CImageLibraryMessages &messages);

// The failure in the user's language; empty for None.
QString ImageFailureText(const SImageFailure &failure);
