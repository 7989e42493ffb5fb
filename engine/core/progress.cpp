/*
 * Maps an operator's own fraction into the calling thread's offset and scale, then hands it to one
 * process-wide callback. Nested MP_SubProgress objects narrow that range and must end in reverse
 * order.
 */
#include "core/progress.h"

#include <atomic>

thread_local int32_t MP_ProgressStepId = -1;
thread_local float MP_ProgressOffset = 0.0f;
thread_local float MP_ProgressScale = 1.0f;

namespace
{
// Registered once by the GUI thread, read by whichever thread runs a calculation.
std::atomic<MP_ProgressReporter> g_reporter{nullptr};
} // namespace

void MP_SetProgressReporter(MP_ProgressReporter reporter)
{
    // Pairs with the acquire load, so whatever was written before registration is visible to the
    // reporting thread.
    g_reporter.store(reporter, std::memory_order_release);
}

MP_ProgressReporter MP_GetProgressReporter()
{
    return g_reporter.load(std::memory_order_acquire);
}

MP_ProgressWindow MP_GetProgressWindow()
{
    return {MP_ProgressStepId, MP_ProgressOffset, MP_ProgressScale};
}

void MP_SetProgressWindow(const MP_ProgressWindow &window)
{
    MP_ProgressStepId = window.stepId;
    MP_ProgressOffset = window.offset;
    MP_ProgressScale = window.scale;
}

void MP_ReportEngineProgress(int stepId, float fraction)
{
    // Loaded once, so the null test and the call use the same pointer.
    if (MP_ProgressReporter reporter = MP_GetProgressReporter())
        reporter(stepId, fraction);
}

void MP_ReportOperatorProgress(float f)
{
    MP_ReportEngineProgress(MP_ProgressStepId, f * MP_ProgressScale + MP_ProgressOffset);
}

MP_SubProgress::MP_SubProgress(int stage, int stages) : m_offset(MP_ProgressOffset), m_scale(MP_ProgressScale)
{
    // Offset 0.2, scale 0.6, stage 1 of 3: part 0.2, offset 0.4, so f = 0.5 reports 0.5.
    const float part = stages > 0 ? m_scale / float(stages) : m_scale;
    MP_ProgressScale = part;
    MP_ProgressOffset = m_offset + float(stage) * part;
}

MP_SubProgress::~MP_SubProgress()
{
    MP_ProgressOffset = m_offset;
    MP_ProgressScale = m_scale;
}
