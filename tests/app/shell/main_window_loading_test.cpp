// Files opened in the real main window go through the document's loading road: three
// bracketed shots of one scene chosen in the series dialog become the document, whose
// image is shown; a list without a usable file leaves the document as it was.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "engine/hdr/hdr_fixtures.h"

#include "model/exposure_series.h"
#include "pipeline/post_processing.h"
#include "views/image_preview.h"
#include "views/preview_label.h"

#include "foundation/program_state.h"

#include <QFileDialog>

#include <vector>

namespace main_window_loading_test {

constexpr int W = 640, H = 520;

class MainWindowLoading : public qm_test::MainWindowFixture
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

    // The scene, then darker and moved by a few pixels, then brighter with a moved object.
    QStringList WriteBracket()
    {
        std::vector<uint16_t> dark = m_Scene.render(W, H, 0.5f, [](float x, float y, float *sx, float *sy) {
            *sx = x + 4.0f;
            *sy = y - 3.0f;
        });
        std::vector<uint16_t> bright = m_Scene.render(W, H, 1.5f);
        for (int y = 100; y < 140; ++y)
            for (int x = 500; x < 540; ++x)
                std::fill_n(&bright[(size_t(y) * W + x) * 3], 3, uint16_t(65535));
        const std::vector<uint16_t> *images[] = {&m_Picture, &dark, &bright};
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            names << QStringLiteral("bracket_%1.png").arg(i);
            qm_test::writePng16(QDir::current().absoluteFilePath(names.last()), *images[i], W, H);
        }
        return names;
    }

    QImage ShownPicture() const
    {
        const auto *view = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
        return view->previewLabel()->pixmap().toImage();
    }

    hdr_test::Scene m_Scene{W, H, 200};
    std::vector<uint16_t> m_Picture = m_Scene.render(W, H);
    qm_test::NeutralRawSettings m_Settings;
    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowLoading, ThreeBracketedFilesChosenInTheSeriesDialogAreShown)
{
    const QStringList names = WriteBracket();
    auto choose = qm_test::WhenModalShows([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        dialog->setDirectory(QDir::current());
        dialog->selectFile(QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(names[0], names[1], names[2]));
        static_cast<QDialog *>(dialog)->accept();
    });
    QStringList warnings, errors;
    {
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
    HDRMainWindow::CreateImagePixmap(expected, image, width, height);
    EXPECT_EQ(ShownPicture(), expected.toImage());
    EXPECT_TRUE(m_Window->windowTitle().endsWith(QDir::current().absoluteFilePath(names[0])));
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iExposureSeriesLoaded")), 1);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iSeriesHighestImageAmount")), 3);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iLargestImageLoaded")), W * H);
}

TEST_F(MainWindowLoading, ListsWithoutAUsableFileLeaveTheDocument)
{
    const QStringList names = WriteBracket();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m_Window->loadImage(QDir::current().absoluteFilePath(names[1]), true));
    testing::internal::GetCapturedStdout();
    CExposureSeries *series = m_Window->GetExposureSeries();
    qm_test::writeBytes(QStringLiteral("notes.png"), "no picture here");
    qm_test::writeBytes(QStringLiteral("notes.dat"), "no picture here");
    // A side file only, a picture file that does not read, and a file that is no image.
    const QStringList lists[] = {
        {QStringLiteral("readme.txt")},
        {QDir::current().absoluteFilePath(QStringLiteral("notes.png"))},
        {QDir::current().absoluteFilePath(QStringLiteral("notes.dat"))},
    };
    for (const QStringList &list : lists) {
        SCOPED_TRACE(list.first().toStdString());
        qm_test::CapturedMessages messages;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(m_Window->loadExposureLatitude(list, true));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(m_Window->GetExposureSeries(), series);
        EXPECT_EQ(g_pCurrentExposureSeries, series);
    }
    EXPECT_EQ(series->m_Exposures.first()->GetFileName(), names[1]);
}

} // namespace main_window_loading_test
