// The RAW module's preview calculation on a series held in memory: a request develops the
// selected exposure on the calculation thread and shows it, requests that cannot start
// stay pending until the next update, one calculation runs at a time under the module's
// input capture, and the window keeps painting while a large preview computes.

#include "raw/raw_module_preview_image.h"

#include "app/foundation/fake_main_window.h"
#include "app/model/model_test_support.h"
#include "app/shell/modal_script.h"
#include "support/build_paths.h"
#include "support/quietly.h"

#include "model/exposure_series.h"
#include "raw/raw_module.h"
#include "raw/raw_module_strip.h"

#include "core/engine_state.h"
#include "core/resample.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace raw_module_preview_label_test
{

using V = SRawModuleData;

struct PreviewLabelHost : qm_test::FakeMainWindow {
    int CurrentExposureCount() const override { return 2; }
};

// Counts the paint events that reach a widget.
struct PreviewPaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// An exposure with a full-size picture and its preview, both filled with a ramp that
// differs per exposure.
CExposure *previewLabelExposure(int width, int height, int previewWidth, int previewHeight, int seed)
{
    auto *e = new CExposure;
    e->m_iWidth = uint32_t(width);
    e->m_iHeight = uint32_t(height);
    e->m_iWidthPrev = uint32_t(previewWidth);
    e->m_iHeightPrev = uint32_t(previewHeight);
    EXPECT_TRUE(qm_test::Quietly([&] { return e->Allocate(); }));
    const size_t values = size_t(width) * size_t(height) * 3;
    for (size_t i = 0; i < values; ++i)
        e->m_pImage[i] = uint16_t((i * 97 + size_t(seed) * 8000) % 60000 + 2000);
    MP_ResampleRGB16(float(previewWidth), float(previewHeight), float(previewWidth), float(width), float(height), 0.0f,
                     0.0f, float(width), float(height), e->m_pImage, e->m_pImagePrev);
    return e;
}

// A small preview as the exposure strip has them.
class PreviewThumbnail : public CRawModuleLabel
{
public:
    explicit PreviewThumbnail(QWidget *parent) : CRawModuleLabel(parent, true) {}
    int changes = 0;

protected:
    Helper::CGrowingBuffer<ushort> *GetCalcBuffer() override { return &ThumbnailBuffer(); }
    void ImageChanged(const Helper::SBufferView &) override { ++changes; }
};

class RawModulePreview : public testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        MP_UI_SetLogOutput(0);
        m_pModule = qm_test::Quietly([&] { return new CRawModule(&m_Host); });
        m_pImage = m_pModule->PreviewImage();
        m_Brighter = qm_test::neutralRawBlock();
        m_Brighter.SetFloat(V::eEXPOSE_EV, 0.7f);
    }
    void TearDown() override
    {
        WaitForCalculation();
        delete m_pModule;
        m_pSeries.reset();
    }

    // A series of two exposures (the second the master) of full size w x h.
    void MakeSeries(int w, int h, int pw, int ph)
    {
        m_pSeries = std::make_unique<CExposureSeries>();
        m_pSeries->m_iWidth = uint32_t(w);
        m_pSeries->m_iHeight = uint32_t(h);
        m_pSeries->m_iWidthPrev = uint32_t(pw);
        m_pSeries->m_iHeightPrev = uint32_t(ph);
        for (int i = 0; i < 2; ++i)
            m_pSeries->m_Exposures.push_back(previewLabelExposure(w, h, pw, ph, i));
        m_pSeries->m_pMaster = m_pSeries->m_Exposures[1];
        m_pSeries->m_pMaster->m_bMaster = true;
        // The exposure strip starts on the master, as at an opening.
        qm_test::Quietly([&] { m_pModule->ExposureStrip()->Fill(); });
    }

    // The master, and the strip's box of that exposure selected (none for -1).
    void SelectExposure(int index)
    {
        m_pSeries->m_pMaster = index < 0 ? nullptr : m_pSeries->m_Exposures[index];
        CRawModuleExposureSeries *strip = m_pModule->ExposureStrip();
        for (int p = 0; p < strip->Count(); ++p)
            strip->Exposure(p)->m_bSelected = strip->Exposure(p)->m_iSeriesIdx == index;
    }

    void WaitForCalculation()
    {
        QElapsedTimer clock;
        clock.start();
        while (CRawModuleLabel::RunningThread() && clock.elapsed() < 600000)
            QTest::qWait(5);
    }

    // The picture the development routine makes of an exposure's image with the block,
    // as the label shows it (the high byte of each channel).
    QImage Expected(const uint16_t *source, int w, int h, const V &block)
    {
        std::vector<uint16_t> developed(size_t(w) * size_t(h) * 3);
        m_pSeries->CalcRAWAdjustOnBuffer(&block, w, h, source, developed.data(), -1, 0.0f, 1.0f, 1.0f);
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint16_t *p = &developed[(size_t(y) * size_t(w) + size_t(x)) * 3];
                image.setPixel(x, y, qRgb(p[0] >> 8, p[1] >> 8, p[2] >> 8));
            }
        return image;
    }
    QImage Shown() const { return m_pImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }

    qm_test::ScopedOptions m_Options;
    PreviewLabelHost m_Host;
    std::unique_ptr<CExposureSeries> m_pSeries;
    CRawModule *m_pModule = nullptr;
    CRawModuleImage *m_pImage = nullptr;
    V m_Brighter;
};

TEST_F(RawModulePreview, TheThreadDevelopsItsOwnCopyOnlyForMatchingViews)
{
    MakeSeries(12, 8, 6, 4);
    std::vector<uint16_t> source(12 * 8 * 3, 30000), target(12 * 8 * 3, 7);
    SRawModuleCalcParams params;
    params.sSource.Set(source.data(), QSize(12, 8));
    params.sTarget.Set(target.data(), QSize(12, 8));
    params.sData = m_Brighter;
    const struct {
        const char *what;
        bool withSeries;
        QSize targetSize;
        bool sourceData;
        bool developed;
    } cases[] = {
        {"matching views", true, QSize(12, 8), true, true},   {"no series", false, QSize(12, 8), true, false},
        {"sizes differ", true, QSize(8, 12), true, false},    {"empty target", true, QSize(0, 8), true, false},
        {"no source data", true, QSize(12, 8), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(target.begin(), target.end(), uint16_t(7));
        SRawModuleCalcParams p = params;
        p.sTarget.Size = c.targetSize;
        if (!c.sourceData)
            p.sSource.pData = nullptr;
        CRawModuleCalcThread thread(nullptr, p);
        // The thread took a copy: the caller's block may change meanwhile.
        params.sData.SetFloat(V::eEXPOSE_EV, 0.2f);
        EXPECT_EQ(CRawModuleCalcThread::Develop(c.withSeries ? m_pSeries.get() : nullptr, thread.Params()),
                  c.developed);
        params.sData = m_Brighter;
        const QImage expected = Expected(source.data(), 12, 8, m_Brighter);
        if (c.developed)
            EXPECT_EQ(uint16_t(target[0] >> 8), uint16_t(qRed(expected.pixel(0, 0))));
        else
            EXPECT_EQ(target, std::vector<uint16_t>(target.size(), 7));
    }
}

TEST_F(RawModulePreview, ARequestDevelopsTheSelectedExposureAtTheSizeOfThePreviewMode)
{
    MakeSeries(24, 16, 12, 8);
    m_pModule->CurrentData() = m_Brighter;
    for (bool previewMode : {true, false}) {
        SCOPED_TRACE(previewMode);
        m_pModule->SetPreviewMode(previewMode);
        QSignalSpy updates(m_pImage, &CRawModuleLabel::SigUpdate);
        qm_test::Quietly([&] { m_pModule->OnUpdate(CRawModule::eUPDATE_IMAGE); });
        ASSERT_NE(CRawModuleLabel::RunningThread(), nullptr);
        EXPECT_TRUE(m_pImage->IsCalculating());
        EXPECT_TRUE(m_pImage->IsThreadStarted());
        EXPECT_TRUE(m_pModule->IsCapturing());
        EXPECT_EQ(m_pImage->ExposureIndex(), 1); // the master
        qm_test::Quietly([&] { WaitForCalculation(); });
        EXPECT_FALSE(m_pImage->IsCalculating());
        EXPECT_FALSE(m_pModule->IsCapturing());
        ASSERT_EQ(updates.size(), 1);
        EXPECT_EQ(updates.front().front().toUInt(), quint32(CRawModule::eUPDATE_CONTROLS));

        const CExposure *master = m_pSeries->m_pMaster;
        const QImage expected = previewMode ? Expected(master->m_pImagePrev, 12, 8, m_Brighter)
                                            : Expected(master->m_pImage, 24, 16, m_Brighter);
        EXPECT_EQ(Shown(), expected);
        // Developed, not a copy of the exposure.
        EXPECT_NE(Shown(), Expected(previewMode ? master->m_pImagePrev : master->m_pImage, previewMode ? 12 : 24,
                                    previewMode ? 8 : 16, qm_test::neutralRawBlock()));
    }
}

TEST_F(RawModulePreview, ARequestThatCannotStartStaysPendingUntilTheNextUpdate)
{
    MakeSeries(12, 8, 12, 8);
    uint16_t *picture = nullptr;
    const struct {
        const char *what;
        std::function<void()> block;   // makes the start impossible
        std::function<void()> unblock; // and possible again
    } cases[] = {
        {"no exposure selected", [&] { SelectExposure(-1); }, [&] { SelectExposure(0); }},
        {"exposure without its picture", [&] { std::swap(picture, m_pSeries->m_Exposures[0]->m_pImagePrev); },
         [&] { std::swap(picture, m_pSeries->m_Exposures[0]->m_pImagePrev); }},
        {"a pick holds the input", [&] { m_pImage->OnPickColor(true); }, [&] { m_pImage->OnPickColor(false); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SelectExposure(0);
        qm_test::Quietly(c.block);
        qm_test::Quietly([&] { m_pModule->OnUpdate(CRawModule::eUPDATE_IMAGE); });
        EXPECT_TRUE(m_pImage->IsCalculating());
        EXPECT_FALSE(m_pImage->IsThreadStarted());
        EXPECT_EQ(CRawModuleLabel::RunningThread(), nullptr);
        // Later updates try again without a new request.
        qm_test::Quietly([&] { m_pModule->OnUpdate(0); });
        EXPECT_EQ(CRawModuleLabel::RunningThread(), nullptr);

        qm_test::Quietly(c.unblock);
        qm_test::Quietly([&] { m_pModule->OnUpdate(CRawModule::eUPDATE_CONTROLS); });
        EXPECT_TRUE(m_pImage->IsThreadStarted());
        qm_test::Quietly([&] { WaitForCalculation(); });
        EXPECT_FALSE(m_pImage->IsCalculating());
        EXPECT_EQ(Shown(), Expected(m_pSeries->m_Exposures[0]->m_pImagePrev, 12, 8, m_pModule->CurrentData()));
        qm_test::Quietly([&] { m_pImage->Reset(); });
    }
}

// The values may change while a calculation runs (a profile applied as the window opens):
// the preview must end on the values last asked for, not on those the run started with.
TEST_F(RawModulePreview, ARequestDuringTheLabelsOwnRunIsServedAfterIt)
{
    MakeSeries(12, 8, 12, 8);
    qm_test::Quietly([&] { m_pModule->OnUpdate(CRawModule::eUPDATE_IMAGE); });
    ASSERT_TRUE(m_pImage->IsThreadStarted());
    m_pModule->CurrentData() = m_Brighter;
    qm_test::Quietly([&] { m_pModule->OnUpdate(CRawModule::eUPDATE_IMAGE); });
    // No second thread while the first runs.
    qm_test::Quietly([&] {
        WaitForCalculation();
        QTest::qWait(20);
        WaitForCalculation();
    });
    EXPECT_FALSE(m_pImage->IsCalculating());
    EXPECT_FALSE(m_pModule->IsCapturing());
    EXPECT_EQ(Shown(), Expected(m_pSeries->m_pMaster->m_pImagePrev, 12, 8, m_Brighter));
}

TEST_F(RawModulePreview, OpeningTheWindowShowsTheMasterDevelopedAndClosingDropsIt)
{
    MakeSeries(12, 8, 12, 8);
    // Every opening starts in preview mode.
    m_pModule->SetPreviewMode(false);
    QImage whileOpen;
    qm_test::ModalScript script({[&](QWidget *) {
        WaitForCalculation();
        // The opening took the camera's profile ("Unknown" here); the block set now is
        // developed anew.
        EXPECT_EQ(m_pModule->CurrentData().strName, QStringLiteral("Unknown"));
        m_pModule->CurrentData() = m_Brighter;
        m_pModule->OnUpdate(CRawModule::eUPDATE_IMAGE);
        WaitForCalculation();
        whileOpen = Shown();
        EXPECT_TRUE(m_pModule->IsPreviewMode());
        // The right button shows the exposure before development while it is held.
        const QPoint centre = m_pImage->GetDrawRect().center().toPoint();
        QTest::mousePress(m_pImage, Qt::RightButton, {}, centre);
        EXPECT_EQ(Shown(), Expected(m_pSeries->m_pMaster->m_pImagePrev, 12, 8, qm_test::neutralRawBlock()));
        QTest::mouseRelease(m_pImage, Qt::RightButton, {}, centre);
        EXPECT_EQ(Shown(), whileOpen);
        // The values differ from the camera's profile: closing offers to save them.
        qm_test::ModalScript noSave({[](QWidget *query) { qm_test::ClickButton(query, QStringLiteral("Nein")); }});
        m_pModule->findChild<QPushButton *>("m_pCloseButton")->click();
        EXPECT_EQ(noSave.m_Seen, QStringList{"Soll das Profil gespeichert werden?"});
    }});
    qm_test::Quietly([&] { m_pModule->Show(); });
    EXPECT_EQ(script.Answered(), 1u);
    EXPECT_EQ(whileOpen, Expected(m_pSeries->m_pMaster->m_pImagePrev, 12, 8, m_Brighter));
    EXPECT_TRUE(m_pImage->pixmap().isNull());
}

TEST_F(RawModulePreview, ThumbnailsAreDevelopedInPlaceFromTheReducedPreview)
{
    // Sides of at most 160 wide or 120 high stay; larger ones shrink to just above that.
    const QSize kept[] = {{160, 400}, {400, 120}, {12, 8}};
    for (const QSize &size : kept)
        EXPECT_EQ(CRawModuleLabel::ThumbnailSize(size.width(), size.height()), size);
    const QSize large = CRawModuleLabel::ThumbnailSize(1600, 1200);
    EXPECT_TRUE(large.width() >= 160 && large.height() >= 120) << large.width() << " x " << large.height();
    EXPECT_TRUE(large.width() < 163 || large.height() < 123) << large.width() << " x " << large.height();

    MakeSeries(400, 200, 200, 100);
    PreviewThumbnail thumbnail(m_pModule);
    qm_test::Quietly([&] { thumbnail.Calculate(0, m_Brighter); });
    ASSERT_TRUE(thumbnail.IsThreadStarted());
    const QSize size = CRawModuleLabel::ThumbnailSize(200, 100);
    EXPECT_EQ(thumbnail.Source().pData, thumbnail.Result().pData);
    EXPECT_EQ(thumbnail.Result().Size, size);
    qm_test::Quietly([&] { WaitForCalculation(); });
    EXPECT_EQ(thumbnail.changes, 1);
    EXPECT_EQ(thumbnail.pixmap().size(), size);
    EXPECT_FALSE(thumbnail.IsCalculating());
}

// The window may go while its preview computes (the program ends): the thread is waited
// for rather than destroyed while it works, and the application gets its input back.
TEST_F(RawModulePreview, AModuleDestroyedDuringACalculationWaitsForItAndReleasesTheInput)
{
    MakeSeries(12, 8, 12, 8);
    qm_test::Quietly([&] { m_pModule->OnUpdate(CRawModule::eUPDATE_IMAGE); });
    ASSERT_NE(CRawModuleLabel::RunningThread(), nullptr);
    qm_test::Quietly([&] { delete m_pModule; });
    m_pModule = nullptr;
    EXPECT_EQ(CRawModuleLabel::RunningThread(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The queued end of the thread finds nobody.
    QTest::qWait(20);
}

// The GUI thread never waits for the calculation: while a large preview computes the window
// paints, the dot ring turns and the progress ring is drawn.
TEST_F(RawModulePreview, TheWindowKeepsPaintingWhileALargePreviewComputes)
{
    // 24 megapixels natively; under the sanitizers a seventh of that takes one to two seconds.
    // The spinner shows after half a second and turns every tenth: a calculation too short
    // to watch it turn on a loaded machine is run again at a larger size.
    constexpr qint64 kWatchMs = 1500;
    const bool small = TestBuildUnderSanitizer();
    int w = small ? 2250 : 6000, h = small ? 1500 : 4000;
    PreviewPaintCounter counter;
    std::set<int> dots, ringDegrees;
    qint64 elapsed = 0;
    for (int attempt = 0; attempt < 3 && elapsed <= kWatchMs; ++attempt) {
        if (attempt > 0) {
            w = w * 3 / 2;
            h = h * 3 / 2;
        }
        MakeSeries(w, h, 60, 40);
        m_pModule->SetPreviewMode(false);
        m_pModule->CurrentData() = m_Brighter;
        // Noise reduction: a stage that takes a few seconds at this size.
        m_pModule->CurrentData().SetFloat(V::eDENOISE_NOISE, 0.3f);
        m_pModule->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pModule));

        counter.paints = 0;
        dots.clear();
        ringDegrees.clear();
        m_pImage->installEventFilter(&counter);
        QElapsedTimer clock;
        clock.start();
        qm_test::Quietly([&] { m_pModule->OnUpdate(CRawModule::eUPDATE_IMAGE); });
        ASSERT_TRUE(m_pImage->IsThreadStarted());
        while (CRawModuleLabel::RunningThread()) {
            QTest::qWait(10);
            if (m_pImage->IsSpinnerShown())
                dots.insert(m_pImage->SpinnerIndex());
            // What the progress ring draws at this moment.
            ringDegrees.insert(int(MP_UI_GetProgress() * 360.0f));
        }
        elapsed = clock.elapsed();
        qm_test::Quietly([&] { QTest::qWait(20); });
        m_pImage->removeEventFilter(&counter);
        std::printf("[ info ] preview of %d x %d: %lld ms, %d paints\n", w, h, static_cast<long long>(elapsed),
                    counter.paints);
    }
    ASSERT_GT(elapsed, kWatchMs) << "the calculation ended too soon to watch";
    EXPECT_GE(counter.paints, 4);
    EXPECT_GE(dots.size(), 3u);
    EXPECT_GE(ringDegrees.size(), 2u);
    EXPECT_FALSE(m_pModule->IsCapturing());
    EXPECT_EQ(m_pImage->pixmap().size(), QSize(w, h));
    // However large the picture, the preview keeps its place in the window.
    EXPECT_LE(m_pImage->width(), m_pModule->width());
    EXPECT_LE(m_pImage->height(), m_pModule->height());
    m_pModule->hide();
}

} // namespace raw_module_preview_label_test
