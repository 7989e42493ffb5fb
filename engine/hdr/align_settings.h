#pragma once
// Engine-wide settings of the exposure alignment: the search parameters of the quality
// presets, the number of threshold-bitmap levels, the interpolation weight table of the
// bilinear samplers, and the fusion's parameter. The searches read them while they run.

#include <cstdint>

// Levels of the threshold bitmaps: 2, 4 or 6; set only by MP_UI_SetAlignMTBSize.
extern int MP_align_mtb_size;

extern int MP_align_skip_on_no_change;
extern int MP_align_use_self_congruence;
extern int MP_align_pass_reduce;
extern float MP_def_pic_min_equality;
extern float MP_align_minimum_improvement;
extern float MP_def_pic_percentil_for_equal;
extern int MP_align_zoom_predict_direction;
extern float MP_align_scroll_radius; // fraction of the mean image side
extern int MP_align_scroll_abtastrate;
extern int MP_align_scroll_maxstall_y;
extern int MP_align_scroll_maxstall_x;
extern float MP_align_zoom_percent; // 0.10 = +-10 %
extern int MP_align_zoom_steps;
extern int MP_align_zoom_centersteps;
extern int MP_align_zoom_abtastrate;
extern int MP_align_zoom_center_abtastrate;
extern float MP_align_zoom_centerspan;
extern float MP_align_rotate_maxangle; // degrees
extern int MP_align_rotate_anglesteps;
extern int MP_align_rotate_centersteps;
extern int MP_align_rotate_abtastrate;
extern int MP_align_rotate_center_abtastrate;
extern float MP_align_rotate_centerspan;
extern int MP_align_rotate_singleskip;
extern int MP_align_detail_maxstall_y;
extern int MP_align_max_passes;
extern float MP_align_pass_min_improvement;

// Fills every MP_align_ value except the bitmap levels from quality preset 0..4 (any
// other preset counts as 1) and prints them while log output is on.
void MP_UI_SetAlignQuality(int preset);

// Stores 2 or 6 as given and 4 for any other level count.
void MP_UI_SetAlignMTBSize(int levels);
int MP_UI_GetAlignMTBSize();

// Interpolation weights of the bilinear samplers, 0..16384 (14-bit fixed point): the
// far neighbour of a sample with fraction f weighs entry trunc(f x 255) & 255.
extern int32_t MP_ZoomTable[256];

// Refills the zoom table with curve 1 (linear), 2 (square root), 3 (cube root), 4 (sine),
// 5 (sine of the square root) or 6 (sine of the cube root); any other curve gives zeros.
void MP_UI_CalcZoomTable(int curve);

// Parameter read by the HDR fusion; 0 after start-up.
extern float MP_FusionParameter;
