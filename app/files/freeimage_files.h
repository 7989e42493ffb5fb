#pragma once
// The program's one door to FreeImage's file functions: loading and format detection by
// path, saving that never leaves a broken file behind, and the library's diagnostics.

#include "files/picture_claims.h"

#include <FreeImage.h>

#include <QString>
#include <QStringList>

// Loads the file with FreeImage's loader for format; null when it cannot be read, or when
// a picture the load would decode claims more than kLargestPixelCount pixels (an RGB16
// picture of 4 GB) or more than the file's length can hold, or a header gives no size
// where the decoder would allocate first (CheckPictureClaims reads the file's structure
// before any decoder runs, for a load of the header alone too, whose thumbnails FreeImage
// decodes whole). A refusal is logged and told to the thread's CImageLibraryMessages. A
// JPEG that FreeImage turns upright (JPEG_EXIFROTATE) comes with its orientation tag set
// to "top, left side".
FIBITMAP *FreeImageLoad(FREE_IMAGE_FORMAT format, const QString &path, int flags);

// Writes the bitmap as format with the save flags. The file is written beside the
// target under a temporary name in the same folder, flushed to the disk and then
// renamed over the target, so an existing file is only ever replaced by a complete new
// one and keeps its permissions. Any failure (no such folder, no room, no permission,
// an encoder error, a target that is a folder) leaves the target as it was and no
// temporary file behind. True when the new file stands. A TIFF file gets the picture's
// IPTC tags through the TIFF library, as FreeImage would store them cut short; the
// thumbnail of a TIFF file is written without them.
bool FreeImageSave(FREE_IMAGE_FORMAT format, FIBITMAP *bitmap, const QString &path, int flags);

// The format by the file's content (size 0: read the header); FIF_UNKNOWN when not known.
FREE_IMAGE_FORMAT FreeImageGetFileType(const QString &path, int size = 0);
// The format by the file name's extension; FIF_UNKNOWN when not known.
FREE_IMAGE_FORMAT FreeImageGetFIFFromFilename(const QString &path);

// FreeImage's diagnostics on standard output, framed by "***"; installed once at start.
// While a CImageLibraryMessages lives on the calling thread, they are collected there too.
void FreeImageOutputMessage(FREE_IMAGE_FORMAT format, const char *message);

// Routes the image libraries' messages through FreeImageOutputMessage: FreeImage's own
// and those of the TIFF library, which would otherwise write to the error output. The
// TIFF library's warnings, and its complaint about tags it does not know (FreeImage asks
// for every EXIF tag by number), say nothing about the file and are dropped. Idempotent;
// FreeImageLoad calls it.
void InstallImageLibraryMessages();

// Collects what the image libraries report on the constructing thread while it lives
// (one collector per thread at a time; a nested one collects for both).
class CImageLibraryMessages
{
public:
    CImageLibraryMessages();
    ~CImageLibraryMessages();
    CImageLibraryMessages(const CImageLibraryMessages &) = delete;
    CImageLibraryMessages &operator=(const CImageLibraryMessages &) = delete;

    // The messages that mean the file read is damaged (a truncated JPEG, a strip of a TIFF
    // that cannot be read, ...), in order, each once and at most kMostDamageMessages; the
    // libraries' remarks on what they convert or leave out are not among them.
    QStringList Damage() const { return m_Damage; }
    // The check that refused the last file FreeImageLoad refused while the collector
    // lived; Bounded when it refused none.
    const SPictureClaimCheck &Refusal() const { return m_Refusal; }

    void Add(const QString &message);
    void Refuse(const SPictureClaimCheck &check);

    // A damaged file can have the libraries say the same for every row.
    static constexpr qsizetype kMostDamageMessages = 32;

private:
    CImageLibraryMessages *m_pOuter = nullptr;
    QStringList m_Damage;
    SPictureClaimCheck m_Refusal;
};
