#include "selectivepainter/mask_container.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/project_data.h"
#include "support/operator_bench.h"

#include "core/engine_state.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace painter_project_bench
{

// A project's painter data read back as loading a project does it: seven painted standard
// masks of 1600 x 1200, stored with the engine's default compression, read and checked into
// memory of their own and then handed to the painter's masks. ms_read: the reading and
// checking; ms_apply: the masks taking the data.

// Keeps the painter's diagnostic lines out of the benchmark table while it lives.
class CPainterProjectQuiet
{
public:
    CPainterProjectQuiet()
    {
        std::fflush(stdout);
        m_iSaved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~CPainterProjectQuiet()
    {
        std::fflush(stdout);
        dup2(m_iSaved, STDOUT_FILENO);
        close(m_iSaved);
    }
    CPainterProjectQuiet(const CPainterProjectQuiet &) = delete;
    CPainterProjectQuiet &operator=(const CPainterProjectQuiet &) = delete;

private:
    int m_iSaved;
};

void BM_SePaProjectLoad(benchmark::State &state)
{
    qm_bench::startEngine();
    const QSize size(1600, 1200);
    QTemporaryDir folder;
    double bestRead = 1e30, bestApply = 1e30;
    {
        CPainterProjectQuiet quiet;
        CSePa_MaskContainer masks;
        CSePa_ImageContainer images;
        masks.tCreateMasks(size);
        // Soft ramps of their own in seven of the standard masks.
        for (int slot = 0; slot < 7; ++slot) {
            TSePa_MaskBuffer &mask = masks.GetMask(CSePa_MaskDescription(CSePa_MaskDescription::eStandard, slot));
            quint16 *data = mask.GetDataAccess();
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    data[size_t(y) * size_t(size.width()) + size_t(x)] = quint16((x * 41 + y * (slot + 3)) % 65536);
            mask.GetParam()->bOccupied = true;
            mask.GetParam()->bActive = true;
        }
        SePaSaveProjectData(folder.path(), masks, images, SSePa_ProjectSettings());

        CSePa_MaskContainer loaded;
        CSePa_ImageContainer loadedImages;
        for (auto _ : state) {
            SSePa_ProjectContent content;
            const auto start = std::chrono::steady_clock::now();
            if (!SePaReadProjectData(folder.path(), content)) {
                state.SkipWithError("nothing was read");
                break;
            }
            const auto read = std::chrono::steady_clock::now();
            SePaApplyProjectData(content, loaded, loadedImages);
            const auto applied = std::chrono::steady_clock::now();
            using ms = std::chrono::duration<double, std::milli>;
            bestRead = std::min(bestRead, ms(read - start).count());
            bestApply = std::min(bestApply, ms(applied - read).count());
        }
    }
    state.counters["ms_read"] = bestRead;
    state.counters["ms_apply"] = bestApply;
}
BENCHMARK(BM_SePaProjectLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace painter_project_bench
