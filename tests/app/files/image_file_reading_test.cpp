/*
 * Exercises how picture files are chosen and read: decoding into a FreeImage bitmap, into a 16-bit
 * colour buffer or into a one-channel mask, and the dialogs that pick the files. The tests write
 * small pictures into the fixture's folder, load them and compare pixels, sizes, return codes or
 * remembered settings. Part of the state behind the tested functions is global: the RAW settings
 * pointer, the icon theme and the dialog memory. A test sets what it depends on before the call,
 * and the pointer and the theme are put back afterwards.
 */
#include "files/image_file_reading.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "file_test_support.h"
#include "foundation/file_dialog_memory.h"

#include "app/foundation/modal_helpers.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace image_file_reading_test {

using namespace qm_test;

// Registers itself in the global pointer for as long as it lives, so a test only has to declare
// one and set its flags. Keep to one object at a time: the destructor clears the pointer whoever
// set it, so a second object going away would also unregister the first.
struct RawSettings : IRawLoadSettings {
    bool rotate = false;
    bool measure = false;
    bool AutoRotateByOrientation() const override { return rotate; }
    bool MeasureRawPreviewLuminance() const override { return measure; }
    RawSettings() { g_RawLoadSettings = this; }
    ~RawSettings() override { g_RawLoadSettings = nullptr; }
};

class ImageFileReading : public FileTest
{
};

// An expected type of FIT_UNKNOWN stands for a null bitmap, which is what both an undecodable and
// a missing file must give.
TEST_F(ImageFileReading, FormatComesFromTheContentThenFromTheName)
{
    const std::vector<uint16_t> image = gradientImage(12, 10);
    // PNG bytes under a JPEG name. A 16-bit RGB result can only come from the content, because a
    // baseline JPEG would decode to FIT_BITMAP.
    writePng16(path(QStringLiteral("png-named.jpg")), image, 12, 10);
    // Targa files have no signature: only their name tells them.
    Bitmap targa(FreeImage_Allocate(7, 5, 24));
    ASSERT_TRUE(
        FreeImage_Save(FIF_TARGA, targa.get(), QFile::encodeName(path(QStringLiteral("a.tga"))).constData(), 0));
    QFile noise(path(QStringLiteral("noise.xyz")));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    noise.write("no picture at all");
    noise.close();

    struct Case {
        const char *name;
        QString file;
        FREE_IMAGE_TYPE type;
        unsigned width;
    } cases[] = {
        {"misleading extension", path(QStringLiteral("png-named.jpg")), FIT_RGB16, 12},
        {"extension only", path(QStringLiteral("a.tga")), FIT_BITMAP, 7},
        {"neither", path(QStringLiteral("noise.xyz")), FIT_UNKNOWN, 0},
        {"missing", path(QStringLiteral("missing.png")), FIT_UNKNOWN, 0},
    };
    for (const Case &c : cases) {
        // Starts at a value the loader would not leave by chance, so that -1 afterwards proves it
        // wrote there. That holds for the files that fail to load as well.
        float luminance = 5.0f;
        const Bitmap bitmap(LoadImageToFiBitmap(c.file, &luminance));
        EXPECT_EQ(luminance, -1.0f) << c.name;
        // Fatal on a mismatch, and the following checks run only for a bitmap that exists.
        ASSERT_EQ(bool(bitmap), c.type != FIT_UNKNOWN) << c.name;
        if (bitmap) {
            EXPECT_EQ(FreeImage_GetImageType(bitmap.get()), c.type) << c.name;
            EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), c.width) << c.name;
        }
    }
}

TEST_F(ImageFileReading, OrientationTurnsPicturesAsOtherViewersShowThem)
{
    RawSettings settings;
    // In EXIF terms 1 is upright, 3 a half turn, 6 a quarter turn clockwise and 8 a quarter turn
    // anticlockwise. The last two swap the sides, so the 80 x 40 picture is shown as 40 x 80 and
    // the width check notices a missing turn.
    for (const int orientation : {1, 3, 6, 8}) {
        const QString file = path(QStringLiteral("turned%1.jpg").arg(orientation));
        writeJpegMaster(file, 80, 40, orientation);
        // Qt applies the orientation tag on its own here and so supplies a reference that does not
        // depend on the code under test.
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QImage shown = reader.read();
        // One quarter of the master is white, and its position tells the turns apart without
        // comparing JPEG pixels exactly. The red channel is enough to find it.
        const auto expected =
            whiteQuarter([&](int x, int y) { return qRed(shown.pixel(x, y)); }, shown.width(), shown.height());

        // Read as stored, then turned by the tag.
        settings.rotate = true;
        // The release hands the raw pointer over to the rotation, and the new holder owns whatever
        // comes back, whether or not that is the same bitmap.
        Bitmap stored(AutoRotateByExif(loadByContent(file).release()));
        EXPECT_EQ(whiteQuarter(stored.get()), expected) << orientation;
        EXPECT_EQ(int(FreeImage_GetWidth(stored.get())), shown.width()) << orientation;

        // JPEGs come upright from the loader; turning them by the tag changes nothing more.
        Bitmap loaded(AutoRotateByExif(LoadImageToFiBitmap(file, nullptr)));
        // Rotation is still switched on here. The tag must already read as upright after loading,
        // otherwise this second pass would turn the picture twice.
        EXPECT_EQ(whiteQuarter(loaded.get()), expected) << orientation;
        EXPECT_EQ(tagText(loaded.get(), FIMD_EXIF_MAIN, "Orientation"), "top, left side") << orientation;

        // Without the RAW window's choice nothing turns.
        settings.rotate = false;
        // Position (0, 0) is where the white quarter lies in the stored pixels, so it is expected
        // for all four orientations.
        Bitmap kept(AutoRotateByExif(loadByContent(file).release()));
        EXPECT_EQ(whiteQuarter(kept.get()), std::make_pair(0, 0)) << orientation;
    }
    // A failed load can be passed straight on: null goes in and null comes out.
    EXPECT_EQ(AutoRotateByExif(nullptr), nullptr);
}

TEST_F(ImageFileReading, LoadingIntoBufferAndMask)
{
    const std::vector<uint16_t> image = gradientImage(12, 10);
    const QString file = path(QStringLiteral("picture.png"));
    writePng16(file, image, 12, 10);

    // Filled with a constant that the gradient does not reproduce, so that equality with the image
    // proves the buffer was written.
    std::vector<uint16_t> buffer(12 * 10 * 3, 7);
    int fileWidth = 0, fileHeight = 0;
    EXPECT_EQ(LoadImageToBuffer(file, 12, 10, buffer.data(), &fileWidth, &fileHeight, true), eLOAD_OK);
    EXPECT_EQ(buffer, image);
    EXPECT_EQ(std::make_pair(fileWidth, fileHeight), std::make_pair(12, 10));

    // The target is half the file's size on both sides, so 90 values replace 360. The check only
    // asks that scaled pixels arrived, since their exact values depend on the filter.
    std::vector<uint16_t> half(6 * 5 * 3, 7);
    EXPECT_EQ(LoadImageToBuffer(file, 6, 5, half.data(), &fileWidth, &fileHeight), eLOAD_OK);
    EXPECT_EQ(std::make_pair(fileWidth, fileHeight), std::make_pair(12, 10)); // the file's own size
    EXPECT_NE(half, std::vector<uint16_t>(half.size(), 7));

    std::vector<uint16_t> mask(12 * 10, 3);
    EXPECT_EQ(LoadImageToMask(file, 12, 10, mask.data()), eLOAD_OK);
    // A mask pixel is the mean of its three channels in integer division: 100, 200 and 301 add up
    // to 601 and give 200.
    for (size_t i = 0; i < mask.size(); ++i)
        ASSERT_EQ(mask[i], (image[i * 3] + image[i * 3 + 1] + image[i * 3 + 2]) / 3) << i;

    // Argument checks in their order, and an unreadable file that changes nothing.
    const std::vector<uint16_t> untouched(buffer.size(), 9);
    // The first case breaks two rules at once, a null buffer and an empty path, and the buffer's
    // code must win. The others break one rule each.
    struct Case {
        const char *name;
        QString file;
        int width;
        uint16_t *target;
        int result;
    };
    // Both targets are shared by the failing calls and compared once after the loop, so a write by
    // one of them would still show at the end.
    std::vector<uint16_t> target = untouched;
    std::vector<uint16_t> maskTarget(12 * 10, 9);
    for (const Case &c :
         {Case{"no buffer, no path", QString(), 12, nullptr, eLOAD_NO_BUFFER},
          Case{"width 0", file, 0, target.data(), eLOAD_NO_RESOLUTION},
          Case{"no path", QString(), 12, target.data(), eLOAD_NO_PATH},
          Case{"missing file", path(QStringLiteral("gone.png")), 12, target.data(), eLOAD_UNREADABLE}}) {
        EXPECT_EQ(LoadImageToBuffer(c.file, c.width, 10, c.target), c.result) << c.name;
        // The mask holds one value per pixel and therefore needs its own target. Null is passed on
        // as null so that the same result code is due from both functions.
        EXPECT_EQ(LoadImageToMask(c.file, c.width, 10, c.target ? maskTarget.data() : nullptr), c.result) << c.name;
    }
    EXPECT_EQ(target, untouched);
    EXPECT_EQ(maskTarget, std::vector<uint16_t>(12 * 10, 9));

    // The starting values of -1 show that the first call fills both numbers. The second call, on a
    // missing file, must leave the 12 and 10 of the first standing.
    int width = -1, height = -1;
    GetImageFileSize(file, &width, &height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(12, 10));
    GetImageFileSize(path(QStringLiteral("gone.png")), &width, &height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(12, 10));
}

TEST_F(ImageFileReading, GradientPatternIsCombinedIntoTheMaskByMode)
{
    // A theme of one pattern: its green is 0x80 everywhere, red and blue differ.
    QTemporaryDir themes;
    ASSERT_TRUE(QDir(themes.path()).mkpath(QStringLiteral("silk/16x16")));
    QFile index(themes.filePath(QStringLiteral("silk/index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The smallest index that makes Qt accept the folder as an icon theme; the directory named
    // here has to match the one created above.
    index.write("[Icon Theme]\nName=silk\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n");
    index.close();
    QImage pattern(80, 80, QImage::Format_RGB32);
    // With distinct channels, a mask taken from red or blue would land far from the expected
    // value, near 0x2000 or 0xE000.
    pattern.fill(QColor(0x20, 0x80, 0xE0));
    ASSERT_TRUE(pattern.save(themes.filePath(QStringLiteral("silk/16x16/Gradient01.png"))));
    // The theme belongs to the whole application. From here to the end only non-fatal checks are
    // used, because a fatal one would return before the old theme is restored.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("silk"));

    // The pattern's green after scaling and blurring (the engine's blur may lift a flat
    // picture by a few steps).
    std::vector<uint16_t> replaced(30 * 20, 0);
    EXPECT_TRUE(AddGradientToMask(1, replaced.data(), 30, 20, 0));
    // The measured value serves as the reference for the cases below, so they do not depend on the
    // exact lift of the blur. The tolerance of 8 expects 0x80 to become 0x8000; a widening by 257
    // would give 0x8080 and fail.
    const uint16_t green = replaced[0];
    EXPECT_NEAR(green, 0x8000, 8);
    EXPECT_EQ(replaced, std::vector<uint16_t>(replaced.size(), green));

    // A gradient that cannot be made says so and leaves the mask alone.
    struct Case {
        // Mode 0 above replaces the mask. Mode 1 keeps the larger value, so 0x4000 rises to the
        // green while 0xC000 stays, and mode 2 keeps the smaller. Mode 3 and the numbers 0 and 57
        // are refused.
        int number;
        int mode;
        uint16_t before;
        uint16_t after;
        bool made;
    } cases[] = {
        {1, 1, 0x4000, green, true},    {1, 1, 0xC000, 0xC000, true},  {1, 2, 0xC000, green, true},
        {1, 2, 0x4000, 0x4000, true},   {1, 3, 0x4000, 0x4000, false}, {0, 0, 0x4000, 0x4000, false},
        {57, 0, 0x4000, 0x4000, false}, {2, 0, 0x4000, 0x4000, false}, // a pattern the theme lacks
    };
    for (const Case &c : cases) {
        std::vector<uint16_t> mask(30 * 20, c.before);
        EXPECT_EQ(AddGradientToMask(c.number, mask.data(), 30, 20, c.mode), c.made) << c.number << " mode " << c.mode;
        EXPECT_EQ(mask, std::vector<uint16_t>(mask.size(), c.after)) << c.number << " mode " << c.mode;
    }
    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldTheme);
}

TEST_F(ImageFileReading, OpenDialogStartsInTheRememberedFolderAndRemembersTheChoice)
{
    const std::vector<uint16_t> image = gradientImage(4, 4);
    const QString file = path(QStringLiteral("chosen.png"));
    writePng16(file, image, 4, 4);
    QTemporaryDir fixed;
    FileOptions options;
    const QString key = QStringLiteral("lastDialogPath");

    // With a fixed folder in the options the dialog starts there, and the choice must not
    // overwrite the remembered folder, although the chosen file lies elsewhere.
    struct Case {
        const char *name;
        QString singleFolder;
        bool choose;
        QString startFolder;
        QString remembered;
    } cases[] = {
        {"cancelled", QString(), false, QStringLiteral("/"), QStringLiteral("/")},
        {"chosen", QString(), true, QStringLiteral("/"), m_Folder.path()},
        {"options fix the folder", fixed.path(), true, fixed.path(), QStringLiteral("/")},
    };
    for (const Case &c : cases) {
        // Reset in each round, because the case that chooses a file changes the remembered folder.
        CFileDialogMemory::SetLastDialogPath(QStringLiteral("/"), key, false);
        options.singleFolder = c.singleFolder;
        QString startFolder;
        // Armed before the dialog function is called, since that call does not return until the
        // dialog has been closed.
        const auto act = WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            startFolder = dialog->directory().absolutePath();
            if (!c.choose) {
                dialog->reject();
                return;
            }
            // As a user does: type the path and press the dialog's open button.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            ASSERT_TRUE(name && buttons);
            name->setText(file);
            buttons->button(QDialogButtonBox::Open)->click();
        });
        const QString chosen = SelectImageFileToLoad(nullptr, QStringLiteral("Bilder (*.png)"), QString());
        EXPECT_EQ(chosen, c.choose ? file : QString()) << c.name;
        EXPECT_EQ(startFolder, c.startFolder) << c.name;
        EXPECT_EQ(CFileDialogMemory::GetLastDialogPath(key), c.remembered) << c.name;
    }
}

// Each round inherits the file type the round before left behind, so the order of the cases
// matters. The remembered type must change even though the dialog is cancelled.
TEST_F(ImageFileReading, OpenDialogsCarryTheirTitleAndKeepTheLastFileType)
{
    const QString filters = QStringLiteral("Bilder (*.png *.tif);;PNG (*.png);;TIFF (*.tif)");
    CFileDialogMemory::SetLastFileFilter(QStringLiteral("PNG (*.png)"));
    const struct {
        const char *name;
        // Wrapping the calls lets three functions with different results share one set of checks;
        // the results are dropped because the dialog is cancelled.
        std::function<void()> open;
        const char *title;
    } cases[] = {
        {"a picture for a tool", [&] { SelectImageFileToLoad(nullptr, filters, QString()); }, "Bild einladen"},
        {"the main window's image", [&] { SelectSingleImageToLoad(nullptr, filters, QString()); },
         "Velquin Sorvane Einzelbild laden"},
        {"a series", [&] { SelectImageFilesToLoad(nullptr, filters, QString()); }, "Bildsequenz laden"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString title, selected;
        const auto act = WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            selected = dialog->selectedNameFilter();
            // The user picks the next file type and then cancels.
            dialog->selectNameFilter(selected == QStringLiteral("PNG (*.png)") ? QStringLiteral("TIFF (*.tif)")
                                                                               : QStringLiteral("PNG (*.png)"));
            dialog->reject();
        });
        const QString before = CFileDialogMemory::GetLastFileFilter();
        c.open();
        // The expected title goes through the same translation context, so the check holds
        // whichever language is installed.
        EXPECT_EQ(title, QCoreApplication::translate("HDRMainWindow", c.title));
        EXPECT_EQ(selected, before);
        EXPECT_NE(CFileDialogMemory::GetLastFileFilter(), before);
    }
    // Three dialogs, each leaving the other type chosen: PNG, TIFF, PNG, TIFF.
    EXPECT_EQ(CFileDialogMemory::GetLastFileFilter(), QStringLiteral("TIFF (*.tif)"));
}

} // namespace image_file_reading_test
