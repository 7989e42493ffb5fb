// A plug-in's hand-over file given to the real main window: its images become the
// document and a filter plug-in's file at start-up puts the window into filter plug-in
// mode, in which the picture keeps the host's size and an undo point keeps the way back
// to the host; a file that cannot be trusted, a filter plug-in's file sent to a running
// window and a file whose images do not load each leave the window as it was.

#include "window_fixture.h"

#include "box_script.h"
#include "modal_script.h"

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"
#include "engine/hdr/hdr_fixtures.h"

#include "model/exposure_series.h"
#include "options/options_model.h"

#include "foundation/program_state.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

namespace main_window_handover_test {

constexpr int W = 640, H = 520;

class MainWindowHandOver : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_sImport = QDir::current().absoluteFilePath(QStringLiteral("import"));
        m_sExport = QDir::current().absoluteFilePath(QStringLiteral("export"));
        QDir().mkpath(m_sImport);
        QDir().mkpath(m_sExport);
        hdr_test::Scene scene{W, H, 200};
        qm_test::writePng16(m_sImport + QStringLiteral("/first.png"), scene.render(W, H), W, H);
        qm_test::writePng16(m_sImport + QStringLiteral("/second.png"), scene.render(W, H, 0.5f), W, H);
        qm_test::writeBytes(m_sImport + QStringLiteral("/broken.png"), "no picture here");
        m_Window = Open();
    }
    void TearDown() override { m_Window.reset(); }

    // A file of the given type naming the images, the result "result.tif" in the export
    // folder; extra elements go before the images.
    QString WriteFile(const QString &pluginType, const QStringList &images, const QString &extra = QString())
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><LIF>"
                                     "<SourceApplication>Lightroom</SourceApplication><PluginType>%1</PluginType>"
                                     "<ImageCount>%2</ImageCount><ImportPath>%3</ImportPath>"
                                     "<ExportPath>%4</ExportPath><ExportImage>result.tif</ExportImage>"
                                     "<SourcePath>NA</SourcePath>%5")
                          .arg(pluginType)
                          .arg(images.size())
                          .arg(m_sImport, m_sExport, extra);
        for (qsizetype i = 0; i < images.size(); ++i)
            xml += QStringLiteral("<Image%1>%2</Image%1>").arg(i, 4, 10, QLatin1Char('0')).arg(images[i]);
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("handover %1.lif").arg(++m_iFiles));
        qm_test::writeBytes(path, (xml + QStringLiteral("</LIF>")).toUtf8());
        return path;
    }

    // Hands the text to the dispatcher as the start-up or a later message would; the
    // boxes that show are answered with "Ok" and returned. A progress display that
    // reports an error waits for its continue button, which is pressed for it.
    QStringList Dispatch(const QString &text, bool atStartUp)
    {
        qm_test::BoxScript boxes({QStringLiteral("Ok"), QStringLiteral("Ok")});
        QTimer carryOn;
        QObject::connect(&carryOn, &QTimer::timeout, [] {
            if (g_ProgressThread)
                g_ProgressThread.load()->continueClicked();
        });
        carryOn.start(20);
        testing::internal::CaptureStdout();
        m_Window->InterpretReceivedMessage(text, atStartUp);
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
        return boxes.Shown();
    }

    QString m_sImport, m_sExport;
    int m_iFiles = 0;
    qm_test::NeutralRawSettings m_Settings;
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowHandOver, FilterPluginFileAtStartUpLoadsItsImagesInFilterPluginMode)
{
    const QString file =
        WriteFile(QStringLiteral("FILTER"), {QStringLiteral("first.png"), QStringLiteral("second.png")});
    Dispatch(file, true);
    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    // The series model holds one loaded photograph: the first one handed over.
    ASSERT_EQ(series->m_Exposures.size(), 1);
    EXPECT_EQ(series->m_Exposures.first()->GetFilePath(), m_sImport + QStringLiteral("/first.png"));
    EXPECT_TRUE(m_Window->IsFilterPluginMode());
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iLIFImports")), 1);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iLIFImagesLoaded")), 2);
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("Path of Image 1: ") + m_sImport + QStringLiteral("/second.png")));

    // In filter plug-in mode no other file is taken.
    const QStringList shown = Dispatch(WriteFile(QString(), {QStringLiteral("second.png")}), false);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(m_Window->GetExposureSeries(), series);
}

TEST_F(MainWindowHandOver, AFilterPluginsPictureKeepsItsSizeAndItsWayBackAcrossAnUndoPoint)
{
    // Loading on its own would halve the pixel count.
    m_Settings.m_fScalePercent = 50.0;
    auto &options = dynamic_cast<COptionsModel &>(*g_OptionSwitches).Values();
    options.autoSafeBox = false;
    options.undoSafetyMem.value = 0.0;
    Dispatch(WriteFile(QStringLiteral("FILTER"), {QStringLiteral("first.png")}), true);
    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), QSize(W, H));

    const auto command = [&](const char *text) {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == HDRMainWindow::tr(text))
                return action;
        return static_cast<QAction *>(nullptr);
    };
    testing::internal::CaptureStdout();
    command("Undopunkt setzen")->trigger();
    command("Undopunkt holen")->trigger();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(m_Window->GetUndoLevel(), -1);
    ASSERT_TRUE(m_Window->IsFilterPluginMode());

    // The host's command still finds the host's folder and name, and the picture goes
    // back at the size it came.
    m_Window->show();
    {
        // A result shown at preview size is recalculated for the host.
        qm_test::BoxScript boxes({HDRMainWindow::tr("Ja")});
        testing::internal::CaptureStdout();
        m_Window->sendResultImageTo();
        testing::internal::GetCapturedStdout();
    }
    const qm_test::Bitmap written = qm_test::loadByContent(m_sExport + QStringLiteral("/result.tif"));
    ASSERT_TRUE(written);
    EXPECT_EQ(QSize(int(FreeImage_GetWidth(written.get())), int(FreeImage_GetHeight(written.get()))), QSize(W, H));
}

TEST_F(MainWindowHandOver, OtherPluginFilesLoadAlsoWhenDropped)
{
    Dispatch(WriteFile(QStringLiteral("EXPORT"), {QStringLiteral("second.png")}), false);
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.first()->GetFilePath(),
              m_sImport + QStringLiteral("/second.png"));
    EXPECT_FALSE(m_Window->IsFilterPluginMode());
}

TEST_F(MainWindowHandOver, WhatAHostWritesAfterItsDocumentAndHtmlNamesStillHandTheImagesOver)
{
    // The image's name reaches the file as HTML would write it.
    ASSERT_TRUE(QFile::copy(m_sImport + QStringLiteral("/first.png"), m_sImport + QString::fromUtf8("/Bär.png")));
    for (const char *tail : {"x", "<LIF><Image0000>second.png</Image0000></LIF>"}) {
        SCOPED_TRACE(tail);
        // Each file in a window of its own, which has no document to ask about.
        m_Window.reset();
        m_Window = Open();
        const QString path = WriteFile(QStringLiteral("EXPORT"), {QStringLiteral("B&amp;auml;r.png")});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(tail);
        file.close();
        const QStringList shown = Dispatch(path, false);
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
        EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.first()->GetFilePath(),
                  m_sImport + QString::fromUtf8("/Bär.png"));
    }
}

TEST_F(MainWindowHandOver, RefusedFilesAndFailedLoadsLeaveTheWindowAsItWas)
{
    const auto refusal = [](const char *text) { return HDRMainWindow::tr(text); };
    const struct {
        const char *name;
        QString text;
        bool atStartUp;
        QString shown; // the box's text, empty for none of this window's own
    } cases[] = {
        {"missing file", QDir::current().absoluteFilePath(QStringLiteral("missing.lif")), true,
         refusal("Die Übergabedatei konnte nicht gelesen werden.")},
        {"image elsewhere", WriteFile(QStringLiteral("FILTER"), {QStringLiteral("../import/first.png")}), true,
         refusal("Die Übergabedatei nennt Bilder außerhalb ihres Bildordners.")},
        {"result over the image",
         WriteFile(QStringLiteral("FILTER"), {QStringLiteral("first.png")},
                   QStringLiteral("<ExportPath>%1</ExportPath><ExportImage>first.png</ExportImage>").arg(m_sImport)),
         true, refusal("Das Ergebnis würde ein übergebenes Bild überschreiben. Die Übergabedatei wird nicht geladen.")},
        // A filter plug-in waits for its result from a window of its own.
        {"filter plug-in file sent later", WriteFile(QStringLiteral("FILTER"), {QStringLiteral("first.png")}), false,
         HDRMainWindow::tr("Bilddaten aus dem Filter-Plugin können nicht im Stand-Alone-Modus geladen werden. "
                           "Bitte schließen Sie den Stand-Alone-Modus.")},
        // The loader reports the unreadable image; no filter plug-in mode without images.
        {"unreadable image", WriteFile(QStringLiteral("FILTER"), {QStringLiteral("broken.png")}), true, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList shown = Dispatch(c.text, c.atStartUp);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        } else {
            EXPECT_EQ(shown, QStringList{c.shown + QStringLiteral(" | ")});
        }
        EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
        EXPECT_FALSE(m_Window->IsFilterPluginMode());
        EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iLIFImports")), c.shown.isEmpty() ? 1 : 0);
    }
}

// A file that names no image, or whose XML breaks before its first image, opens the series
// file dialog with what it gave before: cancelled, the window stays as it was; with images
// chosen, they load under the file's plug-in type.
TEST_F(MainWindowHandOver, AFileWithoutImagesLetsTheUserChooseThem)
{
    const QString cut = QDir::current().absoluteFilePath(QStringLiteral("cut.lif"));
    qm_test::writeBytes(cut, QStringLiteral("<LIF><PluginType>FILTER</PluginType><ExportPath>%1</ExportPath>"
                                            "<ExportImage>result.tif</ExportImage><ImportPath>%2</ImportPath>"
                                            "<Image0000>first.png</Im")
                                 .arg(m_sExport, m_sImport)
                                 .toUtf8());
    for (const QString &file : {WriteFile(QStringLiteral("FILTER"), {}), cut}) {
        SCOPED_TRACE(file.toStdString());
        for (const bool choose : {false, true}) {
            int dialogs = 0;
            qm_test::ModalScript script({[&](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                ASSERT_NE(dialog, nullptr);
                ++dialogs;
                if (!choose) {
                    dialog->reject();
                    return;
                }
                dialog->setDirectory(m_sImport);
                dialog->selectFile(QStringLiteral("first.png"));
                static_cast<QDialog *>(dialog)->accept();
            }});
            const QStringList shown = Dispatch(file, true);
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(dialogs, 1);
            if (!choose) {
                EXPECT_EQ(m_Window->GetExposureSeries(), nullptr);
                EXPECT_FALSE(m_Window->IsFilterPluginMode());
                continue;
            }
            ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
            EXPECT_EQ(m_Window->GetExposureSeries()->m_Exposures.first()->GetFilePath(),
                      m_sImport + QStringLiteral("/first.png"));
            EXPECT_TRUE(m_Window->IsFilterPluginMode());
            // The next file starts from an empty window again.
            m_Window.reset();
            m_Window = Open();
        }
    }
}

} // namespace main_window_handover_test
