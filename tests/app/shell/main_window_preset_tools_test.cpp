// The presets dock's series tools in the real main window on a loaded picture: the HTML
// gallery, the preset browser and the combine window; and the copy of the result to the
// source from the post-processing dock.

#include "window_fixture.h"

#include "box_script.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "support/small_disk.h"
#include "support/window_input.h"

#include "model/exposure_series.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "hdr/exposure_group_box.h"
#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "pipeline/preset_files.h"
#include "postprocessing/post_processing_dock.h"
#include "postprocessing/preset_combine_window.h"
#include "postprocessing/presets_dock.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/transfer_dialog.h"
#include "views/image_preview.h"
#include "views/preview_label.h"
#include "views/variant_browser.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPoint>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/mount.h>

namespace main_window_preset_tools_test {

// Takes the URLs the program hands to the desktop, instead of a web browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    // QDesktopServices finds this method by its name, given as a string in SetUp, and calls it
    // through the meta-object system. It therefore has to stay a slot taking one QUrl, and the
    // class needs its Q_OBJECT macro and the moc include at the end of the file. A rename would
    // still compile, but no URL would arrive here.
    void open(const QUrl &url) { urls << url; }

public:
    // URLs in the order they were handed over. The list grows until a test clears it, so a test
    // that makes several galleries in a row has to empty it before each one if it wants to judge
    // that gallery alone.
    QList<QUrl> urls;
};

// Fixture for tests that work on one loaded picture. SetUp prepares global state but builds no
// window; a test calls OpenImage first, since the other helpers reach the docks through m_Window
// and would dereference null without it. Modal windows are answered by watchers or timers set up
// before the click that opens them, because that click does not return until the window has
// closed.
class MainWindowPresetTools : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The scaling factor and the two program state flags are global to the process, so a value
        // left by an earlier test would carry over. They get known values here, before OpenImage
        // builds the window.
        MP_UI_SetPreviewScalingFactor(1.0f);
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        // A finished gallery is handed over as a local file URL. With this handler registered for
        // the "file" scheme, the URL lands in m_Urls and no browser is started on the machine
        // running the tests.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_Urls, "open");
    }
    void TearDown() override
    {
        // The registration is global and would outlive the test, while m_Urls is a member that
        // dies with the fixture. It has to be removed here, or a later file URL would be sent to a
        // destroyed object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The window goes before the shared result buffers are released, so no widget is left that
        // could still show or recalculate a picture from them.
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    // Builds the window and brings it to the state the tests start from: a generated 16-bit
    // gradient loaded from a PNG, and the first preset selected by a real mouse click. Log lines
    // are captured in separate short stretches, because googletest allows one stdout capture at a
    // time and each must be ended before the next begins.
    void OpenImage(int width, int height)
    {
        m_Window = Open();
        m_Window->show();
        const std::vector<uint16_t> source = qm_test::gradientImage(width, height);
        const QString path = m_Folder.filePath(QStringLiteral("IMG_0303.png"));
        qm_test::writePng16(path, source, width, height);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_Window->loadImage(path, true));
        testing::internal::GetCapturedStdout();
        auto *options = dynamic_cast<COptionsModel *>(g_OptionSwitches);
        ASSERT_NE(options, nullptr);
        // g_OptionSwitches is declared with another type, so the cast above is needed to reach the
        // option values. The switch is set on the live options object before the first preset is
        // clicked, so that click and whatever the test does later run with it off.
        options->Values().autoSafeBox = false;
        // The post-processing stage, with the first preset applied.
        testing::internal::CaptureStdout();
        QTest::mouseClick(Dock()->boxAt(0)->previewLabel, Qt::LeftButton);
        testing::internal::GetCapturedStdout();
    }

    // Looks the dock up by object name on each call, so no pointer is kept that could outlive the
    // window. The post-processing dock below is found the same way; both names have to match those
    // given to the widgets.
    HDRPresetsDockWidget *Dock() const
    {
        return m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    }
    HDRPostProcessingDockWidget *PostDock() const
    {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    }
    // Checks the category's filter button: only its presets pass.
    void ShowCategory(const char *key)
    {
        // Compares the button's key and not its caption, so the search does not depend on the
        // language of the user interface. The first match is clicked and ends the helper; a key
        // that no button has falls through to the failure below, which prints it.
        for (int i = 0; i < Dock()->filterButtonCount(); ++i)
            if (Dock()->filterButton(i)->m_sKey == QLatin1String(key)) {
                testing::internal::CaptureStdout();
                QTest::mouseClick(Dock()->filterButton(i), Qt::LeftButton);
                testing::internal::GetCapturedStdout();
                return;
            }
        FAIL() << key;
    }
    // Full display names of the presets that pass the current filter, in box order. The tests rely
    // on that order: position n here is picture n + 1 of a gallery and variant n of the preset
    // browser. The qualified call selects QWidget's own isVisible, whatever the box class may
    // declare under that name.
    QStringList ShownNames() const
    {
        QStringList names;
        for (int i = 0; i < Dock()->boxCount(); ++i)
            if (Dock()->boxAt(i)->QWidget::isVisible())
                names << Dock()->boxAt(i)->postProcessing->GetFullDisplayName();
        return names;
    }
    // Copies the shown picture, three 16-bit values a pixel, so 40 x 30 gives 3600 values. The
    // copy is what lets a test compare pictures over time, as a later calculation may write to the
    // buffer behind the pointer.
    std::vector<uint16_t> Result() const
    {
        int width = 0, height = 0;
        const uint16_t *result = m_Window->GetCurrentImage(&width, &height);
        return std::vector<uint16_t>(result, result + size_t(width) * height * 3);
    }

    // The gallery button clicked in the window, the folder dialog answered with the folder.
    void MakeGallery(const QString &folder)
    {
        // The watcher has to exist before the click: the folder dialog runs its own event loop
        // inside that click, and nothing after the click would run to answer it. It is held in a
        // named variable so that it lives until the click has returned.
        const auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(folder);
            // QFileDialog declares accept() as protected, while it is public in QDialog. Calling
            // it through the base class compiles, and since the function is virtual, the file
            // dialog's own version still runs and takes over the chosen folder.
            static_cast<QDialog *>(dialog)->accept();
        });
        testing::internal::CaptureStdout();
        qm_test::ClickInWindow(Dock()->findChild<QPushButton *>(QStringLiteral("galleryButton")));
        testing::internal::GetCapturedStdout();
    }

    // Holds the source picture and, in the test of unwritable galleries, the folders that small
    // disks are mounted on. Members are destroyed in reverse order, so the window below would go
    // before this folder and the URL catcher even without the reset in TearDown.
    QTemporaryDir m_Folder;
    UrlCatcher m_Urls;
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowPresetTools, GalleryWritesOnePictureAPresetAndAPageOfFourToARow)
{
    OpenImage(64, 48);
    ShowCategory("tone");
    const QStringList shown = ShownNames();
    // The numbers further down rest on this count: five presets and the original make six
    // pictures, which at four to a row fill one table and put two pictures in a second.
    ASSERT_EQ(shown.size(), 5);
    HDRPresetGroupBox *highlighted = Dock()->getSelectedPresetBox();
    QTemporaryDir target;
    MakeGallery(target.path());
    const QStringList galleries = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(galleries.size(), 1);
    EXPECT_TRUE(galleries[0].contains(QLatin1String(" Gallery "))) << galleries[0].toStdString();
    const QDir gallery(target.filePath(galleries[0]));
    // The original takes number 000, so the presets count from 001 to 005. Because the numbers are
    // padded with zeros, sorting the folder by name gives the order of the boxes, and comparing
    // whole lists also catches a missing or an extra file.
    QStringList expected = {QStringLiteral("000_") + HDRPresetsDockWidget::tr("Originalbild") + QStringLiteral(".jpg")};
    for (int n = 0; n < shown.size(); ++n)
        expected << QString::asprintf("%03d_", n + 1) + shown[n] + QStringLiteral(".jpg");
    EXPECT_EQ(QDir(gallery.filePath(QStringLiteral("images/tone"))).entryList(QDir::Files, QDir::Name), expected);

    QFile page(gallery.filePath(QStringLiteral("tone.html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_EQ(html.count(QLatin1String("<table ")), 2);
    EXPECT_EQ(html.count(QLatin1String("<td align=\"center\">")), 6);
    // The row break itself: the first table is closed after four cells and the next one opened.
    // The two counts above would also hold for six cells split in another way.
    EXPECT_TRUE(html.contains(QLatin1String("        </table>\n\n        <table ")));
    EXPECT_TRUE(html.contains(QStringLiteral("\">") + HDRPresetsDockWidget::tr("Originalbild") + QStringLiteral("</a>")));
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"images/tone/001_") + shown[0] + QStringLiteral(".jpg\"")));
    EXPECT_TRUE(html.startsWith(QLatin1String("<!DOCTYPE html>\n    <html>\n")));
    EXPECT_FALSE(html.contains(HDRPresetsDockWidget::tr("Kamera") + QStringLiteral(": "))) << "a PNG has no camera";

    ASSERT_EQ(m_Urls.urls.size(), 1);
    // The URL has to name the very page that was read above, so the browser would be given the
    // category's page and not the gallery's folder.
    EXPECT_EQ(m_Urls.urls[0], QUrl::fromLocalFile(page.fileName()));
    // Making the gallery goes through other presets, so both the dock's selected box and the
    // window's current settings are compared with the state before it. Checking one alone could
    // miss the two falling out of step.
    EXPECT_EQ(Dock()->getSelectedPresetBox(), highlighted) << "the preset of the start is applied again";
    EXPECT_EQ(m_Window->GetCurrentPostProcessing(), highlighted->postProcessing);
    EXPECT_EQ(MP_UI_GetBrowseMode(), 0);
}

TEST_F(MainWindowPresetTools, GalleryPictureNamesLeaveOutWhatAFileNameCannotHold)
{
    OpenImage(32, 24);
    testing::internal::CaptureStdout();
    // Calls the copy slot with the name given directly, which skips the name dialog. The name
    // holds a slash, which would split the path into folders, and a colon, which some file systems
    // refuse.
    Dock()->copyPresetClicked(Dock()->boxAt(0), QStringLiteral("Rot/Blau: 1"));
    Dock()->findChild<QLineEdit *>(QStringLiteral("presetSearchLineEdit"))->setText(QStringLiteral("Rot/Blau"));
    testing::internal::GetCapturedStdout();
    const QStringList shown = ShownNames();
    ASSERT_EQ(shown.size(), 1);
    QTemporaryDir target;
    MakeGallery(target.path());
    const QStringList galleries = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(galleries.size(), 1);
    // Built from the name the dock shows, then cleaned the way the gallery should do it:
    // "Rot/Blau: 1" becomes "Rot_Blau_ 1", with the blank kept. The number is 001 because the
    // original picture comes first as 000. The presets were narrowed by search text and not by a
    // category button, so the folder is images/gallery and not one named after a category.
    QString expected = QStringLiteral("001_") + shown[0] + QStringLiteral(".jpg");
    expected.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(':'), QLatin1Char('_'));
    EXPECT_TRUE(QFile::exists(target.filePath(galleries[0] + QStringLiteral("/images/gallery/") + expected)))
        << expected.toStdString();
}

// A preset named with "#", "%" and "&" (a copy, named in its dialog): the page shows its
// picture and reads its name as it was typed.
TEST_F(MainWindowPresetTools, GalleryPageShowsEveryPictureWhateverItsPresetIsCalled)
{
    OpenImage(32, 24);
    // Each of these characters means something in a page: "#" starts the fragment of a URL, "%" an
    // escaped byte, and "&" an entity in HTML. Written unescaped into a link or a caption, they
    // could lead to the wrong file or change the text.
    const QString name = QStringLiteral("Look #2 & 100%");
    {
        const auto typeName = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *edit = modal->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            // Selecting the text first makes the typing replace whatever name the dialog offers;
            // otherwise the new name would be joined to it.
            edit->selectAll();
            qm_test::TypeInWindow(edit, name);
            qm_test::KeyInWindow(edit, Qt::Key_Return);
        });
        testing::internal::CaptureStdout();
        qm_test::ClickInWindow(Dock()->boxAt(0)->copyButton);
        testing::internal::GetCapturedStdout();
    }
    auto *search = Dock()->findChild<QLineEdit *>(QStringLiteral("presetSearchLineEdit"));
    qm_test::ClickInWindow(search);
    testing::internal::CaptureStdout();
    qm_test::TypeInWindow(search, QStringLiteral("Look #2"));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(ShownNames().size(), 1);
    const QString shown = ShownNames()[0];
    // The full display name may carry more in front of the typed name, so only its end is
    // compared. The whole shown name is used again for the caption on the page.
    ASSERT_TRUE(shown.endsWith(name)) << shown.toStdString();

    QTemporaryDir target;
    MakeGallery(target.path());
    ASSERT_EQ(m_Urls.urls.size(), 1);
    const QUrl page = m_Urls.urls[0];
    QFile file(page.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString html = QString::fromUtf8(file.readAll());
    int links = 0;
    // Captures the targets of images and links that point into the images folder, up to the
    // closing quote. Other addresses on the page do not match and are not counted.
    static const QRegularExpression link(QStringLiteral("(?:src|href)=\"(images/[^\"]*)\""));
    for (const QRegularExpressionMatch &match : link.globalMatch(html)) {
        ++links;
        // Resolves the link against the page's address, as a browser would, and turns it into a
        // local path. An unescaped "#" would end the path there: "001_Look #2.jpg" would be looked
        // up as "001_Look " and the file would not be found.
        const QString picture = page.resolved(QUrl(match.captured(1))).toLocalFile();
        EXPECT_TRUE(QFile::exists(picture)) << match.captured(1).toStdString();
    }
    EXPECT_EQ(links, 6) << "two pictures, each with its image and two links";
    // Parses the page and reads its text back, so an entity such as &amp;amp; has become a plain
    // "&" again. Searching the raw HTML for the typed name would fail on a correctly escaped page.
    EXPECT_TRUE(QTextDocumentFragment::fromHtml(html).toPlainText().contains(shown)) << html.toStdString();
}

// A gallery into a folder that takes no files: the user is told the folder and what the
// system said, before any preset is rendered (a read-only folder) or at the first picture
// refused (a full disk); no page is written, and none is handed to the browser.
TEST_F(MainWindowPresetTools, AGalleryThatCannotBeWrittenIsReportedAndOpensNoPage)
{
    OpenImage(64, 48);
    ShowCategory("tone");
    // The error number does two jobs: it chooses how the folder is made unwritable, and its system
    // text is what the message to the user has to contain.
    const struct {
        const char *name;
        int error;
    } cases[] = {{"read-only", EROFS}, {"full", ENOSPC}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = m_Folder.filePath(QLatin1String(c.name));
        qm_test::ScopedSmallDisk disk(folder);
        QM_SKIP_UNLESS_MOUNTED(disk);
        // The disk is mounted writable first and then switched to read-only in place, which is
        // what MS_REMOUNT does with a mount that already exists at this path. In the other case
        // the disk stays writable but is filled, so creating files fails for lack of space.
        if (c.error == EROFS)
            ASSERT_EQ(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs",
                              MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
                      0);
        else
            disk.Fill();
        // The catcher is shared by both cases, so its list is emptied before the gallery is
        // started. The message box script also has to be in place by then, because the box appears
        // while the click in MakeGallery is still running.
        m_Urls.urls.clear();
        qm_test::BoxScript boxes({HDRPresetsDockWidget::tr("Ok")});
        MakeGallery(folder);
        ASSERT_EQ(boxes.Shown().size(), 1);
        const QString told = boxes.Shown()[0];
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(folder))) << told.toStdString();
        // The expected text is fetched from strerror at run time and not spelled out, as it
        // depends on the system and its locale.
        EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(c.error)))) << told.toStdString();
        EXPECT_TRUE(m_Urls.urls.isEmpty()) << "no page handed to the browser";
        // Searches subfolders too, because a gallery puts its page in a folder of its own below
        // the chosen one.
        QDirIterator pages(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(pages.hasNext()) << "no page written";
        EXPECT_EQ(MP_UI_GetBrowseMode(), 0);
        EXPECT_FALSE(PresetPreviewsPaused(*m_Window)) << "the preset previews run again";
    }
}

TEST_F(MainWindowPresetTools, PresetBrowserShowsTheFilteredPresetsAndAppliesThePick)
{
    OpenImage(48, 32);
    ShowCategory("tone");
    const QStringList shown = ShownNames();
    auto *browser = m_Window->findChild<HDRAlgorithmBrowser *>(QStringLiteral("HDRalgorithmbrowser"));
    ASSERT_NE(browser, nullptr);

    // Each variant is the picture a click on that preset gives.
    std::vector<std::vector<uint16_t>> byClick;
    // Clicks through the shown presets in box order and keeps a copy of each result, so byClick[i]
    // belongs to shown[i]. These copies are the reference for what the browser applies later.
    for (int i = 0; i < Dock()->boxCount(); ++i)
        if (Dock()->boxAt(i)->QWidget::isVisible()) {
            testing::internal::CaptureStdout();
            QTest::mouseClick(Dock()->boxAt(i)->previewLabel, Qt::LeftButton);
            testing::internal::GetCapturedStdout();
            byClick.push_back(Result());
        }
    HDRPresetGroupBox *before = Dock()->getSelectedPresetBox(); // the last of the category

    // A pick of -1 stands for leaving the browser without a choice. The preset applied before it
    // opened must then be back, which is the last of the five, at index 4. Picking variant 1 must
    // leave the second preset applied.
    const struct {
        int pick;
        int expectedVariant; // whose preset is applied afterwards
    } cases[] = {{1, 1}, {-1, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pick);
        testing::internal::CaptureStdout();
        // Both cases have to start from the same preset. The first one ends with variant 1
        // applied, so without this click the second would open the browser with another reference
        // and could not expect index 4.
        QTest::mouseClick(Dock()->boxAt(Dock()->indexOfBox(before))->previewLabel, Qt::LeftButton);
        testing::internal::GetCapturedStdout();
        QStringList names;
        // A value that is neither a variant's index nor -1, so the comparison with 4 fails if the
        // watcher never ran.
        int reference = -2;
        bool picturesMatch = true;
        {
            const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
                ASSERT_EQ(modal, browser);
                // Names, reference and pictures are read before the browser is answered, while its
                // variants are still on show. Here the pictures are only checked for being there;
                // their effect is checked after the browser has closed, by comparing the applied
                // result with the one from the click.
                names = browser->variantNames();
                reference = browser->m_iReferenceVariant;
                for (int v = 0; v < browser->variantCount(); ++v) {
                    picturesMatch = picturesMatch && browser->variantPicture(v) != nullptr;
                }
                if (c.pick >= 0)
                    browser->chooseVariant(c.pick);
                else
                    browser->reject();
            });
            testing::internal::CaptureStdout();
            QTest::mouseClick(Dock()->findChild<QPushButton *>(QStringLiteral("browserButton")), Qt::LeftButton);
            const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());
            EXPECT_TRUE(log.contains(QLatin1String("Create Images: "))) << log.toStdString();
        }
        EXPECT_EQ(names, shown);
        EXPECT_EQ(reference, 4);
        EXPECT_TRUE(picturesMatch);
        EXPECT_EQ(Result(), byClick[size_t(c.expectedVariant)]);
        EXPECT_EQ(Dock()->getSelectedPresetBox()->postProcessing->GetFullDisplayName(), shown[c.expectedVariant]);
        EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);
    }
}

TEST_F(MainWindowPresetTools, PresetBrowserWithNothingToShowSaysSo)
{
    OpenImage(32, 24);
    testing::internal::CaptureStdout();
    // A search text that no preset name contains, so the dock has no box left to offer. The name
    // read below stays empty if no window opens, which fails the comparison.
    Dock()->findChild<QLineEdit *>(QStringLiteral("presetSearchLineEdit"))->setText(QStringLiteral("zzzz-nothing"));
    testing::internal::GetCapturedStdout();
    QString name;
    const auto close = qm_test::WhenModalShows([&](QWidget *modal) {
        name = modal->objectName();
        static_cast<QDialog *>(modal)->reject();
    });
    QTest::mouseClick(Dock()->findChild<QPushButton *>(QStringLiteral("browserButton")), Qt::LeftButton);
    EXPECT_EQ(name, QStringLiteral("presetBrowserEmpty"));
}

TEST_F(MainWindowPresetTools, CombiningTwoPresetsGivesTheirStacksInOrderAsANewUserPreset)
{
    OpenImage(40, 30);
    // This has to be checked before the next line, as asking the window for its combine window is
    // what builds it.
    EXPECT_EQ(m_Window->findChild<HDRPresetCombineWindow *>(), nullptr) << "built when it first opens";
    HDRPresetCombineWindow *window = m_Window->PresetCombineWindow();
    ASSERT_NE(window, nullptr);
    HDRPresetGroupBox *a = Dock()->boxAt(2);
    HDRPresetGroupBox *b = Dock()->boxAt(5);
    // The kernel names of both stacks, in order, are taken before anything is combined. The new
    // preset is later compared with the two lists joined; the operators' parameters are not part
    // of that comparison.
    QStringList kernelsA, kernelsB;
    for (const SPPOperator &op : a->postProcessing->Operators())
        kernelsA << op.Kernel;
    for (const SPPOperator &op : b->postProcessing->Operators())
        kernelsB << op.Kernel;
    const int boxesBefore = Dock()->boxCount();

    // Cancelled first: nothing stays behind.
    QString resultPath;
    {
        const auto cancel = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_EQ(modal, window);
            // The path is read while the window is open, when the files it works with exist.
            // Checking for them here gives meaning to the later checks that they are gone: without
            // it, files that were never written would pass as cleaned up.
            resultPath = window->ResultFilePath();
            EXPECT_TRUE(QFile::exists(resultPath));
            EXPECT_TRUE(QFile::exists(HDRPresetCombineWindow::TempFilePath('A')));
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        testing::internal::CaptureStdout();
        QTest::mouseClick(Dock()->findChild<QPushButton *>(QStringLiteral("combineButton")), Qt::LeftButton);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_FALSE(resultPath.isEmpty());
    EXPECT_FALSE(QFile::exists(resultPath));
    EXPECT_FALSE(QFile::exists(HDRPresetCombineWindow::TempFilePath('A')));
    EXPECT_FALSE(QFile::exists(HDRPresetCombineWindow::TempFilePath('B')));
    EXPECT_EQ(Dock()->boxCount(), boxesBefore);

    // Then A and B chosen and confirmed under a name of the user's.
    QString suggested;
    {
        const auto combine = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_EQ(modal, window);
            auto *listA = window->findChild<QComboBox *>(QStringLiteral("presetComboA"));
            auto *listB = window->findChild<QComboBox *>(QStringLiteral("presetComboB"));
            // The entries carry the index of the preset's box as their data. Looking them up by 2
            // and 5 chooses the same presets as boxAt(2) and boxAt(5) above, wherever they stand
            // in the lists.
            listA->setCurrentIndex(listA->findData(2));
            listB->setCurrentIndex(listB->findData(5));
            // The name dialog opens inside; it is answered by a second watcher.
            QTimer::singleShot(0, window, [&] {
                // This runs from a timer, after the outer watcher's callback has returned and
                // while the combine window is still open. The watcher lives in this function, and
                // the click below blocks until the name dialog closes, so it is still there when
                // that dialog appears.
                const auto name = qm_test::WhenModalShows([&](QWidget *dialog) {
                    auto *input = qobject_cast<QInputDialog *>(dialog);
                    ASSERT_NE(input, nullptr);
                    // Read before the next line overwrites it; this is the name the program
                    // offers, which the test compares with both display names joined by " + ".
                    suggested = input->textValue();
                    input->setTextValue(QStringLiteral("Mein Mix"));
                    input->accept();
                });
                QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("combineButton")), Qt::LeftButton);
            });
        });
        testing::internal::CaptureStdout();
        QTest::mouseClick(Dock()->findChild<QPushButton *>(QStringLiteral("combineButton")), Qt::LeftButton);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(suggested, a->postProcessing->GetDisplayName() + QStringLiteral(" + ") + b->postProcessing->GetDisplayName());
    ASSERT_EQ(Dock()->boxCount(), boxesBefore + 1);
    HDRPresetGroupBox *made = Dock()->boxAt(Dock()->boxCount() - 1);
    EXPECT_TRUE(made->isUserPreset);
    EXPECT_EQ(made->postProcessing->GetDisplayName(), QStringLiteral("Mein Mix"));
    QStringList kernels;
    for (const SPPOperator &op : made->postProcessing->Operators())
        kernels << op.Kernel;
    // The order matters as much as the content: the operators of A come first and those of B
    // follow, so a stack joined the other way round fails unless both lists happen to read the
    // same.
    EXPECT_EQ(kernels, kernelsA + kernelsB);
    EXPECT_EQ(made->postProcessing->m_TimeStamp, 0u);
    EXPECT_EQ(made->postProcessing->GetCategory(), QStringLiteral("user"));
    EXPECT_TRUE(QFile::exists(made->postProcessing->GetFilePath()));
    EXPECT_FALSE(QFile::exists(HDRPresetCombineWindow::TempFilePath('A')));
    EXPECT_FALSE(QFile::exists(HDRPresetCombineWindow::TempFilePath('B')));
    EXPECT_EQ(m_Window->GetCurrentPostProcessing(), made->postProcessing) << "the new preset is applied";
}

// A combination needs a name: with the suggested name cleared, or only blanks typed, the
// name dialog's OK is unavailable and Return stores nothing; no preset without a name is
// written, and the dock keeps its boxes.
TEST_F(MainWindowPresetTools, ACombinationWithoutANameIsNotStored)
{
    OpenImage(40, 30);
    HDRPresetCombineWindow *window = m_Window->PresetCombineWindow();
    ASSERT_NE(window, nullptr);
    const int boxesBefore = Dock()->boxCount();
    QString resultPath;
    // Each flag starts at the opposite of what is expected at the end, so a dialog that never
    // opened, or a step that never ran, fails the test.
    bool okWithSuggestion = false, okWhileEmpty = true, okWhileBlank = true, openAfterReturn = false;
    {
        const auto combine = qm_test::WhenModalShows([&](QWidget *modal) {
            ASSERT_EQ(modal, window);
            resultPath = window->ResultFilePath();
            QTimer::singleShot(0, window, [&] {
                const auto name = qm_test::WhenModalShows([&](QWidget *dialog) {
                    auto *input = qobject_cast<QInputDialog *>(dialog);
                    ASSERT_NE(input, nullptr);
                    auto *edit = input->findChild<QLineEdit *>();
                    auto *buttons = input->findChild<QDialogButtonBox *>();
                    ASSERT_TRUE(edit && buttons);
                    const QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
                    okWithSuggestion = ok->isEnabled();
                    // Ctrl+A and Backspace empty the field through key events, as a user would, so
                    // the dialog's own reaction to an edit decides whether OK is available.
                    qm_test::KeyInWindow(edit, Qt::Key_A, Qt::ControlModifier);
                    qm_test::KeyInWindow(edit, Qt::Key_Backspace);
                    okWhileEmpty = ok->isEnabled();
                    qm_test::KeyInWindow(edit, Qt::Key_Return);
                    // Lets pending events run first, so a dialog that Return had closed would be
                    // seen as closed in the next line. The following steps also need it open:
                    // blanks are typed into the same field, and Cancel then ends it.
                    QCoreApplication::processEvents();
                    openAfterReturn = input->isVisible();
                    qm_test::TypeInWindow(edit, QStringLiteral("   "));
                    okWhileBlank = ok->isEnabled();
                    qm_test::ClickInWindow(buttons->button(QDialogButtonBox::Cancel));
                });
                // This click returns only when the name dialog has been cancelled, so the click on
                // the combine window's own cancel button below cannot come too early.
                qm_test::ClickInWindow(window->findChild<QPushButton *>(QStringLiteral("combineButton")));
                // The combine window stays open after the name dialog; the user closes it.
                qm_test::ClickInWindow(window->findChild<QPushButton *>(QStringLiteral("cancelButton")));
            });
        });
        testing::internal::CaptureStdout();
        qm_test::ClickInWindow(Dock()->findChild<QPushButton *>(QStringLiteral("combineButton")));
        testing::internal::GetCapturedStdout();
    }
    EXPECT_TRUE(okWithSuggestion) << "the suggested name can be taken";
    EXPECT_FALSE(okWhileEmpty);
    EXPECT_TRUE(openAfterReturn) << "Return with no name does not close the dialog";
    EXPECT_FALSE(okWhileBlank);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Dock()->boxCount(), boxesBefore);
    // The path was stored by the watcher; this makes sure it was really read, as the check for the
    // missing file would otherwise prove nothing.
    ASSERT_FALSE(resultPath.isEmpty());
    EXPECT_FALSE(QFile::exists(resultPath)) << "no preset file stays behind";
}

TEST_F(MainWindowPresetTools, CopyToSourceMakesTheResultTheSourceAndSwitchesTheStackOff)
{
    OpenImage(40, 30);
    // A preset that changes the picture.
    HDRPresetGroupBox *box = nullptr;
    // Stops at the first match. The preset is accepted by its translated display name or by its
    // untranslated name, so the search works whichever of the two the running language shows.
    for (int i = 0; i < Dock()->boxCount() && !box; ++i)
        if (Dock()->boxAt(i)->postProcessing->GetDisplayName() == HDRPresetsDockWidget::tr("Hoher Kontrast") ||
            Dock()->boxAt(i)->postProcessing->GetName() == QLatin1String("Hoher Kontrast"))
            box = Dock()->boxAt(i);
    ASSERT_NE(box, nullptr);
    testing::internal::CaptureStdout();
    QTest::mouseClick(box->previewLabel, Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    // The result is compared value by value with the exposure's m_pImage, so it has to be the
    // full-size picture. The flag is set and the window is then told, which makes it calculate
    // without preview mode before Result() copies the picture.
    CProgramState::Instance()->m_bPreviewMode = false;
    testing::internal::CaptureStdout();
    m_Window->previewModeToggled(false);
    testing::internal::GetCapturedStdout();
    const std::vector<uint16_t> result = Result();
    CExposure *exposure = m_Window->GetExposureSeries()->m_Exposures[0];
    // The source must differ from the result beforehand, or the equality after the click would
    // hold even if nothing had been copied.
    ASSERT_NE(std::vector<uint16_t>(exposure->m_pImage, exposure->m_pImage + result.size()), result);

    testing::internal::CaptureStdout();
    QTest::mouseClick(PostDock()->findChild<QPushButton *>(QStringLiteral("m_pCopyToOriginalButton")), Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::vector<uint16_t>(exposure->m_pImage, exposure->m_pImage + result.size()), result);
    auto *stack = PostDock()->findChild<QListWidget *>(QStringLiteral("m_pStackList"));
    // An empty list would let the loop below pass without checking a single entry.
    ASSERT_GT(stack->count(), 0);
    for (int row = 0; row < stack->count(); ++row)
        EXPECT_EQ(stack->item(row)->checkState(), Qt::Unchecked) << row;
    EXPECT_FALSE(CProgramState::Instance()->m_bPreviewMode);
}

TEST_F(MainWindowPresetTools, ManualCorrectionsAreaOpensTheStencilPainterOnTheFullSizeResult)
{
    OpenImage(40, 30);
    // The clicks below are sent to positions in the window, so the buttons have to be really
    // visible there. The large size leaves room for the dock, and waiting for exposure makes sure
    // the window is on screen.
    m_Window->resize(1900, 1060);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    // The area of the finishing mode, which the program starts in.
    auto *area = PostDock()->findChild<QGroupBox *>(QStringLiteral("m_pStencilGroupBox"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->title(), HDRPostProcessingDockWidget::tr("Kratzer/Sensorverunreinigungen"));
    auto *open = area->findChild<QPushButton *>(QStringLiteral("m_pStencilOpenButton"));
    auto *active = area->findChild<QPushButton *>(QStringLiteral("m_pStencilActiveButton"));
    ASSERT_TRUE(open && active);
    EXPECT_EQ(open->text(), HDRPostProcessingDockWidget::tr("Korrekturfenster Öffnen"));
    EXPECT_FALSE(active->icon().isNull());
    EXPECT_TRUE(active->isChecked());
    // Walks from the area up through its parents and scrolls each scroll area on the way, so the
    // area comes into view even if scroll areas are nested. The events processed afterwards let
    // the new positions take effect before the clicks.
    for (QWidget *w = area; w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w))
            scroll->ensureWidgetVisible(area, 0, 0);
    QApplication::processEvents();
    ASSERT_TRUE(open->isVisible());
    // Clicks at the widget's place in the window and returns the log lines written meanwhile. For
    // the open button this covers the painter's whole run, as the click returns after the painter
    // has closed.
    const auto clickAtWindow = [&](QWidget *widget) {
        testing::internal::CaptureStdout();
        qm_test::ClickInWindow(widget);
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    };

    // The pass switched off by the user, then the painter opened on the result.
    clickAtWindow(active);
    EXPECT_FALSE(active->isChecked());
    // Off before the painter opens, so that the value 1 read after it has closed shows that the
    // painter's run switched the pass on again.
    EXPECT_EQ(MP_UI_GetStencilActive(), 0);
    QString shown;
    int painterOpenWhileShown = -1;
    const auto accept = qm_test::WhenModalShows([&](QWidget *modal) {
        shown = modal->objectName();
        // Read while the painter is on show, as the value afterwards would not tell what it was
        // then. The stencil painter leaves this flag at 0, unlike the selective painter, which the
        // next test expects to set it to 1.
        painterOpenWhileShown = MP_UI_GetPainterOpen();
        static_cast<QDialog *>(modal)->accept();
    });
    const QString log = clickAtWindow(open);
    EXPECT_EQ(shown, QStringLiteral("stencil_painter"));
    // The 1 is QDialog::Accepted, the result of the accept() in the watcher.
    EXPECT_TRUE(log.contains(QLatin1String("CStencilPainter::Show() -> Return value: 1"))) << log.toStdString();
    EXPECT_EQ(painterOpenWhileShown, 0);
    EXPECT_EQ(MP_UI_GetStencilActive(), 1) << "on again once the painter has closed";
    EXPECT_TRUE(active->isChecked());
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode) << "preview mode is back";

    // The expert mode shows the selected filters instead, which hold no stencil buttons.
    testing::internal::CaptureStdout();
    PostDock()->findChild<QPushButton *>(QStringLiteral("m_pExpertModeButton"))->click();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(area->isVisible());
    auto *filters = PostDock()->findChild<QGroupBox *>(QStringLiteral("m_pFilterStackGroupBox"));
    ASSERT_TRUE(filters && filters->isVisible());
    EXPECT_EQ(filters->findChild<QPushButton *>(QStringLiteral("m_pStencilOpenButton")), nullptr);
    // The engine setting is global and was left on by the painter, so it is switched off for the
    // tests that follow.
    MP_UI_SetStencilActive(0);
}

TEST_F(MainWindowPresetTools, SelectivePainterOpensPlainlyWithThePaintersPassesOff)
{
    OpenImage(40, 30);
    // The starting values are the opposite of what is expected while the painter is open: stencil
    // 1 becomes 0, flag A 1 becomes 0, and flag B 0 becomes 1. A painter that left them alone
    // would therefore be noticed, as would one that did not put them back to 1, 1 and 0 on
    // closing.
    MP_UI_SetSelectivePainterActive(0);
    MP_UI_SetStencilActive(1);
    MP_UI_SetPainterFlagA(1);
    MP_UI_SetPainterFlagB(0);
    QString shown;
    int flags[4] = {-1, -1, -1, -1};
    const auto cancel = qm_test::WhenModalShows([&](QWidget *modal) {
        shown = modal->objectName();
        flags[0] = MP_UI_GetStencilActive();
        flags[1] = MP_UI_GetPainterFlagA();
        flags[2] = MP_UI_GetPainterFlagB();
        flags[3] = MP_UI_GetPainterOpen();
        static_cast<QDialog *>(modal)->reject(); // cancelling counts like accepting
    });
    testing::internal::CaptureStdout();
    QTest::mouseClick(PostDock()->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                      Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, QStringLiteral("selective_painter_window"));
    EXPECT_EQ(std::vector<int>(flags, flags + 4), std::vector<int>({0, 0, 1, 1}));
    EXPECT_EQ(MP_UI_GetStencilActive(), 1);
    EXPECT_EQ(MP_UI_GetPainterFlagA(), 1);
    EXPECT_EQ(MP_UI_GetPainterFlagB(), 0);
    EXPECT_EQ(MP_UI_GetPainterOpen(), 0);
    // Unlike the flags above, this one is not put back: it was 0 before the painter opened and
    // stays 1, even though the watcher rejected the window. It is reset below with the others, as
    // they are all global.
    EXPECT_EQ(MP_UI_GetSelectivePainterActive(), 1);
    EXPECT_TRUE(PostDock()->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterActiveButton"))->isChecked());
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);
    MP_UI_SetSelectivePainterActive(0);
    MP_UI_SetStencilActive(0);
    MP_UI_SetPainterFlagA(0);
}

// Handing the shown result to the painter switches to full size and back: the view comes
// back at the zoom and place the user had, for the picture and for the mask alike.
TEST_F(MainWindowPresetTools, TransfersToThePainterGiveTheViewBackAsTheUserLeftIt)
{
    OpenImage(1600, 1200);
    auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
    ASSERT_NE(view, nullptr);
    // Lets the pending layout events run, so the zoom and size taken next are those of the settled
    // view and not of one still being fitted.
    QApplication::processEvents();
    const float zoom = view->zoomSlider()->GetRelativeValue();
    const QSize shown = view->previewLabel()->size();
    // The test needs a view that differs from full size. If the picture were already shown at 1600
    // pixels, a switch to full size that was never undone would leave the same label size and go
    // unnoticed.
    ASSERT_LT(shown.width(), 1600) << "the picture is shown fitted, smaller than it is";
    for (const char *name : {"m_pSelectivePainterTransferImageButton", "m_pSelectivePainterTransferMaskButton"}) {
        SCOPED_TRACE(name);
        auto *button = PostDock()->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        for (QWidget *w = button; w; w = w->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(w))
                scroll->ensureWidgetVisible(button, 0, 0);
        QApplication::processEvents();
        bool transferShown = false;
        const auto close = qm_test::WhenModalShows([&](QWidget *modal) {
            transferShown = modal->objectName() == QLatin1String("selective_painter_transfer");
            static_cast<QDialog *>(modal)->reject();
        });
        testing::internal::CaptureStdout();
        qm_test::ClickInWindow(button);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(transferShown);
        EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);
        // Zoom and label size are checked together after each button. Both are compared with the
        // values from before the first transfer, so a drift left by the first button also shows in
        // the second round.
        EXPECT_FLOAT_EQ(view->zoomSlider()->GetRelativeValue(), zoom);
        EXPECT_EQ(view->previewLabel()->size(), shown);
    }
}

TEST_F(MainWindowPresetTools, TransferredMaskBecomesTheChosenSubMaskAndOpensThePainterOnIt)
{
    OpenImage(40, 30);
    CSelectivePainter *painter = m_Window->SelectivePainter();
    ASSERT_NE(painter, nullptr);
    painter->Clear();
    // Closed at once; pasted and closed (the mask is kept, the painter stays shut);
    // pasted and opened there.
    const struct {
        bool paste;
        bool open;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.paste << c.open);
        // Without this, the mask pasted in the second case would still be there in the third,
        // which would then pass even if its own paste did nothing.
        painter->Clear();
        std::vector<uint16_t> shownResult;
        bool painterShown = false;
        bool transferShown = false;
        // The transfer window, then (after a choice) the painter opened on the target.
        QTimer poll;
        // A timer is used here because one click can bring up two windows in turn, the transfer
        // window and then the painter. Each tick looks at the modal window of that moment and
        // answers it by its object name; with none on show it simply waits for the next tick.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            if (modal->objectName() == QLatin1String("selective_painter_window")) {
                painterShown = true;
                modal->accept();
                return;
            }
            // The timer keeps ticking every 10 ms, so this makes sure the choice is made once for
            // each case, even if the transfer window is still on show at a later tick.
            if (modal->objectName() != QLatin1String("selective_painter_transfer") || transferShown)
                return;
            transferShown = true;
            int width = 0, height = 0;
            // Copied while the transfer window is open, as this is the picture it hands over. The
            // shown picture may be another one after the window has closed and preview mode is
            // back.
            const uint16_t *result = m_Window->GetCurrentImage(&width, &height);
            shownResult.assign(result, result + size_t(width) * height * 3);
            const auto button = [modal](const char *name) {
                QWidget *rows = modal->findChild<QScrollArea *>(QStringLiteral("transferMain"))->widget();
                // The second composite mask.
                QWidget *element = rows->findChild<QWidget *>(QStringLiteral("transferElement_1_1"));
                return element->findChild<QPushButton *>(QLatin1String(name));
            };
            // Pasting comes first, because the open and close buttons both end the transfer
            // window. Without a paste the target must stay unoccupied.
            if (c.paste)
                QTest::mouseClick(button("transferPaste"), Qt::LeftButton);
            if (c.open)
                QTest::mouseClick(button("transferOpen"), Qt::LeftButton);
            else
                QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("transferClose")), Qt::LeftButton);
        });
        poll.start(10);
        testing::internal::CaptureStdout();
        QTest::mouseClick(PostDock()->findChild<QPushButton *>(QStringLiteral("m_pTransferMaskButton")),
                          Qt::LeftButton);
        // Stopped as soon as the click has returned. The callback refers to variables of this
        // round of the loop, and a later modal window should not be answered by it.
        poll.stop();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(transferShown);
        EXPECT_EQ(painterShown, c.open);
        EXPECT_EQ(MP_UI_GetSelectivePainterActive(), 1) << "the pass is on whatever was chosen";
        // The second composite mask in its list.
        const CSePa_MaskDescription mask = painter->GetTransfer().Describe(1, 1);
        ASSERT_TRUE(mask.IsValid());
        TSePa_MaskBuffer &buffer = painter->GetMaskContainer().GetMask(mask);
        if (!c.paste) {
            EXPECT_FALSE(buffer.GetParam()->bOccupied);
            continue;
        }
        EXPECT_TRUE(buffer.GetParam()->bOccupied);
        const quint16 *pixels = buffer.GetDataAccess();
        ASSERT_NE(pixels, nullptr);
        const size_t count = size_t(buffer.Width()) * size_t(buffer.Height());
        // The mask has one value a pixel and the picture three, so their sizes match at a ratio of
        // 1 to 3. The loop below indexes the picture by 3 * i and relies on this check to stay
        // inside it.
        ASSERT_EQ(count * 3, shownResult.size());
        for (size_t i = 0; i < count; ++i) {
            // The mask is the plain average of the three channels, rounded down: 100, 101 and 101
            // give 302 / 3 = 100. The sum is formed in 32 bits because three full channels make
            // 196605, which does not fit into 16.
            const uint32_t sum = uint32_t(shownResult[3 * i]) + shownResult[3 * i + 1] + shownResult[3 * i + 2];
            ASSERT_EQ(pixels[i], uint16_t(sum / 3)) << i;
        }
    }
    MP_UI_SetSelectivePainterActive(0);
}

TEST_F(MainWindowPresetTools, TheExposureBoxHandsItsImageToThePainter)
{
    OpenImage(40, 30);
    CSelectivePainter *painter = m_Window->SelectivePainter();
    ASSERT_NE(painter, nullptr);
    painter->Clear();
    // Searched by type and without a name, so it is the first exposure box found. The picture is
    // later compared with the first exposure of the series, which this box has to belong to.
    auto *box = m_Window->findChild<HDRExposureGroupBox *>();
    ASSERT_NE(box, nullptr);
    bool transferShown = false;
    // The transfer window pastes the picture into the composite mask at the top of its list.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible() || modal->objectName() != QLatin1String("selective_painter_transfer") ||
            transferShown)
            return;
        transferShown = true;
        QWidget *rows = modal->findChild<QScrollArea *>(QStringLiteral("transferMain"))->widget();
        // The second number is the position in the list of composites, 0 for the top one. The same
        // position is looked up again below to find the buffer that was written.
        QWidget *element = rows->findChild<QWidget *>(QStringLiteral("transferElement_1_0"));
        QTest::mouseClick(element->findChild<QPushButton *>(QStringLiteral("transferPaste")), Qt::LeftButton);
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("transferClose")), Qt::LeftButton);
    });
    poll.start(10);
    testing::internal::CaptureStdout();
    // The click() call does not need the button to be scrolled into view. It returns once the
    // timer's callback has pasted the picture and closed the transfer window.
    box->findChild<QPushButton *>(QStringLiteral("m_pTransferImageButton"))->click();
    poll.stop();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(transferShown);
    // Translates the position in the composite list into the slot of the image container. The two
    // numbers need not be equal, so the position is not used as an index directly.
    const unsigned slot = painter->GetSubTypeLists().GetSubTypeAt(CSePa_MaskDescription::eComposite, 0);
    TSePa_ImageBuffer &composite = painter->GetImageContainer().GetImage(int(slot));
    // The exposure's full-size picture (the loader brought it up to the smallest series).
    const CExposure *exposure = m_Window->GetExposureSeries()->m_Exposures[0];
    ASSERT_NE(exposure->m_pImage, nullptr);
    // Has to stay an assertion and stand before the comparison: std::equal is given no end for the
    // composite's data and reads as many values there as the exposure has.
    ASSERT_EQ(composite.Size(), QSize(int(exposure->m_iWidth), int(exposure->m_iHeight)));
    EXPECT_TRUE(composite.GetParam()->bOccupied);
    EXPECT_TRUE(std::equal(exposure->m_pImage, exposure->m_pImage + size_t(exposure->m_iWidth) * exposure->m_iHeight * 3,
                           composite.GetDataAccess()));
    MP_UI_SetSelectivePainterActive(0);
}

} // namespace main_window_preset_tools_test

#include "main_window_preset_tools_test.moc"
