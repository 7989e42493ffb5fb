/*
 * Turns one exposure into a 16-bit plane of sharpness weights, in one of three ways: a per-pixel
 * contrast measure averaged over a window, the spread of luminance around a window's centre, or
 * power-weighted differences between neighbouring pixels on a coarse grid. The entry points at the
 * end pick a kind. The engines then read the settings from the record, get their scratch memory,
 * and run banded passes that finish in encode(). For the measures and lin, a first pass fills a
 * measure plane with its block sums, and a second one slides the window over it. setBlockLength()
 * must run before those planes are built, since they take their block length from g_blockLength.
 */
#include "hdr/focus_stacking.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/resample.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "hdr/weight_map_frame.h"
#include "hdr/weight_window.h"

#include <cmath>
#include <cstring>

namespace
{

// Block length of the measure members' row sums; engine-wide, set by each measure run.
int g_blockLength = 4;

// Selects the threshold formula in readSettings() and the branch taken in runWindow() and
// runPointSpread(). The first four stand for measure types 0 to 3, as measureKind() maps them.
enum class Kind { MeasureMce, MeasureMse, MeasureVar, MeasureRgb, Lin, Lum, PsfLum, PsfRgb };

struct FocusSettings {
    int radius = 1;      // R', the cut radius of the window and measure members
    int plainRadius = 0; // R, the point-spread members' radius
    float gain = 0.0f;   // G
    // Subtracted after the gain, so a mean must exceed threshold / gain before a pixel's weight
    // rises above the minimum.
    float threshold = 0.0f;
};

// Width and height serve only to scale the threshold with the picture size. The pyramid passes the
// full-size dimensions once and uses the result for its smaller levels too, so all levels share
// one threshold and one radius.
FocusSettings readSettings(Kind kind, int width, int height, const MP_Params *params)
{
    FocusSettings s;
    const float reach =
        params->p[0][0] * float(MP_MAX_HDR_KERNELSIZE) * params->previewscalingfactor * params->unit_kernel_multiplier;
    // The range is settled before the conversion to int, because converting a float that does not
    // fit is undefined. A negative or NaN reach fails both comparisons and gives 0.
    s.plainRadius = reach >= float(MP_MAX_KERNEL_HEIGHT) ? MP_MAX_KERNEL_HEIGHT : (reach > 0.0f ? int(reach) : 0);
    s.radius = MP_HDRWeightRadius(params);
    s.gain = MP_Pow(2.0f * params->p[2][0], float(HDR_WEIGHT_POWER));
    const float t = params->p[3][0];
    const float megapixels = float(width) * float(height) / 1000000.0f;
    // Larger pictures show less contrast from pixel to pixel, so their threshold is lowered; up to
    // one megapixel the divisor is 1. Example for mce at 6000 x 4000 with t = 0.5: 24^0.08 is
    // about 1.29, so 0.5 x 0.5 x 0.14 = 0.035 becomes about 0.027.
    const auto perMegapixel = [&](float exponent) { return megapixels > 1.0f ? MP_Pow(megapixels, exponent) : 1.0f; };
    switch (kind) {
    case Kind::MeasureMce:
        s.threshold = t * 0.5f * 0.14f / perMegapixel(0.08f);
        break;
    case Kind::MeasureMse:
        s.threshold = t * 0.5f * 0.27f / perMegapixel(0.08f);
        break;
    case Kind::MeasureVar:
        s.threshold = t * 0.5f * 0.4f / perMegapixel(0.08f);
        break;
    case Kind::MeasureRgb:
        s.threshold = t * 0.5f * 0.72f / perMegapixel(0.08f);
        break;
    case Kind::Lin:
        s.threshold = t * 0.13f;
        break;
    case Kind::Lum:
        s.threshold = t * 0.29f / perMegapixel(0.01f);
        break;
    case Kind::PsfLum:
    case Kind::PsfRgb:
        s.threshold = MP_Pow(t, 1.8f) * 0.13f;
        break;
    }
    return s;
}

// The last step of all the members. With mean 0.1, gain 1 and threshold 0.035 the value is 0.065,
// stored as trunc(0.065 x 65534 + 1) = 4260. The stored weight is at least 1, even where the
// threshold exceeds the mean.
inline uint16_t encode(float mean, const FocusSettings &s)
{
    return MP_EncodeHDRWeight(mean * s.gain - s.threshold);
}

// ---- Pixel measures. Image access with rows and columns clamped to the picture.
struct ClampedImage {
    const uint16_t *pixels;
    int width;
    int height;

    // Needs width and height of at least 1, as std::clamp is undefined for an upper limit below
    // the lower one. The offset is computed in size_t so that the product of row and width does
    // not overflow an int on large pictures.
    const uint16_t *at(int x, int y) const
    {
        return pixels +
               (size_t(std::clamp(y, 0, height - 1)) * size_t(width) + size_t(std::clamp(x, 0, width - 1))) * 3;
    }
};

// Column and row offsets of the pixels above, below, left and right, shared by measure types 1, 2
// and 3.
constexpr int kNeighbours[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// Returns the sharpness of one pixel as a fraction of full scale; a flat area gives 0. At an edge
// a clamped neighbour can be the pixel itself, which adds no difference but still counts in the
// fixed divisor, so border pixels tend to measure slightly lower.
float measureOf(int type, const ClampedImage &image, const MP_HDRLuminance &luminance, int x, int y)
{
    const uint16_t *px = image.at(x, y);
    switch (type) {
    case 0: {
        const int sum = px[0] + px[1] + px[2];
        float cubes = 0.0f;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                const uint16_t *n = image.at(x + dx, y + dy);
                // The channel sum is at most 196605, so the third of it brings e into 0..1.
                const float e = float(std::abs(n[0] + n[1] + n[2] - sum)) / 65535.0f * 0.33333f;
                cubes += e * e * e;
            }
        }
        // Cubing favours a few strong differences over many weak ones. If all eight neighbours
        // differ by 0.25, the mean cube is 0.015625 and the result 0.125: this is a square root,
        // not a cube root, so the result is not the difference itself.
        return std::sqrt(cubes * 0.125f);
    }
    case 1:
    case 2: {
        float total = 0.0f;
        for (const auto &offset : kNeighbours) {
            const uint16_t *n = image.at(x + offset[0], y + offset[1]);
            for (int c = 0; c < 3; ++c) {
                const float d = float(int(n[c]) - int(px[c])) / 65535.0f;
                total += type == 1 ? d * d : std::fabs(d);
            }
        }
        // Twelve is four neighbours times three channels. A single channel of one neighbour
        // differing by full scale gives sqrt(1/12), about 0.289, for type 1 and 1/12, about 0.083,
        // for type 2.
        return type == 1 ? std::sqrt(total / 12.0f) : total / 12.0f;
    }
    default: {
        int values[5] = {luminance(px)};
        int sum = values[0];
        for (int k = 0; k < 4; ++k) {
            values[k + 1] = luminance(image.at(x + kNeighbours[k][0], y + kNeighbours[k][1]));
            sum += values[k + 1];
        }
        // Whole-number division drops the fraction of the mean. Values 100, 0, 0, 0, 0 give mean
        // 20, deviations 80 + 4 x 20 = 160, and so 32 / 65535 as the measure.
        const int mean = sum / 5;
        int deviation = 0;
        for (int v : values)
            deviation += std::abs(v - mean);
        return float(deviation) / 65535.0f / 5.0f;
    }
    }
}

// The per-pixel values of a measure run: the measure and the block sums of each row (the
// sum of the measure over a pixel and the next d - 1 pixels, for x < width - d - 1).
struct MeasurePlanes {
    float *measure;
    float *block;
    int width;
    int height;
    int blockLength;

    float *row(int y) const { return measure + size_t(y) * size_t(width); }
    float *blockRow(int y) const { return block + size_t(y) * size_t(width); }

    // Call it only once the row's measures are complete, since each block reads ahead. Entries
    // from width - blockLength - 1 on are left unwritten and hold old scratch contents, so a
    // reader must keep to the same limit, as directSum() does. A row too short for a block gets
    // none.
    void fillBlocks(int y) const
    {
        const float *m = row(y);
        float *b = blockRow(y);
        for (int x = 0; x < width - blockLength - 1; ++x) {
            float sum = 0.0f;
            for (int k = 0; k < blockLength; ++k)
                sum += m[x + k];
            b[x] = sum;
        }
    }
};

// The half-width of window row ky from the record.
inline int rowHalfWidth(const MP_Params *params, int ky)
{
    // The record's table is centred on index MP_MAX_KERNEL_HEIGHT, so ky may be negative. The
    // clamp keeps a half-width from going below 0, which guarantees that a window row holds at
    // least its centre column.
    return std::clamp<int>(params->lx[MP_MAX_KERNEL_HEIGHT + ky], 0, MP_MAX_KERNEL_HEIGHT);
}

// Pass 2 over a measure plane: the window's sum and pixel count for each pixel of a row,
// carried from pixel to pixel where the window lies inside the picture, else taken in
// blocks. out(x, sum, count) receives each pixel.
struct WindowSums {
    const MeasurePlanes &planes;
    const MP_Params *params;
    int radius;
    int widest; // the widest row half-width of the window

    // Keeps a reference to the planes, which must outlive this object. The widest row is found
    // once here, because row() needs it to tell where no window row touches the left or right
    // edge.
    WindowSums(const MeasurePlanes &p, const MP_Params *record, int r) : planes(p), params(record), radius(r), widest(0)
    {
        for (int ky = -r; ky <= r; ++ky)
            widest = std::max(widest, halfWidth(ky));
    }

    int halfWidth(int ky) const { return rowHalfWidth(params, ky); }

    // Sums the clipped window from scratch, in blocks while a whole block fits and then singly.
    // With w = 20, d = 4 and columns 5 to 14, it takes the blocks at 5 and 9, then columns 13 and
    // 14. The second condition of the loop keeps it off the block entries that fillBlocks() leaves
    // unwritten.
    double directSum(int x, int firstRow, int lastRow, int y) const
    {
        const int w = planes.width, d = planes.blockLength;
        double sum = 0.0;
        for (int r = firstRow; r <= lastRow; ++r) {
            const int half = halfWidth(r - y);
            const int first = std::max(0, x - half), last = std::min(w - 1, x + half);
            const float *m = planes.row(r);
            const float *b = planes.blockRow(r);
            int column = first;
            while (column + d - 1 <= last && column < w - d - 1) {
                sum += b[column];
                column += d;
            }
            for (; column <= last; ++column)
                sum += m[column];
        }
        return sum;
    }

    template <class OutFn> void row(int y, OutFn &&out) const
    {
        const int w = planes.width;
        const int firstRow = std::max(0, y - radius), lastRow = std::min(planes.height - 1, y + radius);
        double sum = 0.0;
        bool carried = false;
        for (int x = 0; x < w; ++x) {
            // Strict on both sides so that the window of x - 1 is unclipped as well; otherwise the
            // carried step would subtract a column that was never added. With w = 20 and widest =
            // 3, pixels 4 to 15 are carried and the others summed directly.
            const bool inside = widest < x && x < w - widest - 1;
            if (inside && carried) {
                // Moving one pixel right, each window row gains its new last column and loses its
                // old first one, so the cost depends on the number of rows and not on their width.
                // The rows are the same for the whole line, so clipping at the top or bottom does
                // not disturb the carry. Double precision keeps the rounding error of the repeated
                // additions and subtractions small.
                for (int r = firstRow; r <= lastRow; ++r) {
                    const int half = halfWidth(r - y);
                    const float *m = planes.row(r);
                    sum += double(m[x + half]) - double(m[x - 1 - half]);
                }
            } else {
                sum = directSum(x, firstRow, lastRow, y);
            }
            carried = true;
            // Counted with the same clipping as the sum, so means near the border cover only real
            // pixels. The pixel's own row always contributes, which keeps the count above zero for
            // the callers' division.
            int count = 0;
            for (int r = firstRow; r <= lastRow; ++r) {
                const int half = halfWidth(r - y);
                count += std::min(w - 1, x + half) - std::max(0, x - half) + 1;
            }
            out(x, sum, count);
        }
    }
};

int threadCount()
{
    return std::max(1, MP_UI_GetThreadCount());
}

// Pass 1 and pass 2 of a measure run over a level image into `target`.
void measureLevel(int type, const uint16_t *image, int width, int height, uint16_t *target, const MP_Params *params,
                  const FocusSettings &s, float *scratch)
{
    const size_t pixels = size_t(width) * size_t(height);
    // Scratch must hold two floats per pixel of this level: measures first, block sums behind
    // them. The layout follows the level's own size, so the pyramid can reuse one full-size
    // scratch for its smaller levels.
    const MeasurePlanes planes{scratch, scratch + pixels, width, height, g_blockLength};
    const ClampedImage clamped{image, width, height};
    const MP_HDRLuminance luminance(params, 16384.0f);
    MP_RunBandPass(height, threadCount(), [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            float *m = planes.row(y);
            for (int x = 0; x < width; ++x)
                m[x] = measureOf(type, clamped, luminance, x, y);
            planes.fillBlocks(y);
        }
    });
    // The second pass starts only after the first has covered the whole picture, because a window
    // reads measure rows that belong to other bands.
    const WindowSums sums(planes, params, s.radius);
    MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            uint16_t *out = target + size_t(y) * size_t(width);
            sums.row(y, [&](int x, double sum, int count) { out[x] = encode(float(sum / double(count)), s); });
        }
    });
}

// The order of the table must agree with the cases of measureOf(), where type 3 is the default
// case. Otherwise a measure would get another one's threshold.
Kind measureKind(int type)
{
    static constexpr Kind kKinds[] = {Kind::MeasureMce, Kind::MeasureMse, Kind::MeasureVar, Kind::MeasureRgb};
    return kKinds[std::clamp(type, 0, 3)];
}

// Larger radii get longer blocks, so that wide window rows need fewer additions. Radius 50 and
// exponent 2 give 8.25, hence 8; radius 20 gives 3.3, which is raised to 4.
void setBlockLength(const FocusSettings &s)
{
    // A kernel shape of exponent 0 (the options' squarest) divides by zero: the blocks are
    // then as long as they can be, held to 65536 before the conversion. A block longer than
    // a row leaves the row to the pixel-by-pixel sums.
    const float length = float(s.radius) * 0.33f / MP_UI_GetKernelExponent();
    // Written as a negated comparison so that a NaN length also ends up as 4.
    g_blockLength = !(length > 4.0f) ? 4 : (length < 65536.0f ? int(length) : 65536);
}

// Eight bytes per pixel: one float for the measure and one for the block sum.
float *measureScratch(int width, int height)
{
    return static_cast<float *>(MP_GetScratchBuffer(uint64_t(width) * uint64_t(height) * 8));
}

// The window members over the luminance plane.
int32_t runWindow(Kind kind, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                  const MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const FocusSettings s = readSettings(kind, width, height, params);
    const size_t pixels = size_t(width) * size_t(height);
    const MP_HDRLuminance luminance(params, 16384.0f);
    if (kind == Kind::Lin) {
        // The luminances as a measure plane: the window sums are carried like the measures'.
        float *scratch = measureScratch(width, height);
        if (!scratch)
            return MP_OUTOFMEMORY;
        setBlockLength(s);
        const MeasurePlanes planes{scratch, scratch + pixels, width, height, g_blockLength};
        MP_RunBandPass(height, threadCount(), [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                float *m = planes.row(y);
                const uint16_t *px = source + size_t(y) * size_t(width) * 3;
                for (int x = 0; x < width; ++x, px += 3)
                    m[x] = float(luminance(px));
                planes.fillBlocks(y);
            }
        });
        const WindowSums sums(planes, params, s.radius);
        MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                uint16_t *out = destination + size_t(y) * size_t(width);
                const float *centre = planes.row(y);
                sums.row(y, [&](int x, double sum, int count) {
                    // The distance of the centre from the window's mean, multiplied by the count
                    // until the division below. Five pixels summing to 150000 around a centre of
                    // 40000 give |200000 - 150000| / 5 = 10000, about 0.153 of full scale.
                    const double spread = std::fabs(double(count) * double(centre[x]) - sum);
                    out[x] = encode(float(spread / double(count) / 65535.0), s);
                });
            }
        });
        MP_ReportOperatorDone();
        return MP_SUCCESS;
    }
    auto *plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 2));
    if (!plane)
        return MP_OUTOFMEMORY;
    MP_RunBandPass(height, threadCount(), [&](int firstRow, int endRow) {
        for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i)
            plane[i] = uint16_t(luminance(source + i * 3));
    });
    // The differences are taken to the centre, which changes with every pixel, so no sum can be
    // carried along the row as for lin. Each pixel visits its whole window, and the time grows
    // with the window's area.
    MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const int top = std::max(0, y - s.radius), bottom = std::min(height - 1, y + s.radius);
            for (int x = 0; x < width; ++x) {
                const int centre = plane[size_t(y) * size_t(width) + size_t(x)];
                // 64 bits are needed: 32769 differences of 65535 already exceed a 32-bit int, and
                // a large window holds more pixels than that.
                int64_t sum = 0;
                int count = 0;
                for (int r = top; r <= bottom; ++r) {
                    const int half = rowHalfWidth(params, r - y);
                    const int first = std::max(0, x - half), last = std::min(width - 1, x + half);
                    const uint16_t *row = plane + size_t(r) * size_t(width);
                    for (int c = first; c <= last; ++c)
                        sum += std::abs(centre - int(row[c]));
                    count += last - first + 1;
                }
                destination[size_t(y) * size_t(width) + size_t(x)] =
                    encode(float(double(sum) / double(count) / 65535.0), s);
            }
        }
    });
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}

// The point-spread members.
int32_t runPointSpread(Kind kind, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                       const MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const FocusSettings s = readSettings(kind, width, height, params);
    const bool byLuminance = kind == Kind::PsfLum;
    const size_t pixels = size_t(width) * size_t(height);
    uint16_t *plane = nullptr;
    if (byLuminance) {
        plane = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(pixels) * 2));
        if (!plane)
            return MP_OUTOFMEMORY;
    }
    const float power = byLuminance ? 1.5f : 1.25f;
    // The power is tabulated once per run for each possible difference, which saves a power call
    // for every sampled pair. The table is an engine-wide buffer, and its contents depend on the
    // exponent, so it is refilled on each run before the row pass reads it.
    float *differencePower = MP_HDRCentredTableA;
    MP_RunHDRTablePass([&](int first, int end) {
        MP_FillCentredEntries(differencePower, first, end, [&](int d) { return MP_Pow(MP_HDRTableValue(d), power); });
    });
    if (byLuminance) {
        const MP_HDRLuminance luminance(params, 16384.0f);
        MP_RunBandPass(height, threadCount(), [&](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i)
                plane[i] = uint16_t(luminance(source + i * 3));
        });
    }
    const int g = std::max(1, s.plainRadius);
    // The step grows more slowly than the radius, which limits the samples per pixel. A radius of
    // 20 gives 20^0.4 = 3.3, so step 3 and offsets -20, -17 .. 19: 14 per axis, or 14 x 14 x 8 =
    // 1568 pairs away from the edges. The grid starts at -g and need not meet 0 or +g.
    const int h = std::max(1, int(MP_Pow(float(g), 0.4f)));
    // Points at the entry for difference 0, so that signed differences from -65535 to 65535 index
    // the table directly.
    const float *table = differencePower + MP_HDR_CENTRE;
    MP_RunRowPasses(height, 0, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            for (int x = 0; x < width; ++x) {
                float sum = 0.0f;
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0)
                            continue;
                        for (int wy = -g; wy <= g; wy += h) {
                            const int sy = y + wy, ty = sy + dy;
                            // Pairs with either end outside the picture are dropped rather than
                            // clamped, and are not counted.
                            if (sy < 0 || sy >= height || ty < 0 || ty >= height)
                                continue;
                            for (int wx = -g; wx <= g; wx += h) {
                                const int sx = x + wx, tx = sx + dx;
                                if (sx < 0 || sx >= width || tx < 0 || tx >= width)
                                    continue;
                                const size_t a = size_t(sy) * size_t(width) + size_t(sx);
                                const size_t b = size_t(ty) * size_t(width) + size_t(tx);
                                if (byLuminance) {
                                    sum += table[int(plane[a]) - int(plane[b])];
                                    ++count;
                                } else {
                                    const uint16_t *pa = source + a * 3, *pb = source + b * 3;
                                    sum += table[int(pa[0]) - int(pb[0])] + table[int(pa[1]) - int(pb[1])] +
                                           table[int(pa[2]) - int(pb[2])];
                                    // Three differences were added for this pair, so the mean
                                    // stays per channel and comparable to full scale.
                                    count += 3;
                                }
                            }
                        }
                    }
                }
                // A picture of a single pixel has no pairs at all; the divisor of at least 1 then
                // gives a mean of 0 instead of 0 / 0.
                destination[size_t(y) * size_t(width) + size_t(x)] = encode(sum / float(std::max(1, count)), s);
            }
        }
    });
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}

} // namespace

int32_t MP_CalcFocusStackMeasure(int type, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                                 const MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const FocusSettings s = readSettings(measureKind(type), width, height, params);
    setBlockLength(s);
    float *scratch = measureScratch(width, height);
    if (!scratch)
        return MP_OUTOFMEMORY;
    measureLevel(type, source, width, height, destination, params, s, scratch);
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}

// Runs the measure at each scale with the same radius in pixels, so at a quarter of the size the
// window covers about four times the width in the original. Each level is encoded, and thus
// limited, before the levels are averaged.
int32_t MP_CalcFocusStackPyramid(int type, int32_t width, int32_t height, const uint16_t *source, uint16_t *destination,
                                 const MP_Params *params)
{
    if (!params)
        return MP_ZEROPOINTER;
    if (width < 1 || height < 1)
        return MP_SUCCESS;
    const FocusSettings s = readSettings(measureKind(type), width, height, params);
    setBlockLength(s);
    const size_t pixels = size_t(width) * size_t(height);
    // The level image (RGB16) and then the level plane.
    MP_WorkBuffer level = MP_GetWorkBuffer<uint16_t>(pixels * 4);
    // 32 bits per pixel, because three weights can add up to 196605.
    MP_WorkBuffer accumulator = MP_GetWorkBuffer<uint32_t>(pixels);
    float *scratch = measureScratch(width, height);
    if (!level || !accumulator || !scratch)
        return MP_OUTOFMEMORY;
    uint16_t *levelImage = level.as<uint16_t>();
    // The first three quarters of the buffer are for the level image, the last for the full-size
    // plane. At half scale, image and map together take at most as many entries as the picture has
    // pixels, so they stay clear of the plane.
    uint16_t *levelPlane = levelImage + pixels * 3;
    uint32_t *acc = accumulator.as<uint32_t>();
    std::memset(acc, 0, pixels * sizeof(uint32_t));
    // The full-size map is written to the destination at the end only, so that nothing is
    // written when memory fails; meanwhile the level plane holds each map at full size.
    uint32_t levels = 0;
    const float fw = float(width), fh = float(height);
    for (const float scale : {1.0f, 0.5f, 0.25f}) {
        // Truncation can leave a level without pixels: a picture 3 wide is 1 wide at half scale
        // and 0 at a quarter, so only two levels count.
        const int lw = int(fw * scale), lh = int(fh * scale);
        if (lw < 1 || lh < 1)
            continue;
        const uint16_t *image = source;
        uint16_t *map = levelPlane;
        if (scale != 1.0f) {
            MP_MT_ResampleRGB16(float(lw), float(lh), float(lw), fw, fh, 0.0f, 0.0f, fw, fh, source, levelImage);
            image = levelImage;
            // The level's map goes behind the level image, then is scaled up into the plane.
            map = levelImage + size_t(lw) * size_t(lh) * 3;
        }
        measureLevel(type, image, lw, lh, map, params, s, scratch);
        // Scaled back to full size so that the levels can be added pixel by pixel. The full-scale
        // level was written into the plane directly.
        if (scale != 1.0f)
            MP_MT_ResampleMono16(fw, fh, fw, float(lw), float(lh), 0.0f, 0.0f, float(lw), float(lh), map, levelPlane);
        MP_RunBandPass(height, threadCount(), [&](int firstRow, int endRow) {
            for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i)
                acc[i] += levelPlane[i];
        });
        ++levels;
    }
    MP_RunBandPass(height, threadCount(), [&](int firstRow, int endRow) {
        // The full-scale level always has pixels here, so levels is at least 1. The division drops
        // the fraction: 1000, 3000 and 5001 give 3000.
        for (size_t i = size_t(firstRow) * size_t(width); i < size_t(endRow) * size_t(width); ++i)
            destination[i] = uint16_t(acc[i] / levels);
    });
    MP_ReportOperatorDone();
    return MP_SUCCESS;
}

// Gives each kernel the common signature, with the two integer arguments left unnamed and unread,
// and binds it to one engine and one measure type.
#define MEASURE_ENTRY(name, engine, type)                                                                              \
    int32_t name(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t, int32_t,             \
                 MP_Params *params)                                                                                    \
    {                                                                                                                  \
        return engine(type, width, height, source, destination, params);                                               \
    }
MEASURE_ENTRY(MP_calcPixelHDRfocusstackmce, MP_CalcFocusStackMeasure, 0)
MEASURE_ENTRY(MP_calcPixelHDRfocusstackmse, MP_CalcFocusStackMeasure, 1)
MEASURE_ENTRY(MP_calcPixelHDRfocusstackvar, MP_CalcFocusStackMeasure, 2)
MEASURE_ENTRY(MP_calcPixelHDRfocusstackrgb, MP_CalcFocusStackMeasure, 3)
MEASURE_ENTRY(MP_calcPixelHDRfocusstackpyramidmce, MP_CalcFocusStackPyramid, 0)
MEASURE_ENTRY(MP_calcPixelHDRfocusstackpyramidmse, MP_CalcFocusStackPyramid, 1)
MEASURE_ENTRY(MP_calcPixelHDRfocusstackpyramidvar, MP_CalcFocusStackPyramid, 2)
MEASURE_ENTRY(MP_calcPixelHDRfocusstackpyramidrgb, MP_CalcFocusStackPyramid, 3)
#undef MEASURE_ENTRY

int32_t MP_calcPixelHDRfocusstacklin(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    return runWindow(Kind::Lin, width, height, source, destination, params);
}

int32_t MP_calcPixelHDRfocusstacklum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                     int32_t, MP_Params *params)
{
    return runWindow(Kind::Lum, width, height, source, destination, params);
}

int32_t MP_calcPixelHDRfocusstackpsflum(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                        int32_t, MP_Params *params)
{
    return runPointSpread(Kind::PsfLum, width, height, source, destination, params);
}

// Works straight from the source channels without a luminance plane, so unlike the luminance
// variant it requests no scratch buffer.
int32_t MP_calcPixelHDRfocusstackpsfrgb(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                        int32_t, MP_Params *params)
{
    return runPointSpread(Kind::PsfRgb, width, height, source, destination, params);
}
