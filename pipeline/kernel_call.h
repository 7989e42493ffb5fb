#pragma once
// The one door through which the pipeline runs a named operator: the kernel runner,
// which uses the graphics card where the kernel rule allows and the CPU dispatcher
// otherwise. Tests put a recorder in its place to see which runs a stage makes.

#include <cstdint>

struct MP_Params;

using PP_KernelRunner = int (*)(const char *kernelName, int width, int height, uint16_t *source,
                                uint16_t *destination, int sourceBytesPerPixel, int destinationBytesPerPixel,
                                MP_Params *params, int progressStep, float progressOffset, float progressScale,
                                bool upload, bool readBack);

// Runs the operator through the registered runner (the kernel runner when none is set); an
// error it returns, or a step it chained or a helper it called that failed on the way
// (MP_FailedChainedSteps), marks the open failure watches.
int PP_RunKernel(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                 MP_Params *params, int progressStep, float progressOffset, float progressScale, bool upload,
                 bool readBack);

// Watches the calling thread's runs while it lives: a run through PP_RunKernel that returned
// an error (an operator without the memory or texture it needs, a cancelled one) or went on
// past a failed chained step or helper (a composite whose inner operator lacked memory, an
// operator whose blur did), or a stage noted with PP_NoteRunFailure means the picture is not
// the one the settings ask for. Watches nest; a failure counts for every watch of the thread
// that is open.
class PP_FailureWatch
{
public:
    PP_FailureWatch();
    ~PP_FailureWatch();
    PP_FailureWatch(const PP_FailureWatch &) = delete;
    PP_FailureWatch &operator=(const PP_FailureWatch &) = delete;

    bool failed() const { return m_bFailed; }

private:
    friend void PP_NoteRunFailure();
    PP_FailureWatch *m_pOuter;
    bool m_bFailed = false;
};

// A stage that could not do its work (a copy or mask without memory) marks the open watches.
void PP_NoteRunFailure();

// Replaces the runner; null restores the kernel runner. Returns the previous one.
PP_KernelRunner PP_SetKernelRunner(PP_KernelRunner runner);
// The kernel runner itself, for a replacement that records and then runs.
int PP_DefaultKernelRunner(const char *kernelName, int width, int height, uint16_t *source, uint16_t *destination,
                           int sourceBytesPerPixel, int destinationBytesPerPixel, MP_Params *params,
                           int progressStep, float progressOffset, float progressScale, bool upload, bool readBack);

// Records of the operators that the pipeline's own stages and the optimisers run with
// fixed settings.
// A mask curve through (0, y0), (0.2, y1) .. (1, y5).
void PP_SetMaskCurve(MP_Params &record, int row, const float y[6]);
// A mask curve that is y everywhere.
void PP_SetFlatMaskCurve(MP_Params &record, int row, float y = 1.0f);
// The layer effect row: normal blending at the opacity (percent).
void PP_SetLayerEffect(MP_Params &record, int row, float opacity = 100.0f);
// A section header of the log: the title, a blank and dashes, 67 characters in all.
void PP_PrintSectionHeader(const char *title);
