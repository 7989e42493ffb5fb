// Cost of a device run through the kernel runner on the machine's OpenCL processor
// device, for the 24-megapixel fixture: the floor every device operator pays (transfers,
// launches, band assembly), next to a multi-threaded host copy of the same image.

#include "opencl/kernel_program.h"
#include "opencl/opencl_manager.h"

#include "core/engine_state.h"
#include "core/image_conversion.h"
#include "core/params.h"
#include "support/fixture.h"
#include "support/operator_bench.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace kernel_runner_bench {

const char *kBenchKernel = R"CL(
__kernel void MP_calcPixelBenchInvert(const uint sizex, const uint sizey, __global ushort *source,
                                      __global ushort *dest, STRUCTTYPE Params *params)
{
    const size_t i = (get_global_id(1) * sizex + get_global_id(0)) * 3;
    dest[i] = (ushort)(65535 - source[i]);
    dest[i + 1] = (ushort)(65535 - source[i + 1]);
    dest[i + 2] = (ushort)(65535 - source[i + 2]);
}
)CL";

// The device set up once per process; null when there is none.
OpenCLManager *device()
{
    static OpenCLManager *manager =
        qm_bench::startProcessorDevice(OpenCLKernelSource() + QString::fromLatin1(kBenchKernel));
    return manager;
}

MP_Params benchParams()
{
    MP_Params params;
    std::memset(&params, 0, sizeof params);
    params.loopstep = 1;
    params.previewscalingfactor = 1.0f;
    params.kernel_exponent = 4.0f;
    return params;
}

constexpr int W = qm_bench::kFixtureWidth;
constexpr int H = qm_bench::kFixtureHeight;

// Image sent, kernel run, result read back: an operator between processor operators.
void BM_DeviceRunWholeImage(benchmark::State &state)
{
    OpenCLManager *m = device();
    if (!m) {
        state.SkipWithError("no OpenCL processor device");
        return;
    }
    const qm_bench::ProcessorDeviceOpen deviceOpen;
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    MP_Params params = benchParams();
    for (auto _ : state)
        m->runKernel("MP_calcPixelBenchInvert", W, H, image.data(), image.data(), 6, 6, &params, -1, 0, 0, true,
                     true);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_DeviceRunWholeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Image kept on the device between chained runs: the kernel and its launches alone.
void BM_DeviceRunChained(benchmark::State &state)
{
    OpenCLManager *m = device();
    if (!m) {
        state.SkipWithError("no OpenCL processor device");
        return;
    }
    const qm_bench::ProcessorDeviceOpen deviceOpen;
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    MP_Params params = benchParams();
    m->runKernel("MP_calcPixelBenchInvert", W, H, image.data(), image.data(), 6, 6, &params, -1, 0, 0, true, false);
    for (auto _ : state)
        m->runKernel("MP_calcPixelBenchInvert", W, H, image.data(), image.data(), 6, 6, &params, -1, 0, 0, false,
                     false);
    m->runKernel("MP_calcPixelBenchInvert", W, H, image.data(), image.data(), 6, 6, &params, -1, 0, 0, false, true);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_DeviceRunChained)->Unit(benchmark::kMillisecond)->UseRealTime();

// Device memory below the image's needs: 8 bands of 500 rows, assembled on the host.
void BM_DeviceRunBanded(benchmark::State &state)
{
    OpenCLManager *m = device();
    if (!m) {
        state.SkipWithError("no OpenCL processor device");
        return;
    }
    const qm_bench::ProcessorDeviceOpen deviceOpen;
    const double limit = MP_UI_GetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU);
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, 12.0 * W * H * 0.5);
    std::vector<uint16_t> image = qm_bench::fixtureCopy();
    MP_Params params = benchParams();
    for (auto _ : state)
        m->runKernel("MP_calcPixelBenchInvert", W, H, image.data(), image.data(), 6, 6, &params, -1, 0, 0, true,
                     true);
    MP_UI_SetMaxMemAllocSize(MP_CALCMODE_OPENCL_CPU, limit);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_DeviceRunBanded)->Unit(benchmark::kMillisecond)->UseRealTime();

// The host floor for comparison: a multi-threaded copy of the same image.
void BM_HostCopy(benchmark::State &state)
{
    device();
    const std::vector<uint16_t> &source = qm_bench::fixtureRGB16();
    std::vector<uint16_t> destination(source.size());
    for (auto _ : state)
        MP_MT_CopyRGB16(source.data(), destination.data(), W, H);
    qm_bench::setFixturePixelsProcessed(state);
}
BENCHMARK(BM_HostCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace kernel_runner_bench
