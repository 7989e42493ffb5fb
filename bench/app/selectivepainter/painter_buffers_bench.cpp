/*
 * Times whole-image crop, mirror and rotate-left on a single composite image. Each registered case
 * hands a small lambda to one shared timing loop, which refills the image, calls the container's
 * public operation and keeps the fastest run. The container subclass supplies the per-image steps,
 * all of which forward to the same task routine with a different task code.
 */
#include "selectivepainter/painter_buffers.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace painter_buffers_bench
{

// The container-wide tasks the selective painter runs when the photograph is cropped,
// mirrored or rotated, on one occupied composite image of the fixture's size (the pixel
// by pixel loops on the GUI thread, the crop's row copies). x_copy: the fastest run over
// a one-thread copy of the fixture timed just before.
class CPainterBuffersBenchImages : public CSePa_BufferContainer<TSePa_ImageBuffer>
{
public:
    void Fill()
    {
        // The image has to be made at the fixture's size before the copy, whose byte count comes
        // from the fixture's vector. Skipping the clear is fine because the copy then overwrites
        // the pixels.
        const QSize size(qm_bench::kFixtureWidth, qm_bench::kFixtureHeight);
        m_Image.Create(size, Helper::eCP_NO_CLEAR);
        const auto &pixels = qm_bench::fixtureRGB16();
        std::memcpy(m_Image.HandleClearPolicy(), pixels.data(), pixels.size() * sizeof(uint16_t));
        m_Image.GetParam()->bOccupied = true;
        SetCreated(size);
    }

protected:
    // The index is ignored because this container holds just one image; the scratch buffer comes
    // from the caller.
    void tPerformCrop(int, const QRect &rectangle, TSePa_ImageBuffer &scratch) override
    {
        tPerformTask(eSePa_TASK_CROP, rectangle, scratch, m_Image);
    }
    void tPerformMirror(int, TSePa_ImageBuffer &scratch) override
    {
        tPerformTask(eSePa_TASK_MIRROR, QRect(), scratch, m_Image);
    }
    void tPerformFlip(int, TSePa_ImageBuffer &scratch) override { tPerformTask(eSePa_TASK_FLIP, QRect(), scratch, m_Image); }
    void tPerformRotateLeft(int, TSePa_ImageBuffer &scratch) override
    {
        tPerformTask(eSePa_TASK_ROTATE_LEFT, QRect(), scratch, m_Image);
    }
    void tPerformRotateRight(int, TSePa_ImageBuffer &scratch) override
    {
        tPerformTask(eSePa_TASK_ROTATE_RIGHT, QRect(), scratch, m_Image);
    }

private:
    TSePa_ImageBuffer m_Image;
};

void BM_SePaContainerTask(benchmark::State &state, const std::function<void(CPainterBuffersBenchImages &)> &task)
{
    CPainterBuffersBenchImages images;
    const double copy = qm_bench::oneThreadCopyMilliseconds();
    double best = 1e30;
    for (auto _ : state) {
        state.PauseTiming();
        // The task changes the image in place, so without a refill the second crop would start
        // from an already cropped picture.
        images.Fill();
        state.ResumeTiming();
        // A separate clock gives the single fastest run, which the library's averaged time does
        // not show.
        const auto start = std::chrono::steady_clock::now();
        task(images);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    std::fflush(stdout);
    qm_bench::setFixturePixelsProcessed(state);
    // Runs of 30, 24 and 27 ms against an 8 ms copy give 24 / 8 = 3.
    state.counters["x_copy"] = best / copy;
}
BENCHMARK_CAPTURE(BM_SePaContainerTask, Crop, [](CPainterBuffersBenchImages &c) { c.Crop(10, 10, 5990, 3990); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_SePaContainerTask, Mirror, [](CPainterBuffersBenchImages &c) { c.Mirror(); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_SePaContainerTask, RotateLeft, [](CPainterBuffersBenchImages &c) { c.RotateLeft(); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace painter_buffers_bench
