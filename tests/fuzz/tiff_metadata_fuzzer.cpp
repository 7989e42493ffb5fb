// Feeds arbitrary files to the path from a camera file's bytes to the texts shown of its
// shooting data: the TIFF metadata reader of RAW files built as TIFFs puts what it takes
// on a bitmap, and the metadata formatter turns every tag on it into the EXIF dock's
// tables, the exposure's values and the RAW module's shutter time. Nothing may crash, read
// beyond the file or a value, divide by zero or overflow; every value shown is a text or
// "---". The same bytes go through the walk of their directories, SubIFDs and embedded
// JPEG streams that bounds the pictures they claim before a decoder runs, as a TIFF and as
// a RAW file, with and without the pixels: it must end, and a refusal must name a picture.
//
// The input is the file itself (the seeds are small DNG and TIFF files of both byte
// orders, one with hostile values, one whose SubIFD claims 100000 x 100000 pixels).

#include "files/picture_claims.h"
#include "files/tiff_exif.h"
#include "model/exposure_metadata.h"

#include "core/engine_state.h"

#include <FreeImage.h>

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    MP_UI_SetLogOutput(0);
    FreeImage_SetOutputMessage([](FREE_IMAGE_FORMAT, const char *) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer file(&bytes);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    FIBITMAP *bitmap = FreeImage_Allocate(1, 1, 24);
    if (!bitmap)
        return 0;
    const int added = ReadTiffExifTags(file, bitmap);

    CExposureMetadata metadata;
    metadata.ReadExifModels(bitmap);
    metadata.ReadCaptureTime(bitmap);
    (void)metadata.GetGPSPositionText();
    (void)metadata.GetGPSLongitudeText();
    const QString shutter = ShutterTimeText(metadata.m_fExposureTime);
    FreeImage_Unload(bitmap);

    // Each tag taken is a row of its model's table (a tag named twice, one row), and
    // every time has a text.
    int rows = 0;
    for (const QString &table : metadata.m_mapMetadataHtml)
        rows += int(table.count(QStringLiteral("<TR>")));
    if (rows > added || (added > 0 && rows == 0) || shutter.isEmpty())
        std::abort();

    for (const FREE_IMAGE_FORMAT format : {FIF_TIFF, FIF_RAW})
        for (const bool headerOnly : {false, true}) {
            const SPictureClaimCheck check = CheckPictureClaims(format, file, headerOnly);
            if (check.result != EPictureClaim::Bounded && PictureClaimLogText(check).isEmpty())
                std::abort();
        }
    return 0;
}
