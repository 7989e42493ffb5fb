#pragma once
// Progress of the engine's operators. The engine knows nothing of the application's
// progress window: the application registers one reporter function at start-up, and
// every operator reports through it. The dispatcher stores a progress window (step id,
// offset, scale) before it runs an operator; the operator reports the fraction f of its
// own work as offset + f x scale under that step id, between passes and never from a
// band worker.

#include <cstdint>

// The progress window of the running operator. Composite operators narrow it around
// the operators they chain (MP_SubProgress) so that their reports fill consecutive
// parts of the caller's range. Each thread has its own window: the calculation's entry
// sets it on the calculating thread, the task queue carries it into the tasks that
// thread queues, and two calculations at once never move each other's window.
extern thread_local int32_t MP_ProgressStepId; // -1: no step, only the engine's own progress value rises
extern thread_local float MP_ProgressOffset;
extern thread_local float MP_ProgressScale;

struct MP_ProgressWindow {
    int32_t stepId = -1;
    float offset = 0.0f;
    float scale = 1.0f;
};
// The calling thread's window, and installing one on it.
MP_ProgressWindow MP_GetProgressWindow();
void MP_SetProgressWindow(const MP_ProgressWindow &window);

// Restores the progress window it found on every way out of a calculation that narrows
// the window for its inner steps.
class MP_ProgressWindowScope
{
public:
    MP_ProgressWindowScope() : m_saved(MP_GetProgressWindow()) {}
    ~MP_ProgressWindowScope() { MP_SetProgressWindow(m_saved); }
    MP_ProgressWindowScope(const MP_ProgressWindowScope &) = delete;
    MP_ProgressWindowScope &operator=(const MP_ProgressWindowScope &) = delete;
    const MP_ProgressWindow &saved() const { return m_saved; }

private:
    MP_ProgressWindow m_saved;
};

using MP_ProgressReporter = void (*)(int stepId, float fraction);

// Registers the function that receives every report (null: reports go nowhere). Called
// once by the application before the first calculation.
void MP_SetProgressReporter(MP_ProgressReporter reporter);
MP_ProgressReporter MP_GetProgressReporter();

// Hands (stepId, fraction) to the registered reporter, if any.
void MP_ReportEngineProgress(int stepId, float fraction);

// Reports the fraction f (0..1) of the running operator's work inside the stored window.
void MP_ReportOperatorProgress(float f);

// Reports the running operator as complete: offset + scale.
inline void MP_ReportOperatorDone()
{
    MP_ReportOperatorProgress(1.0f);
}

// Narrows the progress window to stage `stage` (0-based) of `stages` equal parts of the
// current window for as long as it lives, and restores the window afterwards.
class MP_SubProgress
{
public:
    MP_SubProgress(int stage, int stages);
    ~MP_SubProgress();
    MP_SubProgress(const MP_SubProgress &) = delete;
    MP_SubProgress &operator=(const MP_SubProgress &) = delete;

private:
    float m_offset;
    float m_scale;
};
