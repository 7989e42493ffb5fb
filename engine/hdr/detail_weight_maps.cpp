#include "hdr/detail_weight_maps.h"

#include "core/engine_buffers.h"
#include "core/types.h"
#include "hdr/weight_map_frame.h"

#include <cmath>

namespace
{

// The energy planes: A per pixel, and B(x, y) = A(x..x + 3, y) for x = 0..W - 4 (filled only
// for windows wider than the cross), so that a window row costs about a quarter of its width.
struct EnergyPlanes {
    float *a;
    float *b;
    int width;
    int height;

    float *rowA(int y) const { return a + size_t(y) * size_t(width); }
    float *rowB(int y) const { return b + size_t(y) * size_t(width); }
};

// Sum of A over the window of radius r around (x, y), rows clipped to the image and each
// row ky over -lx[ky] .. lx[ky] clipped likewise. A span of more than eight values takes
// B at every fourth column from its start and A for the rest.
inline float windowSum(const EnergyPlanes &planes, const MP_Params *params, int r, int x, int y)
{
    const int w = planes.width;
    float sum = 0.0f;
    const int firstRow = std::max(-r, -y), lastRow = std::min(r, planes.height - 1 - y);
    for (int ky = firstRow; ky <= lastRow; ++ky) {
        const int lx = params->lx[MP_MAX_KERNEL_HEIGHT + ky];
        const int first = x + std::max(-lx, -x), last = x + std::min(lx, w - 1 - x);
        const float *a = planes.rowA(y + ky);
        int column = first;
        if (last - first + 1 > 8) {
            const float *b = planes.rowB(y + ky);
            for (; column + 3 <= last; column += 4)
                sum += b[column];
        }
        for (; column <= last; ++column)
            sum += a[column];
    }
    return sum;
}

inline float crossSum(const EnergyPlanes &planes, int x, int y)
{
    const float *row = planes.rowA(y);
    const int left = std::max(x - 1, 0), right = std::min(x + 1, planes.width - 1);
    return row[x] + row[left] + row[right] + planes.rowA(std::max(y - 1, 0))[x] +
           planes.rowA(std::min(y + 1, planes.height - 1))[x];
}

// The detail day-night table of tone table B: (1 - |N - x|) x 0.2 x F.
inline float detailDayNight(const MP_HDRWeightSettings &s, int i)
{
    return (1.0f - MP_Abs(s.dayNight - MP_HDRTableValue(i))) * 0.2f * s.weightFactor;
}

// fillPower(i) fills entry i of the member's power table; energy(centre, up, down, left,
// right) gives A of a pixel from the pixels themselves.
template <class PowerFn, class EnergyFn>
int32_t runDetail(int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                  const MP_Params *params, PowerFn &&fillPower, EnergyFn &&energy)
{
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const int w = width, h = height;
    const size_t pixels = size_t(w) * size_t(h);
    auto *scratch = static_cast<float *>(MP_GetScratchBuffer(uint64_t(pixels) * 2 * sizeof(float)));
    if (!scratch)
        return MP_OUTOFMEMORY;
    const EnergyPlanes planes{scratch, scratch + pixels, w, h};
    const MP_HDRWeightSettings settings = MP_ReadHDRWeightSettings(params);
    float *dayNight = MP_ToneTableB;
    MP_RunHDRTablePass([&](int first, int end) {
        for (int i = first; i < end; ++i) {
            fillPower(i);
            dayNight[i] = detailDayNight(settings, i);
        }
    });
    const int r = MP_HDRWeightRadius(params);
    const size_t rowValues = size_t(w) * 3;

    // Preparation: A for the band's rows, then B of the same rows from them.
    MP_RunSinglePass(h, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uint16_t *row = source + size_t(y) * rowValues;
            const uint16_t *up = source + size_t(std::max(y - 1, 0)) * rowValues;
            const uint16_t *down = source + size_t(std::min(y + 1, h - 1)) * rowValues;
            float *a = planes.rowA(y);
            for (int x = 0; x < w; ++x) {
                const size_t left = size_t(std::max(x - 1, 0)) * 3, right = size_t(std::min(x + 1, w - 1)) * 3;
                const size_t centre = size_t(x) * 3;
                a[x] = energy(row + centre, up + centre, down + centre, row + left, row + right);
            }
            if (r > 1) {
                float *b = planes.rowB(y);
                for (int x = 0; x + 3 < w; ++x)
                    b[x] = a[x] + a[x + 1] + a[x + 2] + a[x + 3];
            }
        }
    });

    MP_RunHDRMainPasses(h, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const uint16_t *px = source + size_t(y) * rowValues;
            uint16_t *out = destination + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x, px += 3) {
                const float sum = r > 1 ? windowSum(planes, params, r, x, y) : crossSum(planes, x, y);
                const int mean = ((int(px[0]) + int(px[1]) + int(px[2])) * 5461) >> 14;
                out[x] = MP_EncodeHDRWeight(std::sqrt(sum / 65535.0f / 65535.0f) * dayNight[mean]);
            }
        }
    });
    return MP_SUCCESS;
}

} // namespace

int32_t MP_calcPixelHDRdetail(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                              int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const float e = MP_Pow(params->p[5][0], 0.5f);
    float *power = MP_ToneTableA;
    const MP_HDRLuminance luminance(params, 16383.0f);
    return runDetail(
        width, height, source, destination, params,
        [&](int i) { power[i] = MP_Pow(MP_HDRTableValue(i), e) * 65535.0f; },
        [&](const uint16_t *centre, const uint16_t *up, const uint16_t *down, const uint16_t *left,
            const uint16_t *right) {
            const float v = power[luminance(centre)];
            const float du = power[luminance(up)] - v, dd = power[luminance(down)] - v;
            const float dl = power[luminance(left)] - v, dr = power[luminance(right)] - v;
            return du * du + dd * dd + dl * dl + dr * dr;
        });
}

int32_t MP_calcPixelHDRrgbdetail(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                 int32_t, MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    const float e = MP_Pow(params->p[5][0], 1.5f);
    int32_t *power = MP_HDRIntTable;
    return runDetail(
        width, height, source, destination, params,
        [&](int i) {
            const float v = MP_Pow(MP_HDRTableValue(i), e) * 65535.0f;
            power[i] = v > 0.0f ? int32_t(std::min(v, 65535.0f)) : 0; // a negative E gives NaN
        },
        [&](const uint16_t *centre, const uint16_t *up, const uint16_t *down, const uint16_t *left,
            const uint16_t *right) {
            const auto difference = [&](const uint16_t *n) {
                return std::max({std::abs(power[n[0]] - power[centre[0]]), std::abs(power[n[1]] - power[centre[1]]),
                                 std::abs(power[n[2]] - power[centre[2]])});
            };
            return float(difference(up) + difference(down) + difference(left) + difference(right));
        });
}
