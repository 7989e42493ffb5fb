// A video turned into frames by ffmpeg and loaded as a series in the real main window:
// the warning shows until it was accepted once, every n-th frame is loaded with the last
// frame first, more frames than the series takes are named before any is read, and a
// missing or failing ffmpeg or a video without frames is said, with no frames and no
// document left behind and the frames of an earlier conversion kept.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"

#include "model/exposure_series.h"

#include "foundation/program_state.h"

#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

namespace main_window_video_test {

// Answers the boxes of one call with the captions in turn and picks the video in the
// file dialog; records each box as "text | informative text". A box beyond the
// captions is rejected.
class VideoScript
{
public:
    VideoScript(const QString &video, QStringList captions) : m_sVideo(video), m_Captions(std::move(captions)) {}
    QStringList Shown() const { return m_Shown; }

private:
    void Act(QWidget *modal)
    {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->setDirectory(QFileInfo(m_sVideo).path());
            dialog->selectFile(QFileInfo(m_sVideo).fileName());
            static_cast<QDialog *>(dialog)->accept();
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            // Another window (the image preparation): named, then closed.
            if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                m_Shown << dialog->objectName();
                dialog->reject();
            }
            return;
        }
        m_Shown << box->text() + QStringLiteral(" | ") + box->informativeText();
        const QString caption = m_Captions.isEmpty() ? QString() : m_Captions.takeFirst();
        for (QAbstractButton *button : box->buttons())
            if (button->text() == caption) {
                button->click();
                return;
            }
        box->reject();
    }

    QString m_sVideo;
    QStringList m_Captions;
    QStringList m_Shown;
    std::unique_ptr<qm_test::EachModalAction> m_Action =
        qm_test::WhenEachModalShows([this](QWidget *modal) { Act(modal); });
};

QString SeriesText(const char *text)
{
    return CExposureSeries::tr(text);
}

class MainWindowVideo : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_Window = Open();
    }
    void TearDown() override { m_Window.reset(); }

    QStringList Convert(const QString &video, const QStringList &captions)
    {
        VideoScript script(video, captions);
        qm_test::CapturedMessages messages;
        testing::internal::CaptureStdout();
        m_Window->loadVideoExposureLatitudeFromAction();
        testing::internal::GetCapturedStdout();
        return script.Shown();
    }

    const QString m_sWarning = SeriesText("Video in Bildsequenz umwandeln") + QStringLiteral(" | ") +
                               SeriesText("Video als Sequenz einladen Warnungen");
    const QString m_sPreparation = SeriesText("Bildvorbereitung anzeigen") + QStringLiteral(" | ") +
                                   SeriesText("Wollen Sie die Bildvorbeitung öffnen?");
    const QString m_sFormat = SeriesText("Bildformat wählen") + QStringLiteral(" | ") +
                              SeriesText("In welchem Bildformat möchten Sie die Bildsequenz erzeugen?");
    qm_test::NeutralRawSettings m_Settings;
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowVideo, EveryFifthFrameLoadsWithTheLastFirst)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    // Twelve frames in a folder whose name has a dot, which stays.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("clips.2020")));
    const QString video = QDir::current().absoluteFilePath(QStringLiteral("clips.2020/walk.take.mp4"));
    QProcess make;
    make.setStandardInputFile(QProcess::nullDevice());
    make.start(ffmpeg, {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=640x520:rate=10", "-frames:v", "12",
                        "-c:v", "mpeg4", "-q:v", "2", video});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    // Cancelling the warning leaves it armed; once accepted it does not show again.
    EXPECT_EQ(Convert(video, {"Abbrechen"}), QStringList{m_sWarning});
    const QStringList shown = Convert(video, {"Akzeptieren", SeriesText("ohne Bildvorbereitung"), "PNG",
                                              SeriesText("Jedes 5-te Bild"), SeriesText("Einladen")});
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0], m_sWarning);
    EXPECT_EQ(shown[1], m_sPreparation);
    EXPECT_EQ(shown[2], m_sFormat);
    EXPECT_TRUE(shown[3].startsWith(SeriesText("Bildsequenz aus Video direkt einladen?")));
    // Three frames chosen, of which the series takes one.
    EXPECT_TRUE(shown[4].contains(QStringLiteral(" 3 "))) << shown[4].toStdString();

    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("clips.2020/walk_take_mp4_png/"));
    QStringList frames;
    for (int n = 1; n <= 12; ++n)
        frames << QStringLiteral("frame_%1.png").arg(n, 5, 10, QLatin1Char('0'));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), frames);
    // Frames 1, 6 and 11 are loaded, the last first; the series holds one photograph.
    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->m_Exposures.size(), 1);
    EXPECT_EQ(series->m_Exposures.first()->GetFilePath(), folder + frames[10]);
    int width = 0, height = 0;
    ASSERT_NE(m_Window->GetMasterImage(&width, &height), nullptr);
    EXPECT_EQ(QSize(width, height), QSize(640, 520));

    EXPECT_EQ(Convert(video, {"Abbrechen"}), QStringList{m_sPreparation});
    EXPECT_EQ(Convert(video, {SeriesText("ohne Bildvorbereitung"), "Abbrechen"}),
              (QStringList{m_sPreparation, m_sFormat}));
    EXPECT_EQ(m_Window->GetExposureSeries(), series);
}

TEST_F(MainWindowVideo, MissingOrFailingConverterIsSaidAndLeavesNothing)
{
    const QString video = QDir::current().absoluteFilePath(QStringLiteral("clip.mov"));
    qm_test::writeBytes(video, "not really a video");
    const QString bin = QDir::current().absoluteFilePath(QStringLiteral("bin"));
    const QString record = QDir::current().absoluteFilePath(QStringLiteral("arguments.txt"));
    // The stand-ins record their arguments; the failing one leaves a frame behind.
    const struct {
        const char *name;
        const char *script; // empty: no ffmpeg at all
        const char *message;
    } cases[] = {
        {"missing", "",
         "Das Programm ffmpeg wurde nicht gefunden. Ohne ffmpeg können keine Videos umgewandelt werden."},
        {"failing", "printf '%s\\n' \"$@\" > '%1'; : > \"${5%/*}/frame_00001.jpg\"; exit 1",
         "Das Video konnte nicht in Bilder umgewandelt werden."},
        {"no frames", "printf '%s\\n' \"$@\" > '%1'; exit 0", "Das Video enthält keine Bilder."},
    };
    const QByteArray path = qgetenv("PATH");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bin).removeRecursively();
        QFile::remove(record);
        ASSERT_TRUE(QDir().mkpath(bin));
        if (*c.script) {
            qm_test::writeBytes(
                bin + QStringLiteral("/ffmpeg"),
                QStringLiteral("#!/bin/sh\n%1\n").arg(QString::fromUtf8(c.script)).arg(record).toUtf8());
            QFile::setPermissions(bin + QStringLiteral("/ffmpeg"), QFile::ReadOwner | QFile::ExeOwner);
        }
        qputenv("PATH", bin.toLocal8Bit());
        // The warning shows until the first call accepts it.
        const QString without = SeriesText("ohne Bildvorbereitung");
        const QStringList shown = Convert(video, &c == cases ? QStringList{"Akzeptieren", without, "JPG", "Ok"}
                                                             : QStringList{without, "JPG", "Ok"});
        qputenv("PATH", path);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), HDRMainWindow::tr(c.message) + QStringLiteral(" | "));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("clip_mov_jpg"))) << "no frames left behind";
        EXPECT_EQ(QDir::current().entryList({QStringLiteral(".clip*")}, QDir::AllEntries | QDir::Hidden), QStringList())
            << "no conversion folder left behind";
        EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
        if (*c.script) {
            QFile arguments(record);
            ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
            const QStringList given =
                QString::fromUtf8(arguments.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_EQ(given.size(), 5);
            EXPECT_EQ(given.mid(0, 4), (QStringList{"-i", video, "-q:v", "2"}));
            // ffmpeg writes into a folder of its own beside the video.
            const QFileInfo pattern(given[4]);
            EXPECT_EQ(pattern.fileName(), QStringLiteral("frame_%05d.jpg"));
            EXPECT_EQ(QFileInfo(pattern.path()).path(), QDir::currentPath());
        }
    }
}

TEST_F(MainWindowVideo, EarlierFramesGiveWayOnlyToNewOnes)
{
    const QString video = QDir::current().absoluteFilePath(QStringLiteral("clip.mov"));
    qm_test::writeBytes(video, "a video for the stand-in");
    const QString picture = QDir::current().absoluteFilePath(QStringLiteral("picture.png"));
    qm_test::writePng16(picture, std::vector<uint16_t>(size_t(640) * 520 * 3, 30000), 640, 520);
    const QString bin = QDir::current().absoluteFilePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // A stand-in that writes the picture as the given frames and ends with the code.
    const auto converter = [&](const char *frames, int code) {
        qm_test::writeBytes(
            bin + QStringLiteral("/ffmpeg"),
            QStringLiteral("#!/bin/sh\nfor n in %1; do /bin/cp '%2' \"${5%/*}/frame_0000$n.png\"; done\n"
                           "exit %3\n")
                .arg(QString::fromLatin1(frames), picture)
                .arg(code)
                .toUtf8());
        QFile::setPermissions(bin + QStringLiteral("/ffmpeg"), QFile::ReadOwner | QFile::ExeOwner);
    };
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("clip_mov_png/"));
    const auto folderFiles = [&] { return QDir(folder).entryList(QDir::Files, QDir::Name); };
    const QString without = SeriesText("ohne Bildvorbereitung");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit());

    // Three frames: the series takes one, which is said before any is read.
    converter("1 2 3", 0);
    QStringList shown =
        Convert(video, {"Akzeptieren", without, "PNG", SeriesText("Jedes Bild"), SeriesText("Einladen")});
    ASSERT_EQ(shown.size(), 5) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[4].startsWith(SeriesText("Mehr Bilder als die Bildserie aufnimmt"))) << shown[4].toStdString();
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.first()->GetFilePath(), folder + "frame_00003.png");
    qm_test::writeBytes(folder + QStringLiteral("notes.txt"), "the user's own file");
    const QStringList three = {"frame_00001.png", "frame_00002.png", "frame_00003.png", "notes.txt"};
    ASSERT_EQ(folderFiles(), three);

    // A conversion that fails keeps the earlier frames; one that writes frames replaces
    // them, and the user's own file stays.
    converter("1", 1);
    shown = Convert(video, {without, "PNG", "Ok"});
    EXPECT_EQ(shown.last(),
              HDRMainWindow::tr("Das Video konnte nicht in Bilder umgewandelt werden.") + QStringLiteral(" | "));
    EXPECT_EQ(folderFiles(), three);
    converter("", 0);
    shown = Convert(video, {without, "PNG", "Ok"});
    EXPECT_EQ(shown.last(), HDRMainWindow::tr("Das Video enthält keine Bilder.") + QStringLiteral(" | "));
    EXPECT_EQ(folderFiles(), three);
    converter("1", 0);
    shown = Convert(
        video, {SeriesText("mit Bildvorbereitung"), "PNG", SeriesText("Jedes Bild"), HDRMainWindow::tr("Nein")});
    qputenv("PATH", path);
    ASSERT_GE(shown.size(), 3);
    // The image preparation opens before the format is asked for.
    EXPECT_EQ(shown[1], QStringLiteral("raw_development_window"));
    EXPECT_EQ(shown[2], m_sFormat);
    EXPECT_EQ(folderFiles(), (QStringList{"frame_00001.png", "notes.txt"}));
    EXPECT_EQ(QDir::current().entryList({QStringLiteral(".clip*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.first()->GetFilePath(), folder + "frame_00001.png");
}

} // namespace main_window_video_test
