// The batch window in the real main window, driven as a user would: a folder of small
// images is listed, processed with a preset into a target folder, cancelled, and browsed;
// a run says in its summary and its log what it wrote and what it could not, and why.

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"
#include "app/shell/modal_script.h"
#include "app/shell/window_fixture.h"
#include "batch_test_support.h"
#include "support/window_input.h"

#include "batch/batch_exposure_widget.h"
#include "batch/batch_window.h"
#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/dock_widgets.h"
#include "foundation/main_window_hooks.h"
#include "foundation/progress_service.h"
#include "hdr/operator_dock.h"
#include "model/exposure_series.h"
#include "raw/development/raw_development_window.h"

#include <FreeImage.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace batch_window_test
{

using qm_test::CBatchDriver;
using qm_test::CContinueClicker;
using qm_test::WaitFor;
using qm_test::WriteBatchPicture;

QString BT(const char *text)
{
    return HDRBatchWindow::tr(text);
}

// The texts of a run's reports and summary.
QString RT(const char *text)
{
    return QCoreApplication::translate("HDRBatchProcessThread", text);
}

// The causes a load names for a file that gave no picture.
QString LoadTr(const char *text)
{
    return QCoreApplication::translate("CLoadThread", text);
}

QString LogFileText()
{
    return QString::fromUtf8(qm_test::FileBytes(HDRBatchWindow::LogFilePath()));
}

class MainWindowBatchRun : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MP_UI_SetAskSaveProject(0);
        m_Window = Open();
        m_Batch = m_Window->BatchWindow();
        m_Shots = QDir::current().absoluteFilePath(QStringLiteral("shots"));
        m_Out = QDir::current().absoluteFilePath(QStringLiteral("out"));
        // The tests of a process share one working folder.
        QDir(m_Shots).removeRecursively();
        QDir(m_Out).removeRecursively();
        QDir().mkpath(m_Out);
    }
    void TearDown() override
    {
        m_Window.reset();
        MP_UI_SetAskSaveProject(1);
    }

    template <class T> T *Child(const char *name) const { return m_Batch->findChild<T *>(QLatin1String(name)); }

    QStringList VisibleTitles() const
    {
        QStringList titles;
        for (HDRBatchExposureWidget *widget : m_Batch->m_SeriesWidgets)
            if (!widget->isHidden())
                titles << widget->title();
        titles.sort();
        return titles;
    }

    // Puts the folder into the source field (as pasted) and waits for the list.
    void ChooseSource(const QString &folder, const QString &doneStatus)
    {
        Child<QLineEdit>("batch_source")->setText(folder);
        ASSERT_TRUE(WaitFor([&] { return Child<QLabel>("batch_status")->text().startsWith(doneStatus); }))
            << Child<QLabel>("batch_status")->text().toStdString();
    }

    // Target, a preset, start; waits until the run has ended.
    void RunBatch(const std::function<void()> &whileRunning = {})
    {
        Child<QLineEdit>("batch_target")->setText(m_Out);
        auto *presets = Child<GUI::CComboBox>("batch_preset");
        ASSERT_GT(presets->count(), 0);
        presets->setCurrentIndex(presets->count() > 1 ? 1 : 0);
        QTest::mouseClick(Child<QPushButton>("batch_start"), Qt::LeftButton);
        // The new preset's previews come first; the run starts when they are done.
        ASSERT_TRUE(m_Batch->m_bStartRequested);
        if (whileRunning)
            whileRunning();
        // The end of a run resets the window.
        ASSERT_TRUE(WaitFor([&] { return !m_Batch->m_bStartRequested && !m_Batch->IsProcessing(); }));
    }

    // The captured output, shown when something failed meanwhile (failures inside the
    // walk are printed there too).
    void ReleaseLog()
    {
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(log.c_str(), stdout);
    }

    QStringList OutputNames() const { return QDir(m_Out).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<HDRMainWindow> m_Window;
    HDRBatchWindow *m_Batch = nullptr;
    QString m_Shots;
    QString m_Out;
};

TEST_F(MainWindowBatchRun, ListsAFolderProcessesItWithAPresetAndBrowsesIt)
{
    ASSERT_NE(m_Batch, nullptr);
    WriteBatchPicture(m_Shots + QStringLiteral("/IMG_1.jpg"), FIF_JPEG, 1);
    WriteBatchPicture(m_Shots + QStringLiteral("/IMG_2.tif"), FIF_TIFF, 2);
    WriteBatchPicture(m_Shots + QStringLiteral("/sub/IMG_3.jpg"), FIF_JPEG, 3);
    qm_test::writeBytes(m_Shots + QStringLiteral("/bad.jpg"), "not a picture");
    // A name so long that its result's name ("_jpg" and the ending added) is more than the
    // file system takes: the writer fails on this one alone.
    const QString longName = QString(251, QLatin1Char('L')) + QStringLiteral(".jpg");
    WriteBatchPicture(m_Shots + QLatin1Char('/') + longName, FIF_JPEG, 4);
    // A result of an earlier run under the name the first series will want.
    qm_test::writeBytes(m_Out + QStringLiteral("/IMG_1_jpg.jpg"), "earlier result");
    const auto inputs = qm_test::FolderSnapshot(m_Shots);

    QStringList titles;
    QString status;
    QString summary;
    CContinueClicker prompts;
    CBatchDriver script(m_Batch, [&] {
        ChooseSource(m_Shots, BT("Bilder anpassen oder Berechnung starten"));
        titles = VisibleTitles();
        status = Child<QLabel>("batch_status")->text();
        RunBatch();
        // The window keeps the summary, and the folders, until the next start.
        EXPECT_TRUE(Child<QWidget>("batch_summary")->isVisible());
        EXPECT_EQ(Child<QLineEdit>("batch_target")->text(), m_Out);
        summary = m_Batch->SummaryText();
        // Another folder pasted into the source field: the summary of the run over the old
        // list goes with that list.
        auto *source = Child<QLineEdit>("batch_source");
        QApplication::clipboard()->setText(m_Out);
        qm_test::ClickInWindow(source);
        qm_test::KeyInWindow(source, Qt::Key_A, Qt::ControlModifier);
        qm_test::KeyInWindow(source, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(source->text(), m_Out);
        EXPECT_FALSE(Child<QWidget>("batch_summary")->isVisible());
        QTest::mouseClick(Child<QPushButton>("batch_cancel"), Qt::LeftButton);
    });
    testing::internal::CaptureStdout();
    QMetaObject::invokeMethod(m_Window.get(), "batchProcessing", Qt::DirectConnection);
    ReleaseLog();
    ASSERT_EQ(script.m_iWalks, 1);

    // The file that is no picture is no series and is named; the sub-folder is not read.
    EXPECT_EQ(titles, (QStringList{"IMG_1_jpg", "IMG_2_tif", QString(251, QLatin1Char('L')) + QStringLiteral("_jpg")}));
    EXPECT_TRUE(status.contains(QLatin1String("bad.jpg"))) << status.toStdString();
    // One result per series that could be written, the earlier result kept, the inputs
    // untouched.
    EXPECT_EQ(OutputNames(), (QStringList{"IMG_1_jpg.jpg", "IMG_1_jpg_0.jpg", "IMG_2_tif.jpg"}));
    // The series whose file could not be written is named with the reason, and the
    // writer's own error reached the progress log, which waited for the user.
    for (const QString &line :
         {RT("Stapelverarbeitung mit Fehlern beendet"),
          RT("%1 geschrieben").arg(2) + QStringLiteral(", ") + RT("%1 fehlgeschlagen").arg(1) + QStringLiteral(", ") +
              RT("%1 übersprungen (nicht lesbar)").arg(1) + QStringLiteral(", ") +
              RT("%1 übersprungen (beschädigt)").arg(0),
          RT("Fehlgeschlagen: %1 - %2").arg(longName, RT("Die Datei konnte nicht geschrieben werden.")),
          RT("Nicht lesbar: %1 - %2")
              .arg(QStringLiteral("bad.jpg"),
                   BT("Die Bilddatei konnte nicht gelesen werden.") + QLatin1Char(' ') + LoadTr("Datei ist kein Bild")),
          RT("Geschriebene Dateien: %1").arg(QStringLiteral("IMG_1_jpg_0.jpg, IMG_2_tif.jpg"))})
        EXPECT_TRUE(summary.split(QLatin1Char('\n')).contains(line)) << line.toStdString() << "\n"
                                                                     << summary.toStdString();
    ASSERT_EQ(prompts.m_Logs.size(), 1);
    EXPECT_TRUE(prompts.m_Logs[0].contains(QCoreApplication::translate("HDRMainWindow", "Dateifehler:")))
        << prompts.m_Logs[0].toStdString();
    EXPECT_TRUE(LogFileText().contains(summary)) << LogFileText().toStdString();
    EXPECT_EQ(qm_test::FileBytes(m_Out + QStringLiteral("/IMG_1_jpg.jpg")), QByteArray("earlier result"));
    for (const char *name : {"IMG_1_jpg_0.jpg", "IMG_2_tif.jpg"}) {
        qm_test::Bitmap result = qm_test::loadByContent(m_Out + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(FreeImage_GetWidth(result.get()), 500u);
        EXPECT_EQ(FreeImage_GetHeight(result.get()), 500u);
    }
    EXPECT_EQ(qm_test::FolderSnapshot(m_Shots), inputs);
    // The engine's batch state is put back when the window is left.
    EXPECT_EQ(MP_UI_GetBatchMode(), 0);

    // The browser, with sub-folders: a double click on a preview opens that picture.
    CBatchDriver browse(m_Batch, [&] {
        EXPECT_FALSE(Child<QPushButton>("batch_start")->isVisible());
        Child<QCheckBox>("batch_recursive")->setChecked(true);
        ChooseSource(m_Shots, BT("Bildersuche abgeschlossen"));
        EXPECT_EQ(VisibleTitles(), (QStringList{"IMG_1_jpg", "IMG_2_tif", "IMG_3_jpg", titles.last()}));
        for (HDRBatchExposureWidget *widget : m_Batch->m_SeriesWidgets)
            if (widget->title() == QLatin1String("IMG_3_jpg"))
                QTest::mouseDClick(widget->PreviewLabel(), Qt::LeftButton);
        // The window closes itself a moment later.
        EXPECT_TRUE(WaitFor([&] { return !m_Batch->isVisible(); }, 5000));
    });
    testing::internal::CaptureStdout();
    QMetaObject::invokeMethod(m_Window.get(), "exposureSeriesBrowse", Qt::DirectConnection);
    ReleaseLog();
    ASSERT_EQ(browse.m_iWalks, 1);
    const CExposureSeries *document = m_Window->GetExposureSeries();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->m_pMaster, nullptr);
    EXPECT_EQ(document->m_pMaster->m_strFilePath, m_Shots + QStringLiteral("/sub/IMG_3.jpg"));
}

TEST_F(MainWindowBatchRun, ACancelKeepsTheFinishedResultsAndStopsBeforeTheNext)
{
    for (int i = 1; i <= 3; ++i)
        WriteBatchPicture(m_Shots + QStringLiteral("/IMG_%1.jpg").arg(i), FIF_JPEG, i);
    int finishedAtCancel = -1;
    QString summary;
    CBatchDriver script(m_Batch, [&] {
        ChooseSource(m_Shots, BT("Bilder anpassen oder Berechnung starten"));
        RunBatch([&] {
            // Stop as soon as the first result stands, with the progress
            // window's stop button where it shows.
            ASSERT_TRUE(WaitFor([&] { return !OutputNames().isEmpty(); }));
            finishedAtCancel = int(OutputNames().size());
            HDRProgressWindow *progress = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<HDRProgressWindow *>(widget))
                    progress = window;
            if (progress && progress->StopButton() && progress->StopButton()->isVisible())
                progress->StopButton()->click();
            else
                m_Batch->progressCancelRequested();
        });
        summary = m_Batch->SummaryText();
        QTest::mouseClick(Child<QPushButton>("batch_cancel"), Qt::LeftButton);
    });
    testing::internal::CaptureStdout();
    QMetaObject::invokeMethod(m_Window.get(), "batchProcessing", Qt::DirectConnection);
    ReleaseLog();
    ASSERT_EQ(script.m_iWalks, 1);
    // The series being worked on when the cancel came is finished and kept; the rest of
    // the list is not touched. The list runs from its last entry.
    const QStringList outputs = OutputNames();
    EXPECT_GE(outputs.size(), finishedAtCancel);
    EXPECT_GE(outputs.size(), 1);
    EXPECT_LT(outputs.size(), 3);
    for (const QString &name : outputs)
        EXPECT_TRUE(qm_test::loadByContent(m_Out + QLatin1Char('/') + name)) << name.toStdString();
    // The summary says the run was cancelled and how much it left.
    EXPECT_TRUE(summary.startsWith(RT("Stapelverarbeitung abgebrochen") + QLatin1Char('\n'))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(RT("%1 nicht bearbeitet").arg(3 - outputs.size()))) << summary.toStdString();
}

TEST_F(MainWindowBatchRun, TheFusionTakesTheChosenMethodSavesFloatFilesAndPassesOverFilesGoneOrCutBeforeTheirTurn)
{
    for (int i = 1; i <= 3; ++i)
        WriteBatchPicture(m_Shots + QStringLiteral("/IMG_%1.jpg").arg(i), FIF_JPEG, i);
    ASSERT_NE(g_InfoDock, nullptr);
    const QString infoBefore = g_InfoDock->TextBrowser()->toPlainText();
    HDROperatorDockWidget *operators = m_Batch->m_pOperatorDock;
    ASSERT_NE(operators, nullptr);
    const QString kernelBefore = operators->GetCurrentKernel();
    QString gone;
    QString cut;
    QString format;
    bool presetShown = true;
    QString method;
    QString kernel;
    QStringList previewKernels;
    QString summary;
    CContinueClicker prompts;
    CBatchDriver script(m_Batch, [&] {
        format = Child<GUI::CComboBox>("batch_format")->currentText();
        presetShown = Child<GUI::CComboBox>("batch_preset")->isVisible();

        // The window explains itself in its info panel; the RAW development window
        // opens from its button and, closed again, leaves that as it was, with the
        // panel following the info switch the user changed there.
        const QString batchInfo = QTextDocumentFragment::fromHtml(BT("HDRBatchWindow Infotext velquin")).toPlainText();
        EXPECT_TRUE(m_Batch->InfoPanel()->toPlainText().contains(batchInfo));
        QTest::mouseClick(Child<QPushButton>("batch_raw_development"), Qt::LeftButton);
        auto *raw = m_Window->findChild<HDRRAWDevelopmentWindow *>(QStringLiteral("raw_development_window"));
        ASSERT_NE(raw, nullptr);
        ASSERT_TRUE(WaitFor([&] { return raw->isVisible(); }, 5000));
        EXPECT_TRUE(m_Batch->isVisible());
        raw->HelpButton()->click();
        QTest::mouseClick(raw->findChild<QPushButton *>(QStringLiteral("m_pContinueButton")), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !raw->isVisible(); }, 5000));
        ASSERT_TRUE(m_Batch->isVisible());
        const bool infoOn = g_MainWindowHooks->InfoAction()->isChecked();
        EXPECT_EQ(m_Batch->InfoPanel()->isVisible(), infoOn);
        EXPECT_EQ(m_Batch->HelpButton()->isChecked(), infoOn);
        EXPECT_FALSE(g_InfoDock->isVisible());

        ChooseSource(m_Shots, BT("Bilder anpassen oder Berechnung starten"));
        // The hidden method choice mirrors the operator dock's; a choice there goes to
        // the dock and the previews are fused again with it.
        auto *methods = Child<GUI::CComboBox>("batch_hdr_method");
        ASSERT_EQ(methods->count(), operators->MethodNames().size());
        EXPECT_EQ(methods->currentText(), operators->CurrentMethodName());
        methods->setCurrentIndex(methods->count() - 1);
        method = methods->currentText();
        kernel = operators->GetCurrentKernel();
        ASSERT_TRUE(WaitFor([&] {
            return Child<QLabel>("batch_status")->text().startsWith(BT("Bilder anpassen oder Berechnung starten"));
        }));
        for (HDRBatchExposureWidget *widget : m_Batch->m_SeriesWidgets)
            previewKernels << (widget->m_pSeries ? widget->m_pSeries->m_sOperatorName : QString());

        // The run starts with the last entry of the list: its file goes away first; the
        // first entry's file is cut short meanwhile.
        ASSERT_EQ(m_Batch->m_SeriesWidgets.size(), 3);
        const auto fileOf = [](const HDRBatchExposureWidget *widget) {
            return widget->title().replace(QLatin1String("_jpg"), QLatin1String(".jpg"));
        };
        gone = fileOf(m_Batch->m_SeriesWidgets.last());
        cut = fileOf(m_Batch->m_SeriesWidgets.first());
        ASSERT_TRUE(QFile::remove(m_Shots + QLatin1Char('/') + gone));
        qm_test::CutShort(m_Shots + QLatin1Char('/') + cut, 0.5);
        RunBatch();
        summary = m_Batch->SummaryText();
    });
    testing::internal::CaptureStdout();
    QMetaObject::invokeMethod(m_Window.get(), "batchProcessingHDR32", Qt::DirectConnection);
    ReleaseLog();
    ASSERT_EQ(script.m_iWalks, 1);
    // The info dock has its own text back.
    EXPECT_EQ(g_InfoDock->TextBrowser()->toPlainText(), infoBefore);
    // Radiance RGBE first, and no preset in the fusion.
    EXPECT_EQ(format, BT("Radiance RGBE (*.hdr)"));
    EXPECT_FALSE(presetShown);
    // The chosen method is the dock's, the previews were fused with it, and so was the run.
    EXPECT_EQ(operators->CurrentMethodName(), method);
    EXPECT_EQ(operators->GetCurrentKernel(), kernel);
    EXPECT_NE(kernel, kernelBefore);
    EXPECT_EQ(previewKernels, QStringList(3, kernel));
    EXPECT_TRUE(LogFileText().contains(BT("HDR-Methode:") + QLatin1Char(' ') + method + QLatin1Char('\n')));
    QString kept;
    for (const char *name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"})
        if (gone != QLatin1String(name) && cut != QLatin1String(name))
            kept = QString::fromLatin1(name).replace(QLatin1String(".jpg"), QLatin1String("_jpg.hdr"));
    ASSERT_EQ(OutputNames(), QStringList{kept});
    qm_test::Bitmap result = qm_test::loadByContent(m_Out + QLatin1Char('/') + kept);
    ASSERT_TRUE(result);
    EXPECT_EQ(FreeImage_GetImageType(result.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(result.get()), 500u);
    // The file gone is skipped as unreadable, the one cut short as damaged: neither is
    // reported done, and no picture is made of what was left of the cut one.
    EXPECT_TRUE(summary.startsWith(RT("Stapelverarbeitung abgeschlossen") + QLatin1Char('\n') +
                                   RT("%1 geschrieben").arg(1) + QStringLiteral(", ") + RT("%1 fehlgeschlagen").arg(0) +
                                   QStringLiteral(", ") + RT("%1 übersprungen (nicht lesbar)").arg(1) +
                                   QStringLiteral(", ") + RT("%1 übersprungen (beschädigt)").arg(1) +
                                   QLatin1Char('\n')))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(RT("Nicht lesbar: %1 - ").arg(gone))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(RT("Beschädigt: %1 - ").arg(cut) + QStringLiteral("Premature end of JPEG file")))
        << summary.toStdString();
    // The progress log said so too, and waited for the user over the loader's error.
    ASSERT_EQ(prompts.m_Logs.size(), 1);
    EXPECT_TRUE(prompts.m_Logs[0].contains(QStringLiteral("1/3 ") + RT("übersprungen") + QStringLiteral(": ") + gone))
        << prompts.m_Logs[0].toStdString();
    EXPECT_EQ(prompts.m_Logs[0].count(QStringLiteral("/3 ") + RT("abgeschlossen")), 1)
        << prompts.m_Logs[0].toStdString();
}

TEST_F(MainWindowBatchRun, ARunNamesWhatItWroteAndWhatItCouldNotInTheWindowAndItsLog)
{
    // Two JPEGs and two 16-bit TIFFs that read whole; a JPEG cut short, which the image
    // library reads in part (its lower half missing), and a TIFF cut short, whose header
    // claims more than the file holds, so that it is not read at all; a PNG whose header
    // claims a picture larger than any that is loaded; an empty file and a text under a
    // picture's name. A text file is no candidate at all.
    WriteBatchPicture(m_Shots + QStringLiteral("/IMG_1.jpg"), FIF_JPEG, 1);
    WriteBatchPicture(m_Shots + QStringLiteral("/IMG_2.jpg"), FIF_JPEG, 2);
    qm_test::WriteBatchPicture16(m_Shots + QStringLiteral("/IMG_3.tif"), 3);
    qm_test::WriteBatchPicture16(m_Shots + QStringLiteral("/IMG_4.tif"), 4);
    WriteBatchPicture(m_Shots + QStringLiteral("/cut.jpg"), FIF_JPEG, 5);
    qm_test::CutShort(m_Shots + QStringLiteral("/cut.jpg"), 0.5);
    qm_test::WriteBatchPicture16(m_Shots + QStringLiteral("/cut.tif"), 6);
    qm_test::CutShort(m_Shots + QStringLiteral("/cut.tif"), 0.6);
    qm_test::writeBytes(m_Shots + QStringLiteral("/vast.png"),
                        QByteArray("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x75\x30\0\0\x75\x30\x08\x02\0\0\0", 29) +
                            QByteArray(64, '\0'));
    qm_test::writeBytes(m_Shots + QStringLiteral("/empty.jpg"), QByteArray());
    qm_test::writeBytes(m_Shots + QStringLiteral("/notes.jpg"), "not a picture");
    qm_test::writeBytes(m_Shots + QStringLiteral("/notes.txt"), "not a candidate");
    const auto inputs = qm_test::FolderSnapshot(m_Shots);
    const QString moved = m_Out + QStringLiteral("_moved");
    QDir(moved).removeRecursively();

    QStringList titles;
    QString status, statusTip;
    QString summary;
    CContinueClicker prompts;
    CBatchDriver script(m_Batch, [&] {
        ChooseSource(m_Shots, BT("Bilder anpassen oder Berechnung starten"));
        titles = VisibleTitles();
        status = Child<QLabel>("batch_status")->text();
        statusTip = Child<QLabel>("batch_status")->toolTip();
        Child<GUI::CComboBox>("batch_format")->setCurrentIndex(2); // "TIFF 16-Bit (*.tiff)"
        Child<QLineEdit>("batch_target")->setText(m_Out);
        QTest::mouseClick(Child<QPushButton>("batch_start"), Qt::LeftButton);
        // The previews are done: the run has begun, and no series has been worked on yet.
        ASSERT_TRUE(m_Batch->IsProcessing());
        // Once the first result stands, the target folder goes away; the run goes on.
        QObject::connect(m_Batch->m_pProcessThread, &HDRBatchProcessThread::removeBatchExposure, m_Batch, [&] {
            if (!QDir(moved).exists() && !QDir(m_Out).entryList(QDir::Files).isEmpty()) {
                ASSERT_TRUE(QDir().rename(m_Out, moved));
            }
        });
        ASSERT_TRUE(WaitFor([&] { return !m_Batch->IsProcessing(); }));
        EXPECT_TRUE(Child<QPushButton>("batch_start")->isEnabled());
        summary = m_Batch->SummaryText();
        QTest::mouseClick(Child<QPushButton>("batch_cancel"), Qt::LeftButton);
    });
    testing::internal::CaptureStdout();
    QMetaObject::invokeMethod(m_Window.get(), "batchProcessing", Qt::DirectConnection);
    ReleaseLog();
    ASSERT_EQ(script.m_iWalks, 1);

    // Only whole pictures are series; the scan names the others.
    EXPECT_EQ(titles, (QStringList{"IMG_1_jpg", "IMG_2_jpg", "IMG_3_tif", "IMG_4_tif"}));
    // The status names the first few of the files that could not be read, its tool tip
    // each of them.
    EXPECT_TRUE(status.contains(QStringLiteral("... (4)"))) << status.toStdString();
    for (const char *name : {"cut.jpg", "cut.tif", "vast.png", "empty.jpg", "notes.jpg"})
        EXPECT_TRUE(statusTip.contains(QLatin1String(name) + QStringLiteral(": ")))
            << name << " in " << statusTip.toStdString();
    EXPECT_TRUE(status.contains(BT("Beschädigt: %1").arg(QStringLiteral("cut.jpg")))) << status.toStdString();
    EXPECT_FALSE(status.contains(QLatin1String("notes.txt")));

    // One result stands, a 16-bit TIFF of the source's size with the source's detail (no
    // flat grey); nothing was written after the target went, nor into a new one.
    EXPECT_FALSE(QDir(m_Out).exists());
    const QStringList results = QDir(moved).entryList(QDir::Files);
    ASSERT_EQ(results.size(), 1);
    qm_test::Bitmap result = qm_test::loadByContent(moved + QLatin1Char('/') + results[0]);
    ASSERT_TRUE(result);
    EXPECT_EQ(FreeImage_GetImageType(result.get()), FIT_RGB16);
    EXPECT_EQ(FreeImage_GetWidth(result.get()), 500u);
    EXPECT_NE(qm_test::bitmapChannel(result.get(), 10, 10, 0), qm_test::bitmapChannel(result.get(), 490, 250, 0));
    EXPECT_EQ(qm_test::FolderSnapshot(m_Shots), inputs);

    // The summary counts and names it all, and the log file holds the same.
    const QString folderGone = RT("Der Zielordner existiert nicht mehr.");
    EXPECT_TRUE(summary.startsWith(RT("Stapelverarbeitung mit Fehlern beendet") + QLatin1Char('\n') +
                                   RT("%1 geschrieben").arg(1) + QStringLiteral(", ") + RT("%1 fehlgeschlagen").arg(3) +
                                   QStringLiteral(", ") + RT("%1 übersprungen (nicht lesbar)").arg(4) +
                                   QStringLiteral(", ") + RT("%1 übersprungen (beschädigt)").arg(1) +
                                   QLatin1Char('\n')))
        << summary.toStdString();
    EXPECT_EQ(summary.count(folderGone), 3) << summary.toStdString();
    EXPECT_TRUE(summary.contains(RT("Beschädigt: %1 - ").arg(QStringLiteral("cut.jpg")) +
                                 QStringLiteral("Premature end of JPEG file")))
        << summary.toStdString();
    // Each file that gave no picture with the cause a load into the main window names, in
    // the summary and in the progress log.
    const QString unread = BT("Die Bilddatei konnte nicht gelesen werden.") + QLatin1Char(' ');
    const struct {
        const char *name;
        QString cause; // for the TIFF its start: the decoder's words follow
    } refused[] = {
        {"cut.tif", LoadTr("Die Datei ist beschädigt: %1").arg(QString())},
        {"vast.png", LoadTr("Die Datei enthält ein Bild von %1 × %2 Pixeln; geladen werden höchstens %3 Pixel.")
                         .arg(30000)
                         .arg(30000)
                         .arg(715827881)},
        {"empty.jpg", LoadTr("Die Datei ist leer.")},
        {"notes.jpg", LoadTr("Datei ist kein Bild")},
    };
    for (const auto &r : refused) {
        const QString line = RT("Nicht lesbar: %1 - ").arg(QLatin1String(r.name)) + unread + r.cause;
        EXPECT_TRUE(summary.contains(line)) << line.toStdString() << "\n" << summary.toStdString();
        const QString named = QLatin1String(r.name) + QStringLiteral(": ") + unread + r.cause;
        EXPECT_TRUE(prompts.m_Logs.value(0).contains(named)) << r.name;
        EXPECT_TRUE(statusTip.contains(named)) << statusTip.toStdString();
    }
    EXPECT_TRUE(summary.endsWith(RT("Geschriebene Dateien: %1").arg(results[0]))) << summary.toStdString();
    const QString log = LogFileText();
    EXPECT_TRUE(log.contains(BT("Zielformat:") + QLatin1Char(' ') + BT("TIFF 16-Bit (*.tiff)")));
    EXPECT_TRUE(log.endsWith(summary + QLatin1Char('\n'))) << log.toStdString();

    // The progress log waited for the user, and said of the failed series that they
    // failed, never that they were done.
    ASSERT_EQ(prompts.m_Logs.size(), 1);
    const QString progress = prompts.m_Logs[0];
    EXPECT_EQ(progress.count(RT("abgeschlossen")), 1) << progress.toStdString();
    EXPECT_EQ(progress.count(RT("fehlgeschlagen") + QStringLiteral(": ")), 3) << progress.toStdString();
}

TEST_F(MainWindowBatchRun, AStatusThatNamesManyFilesGoesOnInAFurtherLineInsteadOfBeingCut)
{
    WriteBatchPicture(m_Shots + QStringLiteral("/IMG_1.jpg"), FIF_JPEG, 1);
    const QString damaged = QStringLiteral("a_picture_whose_end_was_lost_on_the_way.jpg");
    WriteBatchPicture(m_Shots + QLatin1Char('/') + damaged, FIF_JPEG, 2);
    qm_test::CutShort(m_Shots + QLatin1Char('/') + damaged, 0.5);
    for (const char *name : {"an_empty_file_with_a_long_name.jpg", "another_empty_file_with_a_long_name.jpg"})
        qm_test::writeBytes(m_Shots + QLatin1Char('/') + QLatin1String(name), QByteArray());

    QString status;
    QRect label, window, needed;
    int lineSpacing = 0;
    CBatchDriver script(m_Batch, [&] {
        // The folder typed into the source field, ended with Return.
        auto *source = Child<QLineEdit>("batch_source");
        qm_test::ClickInWindow(source);
        qm_test::TypeInWindow(source, m_Shots);
        qm_test::KeyInWindow(source, Qt::Key_Return);
        auto *shown = Child<QLabel>("batch_status");
        ASSERT_TRUE(WaitFor([&] { return shown->text().startsWith(BT("Bilder anpassen oder Berechnung starten")); }))
            << shown->text().toStdString();
        QCoreApplication::processEvents();
        status = shown->text();
        label = QRect(shown->mapTo(m_Batch, shown->contentsRect().topLeft()), shown->contentsRect().size());
        window = m_Batch->rect();
        needed = shown->fontMetrics().boundingRect(QRect(0, 0, label.width(), 100000), Qt::TextWordWrap, status);
        lineSpacing = shown->fontMetrics().lineSpacing();
    });
    testing::internal::CaptureStdout();
    QMetaObject::invokeMethod(m_Window.get(), "batchProcessing", Qt::DirectConnection);
    ReleaseLog();
    ASSERT_EQ(script.m_iWalks, 1);

    ASSERT_TRUE(status.contains(BT("Beschädigt: %1").arg(damaged))) << status.toStdString();
    ASSERT_GT(needed.height(), lineSpacing * 3 / 2) << "the status is longer than the window is wide";
    // Every line of it inside the label, and the label inside the window.
    EXPECT_LE(needed.width(), label.width());
    EXPECT_LE(needed.height(), label.height()) << status.toStdString();
    EXPECT_TRUE(window.contains(label)) << "label " << label.x() << "," << label.y() << " " << label.width() << "x"
                                        << label.height();
}

} // namespace batch_window_test
