// The parallel loader gives what a serial load gives, file by file, whatever the files
// are, and tells unreadable ones by a null entry and a message.

#include "model/image_loader.h"
#include "model_test_support.h"

#include "files/image_file_reading.h"

#include "core/engine_init.h"
#include "core/engine_state.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace image_loader_test {

using namespace qm_test;

class ImageLoader : public FileTest
{
protected:
    // A mixed set of files: pictures of several kinds, a RAW file, and files that are no
    // pictures or cannot be read at all.
    QStringList writeFiles()
    {
        // One gradient picture is the source of the PNG, the TIFF and the EXR; the EXR gets it
        // converted to floating point first.
        const Bitmap rgb16 = rgb16Bitmap(gradientImage(40, 30), 40, 30);
        writeBitmap(FIF_PNG, rgb16.get(), path(QStringLiteral("a.png")));
        writeBitmap(FIF_TIFF, rgb16.get(), path(QStringLiteral("Bild äöü 日本.tif")));
        writeCameraJpeg(path(QStringLiteral("c.jpg")), 48, 32, "Canon", "Canon EOS 5D");
        writeBitmap(FIF_EXR, Bitmap(FreeImage_ConvertToRGBF(rgb16.get())).get(), path(QStringLiteral("d.exr")));
        writeDng(path(QStringLiteral("e.dng")), 64, 48, 30000, 20000, 10000);
        writeBytes(path(QStringLiteral("notes.txt")), "no picture at all");
        writeBytes(path(QStringLiteral("text.jpg")), "no picture either");
        QByteArray png;
        {
            // The PNG written above is read back and cut in half, so the truncated file begins
            // like a real PNG but lacks the rest of its data.
            QFile file(path(QStringLiteral("a.png")));
            file.open(QIODevice::ReadOnly);
            png = file.readAll();
        }
        writeBytes(path(QStringLiteral("truncated.png")), png.left(png.size() / 2));
        writeBytes(path(QStringLiteral("empty.tif")), QByteArray());
        // The tests address results by position in this list: 0 to 4 are the loadable pictures, 4
        // is the RAW file, 5 to 9 are unreadable or absent files and 10 is the folder itself. A
        // new entry in between shifts the expectations in both tests.
        return {path(QStringLiteral("a.png")),
                path(QStringLiteral("Bild äöü 日本.tif")),
                path(QStringLiteral("c.jpg")),
                path(QStringLiteral("d.exr")),
                path(QStringLiteral("e.dng")),
                path(QStringLiteral("notes.txt")),
                path(QStringLiteral("text.jpg")),
                path(QStringLiteral("truncated.png")),
                path(QStringLiteral("empty.tif")),
                path(QStringLiteral("no such file.png")),
                m_Folder.path()};
    }
};

bool sameBitmap(FIBITMAP *a, FIBITMAP *b)
{
    // Two null bitmaps count as equal, so a file that neither way of loading can read passes the
    // comparison.
    if (!a || !b)
        return a == b;
    // Type, size and depth are compared first because the row comparison below relies on equal row
    // lengths. FreeImage_GetLine gives the bytes in use, which leaves the padding at the row ends
    // out of it.
    if (FreeImage_GetImageType(a) != FreeImage_GetImageType(b) || FreeImage_GetWidth(a) != FreeImage_GetWidth(b) ||
        FreeImage_GetHeight(a) != FreeImage_GetHeight(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
        return false;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, y), FreeImage_GetScanLine(b, y), FreeImage_GetLine(a)) != 0)
            return false;
    return true;
}

TEST_F(ImageLoader, WavesOfThreadsGiveWhatASerialLoadGives)
{
    // The settings object is local but registered globally, so it is unregistered below before it
    // goes out of scope.
    CRawImportDefaults settings; // the camera preview is measured
    settings.SetChecked(ERawCheck::Orientation, true);
    RegisterRawImportSettings(&settings);
    const QStringList files = writeFiles();
    // With 11 files, 1 and 3 threads cannot take all of them at once, while 16 is more than there
    // are files.
    for (int maxThreads : {0, 1, 3, 16}) {
        SCOPED_TRACE(maxThreads);
        CImageLoader loader;
        loader.m_iMaxThreads = maxThreads;
        for (const QString &file : files)
            loader.AddFile(file, true);
        EXPECT_TRUE(loader.HasUnstartedThreads());
        loader.Run();
        EXPECT_FALSE(loader.HasUnstartedThreads());
        EXPECT_TRUE(loader.m_vThreads.empty());
        ASSERT_EQ(loader.m_vBitmaps.size(), size_t(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].toStdString());
            float luminance = -2.0f;
            // The serial result is rotated by its EXIF data as well, since the loader's bitmaps
            // are expected to arrive already rotated.
            const Bitmap serial(AutoRotateByExif(LoadImageToFiBitmap(files[i], &luminance)));
            // The wrapper takes over the loader's bitmap and frees it at the end of each pass; the
            // loader's entry must not be freed again.
            const Bitmap parallel(loader.m_vBitmaps[size_t(i)]);
            EXPECT_TRUE(sameBitmap(serial.get(), parallel.get()));
            EXPECT_EQ(loader.m_vPreviewLuminances[size_t(i)], luminance);
        }
    }
    RegisterRawImportSettings(nullptr);
    // Pictures load, whatever their name; the rest give null.
    CImageLoader loader;
    for (const QString &file : files)
        loader.AddFile(file, true);
    loader.Run();
    for (size_t i = 0; i < loader.m_vBitmaps.size(); ++i) {
        EXPECT_EQ(loader.m_vBitmaps[i] != nullptr, i < 5) << files[qsizetype(i)].toStdString();
        // Here the bitmaps are not wrapped and are freed by hand. FreeImage_Unload accepts the
        // null entries of the unreadable files.
        FreeImage_Unload(loader.m_vBitmaps[i]);
        // Only RAW files carry a preview luminance.
        EXPECT_EQ(loader.m_vPreviewLuminances[i] >= 0.0f, i == 4);
    }
}

TEST_F(ImageLoader, CheckingModeOnlyTellsReadablePicturesAndNamesTheOthers)
{
    QStringList files = writeFiles();
    // Files of no readable format, each told by its cause.
    writeBytes(path(QStringLiteral("empty.dat")), QByteArray());
    // The length 24 is given because the data contains zero bytes, at which a plain C string would
    // end. The literal is split after \x18 because the f that follows is a hex digit and would be
    // read as part of the escape.
    writeBytes(path(QStringLiteral("photo.heic")), QByteArray("\0\0\0\x18"
                                                              "ftypheic\0\0\0\0mif1heic",
                                                              24));
    files << path(QStringLiteral("empty.dat")) << path(QStringLiteral("photo.heic"));
    CapturedMessages messages;
    CImageLoader loader;
    loader.m_iMaxThreads = 1; // one message at a time into the capture
    // With false the files are checked and not loaded: an entry is then a marker or null, never a
    // bitmap to be freed.
    for (const QString &file : files)
        loader.AddFile(file, false);
    loader.Run();
    // Files whose content or name tells a readable format pass the check.
    const std::vector<bool> readable = {true, true, true, true,  true,  false, true,
                                        true, true, true, false, false, false};
    // Checking is more lenient than loading: text.jpg, truncated.png, empty.tif and even the
    // missing PNG pass by their names, though the loading test gets null for them. The text file,
    // the folder, empty.dat and the HEIC file fail.
    for (size_t i = 0; i < readable.size(); ++i)
        EXPECT_EQ(loader.m_vBitmaps[i], readable[i] ? kReadableImageMarker : nullptr)
            << files[qsizetype(i)].toStdString();
    // The expected texts go through the same translation context as the loader's messages, so they
    // match whatever language is installed.
    const auto text = [](const char *source) { return QCoreApplication::translate("CLoadThread", source); };
    EXPECT_TRUE(messages.Texts(2).contains(QStringLiteral("notes.txt: ") + text("Datei ist kein Bild")));
    EXPECT_TRUE(messages.Texts(2).contains(QStringLiteral("empty.dat: ") + text("Die Datei ist leer.")));
    EXPECT_TRUE(messages.Texts(2).contains(QStringLiteral("photo.heic: ") +
                                           text("Das Dateiformat %1 wird nicht gelesen.").arg(QStringLiteral("HEIF"))));
    EXPECT_TRUE(messages.Texts(0).contains(QStringLiteral("Prüfe Datei: a.png")));
}

} // namespace image_loader_test
