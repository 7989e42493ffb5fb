#include "operators/tone/vignette_center_light.h"

#include "core/guarded_pow.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/tone_curve.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

// log2 of every sample's value in 0..1, sample x k, for the centre light: the same for
// every run, so built once, on first use (a static's initialisation, which concurrent
// first runs wait for).
alignas(64) double sampleLog2[MP_TONE_TABLE_SIZE];

void buildSampleLog2()
{
    static const bool built = [] {
        sampleLog2[0] = 0.0; // 0 to any power is decided by MP_GuardedPowFromLog itself
        for (int i = 1; i < MP_TONE_TABLE_SIZE; ++i)
            sampleLog2[i] = mp_pow::log2Positive(float(i) * MP_CURVE_K);
        return true;
    }();
    (void)built;
}

// t[i] = exponent[i] x log2 of sample index[i], for i < count.
inline void scaledSampleLogs(const int32_t *index, const float *exponent, double *t, int count)
{
    for (int i = 0; i < count; ++i)
        t[i] = double(exponent[i]) * sampleLog2[index[i]];
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with AVX2's gathers, four logarithms a load: the compiler's tuning for x86-64
// in general emits no gathers, which left the look-ups one load at a time even in the
// AVX2 build of the bands. The products are the same double multiplications.
[[gnu::target("avx2"), gnu::noinline]] void scaledSampleLogsAvx2(const int32_t *index, const float *exponent, double *t,
                                                                 int count)
{
    // The masked form with every lane set: the plain one starts from an undefined
    // register, which the compiler warns about.
    const __m256d none = _mm256_setzero_pd();
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i *>(index + i));
        const __m256d logs = _mm256_mask_i32gather_pd(none, sampleLog2, at, all, 8);
        const __m256d e = _mm256_cvtps_pd(_mm_loadu_ps(exponent + i));
        _mm256_storeu_pd(t + i, _mm256_mul_pd(e, logs));
    }
    scaledSampleLogs(index + i, exponent + i, t + i, count - i);
}

QM_AVX512_INTRINSICS_BEGIN
// Eight logarithms a load where the bands run with AVX-512.
[[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl"), gnu::noinline]] void
scaledSampleLogsAvx512(const int32_t *index, const float *exponent, double *t, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(index + i));
        const __m512d logs = _mm512_i32gather_pd(at, sampleLog2, 8);
        const __m512d e = _mm512_cvtps_pd(_mm256_loadu_ps(exponent + i));
        _mm512_storeu_pd(t + i, _mm512_mul_pd(e, logs));
    }
    scaledSampleLogs(index + i, exponent + i, t + i, count - i);
}
QM_AVX512_INTRINSICS_END
#endif

inline float vignetteCenterLightClampTo(float x, float low, float high)
{
    // NaN ends at `low` instead of reaching an integer conversion; two single selects,
    // which vectorise.
    const float above = x > low ? x : low;
    return above < high ? above : high;
}

// Distance of a pixel from the centre in the units the aspect control selects. The
// axis scale blends the side's length over the shorter side (circle) with 1 (the
// image's proportions).
struct RadialFrame {
    float invWidth, invHeight;
    float scaleX, scaleY;
    float xc, yc;

    RadialFrame(int width, int height, float aspect, const float *position)
    {
        const float shorter = float(std::min(width, height));
        invWidth = 1.0f / float(width);
        invHeight = 1.0f / float(height);
        scaleX = float(width) / shorter * (1.0f - aspect) + aspect;
        scaleY = float(height) / shorter * (1.0f - aspect) + aspect;
        xc = position[0];
        yc = position[1];
    }
    float dx(int x) const { return (float(x) * invWidth - xc) * scaleX; }
    float dy(int y) const { return (float(y) * invHeight - yc) * scaleY; }
};

// Values of one vignette run.
struct Vignette {
    float c; // strength -1.95 .. 1.95, negative darkens
    float u; // height of the viewpoint above the centre: 2 - |c|
    float s; // gain sqrt(|2c|)
    float tint[3];
    bool coloured;             // a grey tint (the default white too) plays no part
    const float *falloffCurve; // tone table A of the run

    // Fall-off f = (u / r)^n from tone table A: the cosine of the angle under which the
    // pixel is seen from height u above the centre, raised to the sharpness power.
    float falloff(float dx, float dy) const
    {
        const float r = std::sqrt(dx * dx + dy * dy + u * u);
        return MP_AsTable16(falloffCurve)[MP_ToneIndex(u / r)];
    }

    // The processed channels, on whichever scale they are given (0..1 or 0..65535);
    // unclamped: past |c| = 0.5 the gain overshoots and the store's clamp cuts it.
    template <bool Coloured> MP_Color apply(float r, float g, float b, float f, const MP_Params *params) const
    {
        // Far from the centre a steep fall-off reaches 0; lightening divides by it, so it
        // is kept positive, which leaves a zero term zero instead of 0 x infinity.
        const float gain = c > 0.0f ? s / MP_FMax(f, FLT_MIN) : s * f;
        const float rest = 1.0f - s;
        if constexpr (!Coloured)
            return {r * gain + rest * r, g * gain + rest * g, b * gain + rest * b};
        float k = (f - 0.25f) * 2.0f;
        k = vignetteCenterLightClampTo(k, 0.0f, 1.0f);
        const float luminance = g * params->lumg + r * params->lumr + b * params->lumb;
        const float keepLuma = 1.0f - k;
        return {(luminance * tint[0] * keepLuma + r * k) * gain + rest * r,
                (luminance * tint[1] * keepLuma + g * k) * gain + rest * g,
                (luminance * tint[2] * keepLuma + b * k) * gain + rest * b};
    }
};

// Exponent of the centre light at distance d: inside d < 0.5 it runs from 1 - cm at the
// centre to 1, outside from 1 to (bm + 1)^3 at d = 1 and beyond.
inline float centerLightExponent(float d, float cm, float bm)
{
    const float k = 1.0f - (d * 2.0f - 0.5f);
    // Both sides computed and one selected, so that the loop over a row vectorises.
    const float inner = 1.0f - MP_FMin(k - 0.5f, 1.0f) * cm;
    const float outer = vignetteCenterLightClampTo(1.0f - (k + 0.5f), 0.0f, 1.0f);
    const float q = outer * bm + 1.0f;
    return k > 0.5f ? inner : q * q * q;
}

// The direct path's store: the sample MP_StoreUnit makes of the power. A type of its own,
// so that the powers can take the row written out for it.
struct CenterLightPlainStore {
    uint16_t operator()(int, int, float power) const { return MP_StoreUnit(power); }
};

// The plain fade's store: the sample MP_FadeStore makes of the power and the source
// colour, channel ch of pixel i of the chunk.
struct CenterLightFadeStore {
    const float (*source)[MP_MixChunk::kSize];
    float opacity;
    uint16_t operator()(int ch, int i, float power) const { return MP_FadeStore(source[ch][i], power, opacity); }
};

template <bool Coloured>
void runVignette(MP_OperatorFrame &frame, const Vignette &v, const RadialFrame &radial, const uint16_t *source,
                 uint16_t *destination, const MP_Params *params);

} // namespace

int32_t MP_calcPixelVignette(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                             MP_Params *params)
{
    constexpr int kLayerRow = 5;
    constexpr int kGeometryRow = 6;
    const float offset = params->p[0][0] - 0.5f;
    Vignette v;
    v.c = std::fabs(offset) * (offset > 0.0f ? 1.0f : (offset < 0.0f ? -1.0f : 0.0f)) * 3.9f;
    v.u = 2.0f - std::fabs(v.c);
    v.s = std::sqrt(std::fabs(2.0f * v.c));
    const float *tint = params->p[4];
    v.tint[0] = tint[2];
    v.tint[1] = tint[3];
    v.tint[2] = tint[4];
    v.coloured = v.tint[0] != v.tint[1] || v.tint[1] != v.tint[2];
    const float sharpness = params->p[1][0] * 5.0f + 1.0f;
    const float exponent = 3.0f * (sharpness * sharpness); // 3 .. 108
    const RadialFrame radial(width, height, params->p[2][0], params->p[3]);

    MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);
    if (width <= 0 || height <= 0)
        return 0;
    float *const falloffCurve = MP_ToneTableA;
    v.falloffCurve = falloffCurve;
    MP_RunTableSlices(MP_ToneTableSlices(), [exponent, falloffCurve](int first, int end) {
        for (int i = first; i < end; ++i)
            falloffCurve[i] = std::pow(float(i) * MP_CURVE_K, exponent);
    });

    // A grey tint is decided once per run, so that the pixel loops hold no test for it.
    if (v.coloured)
        runVignette<true>(frame, v, radial, source, destination, params);
    else
        runVignette<false>(frame, v, radial, source, destination, params);
    return 0;
}

namespace
{

template <bool Coloured>
void runVignette(MP_OperatorFrame &frame, const Vignette &v, const RadialFrame &radial, const uint16_t *source,
                 uint16_t *destination, const MP_Params *params)
{
    const int width = frame.width();
    if (frame.mixNeeded()) {
        frame.runMixed(
            [&](int x, int y, const uint16_t *px) {
                const float f = v.falloff(radial.dx(x), radial.dy(y));
                return v.apply<Coloured>(float(px[0]) * MP_CURVE_K, float(px[1]) * MP_CURVE_K,
                                         float(px[2]) * MP_CURVE_K, f, params);
            },
            4);
        return;
    }
    // The fast task works on the 16-bit scale and lifts zero channels to 1, so under
    // strong lightening black may come back above 0.
    frame.runRows(
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const float dy = radial.dy(y);
                const size_t row = size_t(y) * size_t(width) * 3;
                for (int x = 0; x < width; ++x) {
                    const uint16_t *px = source + row + size_t(x) * 3;
                    uint16_t *out = destination + row + size_t(x) * 3;
                    const float f = v.falloff(radial.dx(x), dy);
                    const MP_Color c =
                        v.apply<Coloured>(float(std::max<uint16_t>(px[0], 1)), float(std::max<uint16_t>(px[1], 1)),
                                          float(std::max<uint16_t>(px[2], 1)), f, params);
                    out[0] = uint16_t(int(vignetteCenterLightClampTo(c.r, 0.0f, 65535.0f)));
                    out[1] = uint16_t(int(vignetteCenterLightClampTo(c.g, 0.0f, 65535.0f)));
                    out[2] = uint16_t(int(vignetteCenterLightClampTo(c.b, 0.0f, 65535.0f)));
                }
            }
        },
        4);
}

} // namespace

int32_t MP_calcPixelCenterLight(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                int32_t, MP_Params *params)
{
    constexpr int kLayerRow = 4;
    constexpr int kGeometryRow = 5;
    const float cm = params->p[0][0] * 2.0f - 1.0f;
    // Reversed, so that moving the slider right lightens the borders.
    const float bm = (1.0f - params->p[1][0]) * 2.0f - 1.0f;
    const RadialFrame radial(width, height, params->p[2][0], params->p[3]);

    MP_OperatorFrame frame(width, height, source, destination, params, kLayerRow, kGeometryRow);
    if (width <= 0 || height <= 0)
        return 0;

    // The powers are 2^(exponent x log2 v) for the values v = sample x k, whose logarithms
    // come from a table (the same doubles mp_pow::log2Positive gives).
    buildSampleLog2();

    // A chunk in loops that vectorise: the exponents, the logarithms, then the powers
    // (powf's bit for bit, or where only the stored samples count powf's samples; see
    // MP_PowRowFromLogs and MP_KeptPowRowFromLogs). `unit` turns the chunk's values into
    // 0..1; `sampleScale` turns them back into samples.
    constexpr int kChunk = MP_MixChunk::kSize;
    static_assert(MP_CURVE_K == MP_INV_65535, "the mix's source colours are the samples x k");
    const bool gather = mp_simd::level() == mp_simd::Level::Avx2;
    const bool wideGather = gather && mp_simd::avx512();
    // store(ch, i, power): the sample stored for channel ch of pixel i, where that is all
    // that counts of the power (nullptr: the power itself counts).
    const auto powers = [radial, cm, bm, gather, wideGather](const auto &store, int x0, int y,
                                                             const float(&in)[3][kChunk], float(&out)[3][kChunk],
                                                             int count, float unit, float sampleScale) {
        alignas(64) float exponent[kChunk];
        const float dy = radial.dy(y);
        for (int i = 0; i < count; ++i) {
            const float dx = radial.dx(x0 + i);
            exponent[i] = centerLightExponent(std::sqrt(dx * dx + dy * dy), cm, bm);
        }
        for (int ch = 0; ch < 3; ++ch) {
            alignas(64) int32_t index[kChunk];
            for (int i = 0; i < count; ++i)
                index[i] = int(in[ch][i] * sampleScale + 0.5f) & 0xFFFF;
            alignas(64) double t[kChunk];
#if defined(__x86_64__) && defined(__GNUC__)
            if (wideGather)
                scaledSampleLogsAvx512(index, exponent, t, count);
            else if (gather)
                scaledSampleLogsAvx2(index, exponent, t, count);
            else
#endif
                scaledSampleLogs(index, exponent, t, count);
            using Store = std::decay_t<decltype(store)>;
            if constexpr (std::is_null_pointer_v<Store>) {
                MP_PowRowFromLogs(in[ch], unit, exponent, t, out[ch], count);
                continue;
            }
#if defined(__x86_64__) && defined(__GNUC__)
            if constexpr (std::is_same_v<Store, CenterLightPlainStore>) {
                if (wideGather) {
                    mp_pow::storedPowRowFromLogsAvx512(in[ch], unit, exponent, t, out[ch], count);
                    continue;
                }
            } else if constexpr (std::is_same_v<Store, CenterLightFadeStore>) {
                if (wideGather) {
                    mp_pow::fadedPowRowFromLogsAvx512(in[ch], unit, exponent, t, out[ch], count, store.source[ch],
                                                      store.opacity);
                    continue;
                }
            }
#endif
            if constexpr (!std::is_null_pointer_v<Store>)
                MP_KeptPowRowFromLogs(in[ch], unit, exponent, t, out[ch], count,
                                      [&](int i, float power) { return store(ch, i, power); });
        }
    };
    if (frame.mixNeeded()) {
        // The mix hands over the colours already in 0..1 (sample x k: x 65535 and rounded,
        // the sample again). A plain fade stores each channel from its own two colours.
        if (frame.plainFade()) {
            const float opacity = frame.opacity();
            frame.runMixedBlocksUnwaited(
                [powers, opacity](int x0, int y, const float(&in)[3][kChunk], float(&out)[3][kChunk], int count) {
                    powers(CenterLightFadeStore{in, opacity}, x0, y, in, out, count, 1.0f, 65535.0f);
                },
                4);
            return 0;
        }
        frame.runMixedBlocksUnwaited(
            [powers](int x0, int y, const float(&in)[3][kChunk], float(&out)[3][kChunk], int count) {
                powers(nullptr, x0, y, in, out, count, 1.0f, 65535.0f);
            },
            4);
        return 0;
    }
    // Unwaited passes: a block reads only its own pixels.
    frame.runSampleBlocks<true>(
        [powers](int x0, int y, const float(&in)[3][kChunk], float(&out)[3][kChunk], int count) {
            powers(CenterLightPlainStore{}, x0, y, in, out, count, MP_CURVE_K, 1.0f);
        },
        MP_StoreUnit, 4);
    return 0;
}
