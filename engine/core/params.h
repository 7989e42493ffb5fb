#pragma once
// The parameter record of one operator run. The OpenCL kernel source declares the
// identical layout as `struct Params`, so this is a binary format: field order, widths
// and offsets are fixed and pinned by the static assertions below.

#include <cstddef>
#include <cstdint>

constexpr int MP_MAX_PARAMETER = 11;       // rows of p (controls per operator)
constexpr int MP_MAX_PARAMETERSETS = 256;  // values per row of p
constexpr int MP_MAX_GEOMETRYSETS = 32;    // geometry shapes per operator, 8 values each
constexpr int MP_MAX_KERNEL_HEIGHT = 500;  // largest kernel reach in rows; centre index of lx
constexpr int MP_KERNELSTRIPE_HEIGHT = 500;
constexpr int MP_MAX_TM_KERNELSIZE = 500;
constexpr int MP_MAX_EH_KERNELSIZE = 500;
constexpr int MP_MAX_BL_KERNELSIZE = 500;
constexpr int MP_MAX_WH_KERNELSIZE = 500;
constexpr int MP_MAX_WARP_KERNELSIZE = 500;
constexpr int MP_MAX_HDR_KERNELSIZE = 50;
constexpr int MP_MAX_LT_KERNELSIZE = 50;
constexpr int MP_MAX_PA_KERNELSIZE = 50;
constexpr int MP_MAX_DN_KERNELSIZE = 50;
constexpr int MP_MAX_CA_KERNELSIZE = 30;
constexpr int MP_MAX_RB_KERNELSIZE = 200;
constexpr float MP_EPSILON = 0.001f;
constexpr float MP_GEOMETRY_SHARPNESS_EXP = 0.08f;
constexpr float MP_GEOMETRY_LOW_CLIPPING = 0.0025f;

struct MP_Params {
    int32_t loopstep;                // 1 maximum quality .. 4 low
    float lumr;                      // luminance weights
    float lumg;
    float lumb;
    float lummin;                    // luminance range of the image, 0..1
    float lummax;
    float previewscalingfactor;      // 0..1, 1 at full size
    float kernel_exponent;           // superquadric kernel shape exponent
    float anim_count;
    float videoposinseconds;
    float videodurationinseconds;
    float gpu_loopstep_mulitplier;   // (sic) names shared with the kernel source
    float cpu_loopstep_mulitplier;
    float unit_kernel_multiplier;
    float tmedgeprotectexp;
    float tmedgeprotectmul;
    int32_t panoramamode;
    int32_t geometry_needed;
    int32_t geometry_addidx[MP_MAX_GEOMETRYSETS];
    int32_t geometry_addam;
    int32_t geometry_subidx[MP_MAX_GEOMETRYSETS];
    int32_t geometry_subam;
    int32_t width;
    int32_t height;
    int32_t y_offset;
    float a[7];                      // tone-curve coefficients, index 1..6 used
    float b[7];
    float c[7];
    float d[7];
    float xp[7];                     // segment start abscissae
    float p[MP_MAX_PARAMETER][MP_MAX_PARAMETERSETS];
    int16_t lx[2 * MP_MAX_KERNEL_HEIGHT + 1]; // kernel half-width per row offset, centre 500
    int16_t lx_max;
    int32_t depthmapwidth;
    int32_t depthmapheight;
    // 4 bytes of padding at 13764 (the kernel source declares 8 chars there)
    void *depthmap;
};

static_assert(sizeof(void *) == 8, "the record layout assumes 64-bit pointers");
static_assert(sizeof(MP_Params) == 13776);
static_assert(offsetof(MP_Params, lumr) == 4);
static_assert(offsetof(MP_Params, previewscalingfactor) == 24);
static_assert(offsetof(MP_Params, kernel_exponent) == 28);
static_assert(offsetof(MP_Params, gpu_loopstep_mulitplier) == 44);
static_assert(offsetof(MP_Params, cpu_loopstep_mulitplier) == 48);
static_assert(offsetof(MP_Params, unit_kernel_multiplier) == 52);
static_assert(offsetof(MP_Params, tmedgeprotectmul) == 60);
static_assert(offsetof(MP_Params, panoramamode) == 64);
static_assert(offsetof(MP_Params, geometry_needed) == 68);
static_assert(offsetof(MP_Params, geometry_addidx) == 72);
static_assert(offsetof(MP_Params, geometry_addam) == 200);
static_assert(offsetof(MP_Params, geometry_subidx) == 204);
static_assert(offsetof(MP_Params, geometry_subam) == 332);
static_assert(offsetof(MP_Params, width) == 336);
static_assert(offsetof(MP_Params, height) == 340);
static_assert(offsetof(MP_Params, y_offset) == 344);
static_assert(offsetof(MP_Params, a) == 348);
static_assert(offsetof(MP_Params, b) == 376);
static_assert(offsetof(MP_Params, c) == 404);
static_assert(offsetof(MP_Params, d) == 432);
static_assert(offsetof(MP_Params, xp) == 460);
static_assert(offsetof(MP_Params, p) == 488);
static_assert(offsetof(MP_Params, lx) == 11752);
static_assert(offsetof(MP_Params, lx_max) == 13754);
static_assert(offsetof(MP_Params, depthmapwidth) == 13756);
static_assert(offsetof(MP_Params, depthmapheight) == 13760);
static_assert(offsetof(MP_Params, depthmap) == 13768);
