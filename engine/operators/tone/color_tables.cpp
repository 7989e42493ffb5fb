#include "operators/tone/color_tables.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include <immintrin.h>

namespace
{

constexpr float kColorTablesUnit = 1.0f / 65535.0f;

inline bool inForce(float value, float neutral)
{
    return std::fabs(value - neutral) > 0.001f;
}

inline float colorTablesClamp01(float x)
{
    return MP_Clamp01(x);
}

void logTime(const char *name, double stamp)
{
    if (MP_UI_GetLogOutput())
        std::printf("%11.4f ms %s \r\n", MP_GetElapsedMs(stamp), name);
}

// The settings of one table evaluation, taken apart once per call.
struct Evaluation {
    float s;           // sqrt(intensity)
    float brightness2; // 2 x brightness
    float contrast2;   // 2 x contrast - 1
    float strength;    // colour factor c
    float skin, sky;
    bool brightness, contrast, color, skinOn, skyOn, needHsv;
};

Evaluation evaluationOf(const MP_ColorTableSettings &settings)
{
    Evaluation e{};
    e.s = std::sqrt(settings.intensity);
    e.brightness = inForce(settings.brightness, 0.5f);
    e.contrast = inForce(settings.contrast, 0.5f);
    e.color = inForce(settings.colorStrength, 0.5f);
    e.skinOn = inForce(settings.skinProtection, 0.0f);
    e.skyOn = inForce(settings.skyProtection, 0.0f);
    e.needHsv = e.brightness || e.contrast || e.skinOn || e.skyOn;
    e.brightness2 = 2.0f * settings.brightness;
    e.contrast2 = 2.0f * settings.contrast - 1.0f;
    e.strength = 2.0f * settings.colorStrength;
    if (e.strength > 1.0f)
        e.strength = std::pow(e.strength, 2.5f);
    e.skin = settings.skinProtection;
    e.sky = settings.skyProtection;
    return e;
}

// One destination entry from its grid colour q and source entry src.
inline void evaluateEntry(const Evaluation &e, const float q[3], const float src[3], float out[3])
{
    float h = 0.0f, sat = 0.0f, v = 0.0f;
    if (e.needHsv)
        MP_RGBtoHSV(q[0], q[1], q[2], &h, &sat, &v);

    float x[3];
    for (int c = 0; c < 3; ++c)
        x[c] = q[c] + (src[c] - q[c]) * e.s;

    if (e.brightness) {
        if (e.brightness2 > 1.0f) {
            const float t = (e.brightness2 - 1.0f) * 0.75f * v;
            for (float &value : x)
                value = colorTablesClamp01(value * (1.0f - t) + t);
        } else {
            const float t = 1.0f - (1.0f - v * v) * (1.0f - e.brightness2);
            for (float &value : x)
                value = colorTablesClamp01(value * t);
        }
    }
    if (e.contrast) {
        // Strongest in the mid-tones, nothing at black and white.
        const float w = 1.0f - std::fabs(v - 0.5f) * 2.0f;
        const float t = std::sqrt(w) * e.contrast2;
        for (float &value : x)
            value = colorTablesClamp01((value - 0.5f) * t + value);
    }
    if (e.color) {
        const float mean = (x[0] + x[1] + x[2]) * 0.333333f;
        for (float &value : x)
            value = colorTablesClamp01((value - mean) * e.strength + mean);
    }
    // The protections pull toward the grid colour, not toward the source entry.
    if (e.skinOn) {
        const float u = MP_SkinToneWeight(h, sat, v, e.skin) * e.skin;
        for (int c = 0; c < 3; ++c)
            x[c] = (1.0f - u) * x[c] + u * q[c];
    }
    if (e.skyOn) {
        float u = 0.0f;
        if (h >= 0.47999996f && h <= 0.718f)
            // At the band's ends the bracket may round just below 0.
            u = std::sqrt(std::max(0.0f, (1.0f - std::fabs(0.599f - h) / 0.119f) * sat));
        u *= e.sky;
        for (int c = 0; c < 3; ++c)
            x[c] = (1.0f - u) * x[c] + u * q[c];
    }
    for (int c = 0; c < 3; ++c)
        out[c] = colorTablesClamp01(x[c] * e.s + (1.0f - e.s) * q[c]);
}

} // namespace

void MP_calcLUTtoLUTCalc(int n, const float *source, float *destination, const MP_ColorTableSettings &settings)
{
    const double stamp = MP_GetTimeStamp();
    if (n >= 2 && source && destination) {
        const Evaluation e = evaluationOf(settings);
        const float step = float(n - 1);
        MP_RunSinglePass(n, [&](int firstPlane, int endPlane) {
            for (int b = firstPlane; b < endPlane; ++b)
                for (int g = 0; g < n; ++g)
                    for (int r = 0; r < n; ++r) {
                        const size_t at = (size_t(r) + size_t(g) * n + size_t(b) * n * n) * 3;
                        const float q[3] = {float(r) / step, float(g) / step, float(b) / step};
                        evaluateEntry(e, q, source + at, destination + at);
                    }
        });
    }
    logTime("MP_calcLUTtoLUTCalc", stamp);
}

void MP_calcLUTtoLUTCalc(int n, const float *source, float *destination, float intensity, float brightness,
                         float contrast, float colorStrength, float, float, float, float, float, float, float, float,
                         float, float, float, float, float, float, float, float, float, float, float, float, int, float,
                         float, float, float, float, float, float, float, float, float, float, float, float, float,
                         float, float, float, float, float, float, float, float, float, float, float, float, float,
                         float, float skinProtection, float skyProtection, float)
{
    MP_ColorTableSettings settings;
    settings.intensity = intensity;
    settings.brightness = brightness;
    settings.contrast = contrast;
    settings.colorStrength = colorStrength;
    settings.skinProtection = skinProtection;
    settings.skyProtection = skyProtection;
    MP_calcLUTtoLUTCalc(n, source, destination, settings);
}

void MP_calcLUTtoImage(int width, int height, int n, const float *table, int layerMode, uint16_t *image)
{
    MP_calcLUTtoImageFrom(width, height, n, table, layerMode, image, image);
}

void MP_ColorTableMap::FreeDeleter::operator()(void *p) const
{
    std::free(p);
}

bool MP_ColorTableMap::prepare(int n, const float *table)
{
    m_cells.reset();
    m_n = 0;
    if (n < 2 || n > MP_ColorTableMap::kMaxSize || !table)
        return false;
    // One more entry along every axis, a copy of the last: the upper corner of a cell is
    // then always the next entry, also where the lower one is the last (the plain form
    // takes the last entry twice there, the same values).
    const size_t side = size_t(n) + 1;
    const size_t cells = side * side * side;
    m_cells.reset(static_cast<float *>(std::aligned_alloc(64, (cells * 4 * sizeof(float) + 63) / 64 * 64)));
    if (!m_cells)
        return false;
    float *widened = m_cells.get();
    for (size_t b = 0; b < side; ++b)
        for (size_t g = 0; g < side; ++g)
            for (size_t r = 0; r < side; ++r) {
                const size_t from = (std::min(r, side - 2) + std::min(g, side - 2) * size_t(n) +
                                     std::min(b, side - 2) * size_t(n) * size_t(n)) *
                                    3;
                float *to = widened + ((b * side + g) * side + r) * 4;
                to[0] = table[from];
                to[1] = table[from + 1];
                to[2] = table[from + 2];
                to[3] = 0.0f;
            }
    m_n = n;
    return true;
}

namespace
{

// The widened table: its entries and the steps, in floats, from one entry to the next
// along green and along blue (along red it is 4).
struct WideGrid {
    const float *cells;
    int n;
    int greenStep;
    int blueStep;
};

WideGrid wideGrid(const float *cells, int n)
{
    return {cells, n, (n + 1) * 4, (n + 1) * (n + 1) * 4};
}

// The lower cell corner of `count` colours, as the offset of its entry in the widened
// table, and the fractions x - trunc(x) per channel. A loop that vectorises at the width
// of the level it is compiled for. The channels are 0..1 units (not negative).
struct CellCorners {
    alignas(64) int lower[MP_ColorTableMap::kMaxCount];
    alignas(64) float fraction[3][MP_ColorTableMap::kMaxCount];
};

[[gnu::always_inline]] inline void cornersOf(const WideGrid &grid, const float *const in[3], int count,
                                             CellCorners &corners)
{
    const float scale = float(grid.n - 1);
    const int last = grid.n - 1;
    const float *red = in[0], *green = in[1], *blue = in[2];
    for (int i = 0; i < count; ++i) {
        const float x[3] = {scale * red[i], scale * green[i], scale * blue[i]};
        int low[3];
#pragma GCC unroll 3
        for (int c = 0; c < 3; ++c) {
            const int whole = int(x[c]);
            low[c] = whole < last ? whole : last;
            corners.fraction[c][i] = x[c] - float(whole);
        }
        corners.lower[i] = low[0] * 4 + low[1] * grid.greenStep + low[2] * grid.blueStep;
    }
}

// A colour's eight corners as four-float vectors, interpolated along red, then green,
// then blue with the operations of the per-channel form in its order, so that every lane
// computes the bits of that form. Lanes 0 to 2 hold red, green and blue.
[[gnu::always_inline]] inline __m128 interpolated(const WideGrid &grid, const CellCorners &corners, int i)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 f0 = _mm_set1_ps(corners.fraction[0][i]);
    const __m128 f1 = _mm_set1_ps(corners.fraction[1][i]);
    const __m128 f2 = _mm_set1_ps(corners.fraction[2][i]);
    const __m128 k0 = _mm_sub_ps(one, f0);
    const __m128 k1 = _mm_sub_ps(one, f1);
    const __m128 k2 = _mm_sub_ps(one, f2);
    const float *cell = grid.cells + corners.lower[i];
    const int g1 = grid.greenStep, b1 = grid.blueStep;
    const auto alongRed = [&](int at) {
        return _mm_add_ps(_mm_mul_ps(_mm_load_ps(cell + at), k0), _mm_mul_ps(_mm_load_ps(cell + at + 4), f0));
    };
    const __m128 lowB = _mm_add_ps(_mm_mul_ps(alongRed(0), k1), _mm_mul_ps(alongRed(g1), f1));
    const __m128 highB = _mm_add_ps(_mm_mul_ps(alongRed(b1), k1), _mm_mul_ps(alongRed(g1 + b1), f1));
    return _mm_add_ps(_mm_mul_ps(lowB, k2), _mm_mul_ps(highB, f2));
}

// The store of a mapped colour as MP_StoreUnit: clamped to 0..1 (NaN to 0; max and min
// return their second operand for NaN) and truncated; four int lanes.
[[gnu::always_inline]] inline __m128i storedUnits(__m128 y)
{
    const __m128 clamped = _mm_min_ps(_mm_max_ps(y, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    return _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(65535.0f)));
}

// The 16-bit samples of `count` RGB16 pixels as channel arrays in 0..1 units.
[[gnu::always_inline]] inline void unitsOf(const uint16_t *source, int count,
                                           float (&units)[3][MP_ColorTableMap::kMaxCount])
{
    for (int i = 0; i < count; ++i) {
        units[0][i] = float(source[3 * i]) * kColorTablesUnit;
        units[1][i] = float(source[3 * i + 1]) * kColorTablesUnit;
        units[2][i] = float(source[3 * i + 2]) * kColorTablesUnit;
    }
}

void mapBaseline(const WideGrid &grid, const float *const in[3], float *const out[3], int count)
{
    CellCorners corners;
    cornersOf(grid, in, count, corners);
    alignas(16) float mapped[4];
    for (int i = 0; i < count; ++i) {
        _mm_store_ps(mapped, interpolated(grid, corners, i));
        out[0][i] = mapped[0];
        out[1][i] = mapped[1];
        out[2][i] = mapped[2];
    }
}

void mapSamplesBaseline(const WideGrid &grid, const uint16_t *source, uint16_t *destination, int count)
{
    alignas(64) float units[3][MP_ColorTableMap::kMaxCount];
    unitsOf(source, count, units);
    const float *const in[3] = {units[0], units[1], units[2]};
    CellCorners corners;
    cornersOf(grid, in, count, corners);
    alignas(16) int32_t stored[4];
    for (int i = 0; i < count; ++i) {
        _mm_store_si128(reinterpret_cast<__m128i *>(stored), storedUnits(interpolated(grid, corners, i)));
        destination[3 * i] = uint16_t(stored[0]);
        destination[3 * i + 1] = uint16_t(stored[1]);
        destination[3 * i + 2] = uint16_t(stored[2]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with both blue planes of a corner side by side in one eight-float vector: the
// red and green steps then run once for both, and the blue step takes the two halves.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 interpolatedAvx2(const WideGrid &grid,
                                                                           const CellCorners &corners, int i)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 f0 = _mm256_broadcast_ss(&corners.fraction[0][i]);
    const __m256 f1 = _mm256_broadcast_ss(&corners.fraction[1][i]);
    const __m128 f2 = _mm_broadcast_ss(&corners.fraction[2][i]);
    const __m256 k0 = _mm256_sub_ps(one, f0);
    const __m256 k1 = _mm256_sub_ps(one, f1);
    const __m128 k2 = _mm_sub_ps(_mm256_castps256_ps128(one), f2);
    const float *cell = grid.cells + corners.lower[i];
    const int g1 = grid.greenStep, b1 = grid.blueStep;
    // Corner vectors: a red corner at one green index, both blue planes.
    const __m256 r0g0 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(cell)), _mm_load_ps(cell + b1), 1);
    const __m256 r1g0 =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(cell + 4)), _mm_load_ps(cell + b1 + 4), 1);
    const __m256 r0g1 =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(cell + g1)), _mm_load_ps(cell + g1 + b1), 1);
    const __m256 r1g1 =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(cell + g1 + 4)), _mm_load_ps(cell + g1 + b1 + 4), 1);
    const __m256 redG0 = _mm256_add_ps(_mm256_mul_ps(r0g0, k0), _mm256_mul_ps(r1g0, f0));
    const __m256 redG1 = _mm256_add_ps(_mm256_mul_ps(r0g1, k0), _mm256_mul_ps(r1g1, f0));
    // Low half the blue-low plane, high half the blue-high plane.
    const __m256 alongGreen = _mm256_add_ps(_mm256_mul_ps(redG0, k1), _mm256_mul_ps(redG1, f1));
    const __m128 lowB = _mm256_castps256_ps128(alongGreen);
    const __m128 highB = _mm256_extractf128_ps(alongGreen, 1);
    return _mm_add_ps(_mm_mul_ps(lowB, k2), _mm_mul_ps(highB, f2));
}

[[gnu::target("avx2")]] void mapAvx2(const WideGrid &grid, const float *const in[3], float *const out[3], int count)
{
    CellCorners corners;
    cornersOf(grid, in, count, corners);
    alignas(16) float mapped[4];
    for (int i = 0; i < count; ++i) {
        _mm_store_ps(mapped, interpolatedAvx2(grid, corners, i));
        out[0][i] = mapped[0];
        out[1][i] = mapped[1];
        out[2][i] = mapped[2];
    }
}

[[gnu::target("avx2")]] void mapSamplesAvx2(const WideGrid &grid, const uint16_t *source, uint16_t *destination,
                                            int count)
{
    alignas(64) float units[3][MP_ColorTableMap::kMaxCount];
    unitsOf(source, count, units);
    const float *const in[3] = {units[0], units[1], units[2]};
    CellCorners corners;
    cornersOf(grid, in, count, corners);
    // Four samples stored per pixel: the fourth is the next pixel's red, stored again
    // right after. The chunk is all read by now, so this holds in place too. The last
    // pixel stores its three alone.
    for (int i = 0; i + 1 < count; ++i) {
        const __m128i stored = storedUnits(interpolatedAvx2(grid, corners, i));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(destination + 3 * i), _mm_packus_epi32(stored, stored));
    }
    if (count > 0) {
        const int i = count - 1;
        alignas(16) int32_t stored[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(stored), storedUnits(interpolatedAvx2(grid, corners, i)));
        destination[3 * i] = uint16_t(stored[0]);
        destination[3 * i + 1] = uint16_t(stored[1]);
        destination[3 * i + 2] = uint16_t(stored[2]);
    }
}
#endif

} // namespace

void MP_ColorTableMap::mapUnits(const float *const in[3], float *const out[3], int count) const
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::level() == mp_simd::Level::Avx2) {
        mapAvx2(wideGrid(m_cells.get(), m_n), in, out, count);
        return;
    }
#endif
    mapBaseline(wideGrid(m_cells.get(), m_n), in, out, count);
}

void MP_ColorTableMap::mapSamples(const uint16_t *source, uint16_t *destination, int count) const
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (mp_simd::level() == mp_simd::Level::Avx2) {
        mapSamplesAvx2(wideGrid(m_cells.get(), m_n), source, destination, count);
        return;
    }
#endif
    mapSamplesBaseline(wideGrid(m_cells.get(), m_n), source, destination, count);
}

void MP_calcLUTtoImageFrom(int width, int height, int n, const float *table, int layerMode, const uint16_t *source,
                           uint16_t *destination)
{
    const double stamp = MP_GetTimeStamp();
    MP_ColorTableMap map;
    if (width > 0 && height > 0 && layerMode <= 0 && source && destination && map.prepare(n, table)) {
        // A band's rows lie one after the other: its pixels in chunks straight through.
        const size_t rowPixels = size_t(width);
        MP_RunSinglePass(height, [&](int firstRow, int endRow) {
            const size_t end = size_t(endRow) * rowPixels;
            for (size_t first = size_t(firstRow) * rowPixels; first < end; first += MP_ColorTableMap::kMaxCount) {
                const int count = int(std::min(size_t(MP_ColorTableMap::kMaxCount), end - first));
                map.mapSamples(source + first * 3, destination + first * 3, count);
            }
        });
    } else if (width > 0 && height > 0 && n >= 1 && table && source && destination) {
        // Entry offsets as ints where the table allows (up to 1000 entries per axis) and the
        // mode decided once per run; the rows in float chunks, so that the pixel loop
        // vectorises in place too.
        const float scale = float(n - 1);
        const auto rows = [&](auto withMode, auto offset) {
            using Offset = decltype(offset);
            const Offset rowStride = Offset(n) * 3;
            const Offset planeStride = Offset(n) * Offset(n) * 3;
            const int last = n - 1;
            const auto mappedOf = [=](float red, float green, float blue) {
                const float samples[3] = {red, green, blue};
                Offset lower[3], upper[3];
                float f[3];
                // Both channel loops unrolled: an inner loop left standing keeps the pixel
                // loop from vectorising.
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    const float x = scale * (samples[c] * kColorTablesUnit);
                    const int whole = int(x);
                    const int low = std::min(last, whole);
                    lower[c] = low;
                    upper[c] = std::min(last, low + 1);
                    f[c] = x - float(whole);
                }
                const Offset r0 = lower[0] * 3, r1 = upper[0] * 3;
                const Offset g0 = lower[1] * rowStride, g1 = upper[1] * rowStride;
                const Offset b0 = lower[2] * planeStride, b1 = upper[2] * planeStride;
                float y[3];
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    // Red innermost, then green, then blue.
                    const auto alongRed = [&](Offset g, Offset b) {
                        return table[r0 + g + b + c] * (1.0f - f[0]) + table[r1 + g + b + c] * f[0];
                    };
                    const float lowB = alongRed(g0, b0) * (1.0f - f[1]) + alongRed(g1, b0) * f[1];
                    const float highB = alongRed(g0, b1) * (1.0f - f[1]) + alongRed(g1, b1) * f[1];
                    y[c] = lowB * (1.0f - f[2]) + highB * f[2];
                }
                MP_Color mapped{y[0], y[1], y[2]};
                if constexpr (decltype(withMode)::value)
                    mapped = MP_calcLayerMethodOpacity(
                        MP_Color{red * MP_INV_65535, green * MP_INV_65535, blue * MP_INV_65535}, mapped, layerMode);
                return mapped;
            };
            MP_RunSinglePass(height, [&](int firstRow, int endRow) {
                MP_SampleChunkRows(source, destination, width, firstRow, endRow, mappedOf, MP_StoreUnit);
            });
        };
        if (layerMode > 0)
            rows(std::true_type{}, size_t{});
        else if (n <= 1000)
            rows(std::false_type{}, int{});
        else
            rows(std::false_type{}, size_t{});
    }
    logTime("MP_calcLUTtoImage", stamp);
}

int MP_calcImagetoLUT(const uint16_t *pixels, int width, int height, float *table, int n, int mode)
{
    if (!pixels || !table || width <= 0 || height <= 0 || n < 2)
        return MP_OUTOFMEMORY;
    const int64_t count = int64_t(width) * int64_t(height);

    struct FreeDeleter {
        void operator()(void *p) const { std::free(p); }
    };
    std::unique_ptr<uint32_t, FreeDeleter> counters[3];
    for (auto &channel : counters) {
        channel.reset(static_cast<uint32_t *>(std::calloc(65536, sizeof(uint32_t))));
        if (!channel)
            return MP_OUTOFMEMORY;
    }

    for (int64_t p = 0; p < count; ++p)
        for (int c = 0; c < 3; ++c)
            ++counters[c].get()[pixels[p * 3 + c]];
    for (auto &channel : counters) {
        uint32_t *cumulative = channel.get();
        for (int i = 1; i < 65536; ++i)
            cumulative[i] += cumulative[i - 1];
    }

    // Quantile points: below the middle the first value whose count exceeds the share,
    // from the middle on the first that reaches it, so that point 0 is the smallest value
    // that occurs and point n - 1 the largest.
    const int middle = n / 2;
    std::unique_ptr<int[]> quantiles(new int[size_t(n) * 3]);
    for (int c = 0; c < 3; ++c) {
        const uint32_t *cumulative = counters[c].get();
        for (int k = 0; k < n; ++k) {
            const int64_t share = int64_t(k) * count / (n - 1);
            // The counts never fall, so both searches are binary; a share that no value
            // reaches gives 65536.
            const uint32_t *found = k < middle ? std::upper_bound(cumulative, cumulative + 65536, share,
                                                                  [](int64_t a, uint32_t b) { return a < int64_t(b); })
                                               : std::lower_bound(cumulative, cumulative + 65536, share,
                                                                  [](uint32_t a, int64_t b) { return int64_t(a) < b; });
            quantiles[size_t(c) * n + k] = int(found - cumulative);
        }
    }

    // Hue weights: the saturation the sample holds per degree of hue, smoothed around
    // the circle over +-60 degrees.
    float smoothed[360] = {};
    if (mode == 2) {
        float bins[360] = {};
        for (int64_t p = 0; p < count; ++p) {
            float h, s, v;
            MP_RGBtoHSV(float(pixels[p * 3]) * kColorTablesUnit, float(pixels[p * 3 + 1]) * kColorTablesUnit,
                        float(pixels[p * 3 + 2]) * kColorTablesUnit, &h, &s, &v);
            bins[std::clamp(int(h * 359.0f), 0, 359)] += s;
        }
        for (float &bin : bins)
            bin = bin / float(count) * 30.0f;
        float weights[121];
        float weightSum = 0.0f;
        for (int d = -60; d <= 60; ++d) {
            const float w = float(60 - std::abs(d)) / 60.0f;
            weights[d + 60] = w * w;
            weightSum += w * w;
        }
        for (int w = 0; w < 360; ++w) {
            float sum = 0.0f;
            for (int d = -60; d <= 60; ++d)
                sum += weights[d + 60] * bins[(w + d + 360) % 360];
            smoothed[w] = MP_ClampF(sum / weightSum, 0.0f, 1.0f);
        }
    }

    // A median at mid-scale leaves a channel's curve straight; darker medians bend it down.
    float gamma[3];
    for (int c = 0; c < 3; ++c)
        gamma[c] = (0.5f - float(quantiles[size_t(c) * n + middle]) * (1.0f / 65536.0f)) * 1.1f + 1.0f;

    const float step = float(n - 1);
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const int index[3] = {r, g, b};
                float y[3];
                for (int c = 0; c < 3; ++c) {
                    const float x = float(quantiles[size_t(c) * n + index[c]]) * 0.4f * (1.0f / 65536.0f) +
                                    float(index[c]) / step * 0.6f;
                    y[c] = std::pow(x, gamma[c]);
                }
                if (mode == 2) {
                    float h, s, v;
                    MP_RGBtoHSV(float(r) / step, float(g) / step, float(b) / step, &h, &s, &v);
                    const float luminance = 0.299f * y[0] + 0.587f * y[1] + 0.114f * y[2];
                    const float w = std::pow(smoothed[std::clamp(int(h * 359.0f), 0, 359)], 0.25f);
                    for (float &value : y)
                        value = w * value + (1.0f - w) * luminance;
                }
                float *entry = table + (size_t(r) + size_t(g) * n + size_t(b) * n * n) * 3;
                entry[0] = y[0];
                entry[1] = y[1];
                entry[2] = y[2];
            }
    return MP_SUCCESS;
}
