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
// bands, params->y_offset is the image row of buffer row 0: the geometry masks need it to
// place a band inside the whole image, and neighbourhood kernels to clip at the image's
// top and bottom rather than at the band's.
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

// Results are compared bit for bit with the processor operators, which round after every
// operation: no fused multiply-adds.
#pragma OPENCL FP_CONTRACT OFF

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
inline float MP_clamp01f(float x)
{
    // NaN ends at 0, as on the processor, rather than travelling into a 16-bit store.
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

inline float3 MP_clamp01(float3 c)
{
    return (float3)(MP_clamp01f(c.x), MP_clamp01f(c.y), MP_clamp01f(c.z));
}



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
    const float3 c = MP_clamp01(colour);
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

// ---- Colour models (the processor's forms, branch for branch, so that hues agree)

inline float3 MP_RGBtoHSV(float3 c)
{
    float r = c.x, g = c.y, b = c.z;
    float k = 0.0f;
    if (g < b) {
        const float t = g;
        g = b;
        b = t;
        k = -1.0f;
    }
    if (r < g) {
        const float t = r;
        r = g;
        g = t;
        k = -0.33333334f - k;
    }
    const float chroma = r - (g < b ? g : b);
    return (float3)(fabs(k + (g - b) / (6.0f * chroma + 1e-20f)), chroma / (r + 1e-20f), r);
}

inline float3 MP_HSVtoRGB(float h, float s, float v)
{
    if (s == 0.0f)
        return (float3)(v);
    const float h6 = h * 6.0f;
    const float i = floor(h6);
    const float f = h6 - i;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    int sector = 0;
    if (i >= 0.0f && i < 6.0f) {
        sector = (int)i;
    } else {
        // Hues outside 0..1 wrap around.
        float wrapped = fmod(i, 6.0f);
        if (wrapped < 0.0f)
            wrapped += 6.0f;
        if (wrapped >= 0.0f && wrapped < 6.0f)
            sector = (int)wrapped;
    }
    switch (sector) {
    case 0: return (float3)(v, t, p);
    case 1: return (float3)(q, v, p);
    case 2: return (float3)(p, v, t);
    case 3: return (float3)(p, q, v);
    case 4: return (float3)(t, p, v);
    default: return (float3)(v, p, q);
    }
}

inline float3 MP_RGBtoHSL(float3 c)
{
    const float r = c.x, g = c.y, b = c.z;
    const float mi = fmin(r, fmin(g, b));
    const float ma = fmax(r, fmax(g, b));
    const float l = (ma + mi) * 0.5f;
    if (ma == mi)
        return (float3)(0.0f, 0.0f, l);
    const float d = ma - mi;
    const float s = l > 0.5f ? d / (2.0f - ma - mi) : d / (ma + mi);
    float hue;
    if (r == ma)
        hue = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (g == ma)
        hue = (b - r) / d + 2.0f;
    else
        hue = (r - g) / d + 4.0f;
    return (float3)(hue / 6.0f, s, l);
}

inline float MP_hue2rgb(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 1.0f / 2.0f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

inline float3 MP_HSLtoRGB(float h, float s, float l)
{
    if (s == 0.0f)
        return (float3)(l);
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    return (float3)(MP_hue2rgb(p, q, h + 1.0f / 3.0f), MP_hue2rgb(p, q, h), MP_hue2rgb(p, q, h - 1.0f / 3.0f));
}

// ---- Layer blend modes. Mode numbers are stored in presets and mean the same in every
// operator; a number without a meaning (or whose group is switched off) leaves the
// processed colour as it is. o is the source colour, e the processed one.

// Mean of a triple as the blend modes take it (0.333, not a third).
inline float MP_layerMean(float3 c)
{
    return (c.x + c.y + c.z) * 0.333f;
}

inline float MP_layerSigma(float d, float k)
{
    return 1.0f / (1.0f + exp(-fabs(d) * k));
}

inline float3 MP_layerMixBy(float3 o, float3 e, float w)
{
    const float keep = 1.0f - w;
    return e * w + o * keep;
}

inline float MP_vividLight(float o, float e)
{
    return o <= 0.5f ? 1.0f - (1.0f - e) / (2.0f * o + MP_EPSILON) : e / (2.0f * (1.0f - o) + MP_EPSILON);
}

inline float MP_limitDifference(float o, float e)
{
    return o + (e - o) * MP_layerSigma(e - o, 1.0f);
}

// The modes that treat each channel on its own.
inline float MP_layerChannel(float a, float b, int mode)
{
    switch (mode) {
#ifdef FEATURE_FILTERLIST_LAYEREFFECT
    case 1: return a >= b ? a : b;
    case 2: return a <= b ? a : b;
    case 3: return a * b;
    case 4: return (a + b) * 0.5f;
    case 5: return sqrt((a + b) * (a * b) * 0.5f);
    case 6: return (b - a) * 2.0f + a;
    case 7: return fabs(b - a);
    case 8: return 1.0f - fabs(1.0f - b - a);
    case 9: return 1.0f - (1.0f - a) * (1.0f - b);
    case 10: return a + b - 2.0f * a * b;
    case 11: return a < b ? a * a / (b + MP_EPSILON) : b * b / (a + MP_EPSILON);
    case 12:
        b = b > 0.0f ? b : 0.0f;
        return a <= 0.5f ? b + (b - b * b) * (2.0f * a - 1.0f) : b + (sqrt(b) - b) * (2.0f * a - 1.0f);
    case 13: return a <= 0.5f ? 2.0f * a * b : 1.0f - 2.0f * (1.0f - a) * (1.0f - b);
#endif
#ifdef FEATURE_FILTERLIST_LAYEREFFECT_EXT
    case 14: return b / (1.0f - a + MP_EPSILON);
    case 15: return 1.0f - (1.0f - b) / (a + MP_EPSILON);
    case 16: return a + b;
    case 17: return a + b - 1.0f;
    case 18: return 2.0f * a + b - 1.0f;
    case 19: return MP_vividLight(a, b);
    case 20:
        if (b < 2.0f * a - 1.0f)
            return 2.0f * a - 1.0f;
        if (b > 2.0f * a)
            return 2.0f * a;
        return b;
    case 21: return MP_vividLight(a, b) < 0.5f ? 0.0f : 1.0f;
    case 22: return b * b / (1.0f - a + MP_EPSILON);
    case 23: {
        const float rest = 1.0f - b;
        return a * a / ((rest > 0.0f ? rest : 0.0f) + MP_EPSILON);
    }
    case 24: return (a <= b ? a : b) - (a >= b ? a : b) + 1.0f;
    case 25: return b / (a + MP_EPSILON);
    case 26: return sqrt(b * b * b + a * a * a);
    case 27: return sqrt((b * b + a * a) * 0.5f);
    case 31: return (1.0f - b) * b + a;
#endif
#ifdef FEATURE_FILTERLIST_LAYEREFFECT_EXT4
    case 45: {
        const float sum = a + b;
        return sum <= 1.0f ? sum : 1.0f;
    }
    case 47: {
        const float sum = b + fabs(b - a);
        return sum <= 1.0f ? sum : 1.0f;
    }
    case 72: return MP_limitDifference(a, b);
#endif
    default: return b;
    }
}

// The processed colour e after layer mode `mode` against the source o, without opacity
// and without clamping (some modes reach far outside 0..1).
inline float3 MP_calcLayerMethodOpacity(float3 o, float3 e, int mode)
{
    switch (mode) {
#ifdef FEATURE_FILTERLIST_LAYEREFFECT_EXT
    case 28: {
        const float m = MP_layerMean(e);
        return e - ((float3)(m) - o) * 0.5f;
    }
    case 29: {
        const float m = MP_layerMean(e);
        return e + ((float3)(m) - o) * 0.5f;
    }
    case 30:
        // One decision per pixel from the processed colour's brightness.
        if ((e.x + e.y + e.z) * 0.33333f < 0.5f)
            return 2.0f * o * e;
        return 1.0f - 2.0f * (1.0f - o) * (1.0f - e);
#endif
#ifdef FEATURE_FILTERLIST_LAYEREFFECT_EXT2
    case 32: return MP_layerMixBy(o, e, 1.0f - MP_layerMean(o));
    case 33: return MP_layerMixBy(o, e, 1.0f - fabs(0.5f - MP_layerMean(o)) * 2.0f);
    case 34: return MP_layerMixBy(o, e, MP_layerMean(o));
    case 35:
    case 36: {
        // How far the source is from grey.
        const float m = MP_layerMean(o);
        const float d = (fabs(m - o.y) + fabs(m - o.x) + fabs(m - o.z)) * 0.333f;
        if (mode == 36)
            return MP_layerMixBy(o, e, sqrt(sqrt(d)));
        const float near = 1.0f - d;
        const float near2 = near * near;
        return MP_layerMixBy(o, e, near2 * near2);
    }
    case 43: {
        const float dark = 1.0f - MP_layerMean(o);
        return MP_layerMixBy(o, e, dark * dark);
    }
    case 44: {
        const float m = MP_layerMean(o);
        return MP_layerMixBy(o, e, m * m);
    }
    case 82: return MP_layerMixBy(o, e, sqrt(1.0f - MP_layerMean(o)));
    case 83: return MP_layerMixBy(o, e, sqrt(MP_layerMean(o)));
#endif
#ifdef FEATURE_FILTERLIST_LAYEREFFECT_EXT3
    case 37: return (float3)(e.x, o.y, o.z);
    case 38: return (float3)(o.x, e.y, o.z);
    case 39: return (float3)(o.x, o.y, e.z);
    case 40: return (float3)(o.x, e.y, e.z);
    case 41: return (float3)(e.x, o.y, e.z);
    case 42: return (float3)(e.x, e.y, o.z);
#endif
#ifdef FEATURE_FILTERLIST_LAYEREFFECT_EXT4
    case 46: {
        const float room = 1.0f - MP_layerMean(o);
        const float3 sum = e * room + o;
        return (float3)(sum.x <= 1.0f ? sum.x : 1.0f, sum.y <= 1.0f ? sum.y : 1.0f, sum.z <= 1.0f ? sum.z : 1.0f);
    }
    case 73: return (float3)(MP_limitDifference(o.x, e.x), e.y, e.z);
    case 74: return (float3)(e.x, MP_limitDifference(o.y, e.y), e.z);
    case 75: return (float3)(e.x, e.y, MP_limitDifference(o.z, e.z));
#endif
#ifdef FEATURE_FILTERLIST_LAYEREFFECT_EXT_HSV
    case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58: {
        const float3 so = MP_RGBtoHSV(o);
        const float3 se = MP_RGBtoHSV(e);
        switch (mode) {
        case 50: return MP_HSVtoRGB(se.x, so.y, so.z);
        case 51: return MP_HSVtoRGB(so.x, se.y, so.z);
        case 52: return MP_HSVtoRGB(se.x, se.y, so.z);
        case 53: return MP_HSVtoRGB(so.x, so.y, se.z);
        case 54: return MP_HSVtoRGB(so.x, sqrt(so.y * se.y), sqrt(so.z * se.z));
        case 55: return MP_HSVtoRGB(so.x, so.y, so.z <= se.z ? so.z : se.z);
        case 56: return MP_HSVtoRGB(so.x, so.y, so.z >= se.z ? so.z : se.z);
        case 57: return MP_HSVtoRGB(so.x, so.y <= se.y ? so.y : se.y, so.z);
        default: return MP_HSVtoRGB(so.x, so.y >= se.y ? so.y : se.y, so.z);
        }
    }
    case 69: {
        const float3 so = MP_RGBtoHSV(o);
        const float3 se = MP_RGBtoHSV(e);
        const float dv = se.z - so.z;
        return MP_HSVtoRGB(se.x, se.y, so.z + dv * MP_layerSigma(dv, 0.5f));
    }
    case 70: {
        const float3 so = MP_RGBtoHSV(o);
        const float3 se = MP_RGBtoHSV(e);
        const float ds = se.y - so.y;
        return MP_HSVtoRGB(se.x, so.y + ds * MP_layerSigma(ds, 1.0f), se.z);
    }
    case 71: {
        // Near-neutral and extreme tones of the source stay, saturated mid tones change.
        const float3 so = MP_RGBtoHSV(o);
        return MP_layerMixBy(o, e, sqrt((1.0f - fabs(0.5f - so.z) * 2.0f) * so.y));
    }
    case 76: case 77: case 78: case 79: case 80: case 81: {
        const float3 so = MP_RGBtoHSV(o);
        const float h = so.x;
        // Band weight of the source hue: 0 at the band's centre, 1 outside the band.
        float band = 1.0f;
        if (mode <= 77) {
            if (h >= 0.9444444f)
                band = 1.0f - (h + 0.055555556f - 1.0f) / 0.055555556f;
            else if (h < 0.22222222f)
                band = h / 0.22222222f;
        } else if (mode <= 79) {
            if (h >= 0.3888889f && h < 0.7222222f)
                band = h >= 0.6388889f ? (h - 0.6388889f) / 0.083333336f : 1.0f - (h - 0.3888889f) * 4.0f;
        } else {
            if (h >= 0.1388889f && h < 0.41666666f)
                band = h >= 0.25f ? (h - 0.25f) / 0.16666667f : 1.0f - (h - 0.1388889f) / 0.11111111f;
        }
        const float inBand = sqrt(1.0f - band) * sqrt(so.y);
        // Even numbers protect the band, odd numbers act only inside it.
        return MP_layerMixBy(o, e, (mode % 2 == 0) ? 1.0f - inBand : inBand);
    }
#endif
#ifdef FEATURE_FILTERLIST_LAYEREFFECT_EXT_HSL
    case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68: {
        const float3 so = MP_RGBtoHSL(o);
        const float3 se = MP_RGBtoHSL(e);
        switch (mode) {
        case 60: return MP_HSLtoRGB(se.x, so.y, so.z);
        case 61: return MP_HSLtoRGB(so.x, se.y, so.z);
        case 62: return MP_HSLtoRGB(se.x, se.y, so.z);
        case 63: return MP_HSLtoRGB(so.x, so.y, se.z);
        case 64: return MP_HSLtoRGB(so.x, sqrt(so.y * se.y), sqrt(so.z * se.z));
        case 65: return MP_HSLtoRGB(so.x, so.y, so.z <= se.z ? so.z : se.z);
        case 66: return MP_HSLtoRGB(so.x, so.y, so.z >= se.z ? so.z : se.z);
        case 67: return MP_HSLtoRGB(so.x, so.y <= se.y ? so.y : se.y, so.z);
        default: return MP_HSLtoRGB(so.x, so.y >= se.y ? so.y : se.y, so.z);
        }
    }
#endif
    default:
        return (float3)(MP_layerChannel(o.x, e.x, mode), MP_layerChannel(o.y, e.y, mode),
                        MP_layerChannel(o.z, e.z, mode));
    }
}

// Layer mode, then opacity (not clamped, so a negative opacity extrapolates), then each
// channel clamped to 0..1.
inline float3 MP_calcLayerBlend(float3 o, float3 e, int mode, float opacity)
{
    if (mode > 0)
        e = MP_calcLayerMethodOpacity(o, e, mode);
    if (opacity < 1.0f) {
        const float keep = 1.0f - opacity;
        e = keep * o + opacity * e;
    }
    return MP_clamp01(e);
}

// ---- Geometry masks. The processor prepares an operator's geometry row once per run
// into tables; a work item cannot share such tables, so it derives what it needs from
// the row as stored, set by set, with the same single-precision steps.

#ifdef FEATURE_FILTERLIST_GEOMETRY
#define MP_GEOMETRY_TERM_ONE 268435456
#define MP_GEOMETRY_TERM_LIMIT (MP_GEOMETRY_TERM_ONE - 1)
#define MP_GEOMETRY_TERM_OUTSIDE (2 * MP_GEOMETRY_TERM_ONE)

// Distance term of a normalised distance d: d^t in 2^28 fixed point; beyond the shape
// (or not a number) it lies outside.
inline int MP_geometryTerm(float d, float t)
{
    if (!(d <= 1.0f))
        return MP_GEOMETRY_TERM_OUTSIDE;
    const float f = pow(d, t);
    if (!(f >= 0.0f && f <= 2.0f))
        return MP_GEOMETRY_TERM_OUTSIDE;
    return (int)(f * (float)MP_GEOMETRY_TERM_ONE);
}

// Geometry opacity 0..1 of image pixel (x, y) under the sets of parameter row `row`:
// the largest falloff of the additive sets covering it (everywhere 1 when there are no
// additive sets) less the largest falloff of the subtractive ones.
inline float MP_calcGeometryMethodOpacity(int x, int y, STRUCTTYPE const Params *params, int row)
{
    const float width = (float)params->width;
    const float height = (float)params->height;
    float additive = -1.0f;
    float subtractive = -1.0f;
    int additiveSets = 0;
    for (int set = 0; set < MP_MAX_GEOMETRYSETS; ++set) {
        STRUCTTYPE const float *v = &params->p[row][8 * set];
        const float direction = v[0];
        if (direction == 1.0f)
            ++additiveSets;
        else if (direction != 2.0f)
            continue;
        const float shape = v[4] * 0.999f + 0.001f;
        float t;
        if (shape < 0.5f) {
            t = shape * 2.0f + 1.0f;
        } else {
            const float stretch = (shape - 0.5f) * 8.0f;
            t = stretch * stretch + 2.0f;
        }
        const float ky = 1.0f / ((v[2] * 0.999f + 0.001f) * height);
        if (!(ky > 0.0f && t > 0.0f))
            continue;
        const int termY = MP_geometryTerm(fabs((float)y - v[7] * height) * ky, t);
        if (termY > MP_GEOMETRY_TERM_LIMIT)
            continue;
        const float kx = 1.0f / ((v[1] * 0.999f + 0.001f) * width);
        if (!(kx > 0.0f))
            continue;
        const float cx = v[6] * width;
        float offset = fabs((float)x - cx);
        if (params->panoramamode != 0) // a set near one side reaches in from the other
            offset = fmin(fmin(fabs((float)x - width - cx), offset), fabs((float)x + width - cx));
        const int termX = MP_geometryTerm(offset * kx, t);
        if (termX > MP_GEOMETRY_TERM_LIMIT)
            continue;
        const int sum = termX + termY;
        if (sum > MP_GEOMETRY_TERM_LIMIT)
            continue;
        const float sharpness = (1.0f - v[3]) * 1.999f + 0.001f;
        const float shapeExponent =
            1.0f / (t * MP_GEOMETRY_SHARPNESS_EXP + (1.0f - MP_GEOMETRY_SHARPNESS_EXP));
        const float level = (float)(sum >> 14) * (1.0f / 16383.0f);
        const float falloff = pow(1.0f - pow(level, shapeExponent), sharpness) * v[5];
        if (direction == 1.0f) {
            if (falloff > additive)
                additive = falloff;
        } else if (falloff > subtractive) {
            subtractive = falloff;
        }
    }
    if (additive < 0.0f)
        additive = additiveSets <= 0 ? 1.0f : 0.0f;
    if (subtractive >= 0.0f)
        additive -= subtractive;
    if (additive < MP_GEOMETRY_LOW_CLIPPING)
        return 0.0f;
    return additive > 1.0f ? 1.0f : additive;
}
#endif

// ---- Final mix: what an operator kernel stores for a pixel, from the pixel's source
// colour and its processed colour. In this order: geometry opacity g (g <= 0 keeps the
// source), layer mode, opacity, clamp, and (1 - g) x source + g x result. layerRow and
// geometryRow are the operator's parameter rows (-1: it has none). x, y are the work
// item's; the band's y_offset places y in the whole image.

inline float3 MP_finalMixInForce(STRUCTTYPE const Params *params, int layerRow, int geometryRow, int geometryInForce,
                                 int x, int y, float3 source, float3 processed)
{
    float g = 1.0f;
#ifdef FEATURE_FILTERLIST_GEOMETRY
    if (geometryInForce != 0 && geometryRow >= 0) {
        g = MP_calcGeometryMethodOpacity(x, y + params->y_offset, params, geometryRow);
        if (g <= 0.0f)
            return source;
    }
#endif
    int mode = 0;
    float opacity = 1.0f;
    if (layerRow >= 0) {
        const float modeValue = params->p[layerRow][0];
        // A damaged preset may hold anything here.
        mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
        opacity = params->p[layerRow][1] * 0.01f;
    }
    const float3 blended = MP_calcLayerBlend(source, processed, mode, opacity);
    if (g == 1.0f)
        return blended;
    return (1.0f - g) * source + g * blended;
}

// The same with the geometry sets the host found in force for this run.
inline float3 MP_finalMix(STRUCTTYPE const Params *params, int layerRow, int geometryRow, int x, int y, float3 source,
                          float3 processed)
{
    return MP_finalMixInForce(params, layerRow, geometryRow, params->geometry_needed, x, y, source, processed);
}

// ---- Kernels
//
// Each operator that runs on a device adds its kernel below, inside its
// #ifndef CL_DISABLE_Pixel<Name> guard. An operator whose processor entry ends with the
// final mix stores MP_finalMix(params, layerRow, geometryRow, x, y, source, processed).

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
// channel sum, under the mask curve of row 1 (its coefficients stored by the host). Row 2
// is the layer effect, row 3 the geometry; the colour mixed with, and kept outside the
// geometry, is the shifted colour, not the source.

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
    // The processor takes this norm in double precision; single precision here keeps the
    // kernel off double arithmetic, which many graphics devices run slowly or not at all.
    const float norm = 1.0f / pow(log(2.0f), gamma);
    const float3 shifted = MP_loadPixel(source, sizex, x, y) * 0.999f + 0.001f;
    // The host looks its curves up at the truncated 16-bit index; do the same.
    const float3 index = convert_float3(convert_int3(shifted * 65535.0f)) * MP_K;
    const float3 curve = pow(log(index + 1.0f), (float3)(gamma)) * norm;
    const float curveSum = curve.x + curve.y + curve.z;
    const float scale = curveSum > 0.0f ? (shifted.x + shifted.y + shifted.z) / curveSum : 1.0f;
    const float3 rescaled = fmin(curve * scale, 1.0f);
    const float maskAt = (float)(ushort)(int)(MP_luminance(params, shifted) * 65535.0f) * MP_K;
    const float mask = MP_evalSpline(params, maskAt);
    const float3 processed = (1.0f - mask) * shifted + mask * rescaled;
    MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 2, 3, x, y, shifted, processed));
}
#endif

// ---- Helpers of the neighbourhood kernels below, outside every kernel's guard so that
// each kernel keeps them whichever others the build leaves out.

// The 16-bit luminance with 14-bit weights, as the processor's luminance plane holds it.
inline int MP_luminance14(__global const ushort *image, size_t pixel, int wr, int wg, int wb)
{
    __global const ushort *px = image + 3 * pixel;
    const long sum = ((long)px[0] * wr + (long)px[1] * wg + (long)px[2] * wb) >> 14;
    return (int)(sum < 65535 ? sum : 65535);
}

// The first offset from -reach, in steps of `step`, that lands at or beyond coordinate 0
// seen from `pos`.
inline int MP_firstInside(int pos, int reach, int step)
{
    if (pos - reach >= 0)
        return -reach;
    return -reach + (reach - pos + step - 1) / step * step;
}

// ---- Local white balance: the colour of the light around each pixel, as an average of
// its neighbourhood weighted by distance and by luminance difference, and each channel
// pushed away from it. The neighbourhood reaches up to 500 rows; in bands the host
// uploads that many rows above and below, and y_offset places the band in the image.

#ifndef CL_DISABLE_PixelLocalWhitebalance
// The 16-bit luminance with 14-bit weights, as the processor's luminance plane holds it.
inline int MP_luminance16(__global const ushort *image, size_t pixel, int wr, int wg, int wb)
{
    __global const ushort *px = image + 3 * pixel;
    const long sum = ((long)px[0] * wr + (long)px[1] * wg + (long)px[2] * wb) >> 14;
    return (int)(ushort)(sum < 65535 ? sum : 65535);
}

__kernel void MP_calcPixelLocalWhitebalance(const uint sizex, const uint sizey, __global ushort *source,
                                            __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int width = params->width;
    const int height = params->height;
    const int imageY = y + params->y_offset;
    const int f0 =
        clamp((int)(params->p[0][0] * 500.0f * params->previewscalingfactor * params->unit_kernel_multiplier), 0,
              MP_MAX_KERNEL_HEIGHT);
    const int step = max(1, MP_calcLoopstep(params->loopstep, f0, params));
    int reach = f0 - f0 % step;
    if (reach <= 0)
        reach = 1;
    const float strength = params->p[1][0] * 0.45f;
    const float distanceScale = 65535.0f / (2.0f * (float)reach * (float)reach);
    const int wr = (int)(params->lumr * 16384.0f);
    const int wg = (int)(params->lumg * 16384.0f);
    const int wb = (int)(params->lumb * 16384.0f);
    const int l0 = MP_luminance16(source, (size_t)y * sizex + (size_t)x, wr, wg, wb);
    const int panorama = params->panoramamode != 0;

    float sumR = 0.0f, sumG = 0.0f, sumB = 0.0f, sumW = 0.0f;
    const int firstRow = panorama ? (imageY - reach < 0 ? -imageY : -reach) : MP_firstInside(imageY, reach, step);
    const int lastRow = imageY + reach >= height - 1 ? height - 1 - imageY : reach;
    for (int ky = firstRow; ky <= lastRow; ky += step) {
        const int row = y + ky;
        // Never past the rows the band holds (its overlap is the runner's reach).
        if (row < 0 || row >= (int)sizey)
            continue;
        // Odd half-widths can pass the reach by one column, which the processor's weight
        // table does not hold: such columns are skipped, keeping the grid from -r.
        const int r = params->lx[MP_MAX_KERNEL_HEIGHT + ky];
        const int lowest = r > reach ? -r + (r - reach + step - 1) / step * step : -r;
        const int highest = min(r, reach);
        const int first = panorama ? lowest : max(MP_firstInside(x, r, step), lowest);
        const int last = panorama ? highest : min(x + r >= width - 1 ? width - 1 - x : r, highest);
        const size_t rowStart = (size_t)row * sizex;
        for (int kx = first; kx <= last; kx += step) {
            const int column = panorama ? ((x + kx) % width + width) % width : x + kx;
            const size_t at = rowStart + (size_t)column;
            __global const ushort *q = source + 3 * at;
            const int index = min(65535, (int)((float)(kx * kx + ky * ky) * distanceScale));
            // The processor's table holds this exp in double precision rounded to float.
            const float spatial = exp(-(float)index / 65535.0f);
            const int difference = abs(MP_luminance16(source, at, wr, wg, wb) - l0);
            const float w = spatial * (1.0f / ((float)difference * MP_K + 0.001f));
            sumR += w * (float)q[0];
            sumG += w * (float)q[1];
            sumB += w * (float)q[2];
            sumW += w;
        }
    }

    const float3 original = MP_loadPixel(source, sizex, x, y);
    float3 corrected = original;
    // An even step can leave a neighbourhood without a sample: the pixel stays.
    if (sumW > 0.0f) {
        const float mR = (float)min((int)(sumR / sumW), 65535) * MP_K;
        const float mG = (float)min((int)(sumG / sumW), 65535) * MP_K;
        const float mB = (float)min((int)(sumB / sumW), 65535) * MP_K;
        const float aR = mR * mR, aG = mG * mG, aB = mB * mB;
        const float largest = fmax(aR, fmax(aG, aB));
        const float q = largest > 0.0f ? 1.0f / largest : 0.0f;
        const float3 n = (float3)(aR * q, aG * q, aB * q);
        const float v = (n.x + n.y + n.z) * 0.33333f + 1.0f;
        const float3 factor = (v - n) * (v - n) * strength + (1.0f - strength);
        corrected = original * factor;
    }
    MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 2, 3, x, y, original, corrected));
}
#endif

// ---- Median noise reduction: each channel mixed with its median over the pixel's 3 x 3
// block by the share p[0][0], under the mask curve of row 1 (its coefficients stored by the
// host). Row 2 is the layer effect, row 3 the geometry. Rows are clamped at the image's
// top and bottom (y_offset places a band in the image), columns at the sides or, in
// panorama mode, wrapped. The host mixes its direct path on the 16-bit scale, so a value
// may differ from it by one step.

#ifndef CL_DISABLE_PixelDeNoiseMedian
#define MP_MEDIAN_EXCHANGE(a, b)                                                                                       \
    {                                                                                                                  \
        const ushort lower_ = min(a, b);                                                                               \
        b = max(a, b);                                                                                                 \
        a = lower_;                                                                                                    \
    }

// The fifth smallest of nine samples by a network of 19 exchanges.
inline ushort MP_medianOfNine(ushort p0, ushort p1, ushort p2, ushort p3, ushort p4, ushort p5, ushort p6, ushort p7,
                              ushort p8)
{
    MP_MEDIAN_EXCHANGE(p1, p2);
    MP_MEDIAN_EXCHANGE(p4, p5);
    MP_MEDIAN_EXCHANGE(p7, p8);
    MP_MEDIAN_EXCHANGE(p0, p1);
    MP_MEDIAN_EXCHANGE(p3, p4);
    MP_MEDIAN_EXCHANGE(p6, p7);
    MP_MEDIAN_EXCHANGE(p1, p2);
    MP_MEDIAN_EXCHANGE(p4, p5);
    MP_MEDIAN_EXCHANGE(p7, p8);
    MP_MEDIAN_EXCHANGE(p0, p3);
    MP_MEDIAN_EXCHANGE(p5, p8);
    MP_MEDIAN_EXCHANGE(p4, p7);
    MP_MEDIAN_EXCHANGE(p3, p6);
    MP_MEDIAN_EXCHANGE(p1, p4);
    MP_MEDIAN_EXCHANGE(p2, p5);
    MP_MEDIAN_EXCHANGE(p4, p7);
    MP_MEDIAN_EXCHANGE(p4, p2);
    MP_MEDIAN_EXCHANGE(p6, p4);
    MP_MEDIAN_EXCHANGE(p4, p2);
    return p4;
}

__kernel void MP_calcPixelDeNoiseMedian(const uint sizex, const uint sizey, __global ushort *source,
                                        __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int width = (int)sizex;
    const int imageY = y + params->y_offset;
    // Never past the rows the band holds.
    const int above = clamp(max(imageY - 1, 0) - params->y_offset, 0, (int)sizey - 1);
    const int below = clamp(min(imageY + 1, params->height - 1) - params->y_offset, 0, (int)sizey - 1);
    const int panorama = params->panoramamode != 0;
    const int left = x > 0 ? x - 1 : (panorama ? width - 1 : 0);
    const int right = x < width - 1 ? x + 1 : (panorama ? 0 : width - 1);
    const size_t r0 = (size_t)above * sizex, r1 = (size_t)y * sizex, r2 = (size_t)below * sizex;
    const size_t c0 = (size_t)left, c1 = (size_t)x, c2 = (size_t)right;
    // The processor holds a damaged share to 0..1 as well.
    const float share = params->p[0][0];
    const float q = share > 0.0f ? (share < 1.0f ? share : 1.0f) : 0.0f;

    float median[3];
    for (int c = 0; c < 3; ++c) {
        __global const ushort *top = source + r0 * 3 + c;
        __global const ushort *middle = source + r1 * 3 + c;
        __global const ushort *bottom = source + r2 * 3 + c;
        median[c] = (float)MP_medianOfNine(top[c0 * 3], top[c1 * 3], top[c2 * 3], middle[c0 * 3], middle[c1 * 3],
                                           middle[c2 * 3], bottom[c0 * 3], bottom[c1 * 3], bottom[c2 * 3]);
    }
    const float3 centre = MP_loadPixel(source, sizex, x, y);
    const float luminance = (centre.y * params->lumg + centre.x * params->lumr + centre.z * params->lumb) * 65535.0f;
    const float mask = MP_evalSpline(params, (float)(ushort)(int)luminance * MP_K);
    const float3 t = (float3)(median[0], median[1], median[2]) * q * MP_K + (1.0f - q) * centre;
    const float3 processed = mask < 1.0f ? mask * t + (1.0f - mask) * centre : t;
    MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 2, 3, x, y, centre, processed));
}
#endif

// ---- Colour-channel smoothing: the luminance-guided bilateral mean of each channel over
// the superquadric neighbourhood (row half-widths lx, rows and columns on the loop step's
// grid), mixed into the channel by its own amount (rows 1..3). Weights as the processor's
// tables hold them: exp(-index / 65535) of the quantised squared distance, and
// 1 / (|luminance difference| / 65535 + 0.05) of the 14-bit luminances. Row 4 is the layer
// effect, row 5 the geometry. In bands the host uploads the reach's rows above and below.

#ifndef CL_DISABLE_PixelChannelSmooth
__kernel void MP_calcPixelChannelSmooth(const uint sizex, const uint sizey, __global ushort *source,
                                        __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int width = params->width;
    const int height = params->height;
    const int imageY = y + params->y_offset;
    const float wanted = params->p[0][0] * 500.0f * params->previewscalingfactor * params->unit_kernel_multiplier;
    int reach = wanted > 0.0f ? (int)fmin(wanted, (float)MP_MAX_KERNEL_HEIGHT) : 0;
    const int step = max(1, MP_calcLoopstep(params->loopstep, reach, params));
    reach -= reach % step;
    if (reach < 1)
        reach = 1;
    const int columnReach = clamp(max(reach, (int)params->lx_max), reach, MP_MAX_KERNEL_HEIGHT);
    const float distanceScale = 65535.0f / (2.0f * (float)reach * (float)reach);
    const int wr = (int)(params->lumr * 16384.0f);
    const int wg = (int)(params->lumg * 16384.0f);
    const int wb = (int)(params->lumb * 16384.0f);
    const int l0 = MP_luminance14(source, (size_t)y * sizex + (size_t)x, wr, wg, wb);
    const int panorama = params->panoramamode != 0;

    float sumR = 0.0f, sumG = 0.0f, sumB = 0.0f, sumW = 0.0f;
    const int firstRow = panorama ? (imageY - reach < 0 ? -imageY : -reach) : MP_firstInside(imageY, reach, step);
    const int lastRow = imageY + reach >= height - 1 ? height - 1 - imageY : reach;
    for (int ky = firstRow; ky <= lastRow; ky += step) {
        const int row = y + ky;
        // Never past the rows the band holds (its overlap is the runner's reach).
        if (row < 0 || row >= (int)sizey)
            continue;
        const int rowHalf = clamp((int)params->lx[MP_MAX_KERNEL_HEIGHT + ky], 0, columnReach);
        const int first = panorama ? -rowHalf : MP_firstInside(x, rowHalf, step);
        const int last = panorama ? rowHalf : (x + rowHalf >= width - 1 ? width - 1 - x : rowHalf);
        const size_t rowStart = (size_t)row * sizex;
        for (int kx = first; kx <= last; kx += step) {
            const int column = panorama ? ((x + kx) % width + width) % width : x + kx;
            const size_t at = rowStart + (size_t)column;
            __global const ushort *q = source + 3 * at;
            const int index = min(65535, (int)((float)(kx * kx + ky * ky) * distanceScale));
            // The processor's table holds this exp in double precision rounded to float.
            const float spatial = exp(-(float)index / 65535.0f);
            const int difference = abs(MP_luminance14(source, at, wr, wg, wb) - l0);
            const float w = spatial * (1.0f / ((float)difference * MP_K + 0.05f));
            sumW += w;
            sumR += w * (float)q[0];
            sumG += w * (float)q[1];
            sumB += w * (float)q[2];
        }
    }

    __global const ushort *centre = source + ((size_t)y * sizex + (size_t)x) * 3;
    const float3 c0 = (float3)((float)centre[0], (float)centre[1], (float)centre[2]);
    float3 smoothed = c0;
    // A loop step wider than a thin picture can leave the walk without a sample.
    if (sumW > 0.0f) {
        const float3 amount = (float3)(MP_clamp01f(params->p[1][0]), MP_clamp01f(params->p[2][0]),
                                       MP_clamp01f(params->p[3][0]));
        const float3 mean = (float3)(sumR / sumW, sumG / sumW, sumB / sumW);
        smoothed = c0 * (1.0f - amount) + mean * amount;
    }
    const float modeValue = params->p[4][0];
    const int mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
    if (mode > 0 || params->p[4][1] * 0.01f < 1.0f || params->geometry_needed != 0) {
        MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 4, 5, x, y, c0 * MP_K, smoothed * MP_K));
        return;
    }
    // Without a mix the processor truncates the 16-bit value itself.
    const size_t i = ((size_t)y * sizex + (size_t)x) * 3;
    dest[i] = (ushort)clamp((int)smoothed.x, 0, 65535);
    dest[i + 1] = (ushort)clamp((int)smoothed.y, 0, 65535);
    dest[i + 2] = (ushort)clamp((int)smoothed.z, 0, 65535);
}
#endif

// ---- Black and white points: the internal stretch by lummin and lummax of the record,
// each channel value on its own. The host goes through a 65536-entry table; one value per
// work item needs none. No layer mode, no geometry.

#ifndef CL_DISABLE_Pixelbwpoint
__kernel void MP_calcPixelbwpoint(const uint sizex, const uint sizey, __global ushort *source, __global ushort *dest,
                                  STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const float lummin = params->lummin;
    const float range = params->lummax - lummin;
    const size_t at = ((size_t)y * sizex + (size_t)x) * 3;
    // A range that is not positive (a flat image) leaves every value as it is.
    if (!(range > 0.0f)) {
        for (int c = 0; c < 3; ++c)
            dest[at + c] = source[at + c];
        return;
    }
    const float scale = 1.0f / range;
    for (int c = 0; c < 3; ++c) {
        const float v = clamp(((float)source[at + c] * MP_K - lummin) * scale, 0.0f, 1.0f);
        dest[at + c] = (ushort)(int)(v * 65535.0f);
    }
}
#endif

// ---- Colour-space conversion: two chained 3 x 3 matrices, M1 from row 3 and M2 from row
// 4, row-major. The processor works in fixed point (coefficients x 1024, truncated); this
// twin in single precision differs from it only by that rounding. No layer mode, no
// geometry.

#ifndef CL_DISABLE_PixelColorSpaceConversion
__kernel void MP_calcPixelColorSpaceConversion(const uint sizex, const uint sizey, __global ushort *source,
                                               __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const float3 c = MP_loadPixel(source, sizex, x, y);
    const float3 t = (float3)(params->p[3][0] * c.x + params->p[3][1] * c.y + params->p[3][2] * c.z,
                              params->p[3][3] * c.x + params->p[3][4] * c.y + params->p[3][5] * c.z,
                              params->p[3][6] * c.x + params->p[3][7] * c.y + params->p[3][8] * c.z);
    const float3 o = (float3)(params->p[4][0] * t.x + params->p[4][1] * t.y + params->p[4][2] * t.z,
                              params->p[4][3] * t.x + params->p[4][4] * t.y + params->p[4][5] * t.z,
                              params->p[4][6] * t.x + params->p[4][7] * t.y + params->p[4][8] * t.z);
    MP_storePixel(dest, sizex, x, y, o);
}
#endif

// ---- Colour-cloud noise reduction: the edge-preserving mean colour where the
// neighbourhood's luminance is flat, the pixel's own where it has detail, rescaled to the
// pixel's luminance. The processor's two paths, item for item: in 16-bit units without a
// final mix, in 0..1 units with it. Its table look-ups become the functions themselves
// here. In bands the host uploads the reach's rows above and below, and y_offset places
// the band in the image.

#ifndef CL_DISABLE_PixelColorClouds
__kernel void MP_calcPixelColorClouds(const uint sizex, const uint sizey, __global ushort *source,
                                      __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int width = params->width;
    const int height = params->height;
    const int imageY = y + params->y_offset;
    const float wanted = params->p[0][0] * 500.0f * params->previewscalingfactor * params->unit_kernel_multiplier;
    const int f0 = wanted > 0.0f ? (int)fmin(wanted, (float)MP_MAX_KERNEL_HEIGHT) : 0;
    const int step = max(1, MP_calcLoopstep(params->loopstep, f0, params));
    const int reach = max(1, f0 - f0 % step);
    const float distanceScale = 65535.0f / (2.0f * (float)reach * (float)reach);
    const float strengthValue = params->p[1][0];
    const float strength = strengthValue > 0.0f ? fmin(strengthValue, 1.0f) : 0.0f;
    const float exponent = 1.95f * strength + 0.05f;
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    const int wr = (int)(lumr * 16384.0f);
    const int wg = (int)(lumg * 16384.0f);
    const int wb = (int)(lumb * 16384.0f);

    const float modeValue = params->p[3][0];
    const int mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
    const int mixed = mode > 0 || params->p[3][1] * 0.01f < 1.0f || params->geometry_needed != 0;

    const size_t own = (size_t)y * sizex + (size_t)x;
    __global const ushort *px = source + 3 * own;
    const float3 original = MP_loadPixel(source, sizex, x, y);
    int centre;
    float l0 = 0.0f;
    if (mixed) {
        l0 = lumr * original.x + lumg * original.y + lumb * original.z;
        centre = clamp((int)(l0 * 65535.0f), 0, 65535);
    } else {
        centre = MP_luminance14(source, own, wr, wg, wb);
    }
#ifdef FEATURE_FILTERLIST_GEOMETRY
    // Outside every geometry set the pixel keeps its colour without the walk.
    if (params->geometry_needed != 0 && MP_calcGeometryMethodOpacity(x, imageY, params, 4) <= 0.0f) {
        MP_storePixel(dest, sizex, x, y, original);
        return;
    }
#endif

    const int panorama = params->panoramamode != 0;
    float sumW = 0.0f, sumA = 0.0f, sumR = 0.0f, sumG = 0.0f, sumB = 0.0f;
    const int firstRow = panorama ? (imageY - reach < 0 ? -imageY : -reach) : MP_firstInside(imageY, reach, step);
    const int lastRow = imageY + reach >= height - 1 ? height - 1 - imageY : reach;
    for (int ky = firstRow; ky <= lastRow; ky += step) {
        const int row = y + ky;
        // Never past the rows the band holds (its overlap is the runner's reach).
        if (row < 0 || row >= (int)sizey)
            continue;
        const int r = clamp((int)params->lx[MP_MAX_KERNEL_HEIGHT + ky], 0, MP_MAX_KERNEL_HEIGHT + 1);
        const int first = panorama ? -r : MP_firstInside(x, r, step);
        const int last = panorama ? r : (x + r >= width - 1 ? width - 1 - x : r);
        const size_t rowStart = (size_t)row * sizex;
        for (int kx = first; kx <= last; kx += step) {
            const int column = panorama ? ((x + kx) % width + width) % width : x + kx;
            const size_t at = rowStart + (size_t)column;
            __global const ushort *q = source + 3 * at;
            const int index = (int)fmin((float)(kx * kx + ky * ky) * distanceScale, 65535.0f);
            // The processor's table holds this exp in double precision rounded to float.
            const float spatial = exp(-(float)index / 65535.0f);
            const int a = abs(centre - MP_luminance14(source, at, wr, wg, wb));
            const float w = spatial * (1.0f / ((float)a * (1.0f / 65535.0f) + 0.01f));
            sumW += w;
            sumA += (float)a * w;
            sumR += (float)q[0] * w;
            sumG += (float)q[1] * w;
            sumB += (float)q[2] * w;
        }
    }

    // A walk that visits nothing (a loop step past the reach at the top left) keeps the
    // pixel's colour as its result.
    const int walked = sumW > 0.0f;
    if (mixed && !walked) {
        MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 3, 4, x, y, original, original));
        return;
    }
    if (!walked) {
        const size_t i = own * 3;
        dest[i] = px[0];
        dest[i + 1] = px[1];
        dest[i + 2] = px[2];
        return;
    }
    if (mixed) {
        const float d = (1.0f / sumW) * (1.0f / 65535.0f);
        const int detailIndex = (int)fmin(sumA * d * 32.0f * 65535.0f, 65535.0f);
        const float q = pow((float)detailIndex * (1.0f / 65535.0f), exponent);
        const float t = q * q;
        const float3 mean = (float3)(t * original.x + sumR * d * (1.0f - t), t * original.y + sumG * d * (1.0f - t),
                                     t * original.z + sumB * d * (1.0f - t));
        const float ratio = l0 / (lumr * mean.x + lumg * mean.y + lumb * mean.z + 0.001f);
        const float m = MP_evalSpline(params, (float)centre * MP_K);
        const float3 changed = fmin(mean * ratio, 1.0f);
        const float3 processed = (1.0f - m) * original + m * changed;
        MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 3, 4, x, y, original, processed));
        return;
    }
    const float inverse = 1.0f / sumW;
    const int detailIndex = (int)fmin(sumA * inverse * 32.0f, 65535.0f);
    const float q = pow((float)detailIndex * (1.0f / 65535.0f), exponent);
    const float t = q * q;
    const float c0[3] = {(float)px[0], (float)px[1], (float)px[2]};
    const float mean[3] = {c0[0] * t + sumR * inverse * (1.0f - t), c0[1] * t + sumG * inverse * (1.0f - t),
                           c0[2] * t + sumB * inverse * (1.0f - t)};
    const float m = MP_evalSpline(params, (float)centre * MP_K);
    const float r = (float)centre / (lumr * mean[0] + lumg * mean[1] + lumb * mean[2] + 0.001f) * m;
    const size_t i = own * 3;
    for (int c = 0; c < 3; ++c) {
        const float v = (1.0f - m) * c0[c] + r * mean[c];
        dest[i + c] = (ushort)(v > 0.0f ? (v < 65535.0f ? (int)v : 65535) : 0);
    }
}
#endif

// ---- The Mandelbrot fractal: the processor operator's picture pixel by pixel (its rows
// and mappings in operators/styles/mandelbrot.h), the iteration with its cycle check and
// the colour folds in the same single-precision order. Layer mode and opacity in row 8,
// geometry in row 9; the window follows the whole image, so a band finds its rows through
// y_offset.

#ifndef CL_DISABLE_PixelMandelbrot
inline int MP_mandelbrotEscape(float cx, float cy, int maxIter)
{
    float zx = 0.0f, zy = 0.0f;
    float refX = 1.0f, refY = 1.0f;
    int cycleLength = 1, cycleCount = 0;
    int iter = 0;
    while (iter < maxIter && zx * zx + zy * zy < 4.0f) {
        const float nextY = 2.0f * zx * zy + cy;
        zx = zx * zx - zy * zy + cx;
        zy = nextY;
        if (fabs(zx - refX) < 1e-8f && fabs(zy - refY) < 1e-8f)
            return maxIter + 1;
        if (++cycleCount == cycleLength) {
            cycleCount = 0;
            ++cycleLength;
            refX = zx;
            refY = zy;
        }
        ++iter;
    }
    return iter;
}

inline float MP_mandelbrotFold(float v)
{
    v = fmod(v, 2.0f);
    if (v > 1.0f)
        v = 2.0f - v;
    return 1.0f - v;
}

__kernel void MP_calcPixelMandelbrot(const uint sizex, const uint sizey, __global ushort *source,
                                     __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int imageY = y + params->y_offset;
    const float width = (float)sizex;
    const float height = (float)params->height;

    const float modeValue = params->p[8][0];
    const int mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
    const int mixed = mode > 0 || params->p[8][1] * 0.01f < 1.0f || params->geometry_needed != 0;
    const float3 original = mixed ? MP_loadPixel(source, sizex, x, y) : (float3)(0.0f);
#ifdef FEATURE_FILTERLIST_GEOMETRY
    // Outside every geometry set the fractal is not computed at all.
    if (params->geometry_needed != 0 && MP_calcGeometryMethodOpacity(x, imageY, params, 9) <= 0.0f) {
        MP_storePixel(dest, sizex, x, y, original);
        return;
    }
#endif

    const int maxIter = (int)(MP_clamp01f(params->p[0][0]) * 9984.0f + 16.0f);
    const float p1 = params->p[1][0];
    const float zoom = (p1 * p1 * p1 * 649900.0f + 100.0f) / 100.0f;
    const float offset = params->p[2][0] * 2.0f;
    const float spread = 64.0f + pow(params->p[3][0], 1.5f) * 1024.0f;
    const float twirl = 0.2f + params->p[4][0] * 1.6f;
    const int alias = (int)(MP_clamp01f(params->p[5][0]) * 9.0f + 1.0f + 0.001f);
    const float aspect = width / height;
    const float px = params->p[6][0] * 3.3f - 2.3f;
    const float py = params->p[6][1] * 3.3f / aspect - 1.65f / aspect;
    const float cxMin = px - 1.65f / zoom;
    const float cxMax = px + 1.65f / zoom;
    const float cyMin = py - 1.65f / aspect / zoom;
    const float cyMax = py + 1.65f / aspect / zoom;
    const float pixelWidth = (cxMax - cxMin) / width;
    const float pixelHeight = (cyMax - cyMin) / height;
    const float colR = params->p[7][2] + 0.001f;
    const float colG = params->p[7][3] + 0.001f;
    const float colB = params->p[7][4] + 0.001f;
    float strongest = fmax(colR, fmax(colG, colB));
    if (!(strongest > 0.0f))
        strongest = 0.001f;
    const float weightR = colR / strongest, weightG = colG / strongest, weightB = colB / strongest;

    float3 sum = (float3)(0.0f);
    const float samples = (float)alias;
    for (int yy = 0; yy < alias; ++yy) {
        float cy = cyMin + ((float)imageY + (float)yy / samples) * pixelHeight;
        if (fabs(cy) < pixelHeight / 2.0f)
            cy = 0.0f;
        for (int xx = 0; xx < alias; ++xx) {
            const float cx = cxMin + ((float)x + (float)xx / samples) * pixelWidth;
            const int iter = MP_mandelbrotEscape(cx, cy, maxIter);
            if (iter >= maxIter)
                continue;
            const float n = (float)iter;
            sum.x += weightR * MP_mandelbrotFold(n / (spread * twirl) + offset);
            sum.y += weightG * MP_mandelbrotFold(n / spread + offset);
            sum.z += weightB * MP_mandelbrotFold(n / (spread * (2.0f - twirl)) + offset);
        }
    }
    const float area = samples * samples;
    const float3 colour = (float3)(sum.x / area, sum.y / area, sum.z / area);
    MP_storePixel(dest, sizex, x, y, mixed ? MP_finalMix(params, 8, 9, x, y, original, colour) : colour);
}
#endif

// ---- Rotation ("Drehung"): every pixel the bilinear sample at the point turned by the
// angle of row 0 plus the twist of row 1 times the scaled length, and scaled by the zoom
// of row 2, about the centre of row 3 (operators/effects/rotate_zoom.h); black where the
// point leaves the picture. The processor looks sine and cosine up in a table of the run,
// this kernel takes the library's, so that the two may differ where a point lies near a
// pixel's edge. The point may be anywhere in the picture: a whole-image kernel. Layer
// mode and opacity in row 4, geometry in row 5.

#ifndef CL_DISABLE_PixelRotate
// The processor's clamped bilinear sample in 14-bit fixed point, per channel rows first.
inline int3 MP_rotateSample(__global const ushort *image, int width, int height, float x, float y)
{
    const int ix = (int)x, iy = (int)y;
    const int x0 = clamp(ix, 0, width - 1), y0 = clamp(iy, 0, height - 1);
    const int x1 = min(x0 + 1, width - 1), y1 = min(y0 + 1, height - 1);
    const float fx = x - (float)ix, fy = y - (float)iy;
    const int wx = fx > 0.0f ? (int)(fx * 16384.0f) : 0;
    const int wy = fy > 0.0f ? (int)(fy * 16384.0f) : 0;
    __global const ushort *p00 = image + ((size_t)y0 * width + x0) * 3;
    __global const ushort *p01 = image + ((size_t)y1 * width + x0) * 3;
    __global const ushort *p10 = image + ((size_t)y0 * width + x1) * 3;
    __global const ushort *p11 = image + ((size_t)y1 * width + x1) * 3;
    int v[3];
    for (int c = 0; c < 3; ++c) {
        const int a = ((int)p00[c] * (16384 - wy) + (int)p01[c] * wy) >> 14;
        const int b = ((int)p10[c] * (16384 - wy) + (int)p11[c] * wy) >> 14;
        v[c] = (a * (16384 - wx) + b * wx) >> 14;
    }
    return (int3)(v[0], v[1], v[2]);
}

__kernel void MP_calcPixelRotate(const uint sizex, const uint sizey, __global ushort *source, __global ushort *dest,
                                 STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int width = (int)sizex, height = (int)sizey;
    const float w = (float)sizex, h = (float)sizey;

    const float modeValue = params->p[4][0];
    const int mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
    const int mixed = mode > 0 || params->p[4][1] * 0.01f < 1.0f || params->geometry_needed != 0;
    const float3 original = mixed ? MP_loadPixel(source, sizex, x, y) : (float3)(0.0f);
#ifdef FEATURE_FILTERLIST_GEOMETRY
    if (params->geometry_needed != 0 && MP_calcGeometryMethodOpacity(x, y, params, 5) <= 0.0f) {
        MP_storePixel(dest, sizex, x, y, original);
        return;
    }
#endif

    const float a = (1.0f - params->p[0][0] - 0.75f) * 2.0f * 3.14159265f;
    const float scale = params->previewscalingfactor;
    const float twist = (1.0f - params->p[1][0] - 0.5f) * 0.01f / (scale > 0.0f && isfinite(scale) ? scale : 1.0f);
    const float inside = 1.0f / (params->p[2][0] + 1.0f) * 0.9995f;
    const float cx = w * params->p[3][0], cy = h * params->p[3][1];
    const float dx = (float)x - cx, dy = (float)y - cy;
    const float length = inside * sqrt(dx * dx + dy * dy);
    const float phi = atan2(dy, dx) + a + length * twist;
    int3 sample = (int3)(0);
    const float sx = cx - length * sin(phi);
    if (sx >= 0.0f && sx < w) {
        const float sy = cy + length * cos(phi);
        if (sy >= 0.0f && sy < h)
            sample = MP_rotateSample(source, width, height, sx, sy);
    }
    if (!mixed) {
        const size_t i = ((size_t)y * sizex + (size_t)x) * 3;
        dest[i] = (ushort)sample.x;
        dest[i + 1] = (ushort)sample.y;
        dest[i + 2] = (ushort)sample.z;
        return;
    }
    const float3 colour = (float3)((float)sample.x * MP_K, (float)sample.y * MP_K, (float)sample.z * MP_K);
    MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 4, 5, x, y, original, colour));
}
#endif

// ---- Warp ("Warp"): each pixel the mean of itself and the nearest samples on its path
// towards the centre of row 2, more samples the farther it lies (F / D per pixel of
// distance), each step the fraction a0 / N of the remaining way; then the glow of mean
// and pixel, masked by the curve of row 3 at the pixel's luminance taken at the 16-bit
// step of the processor's table (operators/effects/radial_warp.h). The path may reach
// anywhere between the pixel and the centre: a whole-image kernel. Layer mode and
// opacity in row 4, geometry in row 5.

#ifndef CL_DISABLE_PixelWarp
// One coordinate of the centre, held to the picture's pixels as on the processor.
inline float MP_warpCentre(float p, float extent)
{
    if (!isfinite(p))
        return extent * 0.5f;
    const float c = extent * p;
    if (!(c < extent))
        return extent - 1.0f;
    return c > 0.0f ? c : 0.0f;
}

__kernel void MP_calcPixelWarp(const uint sizex, const uint sizey, __global ushort *source, __global ushort *dest,
                               STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int width = (int)sizex, height = (int)sizey;
    const float w = (float)sizex, h = (float)sizey;
    const float3 original = MP_loadPixel(source, sizex, x, y);
    const float modeValue = params->p[4][0];
    const int mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
    const int mixed = mode > 0 || params->p[4][1] * 0.01f < 1.0f || params->geometry_needed != 0;
#ifdef FEATURE_FILTERLIST_GEOMETRY
    if (params->geometry_needed != 0 && MP_calcGeometryMethodOpacity(x, y, params, 5) <= 0.0f) {
        MP_storePixel(dest, sizex, x, y, original);
        return;
    }
#endif

    const float length = MP_clamp01f(params->p[0][0]) * (float)MP_MAX_WARP_KERNELSIZE + 1.0f;
    const int reach = max((int)(length * 10.0f), 1);
    const float diagonal = sqrt(h * h + w * w);
    const float cx = MP_warpCentre(params->p[2][0], w), cy = MP_warpCentre(params->p[2][1], h);
    const float perDistance = (float)reach / diagonal;
    const float a0 = (float)reach * 0.0003f;

    const float dx = cx - (float)x, dy = cy - (float)y;
    const int n = (int)(perDistance * sqrt(dx * dx + dy * dy));
    const int count = max(n, 1);
    const size_t centre = ((size_t)y * sizex + (size_t)x) * 3;
    int3 sum = (int3)((int)source[centre], (int)source[centre + 1], (int)source[centre + 2]);
    if (n > 1) {
        const float a = a0 / (float)count;
        float sx = (float)x, sy = (float)y;
        for (int k = 1; k < count; ++k) {
            sx += (cx - sx) * a;
            sy += (cy - sy) * a;
            const size_t i = ((size_t)min((int)sy, height - 1) * sizex + (size_t)min((int)sx, width - 1)) * 3;
            sum += (int3)((int)source[i], (int)source[i + 1], (int)source[i + 2]);
        }
    }
    const float divisor = (float)(65535 * count);
    const float3 mean = (float3)((float)sum.x / divisor, (float)sum.y / divisor, (float)sum.z / divisor);
    const float mask =
        MP_evalSpline(params, (float)(ushort)(int)(MP_luminance(params, original) * 65535.0f) * MP_K);
    const float glow = MP_clamp01f(params->p[1][0]);
    const float3 q = fmin((mean * mean + original * original) * 0.707f, (float3)(1.0f));
    const float3 effect = (1.0f - mask) * original + mask * (glow * q + (1.0f - glow) * mean);
    MP_storePixel(dest, sizex, x, y, mixed ? MP_finalMix(params, 4, 5, x, y, original, effect) : effect);
}
#endif

// ---- Comic style ("Comic-Stil"): the average colour of every second row and column of
// the kernel rows lx, solarised and posterised by the pixel's own level and pulled toward
// the outline colour where the neighbours' levels differ from it. The processor's four
// tables become their formulas at the same index, and its luminance plane the same
// 14-bit sums. Layer mode and opacity in row 5, geometry in row 6; in bands the host
// uploads the reach's rows above and below, and y_offset places the band in the image.

#ifndef CL_DISABLE_PixelComicPaint
__kernel void MP_calcPixelComicPaint(const uint sizex, const uint sizey, __global ushort *source,
                                     __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int width = params->width;
    const int height = params->height;
    const int imageY = y + params->y_offset;
    const float wanted =
        params->p[0][0] * (float)MP_MAX_PA_KERNELSIZE * params->previewscalingfactor * params->unit_kernel_multiplier;
    const int reach = max(1, wanted > 0.0f ? (int)fmin(wanted, (float)MP_MAX_KERNEL_HEIGHT) : 0);
    const float exponent = 1.0f - (MP_clamp01f(params->p[1][0]) * 0.08f + 0.82f);
    const float strength = MP_clamp01f(params->p[2][0]) * 2.0f + 1.0f;
    const float step = (0.3f - MP_clamp01f(params->p[3][0]) * 0.3f) * 0.99f + 0.005f;
    const float3 outline = (float3)(params->p[4][2], params->p[4][3], params->p[4][4]);
    const float lumr = params->lumr, lumg = params->lumg, lumb = params->lumb;
    const int wr = (int)(lumr * 16384.0f);
    const int wg = (int)(lumg * 16384.0f);
    const int wb = (int)(lumb * 16384.0f);

    const float modeValue = params->p[5][0];
    const int mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
    const int mixed = mode > 0 || params->p[5][1] * 0.01f < 1.0f || params->geometry_needed != 0;

    const size_t own = (size_t)y * sizex + (size_t)x;
    const float3 original = MP_loadPixel(source, sizex, x, y);
    int c0;
    int lit;
    if (mixed) {
        const float lum = original.x * lumr + original.y * lumg + original.z * lumb;
        c0 = lum > 0.0f ? min((int)(lum * 65535.0f), 65535) : 0;
        lit = lum > 0.0f;
    } else {
        c0 = clamp(MP_luminance14(source, own, wr, wg, wb), 0, 65535);
        lit = c0 > 0;
    }
#ifdef FEATURE_FILTERLIST_GEOMETRY
    if (params->geometry_needed != 0 && MP_calcGeometryMethodOpacity(x, imageY, params, 6) <= 0.0f) {
        MP_storePixel(dest, sizex, x, y, original);
        return;
    }
#endif

    const int panorama = params->panoramamode != 0;
    long sumR = 0, sumG = 0, sumB = 0;
    int count = 0;
    float differences = 0.0f;
    const int firstRow = max(-reach, -imageY);
    const int lastRow = min(reach, height - 1 - imageY);
    for (int ky = firstRow; ky <= lastRow; ky += 2) {
        const int row = y + ky;
        const int halfWidth = clamp((int)params->lx[MP_MAX_KERNEL_HEIGHT + ky], 0, MP_MAX_KERNEL_HEIGHT + 1);
        const int first = panorama ? -halfWidth : max(-halfWidth, -x);
        const int last = panorama ? halfWidth : min(halfWidth, width - 1 - x);
        for (int kx = first; kx <= last; kx += 2) {
            ++count;
            // Never past the rows the band holds (its overlap is the runner's reach).
            if (row < 0 || row >= (int)sizey)
                continue;
            const int column = panorama ? ((x + kx) % width + width) % width : x + kx;
            const size_t at = (size_t)row * sizex + (size_t)column;
            __global const ushort *q = source + 3 * at;
            sumR += q[0];
            sumG += q[1];
            sumB += q[2];
            const int level = clamp(MP_luminance14(source, at, wr, wg, wb), 0, 65535);
            differences += pow((float)abs(level - c0) * MP_K, exponent + 0.001f);
        }
    }
    const float n = (float)count;
    float3 a = (float3)((float)sumR / n * MP_K, (float)sumG / n * MP_K, (float)sumB / n * MP_K);
    const float m = differences / n;

    const float x0 = (float)c0 * MP_K;
    float v = fmod(x0 * strength, 2.0f);
    if (v > 1.0f)
        v = 1.0f - (v - 1.0f);
    if (v > 0.0f && lit) {
        const float length = sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        a = length == 0.0f ? (float3)(0.57734996f) : (float3)(a.x / length, a.y / length, a.z / length);
        const float largest = fmax(a.x, fmax(a.y, a.z));
        a = (float3)(a.x / largest * v, a.y / largest * v, a.z / largest * v);
    }
    const float t = (m - 0.5f) * 2.0f;
    const float g = t < 0.0f ? 0.0f : sqrt(sqrt(t));
    const float w = (1.0f - g) * (1.0f - g);
    const float p = fmax(0.001f, x0 - fmod(x0, step)) / fmax(0.001f, x0);
    const float ln2 = log(2.0f);
    const int3 entry = (int3)(a.x > 0.0f ? min((int)(a.x * 65535.0f), 65535) : 0,
                              a.y > 0.0f ? min((int)(a.y * 65535.0f), 65535) : 0,
                              a.z > 0.0f ? min((int)(a.z * 65535.0f), 65535) : 0);
    const float3 logarithm = (float3)(log(1.0f + (float)entry.x * MP_K) / ln2, log(1.0f + (float)entry.y * MP_K) / ln2,
                                      log(1.0f + (float)entry.z * MP_K) / ln2);
    const float3 colour = (float3)((w * logarithm.x + (1.0f - w) * outline.x) * p,
                                   (w * logarithm.y + (1.0f - w) * outline.y) * p,
                                   (w * logarithm.z + (1.0f - w) * outline.z) * p);
    MP_storePixel(dest, sizex, x, y, mixed ? MP_finalMix(params, 5, 6, x, y, original, colour) : colour);
}
#endif

// ---- Oil painting: the mean colour of the kernel disc (the record's lx,
// every loop step in rows and columns) replaces the pixel when three quarters of the
// samples lie on one side of it. Where the processor compares channel sums and counts
// equal samples with the brighter ones, this twin compares weighted luminances and counts
// darker and brighter samples apart (equal ones count for neither); its step divides by
// gpu_loopstep_mulitplier, and its rows are cut at the top and bottom on the grid of the
// step also in panorama mode (columns wrap there, as on the processor). Layer mode and
// opacity in row 1, geometry in row 2.

#ifndef CL_DISABLE_PixelOilpaint
__kernel void MP_calcPixelOilpaint(const uint sizex, const uint sizey, __global ushort *source,
                                   __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int width = params->width;
    const int height = params->height;
    const int imageY = y + params->y_offset;

    const float wanted =
        params->p[0][0] * 500.0f * params->previewscalingfactor * params->unit_kernel_multiplier;
    int reach = wanted > 0.0f ? (int)fmin(wanted, (float)MP_MAX_EH_KERNELSIZE) : 0;
    const int step = max(1, MP_calcLoopstep(params->loopstep, reach, params));
    reach -= reach % step;
    if (reach < 1)
        reach = 1;
    const int panorama = params->panoramamode != 0;

    const size_t centre = (size_t)y * sizex + (size_t)x;
    __global const ushort *c = source + 3 * centre;
    const float lum0 = params->lumr * (float)c[0] + params->lumg * (float)c[1] + params->lumb * (float)c[2];
    ulong sumR = 0, sumG = 0, sumB = 0;
    int count = 0, darker = 0, brighter = 0;
    const int firstRow = MP_firstInside(imageY, reach, step);
    const int lastRow = imageY + reach >= height - 1 ? height - 1 - imageY : reach;
    for (int ky = firstRow; ky <= lastRow; ky += step) {
        const int row = y + ky;
        // Never past the rows the band holds (its overlap is the runner's reach).
        if (row < 0 || row >= (int)sizey)
            continue;
        const int rowHalfWidth = clamp((int)params->lx[MP_MAX_KERNEL_HEIGHT + ky], 0, MP_MAX_KERNEL_HEIGHT + 1);
        const int first = panorama ? -rowHalfWidth : MP_firstInside(x, rowHalfWidth, step);
        const int last = (panorama || x + rowHalfWidth < width - 1) ? rowHalfWidth : width - 1 - x;
        const size_t rowStart = (size_t)row * sizex;
        for (int kx = first; kx <= last; kx += step) {
            const int column = panorama ? ((x + kx) % width + width) % width : x + kx;
            __global const ushort *q = source + 3 * (rowStart + (size_t)column);
            sumR += q[0];
            sumG += q[1];
            sumB += q[2];
            const float lum = params->lumr * (float)q[0] + params->lumg * (float)q[1] + params->lumb * (float)q[2];
            darker += lum < lum0;
            brighter += lum > lum0;
            ++count;
        }
    }
    const float n = (float)count;
    const int takeMean = count > 0 && ((float)darker >= 0.75f * n || (float)brighter >= 0.75f * n);

    const float modeValue = params->p[1][0];
    const int mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
    if (mode <= 0 && !(params->p[1][1] * 0.01f < 1.0f) && params->geometry_needed == 0) {
        // The processor's direct path: the mean in 16-bit units, truncated.
        const float inverse = 1.0f / n;
        dest[3 * centre] = takeMean ? (ushort)min((int)((float)sumR * inverse), 65535) : c[0];
        dest[3 * centre + 1] = takeMean ? (ushort)min((int)((float)sumG * inverse), 65535) : c[1];
        dest[3 * centre + 2] = takeMean ? (ushort)min((int)((float)sumB * inverse), 65535) : c[2];
        return;
    }
    const float3 original = (float3)((float)c[0] * MP_K, (float)c[1] * MP_K, (float)c[2] * MP_K);
    const float3 painted =
        takeMean ? MP_clamp01((float3)((float)sumR * MP_K / n, (float)sumG * MP_K / n, (float)sumB * MP_K / n))
                 : original;
    MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 1, 2, x, y, original, painted));
}
#endif

// ---- Pencil drawings ("Bleistiftzeichnung", "Buntstiftzeichnung"): the mean of
// |g - c|^e over the disc of the record's lx (K = psf x 25 x unit multiplier, 2..500
// rows) turned into a stroke darkness, laid over the photograph by the mask curve at the
// centre luminance. The processor's tables become their powers per sample, at the same
// points: the luminances are the processor plane's 14-bit levels and the stroke is taken
// at the stroke table's entry, so that both sides round alike. The mean is divided by
// 0.6. Layer mode and opacity in row 3, geometry in row 4; in bands
// the host uploads the reach's rows above and below.

inline void MP_pencilDrawing(const uint sizex, const uint sizey, __global ushort *source, __global ushort *dest,
                             STRUCTTYPE Params *params, int x, int y, int coloured)
{
    const int width = params->width;
    const int height = params->height;
    const int imageY = y + params->y_offset;
    const float wanted = params->previewscalingfactor * 25.0f * params->unit_kernel_multiplier;
    const int reach = wanted >= 2.0f ? (int)fmin(wanted, (float)MP_MAX_KERNEL_HEIGHT) : 2;
    const float differenceExponent = 1.0f - (0.16f * MP_clamp01f(params->p[0][0]) + 0.74f) + 0.001f;
    const float strokeExponent = (1.0f - MP_clamp01f(params->p[1][0])) * 0.5f + 0.4f;
    const int wr = (int)(params->lumr * 16384.0f);
    const int wg = (int)(params->lumg * 16384.0f);
    const int wb = (int)(params->lumb * 16384.0f);
    const int panorama = params->panoramamode != 0;

    const int c = MP_luminance14(source, (size_t)y * sizex + (size_t)x, wr, wg, wb);
    float total = 0.0f;
    int count = 0;
    const int firstRow = max(-reach, -imageY);
    const int lastRow = imageY + reach >= height - 1 ? height - 1 - imageY : reach;
    for (int ky = firstRow; ky <= lastRow; ++ky) {
        const int row = y + ky;
        const int halfWidth = clamp((int)params->lx[MP_MAX_KERNEL_HEIGHT + ky], 0, MP_MAX_KERNEL_HEIGHT + 1);
        const int first = panorama ? -halfWidth : max(-halfWidth, -x);
        const int last = panorama ? halfWidth : (x + halfWidth >= width - 1 ? width - 1 - x : halfWidth);
        count += last - first + 1;
        // Never past the rows the band holds (its overlap is the runner's reach).
        if (row < 0 || row >= (int)sizey)
            continue;
        for (int kx = first; kx <= last; ++kx) {
            const int column = panorama ? ((x + kx) % width + width) % width : x + kx;
            const int g = MP_luminance14(source, (size_t)row * sizex + (size_t)column, wr, wg, wb);
            total += pow((float)abs(g - c) * MP_K, differenceExponent);
        }
    }
    const float a = (total / (float)count - 0.4f) / 0.6f;
    const float f = a >= 0.0f ? pow((float)min((int)(a * 65535.0f), 65535) * MP_K, strokeExponent) : 0.0f;
    const float e = MP_evalSpline(params, (float)c * MP_K);

    __global const ushort *px = source + ((size_t)y * sizex + (size_t)x) * 3;
    const float3 s = (float3)((float)px[0] * MP_K, (float)px[1] * MP_K, (float)px[2] * MP_K);
    const float3 effect = coloured ? (s * f + (1.0f - f)) * e + (1.0f - e) * s : (1.0f - f) * e + (1.0f - e) * s;

    const float modeValue = params->p[3][0];
    const int mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
    if (mode <= 0 && !(params->p[3][1] * 0.01f < 1.0f) && params->geometry_needed == 0) {
        if (coloured) {
            MP_storePixel(dest, sizex, x, y, effect);
            return;
        }
        // The processor's direct rows: on the sample scale, truncated.
        const float line = (1.0f - f) * 65535.0f * e;
        __global ushort *out = dest + ((size_t)y * sizex + (size_t)x) * 3;
        const ushort r = (ushort)clamp((int)((float)px[0] * (1.0f - e) + line), 0, 65535);
        const ushort g = (ushort)clamp((int)((float)px[1] * (1.0f - e) + line), 0, 65535);
        const ushort b = (ushort)clamp((int)((float)px[2] * (1.0f - e) + line), 0, 65535);
        out[0] = r;
        out[1] = g;
        out[2] = b;
        return;
    }
    MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 3, 4, x, y, s, effect));
}

#ifndef CL_DISABLE_PixelPencilPaint
__kernel void MP_calcPixelPencilPaint(const uint sizex, const uint sizey, __global ushort *source,
                                      __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    MP_pencilDrawing(sizex, sizey, source, dest, params, x, y, 0);
}
#endif

#ifndef CL_DISABLE_PixelColorPencilPaint
__kernel void MP_calcPixelColorPencilPaint(const uint sizex, const uint sizey, __global ushort *source,
                                           __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    MP_pencilDrawing(sizex, sizey, source, dest, params, x, y, 1);
}
#endif

// ---- Edge-preserving smoothing ("kantenerhaltende Weichzeichnung"): a range-weighted
// mean over the superquadric kernel rows of the record's lx, pulled back towards the
// pixel by how far the neighbours' luminances lie from its own, then the masking curve of
// row 2. Every quantity the processor keeps in a table (spatial weights, range weights
// and powers, the luminance plane) is computed here per sample by the table's own formula,
// and the walk is the processor's, so that both give the same picture. The helpers carry
// names of their own: the kernels whose helpers look alike are left out of the device
// program, and their guards take those helpers with them.

#ifndef CL_DISABLE_PixelImageSmooth
__kernel void MP_calcPixelImageSmooth(const uint sizex, const uint sizey, __global ushort *source,
                                      __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const int width = params->width;
    const int height = params->height;
    const int imageY = y + params->y_offset;

    // Reach and loop step as the processor entry forms them.
    const float wanted =
        params->p[0][0] * 500.0f * params->previewscalingfactor * params->unit_kernel_multiplier;
    int reach = wanted > 0.0f ? (int)fmin(wanted, (float)MP_MAX_KERNEL_HEIGHT) : 0;
    const int step = max(1, MP_calcLoopstep(params->loopstep, reach, params));
    reach -= reach % step;
    if (reach < 1)
        reach = 1;
    const float slider = params->p[1][0];
    const float sharpness = (slider > 0.0f ? fmin(slider, 1.0f) : 0.0f) * 0.999f + 0.001f;
    const float exponent = 2.0f * sharpness;
    const float distanceScale = 65535.0f / (2.0f * (float)reach * (float)reach);
    // Rows wider than the reach are cut where the processor's weight table ends.
    const int columnReach = clamp(max(reach, (int)params->lx_max), reach, MP_MAX_KERNEL_HEIGHT);
    const int wr = (int)(params->lumr * 16384.0f);
    const int wg = (int)(params->lumg * 16384.0f);
    const int wb = (int)(params->lumb * 16384.0f);
    const size_t centre = (size_t)y * sizex + (size_t)x;
    const int l0 = MP_luminance14(source, centre, wr, wg, wb);
    const int panorama = params->panoramamode != 0;

    float sum = 0.0f, pull = 0.0f, sumR = 0.0f, sumG = 0.0f, sumB = 0.0f;
    int firstRow = -reach;
    if (!panorama)
        firstRow = MP_firstInside(imageY, reach, step);
    else if (imageY - reach < 0)
        firstRow = -imageY;
    const int lastRow = imageY + reach >= height - 1 ? height - 1 - imageY : reach;
    for (int ky = firstRow; ky <= lastRow; ky += step) {
        const int row = y + ky;
        // Never past the rows the band holds (its overlap is the runner's reach).
        if (row < 0 || row >= (int)sizey)
            continue;
        const int rowHalfWidth = clamp((int)params->lx[MP_MAX_KERNEL_HEIGHT + ky], 0, columnReach);
        const int first = panorama ? -rowHalfWidth : MP_firstInside(x, rowHalfWidth, step);
        const int last = (panorama || x + rowHalfWidth < width - 1) ? rowHalfWidth : width - 1 - x;
        const size_t rowStart = (size_t)row * sizex;
        for (int kx = first; kx <= last; kx += step) {
            const int column = panorama ? ((x + kx) % width + width) % width : x + kx;
            const size_t at = rowStart + (size_t)column;
            const int index = min(65535, (int)((float)(kx * kx + ky * ky) * distanceScale));
            // The processor's table holds this exp in double precision rounded to float.
            const float spatial = exp(-(float)index / 65535.0f);
            const float difference = (float)abs(MP_luminance14(source, at, wr, wg, wb) - l0) * MP_K;
            const float w = spatial * (1.0f / (difference + 0.05f));
            __global const ushort *q = source + 3 * at;
            sum += w;
            sumR += w * (float)q[0];
            sumG += w * (float)q[1];
            sumB += w * (float)q[2];
            pull += w * pow(difference, exponent);
        }
    }

    __global const ushort *c = source + 3 * centre;
    const float c0[3] = {(float)c[0], (float)c[1], (float)c[2]};
    float out[3] = {c0[0], c0[1], c0[2]};
    // A walk that visits nothing keeps the pixel.
    if (sum > 0.0f) {
        const float m = pull / sum;
        const float k = MP_evalSpline(params, (float)l0 * MP_K);
        const float smooth[3] = {sumR / sum, sumG / sum, sumB / sum};
        for (int i = 0; i < 3; ++i) {
            const float e = smooth[i] * (1.0f - m) + c0[i] * m;
            out[i] = c0[i] * (1.0f - k) + e * k;
        }
    }

    const float modeValue = params->p[3][0];
    const int mode = (modeValue > -1.0e6f && modeValue < 1.0e6f) ? (int)modeValue : 0;
    const float opacity = params->p[3][1] * 0.01f;
    if (mode <= 0 && !(opacity < 1.0f) && params->geometry_needed == 0) {
        // The processor's direct path: the 16-bit mix itself, truncated.
        for (int i = 0; i < 3; ++i)
            dest[3 * centre + i] = (ushort)clamp((int)out[i], 0, 65535);
        return;
    }
    const float3 original = (float3)(c0[0] * MP_K, c0[1] * MP_K, c0[2] * MP_K);
    const float3 processed = (float3)(out[0] * MP_K, out[1] * MP_K, out[2] * MP_K);
    MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 3, 4, x, y, original, processed));
}
#endif

// ---- Patch-based luminance noise reduction and sharpening (HD grade): each pixel's
// reference is the mean of the candidates of a diamond search window, each weighted by
// exp(-D^2 / h^2), D the weighted mean squared luminance difference of the two diamond
// patches. The processor looks the weight up at D truncated to 1/65535 steps; here it is
// taken at D itself. Patches and windows are clipped at the image's edges (y_offset places
// a band in the image) and never reach past the rows a band holds.

#if !defined(CL_DISABLE_PixelDeNoiseLumHD) || !defined(CL_DISABLE_PixelHDLumSharpen)
inline float MP_patchLuminance(STRUCTTYPE const Params *params, __global const ushort *image, size_t pixel)
{
    __global const ushort *px = image + 3 * pixel;
    return params->lumr * ((float)px[0] * MP_K) + params->lumg * ((float)px[1] * MP_K) +
           params->lumb * ((float)px[2] * MP_K);
}

// The candidates' colour sum in xyz and their weight sum in w, for the kernel's strength
// scale (h = scale s^2 f (1 - sqrt(1 - f)) + 1e-6).
inline float4 MP_patchLuminanceSums(__global const ushort *source, uint sizex, uint sizey,
                                    STRUCTTYPE const Params *params, int x, int y, float strengthScale)
{
    const int width = (int)sizex;
    const int height = params->height;
    const int imageY = y + params->y_offset;
    const float quality = MP_clamp01f(params->p[1][0]);
    const int q = (int)(quality * 9.0f + 0.1f);
    const int k = q <= 1 ? 1 : 2;
    const int l = q + 1;
    const float s = MP_clamp01f(params->p[0][0]);
    const float f = MP_clamp01f(params->previewscalingfactor);
    const float h = strengthScale * (s * s * f) * (1.0f - sqrt(1.0f - f)) + 0.000001f;
    const float inverseSquare = 1.0f / (h * h);
    const int ky0 = max(0, imageY - k) - imageY, ky1 = min(height - 1, imageY + k) - imageY;
    const int kx0 = max(0, x - k) - x, kx1 = min(width - 1, x + k) - x;
    // A row of a band's overlap whose patch leaves the band: its result is not kept.
    if (y + ky0 < 0 || y + ky1 >= (int)sizey)
        return (float4)(0.0f);
    float weightSum = 0.0f;
    // (abs of an int is unsigned in OpenCL C: the reaches are taken as ints.)
    for (int dy = ky0; dy <= ky1; ++dy) {
        const int reach = k - (int)abs(dy);
        for (int dx = max(kx0, -reach); dx <= min(kx1, reach); ++dx)
            weightSum += exp(-(float)(dx * dx + dy * dy));
    }
    const int rowFirst = max(0, imageY + ky0 - l) - (imageY + ky0);
    const int rowLast = min(height - 1, imageY + ky1 + l) - (imageY + ky1);
    float4 sums = (float4)(0.0f);
    for (int oy = rowFirst; oy <= rowLast; ++oy) {
        const int yc = y + oy;
        if (yc + ky0 < 0 || yc + ky1 >= (int)sizey)
            continue;
        const int r = l - (int)abs(oy);
        const int xFirst = x - min(r, x + kx0);
        const int xLast = x + min(r, width - 1 - x - kx1);
        for (int xc = xFirst; xc <= xLast; ++xc) {
            float distance = 0.0f;
            for (int dy = ky0; dy <= ky1; ++dy) {
                const int reach = k - (int)abs(dy);
                for (int dx = max(kx0, -reach); dx <= min(kx1, reach); ++dx) {
                    const float d =
                        MP_patchLuminance(params, source, (size_t)(yc + dy) * sizex + (size_t)(xc + dx)) -
                        MP_patchLuminance(params, source, (size_t)(y + dy) * sizex + (size_t)(x + dx));
                    distance += exp(-(float)(dx * dx + dy * dy)) * (d * d);
                }
            }
            distance = distance / weightSum;
            const float w = exp(-distance * distance * inverseSquare);
            const float3 c = MP_loadPixel(source, sizex, xc, yc);
            sums += (float4)(w * c.x, w * c.y, w * c.z, w);
        }
    }
    return sums;
}

// The masking curve at the pixel's luminance, taken at the 16-bit step the processor's
// table holds.
inline float MP_patchMask(STRUCTTYPE const Params *params, float3 colour)
{
    return MP_evalSpline(params, (float)(ushort)(int)(MP_luminance(params, colour) * 65535.0f) * MP_K);
}
#endif

#ifndef CL_DISABLE_PixelDeNoiseLumHD
__kernel void MP_calcPixelDeNoiseLumHD(const uint sizex, const uint sizey, __global ushort *source,
                                       __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const float3 original = MP_loadPixel(source, sizex, x, y);
    const float4 sums = MP_patchLuminanceSums(source, sizex, sizey, params, x, y, 0.09f);
    float3 filtered = original;
    if (sums.w > 0.0f) {
        const float m = MP_patchMask(params, original);
        filtered = (m / sums.w) * sums.xyz + (1.0f - m) * original;
    }
    MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 3, 4, x, y, original, filtered));
}
#endif

// The sharpening twin: the strength constant 0.2 and the push c0 + m (c0 - d).
#ifndef CL_DISABLE_PixelHDLumSharpen
__kernel void MP_calcPixelHDLumSharpen(const uint sizex, const uint sizey, __global ushort *source,
                                       __global ushort *dest, STRUCTTYPE Params *params)
{
    const int x = (int)get_global_id(0);
    const int y = (int)get_global_id(1);
    if (x >= (int)sizex || y >= (int)sizey)
        return;
    const float3 original = MP_loadPixel(source, sizex, x, y);
    const float4 sums = MP_patchLuminanceSums(source, sizex, sizey, params, x, y, 0.2f);
    float3 sharpened = original;
    if (sums.w > 0.0f) {
        const float m = MP_patchMask(params, original);
        const float3 reference = sums.xyz * (1.0f / sums.w);
        sharpened = original + m * (original - reference);
    }
    MP_storePixel(dest, sizex, x, y, MP_finalMix(params, 3, 4, x, y, original, sharpened));
}
#endif
