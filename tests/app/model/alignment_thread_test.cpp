// The worker thread and its set: waves of at most 64 workers, each wave ended before the
// next begins; jobs found by their code; the jobs that hand fields to the engine and to
// the exposures.

#include "model/alignment_thread.h"

#include "model/exposure.h"
#include "model_test_support.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "hdr/fusion_jobs.h"
#include "support/engine_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace alignment_thread_test {

using namespace qm_test;

// Codes of the test's own jobs, far from the program's.
constexpr int kWaveProbeJob = 9001;
constexpr int kCountJob = 9002;

// Every probe of a wave waits until all probes of its wave have arrived, so a wave that
// did not start all its workers together would time out; each probe also notes how many
// probes had finished when it started.
struct SWaveProbe {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<int> arrivals; // per wave
    std::vector<int> waveSizes;
    std::atomic<int> finished{0};
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<bool> timedOut{false};
    std::vector<int> finishedAtStart; // per worker index
};
SWaveProbe *g_Probe = nullptr;

void WaveProbeJob(CAlignmentThread &w)
{
    SWaveProbe &p = *g_Probe;
    const int nowRunning = ++p.running;
    int most = p.mostRunning.load();
    while (nowRunning > most && !p.mostRunning.compare_exchange_weak(most, nowRunning)) {
    }
    const int wave = w.m_iIndex / CAlignmentThreadSet::kMaxWaveSize;
    {
        std::unique_lock guard(p.lock);
        p.finishedAtStart[size_t(w.m_iIndex)] = p.finished.load();
        ++p.arrivals[size_t(wave)];
        p.arrived.notify_all();
        if (!p.arrived.wait_for(guard, std::chrono::seconds(30),
                                [&] { return p.arrivals[size_t(wave)] == p.waveSizes[size_t(wave)]; }))
            p.timedOut = true;
    }
    --p.running;
    ++p.finished;
    w.m_iResult = 7;
}

std::atomic<int> g_CountRunning{0};
std::atomic<int> g_CountMostRunning{0};

// Doubles the index; long enough that workers started together overlap.
void CountJob(CAlignmentThread &w)
{
    const int nowRunning = ++g_CountRunning;
    int most = g_CountMostRunning.load();
    while (nowRunning > most && !g_CountMostRunning.compare_exchange_weak(most, nowRunning)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    w.m_iResult = w.m_iIndex * 2;
    --g_CountRunning;
}

class AlignmentThreads : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testing::internal::CaptureStdout();
        MP_UI_Init("", 4, 1920, 1080);
        testing::internal::GetCapturedStdout();
        CAlignmentThread::RegisterJob(kWaveProbeJob, WaveProbeJob);
        CAlignmentThread::RegisterJob(kCountJob, CountJob);
    }
    void TearDown() override { MP_UI_SetMultiThreadCompression(1); }
};

TEST_F(AlignmentThreads, RunsWorkersInWavesOfAtMost64)
{
    const int count = 130;
    SWaveProbe probe;
    probe.waveSizes = {64, 64, 2};
    probe.arrivals.assign(3, 0);
    probe.finishedAtStart.assign(count, -1);
    g_Probe = &probe;
    {
        CAlignmentThreadSet set(5);
        EXPECT_EQ(set.WaveSize(), 64);
        for (int i = 0; i < count; ++i)
            set.AddThread(kWaveProbeJob)->m_iIndex = i;
        set.Run();
        for (const CAlignmentThread *worker : set.Threads()) {
            EXPECT_TRUE(worker->isFinished());
            EXPECT_EQ(worker->m_iResult, 7);
        }
    }
    g_Probe = nullptr;
    EXPECT_FALSE(probe.timedOut) << "a wave did not run its workers together";
    EXPECT_EQ(probe.mostRunning, 64);
    // Every worker of wave k starts after all 64 k workers before it have finished.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(probe.finishedAtStart[size_t(i)], 64 * (i / 64)) << "worker " << i;
}

TEST_F(AlignmentThreads, OneWorkerAtATimeWithoutTheMultithreadingFlag)
{
    g_CountMostRunning = 0;
    {
        CAlignmentThreadSet together(64);
        for (int i = 0; i < 5; ++i)
            together.AddThread(kCountJob)->m_iIndex = i;
        together.Run();
    }
    EXPECT_GT(g_CountMostRunning, 1);

    MP_UI_SetMultiThreadCompression(0);
    g_CountMostRunning = 0;
    CAlignmentThreadSet set(64);
    ASSERT_EQ(set.WaveSize(), 1);
    for (int i = 0; i < 5; ++i)
        set.AddThread(kCountJob)->m_iIndex = i;
    set.Run();
    EXPECT_EQ(g_CountMostRunning, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(set.Threads()[i]->m_iResult, 2 * i);
}

TEST_F(AlignmentThreads, EmptySetsUnknownCodesAndRegistration)
{
    CAlignmentThreadSet empty(1);
    empty.Run();
    EXPECT_TRUE(empty.Threads().isEmpty());

    CAlignmentThreadSet set(1);
    for (int code : {0, -3, 6, 7, 24, 27, 30, 34, 8999}) {
        CAlignmentThread *worker = set.AddThread(code);
        worker->m_iWidth = 17;
        worker->m_iResult = 0;
    }
    set.Run();
    for (const CAlignmentThread *worker : set.Threads()) {
        EXPECT_EQ(worker->m_iResult, 0) << worker->m_iJob;
        EXPECT_EQ(worker->m_iWidth, 17) << worker->m_iJob;
        EXPECT_EQ(worker->m_iLeft, 0) << worker->m_iJob;
        EXPECT_EQ(worker->m_fEqualityAfter, 1.0f) << worker->m_iJob;
    }

    // The program's codes and codes taken already stay as they are.
    EXPECT_FALSE(CAlignmentThread::RegisterJob(CAlignmentThread::eJobMirror, CountJob));
    EXPECT_FALSE(CAlignmentThread::RegisterJob(kCountJob, WaveProbeJob));
    EXPECT_FALSE(CAlignmentThread::RegisterJob(9003, nullptr));
}

TEST_F(AlignmentThreads, JobsHandTheirFieldsOn)
{
    // A plane with one bright value spreads under the box blur; without a record the job
    // does nothing.
    std::vector<int16_t> plane(9 * 9, 0), untouched(9 * 9, 0);
    plane[4 * 9 + 4] = 9000;
    untouched[4 * 9 + 4] = 9000;
    auto params = zeroedParams();
    params->p[0][0] = 2.0f; // radius 1 in each of 2 passes
    params->p[1][0] = 2.0f;

    CAlignmentThreadSet set(1);
    CAlignmentThread *blur = set.AddThread(CAlignmentThread::eJobBlurPlane);
    blur->m_iWidth = blur->m_iHeight = 9;
    blur->m_pPlane = plane.data();
    blur->m_pParams = params.get();
    CAlignmentThread *idle = set.AddThread(CAlignmentThread::eJobBlurPlane);
    idle->m_iWidth = idle->m_iHeight = 9;
    idle->m_pPlane = untouched.data();
    // A search without images reports it and starts from the whole image.
    CAlignmentThread *search = set.AddThread(CAlignmentThread::eJobShiftSearch);
    search->m_iWidth = 40;
    search->m_iHeight = 30;
    CAlignmentThread *reExpose = set.AddThread(CAlignmentThread::eJobReExpose);
    // The luminance map writes its own rows of the record's output, the same as the
    // engine routine over the whole image.
    std::vector<uint16_t> exposure(4 * 6 * 3), map(exposure.size(), 1), expected(exposure.size(), 1);
    for (size_t i = 0; i < exposure.size(); ++i)
        exposure[i] = uint16_t(i * 900);
    HDRFusionParams fusion;
    fusion.width = 4;
    fusion.height = 6;
    fusion.exposures.push_back({exposure.data()});
    fusion.outputImage = expected.data();
    MP_CalcLuminanceFalseColorMap(&fusion, 0, 6);
    fusion.outputImage = map.data();
    for (const auto &[first, end] : {std::pair{0, 2}, std::pair{2, 5}}) {
        CAlignmentThread *band = set.AddThread(CAlignmentThread::eJobLuminanceMap);
        band->m_pFusion = &fusion;
        band->m_iFirstRow = first;
        band->m_iEndRow = end;
    }
    set.Run();
    EXPECT_TRUE(std::equal(map.begin(), map.begin() + 5 * 4 * 3, expected.begin()));
    EXPECT_EQ(map[5 * 4 * 3], 1) << "row 5 belongs to no band";

    EXPECT_LT(plane[4 * 9 + 4], 9000);
    EXPECT_GT(plane[4 * 9 + 5], 0);
    EXPECT_GT(plane[3 * 9 + 3], 0);
    EXPECT_EQ(plane[0], 0);
    EXPECT_EQ(untouched[4 * 9 + 4], 9000);
    EXPECT_EQ(search->m_iResult, MP_ZEROPOINTER);
    EXPECT_EQ(search->m_iRight, 40);
    EXPECT_EQ(search->m_iBottom, 30);
    EXPECT_EQ(reExpose->m_iResult, MP_ZEROPOINTER);
}

TEST_F(AlignmentThreads, LoadImageJobReadsFilesAndRefusesOthers)
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("frame.png"));
    const QString text = folder.filePath(QStringLiteral("frame.txt"));
    writePng16(picture, gradientImage(12, 8), 12, 8);
    writeBytes(text, QByteArray("no picture"));
    NeutralRawSettings settings;

    CAlignmentThreadSet set(2);
    for (const QString &path : {picture, text})
        set.AddThread(CAlignmentThread::eJobLoadImage)->m_strPath = path;
    set.Run();
    const Bitmap loaded(set.Threads()[0]->m_pBitmap);
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(FreeImage_GetWidth(loaded.get()), 12u);
    EXPECT_FLOAT_EQ(set.Threads()[0]->m_fPreviewLuminance, -1.0f);
    EXPECT_EQ(set.Threads()[1]->m_pBitmap, nullptr);
}

} // namespace alignment_thread_test
