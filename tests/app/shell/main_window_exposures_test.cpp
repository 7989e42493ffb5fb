// The exposure dock's edits through the real main window: each slot's effect on the
// series, on the HDR image and on the recalculate button, in and out of real-time mode.

#include "window_fixture.h"

#include "model/exposure_series.h"
#include "views/image_preview.h"
#include "views/info_docks.h"

#include "foundation/program_state.h"
#include "foundation/progress_service.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace main_window_exposures_test {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Samples in one image, 64 * 48 * 3 = 9216: the count that Series() fills and Pixels() copies. The
// cast on the first factor makes the whole product a size_t.
constexpr size_t kSamples = size_t(kWidth) * kHeight * 3;

class MainWindowExposures : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Full size: the series' image is then its reference exposure's, unsharpened.
        CProgramState::Instance()->m_bPreviewMode = false;
        // Each test starts in real-time mode; those about the waiting button switch it off
        // themselves, after Series() has handed over the exposures.
        CProgramState::Instance()->m_bRealTime = true;
        m_Window = Open();
        m_pView = m_Window->findChild<HDRImagePreview *>(QStringLiteral("imagePreview"));
    }
    void TearDown() override
    {
        // The window goes before the flags change, so it never runs with the restored values. The
        // flags live in a process-wide singleton and would otherwise carry over into the next
        // test.
        m_Window.reset();
        CProgramState::Instance()->m_bPreviewMode = true;
        CProgramState::Instance()->m_bRealTime = true;
    }

    // A series of grey-ramp exposures, darkest first, with the one at `master` as master.
    CExposureSeries *Series(std::initializer_list<float> luminances, int master)
    {
        auto *series = new CExposureSeries;
        // Full and preview size are equal, so one loop can fill both buffers with the same sample
        // count.
        series->m_iWidth = series->m_iWidthPrev = kWidth;
        series->m_iHeight = series->m_iHeightPrev = kHeight;
        for (float luminance : luminances) {
            auto *e = new CExposure;
            e->m_iWidth = e->m_iWidthPrev = kWidth;
            e->m_iHeight = e->m_iHeightPrev = kHeight;
            EXPECT_TRUE(e->Allocate());
            for (size_t i = 0; i < kSamples; ++i) {
                // The ramp repeats every 97 samples in steps of 20: a luminance of 0.5 gives 32767
                // at i = 0 and 34687 at i = 96. The cap matters from about 0.98 upwards, where the
                // sum passes 65535 and no longer fits uint16_t.
                const auto value = uint16_t(std::min(65535.0f, luminance * 65535.0f + float(i % 97) * 20.0f));
                e->m_pImage[i] = e->m_pImagePrev[i] = value;
            }
            // The nominal luminance, without the small offset that the ramp adds, so the exposures
            // keep the order of the list passed in.
            e->m_fAvgLuminance = luminance;
            // The size is read before the append, so the names count from 0 and match the index:
            // the second exposure is "exposure1.tif". The Exif test relies on this.
            e->m_strFileName = QStringLiteral("exposure%1.tif").arg(series->m_Exposures.size());
            series->m_Exposures.append(e);
        }
        // The master is recorded twice, as the series' pointer and as the exposure's own flag, and
        // the two have to agree. `master` must be a valid index into `luminances`.
        series->m_pMaster = series->m_Exposures[master];
        series->m_pMaster->m_bMaster = true;
        Run([&] { m_Window->SetExposureSeries(series); });
        return series;
    }

    // Runs a slot with its log lines captured; a progress display that reports an error
    // waits for its continue button, which is pressed for it.
    template <typename F> void Run(F &&f)
    {
        // The timer fires only while `f` runs an event loop, as a waiting progress display does.
        // It is local, so no press can happen after Run() returns.
        QTimer carryOn;
        QObject::connect(&carryOn, &QTimer::timeout, [] {
            if (g_ProgressThread)
                g_ProgressThread.load()->continueClicked();
        });
        carryOn.start(20);
        // GoogleTest allows one stdout capture at a time, so calls of Run() must not be nested.
        testing::internal::CaptureStdout();
        f();
        testing::internal::GetCapturedStdout();
    }

    // Copies the samples, so a result taken before a slot can still be compared after the slot has
    // rewritten the buffer. The image must hold at least kSamples values.
    static std::vector<uint16_t> Pixels(const uint16_t *image) { return {image, image + kSamples}; }
    std::vector<uint16_t> SeriesPixels() const { return Pixels(m_Window->GetExposureSeries()->m_pImage); }
    // Looks the index up in the series' present order, so the same number can mean another
    // exposure after a deletion or an inversion.
    CExposure *At(int n) const { return m_Window->GetExposureSeries()->m_Exposures[n]; }
    QList<CExposure *> Order() const { return m_Window->GetExposureSeries()->m_Exposures; }

    std::unique_ptr<HDRMainWindow> m_Window;
    HDRImagePreview *m_pView = nullptr;
};

TEST_F(MainWindowExposures, SwitchingAnExposureOffRecalculatesInRealTimeOnly)
{
    Series({0.2f, 0.5f, 0.8f}, 1);
    // An exact comparison works because nothing is processed at full size: the series' image holds
    // the reference exposure's samples unchanged.
    EXPECT_EQ(SeriesPixels(), Pixels(At(1)->m_pImage)) << "the master is the reference";

    // Real-time off: nothing is calculated; the recalculate button waits.
    CProgramState::Instance()->m_bRealTime = false;
    // Cleared by hand, so that the check below can only pass if the slot itself enables the
    // button.
    m_pView->setRecalcEnabled(false);
    Run([&] { m_Window->activateExposure(At(1), false); });
    EXPECT_FALSE(At(1)->m_bActive);
    // The exposure is already inactive, yet the image still shows its pixels: the old result stays
    // until someone recalculates.
    EXPECT_EQ(SeriesPixels(), Pixels(At(1)->m_pImage));
    EXPECT_TRUE(m_pView->isRecalcEnabled());

    // Real-time on: the master switched off leaves the darker exposure as reference.
    CProgramState::Instance()->m_bRealTime = true;
    // Switched on again first, so that the next call is a real change from active to inactive.
    Run([&] { m_Window->activateExposure(At(1), true); });
    Run([&] { m_Window->activateExposure(At(1), false); });
    // Exposures 0 (0.2) and 2 (0.8) are left, and the darker one is taken.
    EXPECT_EQ(SeriesPixels(), Pixels(At(0)->m_pImage));

    // An exposure of no series, or none, changes nothing.
    CExposure stranger;
    // A new exposure is active by default, so the check at the end would notice if the slot had
    // obeyed the `false` given here.
    Run([&] { m_Window->activateExposure(&stranger, false); });
    Run([&] { m_Window->activateExposure(nullptr, true); });
    EXPECT_TRUE(stranger.m_bActive);
}

TEST_F(MainWindowExposures, OrderAndChoiceOfTheWholeSeries)
{
    Series({0.1f, 0.3f, 0.5f, 0.7f, 0.9f}, 2);
    // Every n-th exposure counted from index 0 stays active: 2 keeps 0, 2 and 4, and 3 keeps 0 and
    // 3. With 1, 0 or a negative number all are active.
    const struct {
        int n;
        std::vector<bool> active;
    } skips[] = {
        {2, {true, false, true, false, true}}, {3, {true, false, false, true, false}},
        {1, {true, true, true, true, true}},   {0, {true, true, true, true, true}},
        {-4, {true, true, true, true, true}},
    };
    // The cases build on each other: the one for 1 follows the one for 3, so it also shows that
    // exposures switched off before are switched on again.
    for (const auto &skip : skips) {
        Run([&] { m_Window->SkipImages(skip.n); });
        std::vector<bool> active;
        for (const CExposure *e : Order())
            active.push_back(e->m_bActive);
        EXPECT_EQ(active, skip.active) << "every " << skip.n;
    }
    // Switches exposures off first, to give ActivateAllExposures() something to undo.
    Run([&] { m_Window->SkipImages(5); });
    Run([&] { m_Window->ActivateAllExposures(); });
    const QList<CExposure *> all = Order();
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](const CExposure *e) { return e->m_bActive; }));

    // A copy of the pointer list, reversed before the slot runs; the comparison is therefore by
    // identity of the exposures and not by their content.
    QList<CExposure *> reversed = Order();
    std::reverse(reversed.begin(), reversed.end());
    Run([&] { m_Window->InvertExposureOrder(); });
    EXPECT_EQ(Order(), reversed);

    // One exposure stays as it is.
    Series({0.5f}, 0);
    const QList<CExposure *> single = Order();
    Run([&] { m_Window->InvertExposureOrder(); });
    EXPECT_EQ(Order(), single);
}

TEST_F(MainWindowExposures, DeletingTakesTheExposureButNeverTheMaster)
{
    CExposureSeries *series = Series({0.2f, 0.5f, 0.8f}, 1);
    CExposure *master = series->m_pMaster;
    // Real-time mode is on here, and the button is enabled by hand, so the last check sees the
    // deletion clear it.
    m_pView->setRecalcEnabled(true);
    Run([&] { m_Window->deleteExposure(master); });
    EXPECT_EQ(series->m_Exposures.size(), 3);
    Run([&] { m_Window->deleteExposure(At(2)); });
    // An ASSERT, because the checks after it make sense only if exactly the non-master exposure
    // has gone.
    ASSERT_EQ(series->m_Exposures.size(), 2);
    EXPECT_TRUE(series->m_Exposures.contains(series->m_pMaster));
    EXPECT_FALSE(m_pView->isRecalcEnabled());
}

TEST_F(MainWindowExposures, ThePostProcessingStageShowsTheMastersExifAfterAPickedExposure)
{
    CExposureSeries *series = Series({0.2f, 0.5f, 0.8f}, 1);
    const auto *exif = m_Window->findChild<HDRExifDockwidget *>();
    ASSERT_NE(exif, nullptr);
    EXPECT_TRUE(exif->windowTitle().endsWith(QStringLiteral(": exposure1.tif"))) << exif->windowTitle().toStdString();
    // Picks a third exposure that is not the master, so the dock has to change its title now and
    // change it back for the post-processing stage.
    Run([&] { m_Window->displayExposureColour(series->m_Exposures[2]); });
    EXPECT_TRUE(exif->windowTitle().endsWith(QStringLiteral(": exposure2.tif"))) << exif->windowTitle().toStdString();
    Run([&] { m_Window->postProcessing(); });
    EXPECT_TRUE(exif->windowTitle().endsWith(QStringLiteral(": exposure1.tif"))) << exif->windowTitle().toStdString();
}

TEST_F(MainWindowExposures, SyntheticExposuresFollowTheMaster)
{
    CExposureSeries *series = Series({0.2f, 0.5f, 0.8f}, 1);
    CExposure *master = series->m_pMaster;
    // Turning the master synthetic does nothing.
    Run([&] { m_Window->syntheticExposure(master); });
    EXPECT_FALSE(master->m_bSynthetic);

    // A loaded exposure becomes the master's neutral copy.
    CExposure *dark = At(0);
    Run([&] { m_Window->syntheticExposure(dark); });
    ASSERT_TRUE(dark->m_bSynthetic);
    EXPECT_EQ(Pixels(dark->m_pImage), Pixels(master->m_pImage));

    // The master re-exposed: the synthetic exposure is made again from it.
    const std::vector<uint16_t> before = Pixels(master->m_pImage);
    Run([&] { m_Window->synExposureValueChanged(master, 0.7f); });
    // The float can be compared exactly, since the value is stored as passed.
    EXPECT_EQ(master->m_fExposureValue, 0.7f);
    EXPECT_NE(Pixels(master->m_pImage), before);
    EXPECT_EQ(Pixels(dark->m_pImage), Pixels(master->m_pImage));

    // The same value again changes nothing.
    CProgramState::Instance()->m_bRealTime = false;
    // With real-time mode off and the button cleared, a request to recalculate would show as an
    // enabled button.
    m_pView->setRecalcEnabled(false);
    Run([&] { m_Window->synExposureValueChanged(master, 0.7f); });
    EXPECT_FALSE(m_pView->isRecalcEnabled());
    Run([&] { m_Window->synExposureValueChanged(dark, 0.3f); });
    EXPECT_EQ(dark->m_fExposureValue, 0.3f);
    EXPECT_TRUE(m_pView->isRecalcEnabled()) << "outside real-time mode the button waits";

    // A synthetic exposure whose photograph cannot be read again leaves the series.
    dark->m_strFilePath = QDir::current().absoluteFilePath(QStringLiteral("gone.png"));
    dark->m_strFileName = QStringLiteral("gone.png");
    Run([&] { m_Window->syntheticExposure(dark); });
    // From here on the checks go through the series and not through `dark`, which no longer
    // belongs to it.
    EXPECT_EQ(series->m_Exposures.size(), 2);
    EXPECT_TRUE(m_pView->isRecalcEnabled());
}

TEST_F(MainWindowExposures, AGlobalWeightChangeRecalculatesOnlyWhenItChangesSomething)
{
    Series({0.2f, 0.5f, 0.8f}, 1);
    CProgramState::Instance()->m_bRealTime = false;
    m_pView->setRecalcEnabled(false);
    // Passes the exposure's own present weight back, whatever its default is, so nothing differs
    // and the button must stay off.
    Run([&] { m_Window->globalWeightChanged(At(0), At(0)->m_fGlobalWeight); });
    EXPECT_FALSE(m_pView->isRecalcEnabled());
    Run([&] { m_Window->globalWeightChanged(At(0), 0.9f); });
    EXPECT_EQ(At(0)->m_fGlobalWeight, 0.9f);
    EXPECT_TRUE(m_pView->isRecalcEnabled());
}

} // namespace main_window_exposures_test
