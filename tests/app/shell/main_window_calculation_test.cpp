// The current image in the real main window: opened from a file or handed over as a
// series, post-processed by the calculation slots, and saved through the save-result
// dialog; the written pixels are the pipeline's result.

#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "app/model/model_test_support.h"
#include "app/tools/crop_test_support.h"
#include "pipeline/pipeline_fakes.h"

#include "model/exposure_series.h"
#include "tools/crop_window.h"
#include "tools/scale_save_window.h"
#include "tools/stencil_painter.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "foundation/program_state.h"
#include "hdr/fusion_float.h"
#include "operators/detail/sharpen.h"
#include "pipeline/pipeline_hooks.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace main_window_calculation_test
{

// Translates in the main window's own context, so captions, filters of actions and message texts
// can be compared with what the window shows.
QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// Copies width * height * 3 interleaved channel values. A copy is needed because later
// calculations overwrite the engine's buffers; a null image gives an empty vector, which differs
// from every real picture.
std::vector<uint16_t> Pixels(const uint16_t *image, int width, int height)
{
    return image ? std::vector<uint16_t>(image, image + size_t(width) * height * 3) : std::vector<uint16_t>();
}

// The pipeline has one static result buffer for the whole program, so this is a snapshot of
// whatever was calculated or prepared last.
std::vector<uint16_t> ResultPixels()
{
    const QSize size = CPostProcessing::GetResultSize();
    return Pixels(CPostProcessing::GetResultBuffer(), size.width(), size.height());
}

// The series image of a preview pass: the reference exposure slightly sharpened (strength
// 0.4, masking weight 1 everywhere, normal layer at full opacity); a full-size pass only copies.
std::vector<uint16_t> PreviewSharpened(std::vector<uint16_t> image, int width, int height)
{
    auto params = std::make_unique<MP_Params>();
    // Clearing the record first gives every parameter not set below a defined zero.
    std::memset(params.get(), 0, sizeof(MP_Params));
    // The loop step and the luminance weights are read from the engine, so the reference is
    // calculated with the same values as the window's own pass.
    params->loopstep = MP_UI_GetLoopstep();
    MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
    params->p[0][0] = 0.4f;
    // Six x/y pairs of a curve with y fixed at 1. Point 3, for example, fills p[1][6] with 0.6 and
    // p[1][7] with 1.
    for (int point = 0; point < 6; ++point) {
        params->p[1][point * 2] = 0.2f * float(point);
        params->p[1][point * 2 + 1] = 1.0f;
    }
    params->p[2][1] = 100.0f;
    // The image is source and target at once. It was passed by value, so the caller's pixels stay
    // as they were; the engine function reports success with 0.
    EXPECT_EQ(MP_calcPixelSharpen(width, height, image.data(), image.data(), 6, 6, params.get()), 0);
    return image;
}

// The 16-bit pixels of a written file, rows from the top.
std::vector<uint16_t> FilePixels(const QString &path, int *width, int *height)
{
    // A file that cannot be loaded gives an empty vector and leaves width and height untouched, so
    // callers should check the sizes along with the pixels.
    const qm_test::Bitmap bitmap = qm_test::loadByContent(path);
    if (!bitmap)
        return {};
    *width = int(FreeImage_GetWidth(bitmap.get()));
    *height = int(FreeImage_GetHeight(bitmap.get()));
    // Channel values come back in the depth of the file: an 8-bit picture yields 0 to 255, which
    // is why the JPEG comparison below shifts the 16-bit reference down.
    std::vector<uint16_t> pixels;
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels.push_back(uint16_t(qm_test::bitmapChannel(bitmap.get(), x, y, c)));
    return pixels;
}

class MainWindowCalculation : public qm_test::MainWindowFixture
{
protected:
    // Preview scaling 1 and real-time mode make an update calculate at once and without further
    // reduction; tests that need something else change it themselves. The look has a single
    // operator, whose first value later tests alter as the brightness.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        MP_UI_SetPreviewScalingFactor(1.0f);
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
        m_Look.Operators().append(basicTools(0.7f, 0.6f, 0.4f));
    }
    // The window goes first, because it still refers to m_Look and to the results released after
    // it. The preview and real-time settings are program-wide and would carry over into the next
    // test.
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
        MP_UI_SetPreviewScalingFactor(1.0f);
        MP_UI_SetPreviewSize(1.0f);
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }

    // A series of one loaded exposure, the master, whose preview is every second pixel
    // of the full image (the full image itself when the preview is as large).
    CExposureSeries *MakeSeries(int width, int height, int previewWidth, int previewHeight)
    {
        // The four sizes are filled in before Allocate(), which takes no arguments and so can only
        // size the two image buffers from them.
        auto *exposure = new CExposure;
        exposure->m_iWidth = uint32_t(width);
        exposure->m_iHeight = uint32_t(height);
        exposure->m_iWidthPrev = uint32_t(previewWidth);
        exposure->m_iHeightPrev = uint32_t(previewHeight);
        EXPECT_TRUE(exposure->Allocate());
        // The full-size pixels are also kept in m_Source, so tests can calculate references
        // without asking the window for its image.
        m_Source = qm_test::gradientImage(width, height);
        std::memcpy(exposure->m_pImage, m_Source.data(), m_Source.size() * 2);
        // One step serves both directions, so the two sides must shrink by the same whole factor.
        // For 960 to 480 it is 2: preview pixel (3, 1) is taken from (6, 2) of the full image.
        // Equal widths give 1, a plain copy.
        const int step = width / previewWidth;
        for (int y = 0; y < previewHeight; ++y)
            for (int x = 0; x < previewWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    exposure->m_pImagePrev[(size_t(y) * previewWidth + x) * 3 + c] =
                        m_Source[(size_t(y * step) * width + x * step) * 3 + c];
        // These names are only labels here, as the pixels are already in memory; the title test
        // expects to see the path.
        exposure->m_strFilePath = QStringLiteral("/photos/IMG_0101.tif");
        exposure->m_strFileName = QStringLiteral("IMG_0101.tif");
        exposure->m_bMaster = true;
        auto *series = new CExposureSeries;
        series->m_iWidth = exposure->m_iWidth;
        series->m_iHeight = exposure->m_iHeight;
        series->m_iWidthPrev = exposure->m_iWidthPrev;
        series->m_iHeightPrev = exposure->m_iHeightPrev;
        series->m_Exposures.append(exposure);
        // The master is named twice, by its own flag and by this pointer, and both must mean the
        // same exposure from the list.
        series->m_pMaster = exposure;
        return series;
    }

    // Opens a 16-bit PNG of the test picture as the document, as the load command does
    // (at least 500 pixels on a side, which loading keeps as they are).
    void OpenImageFile(int width, int height, const QString &relativePath = QStringLiteral("IMG_0101.png"))
    {
        m_Window = Open();
        m_Source = qm_test::gradientImage(width, height);
        const QString path = QDir::current().absoluteFilePath(relativePath);
        // The relative path may name a folder that does not exist yet, such as
        // "holiday/IMG_0101.png".
        QDir().mkpath(QFileInfo(path).absolutePath());
        qm_test::writePng16(path, m_Source, width, height);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(m_Window->loadImage(path, true));
        testing::internal::GetCapturedStdout();
    }

    // Hands the series over in memory instead of loading a file, which allows small pictures and a
    // preview of a chosen size.
    void OpenWithSeries(int width, int height, int previewWidth, int previewHeight)
    {
        m_Window = Open();
        testing::internal::CaptureStdout();
        m_Window->SetExposureSeries(MakeSeries(width, height, previewWidth, previewHeight));
        testing::internal::GetCapturedStdout();
    }

    // The look run by itself on the given image, as a reference.
    std::vector<uint16_t> Expected(CPostProcessing look, const std::vector<uint16_t> &image, int width, int height)
    {
        // The reference run needs the one shared result buffer, so the window's result is set
        // aside first. The look arrives by value, which keeps the run from changing the flags of
        // the caller's object.
        const std::vector<uint16_t> kept = ResultPixels();
        const QSize keptSize = CPostProcessing::GetResultSize();
        CPostProcessing::PrepareResultBuffer(image.data(), QSize(width, height), QSize(width, height), false);
        look.Process(width, height, false);
        std::vector<uint16_t> expected = ResultPixels();
        // Puts the earlier result back with its size. A comparison can therefore have
        // ResultPixels() on one side and this function on the other, in whichever order the
        // compiler evaluates them.
        CPostProcessing::PrepareResultBuffer(kept.data(), keptSize, keptSize, false);
        return expected;
    }

    // Saves through the dialogs: the crop window first (cropAction chooses there, else it
    // is taken as it is), then the file dialog, which records what it offers and gets the
    // path, with the filter chosen first when one is given.
    void SaveThroughDialog(const QString &path, const QString &filter = QString(),
                           std::function<void(CCropWindow *)> cropAction = nullptr)
    {
        // Reset for each save, since a test may save several times and check that the crop window
        // stayed closed the last time.
        m_bCropWindowShown = false;
        // The handler must live until the action has returned: crop window and file dialog open
        // one after the other inside trigger().
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            if (auto *crop = qobject_cast<CCropWindow *>(modal)) {
                m_bCropWindowShown = true;
                if (cropAction)
                    cropAction(crop);
                // Clicked after cropAction, so the selection and caption made there are part of
                // what is saved.
                crop->findChild<QAbstractButton *>(QStringLiteral("CropSaveButton"))->click();
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            // Filter, folder and name are read before the test's own choice replaces them;
            // otherwise the members would hold the answer instead of the offer.
            m_sOfferedFilter = dialog->selectedNameFilter();
            if (!filter.isEmpty())
                dialog->selectNameFilter(filter);
            m_sOfferedFolder = dialog->directory().absolutePath();
            // "fileNameEdit" is the object name of the name field in Qt's own file dialog, so this
            // works with that dialog and not with a native one.
            m_sOfferedName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog->selectFile(path);
            // QFileDialog makes accept() protected while it is public in QDialog; the cast allows
            // the call, and the file dialog's override still runs.
            static_cast<QDialog *>(dialog)->accept();
        });
        testing::internal::CaptureStdout();
        SaveAction()->trigger();
        testing::internal::GetCapturedStdout();
    }

    // Searches by the translated caption and returns null when no action has it. Triggering a
    // disabled action does nothing, so a save needs an enabled one.
    QAction *SaveAction() const
    {
        for (QAction *action : m_Window->findChildren<QAction *>())
            if (action->text() == T("Ergebnisbild speichern..."))
                return action;
        return nullptr;
    }

    // Keeps the engine's output out of the test log. The slot must not capture stdout itself,
    // because GoogleTest allows one capture at a time.
    void Calculate(std::function<void()> slot)
    {
        testing::internal::CaptureStdout();
        slot();
        testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<HDRMainWindow> m_Window;
    // The window holds the address of this look. As a later member it is destroyed before
    // m_Window, so TearDown has to reset the window explicitly.
    CPostProcessing m_Look;
    std::vector<uint16_t> m_Source;
    // Loading leaves the pixels as they are in the file.
    qm_test::NeutralRawSettings m_Settings;
    // What the last SaveThroughDialog call saw; each call overwrites it.
    QString m_sOfferedFilter, m_sOfferedFolder, m_sOfferedName;
    bool m_bCropWindowShown = false;
};

TEST_F(MainWindowCalculation, WithoutADocumentThereIsNothingToShowOrSave)
{
    m_Window = Open();
    // Starting from -1 shows that the getters really write a zero size, and do not just leave the
    // variables alone, when they return null.
    int width = -1, height = -1;
    for (auto get : {&HDRMainWindow::GetCurrentImage, &HDRMainWindow::GetSeriesImage, &HDRMainWindow::GetMasterImage,
                     &HDRMainWindow::GetPostProcessingResult}) {
        EXPECT_EQ(((*m_Window).*get)(&width, &height), nullptr);
        EXPECT_EQ(QSize(width, height), QSize(0, 0));
    }
    EXPECT_FALSE(SaveAction()->isEnabled());
    // No handler for dialogs is installed in this test, so a question here would block it.
    m_Window->saveResultImage(); // asks nothing
    m_Window->updateCurrentPostProcessing();
    // Toggling the preview mode only stores the flag.
    m_Window->previewModeToggled(false);
    EXPECT_FALSE(CProgramState::Instance()->m_bPreviewMode);
    // A null image must leave the given pixmap alone, which its odd 3 x 3 size makes visible.
    QPixmap untouched(3, 3);
    HDRMainWindow::CreateImagePixmap(untouched, nullptr, 10, 10);
    EXPECT_EQ(untouched.size(), QSize(3, 3));
}

TEST_F(MainWindowCalculation, AShownSeriesEnablesTheResultCommandsThatHaveTargets)
{
    // The preview is as large as the picture, so every image of this test has the same size and
    // can be compared pixel by pixel.
    OpenWithSeries(96, 64, 96, 64);
    int width = 0, height = 0;
    const uint16_t *series = m_Window->GetSeriesImage(&width, &height);
    EXPECT_EQ(Pixels(series, width, height), PreviewSharpened(m_Source, 96, 64))
        << "the series image is the master's, sharpened in the preview pass";
    EXPECT_EQ(QSize(width, height), QSize(96, 64));
    const uint16_t *master = m_Window->GetMasterImage(&width, &height);
    // The same address, not just equal pixels: the window hands out the master's own preview
    // buffer. That is why the next check on its content matters.
    EXPECT_EQ(master, m_Window->GetExposureSeries()->m_pMaster->m_pImagePrev);
    EXPECT_EQ(Pixels(master, width, height), m_Source) << "the sharpening leaves the master alone";
    EXPECT_TRUE(SaveAction()->isEnabled());
    // A series handed over in memory is work that no file holds yet.
    EXPECT_TRUE(m_Window->windowTitle().endsWith(QStringLiteral(" - */photos/IMG_0101.tif")))
        << m_Window->windowTitle().toStdString();
    for (QAction *action : m_Window->findChildren<QAction *>()) {
        for (const char *text :
             {"Tonemapping/Post-Processing", "Ergebnisbild drucken...", "Ergebnisbild in die Zwischenablage...",
              "Ergebnisbild extern öffnen", "Belichtungsreihe erzeugen...", "Belichtungsreihe analysieren...",
              "Ungenutzte Bilder entfernen..."}) {
            if (action->text() == T(text)) {
                EXPECT_TRUE(action->isEnabled()) << text;
            }
        }
    }
    QPixmap picture;
    HDRMainWindow::CreateImagePixmap(picture, series, width, height);
    EXPECT_EQ(picture.size(), QSize(96, 64));
    // No post-processing yet: no result.
    EXPECT_EQ(m_Window->GetPostProcessingResult(&width, &height), nullptr);

    // Filter plug-in mode refuses with one of six messages.
    EXPECT_FALSE(m_Window->IsFilterPluginMode());
    QString refusal;
    {
        auto ok = qm_test::WhenModalShows([&](QWidget *modal) {
            refusal = static_cast<QMessageBox *>(modal)->text();
            static_cast<QMessageBox *>(modal)->buttons().first()->click();
        });
        // The messages are numbered from 0, so 1 is the second of the six and 6 lies just past the
        // last one. That number must open no box, which the later call without a handler relies
        // on.
        m_Window->ShowFilterPluginRefusal(1);
    }
    EXPECT_EQ(refusal, T("Neue Bilddaten können im Filter-Plugin-Modus nicht eingeladen werden."));
    m_Window->ShowFilterPluginRefusal(6); // nothing to answer

    testing::internal::CaptureStdout();
    // A null series closes the document, and the result commands must lose their target with it.
    m_Window->SetExposureSeries(nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(SaveAction()->isEnabled());
}

TEST_F(MainWindowCalculation, AnOpenedImageIsCalculatedAndSavedAsTiffAndJpeg)
{
    OpenImageFile(640, 520);
    int width = 0, height = 0;
    // Taken before the look runs, to show further down that the calculation changed the picture.
    const std::vector<uint16_t> fused = Pixels(m_Window->GetSeriesImage(&width, &height), width, height);
    ASSERT_EQ(QSize(width, height), QSize(640, 520));
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    EXPECT_EQ(m_Window->GetCurrentPostProcessing(), &m_Look);
    const uint16_t *result = m_Window->GetPostProcessingResult(&width, &height);
    ASSERT_NE(result, nullptr);
    const std::vector<uint16_t> computed = Pixels(result, width, height);
    EXPECT_NE(computed, fused);
    // The current image follows the stage of the work: once a look has been calculated it is the
    // very result buffer, no longer the series image.
    EXPECT_EQ(m_Window->GetCurrentImage(&width, &height), result) << "the post-processing stage";

    // First save: no remembered format, so the dialog offers 8-bit JPEG and the name of
    // the image; the user types a 16-bit TIFF name.
    QDir().mkpath(QStringLiteral("results"));
    const QString folder = QDir(QStringLiteral("results")).absolutePath();
    SaveThroughDialog(folder + QStringLiteral("/result.tiff"));
    EXPECT_EQ(m_sOfferedFilter, QStringLiteral("Jpeg 8-Bit (*.jpg)"));
    EXPECT_EQ(m_sOfferedName, QStringLiteral("IMG_0101"));
    int fileWidth = 0, fileHeight = 0;
    // Exact equality is possible because a 16-bit TIFF keeps every bit of the result.
    EXPECT_EQ(FilePixels(folder + QStringLiteral("/result.tiff"), &fileWidth, &fileHeight), computed);
    EXPECT_EQ(QSize(fileWidth, fileHeight), QSize(640, 520));
    QSettings remembered(m_sUserFolder + QStringLiteral("lastsaveformat.ini"), QSettings::IniFormat);
    // The stored number is the format index: 2 for the 16-bit TIFF just written, 1 for the 8-bit
    // JPEG of the second save.
    EXPECT_EQ(remembered.value(QStringLiteral("lastSavedFormat")).toUInt(), 2u);
    EXPECT_EQ(remembered.value(QStringLiteral("lastDialogPath")).toString(), folder);

    // Second save: the dialog remembers both; an 8-bit JPEG follows the result closely.
    SaveThroughDialog(folder + QStringLiteral("/result.jpg"));
    EXPECT_EQ(m_sOfferedFilter, QStringLiteral("TIFF 16-Bit (*.tiff)"));
    EXPECT_EQ(m_sOfferedFolder, folder);
    const std::vector<uint16_t> jpeg = FilePixels(folder + QStringLiteral("/result.jpg"), &fileWidth, &fileHeight);
    // Stops the test before the loop, which indexes both pictures with the same counter.
    ASSERT_EQ(jpeg.size(), computed.size());
    double difference = 0.0;
    // JPEG holds 8 bits, so the reference is reduced to its high byte first: 51400 becomes 200.
    // The compression is lossy, hence the bound on the mean difference, under two of 255 steps.
    for (size_t i = 0; i < jpeg.size(); ++i)
        difference += std::abs(int(jpeg[i]) - int(computed[i] >> 8));
    EXPECT_LT(difference / double(jpeg.size()), 2.0);
    // This object was created before the second save; sync() makes it read the changed file again.
    remembered.sync();
    EXPECT_EQ(remembered.value(QStringLiteral("lastSavedFormat")).toUInt(), 1u);
    EXPECT_EQ(m_Window->Statistic()->Value(QStringLiteral("m_iImagesSaved")), 2);
}

TEST_F(MainWindowCalculation, TheFirstSaveDialogOpensInThePicturesFolder)
{
    // The picture lies in a subfolder, so the offered folder can be told from the current
    // directory, and no earlier save has left a remembered one.
    OpenImageFile(640, 520, QStringLiteral("holiday/IMG_0101.png"));
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    const QString pictures = QDir(QStringLiteral("holiday")).absolutePath();
    SaveThroughDialog(pictures + QStringLiteral("/result.jpg"));
    EXPECT_EQ(m_sOfferedFolder, pictures);
    EXPECT_EQ(m_sOfferedName, QStringLiteral("IMG_0101"));
    EXPECT_TRUE(QFile::exists(pictures + QStringLiteral("/result.jpg")));
}

// Saving a result shows the crop window first: the selection and the caption chosen
// there reach the written file; with the option off the file dialog comes at once.
TEST_F(MainWindowCalculation, TheCropWindowsSelectionAndCaptionReachTheSavedFile)
{
    OpenImageFile(640, 520);
    int width = 0, height = 0;
    ASSERT_NE(m_Window->GetSeriesImage(&width, &height), nullptr);
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    const uint16_t *computed = m_Window->GetPostProcessingResult(&width, &height);
    ASSERT_NE(computed, nullptr);
    ASSERT_EQ(QSize(width, height), QSize(640, 520));
    // Copied now, because the second half of the test closes this window and still compares with
    // these pixels.
    const std::vector<uint16_t> result = Pixels(computed, width, height);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("cropped.tiff"));
    SaveThroughDialog(path, QString(), [](CCropWindow *crop) {
        // The left edge to the middle of a free selection, and a caption at the bottom.
        crop->findChild<QComboBox *>(QStringLiteral("CropAspectCombo"))->setCurrentIndex(0);
        // Handle 6 is the left edge. Moving it right by half the width of the bounds brings it to
        // the middle, so about 320 of 640 columns remain.
        const Helper::CBoundedRect &bounds = crop->Label()->Selection()->m_rectBounds;
        qm_test::CropDragHandle(crop, 6, QPoint((bounds.Right() - bounds.Left()) / 2, 0));
        QTest::keyClicks(crop->findChild<QLineEdit *>(QStringLiteral("CropSubtitleEdit")), QStringLiteral("Hafen"));
    });
    EXPECT_TRUE(m_bCropWindowShown);
    // The crop window remains a child of the main window after it has closed, so its last
    // selection can still be read.
    auto *crop = m_Window->findChild<CCropWindow *>(QStringLiteral("crop_window"));
    // Turns the stored selection into pixels of the 640 x 520 result. The dragged edge may be off
    // by up to 4, while the right edge was not touched and must be exactly 640.
    const SCropRect kept = CalcCropRect(crop->CropData(), 640, 520);
    EXPECT_NEAR(kept.left, 320, 4);
    EXPECT_EQ(kept.right, 640);

    int fileWidth = 0, fileHeight = 0;
    const std::vector<uint16_t> written = FilePixels(path, &fileWidth, &fileHeight);
    // Checked before the loop, which uses the file's width as its row length.
    ASSERT_EQ(QSize(fileWidth, fileHeight), QSize(kept.Width(), 520));
    // The upper half is the result's right part as it was; the caption changes pixels
    // only in the lower part.
    int changedAbove = 0, changedBelow = 0;
    for (int y = 0; y < fileHeight; ++y)
        for (int x = 0; x < fileWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                // File column x is compared with result column kept.left + x; with a left edge of
                // 320, the first column of the file meets column 320. The file has its own row
                // length, the result one of 640.
                const bool changed = written[(size_t(y) * fileWidth + x) * 3 + c] !=
                                     result[(size_t(y) * 640 + size_t(kept.left + x)) * 3 + c];
                (y < fileHeight / 2 ? changedAbove : changedBelow) += changed;
            }
    // Nothing may differ here, since cropping moves pixels without resampling and the TIFF is
    // lossless. The counts are channel values, not pixels.
    EXPECT_EQ(changedAbove, 0);
    EXPECT_GT(changedBelow, 100);

    // With the option off the crop window stays closed and the whole result is written.
    SetOptions({{QStringLiteral("automatics/m_pAutoSaveImageCropWindowCheckBox"), false}});
    // The window is built anew after the option has changed, so the next save runs in one that was
    // opened with it. The same picture and look then have to give the same result as before.
    m_Window.reset();
    OpenImageFile(640, 520);
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    const QString whole = QDir::current().absoluteFilePath(QStringLiteral("whole.tiff"));
    SaveThroughDialog(whole);
    EXPECT_FALSE(m_bCropWindowShown);
    EXPECT_EQ(FilePixels(whole, &fileWidth, &fileHeight), result);
}

TEST_F(MainWindowCalculation, TheScaleChosenInTheScaleAndSaveWindowReachesTheSavedFile)
{
    OpenImageFile(640, 520);
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("scaled.tiff"));
    bool scaleWindowShown = false;
    {
        // The crop window's "Skalieren und Speichern", a quarter of the area there, "Speichern".
        auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            // The handler is called for each window in turn and tells them apart by type; what is
            // neither crop nor scale window must be the file dialog.
            if (auto *crop = qobject_cast<CCropWindow *>(modal)) {
                auto *button = crop->findChild<QAbstractButton *>(QStringLiteral("CropScaleAndSaveButton"));
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(button->isVisible());
                // The click is posted instead of made here, so this handler has returned before
                // the click opens the next window.
                QTimer::singleShot(0, button, &QAbstractButton::click);
                return;
            }
            if (auto *scale = qobject_cast<CScaleAndSaveWindow *>(modal)) {
                scaleWindowShown = true;
                auto *presets = scale->findChild<QComboBox *>(QStringLiteral("ScalePresets"));
                // The entry is looked up by its preset value, not by its position, so reordering
                // the list does not change what is chosen.
                presets->setCurrentIndex(presets->findData(QVariant::fromValue(CScaleAndSaveWindow::EScalePreset(38))));
                scale->findChild<QAbstractButton *>(QStringLiteral("ScaleSaveButton"))->click();
                return;
            }
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            static_cast<QDialog *>(dialog)->accept();
        });
        testing::internal::CaptureStdout();
        SaveAction()->trigger();
        testing::internal::GetCapturedStdout();
    }
    EXPECT_TRUE(scaleWindowShown);
    int fileWidth = 0, fileHeight = 0;
    FilePixels(path, &fileWidth, &fileHeight);
    // A quarter of the area means half of each side: 640 becomes 320 and 520 becomes 260.
    EXPECT_EQ(QSize(fileWidth, fileHeight), QSize(320, 260));

    // A plain "Speichern" afterwards writes the full size again.
    const QString plain = QDir::current().absoluteFilePath(QStringLiteral("plain.tiff"));
    // The scale belongs to the one save it was chosen for and must not stick to the next.
    SaveThroughDialog(plain);
    FilePixels(plain, &fileWidth, &fileHeight);
    EXPECT_EQ(QSize(fileWidth, fileHeight), QSize(640, 520));
}

TEST_F(MainWindowCalculation, StencilCorrectionsChangeEveryResultWhileTheirPassIsOn)
{
    OpenImageFile(640, 520);
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    int width = 0, height = 0;
    const uint16_t *result = m_Window->GetPostProcessingResult(&width, &height);
    // The result without corrections is the base of the expected picture and also what must return
    // once the pass is off.
    const std::vector<uint16_t> plain = Pixels(result, width, height);

    // One disk from the left onto the right half of the gradient.
    SStencil stencil;
    // Positions are fractions of the picture: in 640 x 520 the target centre is (480, 260) and the
    // source centre (160, 260). On a gradient these differ, so the copied disk is visible.
    stencil.fPntDstPosRel = QPointF(0.75, 0.5);
    stencil.fPntSrcPosRel = QPointF(0.25, 0.5);
    stencil.fRadiusRel = 0.05f;
    m_Window->StencilPainter()->SetStencil(0, stencil);
    // The switch is global to the engine, so its earlier state is kept and put back at the end.
    const int wasActive = MP_UI_GetStencilActive();
    MP_UI_SetStencilActive(1);
    // The look's own values have not changed, so the new calculation has to be requested
    // explicitly.
    m_Look.recalcRequested = true;
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    result = m_Window->GetPostProcessingResult(&width, &height);
    const std::vector<uint16_t> corrected = Pixels(result, width, height);
    std::vector<uint16_t> expected = plain;
    const MP_StencilTable &list = m_Window->StencilPainter()->GetStencilList();
    // Applies the painter's own list to the plain result, in place. Equality with the window's
    // picture then shows that the corrections come after the look and not before it.
    MP_ApplyStencils(list.count, list.dstX, list.dstY, list.radius, list.srcX, list.srcY, width, height,
                     expected.data(), expected.data());
    // Guards the next check: if the disk changed nothing, equality would prove nothing about the
    // pass.
    EXPECT_NE(expected, plain);
    EXPECT_EQ(corrected, expected);

    MP_UI_SetStencilActive(0);
    m_Look.recalcRequested = true;
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    result = m_Window->GetPostProcessingResult(&width, &height);
    EXPECT_EQ(Pixels(result, width, height), plain);
    MP_UI_SetStencilActive(wasActive);
}

TEST_F(MainWindowCalculation, GivenPathsAreSavedWithoutAskingAndRememberOnlyOutsideSendTo)
{
    OpenWithSeries(96, 64, 96, 64);
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    // The cases build on each other, because the remembered format lasts from one to the next. The
    // first is a send-to save and stores nothing, so the default 1 is read; "d.bmp" fails and
    // leaves the 5 stored by "c.tif32".
    const struct {
        const char *name;
        bool sendTo;
        unsigned stored; // the format index afterwards; 1 is the default
    } cases[] = {
        {"a.TIFF", true, 1}, {"b.TIFF", false, 2}, {"c.tif32", false, 5}, {"d.bmp", false, 5}, {"e.png", false, 7},
    };
    for (const auto &c : cases) {
        const QString path = QDir::currentPath() + QLatin1Char('/') + QLatin1String(c.name);
        QStringList errors;
        {
            // The message capture covers a single save, so an error of one case cannot be taken
            // for the next one's.
            qm_test::CapturedMessages messages;
            testing::internal::CaptureStdout();
            m_Window->saveResultImage(path, c.sendTo);
            testing::internal::GetCapturedStdout();
            errors = messages.Texts(2);
        }
        // Opened anew for each case, so it reads what the save has just stored.
        const QSettings remembered(m_sUserFolder + QStringLiteral("lastsaveformat.ini"), QSettings::IniFormat);
        EXPECT_EQ(remembered.value(QStringLiteral("lastSavedFormat"), 1u).toUInt(), c.stored) << c.name;
        // The folder is remembered by saves through the file dialog only; a path given by the
        // caller must not change what the dialog offers next.
        EXPECT_FALSE(remembered.contains(QStringLiteral("lastDialogPath"))) << c.name;
        // A given path is taken as it is: one the writer cannot serve is said to fail.
        EXPECT_EQ(errors.isEmpty(), QLatin1String(c.name) != QLatin1String("d.bmp")) << c.name;
    }
    // Either spelling of the ending is accepted, so the check does not depend on whether the
    // writer changes its case.
    EXPECT_TRUE(QFile::exists(QStringLiteral("b.tiff")) || QFile::exists(QStringLiteral("b.TIFF")));
    EXPECT_TRUE(QFile::exists(QStringLiteral("e.png")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("d.bmp"))) << "the writer knows no such format";
}

TEST_F(MainWindowCalculation, TypedNamesAreWrittenInTheChosenFormatAndAFailedWriteIsReported)
{
    OpenWithSeries(96, 64, 96, 64);
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("typed"));
    QDir().mkpath(folder);
    // The order matters: "photo.jpeg" expects the 2 that "print" stored before it. A typed name
    // without an ending gets the one of the chosen filter, so "photo" becomes "photo.jpg".
    const struct {
        const char *typed;
        const char *filter;
        const char *written;
        FREE_IMAGE_FORMAT format;
        unsigned stored;
    } cases[] = {
        {"photo", "Jpeg 8-Bit (*.jpg)", "photo.jpg", FIF_JPEG, 1},
        {"print", "TIFF 16-Bit (*.tiff)", "print.tiff", FIF_TIFF, 2},
        // The long JPEG ending is written, but it is no format of the table: the
        // remembered one stays.
        {"photo.jpeg", "TIF 8-Bit (*.tif)", "photo.jpeg", FIF_JPEG, 2},
        // The 32-bit formats have no entry of their own: the typed ending decides.
        {"light.hdr", "PNG 16-Bit (*.png)", "light.hdr", FIF_HDR, 3},
    };
    for (const auto &c : cases) {
        SaveThroughDialog(folder + QLatin1Char('/') + QLatin1String(c.typed), QLatin1String(c.filter));
        const QString written = folder + QLatin1Char('/') + QLatin1String(c.written);
        // FreeImage recognises the type from the file's first bytes, so this checks that the
        // content, and not just the ending, is in the expected format.
        EXPECT_EQ(FreeImage_GetFileType(QFile::encodeName(written).constData(), 0), c.format) << c.typed;
        const QSettings remembered(m_sUserFolder + QStringLiteral("lastsaveformat.ini"), QSettings::IniFormat);
        EXPECT_EQ(remembered.value(QStringLiteral("lastSavedFormat")).toUInt(), c.stored) << c.typed;
    }
    // The complete listing also rules out extra files, such as one with a second ending appended.
    EXPECT_EQ(qm_test::folderEntries(folder), (QStringList{"light.hdr", "photo.jpeg", "photo.jpg", "print.tiff"}));

    // A name typed with the ending of a format the writer does not know goes to it as
    // typed, not renamed into "r10.bmp.tif": nothing is written, and the user is told.
    QStringList refused;
    {
        // This capture starts before the dialog opens, because the refusal comes during the save
        // itself.
        qm_test::CapturedMessages messages;
        SaveThroughDialog(folder + QStringLiteral("/r10.bmp"), QStringLiteral("TIF 8-Bit (*.tif)"));
        refused = messages.Texts(2);
    }
    EXPECT_TRUE(refused.contains(T("Die Dateiendung nennt kein Bildformat, das gespeichert werden kann.")))
        << refused.join('\n').toStdString();
    EXPECT_EQ(qm_test::folderEntries(folder), (QStringList{"light.hdr", "photo.jpeg", "photo.jpg", "print.tiff"}));
    EXPECT_EQ(QSettings(m_sUserFolder + QStringLiteral("lastsaveformat.ini"), QSettings::IniFormat)
                  .value(QStringLiteral("lastSavedFormat"))
                  .toUInt(),
              3u);

    // A disk that is full: the user is told, and no file is left.
    QStringList errors;
    {
        qm_test::CapturedMessages messages;
        // The raw pixels alone are 96 * 64 * 3 * 2 = 36864 bytes, far over the 512 allowed. The
        // limit ends with the block, before the folder is examined.
        qm_test::ScopedFileSizeLimit limit(512);
        SaveThroughDialog(folder + QStringLiteral("/full"), QStringLiteral("TIFF 16-Bit (*.tiff)"));
        errors = messages.Texts(2);
    }
    // Exactly one error is expected, and it names the complete path with the ".tiff" that the
    // filter added to the typed "full".
    EXPECT_EQ(errors, QStringList{T("Dateifehler:") + QLatin1Char(' ') + folder + QStringLiteral("/full.tiff ") +
                                  T("konnte nicht erstellt werden")});
    // The same four files as before: the file begun under the limit has been removed again.
    EXPECT_EQ(qm_test::folderEntries(folder).size(), 4);
}

TEST_F(MainWindowCalculation, A32BitFileOfTheExposureStageIsTheFusionOfItsExposures)
{
    // Two exposures of horizontal grey ramps, 0.3 to 0.6 and 0.15 to 0.3.
    constexpr int kW = 96, kH = 64;
    // Column 0 gets the low value and column 95 the high one, as fractions of 65535 cut to whole
    // numbers; 0.3 becomes 19660. All rows and channels are alike.
    const auto ramp = [](float low, float high) {
        std::vector<uint16_t> image(size_t(kW) * kH * 3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c)
                    image[(size_t(y) * kW + x) * 3 + c] =
                        uint16_t((low + (high - low) * float(x) / float(kW - 1)) * 65535.0f);
        return image;
    };
    auto *series = new CExposureSeries;
    series->m_iWidth = series->m_iWidthPrev = kW;
    series->m_iHeight = series->m_iHeightPrev = kH;
    // The second ramp is the first at half the brightness, like the same scene exposed one stop
    // shorter.
    for (const std::vector<uint16_t> &image : {ramp(0.3f, 0.6f), ramp(0.15f, 0.3f)}) {
        auto *exposure = new CExposure;
        exposure->m_iWidth = exposure->m_iWidthPrev = kW;
        exposure->m_iHeight = exposure->m_iHeightPrev = kH;
        ASSERT_TRUE(exposure->Allocate());
        std::memcpy(exposure->m_pImage, image.data(), image.size() * 2);
        // Preview and full image are the same size here and get the same pixels, so it makes no
        // difference to the expected values which of the two is read.
        std::memcpy(exposure->m_pImagePrev, image.data(), image.size() * 2);
        // The count is taken before the exposure is appended, so the names are IMG_0.tif and
        // IMG_1.tif.
        exposure->m_strFileName = QStringLiteral("IMG_%1.tif").arg(series->m_Exposures.size());
        series->m_Exposures.append(exposure);
    }
    series->m_pMaster = series->m_Exposures.first();
    series->m_pMaster->m_bMaster = true;
    // No look is calculated in this test, so the window stays at the exposure stage and a 32-bit
    // save has the fusion to write.
    m_Window = Open();
    testing::internal::CaptureStdout();
    m_Window->SetExposureSeries(series);
    testing::internal::GetCapturedStdout();

    // The fusion of the exposures as the engine makes it from the series' own record.
    HDRFusionParams record;
    ASSERT_TRUE(series->FillFusionRecord(record, true));
    const qm_test::Bitmap fused(FreeImage_AllocateT(FIT_RGBF, kW, kH));
    // The record only borrows the bitmap, which fused owns and must keep alive for the calculation
    // and for reading it afterwards.
    record.outputBitmap = fused.get();
    // Success is 1 here, unlike the sharpening function, which returns 0.
    ASSERT_EQ(MP_CalcHDRFusionFloat(&record, 0, kH, 4), 1);
    // Reads the scan lines in FreeImage's own order, which starts at the bottom. Both bitmaps are
    // read this way, so no row needs turning round before they are compared.
    const auto channels = [](FIBITMAP *bitmap) {
        std::vector<float> values;
        for (int line = 0; line < kH; ++line) {
            const auto *row = reinterpret_cast<const float *>(FreeImage_GetScanLine(bitmap, line));
            values.insert(values.end(), row, row + kW * 3);
        }
        return values;
    };
    const std::vector<float> expected = channels(fused.get());
    // The reference fills the range from 0 to 1 exactly, which also shows that it is neither blank
    // nor clipped to something narrower.
    EXPECT_FLOAT_EQ(*std::min_element(expected.begin(), expected.end()), 0.0f);
    EXPECT_FLOAT_EQ(*std::max_element(expected.begin(), expected.end()), 1.0f);

    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("float"));
    QDir().mkpath(folder);
    // PFM stores full 32-bit floats, so nothing may differ. Half floats between 0.5 and 1 lie
    // about 0.0005 apart, which fits within the 0.001 allowed.
    const struct {
        const char *name;
        FREE_IMAGE_FORMAT format;
        float tolerance; // OpenEXR stores half floats
    } cases[] = {{"fused.pfm", FIF_PFM, 0.0f}, {"fused.exr", FIF_EXR, 1e-3f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        QStringList errors;
        {
            qm_test::CapturedMessages messages;
            // The chosen filter says TIFF, so the 32-bit file can only come from the typed ending.
            SaveThroughDialog(path, QStringLiteral("TIFF 16-Bit (*.tiff)"));
            errors = messages.Texts(2);
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_FALSE(m_bCropWindowShown) << "the exposure stage saves the series' picture";
        const qm_test::Bitmap file(FreeImage_Load(c.format, QFile::encodeName(path).constData(), 0));
        ASSERT_TRUE(file);
        // Channels() treats the scan lines as three floats per pixel, so another image type has to
        // stop the test here.
        ASSERT_EQ(FreeImage_GetImageType(file.get()), FIT_RGBF);
        const std::vector<float> written = channels(file.get());
        ASSERT_EQ(written.size(), expected.size());
        for (size_t i = 0; i < written.size(); ++i)
            ASSERT_NEAR(written[i], expected[i], c.tolerance) << i;
    }
}

TEST_F(MainWindowCalculation, APreviewSizeResultIsSavedAtFullSizeOnRequest)
{
    MP_UI_SetPreviewScalingFactor(0.5f);
    // Without the options' automatic answer the user is asked.
    SetOptions({{QStringLiteral("automatics/m_pAutoSaveImagePreviewModeCheckBox"), false}});
    // The window opens after the option has been written, so that it starts with the automatic
    // answer turned off.
    m_Window = Open();
    // The preview size (after the options' own) that halves a 960 x 640 picture's sides.
    MP_UI_SetPreviewSize(0.1537f);
    testing::internal::CaptureStdout();
    m_Window->SetExposureSeries(MakeSeries(960, 640, 480, 320));
    testing::internal::GetCapturedStdout();
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    // The two answers can only be told apart if the result on screen really is smaller than the
    // picture.
    ASSERT_EQ(CPostProcessing::GetResultSize(), QSize(480, 320));
    const std::vector<uint16_t> preview = ResultPixels();

    const struct {
        const char *answer;
        QSize written;
    } cases[] = {{"Nein", QSize(480, 320)}, {"Ja", QSize(960, 640)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        const QString path = QDir::currentPath() + QStringLiteral("/") + QLatin1String(c.answer) + ".tiff";
        QString question;
        {
            auto answer = qm_test::WhenModalShows([&](QWidget *modal) {
                auto *box = static_cast<QMessageBox *>(modal);
                question = box->text();
                // The button is found by its translated caption, so the order of the buttons does
                // not matter.
                for (QAbstractButton *button : box->buttons())
                    if (button->text() == T(c.answer))
                        button->click();
            });
            Calculate([&] { m_Window->saveResultImage(path); });
        }
        // Had no box appeared, the text would still be empty, so this also checks that the user
        // was asked.
        EXPECT_EQ(question, T("Preview-Modus! Neu berechnen?"));
        int width = 0, height = 0;
        const std::vector<uint16_t> written = FilePixels(path, &width, &height);
        EXPECT_EQ(QSize(width, height), c.written);
        // "Nein" writes the preview result as it is. "Ja" must equal the look run on the full
        // source pixels, not an enlarged preview; the source is unsharpened because a full-size
        // pass only copies the series image.
        EXPECT_EQ(written, c.written.width() == 480 ? preview : Expected(m_Look, m_Source, 960, 640));
        // The preview mode and its result are as they were.
        EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);
        // The full-size run used the same static buffer, so the window has to restore the preview
        // result afterwards.
        EXPECT_EQ(ResultPixels(), preview);
    }
}

TEST_F(MainWindowCalculation, ChangesRecalculateInRealTimeOrOnRequest)
{
    OpenWithSeries(96, 64, 96, 64);
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    // Changes the value in the look directly and raises the flags that tell the window about it;
    // without them the window would have no sign of a change.
    const auto setBrightness = [&](float brightness) {
        m_Look.Operators()[0].Parameters[0].pfValues[0] = brightness;
        m_Look.settingsChanged = true;
        m_Look.changeOutsidePreset = true;
    };

    // The look runs on the series image, which the preview pass has sharpened.
    int width = 0, height = 0;
    const uint16_t *seriesImage = m_Window->GetSeriesImage(&width, &height);
    // Copied before the recalculations, as each reference below has to start from this image and
    // not from a previous result.
    const std::vector<uint16_t> series = Pixels(seriesImage, width, height);
    ASSERT_EQ(QSize(width, height), QSize(96, 64));

    setBrightness(0.3f);
    Calculate([&] { m_Window->updateCurrentPostProcessing(); });
    EXPECT_EQ(ResultPixels(), Expected(m_Look, series, 96, 64));
    // A finished calculation takes both flags back, so the same change is not calculated twice.
    EXPECT_FALSE(m_Look.settingsChanged);
    EXPECT_FALSE(m_Look.changeOutsidePreset);

    // Real-time mode off: a change calculates nothing until the recalculate button.
    Calculate([&] { m_Window->realTimeModeToggled(false); });
    const std::vector<uint16_t> before = ResultPixels();
    // The new value is in the look from here on, but the result must stay that of 0.3 until the
    // button is pressed.
    setBrightness(0.9f);
    Calculate([&] { m_Window->updateCurrentPostProcessing(); });
    EXPECT_EQ(ResultPixels(), before);
    // The button calculates although real-time mode is still off, and clears its own request
    // afterwards.
    Calculate([&] { m_Window->refreshClicked(); });
    EXPECT_EQ(ResultPixels(), Expected(m_Look, series, 96, 64));
    EXPECT_FALSE(CProgramState::Instance()->m_bRealTime);
    EXPECT_FALSE(m_Look.recalcRequested);
    Calculate([&] { m_Window->realTimeModeToggled(true); });
}

TEST_F(MainWindowCalculation, ARequestDuringARunWaitsForItsEnd)
{
    OpenWithSeries(96, 64, 96, 64);
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    bool asked = false;
    {
        // The service the slots report to; a request is made from inside the run, as a
        // queued signal delivered while the run reports its progress would make it.
        HDRProgressThread service(1, 60000);
        // Without a receiver object the lambda runs directly in the emitting call, so the request
        // really falls inside the running calculation.
        QObject::connect(&service, &HDRProgressThread::sendMessage, [&](const SMessage &message) {
            // Reacts once, to the message naming the look's operator. Without the flag, the
            // deferred run would report the same step and ask for yet another run.
            if (asked || message.uiStepId != 5 || message.sText != m_Look.Operators()[0].Name)
                return;
            asked = true;
            // The outer run was started with 0.9; the newer 0.2 is what has to count in the end.
            m_Look.Operators()[0].Parameters[0].pfValues[0] = 0.2f;
            m_Look.settingsChanged = true;
            m_Window->updateCurrentPostProcessing();
        });
        m_Look.Operators()[0].Parameters[0].pfValues[0] = 0.9f;
        m_Look.settingsChanged = true;
        Calculate([&] { m_Window->updateCurrentPostProcessing(); });
    }
    // If the message never came, no request was made during the run and the comparison below would
    // prove nothing.
    ASSERT_TRUE(asked);
    // A recalculation from the image with the newest settings gives the same result: the
    // deferred run started from the image, not from the result before it.
    const std::vector<uint16_t> result = ResultPixels();
    Calculate([&] { m_Window->refreshClicked(); });
    EXPECT_EQ(ResultPixels(), result) << "the newest settings, run once on the image";
    // The preset previews must not stay paused once the deferred run has finished as well.
    EXPECT_FALSE(PresetPreviewsPaused(*m_Window));
}

TEST_F(MainWindowCalculation, NoResultOfThePictureSizeIsNotWritten)
{
    // The document is 96 x 64, so the 8 x 8 result put into the buffer below can be recognised by
    // its size.
    OpenWithSeries(96, 64, 96, 64);
    Calculate([&] { m_Window->updatePostProcessing(&m_Look, nullptr); });
    // Another picture's result is in the buffer: it must not be written as this one's.
    const std::vector<uint16_t> other = qm_test::gradientImage(8, 8);
    CPostProcessing::PrepareResultBuffer(other.data(), QSize(8, 8), QSize(8, 8), false);
    QStringList errors;
    {
        qm_test::CapturedMessages messages;
        Calculate([&] { m_Window->saveResultImage(QDir::currentPath() + QStringLiteral("/none.tiff")); });
        errors = messages.Texts(2);
    }
    // The user is told once, and the missing file below shows that the foreign pixels were not
    // written under this picture's name.
    EXPECT_EQ(errors, QStringList{T("Es ist kein berechnetes Ergebnisbild vorhanden.")});
    EXPECT_FALSE(QFile::exists(QStringLiteral("none.tiff")));
}

TEST_F(MainWindowCalculation, TheWindowBuildsTheProtectionMasksThePipelineAsksFor)
{
    // No document is loaded: the mask is built from the picture passed in the call.
    m_Window = Open();
    constexpr int width = 32, height = 24;
    // A flat grey makes any unwanted change to the image show up in the comparison below.
    std::vector<uint16_t> image(size_t(width) * height * 3, 30000);
    const std::vector<uint16_t> before = image;
    // "Randbereiche intensiv schützen": the edges keep the image as it was.
    PP_Host().calcPresetMask(nullptr, image.data(), width, height, width, height, 34);
    const uint16_t *mask = MP_UI_GetMaskBuffer();
    ASSERT_NE(mask, nullptr);
    // The mask has one value per pixel. The centre, at index 12 * 32 + 16 = 400, takes the full
    // effect with 65535, while the corner has 0 and keeps the original.
    EXPECT_EQ(mask[size_t(height / 2) * width + width / 2], 65535);
    EXPECT_EQ(mask[0], 0);
    // The untouched picture is kept beside the mask, with all three channels, so that protected
    // areas can be taken from it.
    EXPECT_EQ(Pixels(MP_UI_GetMaskOriginalBuffer(), width, height), before);
    EXPECT_EQ(image, before) << "the passes never show the mask";
    // The mask buffers belong to the engine and not to the window, so they are released here
    // instead of being left for the next test.
    MP_UI_ReleaseMaskBuffers(1);
}

} // namespace main_window_calculation_test
