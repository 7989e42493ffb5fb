// The save dialogs of the real main window for masks, depth maps, focus-peaking masks and
// curve files: where they start, what they propose and remember, and what they write.

#include "window_fixture.h"

#include "send_to_support.h"

#include "core/engine_state.h"
#include "foundation/program_state.h"
#include "pipeline/post_processing.h"
#include "postprocessing/post_processing_dock.h"
#include "views/focus_peaking.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace main_window_save_dialogs_test {

// Checks the window's file dialogs by running a save or choose call, answering the dialog while it
// is open, and comparing what it offered with what ended up on disk. Answer does this for every
// test and returns the offer; a test then loads the written file or reads the remembered folder
// from the settings file. The remembered folder carries over from one answer to the next, so the
// order of the answers within a test matters. Options are set before the window is opened. The
// focus peaking test also changes preview settings of the engine, which live outside the window,
// and sets them back at its end.
QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// What a file dialog offered.
struct SOffer {
    // Stays false, with the strings empty, when the call opened no dialog; the tests for "nothing
    // to save" rely on this.
    bool shown = false;
    QString caption;
    QString filter;
    QString folder;
    QString name;
};

class MainWindowSaveDialogs : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_sFolder = m_Temp.Path(QStringLiteral("chosen"));
        QDir().mkpath(m_sFolder);
    }
    void TearDown() override
    {
        // The window is destroyed before the shared result buffers are released, so no window is
        // left that could still read them.
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    // Options must be set before this call, because it opens the window. The proposed names come
    // from the series' path: IMG_0101.tif leads to IMG_0101_mask and IMG_0101_depthmap.
    void OpenWithSeries()
    {
        m_Window = Open();
        testing::internal::CaptureStdout();
        m_Window->SetExposureSeries(qm_test::MakeSeries(1, 16, 8, 1, m_Temp.Path(QStringLiteral("IMG_0101.tif"))));
        testing::internal::GetCapturedStdout();
    }

    // Runs the call and answers its file dialog with path (cancels for an empty path),
    // after choosing the filter when one is given.
    SOffer Answer(const std::function<void()> &call, const QString &path, const QString &filter = QString())
    {
        SOffer offer;
        {
            // The watcher has to exist before the call, which does not return while its modal
            // dialog is open. The inner scope ends the watcher before the offer is returned, so it
            // cannot answer a later dialog.
            auto answer = qm_test::WhenModalOfTypeShows<QFileDialog>([&](QFileDialog *dialog) {
                offer.shown = true;
                offer.caption = dialog->windowTitle();
                offer.filter = dialog->selectedNameFilter();
                offer.folder = dialog->directory().absolutePath();
                // The proposed name is read from the line edit inside Qt's own widget dialog, so
                // the tests depend on that dialog being used and not the platform's native one.
                offer.name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                if (path.isEmpty()) {
                    static_cast<QDialog *>(dialog)->reject();
                    return;
                }
                if (!filter.isEmpty())
                    dialog->selectNameFilter(filter);
                dialog->selectFile(path);
                // QFileDialog declares accept() protected, so it is called through QDialog, where
                // it is public. The call is virtual and still runs the file dialog's own checks
                // and its handling of the ending.
                static_cast<QDialog *>(dialog)->accept();
            });
            // GoogleTest allows one stdout capture at a time, so a caller must not have its own
            // capture running when it uses Answer.
            testing::internal::CaptureStdout();
            call();
            testing::internal::GetCapturedStdout();
        }
        return offer;
    }

    // Opens the settings file anew on each call, so it reports what was stored and not what the
    // window holds in memory. Empty when no folder was ever remembered.
    QString Remembered() const
    {
        return QSettings(m_sUserFolder + QStringLiteral("lastsaveformat.ini"), QSettings::IniFormat)
            .value(QStringLiteral("lastDialogPath"))
            .toString();
    }

    qm_test::TemporaryFolderOfTheTest m_Temp;
    std::unique_ptr<HDRMainWindow> m_Window;
    QString m_sFolder;
};

TEST_F(MainWindowSaveDialogs, MasksAndDepthMapsAreWrittenAsGreyPicturesWithoutMetadata)
{
    OpenWithSeries();
    // The series' depth map, an RGB16 picture it owns.
    CExposureSeries *series = m_Window->GetExposureSeries();
    series->m_iDepthMapWidth = 16;
    series->m_iDepthMapHeight = 8;
    // Six bytes a pixel, three 16-bit channels, 768 bytes in all. The series owns the buffer from
    // here on, so the test does not free it.
    series->m_pDepthMap = static_cast<uint8_t *>(std::malloc(16 * 8 * 6));
    auto *depth = reinterpret_cast<uint16_t *>(series->m_pDepthMap);
    std::vector<uint16_t> mask(16 * 8);
    for (size_t i = 0; i < mask.size(); ++i) {
        // The largest value is 127 * 500 + 7 = 63507, so none wraps around in 16 bits and every
        // pixel has its own grey.
        mask[i] = uint16_t(i * 500 + 7);
        // Only green carries the depth; red and blue hold constants, so a writer that took another
        // channel or mixed them would fail the comparison below. Pixel 1 has green 303 and must
        // come out as 303 in all three channels.
        depth[i * 3] = 1, depth[i * 3 + 1] = uint16_t(i * 300 + 3), depth[i * 3 + 2] = 65535;
    }

    const SOffer maskOffer = Answer([&] { m_Window->SaveMask(16, 8, mask.data()); }, m_sFolder + "/mask.tiff");
    EXPECT_EQ(maskOffer.caption, T("Maske speichern"));
    EXPECT_EQ(maskOffer.filter, QStringLiteral("TIFF 16-Bit (*.tiff)"));
    EXPECT_EQ(maskOffer.name, QStringLiteral("IMG_0101_mask"));
    EXPECT_EQ(Remembered(), m_sFolder);

    // The ending of the chosen filter is added to a name typed without one.
    const SOffer depthOffer = Answer([&] { m_Window->SaveDepthMap(); }, m_sFolder + "/depth", "PNG 16-Bit (*.png)");
    EXPECT_EQ(depthOffer.caption, T("Tiefenkarte speichern"));
    EXPECT_EQ(depthOffer.name, QStringLiteral("IMG_0101_depthmap"));
    EXPECT_EQ(depthOffer.folder, m_sFolder) << "the remembered folder";

    const struct {
        const char *file;
        // The grey expected at a pixel index counted row by row, y * 16 + x.
        std::function<uint16_t(size_t)> grey;
    } written[] = {
        {"mask.tiff", [&](size_t i) { return mask[i]; }},
        {"depth.png", [&](size_t i) { return depth[i * 3 + 1]; }},
    };
    for (const auto &w : written) {
        SCOPED_TRACE(w.file);
        const qm_test::Bitmap bitmap = qm_test::loadByContent(m_sFolder + QLatin1Char('/') + QLatin1String(w.file));
        ASSERT_TRUE(bitmap);
        ASSERT_EQ(FreeImage_GetImageType(bitmap.get()), FIT_RGB16);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(qm_test::bitmapChannel(bitmap.get(), x, y, c), w.grey(size_t(y) * 16 + x));
    }

    // An 8-bit JPEG, and no program tags: no master file is handed to the writer.
    Answer([&] { m_Window->SaveMask(16, 8, mask.data()); }, m_sFolder + "/mask.jpg", "Jpeg 8-Bit (*.jpg)");
    const qm_test::Bitmap jpeg = qm_test::loadByContent(m_sFolder + "/mask.jpg");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(FreeImage_GetBPP(jpeg.get()), 24u);
    EXPECT_EQ(qm_test::tagText(jpeg.get(), FIMD_IPTC, "OriginatingProgram"), "<none>");
}

TEST_F(MainWindowSaveDialogs, AFixedResultsFolderOrThePluginsSourceFolderIsWhereTheyStart)
{
    const QString results = m_Temp.Path(QStringLiteral("results"));
    QDir().mkpath(results);
    SetOptions({{QStringLiteral("paths/results"), results}});
    OpenWithSeries();
    const std::vector<uint16_t> picture = qm_test::gradientImage(16, 8);

    const SOffer offer = Answer([&] { m_Window->SaveFocusPeakingMask(16, 8, picture.data()); }, results + "/peaks.tif");
    EXPECT_EQ(offer.caption, T("Focus-Peaking Maske speichern"));
    EXPECT_EQ(offer.filter, QStringLiteral("TIF 8-Bit (*.tif)"));
    EXPECT_EQ(offer.folder, results);
    EXPECT_EQ(offer.name, T("Focus Peaking Maske"));
    EXPECT_TRUE(QFile::exists(results + "/peaks.tif"));
    EXPECT_TRUE(Remembered().isEmpty()) << "a fixed folder is not remembered";

    // Nothing to save: no dialog.
    EXPECT_FALSE(Answer([&] { m_Window->SaveFocusPeakingMask(16, 8, nullptr); }, QString()).shown);
    // A width of zero counts as nothing to save, even with valid pixels.
    EXPECT_FALSE(Answer([&] { m_Window->SaveMask(0, 8, picture.data()); }, QString()).shown);

    // During a plug-in hand-over the mask dialog opens beside the host's picture.
    const QString host = m_Temp.Path(QStringLiteral("host"));
    QDir().mkpath(host);
    // Only the folder of this path matters, the file itself is never created. The results folder
    // is still set in the options here, so the check also shows that the hand-over's folder goes
    // before it.
    m_Window->SetPluginHandOver(host + QStringLiteral("/source.tif"), QString(), QString(), QString());
    std::vector<uint16_t> mask(16 * 8, 1000);
    const SOffer cancelled = Answer([&] { m_Window->SaveMask(16, 8, mask.data()); }, QString());
    EXPECT_EQ(cancelled.folder, host);
    EXPECT_TRUE(qm_test::folderEntries(host).isEmpty());
}

TEST_F(MainWindowSaveDialogs, CurveFilesAreOnlyChosen)
{
    OpenWithSeries();
    const QString filter = T("Kuvendatei") + QStringLiteral(" (*.ini)");
    QString chosen;
    const SOffer save = Answer([&] { chosen = m_Window->SelectCurveFileToSave(); }, m_sFolder + "/curve");
    EXPECT_EQ(save.caption, T("Kurvendatei speichern"));
    EXPECT_EQ(save.filter, filter);
    EXPECT_EQ(save.name, T("My Curve"));
    // File names are appended straight to m_sUserFolder, so it ends in a separator; QDir drops
    // that to match the form the dialog reports.
    EXPECT_EQ(save.folder, QDir(m_sUserFolder).absolutePath()) << "nothing remembered yet: the user folder";
    EXPECT_EQ(chosen, m_sFolder + "/curve.ini");
    EXPECT_FALSE(QFile::exists(chosen)) << "the position picker writes it";
    EXPECT_EQ(Remembered(), m_sFolder);

    // A file to load has to exist before the dialog accepts it; an empty one is enough, as it is
    // only chosen. The temporary QFile closes it at the end of the statement.
    QFile(m_sFolder + "/old.ini").open(QIODevice::WriteOnly);
    const SOffer load = Answer([&] { chosen = m_Window->SelectCurveFileToLoad(); }, m_sFolder + "/old.ini");
    EXPECT_EQ(load.caption, T("Kurvendatei einladen"));
    EXPECT_EQ(load.folder, m_sFolder);
    EXPECT_EQ(chosen, m_sFolder + "/old.ini");
    // chosen still holds old.ini from the step before, so an empty string shows that cancelling
    // really returned one.
    Answer([&] { chosen = m_Window->SelectCurveFileToLoad(); }, QString());
    EXPECT_TRUE(chosen.isEmpty());

    // A presets folder of the options wins and is not replaced by a choice.
    m_Window.reset();
    const QString presets = m_Temp.Path(QStringLiteral("presets"));
    QDir().mkpath(presets);
    SetOptions({{QStringLiteral("paths/presets"), presets}});
    OpenWithSeries();
    const SOffer fixed = Answer([&] { chosen = m_Window->SelectCurveFileToSave(); }, presets + "/mine.ini");
    EXPECT_EQ(fixed.folder, presets);
    EXPECT_EQ(chosen, presets + "/mine.ini");
    EXPECT_EQ(Remembered(), m_sFolder);
}

// The focus peaking area's mask: made from the full-size result even in preview mode,
// which is back on afterwards, and from the picture, not from the marks the screen shows
// on it; the sharpness picture shows once a result exists.
TEST_F(MainWindowSaveDialogs, TheDocksFocusPeakingMaskIsMadeAtFullSize)
{
    const int sizeMode = MP_UI_GetPreviewSizeMode();
    const float previewSize = MP_UI_GetPreviewSize();
    MP_UI_SetPreviewScalingFactor(0.5f);
    CProgramState::Instance()->m_bPreviewMode = true;
    m_Window = Open();
    // Previews of a quarter of the pixels whatever the view.
    MP_UI_SetPreviewSizeMode(0);
    // The size is given in millions of pixels: 480 * 320 / 1000000 = 0.1536, a quarter of the
    // 0.6144 of the 960 x 640 picture.
    MP_UI_SetPreviewSize(480.0f * 320.0f / 1000000.0f);
    testing::internal::CaptureStdout();
    m_Window->SetExposureSeries(qm_test::MakeSeries(1, 960, 640, 2, m_Temp.Path(QStringLiteral("IMG_0101.tif"))));
    m_Window->show();
    m_Window->postProcessing();
    testing::internal::GetCapturedStdout();
    auto *dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    ASSERT_NE(dock, nullptr);
    auto *label = dock->findChild<QLabel *>(QStringLiteral("m_pFocusPeakingHistogramLabel"));

    testing::internal::CaptureStdout();
    QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pFocusPeakingButton")), Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    int width = 0, height = 0;
    ASSERT_NE(m_Window->GetPostProcessingResult(&width, &height), nullptr);
    EXPECT_LT(width, 960) << "the preview";
    EXPECT_FALSE(label->pixmap().isNull());
    EXPECT_EQ(label->pixmap().size(), QSize(290, 145));

    const QString path = m_sFolder + QStringLiteral("/peaks.tiff");
    const SOffer offer = Answer(
        [&] { QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pFocusPeakingSaveMaskButton")),
                                Qt::LeftButton); },
        path, QStringLiteral("TIFF 16-Bit (*.tiff)"));
    EXPECT_EQ(offer.caption, T("Focus-Peaking Maske speichern"));
    const qm_test::Bitmap written = qm_test::loadByContent(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(FreeImage_GetWidth(written.get()), 960u);
    EXPECT_EQ(FreeImage_GetHeight(written.get()), 640u);
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode);

    // The full-size picture again, its marks on the screen only, then without them.
    auto &hooks = static_cast<IMainWindowHooks &>(*m_Window);
    testing::internal::CaptureStdout();
    // Leaves preview mode, so the results that follow have the full 960 x 640 pixels and can be
    // compared with the written mask.
    hooks.TogglePreviewModeButton();
    testing::internal::GetCapturedStdout();
    const uint16_t *picture = hooks.GetPostProcessingResult(&width, &height);
    ASSERT_EQ(QSize(width, height), QSize(960, 640));
    // Counted before the screen result is fetched, because that call writes width and height
    // again.
    const size_t values = size_t(width) * height * 3;
    EXPECT_FALSE(std::equal(picture, picture + values, hooks.GetScreenResult(&width, &height)))
        << "the screen shows marks";
    const int threshold = dock->FocusPeakingThreshold();
    testing::internal::CaptureStdout();
    // This second click switches the marks off. The picture is then fetched anew, and the expected
    // mask is calculated from it with the dock's threshold.
    QTest::mouseClick(dock->findChild<QPushButton *>(QStringLiteral("m_pFocusPeakingButton")), Qt::LeftButton);
    testing::internal::GetCapturedStdout();
    picture = hooks.GetPostProcessingResult(&width, &height);
    ASSERT_EQ(QSize(width, height), QSize(960, 640));
    std::vector<uint16_t> expected(values);
    MP_UI_CalcFocusPeakingMask(width, height, picture, expected.data(), threshold);
    // Differences are counted and checked once, so a wrong mask gives one failure with a number
    // and not up to 614400 of them. The first channel of each pixel stands for all three.
    size_t differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += qm_test::bitmapChannel(written.get(), x, y, 0) != expected[(size_t(y) * width + x) * 3];
    EXPECT_EQ(differing, 0u);
    // The window goes before the engine's settings are put back, so it cannot react to the change.
    m_Window.reset();
    MP_UI_SetPreviewScalingFactor(1.0f);
    MP_UI_SetPreviewSizeMode(sizeMode);
    MP_UI_SetPreviewSize(previewSize);
}

} // namespace main_window_save_dialogs_test
