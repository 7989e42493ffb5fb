// The batch window in the real main window, driven as a user would: a folder of small
// images is listed, processed with a preset into a target folder, cancelled, and browsed.

#include "app/files/file_test_support.h"
#include "app/model/model_test_support.h"
#include "app/shell/modal_script.h"
#include "app/shell/window_fixture.h"
#include "batch_test_support.h"

#include "batch/batch_exposure_widget.h"
#include "batch/batch_window.h"
#include "core/engine_state.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/progress_service.h"
#include "model/exposure_series.h"

#include <FreeImage.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace batch_window_test
{

using qm_test::CBatchDriver;
using qm_test::WaitFor;
using qm_test::WriteBatchPicture;

QString BT(const char *text)
{
    return HDRBatchWindow::tr(text);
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
    // A result of an earlier run under the name the first series will want.
    qm_test::writeBytes(m_Out + QStringLiteral("/IMG_1_jpg.jpg"), "earlier result");
    const auto inputs = qm_test::FolderSnapshot(m_Shots);

    QStringList titles;
    QString status;
    CBatchDriver script(m_Batch, [&] {
        ChooseSource(m_Shots, BT("Bilder anpassen oder Berechnung starten"));
        titles = VisibleTitles();
        status = Child<QLabel>("batch_status")->text();
        RunBatch();
        QTest::mouseClick(Child<QPushButton>("batch_cancel"), Qt::LeftButton);
    });
    testing::internal::CaptureStdout();
    QMetaObject::invokeMethod(m_Window.get(), "batchProcessing", Qt::DirectConnection);
    ReleaseLog();
    ASSERT_EQ(script.m_iWalks, 1);

    // The file that is no picture is no series and is named; the sub-folder is not read.
    EXPECT_EQ(titles, (QStringList{"IMG_1_jpg", "IMG_2_tif"}));
    EXPECT_TRUE(status.contains(QLatin1String("bad.jpg"))) << status.toStdString();
    // One result per series, the earlier result kept, the inputs untouched.
    EXPECT_EQ(OutputNames(), (QStringList{"IMG_1_jpg.jpg", "IMG_1_jpg_0.jpg", "IMG_2_tif.jpg"}));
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
        EXPECT_EQ(VisibleTitles(), (QStringList{"IMG_1_jpg", "IMG_2_tif", "IMG_3_jpg"}));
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
}

TEST_F(MainWindowBatchRun, TheFusionSavesFloatFilesAndPassesOverAFileGoneBeforeItsTurn)
{
    for (int i = 1; i <= 2; ++i)
        WriteBatchPicture(m_Shots + QStringLiteral("/IMG_%1.jpg").arg(i), FIF_JPEG, i);
    QString gone;
    QString format;
    bool presetShown = true;
    CBatchDriver script(m_Batch, [&] {
        format = Child<GUI::CComboBox>("batch_format")->currentText();
        presetShown = Child<GUI::CComboBox>("batch_preset")->isVisible();
        ChooseSource(m_Shots, BT("Bilder anpassen oder Berechnung starten"));
        // The run starts with the last entry of the list: its file goes away first.
        ASSERT_EQ(m_Batch->m_SeriesWidgets.size(), 2);
        gone = m_Batch->m_SeriesWidgets.last()->title();
        gone.replace(QLatin1String("_jpg"), QLatin1String(".jpg"));
        ASSERT_TRUE(QFile::remove(m_Shots + QLatin1Char('/') + gone));
        RunBatch();
    });
    testing::internal::CaptureStdout();
    QMetaObject::invokeMethod(m_Window.get(), "batchProcessingHDR32", Qt::DirectConnection);
    ReleaseLog();
    ASSERT_EQ(script.m_iWalks, 1);
    // Radiance RGBE first, and no preset in the fusion.
    EXPECT_EQ(format, BT("Radiance RGBE (*.hdr)"));
    EXPECT_FALSE(presetShown);
    const QString kept =
        gone == QLatin1String("IMG_1.jpg") ? QStringLiteral("IMG_2_jpg.hdr") : QStringLiteral("IMG_1_jpg.hdr");
    ASSERT_EQ(OutputNames(), QStringList{kept});
    qm_test::Bitmap result = qm_test::loadByContent(m_Out + QLatin1Char('/') + kept);
    ASSERT_TRUE(result);
    EXPECT_EQ(FreeImage_GetImageType(result.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(result.get()), 500u);
}

} // namespace batch_window_test
