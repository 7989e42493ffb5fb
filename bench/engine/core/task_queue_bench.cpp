#include "core/task_queue.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

namespace task_queue_bench {

// What queuing and waiting cost without the work: empty bands, queued and waited for as
// the operators do. A brush dab or a small preview runs a few hundred such bands in short
// bursts, so this is part of every interactive frame.

void emptyBand(TaskFuncParams) {}

void BM_TaskQueueForkJoin(benchmark::State &state)
{
    qm_bench::startEngine();
    TaskFuncParams task{};
    for (auto _ : state) {
        for (int k = 0; k < state.range(0); ++k)
            MP_MT_AddTask(emptyBand, &task);
        MP_MT_WaitForTasks();
    }
}
BENCHMARK(BM_TaskQueueForkJoin)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace task_queue_bench
