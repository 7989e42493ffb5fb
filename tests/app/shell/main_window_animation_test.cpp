// The before-and-after web animation and movie, and the image stacking, run through the
// real main window's slot interface as the post-processing dock and the stacking slot
// call them, with every dialog answered as a user would.

#include "modal_script.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"

#include "files/before_after_frames.h"
#include "foundation/program_state.h"
#include "model/exposure_series.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <set>

namespace main_window_animation_test {

using qm_test::ClickButton;
using qm_test::ModalScript;

// Records what the program hands to the desktop's file handler.
class OpenedFiles : public QObject
{
    Q_OBJECT
public:
    // QDesktopServices calls the handler by the slot's name, so "open" must stay a slot and keep
    // that spelling. While this object lives, a file URL given to openUrl ends in the list and no
    // viewer is started.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler is registered for the whole process, so it has to go before this object does, or
    // a later openUrl would reach a destroyed receiver.
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList m_Paths;
public slots:
    // Stored as local paths without the URL scheme, so the tests can compare them with the paths
    // they built themselves.
    void open(const QUrl &url) { m_Paths << url.toLocalFile(); }
};

// Opens one window per test and gives it a folder "out" in the working folder. A test prepares its
// ModalScript first and then calls Invoke, because the slot blocks in its dialogs until they are
// answered.
class MainWindowAnimation : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The flag lives in a shared instance and outlasts the window, so it is cleared before the
        // window opens, and TearDown sets it to true once the window is gone.
        CProgramState::Instance()->m_bPreviewMode = false;
        m_Window = Open();
        m_sFolder = QDir::current().absoluteFilePath(QStringLiteral("out"));
        QDir().mkpath(m_sFolder);
    }
    void TearDown() override
    {
        m_Window.reset();
        CProgramState::Instance()->m_bPreviewMode = true;
    }

    void LoadPicture(int width, int height)
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0505.png"));
        qm_test::writePng16(path, qm_test::gradientImage(width, height), width, height);
        // The output of loading is captured and dropped, which keeps it out of the test log and
        // out of m_sOutput.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_Window->loadImage(path, true));
        testing::internal::GetCapturedStdout();
    }

    // Calls a slot by name through the meta-object. The direct connection runs it in this thread,
    // so the call returns only when the slot is done. The result of invokeMethod is not looked at:
    // a wrong name or argument type runs nothing and shows up as a wrong Answered() count in the
    // test.
    template <typename... Args> void Invoke(const char *slot, Args... arguments)
    {
        testing::internal::CaptureStdout();
        QMetaObject::invokeMethod(m_Window.get(), slot, Qt::DirectConnection, arguments...);
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
    }

    // As a member it is constructed before SetUp opens the window and is destroyed only after
    // TearDown has closed it.
    qm_test::NeutralRawSettings m_Settings;
    std::unique_ptr<HDRMainWindow> m_Window;
    QString m_sFolder;
    OpenedFiles m_Opened;
};

TEST_F(MainWindowAnimation, TheWebPageNamesTheFramesWrittenBesideIt)
{
    LoadPicture(900, 600);
    ModalScript script({[&](QWidget *modal) {
                            auto *dialog = qobject_cast<QFileDialog *>(modal);
                            ASSERT_TRUE(dialog);
                            dialog->setDirectory(m_sFolder);
                            // QFileDialog redeclares accept() as protected, so the call goes
                            // through QDialog, where it is public. Being virtual, it still runs
                            // the file dialog's own version.
                            static_cast<QDialog *>(dialog)->accept();
                        },
                        [](QWidget *modal) {
                            ASSERT_EQ(modal->objectName(), QStringLiteral("crop_window"));
                            modal->findChild<QAbstractButton *>(QStringLiteral("CropSaveButton"))->click();
                        }});
    Invoke("SaveWebAnimation", Q_ARG(int, 80), Q_ARG(QString, QStringLiteral("Ann")),
           Q_ARG(QString, QStringLiteral("Harbour")));
    ASSERT_EQ(script.Answered(), 2u) << script.m_Seen.join(QStringLiteral(", ")).toStdString();

    // The name of the new folder is not known beforehand, so it is found by listing. The size is
    // asserted before made[0] is read.
    const QStringList made = QDir(m_sFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^.+_html_\\d{8}_\\d{6}$")).match(made[0]).hasMatch())
        << made[0].toStdString();
    const QString output = m_sFolder + QLatin1Char('/') + made[0];
    const QString page = output + QStringLiteral("/Web.html");
    // Comparing the whole list also proves that the page was handed over exactly once and nothing
    // else was.
    EXPECT_EQ(m_Opened.m_Paths, QStringList{page});

    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(" <font size=\"6\" color=\"#cfcfcf\"> Harbour - Ann</br>\n")));
    // Every picture the page names is a frame beside it, of the picture's size; the
    // sequence has all fourteen.
    QSet<QString> named;
    const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
    for (const QRegularExpressionMatch &match : image.globalMatch(text)) {
        const QString frame = output + QLatin1Char('/') + match.captured(1);
        // A set, so a frame that the page names several times counts once.
        named << match.captured(1);
        const qm_test::Bitmap bitmap = qm_test::loadByContent(frame);
        ASSERT_TRUE(bitmap) << frame.toStdString();
        EXPECT_EQ(FreeImage_GetWidth(bitmap.get()), 900u);
        EXPECT_EQ(FreeImage_GetHeight(bitmap.get()), 600u);
    }
    // The two counts complete each other: a frame missing from the page makes the first too small,
    // a stray file beside the frames makes the second too large.
    EXPECT_EQ(named.size(), kBeforeAfterFrameCount);
    EXPECT_EQ(qm_test::folderEntries(output + QStringLiteral("/ImageSequence")).size(), kBeforeAfterFrameCount);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iWebAnimCreated")), 1);
}

TEST_F(MainWindowAnimation, TheMovieHasFourteenFramesOf800By600AndLeavesNoFrameFiles)
{
    LoadPicture(300, 200);
    // A file of the user's named like a frame stays as it was.
    QFile own(m_sUserFolder + QStringLiteral("0003.jpg"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();
    // Listed after the user's file is written and closed, so the later comparison notices both a
    // left-over frame and a lost 0003.jpg.
    const QStringList before = qm_test::folderEntries(m_sUserFolder);

    ModalScript script({[&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_TRUE(dialog);
        // The name is given without an ending, yet the movie is expected as clip.mov.
        dialog->selectFile(m_sFolder + QStringLiteral("/clip"));
        static_cast<QDialog *>(dialog)->accept();
    }});
    Invoke("SaveAnimationMovie", Q_ARG(int, 80), Q_ARG(QString, QString()), Q_ARG(QString, QStringLiteral("Harbour")));
    ASSERT_EQ(script.Answered(), 1u);
    const QString movie = m_sFolder + QStringLiteral("/clip.mov");
    EXPECT_EQ(m_Opened.m_Paths, QStringList{movie});
    EXPECT_EQ(qm_test::folderEntries(m_sUserFolder), before);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("mine"));
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iVideoCreated")), 1);

    // The skip leaves the test here, so the checks that need no outside tool come first and count
    // on every machine.
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        GTEST_SKIP() << "ffprobe is not installed";
    QProcess probe;
    // With -count_frames the stream is decoded and its frames are counted, not taken from the
    // header. The csv form without section names prints one line: width, height, frames.
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=width,height,nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                 movie});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("800,600,14"))
        << probe.readAllStandardError().toStdString();
}

TEST_F(MainWindowAnimation, StackedDarkFramesAreSavedAndLoadedAsTheirAverage)
{
    // Three dark frames of one grey each: their average is saved as 16-bit TIFF and
    // loaded as the new single image.
    constexpr int kWidth = 600, kHeight = 500;
    // The average is (1000 + 2000 + 6000) / 3 = 3000. The median would be 2000, so the values tell
    // the two apart.
    const uint16_t greys[] = {1000, 2000, 6000};
    QStringList names;
    for (int k = 0; k < 3; ++k) {
        names << QStringLiteral("DARK_%1.png").arg(k);
        qm_test::writePng16(QDir::current().absoluteFilePath(names.back()),
                            std::vector<uint16_t>(size_t(kWidth) * kHeight * 3, greys[k]), kWidth, kHeight);
    }
    QString proposed;
    ModalScript script({
        [](QWidget *modal) { ClickButton(modal, QCoreApplication::translate("CExposureSeries", "Darkframes")); },
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_TRUE(dialog);
            dialog->setDirectory(QDir::currentPath());
            // Several files are typed as quoted names with spaces between them: "DARK_0.png"
            // "DARK_1.png" "DARK_2.png". The join supplies the inner quotes, the two characters
            // around it the outer ones.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"'));
            static_cast<QDialog *>(dialog)->accept();
        },
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_TRUE(dialog);
            // Read before selectFile replaces the proposed name with the test's own.
            proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog->selectFile(m_sFolder + QStringLiteral("/master.tiff"));
            static_cast<QDialog *>(dialog)->accept();
        },
        [](QWidget *modal) { ClickButton(modal, HDRMainWindow::tr("Nein")); },
        [](QWidget *modal) { ClickButton(modal, HDRMainWindow::tr("Ja")); },
    });
    Invoke("loadAndStackImages");
    ASSERT_EQ(script.Answered(), 5u) << script.m_Seen.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(proposed, QStringLiteral("DARK_0_plus_2_") + HDRMainWindow::tr("Masterdark"));

    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_TRUE(series && series->m_pMaster);
    // The path shows that the series holds the saved file, so the pixel checks below cover writing
    // and reading back as well as averaging.
    EXPECT_EQ(series->m_pMaster->m_strFilePath, m_sFolder + QStringLiteral("/master.tiff"));
    const CExposure *master = series->m_pMaster;
    // Asserted first because the index of the last sample, 600 * 500 * 3 - 1 = 899999, is valid
    // only for this size.
    ASSERT_EQ(QSize(int(master->m_iWidth), int(master->m_iHeight)), QSize(kWidth, kHeight));
    EXPECT_EQ(master->m_pImage[0], 3000);
    EXPECT_EQ(master->m_pImage[size_t(kWidth) * kHeight * 3 - 1], 3000);
    QSettings options(m_sUserFolder + QStringLiteral("laststackingoptions.ini"), QSettings::IniFormat);
    // Read from the file after the slot has returned. A missing key would give 0 and fail.
    EXPECT_EQ(options.value(QStringLiteral("darkflatlightmode")).toInt(), 2);
}

} // namespace main_window_animation_test

#include "main_window_animation_test.moc"
