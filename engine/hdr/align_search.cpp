/*
 * Carries one alignment search from its buffers to its accepted result. The constructor finds or
 * allocates three buffers, prepare fills the bitmap, and the caller then searches against that
 * bitmap. finish must come last, as it warps into the work image and may overwrite the bitmap with
 * one made from the warped picture. The exposure itself is written only at the very end of finish,
 * so a refused result leaves it as it was.
 */
#include "hdr/align_search.h"

#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/image_conversion.h"
#include "core/task_queue.h"
#include "hdr/align_bitmaps.h"
#include "hdr/align_settings.h"

#include <algorithm>
#include <cstdio>
#include <new>

void MP_SetAlignCrop(int *left, int *top, int *right, int *bottom, int l, int t, int r, int b)
{
    if (left)
        *left = l;
    if (top)
        *top = t;
    if (right)
        *right = r;
    if (bottom)
        *bottom = b;
}

int MP_AlignCentreSteps(int steps, int pass)
{
    // With 3 steps and the reduction on, passes 1, 2, 3 and 4 get 3, 2, 1 and 0 steps; the floor
    // at 0 holds for later passes.
    return MP_align_pass_reduce == 1 ? std::max(0, steps - pass + 1) : steps;
}

MP_AlignSearchFrame::MP_AlignSearchFrame(int group, MP_AlignScratch *scratch, int w, int h)
    : m_group(group), m_w(w), m_h(h)
{
    // A size below 1 leaves the pointers null, which prepare then reports as MP_OUTOFMEMORY.
    if (w < 1 || h < 1)
        return;
    const size_t pixels = size_t(w) * size_t(h);
    if (scratch) {
        m_bitmap = scratch;
        m_temporary = scratch + pixels;
        // The offset 2 x pixels is even, so the 16-bit image is aligned whenever the caller's
        // block is.
        m_work = reinterpret_cast<uint16_t *>(scratch + 2 * pixels);
        return;
    }
    m_owned = true;
    // A failed allocation gives null instead of throwing; prepare tests all three pointers.
    m_bitmap = new (std::nothrow) uint8_t[pixels];
    m_temporary = new (std::nothrow) uint8_t[pixels];
    m_work = new (std::nothrow) uint16_t[pixels * 3];
}

MP_AlignSearchFrame::~MP_AlignSearchFrame()
{
    if (!m_owned)
        return;
    delete[] m_bitmap;
    delete[] m_temporary;
    delete[] m_work;
}

void MP_AlignSearchFrame::buildBitmap(const uint16_t *image, float *low, float *middle, float *high)
{
    MP_CalcAlignMTB(m_group, image, m_bitmap, m_w, m_h, low, middle, high);
    MP_SmoothAlignMTB(m_group, 2, m_w, m_h, m_bitmap, m_temporary);
}

int MP_AlignSearchFrame::prepare(uint16_t *exposure, const uint8_t *referenceBitmap, float *low, float *middle,
                                 float *high)
{
    if (!referenceBitmap || !m_bitmap || !m_temporary || !m_work)
        return MP_OUTOFMEMORY;
    m_exposure = exposure;
    m_reference = referenceBitmap;
    float lowLevel = 0.0f, middleLevel = 0.0f, highLevel = 0.0f;
    buildBitmap(exposure, &lowLevel, &middleLevel, &highLevel);
    if (low)
        *low = lowLevel;
    if (middle)
        *middle = middleLevel;
    if (high)
        *high = highLevel;
    return (highLevel < 0.001f || lowLevel > 0.999f) ? MP_ALIGN_FLAT : MP_SUCCESS;
}

int MP_AlignSearchFrame::checkBefore(float before, float *beforeOut) const
{
    if (beforeOut)
        *beforeOut = before;
    return before >= MP_def_pic_percentil_for_equal ? MP_ALIGN_ALREADY_EQUAL : MP_SUCCESS;
}

float MP_AlignSearchFrame::subsampledAgreement() const
{
    return MP_CalcMTBEqualitySubsampled(m_reference, m_bitmap, m_w, m_h);
}

int MP_AlignSearchFrame::finish(MP_TaskFunc warp, MP_JobBlock *job, bool copyFirst, float before, float ownAgreement,
                                float *afterValue, float *afterOut)
{
    const int bands = MP_UI_GetThreadCount();
    if (copyFirst)
        MP_MT_CopyRGB16Group(bands, m_group, m_w, m_h, m_exposure, m_work);
    TaskFuncParams task{};
    task.job = job;
    MP_MT_RunGroupBands(warp, &task, m_h, bands, m_group);

    float after = ownAgreement;
    if (after < 0.0f) {
        buildBitmap(m_work, nullptr, nullptr, nullptr);
        after = subsampledAgreement();
    }
    *afterValue = after;
    if (afterOut)
        *afterOut = after;
    // The negated form also refuses a NaN. With the default limits and before at 0.800, an after
    // of 0.8005 is refused and 0.802 accepted.
    if (!(after > before + MP_align_minimum_improvement && after >= MP_def_pic_min_equality))
        return MP_ALIGN_NO_IMPROVEMENT;
    MP_MT_CopyRGB16Group(bands, m_group, m_w, m_h, m_work, m_exposure);
    return MP_SUCCESS;
}

void MP_PrintAlignTiming(const char *name, float before, float after, double stamp)
{
    if (MP_UI_GetLogOutput())
        std::printf("%s %f -> %f | Time:%9.2f ms \r\n", name, double(before), double(after), MP_GetElapsedMs(stamp));
}
