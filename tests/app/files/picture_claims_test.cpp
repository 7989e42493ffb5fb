// What a file claims of its pictures, read from its own structure before any decoder runs:
// sound files of every format FreeImage writes pass, with their thumbnails; a picture that
// claims more pixels than are loaded, or more than the file's bytes can hold, is refused,
// in a TIFF's directories and SubIFDs of either byte order and in BigTIFF, in a RAW file's
// previews, in the thumbnails FreeImage decodes with a header alone, and in the header of
// each other format; loops and offsets past the end end the walk.

#include "files/picture_claims.h"

#include "app/model/model_test_support.h"

#include "files/freeimage_files.h"
#include "support/build_paths.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace picture_claims_test
{

using namespace qm_test;

// `bytes` is taken by value because QBuffer works on the array it is pointed at: the copy lives as
// long as the device, and a caller can pass a temporary. An empty array opens too, so the case of
// a file with nothing in it reaches the check like the rest.
SPictureClaimCheck Claims(FREE_IMAGE_FORMAT format, QByteArray bytes, bool headerOnly)
{
    QBuffer device(&bytes);
    EXPECT_TRUE(device.open(QIODevice::ReadOnly));
    return CheckPictureClaims(format, device, headerOnly);
}

// Writes through a FreeImage memory stream instead of a file. The bitmap stays the caller's. If
// the writer refuses the picture the result is an empty array, so a failed save shows up later, in
// what the caller makes of the bytes.
QByteArray Saved(FREE_IMAGE_FORMAT format, FIBITMAP *bitmap, int flags = 0)
{
    FIMEMORY *memory = FreeImage_OpenMemory();
    QByteArray bytes;
    if (FreeImage_SaveToMemory(format, bitmap, memory, flags)) {
        BYTE *data = nullptr;
        DWORD size = 0;
        // The pointer given here leads into the stream's own buffer, which goes with
        // FreeImage_CloseMemory. The QByteArray constructor copies the bytes, so it has to run
        // before the stream is closed.
        FreeImage_AcquireMemory(memory, &data, &size);
        bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    FreeImage_CloseMemory(memory);
    return bytes;
}

// TIFF wants the entries of a directory in ascending order of their tags, and callers add extra
// ones in whatever order suits them. The sort is stable, so two entries of the same tag keep the
// order they were given in.
std::vector<STiffEntry> Sorted(std::vector<STiffEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const STiffEntry &a, const STiffEntry &b) { return a.tag < b.tag; });
    return entries;
}

// A directory of an 8-bit RGB picture whose one strip of `bytes` bytes is the trailer.
std::vector<STiffEntry> RgbDirectory(uint32_t width, uint32_t height, uint32_t bytes,
                                     const std::vector<STiffEntry> &more = {})
{
    // RowsPerStrip (278) equals the height, which makes the picture one strip, and StripByteCounts
    // (279) is whatever the caller says, with no check against the size. An honest 8 x 8 picture
    // gives 8 * 8 * 3 = 192; a claim of 20000 x 20000 with the same 192 is how a directory without
    // its pixels is made. Without `more` there are nine entries, a number the offsets in the test
    // of looping directories rely on.
    std::vector<STiffEntry> entries = {tiffLong(256, width), tiffLong(257, height), tiffShort(258, {8, 8, 8}),
                                       tiffShort(259, {1}),  tiffShort(262, {2}),   {273, 4, 1, QByteArray(), kTrailer},
                                       tiffShort(277, {3}),  tiffLong(278, height), tiffLong(279, bytes)};
    // The extra entries go in before the sort, so a tag such as 254 ends up ahead of the width and
    // 330 behind the strip's length.
    entries.insert(entries.end(), more.begin(), more.end());
    return Sorted(entries);
}

// An 8 x 8 picture and, in its SubIFD, a second one of width x height, as a camera writes
// a preview beside its picture; the strip holds the first picture's pixels only.
QByteArray TiffWithSubIfd(uint32_t width, uint32_t height, const STiffShape &shape = {})
{
    // The second argument is the place of the target in the list handed to tiffFile: 1 is the
    // directory of width x height, 0 would be the directory that holds the link.
    STiffEntry link = tiffLink(330, 1);
    if (shape.bigTiff)
        link.type = 18; // IFD8
    // The two directories share the trailer as their strip, and both state 192 bytes. Tag 254 with
    // the value 1 marks the second as a reduced version of another picture.
    return tiffFile({RgbDirectory(8, 8, 192, {link}), RgbDirectory(width, height, 192, {tiffLong(254, 1)})},
                    QByteArray(192, '\x40'), shape);
}

// A 16 x 16 JPEG whose frame header claims width x height.
QByteArray JpegClaiming(int width, int height)
{
    // The picture is really encoded at 16 x 16 and its size patched afterwards, so the tables and
    // the scan are those of a true JPEG, and a claim of any size costs no memory to make.
    const Bitmap bitmap(FreeImage_Allocate(16, 16, 24));
    QByteArray jpeg = Saved(FIF_JPEG, bitmap.get(), 90);
    // FF C0 starts a baseline frame header: marker (2 bytes), length (2), sample precision (1),
    // then height and width of two bytes each. The size therefore begins 5 bytes after the marker,
    // height first. Two bytes limit either side to 65535. If no such marker is found the bytes
    // stay as they are and claim 16 x 16.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame > 0)
        jpeg.replace(frame + 5, 4, be16(height) + be16(width));
    return jpeg;
}

// A JPEG with an EXIF block whose second directory names `thumbnail` as its thumbnail.
QByteArray JpegWithThumbnail(const QByteArray &thumbnail)
{
    // The EXIF block is a small TIFF file of its own. The first directory holds a maker's name,
    // the second gives the offset (513) and the length (514) of the thumbnail, which is the
    // trailer. Offsets in it count from the start of this inner file, so they stay right when it
    // is put inside the JPEG.
    const QByteArray exif = tiffFile(
        {{tiffText(0x010F, "Cam")}, {{513, 4, 1, QByteArray(), kTrailer}, tiffLong(514, uint32_t(thumbnail.size()))}},
        thumbnail, STiffShape{false, false, true});
    const QByteArray block = QByteArray("Exif\0\0", 6) + exif;
    QByteArray jpeg = JpegClaiming(16, 16);
    // The block goes in right behind the two-byte start marker, as an APP1 segment. The length
    // field of a segment counts its own two bytes, hence the + 2. As it has 16 bits, the block
    // with its thumbnail must stay below 64 KB.
    jpeg.insert(2, QByteArray("\xFF\xE1", 2) + be16(int(block.size()) + 2) + block);
    return jpeg;
}

// Photoshop's image resources holding a JPEG thumbnail of its format 1.
QByteArray PhotoshopThumbnail(const QByteArray &jpeg)
{
    // The 28 bytes ahead of the JPEG state 160 x 120 at 24 bits, with rows of 480 bytes (160 * 3)
    // and 57600 bytes unpacked. They stay the same whatever `jpeg` claims, so a vast thumbnail
    // shows itself in the JPEG's own frame header and not here.
    const QByteArray data = be32(1) + be32(160) + be32(120) + be32(480) + be32(480 * 120) + be32(quint32(jpeg.size())) +
                            be16(24) + be16(1) + jpeg;
    // Resource 1036 is the thumbnail, and the two zero bytes are its empty, padded name. The data
    // is padded to an even length, but the stated size leaves the padding out.
    return QByteArray("8BIM") + be16(1036) + QByteArray(2, '\0') + be32(quint32(data.size())) + data +
           QByteArray(data.size() & 1, '\0');
}

// An RGB picture of three 8-bit channels, stored uncompressed, with the height ahead of the width.
// The colour mode and layer sections are empty, and the resources carry their real length, so a
// reader can step over them to the pixels. Nothing compares `pixels` with the size: a sound file
// needs width * height * 3 bytes, one plane after another.
QByteArray Psd(quint32 width, quint32 height, const QByteArray &resources, const QByteArray &pixels)
{
    return QByteArray("8BPS") + be16(1) + QByteArray(6, '\0') + be16(3) + be32(height) + be32(width) + be16(8) +
           be16(3) + be32(0) + be32(quint32(resources.size())) + resources + be32(0) + be16(0) + pixels;
}

// An OpenEXR header of half-float red of width x height, compressed as given.
QByteArray Exr(int width, int height, int compression)
{
    // An attribute is its name and its type, each closed by a zero byte, then the length of the
    // value and the value. Because of the stated length a reader can skip one it does not know.
    const auto attribute = [](const char *name, const char *type, const QByteArray &value) {
        return QByteArray(name) + '\0' + QByteArray(type) + '\0' + le32({uint32_t(value.size())}) + value;
    };
    // The corners of an OpenEXR window are inclusive, so a width of 25000 is written as 0 to
    // 24999. The same window serves for data and display.
    const QByteArray window = le32({0, 0, uint32_t(width - 1), uint32_t(height - 1)});
    // After the magic number and version 2 come the attributes, and a zero byte ends their list.
    // The channel list has one channel, R, of pixel type 1 (half) with a sampling of 1 both ways,
    // and is closed by a zero byte of its own. The 64 zero bytes behind the header are all the
    // file has for its pixels.
    return QByteArray("\x76\x2F\x31\x01\x02\0\0\0", 8) +
           attribute("channels", "chlist", QByteArray("R\0", 2) + le32({1, 0, 1, 1}) + QByteArray(1, '\0')) +
           attribute("compression", "compression", QByteArray(1, char(compression))) +
           attribute("dataWindow", "box2i", window) + attribute("displayWindow", "box2i", window) +
           attribute("lineOrder", "lineOrder", QByteArray(1, '\0')) + QByteArray(1, '\0') + QByteArray(64, '\0');
}

// A file header of 14 bytes and an info header of 40 put the pixels at offset 54. The file size is
// stated truthfully as 54 + 64, so the claim lies in width and height alone: 25000 x 25000 at 24
// bits would take 1,875,000,000 bytes.
QByteArray Bmp(int width, int height, int compression)
{
    return QByteArray("BM") + le32({54 + 64, 0, 54, 40, uint32_t(width), uint32_t(height)}) + le16({1, 24}) +
           le32({uint32_t(compression), 0, 0, 0, 0, 0}) + QByteArray(64, '\0');
}

TEST(PictureClaims, SoundFilesOfEveryFormatPassAndLoad)
{
    // The same 64 x 48 picture in every kind that some format writes.
    const Bitmap rgb16(rgb16Bitmap(gradientImage(64, 48), 64, 48));
    const Bitmap rgb(FreeImage_ConvertTo24Bits(rgb16.get()));
    const Bitmap rgba(FreeImage_ConvertTo32Bits(rgb.get()));
    const Bitmap palette(FreeImage_ColorQuantize(rgb.get(), FIQ_WUQUANT));
    const Bitmap twoTone(FreeImage_Threshold(rgb.get(), 128));
    const Bitmap grey(FreeImage_ConvertToGreyscale(rgb.get()));
    const Bitmap floats(FreeImage_ConvertToRGBF(rgb16.get()));
    const Bitmap grey16(FreeImage_ConvertToUINT16(rgb16.get()));
    const Bitmap greyFloat(FreeImage_ConvertToFloat(rgb16.get()));
    // Plain pointers into the Bitmap objects above, which keep ownership and must outlive the
    // loop. Between them they cover palette, two-tone, grey, alpha, 16-bit and float pixels, so a
    // format is tried with as many kinds as its writer accepts.
    FIBITMAP *const kinds[] = {rgb.get(),   rgba.get(),   palette.get(), twoTone.get(),  grey.get(),
                               rgb16.get(), floats.get(), grey16.get(),  greyFloat.get()};
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("sound"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The loop below skips a format quietly when nothing can be written or read back. This list
    // records those that reached the check, so that the test fails at the end if an expected
    // format dropped out.
    QStringList tested;
    // Passing the check is half of what is asked: the file must then load through FreeImageLoad at
    // its full 64 x 48. An ASSERT in a lambda leaves the lambda alone, so one file that fails to
    // load does not stop the other formats.
    const auto checkSound = [](FREE_IMAGE_FORMAT format, const QString &file, int bits) {
        const QByteArray bytes = FileBytes(file);
        for (const bool headerOnly : {false, true})
            EXPECT_EQ(Claims(format, bytes, headerOnly).result, EPictureClaim::Bounded)
                << bits << " bits, header only " << headerOnly;
        CImageLibraryMessages messages;
        const Bitmap back(FreeImageLoad(format, file, 0));
        ASSERT_TRUE(back) << messages.Damage().join('\n').toStdString();
        EXPECT_EQ(FreeImage_GetWidth(back.get()), 64u);
        EXPECT_EQ(FreeImage_GetHeight(back.get()), 48u);
    };
    for (int f = 0; f < FreeImage_GetFIFCount(); ++f) {
        const auto format = FREE_IMAGE_FORMAT(f);
        if (!FreeImage_FIFSupportsWriting(format) || !FreeImage_FIFSupportsReading(format))
            continue;
        const QString name = QString::fromLatin1(FreeImage_GetFormatFromFIF(format));
        SCOPED_TRACE(name.toStdString());
        for (FIBITMAP *bitmap : kinds) {
            // Bit depths mean something for standard bitmaps only. For the 16-bit and float types
            // the question is whether the format takes the type at all.
            const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
            if (!FreeImage_FIFSupportsExportType(format, type) ||
                (type == FIT_BITMAP && !FreeImage_FIFSupportsExportBPP(format, int(FreeImage_GetBPP(bitmap)))))
                continue;
            // Two of the library's writers damage the memory of the whole test program: the
            // PSD writer leaks and runs past its row buffer on a two-tone picture (a PSD of
            // our own making stands in below), and the JPEG XR writer (which makes no file in
            // this build) copies between overlapping ranges. The program writes neither.
            if (format == FIF_PSD || format == FIF_JXR)
                continue;
            // The name has the format in it but not the kind, so a later kind of the same format
            // overwrites the file of the one before it.
            const QString file = folder + QStringLiteral("/picture.") + name;
            // Some writers make files their own reader refuses: no sound file.
            if (!FreeImage_Save(format, bitmap, QFile::encodeName(file).constData(), 0) ||
                !Bitmap(FreeImage_Load(format, QFile::encodeName(file).constData(), 0)))
                continue;
            tested << name;
            checkSound(format, file, int(FreeImage_GetBPP(bitmap)));
        }
    }
    {
        SCOPED_TRACE("PSD");
        const QString file = folder + QStringLiteral("/picture.PSD");
        // Three full planes of 64 * 48 = 3072 bytes, 9216 in all, just what the header claims.
        WriteFile(file, Psd(64, 48, QByteArray(), QByteArray(64 * 48 * 3, '\x80')));
        tested << QStringLiteral("PSD");
        checkSound(FIF_PSD, file, 24);
    }
    // Every format the program writes, and those of the plain headers, among them (the
    // icon writer takes square pictures only, the JPEG XR writer of this build none).
    for (const char *format : {"BMP", "EXR", "GIF", "HDR", "J2K", "JP2", "JPEG", "PBMRAW", "PFM", "PGMRAW", "PNG",
                               "PPM", "PPMRAW", "PSD", "TARGA", "TIFF", "WBMP", "WebP", "XPM"})
        EXPECT_TRUE(tested.contains(QLatin1String(format))) << format;

    // Thumbnails the writers store, real previews and SubIFDs of a camera's files.
    const Bitmap thumbnail(FreeImage_Rescale(rgb.get(), 16, 12, FILTER_BOX));
    // From here on `rgb` carries the thumbnail, and the JPEG and TIFF saved below store it. It is
    // set after the loop over the formats, so the files checked there have none.
    ASSERT_TRUE(FreeImage_SetThumbnail(rgb.get(), thumbnail.get()));
    const std::vector<STiffEntry> exif = {tiffRational(0x829A, {{1, 125}})};
    const struct {
        const char *name;
        FREE_IMAGE_FORMAT format;
        QByteArray bytes;
    } cameras[] = {
        {"JPEG with a thumbnail", FIF_JPEG, Saved(FIF_JPEG, rgb.get(), 90)},
        {"TIFF with a thumbnail", FIF_TIFF, Saved(FIF_TIFF, rgb.get())},
        {"JPEG with an EXIF thumbnail", FIF_JPEG, JpegWithThumbnail(Saved(FIF_JPEG, thumbnail.get(), 90))},
        {"TIFF with a SubIFD of its pixels", FIF_TIFF,
         tiffFile({RgbDirectory(8, 8, 192, {tiffLink(330, 1)}), RgbDirectory(8, 8, 192)}, QByteArray(192, '\x40'))},
        {"TIFF with a Photoshop thumbnail", FIF_TIFF,
         tiffFile(
             {RgbDirectory(8, 8, 192, {tiffBytes(34377, PhotoshopThumbnail(Saved(FIF_JPEG, thumbnail.get(), 90)))})},
             QByteArray(192, '\x40'))},
        {"DNG", FIF_RAW, dngFile(64, 48, 30000, 20000, 10000, &exif)},
        {"icon", FIF_ICO, Saved(FIF_ICO, Bitmap(FreeImage_Rescale(rgb.get(), 32, 32, FILTER_BOX)).get())},
    };
    // The file has no extension, and the format is passed to the loader explicitly. It is
    // overwritten for each case.
    for (const auto &c : cameras) {
        for (const bool headerOnly : {false, true})
            EXPECT_EQ(Claims(c.format, c.bytes, headerOnly).result, EPictureClaim::Bounded)
                << c.name << ", header only " << headerOnly;
        const QString file = folder + QStringLiteral("/camera");
        writeBytes(file, c.bytes);
        EXPECT_TRUE(Bitmap(FreeImageLoad(c.format, file, 0))) << c.name;
    }
}

TEST(PictureClaims, PicturesClaimingMoreThanIsLoadedOrHeldAreRefused)
{
    const QByteArray tinyJpeg = JpegClaiming(16, 16);
    // 400 million pixels are still within what is loaded, so this file is expected to be refused
    // for the few bytes behind the claim. The 3.6 billion pixels of 60000 x 60000 are refused for
    // their number alone.
    const QByteArray vastJpeg = JpegClaiming(20000, 20000);
    QByteArray resynced = JpegClaiming(60000, 60000);
    // The 25 bytes go in behind the start marker and hold no 0xFF, so the next marker still
    // belongs to the file. A check that expected a marker at offset 2 and gave up there would miss
    // a claim the decoder goes on to read.
    resynced.insert(2, QByteArray("garbage the library skips"));
    // A second directory that FreeImage takes for the thumbnail of a file with EXIF data.
    const QByteArray secondDirectory = tiffFile({RgbDirectory(8, 8, 192, {tiffLink(34665, 2)}),
                                                 RgbDirectory(20000, 20000, 192),
                                                 {tiffRational(0x829A, {{1, 8}})}},
                                                QByteArray(192, '\x40'), STiffShape{false, false, true});
    // Two sound directories come first, so the refusal shows that the walk went on to the third.
    // With a header alone this file passes, unlike the one above, whose EXIF data makes its second
    // directory the thumbnail.
    const QByteArray severalDirectories =
        tiffFile({RgbDirectory(8, 8, 192), RgbDirectory(8, 8, 192), RgbDirectory(30000, 30000, 192)},
                 QByteArray(192, '\x40'), STiffShape{false, false, true});
    // A camera's preview as a JPEG strip in a SubIFD beside the sensor's values.
    const std::vector<STiffEntry> previewDirectory = Sorted({tiffLong(254, 1),
                                                             tiffLong(256, 160),
                                                             tiffLong(257, 120),
                                                             tiffShort(258, {8, 8, 8}),
                                                             tiffShort(259, {7}),
                                                             tiffShort(262, {6}),
                                                             {273, 4, 1, QByteArray(), kTrailer},
                                                             tiffShort(277, {3}),
                                                             tiffLong(278, 120),
                                                             tiffLong(279, uint32_t(vastJpeg.size()))});
    // The preview's directory states a modest 160 x 120; the claim of 20000 x 20000 stands in the
    // JPEG inside its strip. It comes to light only when the frame header in the strip is read,
    // which is why the expected picture is named as the JPEG strip of the SubIFD.
    QByteArray dngPreview = dngFile(64, 48, 30000, 20000, 10000, nullptr, 4, {tiffLink(330, 1)}, {previewDirectory});
    // The preview's strip is the trailer, which the DNG's sensor values are: it is put there.
    dngPreview.append(vastJpeg);
    {
        // Where the JPEG begins, which is the length the file had before the append.
        const qsizetype previewStrip = dngPreview.size() - vastJpeg.size();
        // Tag 273, type 4 (LONG) and count 1 as they stand in a little-endian directory: 2 + 2 + 4
        // = 8 bytes, with the four bytes of the offset right behind them. Searching from the end
        // finds the preview's entry and not that of a directory before it.
        const QByteArray stripEntry = le16({273, 4}) + le32({1});
        const qsizetype second = dngPreview.lastIndexOf(stripEntry);
        dngPreview.replace(second + 8, 4, le32({uint32_t(previewStrip)}));
    }
    const std::vector<STiffEntry> sensor = sensorDirectory(30000, 30000, 64);
    // The comment line is there because a reader of the size has to step over it. The claim needs
    // 25000 * 25000 * 3 = 1,875,000,000 bytes, and 64 follow.
    const QByteArray ppmHeader("P6\n# a comment\n25000 25000\n255\n");
    const QByteArray j2k = [] {
        const Bitmap picture(FreeImage_Allocate(64, 64, 24));
        return Saved(FIF_J2K, picture.get());
    }();
    // Patches the size marker of a real code stream, which follows the two-byte start marker. With
    // its own marker, length and capabilities taking 2 bytes each, the width and height land at
    // offset 8, the tile size at 24 and the number of components at 40.
    const auto j2kClaiming = [&](quint32 width, quint32 height, int components) {
        QByteArray bytes = j2k;
        bytes.replace(8, 8, be32(width) + be32(height));
        // The tile grows with the picture, so that it remains a single tile and the size is the
        // one thing out of proportion.
        bytes.replace(24, 8, be32(width) + be32(height));
        // Just the count changes; the records of the components behind it stay those of the small
        // picture. With 300 of them, 10000 x 10000 pixels make 30 billion samples, too many
        // although the pixels alone would pass.
        bytes.replace(40, 2, be16(components));
        return bytes;
    };

    const struct {
        const char *name;
        FREE_IMAGE_FORMAT format;
        QByteArray bytes;
        // The verdicts for a full load and for a header alone. They part where the excess lies in
        // pixels that a header load does not decode: a JPEG of 60000 x 60000 passes there, while a
        // JPEG with a vast EXIF thumbnail is refused both ways.
        EPictureClaim full, headerOnly;
        // Compared only where a refusal is expected; cases that pass both ways leave them at zero,
        // with an empty `picture`.
        uint64_t width, height;
        const char *picture;
    } cases[] = {
        {"a SubIFD of 100000 x 100000", FIF_TIFF, TiffWithSubIfd(100000, 100000), EPictureClaim::TooLarge,
         EPictureClaim::TooLarge, 100000, 100000, "SubIFD 0 of directory 0"},
        {"the same big-endian", FIF_TIFF, TiffWithSubIfd(100000, 100000, STiffShape{true}), EPictureClaim::TooLarge,
         EPictureClaim::TooLarge, 100000, 100000, "SubIFD 0 of directory 0"},
        {"the same in BigTIFF", FIF_TIFF, TiffWithSubIfd(100000, 100000, STiffShape{true, true}),
         EPictureClaim::TooLarge, EPictureClaim::TooLarge, 100000, 100000, "SubIFD 0 of directory 0"},
        {"a SubIFD of 20000 x 20000 without its pixels", FIF_TIFF, TiffWithSubIfd(20000, 20000), EPictureClaim::Unheld,
         EPictureClaim::Unheld, 20000, 20000, "SubIFD 0 of directory 0"},
        {"the second directory of a file with EXIF data", FIF_TIFF, secondDirectory, EPictureClaim::Unheld,
         EPictureClaim::Unheld, 20000, 20000, "directory 1"},
        {"the third of several directories", FIF_TIFF, severalDirectories, EPictureClaim::TooLarge,
         EPictureClaim::Bounded, 30000, 30000, "directory 2"},
        {"a Photoshop thumbnail", FIF_TIFF,
         tiffFile({RgbDirectory(8, 8, 192, {tiffBytes(34377, PhotoshopThumbnail(vastJpeg))})}, QByteArray(192, '\x40')),
         EPictureClaim::Unheld, EPictureClaim::Unheld, 20000, 20000, "Photoshop thumbnail"},
        {"a DNG's JPEG preview", FIF_RAW, dngPreview, EPictureClaim::Unheld, EPictureClaim::Bounded, 20000, 20000,
         "JPEG strip of SubIFD 0 of directory 0"},
        {"a DNG's sensor of 30000 x 30000", FIF_RAW,
         dngFile(64, 48, 30000, 20000, 10000, nullptr, 4, {tiffLink(330, 1)}, {sensor}), EPictureClaim::TooLarge,
         EPictureClaim::Bounded, 30000, 30000, "SubIFD 0 of directory 0"},
        {"a JPEG of 60000 x 60000", FIF_JPEG, JpegClaiming(60000, 60000), EPictureClaim::TooLarge,
         EPictureClaim::Bounded, 60000, 60000, "the picture"},
        {"the same after bytes the library skips", FIF_JPEG, resynced, EPictureClaim::TooLarge, EPictureClaim::Bounded,
         60000, 60000, "the picture"},
        {"a JPEG of 20000 x 20000 in a few bytes", FIF_JPEG, vastJpeg, EPictureClaim::Unheld, EPictureClaim::Bounded,
         20000, 20000, "the picture"},
        {"a JPEG's EXIF thumbnail", FIF_JPEG, JpegWithThumbnail(vastJpeg), EPictureClaim::Unheld, EPictureClaim::Unheld,
         20000, 20000, "EXIF thumbnail"},
        {"a PNG of 25000 x 25000", FIF_PNG,
         QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + be32(25000) + be32(25000) +
             QByteArray("\x08\x02\0\0\0", 5) + QByteArray(64, '\0'),
         EPictureClaim::Unheld, EPictureClaim::Bounded, 25000, 25000, "the picture"},
        {"a BMP of 25000 x 25000", FIF_BMP, Bmp(25000, 25000, 0), EPictureClaim::Unheld, EPictureClaim::Bounded, 25000,
         25000, "the picture"},
        {"a run-length BMP, which can end at once", FIF_BMP, Bmp(3000, 3000, 1), EPictureClaim::Bounded,
         EPictureClaim::Bounded, 0, 0, ""},
        {"a PPM", FIF_PPMRAW, ppmHeader + QByteArray(64, '\0'), EPictureClaim::Unheld, EPictureClaim::Bounded, 25000,
         25000, "the picture"},
        {"a PFM", FIF_PFM, QByteArray("PF\n25000 25000\n-1.0\n") + QByteArray(64, '\0'), EPictureClaim::Unheld,
         EPictureClaim::Bounded, 25000, 25000, "the picture"},
        {"a Radiance picture", FIF_HDR,
         QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 25000 +X 25000\n") + QByteArray(64, '\0'),
         EPictureClaim::Unheld, EPictureClaim::Bounded, 25000, 25000, "the picture"},
        {"an OpenEXR picture", FIF_EXR, Exr(25000, 25000, 3), EPictureClaim::Unheld, EPictureClaim::Bounded, 25000,
         25000, "data window"},
        {"a Targa of 65535 x 65535", FIF_TARGA,
         QByteArray("\0\0\x02\0\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\x18\0", 18) + QByteArray(64, '\0'),
         EPictureClaim::TooLarge, EPictureClaim::Bounded, 65535, 65535, "the picture"},
        {"a PSD of 25000 x 25000", FIF_PSD, Psd(25000, 25000, QByteArray(), QByteArray(64, '\0')),
         EPictureClaim::Unheld, EPictureClaim::Bounded, 25000, 25000, "the picture"},
        {"a PSD's thumbnail", FIF_PSD, Psd(8, 8, PhotoshopThumbnail(vastJpeg), QByteArray(192, '\0')),
         EPictureClaim::Unheld, EPictureClaim::Unheld, 20000, 20000, "Photoshop thumbnail"},
        {"an icon of 25000 x 25000", FIF_ICO,
         le16({0, 1, 1}) + QByteArray(4, '\0') + le16({1, 32}) + le32({40 + 64, 22, 40, 25000, 50000}) + le16({1, 32}) +
             QByteArray(24, '\0') + QByteArray(64, '\0'),
         EPictureClaim::Unheld, EPictureClaim::Bounded, 25000, 25000, "the first icon"},
        {"a WebP canvas of 2^24 x 2^24", FIF_WEBP,
         QByteArray("RIFF\x16\0\0\0WEBPVP8X\x0A\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF\xFF\xFF", 30), EPictureClaim::TooLarge,
         EPictureClaim::Bounded, 16777216, 16777216, "the canvas"},
        {"a JPEG 2000 of 40000 x 40000", FIF_J2K, j2kClaiming(40000, 40000, 3), EPictureClaim::TooLarge,
         EPictureClaim::TooLarge, 40000, 40000, "code stream"},
        {"a JPEG 2000 of 300 components", FIF_J2K, j2kClaiming(10000, 10000, 300), EPictureClaim::TooLarge,
         EPictureClaim::TooLarge, 10000, 10000, "code stream"},
        {"a GIF of 65535 x 65535", FIF_GIF,
         QByteArray("GIF89a\xFF\xFF\xFF\xFF\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 29),
         EPictureClaim::TooLarge, EPictureClaim::TooLarge, 65535, 65535, "the picture"},
        {"a small JPEG", FIF_JPEG, tinyJpeg, EPictureClaim::Bounded, EPictureClaim::Bounded, 0, 0, ""},
    };
    for (const auto &c : cases) {
        for (const bool headerOnly : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (headerOnly ? ", header only" : ""));
            const SPictureClaimCheck check = Claims(c.format, c.bytes, headerOnly);
            const EPictureClaim expected = headerOnly ? c.headerOnly : c.full;
            EXPECT_EQ(check.result, expected);
            // A passing check has no claim to compare. A wrong verdict has been reported already,
            // and comparing its sizes would only add failures that follow from it.
            if (expected == EPictureClaim::Bounded || check.result != expected)
                continue;
            EXPECT_EQ(check.width, c.width);
            EXPECT_EQ(check.height, c.height);
            EXPECT_TRUE(check.picture.contains(QLatin1String(c.picture))) << check.picture.toStdString();
            if (expected == EPictureClaim::Unheld)
                EXPECT_GT(check.leastBytes, check.heldBytes);
            EXPECT_FALSE(PictureClaimLogText(check).isEmpty());
        }
    }
}

TEST(PictureClaims, DirectoriesThatLoopOrPointOutsideTheFileEndTheWalk)
{
    // The first directory's link to the next patched to point at itself, or past the end.
    const auto relinked = [](QByteArray bytes, qsizetype directory, uint32_t to) {
        // The count of entries is two bytes, low byte first. They go through quint8 because a
        // plain char may be signed, and 0xFF would then widen to -1 and spoil the sum.
        const qsizetype entries = qsizetype(quint8(bytes[directory])) | qsizetype(quint8(bytes[directory + 1])) << 8;
        // Behind the two-byte count and 12 bytes an entry comes the four-byte link to the next
        // directory. For the first directory, at offset 8 with nine entries, that is 8 + 2 + 108 =
        // 118.
        bytes.replace(directory + 2 + 12 * entries, 4, le32({to}));
        return bytes;
    };
    // Two sound directories in a row. Cut to 40 bytes, this file keeps the 8-byte header, the
    // count and two whole entries, width and height, with 6 bytes of a third.
    const QByteArray two = tiffFile({RgbDirectory(8, 8, 192), RgbDirectory(8, 8, 192)}, QByteArray(192, '\x40'),
                                    STiffShape{false, false, true});
    // The header (8), the count (2), nine entries of 12 and the link (4) put the second directory
    // at 122. The sum holds while RgbDirectory makes nine entries and tiffFile sets the
    // directories one behind the other; a tenth entry would have to be counted here too.
    const qsizetype second = 8 + 2 + 12 * 9 + 4;
    STiffEntry selfLink = tiffLink(330, 0);
    STiffEntry outside = tiffLong(330, 0x7FFFFFF0);
    QByteArray overstated = two;
    // The count of the first directory is at offset 8, right behind the file header. The entries
    // themselves are left as they were, so the file is far too short for the number stated.
    overstated[8] = char(0xFF); // 65535 entries stated
    overstated[9] = char(0xFF);
    const struct {
        const char *name;
        QByteArray bytes;
        EPictureClaim result;
    } cases[] = {
        {"the second directory links back to the first", relinked(two, second, 8), EPictureClaim::Bounded},
        {"the first links to itself", relinked(two, 8, 8), EPictureClaim::Bounded},
        {"a link far past the end", relinked(two, 8, 0x7FFFFFF0), EPictureClaim::Bounded},
        {"a SubIFD that is the directory itself",
         tiffFile({RgbDirectory(8, 8, 192, {selfLink})}, QByteArray(192, '\x40')), EPictureClaim::Bounded},
        {"a SubIFD past the end", tiffFile({RgbDirectory(8, 8, 192, {outside})}, QByteArray(192, '\x40')),
         EPictureClaim::Bounded},
        {"more entries stated than the TIFF library takes", overstated, EPictureClaim::Bounded},
        // What lies whole of a directory cut short counts: here its size alone, of one
        // sample a pixel of one bit.
        {"cut inside the first directory", two.left(40), EPictureClaim::Bounded},
        {"a header alone", two.left(8), EPictureClaim::Bounded},
        {"nothing", QByteArray(), EPictureClaim::Bounded},
    };
    // Both formats are put through the same files, since both have their directories walked. The
    // loops also test that the walk ends at all: one that followed a link back without remembering
    // where it had been would hang here and not fail.
    for (const auto &c : cases)
        for (const FREE_IMAGE_FORMAT format : {FIF_TIFF, FIF_RAW})
            EXPECT_EQ(Claims(format, c.bytes, false).result, c.result) << c.name;
    // A loop does not hide a directory after it: each is read once.
    const QByteArray looped = relinked(tiffFile({RgbDirectory(8, 8, 192), RgbDirectory(100000, 100000, 192)},
                                                QByteArray(192, '\x40'), STiffShape{false, false, true}),
                                       second, 8);
    // The vast picture is in the second directory, whose link leads back to offset 8. Its claim
    // has to count although the walk ends on a directory already read.
    EXPECT_EQ(Claims(FIF_TIFF, looped, false).result, EPictureClaim::TooLarge);
}

// The fuzz targets' seeds of this shape are made here: a DNG of 8 x 8 whose SubIFD claims
// 100000 x 100000 pixels, for the TIFF metadata and the image loading targets (written
// anew into the folder that QM_WRITE_FUZZ_SEEDS names, when it names one).
TEST(PictureClaims, TheFuzzTargetsSeedsOfTheSubIfdAreMadeHere)
{
    const std::vector<STiffEntry> sub = sensorDirectory(100000, 100000, 128);
    const QByteArray seed = dngFile(8, 8, 40000, 30000, 20000, nullptr, 4, {tiffLink(330, 1)}, {sub});
    // The DNG is checked as a TIFF and with a header alone, and is refused even so, because the
    // SubIFD is looked into in that mode as well.
    const SPictureClaimCheck check = Claims(FIF_TIFF, seed, true);
    EXPECT_EQ(check.result, EPictureClaim::TooLarge);
    // The whole text is compared here, where the table of refused pictures asks for a part of it.
    EXPECT_EQ(check.picture, QStringLiteral("the picture of SubIFD 0 of directory 0"));
    // Unset, the variable reads as an empty string and the stored seeds are compared. When it
    // names a folder the seeds are written there and the comparison is skipped, so such a run says
    // nothing about the stored ones.
    const QString writeTo = qEnvironmentVariable("QM_WRITE_FUZZ_SEEDS");
    for (const char *corpus : {"tiff_metadata_corpus", "image_corpus"}) {
        if (!writeTo.isEmpty()) {
            QDir().mkpath(QDir(writeTo).filePath(QLatin1String(corpus)));
            writeBytes(QDir(writeTo).filePath(QLatin1String(corpus) + QStringLiteral("/dng_subifd_claims")), seed);
            continue;
        }
        // The stored seeds must match byte for byte. A change to dngFile or sensorDirectory that
        // alters their output fails here until the seeds are written anew.
        EXPECT_EQ(FileBytes(TestSourceDir() + QStringLiteral("/tests/fuzz/") + QLatin1String(corpus) +
                            QStringLiteral("/dng_subifd_claims")),
                  seed)
            << corpus;
    }
}

} // namespace picture_claims_test
