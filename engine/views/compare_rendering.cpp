/*
 * Paints the split before/after picture, the luminance bar and the magnifier straight into
 * caller-owned ARGB buffers. The split picture prepares two lookup tables, the split column of
 * each row and the mark of each 16-bit level, and then lets row bands read them while they sample
 * the images. The bar uses the same marking function with 8-bit levels and its own rules. The
 * magnifier works on the calling thread in layers, and the order matters because its frame and
 * centre line are computed from the pixels already there.
 */
#include "views/compare_rendering.h"

#include "core/engine_state.h"
#include "core/task_queue.h"
#include "core/types.h"
#include "views/letterbox.h"
#include "views/preview_rendering.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{

constexpr int kLevels = 65536;
// Half-width of the marked band around a threshold.
constexpr float kBand = 1.0f / 22.0f;

// Channels must already be in 0..255; a larger value would spill into the neighbouring channel.
uint32_t compareRenderingOpaque(int red, int green, int blue)
{
    return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

int channelOf(int colour, int shift)
{
    return colour >> shift & 255;
}

// Marks the levels 0..count-1 that lumMode selects; `scale` is the top level (65535 for
// the picture, 255 for the bar). The bar's rules differ at the lower threshold: mode 2
// leaves it unmarked and mode 3 marks only the levels below it.
void fillMarks(int *marks, int count, float scale, float lo, float hi, int lumMode, bool barRules)
{
    // Thresholds become whole levels by truncation. For lo = 0.5 at scale 65535 the band limits
    // are 29788 and 35746; both comparisons in mode 1 are strict, so levels 29789..35745 are
    // marked.
    const int lowBandFirst = int((lo - kBand) * scale), lowBandEnd = int((lo + kBand) * scale);
    const int highBandFirst = int((hi - kBand) * scale), highBandEnd = int((hi + kBand) * scale);
    const int low = int(lo * scale), high = int(hi * scale);
    for (int i = 0; i < count; ++i) {
        bool marked = false;
        switch (lumMode) {
        case 1:
            marked = (lowBandFirst < i && i < lowBandEnd) || (highBandFirst < i && i < highBandEnd);
            break;
        case 2:
            marked = barRules ? (low < i && i <= high) : (low <= i && i <= high);
            break;
        case 3:
            marked = barRules ? (i < low || i >= high) : (i <= low || i >= high);
            break;
        default:
            break;
        }
        marks[i] = marked ? 1 : 0;
    }
}

// Read-only input shared by the bands. The pointers are borrowed from the caller's frame, and the
// inherited width and height hold the size of the source images, not of the label.
struct CompareJob : MP_JobBlock {
    uint32_t *dst = nullptr;
    int labelWidth = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    const int *splitColumns = nullptr; // per label row from top
    const int *marks = nullptr;
    const int32_t *gamma = nullptr;
    const uint16_t *image[2] = {};
    bool gammaOn[2] = {};
    bool colour = true;
};

// Whether a tone is marked depends on the stored image value, before the display gamma, so
// switching the gamma does not move the marking.
inline uint32_t comparePixel(const CompareJob &job, const uint16_t *px, bool gammaOn, int x, int y)
{
    int c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = gammaOn ? job.gamma[px[k]] >> 8 : px[k] >> 8;
    // Two crossing diagonals that repeat every 4 pixels: even rows hit two columns in four, odd
    // rows one, so 6 of 16 pixels can be inverted.
    const bool hatch = (x & 3) == (y & 3) || ((x + y) & 3) == 2;
    // Luminance is (R + 2G + B) / 4. Its largest value is 262140 >> 2 = 65535, the last index of
    // the table.
    if (hatch && job.marks[(int(px[2]) + 2 * int(px[1]) + int(px[0])) >> 2])
        for (int &v : c)
            v = 255 - v;
    if (job.colour)
        return compareRenderingOpaque(c[0], c[1], c[2]);
    // Averaged after the inversion, so marked tones stay visible in the grey picture.
    const int grey = (c[0] + c[1] + c[2]) / 3;
    return compareRenderingOpaque(grey, grey, grey);
}

void compareRows(TaskFuncParams task)
{
    const auto &job = *static_cast<const CompareJob *>(task.job);
    const float rows = float(job.bottom - job.top);
    // Source pixels per label column; job.width is the image width.
    const float columnScale = float(job.width) / float(job.right - job.left);
    for (int y = job.top + task.firstRow; y < job.top + task.endRow; ++y) {
        // Single-precision sampling can land on the end of a large image; it never reads past it.
        const int sourceRow = std::min(int(float(y - job.top) / rows * float(job.height)), job.height - 1);
        // A slanted line can run past the sides of the fitted image, so its column is limited
        // here.
        const int split = std::clamp(job.splitColumns[y - job.top], job.left, job.right - 1);
        uint32_t *out = job.dst + size_t(y) * size_t(job.labelWidth);
        for (int x = job.left; x < job.right; ++x) {
            const int side = x < split ? 0 : 1;
            const int sourceColumn = std::min(int(float(x - job.left) * columnScale), job.width - 1);
            const uint16_t *px = job.image[side] + (size_t(sourceRow) * size_t(job.width) + size_t(sourceColumn)) * 3;
            out[x] = comparePixel(job, px, job.gammaOn[side], x, y);
        }
    }
}

// The first column of image 2 on each row top..bottom-1 of the fitted image.
void fillSplitColumns(int *columns, int left, int top, int right, int bottom, float x0, float y0, float x1, float y1)
{
    // Distances between the first and last pixel, so fraction 1 lands on the last row or column.
    const float h = float(bottom - top - 1);
    const float w = float(right - left - 1);
    const int rows = bottom - top;
    // A nearly level line splits by rows: those above it get the right edge as split, the others
    // the left edge. With h = 100 and y0 = 0.5, rows 0..49 belong to the first image.
    if (std::fabs(y1 - y0) <= 0.01f) {
        const int firstOfImage2 = int(h * y0);
        for (int r = 0; r < rows; ++r)
            columns[r] = r < firstOfImage2 ? right : left;
    } else if (std::fabs(x1 - x0) <= 0.01f) {
        std::fill_n(columns, rows, left + int(w * x0));
    } else {
        const float m = float(left + int(w * x0));
        const float n = float(left + int(w * x1));
        // Rows between the line's ends, used as the interpolation length. It needs y0 <= y1, which
        // the caller ensures by swapping the ends. Ends that fall on the same or neighbouring rows
        // give 0 or less, hence the guard against dividing by zero.
        const int d = int(h * y1) - int(h * y0) - 1;
        const float o = d > 0 ? 1.0f / float(d) : 1.0f;
        // Starts negative so that t is 0 on the row of the upper end; rows above and below the
        // ends continue the same slope. With m = 50, n = 150 and d = 99, starting at row 0, row 50
        // gets column 100.
        int l = -int(h * y0);
        for (int r = 0; r < rows; ++r, ++l) {
            const float t = float(l) * o;
            columns[r] = int((1.0f - t) * m + t * n);
        }
    }
}

} // namespace

int MP_UI_RenderCompareLabel(int labelWidth, int labelHeight, uint32_t *dst, int imageWidth, int imageHeight,
                             const uint16_t *imageA, const uint16_t *imageB, int gammaA, int gammaB, float x0, float y0,
                             float x1, float y1, int swapSides, float lumLow, float lumHigh, int lumMode, int colour)
{
    if (!dst || !imageA || !imageB)
        return 0;
    if (y0 > y1) {
        // The ends are swapped as pairs, which leaves the line itself unchanged.
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int left, top, right, bottom;
    MP_UI_CalcLabelImageRectPixels(labelWidth, labelHeight, imageWidth, imageHeight, &left, &top, &right, &bottom);
    const uint32_t background = 0xFF000000u | uint32_t(MP_UI_GetBackgroundColor());
    // Only the border is filled here; the bands write the pixels inside the fitted rectangle.
    for (int y = 0; y < labelHeight; ++y) {
        uint32_t *row = dst + size_t(y) * size_t(labelWidth);
        const bool inside = y >= top && y < bottom;
        for (int x = 0; x < labelWidth; ++x)
            if (!inside || x < left || x >= right)
                row[x] = background;
    }
    // No room for the image still counts as success, with the background painted.
    if (right <= left || bottom <= top)
        return 1;

    std::unique_ptr<int[]> splitColumns(new (std::nothrow) int[size_t(bottom - top)]);
    if (!splitColumns)
        return 0;
    fillSplitColumns(splitColumns.get(), left, top, right, bottom, x0, y0, x1, y1);
    std::vector<int> marks(kLevels);
    fillMarks(marks.data(), kLevels, 65535.0f, lumLow, lumHigh, lumMode, false);

    CompareJob job;
    job.width = imageWidth;
    job.height = imageHeight;
    job.dst = dst;
    job.labelWidth = labelWidth;
    job.left = left;
    job.top = top;
    job.right = right;
    job.bottom = bottom;
    job.splitColumns = splitColumns.get();
    job.marks = marks.data();
    // The table may stay null because comparePixel reads it only for a side whose gamma flag is
    // set.
    job.gamma = gammaA || gammaB ? MP_UI_GetDisplayGammaTable() : nullptr;
    const bool swap = swapSides != 0;
    job.image[0] = swap ? imageB : imageA;
    job.image[1] = swap ? imageA : imageB;
    job.gammaOn[0] = (swap ? gammaB : gammaA) != 0;
    job.gammaOn[1] = (swap ? gammaA : gammaB) != 0;
    job.colour = colour != 0;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunRowBands(compareRows, &task, bottom - top, MP_UI_GetThreadCount());
    return 1;
}

int MP_UI_RenderLuminanceBar(int width, int height, uint32_t *dst, float lumLow, float lumHigh, int lumMode, int phase)
{
    if (!dst || width <= 0 || height <= 0)
        return 0;
    int marks[256];
    fillMarks(marks, 255, 255.0f, lumLow, lumHigh, lumMode, true);
    // The loop below reaches at most level 254, since i is less than width; the last entry is set
    // only so that the array is fully initialised.
    marks[255] = 0;
    std::vector<bool> tick(size_t(width), false);
    for (int k = 1; k <= 10; ++k) {
        const int column = int(float(k) * float(width) / 11.0f);
        // Ticks stay off the outer columns, and on a very narrow bar several may share one column.
        if (column > 0 && column < width - 1)
            tick[size_t(column)] = true;
    }
    for (int i = 0; i < width; ++i) {
        const int c = i * 255 / width;
        // Without marking the ramp is squeezed into the middle greys 63..126; level 200 becomes 50
        // + 63 = 113.
        const int base = lumMode != 0 ? c : ((c >> 2) & 0x3F) + 0x3F;
        // Ticks run against the ramp, light on its dark end and dark on its bright end: level 20
        // gives 141, level 240 gives 31.
        const int plain = tick[size_t(i)] ? (303 - c) >> 1 : base;
        // The weights 176 and 80 add up to 256, so a marked level moves towards its inverse: 200
        // becomes 154 when marking is on. On an unmarked tick column the stripe pixels take the
        // plain ramp, which breaks up the tick.
        const int hatched = marks[c] ? (plain * 176 + (255 - c) * 80) >> 8 : base;
        for (int j = 0; j < height; ++j) {
            // Each row moves the pattern by one of 6 steps. The two tests form diagonals in
            // opposite directions: for l = 1 they hit columns 1 and 3 of every six. A phase of 6
            // looks like 0.
            const int l = (phase + j) % 6;
            const bool onStripe = i % 6 == l || 5 - (i + 1) % 6 == l;
            const int grey = onStripe ? hatched : plain;
            dst[size_t(j) * size_t(width) + size_t(i)] = compareRenderingOpaque(grey, grey, grey);
        }
    }
    return 1;
}

namespace
{

// The lighter centre line: each channel half the brightened frame colour plus half itself.
void drawCentreLine(uint32_t *dst, int width, int height, int rowLength)
{
    const int bright = MP_UI_GetFrameColor(2);
    const int x = width / 2;
    for (int y = 0; y < height; ++y) {
        uint32_t &px = dst[size_t(y) * size_t(rowLength) + size_t(x)];
        const auto mix = [&](int shift) {
            // Halving before adding keeps the sum at 254 or less; 200 over 100 gives 150.
            return (channelOf(bright, shift) >> 1) + (channelOf(int(px & 0xFFFFFFu), shift) >> 1);
        };
        px = compareRenderingOpaque(mix(16), mix(8), mix(0));
    }
}

// Where the view's first column or row lies in the image for a view of `view` pixels
// showing `shown` of them around rel.
int radarOffset(float rel, int image, int view, int shown, float centre, int smallDivisor)
{
    // An image smaller than the view gives a negative offset. With divisor 2, image 100 and view
    // 300 the offset is -100, which centres the image.
    if (image < shown)
        return (image - view) / smallDivisor;
    // The clamp keeps the crop inside the image near its edges. With rel = 0.5, image 4000, view
    // 300 and centre 0.5 it starts at 1850.
    return std::clamp(int(rel * float(image) - float(view) * centre), 0, image - shown);
}

} // namespace

int MP_UI_RenderRadar(uint32_t *dst, int viewWidth, int viewHeight, int dstRowLength, float relX, float relY,
                      int imageWidth, int imageHeight, const uint16_t *before, const uint16_t *after, int mode,
                      int locked)
{
    if (!dst)
        return MP_ZEROPOINTER;
    if (viewWidth <= 0 || viewHeight <= 0)
        return MP_SUCCESS;
    const int half = viewWidth / 2;
    const int top = radarOffset(relY, imageHeight, viewHeight, viewHeight, 0.5f, 2);
    // If no image is drawn, dst keeps its earlier content, and the frame and centre line below are
    // blended with that.
    if ((mode == 0 || mode == 1) && before && after) {
        const int left = mode == 0 ? radarOffset(relX, imageWidth, viewWidth, viewWidth, 0.5f, 2)
                                   : radarOffset(relX, imageWidth, viewWidth, half, 0.25f, 4);
        for (int r = 0; r < viewHeight; ++r) {
            const int sy = top + r;
            uint32_t *out = dst + size_t(r) * size_t(dstRowLength);
            for (int j = 0; j < viewWidth; ++j) {
                const bool afterSide = j >= half;
                // In mode 1 the right half restarts at the same image column as the left; in mode
                // 0 it carries on where the left half ends.
                const int sx = left + (mode == 1 && afterSide ? j - half : j);
                if (sx < 0 || sy < 0 || sx >= imageWidth || sy >= imageHeight) {
                    out[j] = 0x3F000000u;
                    continue;
                }
                const uint16_t *px = (afterSide ? after : before) + (size_t(sy) * size_t(imageWidth) + size_t(sx)) * 3;
                out[j] = compareRenderingOpaque(px[0] >> 8, px[1] >> 8, px[2] >> 8);
            }
        }
    }
    // The darkened frame is compareRenderingOpaque whether or not its pixel lies on the image.
    for (int r = 0; r < viewHeight; ++r) {
        uint32_t *out = dst + size_t(r) * size_t(dstRowLength);
        const bool edgeRow = r == 0 || r == viewHeight - 1;
        for (int j = 0; j < viewWidth; ++j)
            if (edgeRow || j == 0 || j == viewWidth - 1)
                out[j] = 0xFF000000u | (out[j] >> 1 & 0x7F7F7Fu);
    }
    drawCentreLine(dst, viewWidth, viewHeight, dstRowLength);
    if (locked) {
        const uint32_t dash = 0xFF000000u | uint32_t(MP_UI_GetFrameColor(3));
        for (int r = 0; r < viewHeight; ++r) {
            uint32_t *out = dst + size_t(r) * size_t(dstRowLength);
            for (int j = 0; j < viewWidth; ++j) {
                // The dashes come last and cover the outer three pixels, four on and four off
                // along each row and column.
                const bool onFrame = j < 3 || j >= viewWidth - 3 || r < 3 || r > viewHeight - 4;
                if (onFrame && ((r + j) & 7) < 4)
                    out[j] = dash;
            }
        }
    }
    return MP_SUCCESS;
}

int MP_UI_RenderRadarEmpty(uint32_t *dst, int width, int height, int dstRowLength)
{
    if (!dst)
        return MP_ZEROPOINTER;
    if (width <= 0 || height <= 0)
        return MP_SUCCESS;
    const uint32_t background = 0xFF000000u | uint32_t(MP_UI_GetBackgroundColor());
    // Filled row by row because dstRowLength may exceed width; pixels beyond the width stay
    // untouched.
    for (int y = 0; y < height; ++y)
        std::fill_n(dst + size_t(y) * size_t(dstRowLength), width, background);
    drawCentreLine(dst, width, height, dstRowLength);
    return MP_SUCCESS;
}
