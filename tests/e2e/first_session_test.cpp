// A user's first session with the program, end to end, in the program's own application
// object set up as its start does: a photograph given on the command line is edited with
// three operators of the catalogue and a shipped preset, the edits are undone and redone,
// the result is saved as 16-bit TIFF and as JPEG and the work as a project; the program
// quits and, started again, opens the project with the same result. Three bracketed TIFF
// shots handed over by a second start become the series the program makes of them, whose
// HDR image is tone-mapped and saved.

#include "program_session.h"

#include "app/files/file_test_support.h"
#include "app/shell/modal_script.h"
#include "support/window_input.h"
#include "foundation/hdr_slider.h"
#include "postprocessing/presets_dock.h"
#include "projects/timeline_dock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <cmath>
#include <vector>

namespace first_session_test
{

using e2e_session::FilePixels;
using e2e_session::Photograph;
using e2e_session::Pixels;
using e2e_session::UserAtTheScreen;

constexpr int W = 640, H = 520;

using FirstSession = e2e_session::ProgramSession;

TEST_F(FirstSession, APhotographIsEditedSavedAndReopenedWithTheSameResult)
{
    const QString photo = QDir::current().absoluteFilePath(QStringLiteral("pictures/Urlaub 01.jpg"));
    ASSERT_TRUE(Photograph().save(photo, "JPEG", 95));

    // Started with the photograph: it opens in the post-processing stage and shows.
    Start({photo});
    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr) << "the command line's photograph was not opened";
    EXPECT_EQ(QSize(int(series->m_iWidth), int(series->m_iHeight)), QSize(W, H));
    EXPECT_TRUE(m_Window->windowTitle().endsWith(photo)) << m_Window->windowTitle().toStdString();
    const std::vector<uint16_t> opened = Result();
    ASSERT_EQ(opened.size(), size_t(W) * H * 3);
    ExpectViewShowsTheCurrentImage();

    // Operators of the catalogue, each set to a value of its own. (The stack works on the
    // grey picture, which the colour variant of the Gaussian smoothing keeps as it is: that
    // one is run by name in the engine tests.)
    const struct {
        const char *kernel;
        double fraction;
    } operators[] = {
        {"MP_calcPixelBalanceChroma", 0.9}, {"MP_calcPixelChannelSmooth", 0.05}, {"MP_calcPixelDeNoiseIterative", 0.9},
        {"MP_calcPixelGaussSmooth", 0.6},   {"MP_calcPixelBasicTools", 0.6},     {"MP_calcPixelVignette", 0.9},
        {"MP_calcPixelSoftContrast", 0.7},  {"MP_calcPixelSharpen", 0.9},        {"MP_calcPixelAddGrain", 0.9},
        {"MP_calcPixelGaussAura", 0.5},     {"MP_calcPixelDeNoiseMedian", 0.9},  {"MP_calcPixelDeNoiseGapfill", 0.6}};
    ShowCatalogue();
    std::vector<uint16_t> before = opened;
    for (const auto &op : operators) {
        SCOPED_TRACE(op.kernel);
        AddOperator(QLatin1String(op.kernel));
        const std::vector<uint16_t> added = Result();
        SetFirstSlider(op.fraction);
        const std::vector<uint16_t> set = Result();
        EXPECT_NE(set, added) << "the value changed nothing";
        EXPECT_NE(set, before);
        before = set;
    }
    const std::vector<uint16_t> edited = Result();
    ExpectViewShowsTheCurrentImage();
    Trigger("Undopunkt setzen");

    // A shipped preset over it.
    auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(presets, nullptr);
    ASSERT_GT(presets->boxCount(), 2);
    qm_test::Quietly([&] { QTest::mouseClick(presets->boxAt(2)->previewLabel, Qt::LeftButton); });
    const std::vector<uint16_t> preset = Result();
    EXPECT_NE(preset, edited);
    EXPECT_EQ(m_Window->GetCurrentPostProcessing(), presets->boxAt(2)->postProcessing);
    Trigger("Undopunkt setzen");

    // Undone and redone through the timeline's entries.
    HDRTimelineDockWidget *timeline = m_Window->TimelineDock();
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->getEntryCount(), 2);
    const auto load = [&](int entry) {
        auto *button = timeline->findChild<QPushButton *>(QStringLiteral("timelineLoad%1").arg(entry));
        ASSERT_NE(button, nullptr);
        qm_test::Quietly([&] { QTest::mouseClick(button, Qt::LeftButton); });
    };
    load(0);
    EXPECT_EQ(Result(), edited) << "undo";
    ExpectViewShowsTheCurrentImage();
    load(1);
    EXPECT_EQ(Result(), preset) << "redo";
    ExpectViewShowsTheCurrentImage();

    // Saved as 16-bit TIFF (exactly the result) and as JPEG (close to it).
    const QString tiff = QDir::current().absoluteFilePath(QStringLiteral("results/Urlaub 01.tiff"));
    const QString jpeg = QDir::current().absoluteFilePath(QStringLiteral("results/Urlaub 01.jpg"));
    TriggerWithFile("Ergebnisbild speichern...", tiff);
    TriggerWithFile("Ergebnisbild speichern...", jpeg);
    QSize size;
    EXPECT_EQ(FilePixels(tiff, &size), preset);
    EXPECT_EQ(size, QSize(W, H));
    const std::vector<uint16_t> written = FilePixels(jpeg, &size);
    ASSERT_EQ(written.size(), preset.size());
    double difference = 0.0;
    for (size_t i = 0; i < written.size(); ++i)
        difference += std::abs(int(written[i]) - int(preset[i] >> 8));
    EXPECT_LT(difference / double(written.size()), 2.0);

    // Saved as a project, quit without a question and started again: the same result.
    QDir().mkpath(QStringLiteral("projects"));
    SaveQuitAndReopen(QDir::current().absoluteFilePath(QStringLiteral("projects/Urlaub.quillmereProject")));
    EXPECT_EQ(Result(), preset);
    ExpectViewShowsTheCurrentImage();
}

// Operators added to the stack and saved at once, with the values of their controls
// untouched: the project brings back the very result that was shown.
TEST_F(FirstSession, OperatorsSavedWithTheirFirstValuesReopenWithTheSameResult)
{
    const QString photo = QDir::current().absoluteFilePath(QStringLiteral("pictures/Hafen.jpg"));
    ASSERT_TRUE(Photograph().save(photo, "JPEG", 95));
    Start({photo});
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    ShowCatalogue();
    // Their layer opacity of 100 % and the soft contrast's second slider at 0.375 read
    // back from a file as 100.000008 and 0.37500003.
    AddOperator(QStringLiteral("MP_calcPixelVignette"));
    AddOperator(QStringLiteral("MP_calcPixelSoftContrast"));
    const std::vector<uint16_t> shown = Result();
    ASSERT_EQ(shown.size(), size_t(W) * H * 3);

    QDir().mkpath(QStringLiteral("projects"));
    SaveQuitAndReopen(QDir::current().absoluteFilePath(QStringLiteral("projects/Hafen.quillmereProject")));
    EXPECT_EQ(Result(), shown);
}

// Local contrast with its mask controls and the veiling glare reduction from the
// catalogue: each changes the preview as it is added, and its radius changes it again.
TEST_F(FirstSession, MaskedLocalContrastAndVeilingGlareChangeThePreview)
{
    const QString photo = QDir::current().absoluteFilePath(QStringLiteral("pictures/Gasse.jpg"));
    ASSERT_TRUE(Photograph().save(photo, "JPEG", 95));
    Start({photo});
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    ShowCatalogue();
    std::vector<uint16_t> before = Result();
    ASSERT_EQ(before.size(), size_t(W) * H * 3);
    for (const char *kernel : {"MP_calcPixelMaskLocalContrast", "MP_calcPixelVeilingGlare"}) {
        SCOPED_TRACE(kernel);
        AddOperator(QLatin1String(kernel));
        const std::vector<uint16_t> added = Result();
        EXPECT_NE(added, before) << "adding the operator changed nothing";
        SetFirstSlider(0.1);
        const std::vector<uint16_t> set = Result();
        EXPECT_NE(set, added) << "the radius changed nothing";
        before = set;
    }
    ExpectViewShowsTheCurrentImage();
}

// A slider's playback tells the user over the picture to stop it with the space bar: the
// key ends the playback at the next step, and the slider, the operator and the picture
// keep the value it had reached.
TEST_F(FirstSession, ASliderPlaybackStopsAtTheSpaceBarAsItsHintSays)
{
    const QString photo = QDir::current().absoluteFilePath(QStringLiteral("pictures/Dünen.jpg"));
    ASSERT_TRUE(Photograph().save(photo, "JPEG", 95));
    // The program's own keys, where the space bar is also the key of the real-time mode.
    QDir().mkpath(QStringLiteral("settings"));
    QFile::remove(QStringLiteral("settings/shortcuts.ini"));
    ASSERT_TRUE(QFile::copy(TestSourceDir() + QStringLiteral("/resources/settings/shortcuts.ini"),
                            QStringLiteral("settings/shortcuts.ini")));
    Start({photo});
    ASSERT_NE(m_Window->GetExposureSeries(), nullptr);
    CProgramState::Instance()->m_bPreviewMode = true;
    ShowCatalogue();
    AddOperator(QStringLiteral("MP_calcPixelBasicTools"));
    auto *pages = PostProcessingDock()->findChild<QStackedWidget *>(QStringLiteral("m_pParameterStack"));
    ASSERT_NE(pages, nullptr);
    QWidget *page = pages->currentWidget();
    QPushButton *play = page->findChildren<QPushButton *>(QStringLiteral("playButton")).first();
    HDRSlider *slider = page->findChildren<HDRSlider *>().first();
    for (QWidget *parent = play->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(play, 0, 0);
    const QPoint at = play->mapTo(m_Window.get(), play->rect().center());
    ASSERT_EQ(m_Window->childAt(at), play) << "the play button is out of sight";
    const float start = slider->GetRelativeValue();
    const std::vector<uint16_t> before = Result();
    const bool realTime = CProgramState::Instance()->m_bRealTime;

    int steps = 0, stepsAtKey = 0;
    QObject::connect(PostProcessingDock(), &HDRPostProcessingDockWidget::updateCurrentPostProcessing,
                     PostProcessingDock(), [&] { ++steps; });
    QWindow *window = m_Window->windowHandle();
    // A few steps only: the playback skips steps while a calculation takes long, so a
    // loaded machine shows fewer of them over the whole range.
    qm_test::CWhen stop([&] { return MP_UI_GetRealtimePreview() == 1 && steps >= 3; },
                [&] {
                    stepsAtKey = steps;
                    QTest::keyClick(window, Qt::Key_Space);
                });
    qm_test::ActivateWindow(m_Window.get());
    qm_test::Quietly([&] { QTest::mouseClick(window, Qt::LeftButton, {}, at); });
    ASSERT_TRUE(stop.Done());
    EXPECT_EQ(MP_UI_GetRealtimePreview(), 0);
    EXPECT_LE(steps, stepsAtKey + 2) << "the playback went on after the space bar";
    EXPECT_NE(slider->GetRelativeValue(), start);
    EXPECT_FLOAT_EQ(m_Window->GetCurrentPostProcessing()->Operators().last().Parameters[0].pfValues[0],
                    slider->GetRelativeValue());
    EXPECT_NE(Result(), before) << "the picture went back to the start value";
    EXPECT_EQ(CProgramState::Instance()->m_bRealTime, realTime) << "the key also switched the real-time mode";
    m_Window.reset();
    QFile::remove(QStringLiteral("settings/shortcuts.ini"));
}

TEST_F(FirstSession, BracketedTiffsBecomeAToneMappedHdrImage)
{
    // One scene at three exposures, two stops apart, clipped as a sensor clips.
    const std::vector<uint16_t> scene = qm_test::gradientImage(W, H);
    QStringList shots;
    for (const double gain : {1.0, 0.25, 4.0}) {
        std::vector<uint16_t> shot(scene.size());
        for (size_t i = 0; i < scene.size(); ++i)
            shot[i] = uint16_t(std::min(65535.0, scene[i] * gain));
        shots << QDir::current().absoluteFilePath(QStringLiteral("pictures/Bracket %1.tif").arg(shots.size() + 1));
        ASSERT_TRUE(qm_test::writeBitmap(FIF_TIFF, qm_test::rgb16Bitmap(shot, W, H).get(), shots.last()));
    }

    Start();
    // Handed over by a second start of the program with the three files.
    UserAtTheScreen user;
    qm_test::Quietly([&] { m_Window->receiveMessage(CommandLine(shots)); });
    EXPECT_TRUE(user.m_Boxes.isEmpty()) << user.m_Boxes.join('\n').toStdString();
    CExposureSeries *series = m_Window->GetExposureSeries();
    ASSERT_NE(series, nullptr);
    // A series holds one loaded photograph; the further files are refused and said so.
    ASSERT_EQ(series->m_Exposures.size(), 1);
    EXPECT_EQ(series->m_Exposures.first()->GetFilePath(), shots.first());
    for (const char *text :
         {"Die maximale Anzahl ladbarer Bilddateien ist erreicht.", "Es konnten nicht alle Bilder geladen werden."})
        EXPECT_TRUE(user.m_sLog.contains(CExposureSeries::tr(text))) << user.m_sLog.toStdString();

    // Its HDR image, tone-mapped with a shipped preset.
    int width = 0, height = 0;
    const uint16_t *seriesImage = m_Window->GetSeriesImage(&width, &height);
    const std::vector<uint16_t> hdr = Pixels(seriesImage, width, height);
    ASSERT_EQ(QSize(width, height), QSize(W, H));
    const std::vector<uint16_t> before = Result();
    ASSERT_EQ(before.size(), hdr.size());
    auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(presets, nullptr);
    ASSERT_GT(presets->boxCount(), 1);
    qm_test::Quietly([&] { QTest::mouseClick(presets->boxAt(1)->previewLabel, Qt::LeftButton); });
    const std::vector<uint16_t> toneMapped = Result();
    EXPECT_NE(toneMapped, before);
    EXPECT_NE(toneMapped, hdr);
    ExpectViewShowsTheCurrentImage();

    const QString tiff = QDir::current().absoluteFilePath(QStringLiteral("results/Bracket.tiff"));
    TriggerWithFile("Ergebnisbild speichern...", tiff);
    QSize size;
    EXPECT_EQ(FilePixels(tiff, &size), toneMapped);
    EXPECT_EQ(size, QSize(W, H));
}

} // namespace first_session_test
