#include "operators/detail/neighbourhood_weights.h"

#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/params.h"

#include <gtest/gtest.h>

namespace neighbourhood_weights_test {

// A reach beyond the table's 500 pixels (a scale factor above 1) fills the table up to its
// edge and writes nothing outside it; the weights are exp(-trunc(d^2 s) / 65535).
TEST(NeighbourhoodWeights, ReachIsClampedToTheTable)
{
    MP_UI_Init("", 4, 1920, 1080);
    MP_NeighbourhoodJob job;
    job.reach = 700;
    job.distanceScale = 65535.0f / (2.0f * 700.0f * 700.0f);
    TaskFuncParams task{};
    task.job = &job;
    task.firstRow = -700;
    task.endRow = 700;
    MP_MT_AddTask(MP_CalcKernelWeightRows, &task);
    MP_MT_WaitForTasks();
    EXPECT_EQ(MP_KernelWeightRow(0)[0], MP_ExpTable[0]);
    EXPECT_EQ(MP_KernelWeightRow(500)[-500], MP_ExpTable[int(float(500 * 500 * 2) * job.distanceScale)]);
    EXPECT_EQ(MP_KernelWeightRow(-500)[500], MP_KernelWeightRow(500)[-500]);
}

} // namespace neighbourhood_weights_test
