/*
 * Counts samples into bins, smooths the counts and paints them as areas, bars and outlines. For
 * the image histogram, MP_UI_CalcHistogramCurves fills four curves in one buffer, and
 * MP_UI_RenderHistogram scales them to the picture and draws them column by column. The
 * focus-peaking histogram instead bins the largest neighbour difference of a grey plane held in
 * the scratch buffer, at full 16-bit resolution, and gathers the bins into columns afterwards. In
 * both pictures the scale ignores the extremes, so a spike there may run off the top, and the grid
 * is drawn last to stay visible.
 */
#include "views/histogram_rendering.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/types.h"
#include "views/focus_peaking.h"
#include "views/focus_peaking_contrast.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr uint32_t kBackground = 0xFF202020u;
constexpr uint32_t kHistogramRenderingGrid = 0xFF606060u;

// The order is shared: it gives each curve's place in the curves buffer, matches the channel order
// of a pixel for the first three, and indexes the switch and outline colour tables.
enum Curve { Red, Green, Blue, Luminance, CurveCount };

// Dotted lines: every second pixel of the rows, every second row of the columns, at
// fifths (rows counted up from the bottom) and on the outer frame.
void drawGrid(uint32_t *dst, int rowLength, int width, int height, bool fifths, bool frame)
{
    const auto row = [&](int y) {
        for (int x = 0; x < width; x += 2)
            dst[size_t(y) * size_t(rowLength) + size_t(x)] = kHistogramRenderingGrid;
    };
    const auto column = [&](int x) {
        for (int y = 0; y < height; y += 2)
            dst[size_t(y) * size_t(rowLength) + size_t(x)] = kHistogramRenderingGrid;
    };
    if (fifths) {
        // The step of at least 1 keeps the loop moving when the picture is smaller than 5 pixels.
        // At height 100 the rows are 99, 79, 59, 39 and 19.
        for (int y = height - 1; y >= 0; y -= std::max(1, height / 5))
            row(y);
        for (int x = 0; x < width; x += std::max(1, width / 5))
            column(x);
    }
    if (frame) {
        row(0);
        row(height - 1);
        column(0);
        column(width - 1);
    }
}

} // namespace

int MP_UI_DrawLineARGB32(uint32_t *dst, int rowLength, int width, int height, float x0, float y0, float x1, float y1,
                         int red, int green, int blue)
{
    if (!dst)
        return MP_ZEROPOINTER;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    float length = std::sqrt(dx * dx + dy * dy);
    // Identical end points would divide by 0 below; the negated test also catches a NaN length.
    if (!(length > 0.0f))
        length = 1.0f;
    const uint32_t colour = 0xFF000000u | uint32_t(red & 255) << 16 | uint32_t(green & 255) << 8 | uint32_t(blue & 255);
    // Steps are one pixel long and sampled at their middles. From (10, 50) to (11, 47) the length
    // is 3.16, so three pixels are set: (10, 49), (10, 48) and (10, 47). A line shorter than 1
    // draws nothing, and the cap by height still covers a segment between neighbouring columns.
    const int steps = std::min(int(length), height);
    for (int k = 0; k < steps; ++k) {
        const float t = float(k) + 0.5f;
        const int x = int(x0 + t * dx / length);
        const int y = int(y0 + t * dy / length);
        if (x >= 0 && x < width && y >= 0 && y < height)
            dst[size_t(y) * size_t(rowLength) + size_t(x)] = colour;
    }
    return MP_SUCCESS;
}

int MP_UI_CalcHistogramCurves(const uint16_t *src, int srcWidth, int srcHeight, int width, int cumulative,
                              int64_t *curves)
{
    // The caller provides room for 4 x (width + 1) counts. Neither the pointers nor the sizes are
    // checked here.
    const size_t bins = size_t(width) + 1;
    std::fill_n(curves, CurveCount * bins, int64_t(0));
    std::unique_ptr<int64_t[]> smoothed(new (std::nothrow) int64_t[bins]);
    if (!smoothed)
        return -1;
    int64_t *curve[CurveCount];
    for (int c = 0; c < CurveCount; ++c)
        curve[c] = curves + size_t(c) * bins;

    float wr, wg, wb;
    MP_UI_GetLuminanceWeights(&wr, &wg, &wb);
    // A 600-row image is read at every 4th row, a 3000-row one at every 20th, so the work for
    // large images stays roughly constant.
    const int rowStep = std::max(4, srcHeight / 150);
    const int columnStep = std::max(4, srcWidth / 150);
    const bool integerBins = width < 16384;
    // Weights in 1/256 units, truncated, so the integer luminance can come out slightly below the
    // float one.
    const int64_t ir = int64_t(256.0f * wr), ig = int64_t(256.0f * wg), ib = int64_t(256.0f * wb);
    const auto binOf = [&](float v) {
        // At width 256 the value 32768 goes to bin 128 and 65535 to bin 255, so channel samples
        // leave the extra last bin empty. Luminance depends on the weights as well, hence its own
        // limit below.
        return integerBins ? size_t((int64_t(width) * int64_t(v)) >> 16) : size_t(float(width) * v / 65536.0f);
    };
    for (int y = 0; y < srcHeight; y += rowStep) {
        const uint16_t *row = src + size_t(y) * size_t(srcWidth) * 3;
        for (int x = 0; x < srcWidth; x += columnStep) {
            const uint16_t *px = row + size_t(x) * 3;
            for (int c = 0; c < 3; ++c)
                ++curve[c][binOf(float(px[c]))];
            const float luminance = integerBins ? float((ir * px[0] + ig * px[1] + ib * px[2]) >> 8)
                                                : wr * float(px[0]) + wg * float(px[1]) + wb * float(px[2]);
            ++curve[Luminance][std::min(binOf(luminance), bins - 1)];
        }
    }

    int radius = 0;
    if (width >= 50) {
        radius = std::max(1, width / 150);
        for (int64_t *values : curve) {
            for (int i = 0; i < int(bins); ++i) {
                int64_t sum = 0;
                // The factor 64 keeps fractions that the integer division would lose: counts 1, 0,
                // 0 with radius 1 give 64 / 3 = 21 instead of 0. Bins beyond the ends repeat the
                // end bin. Results go to a separate array because later bins still need the
                // unsmoothed neighbours.
                for (int j = i - radius; j <= i + radius; ++j)
                    sum += 64 * values[std::clamp(j, 0, int(bins) - 1)];
                smoothed[size_t(i)] = sum / (2 * radius + 1);
            }
            std::copy_n(smoothed.get(), bins, values);
        }
    }
    // Summing comes after smoothing, so the running sums add up smoothed, already enlarged counts.
    if (cumulative) {
        for (int64_t *values : curve)
            for (size_t i = 1; i < bins; ++i)
                values[i] += values[i - 1];
    }
    return radius;
}

int MP_UI_RenderHistogram(const uint16_t *src, uint32_t *dst, int dstRowLength, int srcWidth, int srcHeight, int width,
                          int height, int showLuminance, int showRed, int showGreen, int showBlue, int cumulative,
                          int fullGrid)
{
    if (width <= 0 || height <= 0)
        return dst && src ? MP_SUCCESS : MP_ZEROPOINTER;
    // Drawn before the source check and the allocation, so those failures still leave an empty
    // histogram with its grid.
    if (dst) {
        for (int y = 0; y < height; ++y)
            std::fill_n(dst + size_t(y) * size_t(dstRowLength), width, kBackground);
        drawGrid(dst, dstRowLength, width, height, fullGrid != 0, true);
    }
    if (!src || !dst)
        return MP_ZEROPOINTER;

    const size_t bins = size_t(width) + 1;
    std::unique_ptr<int64_t[]> counts(new (std::nothrow) int64_t[CurveCount * bins]);
    if (!counts)
        return MP_OUTOFMEMORY;
    const int radius = MP_UI_CalcHistogramCurves(src, srcWidth, srcHeight, width, cumulative, counts.get());
    if (radius < 0)
        return MP_OUTOFMEMORY;
    int64_t *curve[CurveCount];
    for (int c = 0; c < CurveCount; ++c)
        curve[c] = counts.get() + size_t(c) * bins;

    const bool shown[CurveCount] = {showRed != 0, showGreen != 0, showBlue != 0, showLuminance != 0};
    float scale = 1.0f;
    // Smoothing spreads the first bin over bins 0..radius and bin width - 1 down to width - 1 -
    // radius. Leaving these out keeps clipped blacks and whites from flattening the rest: at width
    // 300 the radius is 2 and bins 3..296 set the scale. Starting at 1, the scale cannot be 0.
    const int firstScaled = radius + 1;
    const int lastScaled = std::max(firstScaled, width - radius - 2);
    for (int c = 0; c < CurveCount; ++c)
        for (int i = firstScaled; shown[c] && i <= lastScaled && i < int(bins); ++i)
            scale = std::max(scale, float(curve[c][i]));

    for (int i = 0; i < width; ++i) {
        int top[CurveCount];
        // A hidden curve gets top = height, which covers no row. A bin above the scale gives a
        // negative top, limited to 0 further down.
        for (int c = 0; c < CurveCount; ++c)
            top[c] = shown[c] ? height - int(float(curve[c][i]) / scale * float(height)) : height;
        const int shade = int(float(i) / float(width) * 255.0f);
        const int floor = std::max(0, top[Luminance]);
        const int highest = std::max(0, std::min({top[Red], top[Green], top[Blue], top[Luminance]}));
        // Above the luminance area each channel whose curve reaches this row is brightened by the
        // column's shade. With shade 127, red alone turns the background's 32, 32, 32 into 159,
        // 32, 32. With luminance hidden, floor is height and the tint runs to the bottom.
        for (int y = highest; y < floor; ++y) {
            uint32_t &px = dst[size_t(y) * size_t(dstRowLength) + size_t(i)];
            int channel[3] = {int(px >> 16 & 255), int(px >> 8 & 255), int(px & 255)};
            for (int c = 0; c < 3; ++c)
                if (top[c] <= y)
                    channel[c] = std::min(255, channel[c] + shade);
            px = 0xFF000000u | uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | uint32_t(channel[2]);
        }
        const uint32_t grey = 0xFF000000u | uint32_t(shade) * 0x010101u;
        for (int y = floor; y < height; ++y)
            dst[size_t(y) * size_t(dstRowLength) + size_t(i)] = grey;
    }

    static constexpr int kOutline[CurveCount][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const auto outlineY = [&](int64_t value) {
        // The 0.9 moves the line just inside the filled area: at height 100 a half-scale value
        // fills from row 50 and is outlined at row 51. A zero value yields y = height, outside the
        // picture, so empty stretches show no line.
        return float(height - int(float(value) / scale * float(height) - 0.9f));
    };
    for (int i = 0; i + 1 < width; ++i)
        for (int c = 0; c < CurveCount; ++c)
            if (shown[c])
                MP_UI_DrawLineARGB32(dst, dstRowLength, width, height, float(i), outlineY(curve[c][i]), float(i + 1),
                                     outlineY(curve[c][i + 1]), kOutline[c][0], kOutline[c][1], kOutline[c][2]);
    // Repeated because the areas and outlines have painted over the first grid.
    drawGrid(dst, dstRowLength, width, height, fullGrid != 0, true);
    return MP_SUCCESS;
}

namespace
{

// One pixel in every step x step block is sampled: more sparsely the larger the image.
int focusSamplingStep(int64_t pixels)
{
    // Each limit is 2000000 x (step + 1)^2, so every step above 1 still leaves more than about 2
    // million samples. An image of 6000 x 4000 takes step 3; beyond the last limit the step is 10.
    static constexpr int64_t kLimits[] = {8000000,  18000000,  32000000,  50000000, 72000000,
                                          98000000, 128000000, 162000000, 200000000};
    int step = 1;
    for (int64_t limit : kLimits) {
        if (pixels <= limit)
            return step;
        ++step;
    }
    return step;
}

} // namespace

int MP_UI_RenderFocusPeakingHistogram(uint32_t *dst, int width, int height, int dstRowLength, const uint16_t *image,
                                      int imageWidth, int imageHeight, int red, int green, int blue, int threshold)
{
    if (!dst || !image || width <= 0 || height <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return 0;
    auto *grey = static_cast<uint16_t *>(MP_GetScratchBuffer(uint64_t(imageWidth) * uint64_t(imageHeight) * 2));
    if (!grey)
        return 0;
    MP_MT_RGB16ToGrey16(imageWidth, imageHeight, image, grey);

    constexpr int kBins = 65536;
    std::vector<int64_t> bins(kBins, 0), smoothed(kBins);
    const int step = focusSamplingStep(int64_t(imageWidth) * imageHeight);
    // Starting at 1 and stopping before the last row and column means all eight neighbours are
    // real pixels. An image under 3 pixels in either direction yields no samples and empty bars.
    for (int y = 1; y < imageHeight - 1; y += step)
        for (int x = 1; x < imageWidth - 1; x += step)
            ++bins[size_t(NeighbourContrast(grey, imageWidth, imageHeight, x, y).largest)];

    // Four running box filters; the running sum enters and leaves one bin per step.
    const int radius = std::max(1, kBins / width);
    for (int pass = 0; pass < 4; ++pass) {
        int64_t sum = 0;
        for (int j = -radius; j <= radius; ++j)
            sum += bins[size_t(std::clamp(j, 0, kBins - 1))];
        for (int i = 0; i < kBins; ++i) {
            smoothed[size_t(i)] = sum / (2 * radius + 1);
            sum += bins[size_t(std::min(i + radius + 1, kBins - 1))] - bins[size_t(std::max(i - radius, 0))];
        }
        bins.swap(smoothed);
    }

    std::vector<int64_t> columnSums(size_t(width), 0);
    for (int i = 0; i < width; ++i) {
        // Consecutive columns share their boundary, so no bin is counted twice or missed. At width
        // 100, column 0 takes bins 0..654 and column 1 takes 655..1309. The product needs 64 bits
        // for wide pictures.
        const int first = std::clamp(int(int64_t(i) * kBins / width), 0, kBins);
        const int end = std::clamp(int(int64_t(i + 1) * kBins / width), 0, kBins);
        for (int b = first; b < end; ++b)
            columnSums[size_t(i)] += bins[size_t(b)];
    }
    int64_t scale = 1;
    // The outer columns are left out, as flat image areas pile up in column 0; their bars may
    // exceed the picture and are cut at row 0.
    for (int i = 1; i < width - 1; ++i)
        scale = std::max(scale, columnSums[size_t(i)]);
    const auto barHeight = [&](int i) {
        // The power lifts small counts: a column at 1/1000 of the scale still gets about 10 of 100
        // rows.
        return int(std::pow(float(columnSums[size_t(i)]) / float(scale), 0.33f) * float(height));
    };

    for (int y = 0; y < height; ++y)
        std::fill_n(dst + size_t(y) * size_t(dstRowLength), width, kBackground);
    // Threshold 32768 at width 200 gives column 100; 65535 gives width, which leaves no bar
    // tinted.
    const int thresholdColumn = int(int64_t(threshold) * width / 65535);
    for (int i = 0; i < width; ++i) {
        // The grey runs from 64 to at most 254. Column 100 of 200 has 159, and a tint of 255, 0, 0
        // averages with it to 207, 79, 79.
        const int g = 3 * (i * 255 / width) / 4 + 64;
        const uint32_t colour = i < thresholdColumn ? 0xFF000000u | uint32_t(g) * 0x010101u
                                                    : 0xFF000000u | uint32_t((red + g) / 2) << 16 |
                                                          uint32_t((green + g) / 2) << 8 | uint32_t((blue + g) / 2);
        for (int y = std::max(0, height - barHeight(i)); y < height; ++y)
            dst[size_t(y) * size_t(dstRowLength) + size_t(i)] = colour;
    }
    // The segments join columns 1 to width - 2, the same ones that set the scale. Their colours
    // are averaged towards white so that the outline stands out from its bar.
    for (int i = 2; i <= width - 2; ++i) {
        const bool tinted = i >= thresholdColumn;
        const int g = ((i * 255 / width) * 3 / 4 + 256) / 2;
        MP_UI_DrawLineARGB32(dst, dstRowLength, width, height, float(i - 1), float(height - barHeight(i - 1)), float(i),
                             float(height - barHeight(i)), tinted ? (red + 255) / 2 : g, tinted ? (green + 255) / 2 : g,
                             tinted ? (blue + 255) / 2 : g);
    }
    drawGrid(dst, dstRowLength, width, height, true, false);
    return 1;
}
