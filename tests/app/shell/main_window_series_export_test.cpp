// The exposure-series export of the real main window, reached through its slot interface
// as other windows call it: one TIFF per exposure with its weight as alpha, handed to the
// selected external editor (a recording script).

#include "window_fixture.h"

#include "send_to_support.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "pipeline/post_processing.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace main_window_series_export_test {

// Looks the text up in HDRMainWindow's translation context, so an expectation follows the
// installed language. The key has to match the source string exactly, because tr() hands an
// unknown key back unchanged.
QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// SetUp only prepares the folder and the editor option. A test calls OpenWithSeries before Export,
// since m_Window is null until then.
class MainWindowSeriesExport : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CProgramState::Instance()->m_bPreviewMode = true;
        m_sFolder = m_Temp.Path(QStringLiteral("export"));
        QDir().mkpath(m_sFolder);
        SetOptions({{QStringLiteral("external/editor"), m_Editor.Program()}});
    }
    void TearDown() override
    {
        // The window goes first, so that it no longer exists when the shared result buffers are
        // released.
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        // The scaling factor and the preview mode outlive the fixture. Without this reset, the 0.5
        // from OpenWithSeries(2) would carry over into later tests.
        MP_UI_SetPreviewScalingFactor(1.0f);
        CProgramState::Instance()->m_bPreviewMode = true;
    }

    // previewScale is a divisor: 2 sets the factor to 0.5, and the same 2 goes to MakeSeries so
    // that window and series agree on the preview size. The factor is set before the window opens.
    void OpenWithSeries(int previewScale)
    {
        MP_UI_SetPreviewScalingFactor(1.0f / float(previewScale));
        m_Window = Open();
        m_pSeries = qm_test::MakeSeries(3, 96, 64, previewScale, m_Temp.Path(QStringLiteral("IMG_0101.tif")));
        // This output is dropped and never reaches m_sOutput. GoogleTest permits one stdout
        // capture at a time, so it has to end before Export starts its own.
        testing::internal::CaptureStdout();
        m_Window->SetExposureSeries(m_pSeries);
        testing::internal::GetCapturedStdout();
    }

    // The export as another window starts it; an empty path asks for one.
    void Export(const QString &path)
    {
        testing::internal::CaptureStdout();
        // The slot is found by name at run time, so a renamed slot still compiles here. The direct
        // connection runs it to its end before the captured output is read.
        QMetaObject::invokeMethod(m_Window.get(), "exportExposureSeries", Qt::DirectConnection, Q_ARG(QString, path));
        m_sOutput = QString::fromStdString(testing::internal::GetCapturedStdout());
    }

    qm_test::TemporaryFolderOfTheTest m_Temp;
    qm_test::RecordingEditor m_Editor{QDir::currentPath(), QStringLiteral("layer editor")};
    std::unique_ptr<HDRMainWindow> m_Window;
    // Kept only to inspect the series after it was given to the window; the fixture never deletes
    // it.
    CExposureSeries *m_pSeries = nullptr;
    QString m_sFolder;
};

TEST_F(MainWindowSeriesExport, EveryExposureBecomesALayerFileAtFullSize)
{
    OpenWithSeries(2);
    // Inactive and synthetic exposures are layers too.
    m_pSeries->m_Exposures[1]->m_bSynthetic = true;
    m_pSeries->m_Exposures[2]->m_bActive = false;
    Export(m_sFolder + QStringLiteral("/X.tif"));

    QStringList files;
    // Numbers start at 1, and the fixed zero in the pattern suffices for the three files: X.tif
    // becomes X_01.tif to X_03.tif.
    for (int n = 1; n <= 3; ++n)
        files << m_sFolder + QStringLiteral("/X_0%1.tif").arg(n);
    // Comparing one joined string checks the count and the order of the files together.
    EXPECT_EQ(m_Editor.Arguments(), files.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(m_sOutput.contains(QStringLiteral("Exportiere ") + files[2]));
    // Alpha: opaque for the first, (weight + correction) >> 8 for the others.
    const int alpha[] = {255, (2000 - 100) >> 8, (3000 - 100) >> 8};
    // The alpha values work out as 255, 1900 >> 8 = 7 and 2900 >> 8 = 11.
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const qm_test::Bitmap layer = qm_test::loadByContent(files[n]);
        ASSERT_TRUE(layer);
        ASSERT_EQ(FreeImage_GetWidth(layer.get()), 96u) << "full size, not the preview";
        ASSERT_EQ(FreeImage_GetBPP(layer.get()), 32u);
        const uint16_t *image = m_pSeries->m_Exposures[n]->m_pImage;
        for (const auto &[x, y] : {std::pair{0, 0}, std::pair{95, 63}, std::pair{40, 17}}) {
            const BYTE *pixel = FreeImage_GetScanLine(layer.get(), unsigned(63 - y)) + x * 4;
            // The source has three 16-bit values per pixel, and the shift keeps the high byte.
            // Pixel (40, 17) starts at (17 * 96 + 40) * 3 = 5016.
            EXPECT_EQ(pixel[FI_RGBA_RED], image[(size_t(y) * 96 + x) * 3] >> 8);
            EXPECT_EQ(pixel[FI_RGBA_BLUE], image[(size_t(y) * 96 + x) * 3 + 2] >> 8);
            EXPECT_EQ(pixel[FI_RGBA_ALPHA], alpha[n]);
        }
    }
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode) << "the preview mode as it was";
    // One export counts once, although it wrote three files.
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iExposureSeriesExported")), 1);
}

TEST_F(MainWindowSeriesExport, TheDialogProposesTheSeriesNameAndAddsTheChosenEnding)
{
    OpenWithSeries(1);
    QString offeredFilter, offeredName;
    {
        // The handler has to be in place before Export, which does not return while the modal
        // dialog is open.
        auto answer = qm_test::WhenModalOfTypeShows<QFileDialog>([&](QFileDialog *dialog) {
            offeredFilter = dialog->selectedNameFilter();
            offeredName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog->selectNameFilter(QStringLiteral("TIF 8-Bit (*.tif)"));
            // The name carries no ending, so the .tif in the expected Y_01.tif can only come from
            // the filter selected just before.
            dialog->selectFile(m_sFolder + QStringLiteral("/Y"));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        Export(QString());
    }
    EXPECT_EQ(offeredFilter, QStringLiteral("TIFF 16-Bit (*.tiff)"));
    EXPECT_EQ(offeredName, m_pSeries->GetResultBaseName(30));
    EXPECT_EQ(qm_test::folderEntries(m_sFolder), (QStringList{"Y_01.tif", "Y_02.tif", "Y_03.tif"}));
    EXPECT_EQ(m_Editor.ArgumentList().size(), 3);
    const QSettings remembered(m_sUserFolder + QStringLiteral("lastsaveformat.ini"), QSettings::IniFormat);
    EXPECT_EQ(remembered.value(QStringLiteral("lastDialogPath")).toString(), m_sFolder);

    // The same name again: the question names the numbered files that would be replaced,
    // and "Nein" leaves them as they are (the dialog, shown again, is cancelled).
    const auto layers = qm_test::FolderSnapshot(m_sFolder);
    {
        // Declared outside the inner block so that the recorded questions can still be read after
        // the dialogs are done.
        const qm_test::OverwriteQuestionAnswer keep(false);
        int dialogs = 0;
        {
            const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                // Only file dialogs are counted, because the test for null comes first. The first
                // one sees 0 and is answered; the second sees 1 and is rejected, which lets Export
                // return.
                if (!dialog || dialogs++ > 0) {
                    if (auto *other = qobject_cast<QDialog *>(modal))
                        other->reject();
                    return;
                }
                dialog->selectNameFilter(QStringLiteral("TIF 8-Bit (*.tif)"));
                dialog->selectFile(m_sFolder + QStringLiteral("/Y"));
                static_cast<QDialog *>(dialog)->accept();
            });
            Export(QString());
        }
        EXPECT_EQ(dialogs, 2);
        // A single question has to cover all three files. The assertion also protects the access
        // to element 0 below.
        ASSERT_EQ(keep.Questions().size(), 1);
        for (const char *file : {"/Y_01.tif", "/Y_02.tif", "/Y_03.tif"})
            EXPECT_TRUE(keep.Questions()[0].contains(m_sFolder + QLatin1String(file))) << file;
    }
    EXPECT_EQ(qm_test::FolderSnapshot(m_sFolder), layers);

    // 16 bits per channel with the 16-bit alpha.
    Export(m_sFolder + QStringLiteral("/Z.tiff"));
    EXPECT_EQ(m_Editor.ArgumentList().size(), 3);
    const qm_test::Bitmap layer = qm_test::loadByContent(m_sFolder + QStringLiteral("/Z_02.tiff"));
    ASSERT_TRUE(layer);
    EXPECT_EQ(FreeImage_GetImageType(layer.get()), FIT_RGBA16);
    // The second exposure's 2000 - 100 = 1900 is stored whole here, where the 8-bit file keeps
    // only 7.
    EXPECT_EQ(reinterpret_cast<const FIRGBA16 *>(FreeImage_GetScanLine(layer.get(), 0))->alpha, 2000 - 100);
}

TEST_F(MainWindowSeriesExport, NamesWithoutATiffEndingAndThePluginModeExportNothing)
{
    OpenWithSeries(1);
    // Returns the text of the box that Export raises and closes it with its first button. If no
    // box appears the text stays empty and the comparison fails.
    const auto boxText = [&](const QString &path) {
        QString text;
        auto ok = qm_test::WhenModalOfTypeShows<QMessageBox>([&](QMessageBox *box) {
            text = box->text();
            box->buttons().first()->click();
        });
        Export(path);
        return text;
    };
    // A dot in a folder's name is no ending of the file.
    QDir().mkpath(m_sFolder + QStringLiteral("/my.folder"));
    // A search for the last dot in the whole path would take "folder/X" for the ending.
    EXPECT_EQ(boxText(m_sFolder + QStringLiteral("/my.folder/X")),
              T("Belichtungsreihen werden als TIF- oder TIFF-Dateien exportiert."));
    // The hand-over mode stays on from here, so the ending has to be checked before it. X.tif has
    // a valid ending, which leaves the mode as the only reason for the second refusal.
    m_Window->SetPluginHandOver(QString(), QStringLiteral("FILTER"), QStringLiteral("r.tif"), m_sFolder);
    EXPECT_EQ(boxText(m_sFolder + QStringLiteral("/X.tif")),
              T("Während des Filter-Plugin-Modus können Bilddaten nur exklusiv an das Filter-Plugin versandt "
                "werden."));
    EXPECT_EQ(qm_test::folderEntries(m_sFolder), QStringList{"my.folder"});
    EXPECT_TRUE(qm_test::folderEntries(m_sFolder + QStringLiteral("/my.folder")).isEmpty());
    EXPECT_TRUE(m_Editor.NotStarted());
}

} // namespace main_window_series_export_test
