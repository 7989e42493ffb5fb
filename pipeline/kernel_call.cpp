/*
 * Sends each named operator through one replaceable function pointer and turns a failure into
 * marks on the failure watches open on the calling thread. The watches form a linked list through
 * the objects themselves: the thread's head is the newest, and it points at the one opened before
 * it. The remaining functions fill rows of a parameter record or print a log header and touch
 * neither the runner nor the watches.
 */
#include "kernel_call.h"

#include "opencl/opencl_manager.h"

#include "core/chained_steps.h"
#include "core/params.h"

#include <cstdio>
#include <string>

namespace {

// One pointer for all threads, unlike the watch list below; null stands for the default runner.
PP_KernelRunner g_runner = nullptr;
thread_local PP_FailureWatch *t_innermostWatch = nullptr;

} // namespace

PP_FailureWatch::PP_FailureWatch() : m_pOuter(t_innermostWatch)
{
    t_innermostWatch = this;
}

PP_FailureWatch::~PP_FailureWatch()
{
    // Puts back the head saved at construction, so watches must end in the reverse order of their
    // creation, as local objects do.
    t_innermostWatch = m_pOuter;
}

void PP_NoteRunFailure()
{
    // Marks the whole chain: with watch B opened inside A, one failure sets both, and A still
    // reports it after B is gone.
    for (PP_FailureWatch *watch = t_innermostWatch; watch != nullptr; watch = watch->m_pOuter)
        watch->m_bFailed = true;
}

int PP_DefaultKernelRunner(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                           int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params,
                           int progressStep, float progressOffset, float progressScale, bool upload, bool readBack)
{
    return OpenCLManager::instance()->runKernel(kernelName, width, height, source, destination, sourceBytesPerPixel,
                                                destinationBytesPerPixel, params, progressStep, progressOffset,
                                                progressScale, upload, readBack);
}

int PP_RunKernel(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                 MP_Params *params, int progressStep, float progressOffset, float progressScale, bool upload,
                 bool readBack)
{
    PP_KernelRunner runner = g_runner ? g_runner : PP_DefaultKernelRunner;
    // A composite goes on past a step it chained that failed, and an operator past a blur
    // or other helper that gave up, and returns success all the same; the engine counts such
    // failures for this thread, where the processor runs them, its bands' included.
    const uint64_t failedSteps = MP_FailedChainedSteps();
    // Both images have three 16-bit channels, hence 6 bytes a pixel.
    const int result = runner(kernelName, width, height, source, destination, 6, 6, params, progressStep,
                              progressOffset, progressScale, upload, readBack);
    // Only failures added during this run count: 3 before and 4 after marks the watches although
    // result is 0.
    if (result != 0 || MP_FailedChainedSteps() != failedSteps)
        PP_NoteRunFailure();
    return result;
}

PP_KernelRunner PP_SetKernelRunner(PP_KernelRunner runner)
{
    PP_KernelRunner previous = g_runner;
    g_runner = runner;
    return previous;
}

void PP_SetMaskCurve(MP_Params &record, int row, const float y[6])
{
    for (int i = 0; i < 6; ++i) {
        // Points lie as x, y pairs: i = 3 puts 0.6 in column 6 and y[3] in column 7.
        record.p[row][2 * i] = 0.2f * float(i);
        record.p[row][2 * i + 1] = y[i];
    }
}

void PP_SetFlatMaskCurve(MP_Params &record, int row, float y)
{
    const float flat[6] = {y, y, y, y, y, y};
    PP_SetMaskCurve(record, row, flat);
}

void PP_SetLayerEffect(MP_Params &record, int row, float opacity)
{
    record.p[row][0] = 0.0f;
    record.p[row][1] = opacity;
}

void PP_PrintSectionHeader(const char *title)
{
    std::string line = std::string(title) + ' ';
    // Pads or cuts: a 10-character title gets 56 dashes after its blank.
    line.resize(67, '-');
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
