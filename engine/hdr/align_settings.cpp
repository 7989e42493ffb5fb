/*
 * Holds the alignment's tunable values as plain globals and offers the calls that change them.
 * Choosing a preset copies one row of a constant table over some globals and resets others to
 * fixed values, and the searches pick up the new values at their next read. The threshold-bitmap
 * level count and the interpolation weights have setters of their own, and no preset touches them.
 */
#include "hdr/align_settings.h"

#include "core/engine_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

// The starting values equal those of preset 1, so alignment runs with the same settings before any
// call to MP_UI_SetAlignQuality as after one with 1; keep the two in step.
int MP_align_mtb_size = 4;
int MP_align_skip_on_no_change = 1;
int MP_align_use_self_congruence = 0;
int MP_align_pass_reduce = 0;
float MP_def_pic_min_equality = 0.5f;
float MP_align_minimum_improvement = 0.001f;
float MP_def_pic_percentil_for_equal = 0.99f;
int MP_align_zoom_predict_direction = 0;
float MP_align_scroll_radius = 0.10f;
int MP_align_scroll_abtastrate = 37;
int MP_align_scroll_maxstall_y = 30;
int MP_align_scroll_maxstall_x = INT_MAX; // horizontal sweeps never end early
float MP_align_zoom_percent = 0.10f;
int MP_align_zoom_steps = 20;
int MP_align_zoom_centersteps = 3;
int MP_align_zoom_abtastrate = 100;
int MP_align_zoom_center_abtastrate = 100;
float MP_align_zoom_centerspan = 1.0f;
float MP_align_rotate_maxangle = 5.0f;
int MP_align_rotate_anglesteps = 10;
int MP_align_rotate_centersteps = 2;
int MP_align_rotate_abtastrate = 100;
int MP_align_rotate_center_abtastrate = 100;
float MP_align_rotate_centerspan = 1.0f;
int MP_align_rotate_singleskip = 1;
int MP_align_detail_maxstall_y = 30;
int MP_align_max_passes = 5;
float MP_align_pass_min_improvement = 0.002f;

// Zero-filled at start-up, so MP_UI_CalcZoomTable has to run before the far neighbour gets any
// weight.
int32_t MP_ZoomTable[256];
float MP_FusionParameter = 0.0f;

namespace {

// The rows of kPresets are initialised by position, so the field order here and the column order
// there must change together.
struct AlignPreset {
    float scrollRadius;
    // MP_AlignScroll halves this: 30 allows 15 vertical shifts in a row without a gain.
    int scrollMaxstallY;
    float zoomPercent;
    int zoomSteps;
    // n steps give 2n + 1 centres per axis, so 3 means 7 x 7 = 49 centres, each tried with up to 2
    // x zoomSteps coarse factors.
    int zoomCentersteps;
    int zoomAbtastrate;
    int zoomCenterAbtastrate;
    float rotateMaxangle;
    int rotateAnglesteps;
    int rotateCentersteps;
    int rotateAbtastrate;
    int rotateCenterAbtastrate;
    int detailMaxstallY;
    int maxPasses;
};

// Preset 4 really searches 360 zoom and 325 angle steps: it is the exhaustive one.
constexpr AlignPreset kPresets[5] = {
    {0.06f, 20, 0.08f, 10, 2, 80, 80, 4.0f, 8, 1, 80, 80, 20, 4},
    {0.10f, 30, 0.10f, 20, 3, 100, 100, 5.0f, 10, 2, 100, 100, 30, 5},
    {0.16f, 40, 0.12f, 30, 4, 100, 100, 6.0f, 12, 3, 100, 100, 60, 6},
    {0.24f, 50, 0.15f, 40, 5, 100, 100, 7.0f, 14, 4, 100, 100, 90, 7},
    {0.30f, 70, 0.20f, 360, 7, 200, 200, 8.0f, 325, 7, 200, 200, 120, 7},
};

// Reads the globals, not the preset row, so it must run after the assignments to show the new
// values.
void printAlignSettings(int preset)
{
    const char *rule = "----------------------------------------- \r\n";
    std::printf("%s", rule);
    std::printf("Align Quality: %d\r\n", preset);
    std::printf("%s", rule);
    std::printf("MP_align_mtb_size              : %d\r\n", MP_align_mtb_size);
    std::printf("MP_align_skip_on_no_change     : %d\r\n", MP_align_skip_on_no_change);
    std::printf("MP_align_use_self_congruence   : %d\r\n", MP_align_use_self_congruence);
    std::printf("MP_align_pass_reduce           : %d\r\n", MP_align_pass_reduce);
    std::printf("\r\n");
    std::printf("MP_def_pic_min_equality        : %f\r\n", MP_def_pic_min_equality);
    std::printf("MP_align_minimum_improvement   : %f\r\n", MP_align_minimum_improvement);
    std::printf("MP_def_pic_percentil_for_equal : %f\r\n", MP_def_pic_percentil_for_equal);
    std::printf("\r\n");
    std::printf("MP_align_zoom_predict_direction: %d\r\n", MP_align_zoom_predict_direction);
    std::printf("\r\n");
    std::printf("MP_align_scroll_radius         : %f\r\n", MP_align_scroll_radius);
    std::printf("MP_align_scroll_abtastrate     : %d\r\n", MP_align_scroll_abtastrate);
    std::printf("\r\n");
    std::printf("MP_align_zoom_percent          : %f\r\n", MP_align_zoom_percent);
    std::printf("MP_align_zoom_steps            : %d\r\n", MP_align_zoom_steps);
    std::printf("MP_align_zoom_centersteps      : %d\r\n", MP_align_zoom_centersteps);
    std::printf("MP_align_zoom_abtastrate       : %d\r\n", MP_align_zoom_abtastrate);
    std::printf("MP_align_zoom_centerspan       : %f\r\n", MP_align_zoom_centerspan);
    std::printf("\r\n");
    std::printf("MP_align_rotate_maxangle       : %f\r\n", MP_align_rotate_maxangle);
    std::printf("MP_align_rotate_anglesteps     : %d\r\n", MP_align_rotate_anglesteps);
    std::printf("MP_align_rotate_centersteps    : %d\r\n", MP_align_rotate_centersteps);
    std::printf("MP_align_rotate_abtastrate     : %d\r\n", MP_align_rotate_abtastrate);
    std::printf("MP_align_rotate_centerspan     : %f\r\n", MP_align_rotate_centerspan);
    std::printf("MP_align_rotate_singleskip     : %d\r\n", MP_align_rotate_singleskip);
    std::printf("%s", rule);
}

} // namespace

void MP_UI_SetAlignQuality(int preset)
{
    // An out-of-range preset is replaced before the lookup, so the log shows 1 for it too.
    if (preset < 0 || preset > 4)
        preset = 1;
    const AlignPreset &p = kPresets[preset];

    // These values are the same for each preset; writing them again undoes any direct change made
    // since.
    MP_align_skip_on_no_change = 1;
    MP_align_use_self_congruence = 0;
    MP_align_pass_reduce = 0;
    MP_def_pic_min_equality = 0.5f;
    MP_align_minimum_improvement = 0.001f;
    MP_def_pic_percentil_for_equal = 0.99f;
    MP_align_zoom_predict_direction = 0;
    MP_align_scroll_abtastrate = 37;
    MP_align_scroll_maxstall_x = INT_MAX;
    MP_align_zoom_centerspan = 1.0f;
    MP_align_rotate_centerspan = 1.0f;
    MP_align_rotate_singleskip = 1;
    MP_align_pass_min_improvement = 0.002f;

    MP_align_scroll_radius = p.scrollRadius;
    MP_align_scroll_maxstall_y = p.scrollMaxstallY;
    MP_align_zoom_percent = p.zoomPercent;
    MP_align_zoom_steps = p.zoomSteps;
    MP_align_zoom_centersteps = p.zoomCentersteps;
    MP_align_zoom_abtastrate = p.zoomAbtastrate;
    MP_align_zoom_center_abtastrate = p.zoomCenterAbtastrate;
    MP_align_rotate_maxangle = p.rotateMaxangle;
    MP_align_rotate_anglesteps = p.rotateAnglesteps;
    MP_align_rotate_centersteps = p.rotateCentersteps;
    MP_align_rotate_abtastrate = p.rotateAbtastrate;
    MP_align_rotate_center_abtastrate = p.rotateCenterAbtastrate;
    MP_align_detail_maxstall_y = p.detailMaxstallY;
    MP_align_max_passes = p.maxPasses;

    if (MP_UI_GetLogOutput())
        printAlignSettings(preset);
}

void MP_UI_SetAlignMTBSize(int levels)
{
    // The searches compare bitmaps of the same level count, so reference bitmaps built before a
    // change must be rebuilt.
    MP_align_mtb_size = (levels == 2 || levels == 6) ? levels : 4;
    if (MP_UI_GetLogOutput())
        std::printf("MP_UI_SetAlignMTBSize: %d\r\n", MP_align_mtb_size);
}

int MP_UI_GetAlignMTBSize() { return MP_align_mtb_size; }

void MP_UI_CalcZoomTable(int curve)
{
    constexpr float kPi = 3.1415927f;
    for (int i = 0; i < 256; ++i) {
        const float a = float(i) / 255.0f;
        const float b = a - 0.5f;
        const float s = b > 0.0f ? 1.0f : (b < 0.0f ? -1.0f : 0.0f);
        const float m = std::fabs(b) * 2.0f;
        float v = 0.0f;
        switch (curve) {
        case 1:
            v = a;
            break;
        case 2:
            v = (sqrtf(m) * s + 1.0f) * 0.5f;
            break;
        case 3:
            v = (powf(m, 0.333f) * s + 1.0f) * 0.5f;
            break;
        case 4:
            v = (sinf(b * kPi) + 1.0f) * 0.5f;
            break;
        case 5:
            v = (sinf(sqrtf(m) * s * 0.5f * kPi) + 1.0f) * 0.5f;
            break;
        case 6:
            v = (sinf(powf(m, 0.333f) * s * 0.5f * kPi) + 1.0f) * 0.5f;
            break;
        default:
            break;
        }
        // The clamp keeps rounding errors of the curves from leaving 0..16384; the cast truncates.
        MP_ZoomTable[i] = int32_t(std::clamp(v, 0.0f, 1.0f) * 16384.0f);
    }
    if (MP_UI_GetLogOutput())
        std::printf("MP_UI_CalcZoomTable: %d\r\n", curve);
}
