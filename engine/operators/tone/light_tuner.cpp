/*
 * Multiplies each pixel by a brightness factor taken from the slope of the luminance around it, as
 * if light fell on a relief. The entry function turns the source into a luminance plane, fills the
 * kernel and the response curve, and hands them to one Relief object. Its row() writes a factor
 * per pixel, and the last pass scales the colours by it. Neighbours are read from the plane and
 * not from the picture, so that pass can write over its own source, but the plane, the kernel and
 * the curve must be complete before the first row is walked.
 */
#include "operators/tone/light_tuner.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/scalar_math.h"
#include "core/simd_dispatch.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/colour_pixels.h"
#include "operators/effects/light_response.h"
#include "operators/effects/sine_table.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace
{

// Row numbers into params->p. The layer and geometry rows are handed on to MP_OperatorFrame and
// not read here.
constexpr int kLightTunerRadiusRow = 0, kSharpnessRow = 1, kPositionRow = 2, kLightTunerLayerRow = 3,
              kLightTunerGeometryRow = 4;

// The kernel at offset k = -500..500 (index 500 + k): the signed derivative-of-Gaussian
// weight and its magnitude, filled for the run's radius only.
constexpr int kCentre = MP_MAX_KERNEL_HEIGHT;
struct TunerKernel {
    float weights[2 * kCentre + 1];
    float absWeights[2 * kCentre + 1];
};

// The radius must lie in 1..kCentre: 0 would divide by zero, and more would write past the arrays.
// Entries beyond the radius are not written, so a walk must stop there.
void fillKernel(TunerKernel &kernel, int radius)
{
    const float rr = float(radius) * float(radius);
    for (int k = -radius; k <= radius; ++k) {
        // For radius 2, rr is 4: offset 1 gets exp(-0.25) / 12.57 = 0.062 and offset 2 gets
        // exp(-1) / 12.57 = 0.029. The common divisor cancels in cosine(), which divides by the
        // sum of the magnitudes.
        const float w = MP_Sign(float(k)) * std::exp(-(float(k) * float(k) / rr)) / (3.1415927f * rr);
        kernel.weights[kCentre + k] = w;
        kernel.absWeights[kCentre + k] = std::fabs(w);
    }
}

// Luminance plane, one float per pixel: the 14-bit luminance (weights x 16384) x 1/65535.
void fillLuminancePlane(float *plane, const uint16_t *source, int width, int height, const MP_Params *params)
{
    // Fixed-point weights, truncated: 0.3 becomes 4915. Weights of 0.25, 0.5 and 0.25 add up to
    // 16384, so a white pixel comes back from the shift as exactly 65535. The 64-bit type leaves
    // headroom for weights that sum to more than 1.
    const int64_t wr = int64_t(params->lumr * 16384.0f), wg = int64_t(params->lumg * 16384.0f),
                  wb = int64_t(params->lumb * 16384.0f);
    // A band covers firstRow up to but not including endRow and writes just its own pixels, so
    // bands need no locking.
    MP_RunSinglePass(height, [&](int firstRow, int endRow) {
        const size_t end = size_t(endRow) * size_t(width);
        for (size_t i = size_t(firstRow) * size_t(width); i < end; ++i) {
            const uint16_t *px = source + 3 * i;
            plane[i] = float((wr * px[0] + wg * px[1] + wb * px[2]) >> 14) * MP_INV_65535;
        }
    });
}

// A view of the run's data that owns none of it: the kernel, the plane and lx must outlive it. Its
// methods are const and write only to the caller's output, so one object serves all bands.
struct Relief {
    const TunerKernel *kernel;
    const float *plane;
    // Half-width of each neighbourhood row, with the pixel's own row at index kCentre.
    const int16_t *lx;
    int width, height, radius;
    // The light vector and its length. The length must not be 0, as cosine() divides by it.
    float vx, vy, vz, lightLength;
    bool panorama;

    // |cos| between the surface normal at (x, y) and the light vector.
    float cosine(int x, int y) const
    {
        const float l0 = plane[size_t(y) * size_t(width) + size_t(x)];
        const float *weights = kernel->weights;
        const float *absWeights = kernel->absWeights;
        // sx and sy collect weighted differences, nx and ny the weight magnitudes that belong to
        // them.
        float sx = 0.0f, nx = 0.0f, sy = 0.0f, ny = 0.0f;
        // Rows above or below the picture are left out, in panorama mode too: only columns wrap.
        const int lastRow = std::min(radius, height - 1 - y);
        for (int ky = std::max(-radius, -y); ky <= lastRow; ++ky) {
            // The weights exist up to the radius only; odd half-widths may pass it by one.
            const int n = std::min<int>(lx[kCentre + ky], radius);
            const float *row = plane + size_t(y + ky) * size_t(width);
            float rowSum = 0.0f;
            int samples = 0;
            // The difference is centre minus neighbour. If the picture brightens to the right, the
            // left neighbours give a positive d with a negative weight and the right ones the
            // reverse, so sx becomes negative.
            const auto add = [&](int kx, int column) {
                const float d = l0 - row[column];
                sx += d * weights[kCentre + kx];
                nx += absWeights[kCentre + kx];
                rowSum += d;
            };
            if (panorama) {
                // The second modulo lifts a negative remainder: x = 2, n = 5 and width 10 give -3,
                // then 7. From there the column is counted up and reset at the edge, which saves a
                // modulo per sample.
                int column = ((x - n) % width + width) % width;
                for (int kx = -n; kx <= n; ++kx) {
                    add(kx, column);
                    if (++column == width)
                        column = 0;
                }
                // A negative half-width means an empty row: the loop does not run, and the count
                // must be 0 and not -1.
                samples = std::max(0, 2 * n + 1);
            } else {
                // Cuts the walk at the left and right edges. With x = 1, n = 3 and a wide picture
                // it runs from -1 to 3, five samples.
                const int first = std::max(-n, -x), last = std::min(n, width - 1 - x);
                for (int kx = first; kx <= last; ++kx)
                    add(kx, x + kx);
                samples = std::max(0, last - first + 1);
            }
            // All samples of a row share the same vertical weight, so their plain sum is weighted
            // once, and ny grows by the sample count times the magnitude.
            sy += rowSum * weights[kCentre + ky];
            ny += float(samples) * absWeights[kCentre + ky];
        }
        // Dividing by the weights really visited keeps slopes comparable where an edge cuts the
        // neighbourhood. If no weight was visited, sx is 0 as well and stays 0.
        const float dx = nx > 0.0f ? sx / nx : sx;
        const float dy = ny > 0.0f ? sy / ny : sy;
        // The normal (dx, dy, 1) is at least 1 long, so the root cannot bring the divisor to 0.
        // The absolute value makes a surface turned away from the light count like one facing it.
        return std::fabs((dx * vx + dy * vy + vz) / (std::sqrt(dx * dx + dy * dy + 1.0f) * lightLength));
    }

    // The response factor of every pixel of row y into `factors`: the curve at |cos|.
    // Pixels whose walk stays inside the picture on both sides go eight or sixteen at once.
    void row(int y, const float *responseCurve, float *factors) const
    {
        int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        // Their walks visit every row's whole width, in panorama mode too, so the weight
        // sums over the walk are the same for all of them: summed once, in cosine()'s order.
        const int interiorEnd = width - radius;
        // The vector path needs at least one pixel whose full radius fits on both sides. The
        // runtime check must come first, as the two functions use instructions that not every
        // x86-64 processor has.
        if (radius < interiorEnd && (mp_simd::avx512() || mp_simd::level() == mp_simd::Level::Avx2)) {
            float nx = 0.0f, ny = 0.0f;
            const int lastRow = std::min(radius, height - 1 - y);
            for (int ky = std::max(-radius, -y); ky <= lastRow; ++ky) {
                const int n = std::min<int>(lx[kCentre + ky], radius);
                for (int kx = -n; kx <= n; ++kx)
                    nx += kernel->absWeights[kCentre + kx];
                ny += float(std::max(0, 2 * n + 1)) * kernel->absWeights[kCentre + ky];
            }
            // The left margin goes through cosine(), which cuts or wraps the walk.
            for (; x < radius; ++x)
                factors[x] = factor(responseCurve, cosine(x, y));
            x = mp_simd::avx512() ? interiorAvx512(y, x, interiorEnd, nx, ny, factors)
                                  : interiorAvx2(y, x, interiorEnd, nx, ny, factors);
            // The vector functions leave bare cosines in `factors`; this turns them into response
            // factors in place.
            for (int i = radius; i < x; ++i)
                factors[i] = factor(responseCurve, factors[i]);
        }
#endif
        // Finishes the pixels too few for a whole vector and the right margin, or the whole row if
        // no vector path ran.
        for (; x < width; ++x)
            factors[x] = factor(responseCurve, cosine(x, y));
    }

    // Looks the curve up at the truncated index: a cosine of 0.3714 reads an entry near 24339. The
    // argument must not be negative, because just the upper end is capped; cosine() ensures this
    // with its absolute value.
    static float factor(const float *responseCurve, float cosine)
    {
        // |c| is at most 1 but for rounding.
        return responseCurve[std::min(int(cosine * 65535.0f), MP_CURVE_LUT_SIZE - 1)];
    }

#if defined(__x86_64__) && defined(__GNUC__)
    // cosine() of the pixels from x on in whole vectors up to `end`, into `cosines`; each
    // lane sums its products in cosine()'s order. Returns the first pixel not done.
    [[gnu::target("avx2")]] int interiorAvx2(int y, int x, int end, float nx, float ny, float *cosines) const
    {
        const float *weights = kernel->weights;
        const int firstRow = std::max(-radius, -y), lastRow = std::min(radius, height - 1 - y);
        // The last lane is x + 7 and x + 8 is at most width - radius, so the furthest load, radius
        // columns to the right, still ends inside the row.
        for (; x + 8 <= end; x += 8) {
            const float *centre = plane + size_t(y) * size_t(width) + size_t(x);
            const __m256 l0 = _mm256_loadu_ps(centre);
            __m256 sx = _mm256_setzero_ps(), sy = _mm256_setzero_ps();
            for (int ky = firstRow; ky <= lastRow; ++ky) {
                const int n = std::min<int>(lx[kCentre + ky], radius);
                // ky can be negative, so the row offset is computed in a signed type.
                const float *row = centre + ptrdiff_t(ky) * width;
                __m256 rowSum = _mm256_setzero_ps();
                for (int kx = -n; kx <= n; ++kx) {
                    const __m256 d = _mm256_sub_ps(l0, _mm256_loadu_ps(row + kx));
                    sx = _mm256_add_ps(sx, _mm256_mul_ps(d, _mm256_set1_ps(weights[kCentre + kx])));
                    rowSum = _mm256_add_ps(rowSum, d);
                }
                sy = _mm256_add_ps(sy, _mm256_mul_ps(rowSum, _mm256_set1_ps(weights[kCentre + ky])));
            }
            // nx and ny are the same for all lanes, so one scalar test decides for the whole
            // vector.
            const __m256 dx = nx > 0.0f ? _mm256_div_ps(sx, _mm256_set1_ps(nx)) : sx;
            const __m256 dy = ny > 0.0f ? _mm256_div_ps(sy, _mm256_set1_ps(ny)) : sy;
            const __m256 dot = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(dx, _mm256_set1_ps(vx)), _mm256_mul_ps(dy, _mm256_set1_ps(vy))),
                _mm256_set1_ps(vz));
            const __m256 length =
                _mm256_mul_ps(_mm256_sqrt_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)),
                                                           _mm256_set1_ps(1.0f))),
                              _mm256_set1_ps(lightLength));
            // -0.0f has only the sign bit set; clearing that bit gives the absolute value.
            _mm256_storeu_ps(cosines + x, _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_div_ps(dot, length)));
        }
        return x;
    }

    // The sixteen-lane twin of interiorAvx2(). A change to the arithmetic has to be made in
    // cosine() and in both vector functions, or pixels of one row will differ by the path they
    // took.
    [[gnu::target("avx2,avx512f,avx512bw,avx512dq,avx512vl")]] int interiorAvx512(int y, int x, int end, float nx,
                                                                                  float ny, float *cosines) const
    {
        const float *weights = kernel->weights;
        const int firstRow = std::max(-radius, -y), lastRow = std::min(radius, height - 1 - y);
        // With width 100 and radius 10 the interior is 10..89, which is five whole vectors.
        for (; x + 16 <= end; x += 16) {
            const float *centre = plane + size_t(y) * size_t(width) + size_t(x);
            const __m512 l0 = _mm512_loadu_ps(centre);
            __m512 sx = _mm512_setzero_ps(), sy = _mm512_setzero_ps();
            for (int ky = firstRow; ky <= lastRow; ++ky) {
                const int n = std::min<int>(lx[kCentre + ky], radius);
                const float *row = centre + ptrdiff_t(ky) * width;
                __m512 rowSum = _mm512_setzero_ps();
                for (int kx = -n; kx <= n; ++kx) {
                    const __m512 d = _mm512_sub_ps(l0, _mm512_loadu_ps(row + kx));
                    sx = _mm512_add_ps(sx, _mm512_mul_ps(d, _mm512_set1_ps(weights[kCentre + kx])));
                    rowSum = _mm512_add_ps(rowSum, d);
                }
                sy = _mm512_add_ps(sy, _mm512_mul_ps(rowSum, _mm512_set1_ps(weights[kCentre + ky])));
            }
            const __m512 dx = nx > 0.0f ? _mm512_div_ps(sx, _mm512_set1_ps(nx)) : sx;
            const __m512 dy = ny > 0.0f ? _mm512_div_ps(sy, _mm512_set1_ps(ny)) : sy;
            const __m512 dot = _mm512_add_ps(
                _mm512_add_ps(_mm512_mul_ps(dx, _mm512_set1_ps(vx)), _mm512_mul_ps(dy, _mm512_set1_ps(vy))),
                _mm512_set1_ps(vz));
            const __m512 length = _mm512_mul_ps(
                _mm512_maskz_sqrt_ps(0xFFFF, _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy)),
                                                           _mm512_set1_ps(1.0f))),
                _mm512_set1_ps(lightLength));
            const __m512 cosine = _mm512_div_ps(dot, length);
            // Masks off the sign bit of each lane, the absolute value again.
            _mm512_storeu_ps(cosines + x, _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(cosine),
                                                                               _mm512_set1_epi32(0x7fffffff))));
        }
        return x;
    }
#endif
};

} // namespace

int32_t MP_calcPixelLightTuner(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,
                               MP_Params *params)
{
    // A setting of 0.2 with a preview factor of 0.5 and a unit factor of 1 gives a reach of 5
    // pixels.
    const float reach =
        params->p[kLightTunerRadiusRow][0] * 50.0f * params->previewscalingfactor * params->unit_kernel_multiplier;
    // At least one pixel; the kernel tables end at 500. The comparison also turns NaN into 1.
    const int radius = reach >= 1.0f ? int(std::min(reach, float(kCentre))) : 1;
    MP_LightResponseJob response;
    response.exponent = 2.0f * params->p[kSharpnessRow][0] + 0.001f;
    Relief relief{};
    // Maps the position 0..1 to -0.25..0.25, with 0 at the centre.
    relief.vx = (params->p[kPositionRow][0] - 0.5f) * 0.5f;
    relief.vy = (params->p[kPositionRow][1] - 0.5f) * 0.5f;
    // The constant height keeps the light length at 0.1 or more. At position (1, 0.5) the vector
    // is (0.25, 0, 0.1) with length 0.269, and a flat area gets the cosine 0.371.
    relief.vz = 0.1f;
    relief.lightLength = std::sqrt(relief.vx * relief.vx + relief.vy * relief.vy + relief.vz * relief.vz);

    // Four bytes for each float. Negative sizes count as 0 so that they do not turn into huge
    // unsigned ones.
    auto *plane =
        static_cast<float *>(MP_GetScratchBuffer(uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 4));
    if (!plane)
        return MP_OUTOFMEMORY;
    MP_OperatorFrame frame(width, height, source, destination, params, kLightTunerLayerRow, kLightTunerGeometryRow);
    // Has to run before the colour pass, which may overwrite the source.
    fillLuminancePlane(plane, source, width, height, params);
    // The run's own kernel, filled for its radius only.
    const auto kernel = std::make_unique<TunerKernel>();
    fillKernel(*kernel, radius);
    relief.kernel = kernel.get();
    {
        TaskFuncParams task{};
        task.job = &response;
        MP_MT_RunTableSlices(MP_LightResponseTableTask, &task, MP_UI_GetThreadCount());
    }

    relief.plane = plane;
    relief.lx = params->lx;
    relief.width = width;
    relief.height = height;
    relief.radius = radius;
    relief.panorama = MP_UI_GetPanoramaMode() != 0;
    // Each factor() call reads this curve, so the response job above has to come before the row
    // pass.
    const float *responseCurve = MP_CalcCurveLUT();
    // The factors first, row by row (the walks, the run's heavy part, report the
    // progress); without the memory for them, pixel by pixel in the colour pass.
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    // An empty picture still asks for one element, so the request is never for zero.
    const MP_WorkBuffer factorPlane = MP_GetWorkBuffer<float>(std::max<size_t>(pixels, 1));
    float *factors = factorPlane.as<float>();
    if (factors != nullptr)
        MP_RunRowPasses(height, 1, [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y)
                relief.row(y, responseCurve, factors + size_t(y) * size_t(width));
        });
    const size_t rowPixels = size_t(width);
    MP_RunColourPixels(
        frame, source, destination,
        [&](const uint16_t *px, size_t pixel) {
            // Without the factor plane, the running pixel number is split into column and row: at
            // width 100, pixel 250 is column 50 of row 2. One factor for the three channels keeps
            // their ratios.
            const float k =
                factors != nullptr
                    ? factors[pixel]
                    : Relief::factor(responseCurve, relief.cosine(int(pixel % rowPixels), int(pixel / rowPixels)));
            const MP_Color c = MP_ColorFromRGB16(px);
            return MP_Color{c.r * k, c.g * k, c.b * k};
        },
        factors != nullptr ? 0 : 1);
    return MP_SUCCESS;
}
