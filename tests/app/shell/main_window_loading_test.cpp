// Files opened in the real main window go through the document's loading road: three
// bracketed shots of one scene chosen in the series dialog become the document, whose
// image is shown; a list without a usable file, a damaged file the user declines and a
// picture too thin to be a photograph leave the document as it was; a new picture starts
// without the last one's grain.

#include "box_script.h"
#include "stack_editing.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "engine/hdr/hdr_fixtures.h"
#include "support/window_input.h"

#include "model/exposure_series.h"
#include "options/options_model.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "foundation/hdr_slider.h"
#include "foundation/program_state.h"
#include "selectivepainter/painter_canvas.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>

#include <vector>

namespace main_window_loading_test {

// Runs the window against picture files that the cases write into the current directory, and
// judges every load by what the window then holds rather than by its return value alone. The
// fixture opens one window per case, and its reference picture is both the source of the files and
// the pixels that a lossless load must give back. Modal boxes block the loading call, so the
// answers are set up before the call and the checks follow it. "The document stayed" is tested by
// comparing the series pointer from before and after, often along with history entries, title and
// unsaved state. The options are shared through a global, so cases set the ones they depend on
// themselves.
constexpr int W = 640, H = 520;

// Holds the window, the scene and the loading helpers that the cases share. gtest builds a new
// fixture object for each case, so no window or picture is carried from one case to the next.
class MainWindowLoading : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and both program modes are on before Open(), so the
        // window is created and loads its pictures with them in force.
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_Window = Open();
    }
    // Destroys the window while the fixture's members still exist, since gtest calls TearDown
    // before the destructor. Series and image pointers taken from the window must not be used
    // after this.
    void TearDown() override { m_Window.reset(); }

    // The scene, then darker and moved by a few pixels, then brighter with a moved object.
    QStringList WriteBracket()
    {
        // For each pixel the lambda gives the scene point to sample: pixel (100, 100) takes its
        // colour from (104, 97). This shifts the content against the first picture, as a hand-held
        // second shot would.
        std::vector<uint16_t> dark = m_Scene.render(W, H, 0.5f, [](float x, float y, float *sx, float *sy) {
            *sx = x + 4.0f;
            *sy = y - 3.0f;
        });
        std::vector<uint16_t> bright = m_Scene.render(W, H, 1.5f);
        // The moved object is a white block of 40 x 40 pixels, written into all three channels.
        // Pixels lie row by row with three values each, so its first value is at (100 * 640 + 500)
        // * 3 = 193500.
        for (int y = 100; y < 140; ++y)
            for (int x = 500; x < 540; ++x)
                std::fill_n(&bright[(size_t(y) * W + x) * 3], 3, uint16_t(65535));
        // The order decides the file names: bracket_0.png is the unchanged m_Picture, which lets
        // the cases compare the first loaded file with m_Picture directly.
        const std::vector<uint16_t> *images[] = {&m_Picture, &dark, &bright};
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            names << QStringLiteral("bracket_%1.png").arg(i);
            // The files are written under absolute paths, but the bare names are returned. Callers
            // compare them with GetFileName() and add the current directory where a full path is
            // needed.
            qm_test::writePng16(QDir::current().absoluteFilePath(names.last()), *images[i], W, H);
        }
        return names;
    }

    // The scene as a file of the format, through the library as other programs write it.
    QString WriteScene(const QString &name, FREE_IMAGE_FORMAT format, int flags)
    {
        const QString path = QDir::current().absoluteFilePath(name);
        qm_test::Bitmap bitmap = qm_test::rgb16Bitmap(m_Picture, W, H);
        // JPEG stores 8 bits per channel, so the 16-bit bitmap is reduced first. The other formats
        // used here keep all 16 bits, which is why only they are suited to an exact comparison
        // with m_Picture.
        if (format == FIF_JPEG)
            bitmap = qm_test::Bitmap(FreeImage_ConvertTo24Bits(bitmap.get()));
        // An EXPECT is used because the fatal ASSERT macros work only in functions that return
        // void. After a failed save the path is still returned, and the case goes on to fail at
        // its load.
        EXPECT_TRUE(FreeImage_Save(format, bitmap.get(), QFile::encodeName(path).constData(), flags));
        return path;
    }

    // Loads the file as the open command does; the boxes shown on the way are answered
    // with the captions and returned, the progress window's errors go to `errors`.
    QStringList Load(const QString &path, const QStringList &answers, bool *loaded, QStringList *errors = nullptr)
    {
        // The script has to exist before loadImage() runs, because a modal box keeps that call
        // from returning until it is answered. An empty answer list is passed where no box is
        // expected.
        qm_test::BoxScript boxes(answers);
        qm_test::CapturedMessages messages;
        // gtest allows one stdout capture at a time, so a caller must not hold one of its own
        // around Load(). Capturing stderr around it is possible, as the TIFF case does.
        testing::internal::CaptureStdout();
        *loaded = m_Window->loadImage(path, true);
        m_sLoadOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
        // Severity 2 selects the errors; the series case reads the warnings with 1.
        if (errors)
            *errors = messages.Texts(2);
        return boxes.Shown();
    }

    // Counts by letting the window fill a list of its image history. Comparing the number before
    // and after a load shows whether a refused file left an entry behind.
    int ImageHistoryEntries() const
    {
        QStringList images;
        m_Window->CreateHistoryLists(nullptr, &images, false, true, false);
        return int(images.size());
    }

    // Scrolls the panels around the widget until it shows, as the user does before clicking.
    static void BringIntoView(QWidget *widget)
    {
        // Walks the whole parent chain instead of stopping at the first scroll area, because in
        // nested areas the inner one can itself be scrolled out of sight.
        for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(parent))
                area->ensureWidgetVisible(widget);
    }

    // Reads the pixmap back from the label, so a case sees what the view really displays and not
    // just what the document holds.
    QImage ShownPicture() const
    {
        const auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
        return view->previewLabel()->pixmap().toImage();
    }

    // Must stay declared before m_Picture, whose initialiser renders from it; members are
    // initialised in the order of their declaration.
    hdr_test::Scene m_Scene{W, H, 200};
    std::vector<uint16_t> m_Picture = m_Scene.render(W, H);
    qm_test::NeutralRawSettings m_Settings;
    // Owns the window. It is declared after m_Settings, so even without TearDown the window would
    // be destroyed before them.
    std::unique_ptr<HDRMainWindow> m_Window;
    // What the last Load() printed to stdout; the next Load() overwrites it.
    QString m_sLoadOutput;
};

// Checks the whole way from the dialog to the screen: what was selected, what the series kept,
// which messages came, and which pixels the master image and the view hold.
TEST_F(MainWindowLoading, ThreeBracketedFilesChosenInTheSeriesDialogAreShown)
{
    const QStringList names = WriteBracket();
    // Set up before loading starts, since the empty list passed to loadExposureLatitude() makes it
    // ask for files in a modal dialog. The returned object is kept in a variable so that it lives
    // through that call.
    auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        dialog->setDirectory(QDir::current());
        // Several names go into a QFileDialog as one string with each name in quotes, the form its
        // name field also takes when they are typed.
        dialog->selectFile(QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(names[0], names[1], names[2]));
        // QFileDialog makes accept() protected while QDialog has it public, hence the cast. The
        // call is virtual, so the file dialog's own handling of the selection still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    QStringList warnings, errors;
    {
        // The scope ends the message capture before the checks begin, so the texts are copied out
        // into the lists declared above it.
        qm_test::CapturedMessages messages;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(m_Window->loadExposureLatitude(QStringList(), true));
        testing::internal::GetCapturedStdout();
        warnings = messages.Texts(1);
        errors = messages.Texts(2);
    }

    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(g_pCurrentExposureSeries, series);
    // The series holds one loaded file, the first; the others are refused and said so.
    ASSERT_EQ(series->m_Exposures.size(), 1);
    EXPECT_EQ(series->m_Exposures.first()->GetFileName(), names[0]);
    EXPECT_EQ(warnings, QStringList{CExposureSeries::tr("Die maximale Anzahl ladbarer Bilddateien ist erreicht.")});
    EXPECT_EQ(errors, QStringList{CExposureSeries::tr("Es konnten nicht alle Bilder geladen werden.")});
    EXPECT_EQ(series->m_sOperatorName, QStringLiteral("MP_calcPixelHDRaverage"));

    int width = 0, height = 0;
    // The master image is compared value by value with the rendered picture. The size is asserted
    // first, because the vector built from the pointer reads W * H * 3 values.
    const uint16_t *master = m_Window->GetMasterImage(&width, &height);
    ASSERT_EQ(QSize(width, height), QSize(W, H));
    EXPECT_EQ(std::vector<uint16_t>(master, master + size_t(W) * H * 3), m_Picture) << "read without loss";
    // A loaded series opens in the post-processing stage: the view shows the result of
    // the first preset on the series' image.
    ASSERT_NE(m_Window->GetSeriesImage(&width, &height), nullptr);
    ASSERT_NE(m_Window->GetCurrentPostProcessing(), nullptr);
    const uint16_t *image = m_Window->GetCurrentImage(&width, &height);
    ASSERT_NE(image, nullptr);
    QPixmap expected;
    // The expected pixmap goes through the window's own conversion, so a difference means that the
    // view shows another image and not that the two were converted differently.
    HDRMainWindow::CreateImagePixmap(expected, image, width, height);
    EXPECT_EQ(ShownPicture(), expected.toImage());
    EXPECT_TRUE(m_Window->windowTitle().endsWith(QDir::current().absoluteFilePath(names[0])));
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iExposureSeriesLoaded")), 1);
    // Counts the three files that were chosen, although the series kept just one of them. The
    // largest image below is counted in pixels: 640 * 520 = 332800.
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iSeriesHighestImageAmount")), 3);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iLargestImageLoaded")), W * H);
}

// The same three names are typed into the dialog for a single picture. The case goes through real
// key presses and clicks, and runs once for each answer to the box that follows.
TEST_F(MainWindowLoading, NamesTypedTogetherIntoTheOneFileDialogLoadTheFirstOnlyAfterSayingSo)
{
    const QStringList names = WriteBracket();
    QAction *load = nullptr;
    // The action is found by its translated caption, so the case does not depend on the language
    // the window runs in.
    for (QAction *action : m_Window->findChildren<QAction *>())
        if (action->text() == HDRMainWindow::tr("Velquin Sorvane Einzelbild laden..."))
            load = action;
    ASSERT_NE(load, nullptr);
    const QString typed = QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(names[0], names[1], names[2]);
    // Each arg() call fills the lowest place marker left, so the number 3 goes to %1 and then
    // bracket_0.png to %2.
    const QString told = HDRMainWindow::tr("Als Einzelbild wird nur eine Datei geladen: die erste der %1 gewählten "
                                           "Dateien, \"%2\". Die übrigen werden nicht geladen.")
                             .arg(3)
                             .arg(names[0]);
    // "Abbrechen" loads nothing; "Einladen" loads the first picture.
    for (const char *answer : {"Abbrechen", "Einladen"}) {
        SCOPED_TRACE(answer);
        QStringList shown;
        {
            // One trigger leads through several modal windows, so the handler is called for each.
            // QFileDialog and QMessageBox are QDialogs too; the general branch must stay last or
            // it would reject them both.
            auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
                if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                    dialog->setDirectory(QDir::current());
                    // Key presses go to the focused widget, so the name field takes the focus
                    // before the text is typed.
                    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setFocus();
                    qm_test::TypeInWindow(dialog, typed);
                    qm_test::KeyInWindow(dialog, Qt::Key_Return);
                } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                    shown << box->text();
                    for (QAbstractButton *button : box->buttons())
                        if (button->text() == HDRMainWindow::tr(answer))
                            qm_test::ClickInWindow(button);
                } else if (auto *other = qobject_cast<QDialog *>(modal)) {
                    other->reject();
                }
            });
            qm_test::Quietly([&] { load->trigger(); });
        }
        EXPECT_EQ(shown, QStringList{told});
        // After "Abbrechen" the series must still be missing and after "Einladen" it must exist;
        // one comparison covers both rounds.
        EXPECT_EQ(m_Window->GetExposureSeries() != nullptr, qstrcmp(answer, "Einladen") == 0);
    }
    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->m_Exposures.size(), 1);
    EXPECT_EQ(series->m_Exposures.first()->GetFileName(), names[0]);
    int width = 0, height = 0;
    const uint16_t *master = m_Window->GetMasterImage(&width, &height);
    ASSERT_EQ(QSize(width, height), QSize(W, H));
    EXPECT_EQ(std::vector<uint16_t>(master, master + size_t(W) * H * 3), m_Picture);
    // One, not two: the cancelled round must not count as a loaded picture.
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iSingleImagesLoaded")), 1);
}

TEST_F(MainWindowLoading, ListsWithoutAUsableFileLeaveTheDocument)
{
    const QStringList names = WriteBracket();
    testing::internal::CaptureStdout();
    // Loads the second file of the bracket as the document, so the name check at the end can tell
    // it from a document made anew from the first.
    ASSERT_TRUE(m_Window->loadImage(QDir::current().absoluteFilePath(names[1]), true));
    testing::internal::GetCapturedStdout();
    CExposureSeries *series = m_Window->GetExposureSeries();
    // The save question, which comes before the files are read, is another test's.
    dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
    qm_test::writeBytes(QStringLiteral("notes.png"), "no picture here");
    qm_test::writeBytes(QStringLiteral("notes.dat"), "no picture here");
    // A side file only, a picture file that does not read, and a file that is no image.
    const QStringList lists[] = {
        {QStringLiteral("readme.txt")},
        {QDir::current().absoluteFilePath(QStringLiteral("notes.png"))},
        {QDir::current().absoluteFilePath(QStringLiteral("notes.dat"))},
    };
    // The lists run one after another on the same document. The window's pointer and the global
    // one must both survive each refusal, as other code may reach the series through either.
    for (const QStringList &list : lists) {
        SCOPED_TRACE(list.first().toStdString());
        qm_test::CapturedMessages messages;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(m_Window->loadExposureLatitude(list, true));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(m_Window->GetExposureSeries(), series);
        EXPECT_EQ(g_pCurrentExposureSeries, series);
    }
    // An equal pointer alone does not show that the series kept its content, so its first file is
    // checked as well.
    EXPECT_EQ(series->m_Exposures.first()->GetFileName(), names[1]);
}

TEST_F(MainWindowLoading, ADamagedFileReplacesTheDocumentOnlyWhenTheUserTakesThePartialPicture)
{
    bool loaded = false;
    Load(WriteScene(QStringLiteral("sound.png"), FIF_PNG, 0), {}, &loaded);
    ASSERT_TRUE(loaded);
    CExposureSeries *sound = m_Window->GetExposureSeries();
    // Saved: the document has no changes to lose.
    ASSERT_TRUE(qm_test::Quietly([&] {
        return m_Window->SaveRecoveryProject(
            QDir::current().absoluteFilePath(QStringLiteral("saved.quillmereProject")));
    }));
    ASSERT_FALSE(m_Window->HasUnsavedChanges());
    const QString title = m_Window->windowTitle();
    // Taken before the damaged files are tried. The declined load must leave this number as it is,
    // and the accepted one at the end must raise it by exactly one.
    const int entries = ImageHistoryEntries();

    // A JPEG cut off half way: the library reads its first half and says so.
    const QString cut = WriteScene(QStringLiteral("cut.jpg"), FIF_JPEG, 90);
    {
        // Half the length keeps the JPEG header and the first part of the picture data, so the
        // library can still deliver a partial picture instead of failing outright.
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    const QString question = HDRMainWindow::tr("Die Bilddatei ist beschädigt und konnte nur teilweise gelesen werden:");
    QStringList shown = Load(cut, {HDRMainWindow::tr("Nein")}, &loaded);
    // Fatal, because the next lines index shown[0]. One entry also means that the user is asked
    // once and not again at a later step of the load.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(question)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("cut.jpg: Premature end of JPEG file"))) << shown[0].toStdString();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(m_Window->GetExposureSeries(), sound);
    EXPECT_EQ(g_pCurrentExposureSeries, sound);
    EXPECT_EQ(ImageHistoryEntries(), entries);

    // Neither the declined file nor a PNG that ends in its header marks the saved work as
    // changed.
    const QString stub = WriteScene(QStringLiteral("stub.png"), FIF_PNG, 0);
    {
        QFile file(stub);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // 40 bytes hold the 8-byte signature and the 25-byte header chunk and break off in the
        // next one. The file is still recognised as a PNG with a size, but has no pixels to offer,
        // so no question is expected.
        ASSERT_TRUE(file.resize(40));
    }
    Load(stub, {}, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(m_Window->GetExposureSeries(), sound);
    EXPECT_FALSE(m_Window->HasUnsavedChanges());
    // Compared as std::string so that gtest prints readable titles when they differ.
    EXPECT_EQ(m_Window->windowTitle().toStdString(), title.toStdString());

    // Taken: the partial picture becomes the document.
    shown = Load(cut, {HDRMainWindow::tr("Ja")}, &loaded);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(loaded);
    ASSERT_NE(m_Window->GetExposureSeries(), sound);
    EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.first()->GetFileName(), QStringLiteral("cut.jpg"));
    EXPECT_EQ(ImageHistoryEntries(), entries + 1);
}

TEST_F(MainWindowLoading, TheTiffLibrarysRemarksOnSoundFilesStayOutOfTheErrorOutput)
{
    const QString path = WriteScene(QStringLiteral("scene.tiff"), FIF_TIFF, TIFF_NONE);
    bool loaded = false;
    QStringList shown, errors;
    // Remarks written straight to stderr bypass the program's own messages, so they are caught
    // here while Load() collects the messages and boxes. All three have to be free of complaints.
    testing::internal::CaptureStderr();
    shown = Load(path, {}, &loaded, &errors);
    const std::string errorOutput = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(errorOutput.find("TIFF"), std::string::npos) << errorOutput;
    int width = 0, height = 0;
    const uint16_t *master = m_Window->GetMasterImage(&width, &height);
    ASSERT_EQ(QSize(width, height), QSize(W, H));
    EXPECT_EQ(std::vector<uint16_t>(master, master + size_t(W) * H * 3), m_Picture);
}

TEST_F(MainWindowLoading, APictureTooThinForTheSizeBoundsIsRefusedBeforeItIsEnlarged)
{
    bool loaded = false;
    Load(WriteScene(QStringLiteral("sound.png"), FIF_PNG, 0), {}, &loaded);
    ASSERT_TRUE(loaded);
    CExposureSeries *sound = m_Window->GetExposureSeries();
    // The save question, which comes before the file is read, is another test's.
    dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;

    // One pixel wide: the smaller side would have to grow 500 times, and the pixel bound
    // would then shrink it below 500 again.
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("thread.png"));
    // Widening one pixel to 500 would stretch the height to 65535 * 500 = 32767500, more than 16
    // billion pixels in all. The file itself is small, so the refusal has to come from its
    // proportions.
    qm_test::writePng16(path, std::vector<uint16_t>(size_t(65535) * 3, 30000), 1, 65535);
    QStringList errors;
    const QStringList shown = Load(path, {}, &loaded, &errors);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(errors.contains(QStringLiteral("thread.png: ") +
                                CExposureSeries::tr("Das Bild ist für seine Länge zu schmal.")))
        << errors.join('\n').toStdString();
    // The printed output shows when the refusal came: a trace of rescaling would mean that the
    // enlargement had already begun.
    EXPECT_FALSE(m_sLoadOutput.contains(QStringLiteral("ReScaling Image"))) << m_sLoadOutput.toStdString();
    EXPECT_EQ(m_Window->GetExposureSeries(), sound);
}

TEST_F(MainWindowLoading, AHeaderThatClaimsMoreThanItsFileHoldsIsRefusedBeforeAnythingIsAllocated)
{
    bool loaded = false;
    Load(WriteScene(QStringLiteral("sound.png"), FIF_PNG, 0), {}, &loaded);
    ASSERT_TRUE(loaded);
    CExposureSeries *sound = m_Window->GetExposureSeries();
    const int entries = ImageHistoryEntries();
    // The save question, which comes before the file is read, is another test's.
    dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;

    // Formats that the library reads only with their pixels, found by their content
    // whatever the name says: each header claims a picture that the file cannot hold.
    const auto big16 = [](QByteArray &bytes, int at, int value) {
        bytes[at] = char(value >> 8);
        bytes[at + 1] = char(value);
    };
    // The header claims 30000 * 30000 * 3 = 2.7 billion bytes of pixels in a file of 612 bytes.
    // Bytes not set below stay zero.
    QByteArray sgi(612, '\0'); // 30000 x 30000 RGB, stored plainly
    big16(sgi, 0, 474);
    sgi[3] = 1;
    big16(sgi, 4, 3);
    big16(sgi, 6, 30000);
    big16(sgi, 8, 30000);
    big16(sgi, 10, 3);
    // Still claims 1.2 billion bytes. A check of the pixel count alone would let it pass, so this
    // one is caught only by comparing the claim with the file's length.
    QByteArray smallSgi = sgi; // 20000 x 20000: within the pixel bound, not within 612 bytes
    big16(smallSgi, 6, 20000);
    big16(smallSgi, 8, 20000);
    // 65535 x 65535 in a picture of one LZW block.
    static const char kGif[] = "GIF89a\xff\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\xff\xff\xff\xff\x00"
                               "\x02\x02\x44\x01\x00;";
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end; the subtracted one is the literal's closing zero.
    const QByteArray gif(kGif, sizeof kGif - 1);
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {{"photo.jpg", sgi}, {"small.jpg", smallSgi}, {"wide.gif", gif}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = QDir::current().absoluteFilePath(QLatin1String(f.name));
        qm_test::writeBytes(path, f.bytes);
        QElapsedTimer clock;
        clock.start();
        QStringList errors;
        const QStringList shown = Load(path, {}, &loaded, &errors);
        // A generous limit: it does not measure speed but catches a load that works its way
        // through the claimed pixels before it gives up.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
        EXPECT_FALSE(errors.filter(QLatin1String(f.name)).isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(m_Window->GetExposureSeries(), sound);
        EXPECT_EQ(ImageHistoryEntries(), entries);
    }
}

TEST_F(MainWindowLoading, ANewPictureStartsWithoutTheLastOnesGrainWhileTheOptionsSaySo)
{
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    ASSERT_NE(dock, nullptr);
    auto *grain = dock->findChild<QPushButton *>(QStringLiteral("m_pGrainAnalogButton"));
    ASSERT_NE(grain, nullptr);
    // A reference to the live options, so the values set in the loop apply to the next load.
    auto &options = dynamic_cast<COptionsModel &>(*g_OptionSwitches).Values();
    ASSERT_TRUE(options.resetGrainEngine) << "on by default";
    options.autoSafeBox = false;
    const QString path = WriteScene(QStringLiteral("scene.png"), FIF_PNG, 0);
    // The order matters. The round with the reset leaves the grain off, so the click in the second
    // round turns it on; were it still on, the same click would turn it off.
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset);
        options.resetGrainEngine = reset;
        bool loaded = false;
        Load(path, {}, &loaded);
        ASSERT_TRUE(loaded);
        qm_test::Quietly([&] { QTest::mouseClick(grain, Qt::LeftButton); });
        ASSERT_TRUE(grain->isChecked());
        // Saved, so that the next load asks nothing.
        ASSERT_TRUE(qm_test::Quietly([&] {
            return m_Window->SaveRecoveryProject(
                QDir::current().absoluteFilePath(QStringLiteral("saved.quillmereProject")));
        }));
        Load(path, {}, &loaded);
        ASSERT_TRUE(loaded);
        // The file is the same in both rounds, so the button's state after the second load depends
        // on the option alone: off with the reset, still on without it.
        EXPECT_EQ(grain->isChecked(), !reset);
        if (grain->isChecked())
            qm_test::Quietly([&] { QTest::mouseClick(grain, Qt::LeftButton); });
    }
}

TEST_F(MainWindowLoading, OnlyWorkOnAPictureMakesTheNextLoadAskToSaveIt)
{
    // The edits below click at positions in the window and one of them asks for a visible slider,
    // so the window has to be on the screen.
    m_Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Window.get()));
    dynamic_cast<COptionsModel &>(*g_OptionSwitches).Values().autoSafeBox = true;
    ASSERT_EQ(MP_UI_GetAskSaveProject(), 1);
    QAction *save = nullptr;
    for (QAction *action : m_Window->findChildren<QAction *>())
        if (action->text() == HDRMainWindow::tr("Projekt speichern"))
            save = action;
    ASSERT_NE(save, nullptr);
    const QString path = WriteScene(QStringLiteral("scene.png"), FIF_PNG, 0);
    // The form in which the script records a box with a title: title and text joined by a bar.
    const QStringList question{HDRMainWindow::tr("Warnung") + QStringLiteral(" | ") +
                               HDRMainWindow::tr("Projekt nicht gespeichert. Speichern?")};
    bool loaded = false;
    EXPECT_EQ(Load(path, {}, &loaded), QStringList());
    ASSERT_TRUE(loaded);
    const QString title = m_Window->windowTitle();

    // Looked at only: the picture is replaced without a question, and the new one is
    // untouched as well.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(Load(path, {}, &loaded), QStringList());
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(m_Window->windowTitle(), title);

    // Looks the dock up at each use rather than keeping a pointer across the loads in between.
    const auto dock = [&] {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    };
    // Each edit is a different way to change the document. The lambdas capture by reference and
    // run within this case. An ASSERT inside one leaves just that lambda, not the case.
    const struct {
        const char *what;
        std::function<void()> edit;
    } edits[] = {
        {"a slider moved",
         [&] {
             auto *slider = dock()->findChild<HDRSlider *>(QStringLiteral("m_pGreyScaleIntensitySlider"));
             ASSERT_TRUE(slider && slider->isVisible());
             auto *groove = slider->findChild<QSlider *>();
             ASSERT_NE(groove, nullptr);
             BringIntoView(groove);
             const float before = slider->GetRelativeValue();
             // A click at three quarters of the groove's width should move the slider. The value
             // is compared afterwards, since a click without effect would make the later checks
             // meaningless.
             qm_test::Quietly(
                 [&] { qm_test::ClickInWindow(groove, QPoint(groove->width() * 3 / 4, groove->height() / 2)); });
             ASSERT_NE(slider->GetRelativeValue(), before);
         }},
        {"a preset chosen",
         [&] {
             // Takes the second preset, because a loaded picture already opens with the first.
             auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
             ASSERT_GT(presets->boxCount(), 1);
             BringIntoView(presets->boxAt(1)->previewLabel);
             qm_test::Quietly([&] { qm_test::ClickInWindow(presets->boxAt(1)->previewLabel); });
         }},
        {"a stroke of the selective painter",
         [&] {
             // Set at the end of the handler. A failed ASSERT in there only leaves the handler, so
             // the flag tells whether the stroke was really finished.
             bool painted = false;
             const auto paint = qm_test::WhenModalShows([&](QWidget *modal) {
                 ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
                 auto *canvas = modal->findChild<CSePa_Image *>(QStringLiteral("SePa_Image"));
                 ASSERT_NE(canvas, nullptr);
                 QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("PaintMode0")), Qt::LeftButton);
                 const QRect shown = canvas->GetDisplayRect();
                 // The stroke covers the middle half of the picture: at a shown width of 400 it
                 // starts 100 left of the centre and goes right in ten steps of 20.
                 const QPoint from = shown.center() - QPoint(shown.width() / 4, 0);
                 QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
                 for (int step = 1; step <= 10; ++step) {
                     const QPoint at = from + QPoint(shown.width() / 2 * step / 10, 0);
                     // Built by hand so that the move carries the held left button in its button
                     // state, by which a drag differs from mere hovering.
                     QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::NoButton,
                                      Qt::LeftButton, Qt::NoModifier);
                     QApplication::sendEvent(canvas, &move);
                 }
                 QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, from + QPoint(shown.width() / 2, 0));
                 painted = true;
                 static_cast<QDialog *>(modal)->accept();
             });
             auto *open = dock()->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton"));
             BringIntoView(open);
             // The click does not return until the painter's dialog is closed, so the stroke is
             // already made when `painted` is checked.
             qm_test::Quietly([&] { qm_test::ClickInWindow(open); });
             ASSERT_TRUE(painted);
         }},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.what);
        e.edit();
        EXPECT_TRUE(save->isEnabled());
        // "Nein" drops the edit and lets the load go on. The new picture is untouched, so the next
        // edit starts from a clean document and its question can come only from that edit.
        EXPECT_EQ(Load(path, {HDRMainWindow::tr("Nein")}, &loaded), question);
        EXPECT_TRUE(loaded);
        EXPECT_FALSE(save->isEnabled()) << "the picture loaded anew is untouched";
    }
}

} // namespace main_window_loading_test
