/*
 * Finds out why a picture could not be loaded and puts the reason into words for the user.
 * ImageFileFailure judges the file alone, from its accessibility to its format. ImageLoadFailure
 * is for after a failed load: it first takes the refusal recorded by the CImageLibraryMessages,
 * then the file's own state, and calls the file damaged when neither explains the failure.
 * ImageFailureText turns the result into a translated sentence. The collector must have lived on
 * the loading thread during the load, or its refusal and messages are missing here.
 */
#include "files/image_load_failure.h"

#include "files/freeimage_files.h"
#include "files/image_file_reading.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace
{

// Formats of pictures that FreeImage does not read, by the signature of their first bytes.
QString unreadFormatBySignature(const QByteArray &head)
{
    if (head.startsWith("%PDF-"))
        return QStringLiteral("PDF");
    // JPEG XL comes as a bare codestream or in a container. The container's signature begins with
    // zero bytes, so its length of 12 is given; as a plain C string it would end at the first
    // zero.
    if (head.startsWith("\xFF\x0A") || head.startsWith(QByteArray("\0\0\0\x0CJXL \r\n\x87\n", 12)))
        return QStringLiteral("JPEG XL");
    // ISO base media files: a "ftyp" box naming the brand of the HEIF pictures.
    if (head.mid(4, 4) == "ftyp") {
        // Bytes 0 to 3 hold the box size, 4 to 7 "ftyp" and 8 to 11 the main brand. A head that is
        // too short gives a shorter piece, which equals none of the brands.
        const QByteArray brand = head.mid(8, 4);
        if (brand == "avif" || brand == "avis")
            return QStringLiteral("AVIF");
        if (brand == "heic" || brand == "heix" || brand == "hevc" || brand == "hevx" || brand == "mif1" ||
            brand == "msf1")
            return QStringLiteral("HEIF");
    }
    return QString();
}

} // namespace

// The tests run from the most basic to the most specific, each relying on those before it: the
// content is examined only once the path is known to be an openable, non-empty file.
SImageFailure ImageFileFailure(const QString &path)
{
    SImageFailure failure;
    const QFileInfo info(path);
    if (info.isDir()) {
        failure.kind = EImageFailure::NotAPicture;
        return failure;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure.kind = EImageFailure::CannotOpen;
        return failure;
    }
    // 64 bytes are ample for the signatures compared, which reach no further than byte 12.
    const QByteArray head = file.read(64);
    if (head.isEmpty()) {
        failure.kind = EImageFailure::Empty;
        return failure;
    }
    const FREE_IMAGE_FORMAT byContent = FreeImageGetFileType(path, 0);
    if (byContent != FIF_UNKNOWN && !FreeImage_FIFSupportsReading(byContent)) {
        failure.kind = EImageFailure::UnreadFormat;
        failure.format = QString::fromLatin1(FreeImage_GetFormatFromFIF(byContent));
        return failure;
    }
    // Signatures are tried only where FreeImage does not know the content, so its own answer has
    // precedence.
    if (byContent == FIF_UNKNOWN) {
        failure.format = unreadFormatBySignature(head);
        if (!failure.format.isEmpty()) {
            failure.kind = EImageFailure::UnreadFormat;
            return failure;
        }
    }
    // A text file notes.txt ends here as NotAPicture. Named notes.jpg it passes, because
    // ImageFileFormat falls back to the extension; ImageLoadFailure catches that case itself.
    if (ImageFileFormat(path) == FIF_UNKNOWN)
        failure.kind = EImageFailure::NotAPicture;
    return failure;
}

SImageFailure ImageLoadFailure(const QString &path, const CImageLibraryMessages &messages)
{
    SImageFailure failure;
    const SPictureClaimCheck &refusal = messages.Refusal();
    // A refusal comes first because it names the exact cause, while the file itself may look like
    // a proper picture to the tests below. Every refusal other than TooLarge counts as damage.
    if (refusal.result != EPictureClaim::Bounded) {
        failure.kind = refusal.result == EPictureClaim::TooLarge ? EImageFailure::TooLarge : EImageFailure::Damaged;
        failure.width = refusal.width;
        failure.height = refusal.height;
        failure.heldBytes = refusal.heldBytes;
        failure.leastBytes = refusal.leastBytes;
        if (refusal.result == EPictureClaim::NoSize)
            failure.words = QCoreApplication::translate("CLoadThread", "Ihr Kopf gibt keine Bildgröße an.");
        return failure;
    }
    failure = ImageFileFailure(path);
    if (failure.kind != EImageFailure::None)
        return failure;
    // A file whose content tells no format was taken for one by its name alone.
    if (FreeImageGetFileType(path, 0) == FIF_UNKNOWN) {
        failure.kind = EImageFailure::NotAPicture;
        return failure;
    }
    // What remains is a file of a known, readable format that still failed to load.
    failure.kind = EImageFailure::Damaged;
    // The first few things said; the rest mostly repeat them for later rows.
    failure.words = messages.Damage().mid(0, 3).join(QStringLiteral("; "));
    return failure;
}

QString ImageFailureText(const SImageFailure &failure)
{
    switch (failure.kind) {
    case EImageFailure::None:
        return QString();
    case EImageFailure::CannotOpen:
        return QCoreApplication::translate("CLoadThread", "Die Datei kann nicht geöffnet werden.");
    case EImageFailure::Empty:
        return QCoreApplication::translate("CLoadThread", "Die Datei ist leer.");
    case EImageFailure::NotAPicture:
        return QCoreApplication::translate("CLoadThread", "Datei ist kein Bild");
    case EImageFailure::UnreadFormat:
        if (failure.format.isEmpty())
            return QCoreApplication::translate("CLoadThread", "Das Dateiformat wird nicht gelesen.");
        return QCoreApplication::translate("CLoadThread", "Das Dateiformat %1 wird nicht gelesen.").arg(failure.format);
    case EImageFailure::TooLarge:
        // Each arg call fills the lowest remaining marker, so the calls must stay in the order %1,
        // %2, %3.
        return QCoreApplication::translate(
                   "CLoadThread", "Die Datei enthält ein Bild von %1 × %2 Pixeln; geladen werden höchstens %3 Pixel.")
            .arg(failure.width)
            .arg(failure.height)
            .arg(kLargestPixelCount);
    case EImageFailure::Damaged:
        // The sentence with the size is used only when the picture needs more bytes than the file
        // holds, say 30000 against 1000. Other damage is told by the collected words, or plainly
        // when there are none.
        if (failure.leastBytes > failure.heldBytes)
            return QCoreApplication::translate("CLoadThread", "Die Datei ist beschädigt: Sie gibt ein Bild von %1 × %2 "
                                                              "Pixeln an, hält dafür aber nur %3 Bytes.")
                .arg(failure.width)
                .arg(failure.height)
                .arg(failure.heldBytes);
        if (failure.words.isEmpty())
            return QCoreApplication::translate("CLoadThread", "Die Datei ist beschädigt.");
        return QCoreApplication::translate("CLoadThread", "Die Datei ist beschädigt: %1").arg(failure.words);
    }
    return QString();
}
