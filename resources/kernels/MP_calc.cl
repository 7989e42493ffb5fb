// Device twins of the engine's operators. Each kernel computes what the processor
// operator of the same name computes, on the same parameter record, so that a run may
// take either side and give the same picture (within single-precision rounding).
//
// Every kernel has one signature:
//   __kernel void MP_calcPixel<Name>(const uint sizex, const uint sizey,
//                                    __global ushort *source, __global ushort *dest,
//                                    STRUCTTYPE Params *params)
// A work item is one pixel: x = get_global_id(0), y = get_global_id(1) (launch offsets
// included). It writes the three channels of pixel (x, y) at (y * sizex + x) * 3 + c of
// dest and reads only rows 0 .. sizey - 1 of source. When the host runs an image in
// bands, params->y_offset is the image row of buffer row 0; only the geometry masks need
// it, to place a band inside the whole image.
//
// The host puts its definitions in front of this text before the build: the feature
// switches FEATURE_FILTERLIST_... (every layer-blend mode and the geometry masks) and a
// CL_DISABLE_Pixel<Name> for each kernel that runs on the processor only. Each kernel
// stands inside #ifndef CL_DISABLE_Pixel<Name>. The HDR weight, focus-stack and
// tone-mapping kernels are compiled only with CL_COMPILE_ALG_HDR, CL_COMPILE_ALG_FOCUS and
// CL_COMPILE_ALG_TONEMAPPING, which stay undefined here.

// #define CL_COMPILE_ALG_HDR
// #define CL_COMPILE_ALG_FOCUS
// #define CL_COMPILE_ALG_TONEMAPPING
#define TEST_LAYERMETHOD_V5
#define TEST_GEOMETRYMETHOD_V2

#define STRUCTTYPE __global

#define MP_MAX_PARAMETER 11
#define MP_MAX_PARAMETERSETS 256
#define MP_MAX_GEOMETRYSETS 32
#define MP_MAX_KERNEL_HEIGHT 500
#define MP_KERNELSTRIPE_HEIGHT 500
#define MP_MAX_TM_KERNELSIZE 500
#define MP_MAX_EH_KERNELSIZE 500
#define MP_MAX_BL_KERNELSIZE 500
#define MP_MAX_WH_KERNELSIZE 500
#define MP_MAX_WARP_KERNELSIZE 500
#define MP_MAX_HDR_KERNELSIZE 50
#define MP_MAX_LT_KERNELSIZE 50
#define MP_MAX_PA_KERNELSIZE 50
#define MP_MAX_DN_KERNELSIZE 50
#define MP_MAX_CA_KERNELSIZE 30
#define MP_MAX_RB_KERNELSIZE 200
#define MP_EPSILON 0.001f
#define MP_GEOMETRY_SHARPNESS_EXP 0.08f
#define MP_GEOMETRY_LOW_CLIPPING 0.0025f

// 1 / 65535 in single precision: a 16-bit channel v stands for v * MP_K.
#define MP_K 1.5259022e-5f

// The parameter record, byte for byte the host's record (13776 bytes there; this view
// ends at 13772, before the host's depth-map pointer, which no kernel reads).
typedef struct Params {
    int loopstep;
    float lumr;
    float lumg;
    float lumb;
    float lummin;
    float lummax;
    float previewscalingfactor;
    float kernel_exponent;
    float anim_count;
    float videoposinseconds;
    float videodurationinseconds;
    float gpu_loopstep_mulitplier;
    float cpu_loopstep_mulitplier;
    float unit_kernel_multiplier;
    float tmedgeprotectexp;
    float tmedgeprotectmul;
    int panoramamode;
    int geometry_needed;
    int geometry_addidx[MP_MAX_GEOMETRYSETS];
    int geometry_addam;
    int geometry_subidx[MP_MAX_GEOMETRYSETS];
    int geometry_subam;
    int width;
    int height;
    int y_offset;
    float a[7];
    float b[7];
    float c[7];
    float d[7];
    float xp[7];
    float p[MP_MAX_PARAMETER][MP_MAX_PARAMETERSETS];
    short lx[2 * MP_MAX_KERNEL_HEIGHT + 1];
    short lx_max;
    int depthmapwidth;
    int depthmapheight;
    char depthmap[8];
} Params;

// ---- Pixel access

inline float3 MP_loadPixel(__global const ushort *image, uint sizex, int x, int y)
{
    const size_t i = ((size_t)y * sizex + (size_t)x) * 3;
    return (float3)((float)image[i] * MP_K, (float)image[i + 1] * MP_K, (float)image[i + 2] * MP_K);
}

// Stores a 0..1 colour the way the processor operators do: clamped, times 65535 in
// single precision, truncated.
inline void MP_storePixel(__global ushort *image, uint sizex, int x, int y, float3 colour)
{
    const size_t i = ((size_t)y * sizex + (size_t)x) * 3;
    const float3 c = clamp(colour, 0.0f, 1.0f);
    image[i] = (ushort)(int)(c.x * 65535.0f);
    image[i + 1] = (ushort)(int)(c.y * 65535.0f);
    image[i + 2] = (ushort)(int)(c.z * 65535.0f);
}

inline float MP_luminance(STRUCTTYPE const Params *params, float3 colour)
{
    return params->lumr * colour.x + params->lumg * colour.y + params->lumb * colour.z;
}

// ---- Six-point tone curve from the coefficients the host stored in the record

inline float MP_evalSpline(STRUCTTYPE const Params *params, float x)
{
    int i = 1;
    if (x >= params->xp[2])
        i = 2;
    if (x >= params->xp[3])
        i = 3;
    if (x >= params->xp[4])
        i = 4;
    if (x >= params->xp[5])
        i = 5;
    if (x >= params->xp[6])
        i = 6;
    const float t = x - params->xp[i];
    const float v = ((params->d[i] * t + params->c[i]) * t + params->b[i]) * t + params->a[i];
    // NaN from a curve with crossing points ends at 0, as on the processor.
    return v >= 0.0f ? (v > 1.0f ? 1.0f : v) : 0.0f;
}

// Step between the samples of a neighbourhood of the given reach on the device.
inline int MP_calcLoopstep(int loopstep, int reach, STRUCTTYPE const Params *params)
{
    int divisor = (int)params->gpu_loopstep_mulitplier;
    if (divisor < 1)
        divisor = 1;
    return loopstep + reach / divisor;
}

// ---- Kernels
//
// Each operator that runs on a device adds its kernel below, inside its
// #ifndef CL_DISABLE_Pixel<Name> guard.

// ---- Synthetic exposures: the whole picture brightened, darkened or re-exposed. No
// layer mode, no geometry; the host's table look-ups become one power per pixel here.

#ifndef CL_DISABLE_PixelSyntheticExposePicture
__kernel void MP_calcPixelSyntheticExposePicture(const uint sizex, const uint sizey, __global ushort *source,
                                                 __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const float v = params->p[0][0];
    const int brighten = v > 0.5f;
    const float strength = brighten ? (v - 0.5f) * 2.0f : (0.5f - v) * 2.0f;
    const float exponent = brighten ? 1.0f / (1.0f + 2.0f * strength) : 1.0f + 2.0f * strength;
    const float offset = brighten ? 0.5f * strength : -0.125f * strength;
    const float3 colour = MP_loadPixel(source, sizex, x, y);
    const float luminance = MP_luminance(params, colour) + 0.001f;
    const int n = clamp((int)(luminance * 65535.0f), 0, 65535);
    const float gain = pow((float)n * MP_K, exponent - 1.0f);
    MP_storePixel(dest, sizex, x, y, gain * colour + offset);
}
#endif

#ifndef CL_DISABLE_PixelReExposePicture
__kernel void MP_calcPixelReExposePicture(const uint sizex, const uint sizey, __global ushort *source,
                                          __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const float ga = pow(1.0f - params->p[0][0] + 0.5f, 1.3f);
    const float gb = pow(1.0f - params->p[1][0] + 0.5f, 1.3f);
    const float exponent = gb * (1.0f / ga);
    const float3 colour = MP_loadPixel(source, sizex, x, y);
    MP_storePixel(dest, sizex, x, y, pow(colour, (float3)(exponent)));
}
#endif

// ---- Colour intensity: each channel through (log2(1 + x))^gamma, rescaled to the pixel's
// channel sum, under the mask curve of row 1 (its coefficients stored by the host). The
// colour mixed with is the shifted colour, not the source. Layer modes and geometry sets
// are left to the processor operator.

#ifndef CL_DISABLE_PixelColorIntensity
__kernel void MP_calcPixelColorIntensity(const uint sizex, const uint sizey, __global ushort *source,
                                         __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const float u = params->p[0][0];
    const float b = u < 0.5f ? u * 0.25f : u;
    const float gamma = b >= 0.5f ? (b - 0.375f) * 10.0f : b * 10.0f;
    const float norm = 1.0f / pow(log(2.0f), gamma);
    const float3 shifted = MP_loadPixel(source, sizex, x, y) * 0.999f + 0.001f;
    // The host looks the curve up at the truncated 16-bit index; do the same.
    const float3 index = convert_float3(convert_int3(shifted * 65535.0f)) * MP_K;
    const float3 curve = pow(log(index + 1.0f), (float3)(gamma)) * norm;
    const float curveSum = curve.x + curve.y + curve.z;
    const float scale = curveSum > 0.0f ? (shifted.x + shifted.y + shifted.z) / curveSum : 1.0f;
    const float3 rescaled = fmin(curve * scale, 1.0f);
    const float mask = MP_evalSpline(params, MP_luminance(params, shifted));
    float3 result = (1.0f - mask) * shifted + mask * rescaled;
    const float opacity = params->p[2][1] * 0.01f;
    if (opacity < 1.0f)
        result = (1.0f - opacity) * shifted + opacity * result;
    MP_storePixel(dest, sizex, x, y, result);
}
#endif
