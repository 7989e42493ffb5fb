#pragma once
// What the four alignment searches (shift, grid detail, rotation, zoom) share: their
// result codes, the caller's scratch block, the steps before and after the search
// proper, and the banded copy of the accepted result.
//
// Every search compares the exposure's smoothed threshold bitmap with the reference
// exposure's (built by the caller with MP_CalcAlignMTB and MP_SmoothAlignMTB radius 2 at
// the same size and level count), writes its candidate into the scratch work image and
// copies it over the exposure only when the agreement rose by more than
// MP_align_minimum_improvement to at least MP_def_pic_min_equality.

#include "core/task_queue.h"
#include "core/types.h"
#include "hdr/align_settings.h"

#include <cstddef>
#include <cstdint>

// Result codes of the searches (besides MP_SUCCESS: the exposure was changed,
// MP_OUTOFMEMORY: a work buffer or the reference bitmap is missing, MP_ZEROPOINTER: the
// reference image or the exposure is null).
constexpr int MP_ALIGN_FLAT = -3;           // too dark, too bright or (shift search) flat
constexpr int MP_ALIGN_ALREADY_EQUAL = -4;  // the start already agrees to MP_def_pic_percentil_for_equal
constexpr int MP_ALIGN_NO_IMPROVEMENT = -5; // nothing better, or the result was not accepted

// The caller's scratch block of one running search: MP_AlignScratchBytes(w, h) bytes
// holding the exposure's bitmap (w x h), a smoothing temporary (w x h) and an RGB16 work
// image (6 x w x h), in this order. A search given null allocates them itself.
using MP_AlignScratch = uint8_t;
inline size_t MP_AlignScratchBytes(int w, int h)
{
    return size_t(w) * size_t(h) * 8;
}

// zig(k) = 0, -1, +1, -2, +2, ... for k = 0, 1, 2, ...: the search order from the middle
// outwards.
inline int MP_AlignZig(int k)
{
    const int m = (k + 1) >> 1;
    return (k & 1) ? -m : m;
}

// Centre k (0 .. 2n, zig order) of the 2n + 1 centres per axis of the rotation and zoom
// searches, spread over span x side around the middle.
inline float MP_AlignCentre(int k, int n, int side, float span)
{
    return float(side) * 0.5f + (float(MP_AlignZig(k)) / float(n + 1)) * float(side) * (span * 0.5f);
}

// Centre steps per direction of a rotation or zoom search in a 1-based pass: with
// MP_align_pass_reduce one fewer per pass, down to the middle alone.
int MP_AlignCentreSteps(int steps, int pass);

// True for a centre at the image middle, where the searches sample at their centre rate.
inline bool MP_AlignAtMiddle(int w, int h, float cx, float cy)
{
    const float ex = float(w) * 0.5f - cx, ey = float(h) * 0.5f - cy;
    return ex < 0.001f && ex > -0.001f && ey < 0.001f && ey > -0.001f;
}

// Sets whichever of the four crop outputs are given.
void MP_SetAlignCrop(int *left, int *top, int *right, int *bottom, int l, int t, int r, int b);

// The buffers of one search and the steps around it. Output pointers may be null.
class MP_AlignSearchFrame
{
public:
    MP_AlignSearchFrame(int group, MP_AlignScratch *scratch, int w, int h);
    ~MP_AlignSearchFrame();
    MP_AlignSearchFrame(const MP_AlignSearchFrame &) = delete;
    MP_AlignSearchFrame &operator=(const MP_AlignSearchFrame &) = delete;

    // Buffers in place and reference bitmap set (else MP_OUTOFMEMORY); then the exposure's
    // smoothed bitmap, MP_ALIGN_FLAT when its high level is below 0.001 or its low level
    // above 0.999, else MP_SUCCESS. The frame keeps both pointers for the steps below.
    int prepare(uint16_t *exposure, const uint8_t *referenceBitmap, float *low = nullptr, float *middle = nullptr,
                float *high = nullptr);
    // Stores before and reports MP_ALIGN_ALREADY_EQUAL when it reaches
    // MP_def_pic_percentil_for_equal, else MP_SUCCESS.
    int checkBefore(float before, float *beforeOut) const;
    // Before and the start value of the rotation and zoom searches, from the search's own
    // agreement with the exposure unchanged about the middle (`unchanged`): with
    // MP_align_use_self_congruence that is both, otherwise before is the subsampled
    // agreement. Returns checkBefore's result.
    template <class Unchanged> int beforeAndStart(Unchanged unchanged, float *before, float *beforeOut, float *start)
    {
        const bool self = MP_align_use_self_congruence == 1;
        *before = self ? unchanged() : subsampledAgreement();
        const int result = checkBefore(*before, beforeOut);
        if (result == MP_SUCCESS)
            *start = self ? *before : unchanged();
        return result;
    }
    float subsampledAgreement() const;
    // The end of a search that found a change: runs `warp` with `job` (its task carries
    // the job) in row bands of the group from the exposure into the work image, which
    // first holds a copy of the exposure when copyFirst (for warps that leave pixels
    // alone). after is measured on the work image's rebuilt bitmap, or is `ownAgreement`
    // when that is 0 or more; it is stored, and the acceptance test copies the work image
    // over the exposure: MP_SUCCESS, else MP_ALIGN_NO_IMPROVEMENT.
    int finish(MP_TaskFunc warp, MP_JobBlock *job, bool copyFirst, float before, float ownAgreement, float *afterValue,
               float *afterOut);

    uint8_t *bitmap() const { return m_bitmap; }
    uint16_t *work() const { return m_work; }

private:
    void buildBitmap(const uint16_t *image, float *low, float *middle, float *high);

    int m_group;
    int m_w;
    int m_h;
    uint8_t *m_bitmap = nullptr;
    uint8_t *m_temporary = nullptr;
    uint16_t *m_work = nullptr;
    bool m_owned = false;
    uint16_t *m_exposure = nullptr;
    const uint8_t *m_reference = nullptr;
};

// Prints "<name> %f -> %f | Time:%9.2f ms" while the engine's log output is on.
void MP_PrintAlignTiming(const char *name, float before, float after, double stamp);
