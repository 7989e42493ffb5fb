// One frame as the animated view windows draw it, picture handed to the label and
// painted: the panorama viewer turning over the 24-megapixel fixture (its view is
// 1600 x 800 on a 1778-pixel screen: the viewer keeps 2 : 1) and the sequence player
// stepping between two 24-megapixel exposures in a 1600 x 1000 frame view.

#include "support/fixture.h"
#include "support/gui_application.h"
#include "support/operator_bench.h"

#include "views/panorama_view.h"
#include "views/sequence_player.h"

#include <benchmark/benchmark.h>

#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace view_windows_bench {

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

// Keeps the windows' diagnostic lines out of the benchmark table while it lives.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_iSaved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(m_iSaved, STDOUT_FILENO);
        close(m_iSaved);
    }

private:
    int m_iSaved;
};

void BM_PanoramaViewerFrame(benchmark::State &state)
{
    qm_bench::guiApplication();
    qm_bench::startEngine();
    QuietStdout quiet;
    HDRPanoramaView viewer(nullptr);
    viewer.SetImageSource([](int *width, int *height) {
        *width = W;
        *height = H;
        return qm_bench::fixtureRGB16().data();
    });
    viewer.show();
    for (QTimer *timer : viewer.findChildren<QTimer *>())
        timer->stop();
    QLabel *label = viewer.findChild<QLabel *>(QStringLiteral("panoviewLabel"));
    float yaw = 0.0f;
    for (auto _ : state) {
        viewer.SetView(yaw += 0.01f, 0.1f, 1.0f);
        viewer.calcView();
        label->repaint();
    }
    const QSize view = viewer.ViewSize();
    state.SetLabel(std::to_string(view.width()) + " x " + std::to_string(view.height()));
    state.SetItemsProcessed(state.iterations() * int64_t(view.width()) * view.height());
}
BENCHMARK(BM_PanoramaViewerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two exposures of the fixture's size with weight and de-ghost planes.
class TwoExposures : public ISequenceFrameSource
{
public:
    TwoExposures() : m_Second(qm_bench::fixtureRGB16().rbegin(), qm_bench::fixtureRGB16().rend())
    {
        const auto &first = qm_bench::fixtureRGB16();
        m_Weights.resize(size_t(W) * H);
        for (size_t i = 0; i < m_Weights.size(); ++i)
            m_Weights[i] = first[i * 3 + 1];
    }
    int FrameCount() const override { return 2; }
    QSize FrameSize() const override { return QSize(W, H); }
    const uint16_t *FrameImage(int n) const override
    {
        return n == 0 ? qm_bench::fixtureRGB16().data() : m_Second.data();
    }
    const uint16_t *FrameWeightPlane(int) const override { return m_Weights.data(); }
    const int16_t *FrameDeGhostPlane(int) const override { return m_Corrections.data(); }
    QString FrameFileName(int n) const override { return QStringLiteral("frame_%1.tif").arg(n); }

private:
    std::vector<uint16_t> m_Second;
    std::vector<uint16_t> m_Weights;
    std::vector<int16_t> m_Corrections = std::vector<int16_t>(size_t(W) * H, 0);
};

void BM_SequencePlayerFrame(benchmark::State &state)
{
    qm_bench::guiApplication();
    qm_bench::startEngine();
    TwoExposures frames;
    QuietStdout quiet;
    CSequencePlayer player(nullptr);
    player.SetFrameSource(&frames);
    player.show();
    for (QTimer *timer : player.findChildren<QTimer *>())
        timer->stop();
    // The frame view's picture area: 1600 x 1000 inside its border of 3. No event is
    // handled in the loop, so the layout does not size it back.
    player.ImageLabel()->resize(1606, 1006);
    player.OnPlay();
    for (auto _ : state) {
        player.Advance(50.0); // the frame view is due every 50 ms of play
        player.ImageLabel()->repaint();
        player.TimelineLabel()->repaint();
    }
    const QRectF picture = player.ImageLabel()->ImageRect();
    state.SetLabel(std::to_string(int(picture.width())) + " x " + std::to_string(int(picture.height())));
}
BENCHMARK(BM_SequencePlayerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace view_windows_bench
