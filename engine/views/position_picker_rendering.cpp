/*
 * Builds the picker's picture in a packed 16-bit RGB scratch picture and turns it into ARGB32 in
 * one last pass. MP_UI_RenderPositionPicker lays down the background, picks one mode and calls the
 * drawing helpers in painting order, since what is drawn later covers or mixes with what is there.
 * The line functions share walkLine, which chooses the steps to take, while the callback they hand
 * it does the clipping and colouring; both marker functions share markSquare in the same way.
 * Curve mode first reworks the background through the curve and then draws the curve over it.
 */
#include "views/position_picker_rendering.h"

#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/resample.h"
#include "core/tone_curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kMarkerFrame = 0x3FFF;
constexpr int kMarkerFill = 0xFFFF;
constexpr int kOuterGrid = 0xBFFF;
constexpr int kPlainLine = 52000;
constexpr int kRampRows = 12;
constexpr float kPositionPickerRenderingPi = 3.14159265f;

// The picker curve at i / 255, rebuilt by every curve picture.
float g_curveTable[256];

// rowLength counts pixels, not values, and the widening to size_t comes before the multiplication
// so that large pictures do not overflow int.
uint16_t *pixelAt(uint16_t *work, int rowLength, int x, int y)
{
    return work + (size_t(y) * size_t(rowLength) + size_t(x)) * 3;
}

// Clipping goes by width and height, addressing by rowLength, so callers may pass positions
// outside the picture. The channels are cut to their low 16 bits, not limited, and so must already
// lie in 0..65535.
void setPixel(uint16_t *work, int width, int height, int rowLength, int x, int y, int red, int green, int blue)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint16_t *p = pixelAt(work, rowLength, x, y);
    p[0] = uint16_t(red);
    p[1] = uint16_t(green);
    p[2] = uint16_t(blue);
}

// Steps along a line, one per unit of length, handing each pixel to `plot`. Only the
// steps that can land in the picture of viewWidth x viewHeight (or next to it, for the
// thick lines) are taken: a point far outside, as a preset may hold, would otherwise
// cost billions of steps. The steps taken are those of the whole walk.
template <class Plot> void walkLine(float x0, float y0, float x1, float y1, int viewWidth, int viewHeight, Plot plot)
{
    const float dx = x1 - x0, dy = y1 - y0;
    float length = std::sqrt(dx * dx + dy * dy);
    // A point that is infinite or not a number would make the conversion of the length to an
    // integer undefined, so such a line is not drawn. An infinite end point shows up in the
    // length.
    if (!std::isfinite(length) || !std::isfinite(x0) || !std::isfinite(y0))
        return;
    // Two equal points still give one step, which plots the start pixel, and the divisions by
    // length below stay defined.
    if (length < 1.0f)
        length = 1.0f;
    const int64_t steps = int64_t(length);
    // Step k lies at s = (k + 0.5) / length of the way; keep the s within the picture
    // widened by a margin on every side.
    constexpr double kMargin = 4.0;
    double sLow = 0.0, sHigh = 1.0;
    // Cuts the range of s down to the part where one coordinate lies within low..high; called for
    // x and then y, it leaves the overlap of both. For x from -1000 to 1000 in a view 100 wide, a
    // = 996 / 2000 = 0.498 and b = 1104 / 2000 = 0.552.
    const auto limit = [&](double start, double delta, double low, double high) {
        // A line parallel to this border has no crossing to divide out: it lies inside for its
        // whole length or not at all. As sLow is at least 0, an sHigh of -1 makes the range empty
        // for good.
        if (delta == 0.0) {
            if (start < low || start > high)
                sHigh = -1.0;
            return;
        }
        const double a = (low - start) / delta, b = (high - start) / delta;
        // With a negative delta the line meets the high border first, so a and b are put in order
        // before they narrow the range.
        sLow = std::max(sLow, std::min(a, b));
        sHigh = std::min(sHigh, std::max(a, b));
    };
    limit(double(x0), double(dx), -kMargin, double(viewWidth) + kMargin);
    limit(double(y0), double(dy), -kMargin, double(viewHeight) + kMargin);
    if (sHigh < sLow)
        return;
    // The walk computes its points in single precision, which far from the picture is
    // off by up to a few units in the last place of the largest coordinate: a few steps
    // more on each side take every step that lands inside.
    const double largest =
        std::max({std::fabs(double(x0)), std::fabs(double(y0)), std::fabs(double(x1)), std::fabs(double(y1))});
    const int64_t slack = 2 + int64_t(largest * 1e-6);
    // Solves s = (k + 0.5) / length for k and stays within the steps of the whole walk. With
    // length 2000, s from 0.498 to 0.552 and a slack of 2, the steps run from 995 - 2 = 993 to
    // 1104 + 2 = 1106.
    const int64_t first = std::max<int64_t>(0, int64_t(std::floor(sLow * double(length) - 0.5)) - slack);
    const int64_t last = std::min<int64_t>(steps - 1, int64_t(std::ceil(sHigh * double(length) - 0.5)) + slack);
    // Each point is computed from k and not by adding up, so starting at a later step gives the
    // same pixels as walking from 0. Some points still fall outside the picture, so plot has to
    // clip.
    for (int64_t k = first; k <= last; ++k)
        plot(int(x0 + (float(k) + 0.5f) * dx / length), int(y0 + (float(k) + 0.5f) * dy / length));
}

// Calls mix(level, old value) for each channel of the marker's pixels and stores the result. With
// halfSize 2 the 5 x 5 square loses its 4 corners, leaving 12 frame and 9 fill pixels; with
// halfSize 0 the single pixel counts as a corner and nothing is drawn.
template <class Mix>
void markSquare(int cx, int cy, int width, int height, int rowLength, int halfSize, uint16_t *work, Mix mix)
{
    // The inner max keeps the upper bound from falling below 1 in pictures under 3 pixels, because
    // std::clamp requires ordered bounds. The centre may then lie outside, which the checks in the
    // loops cover.
    cy = std::clamp(cy, 1, std::max(1, height - 2));
    cx = std::clamp(cx, 1, std::max(1, width - 2));
    for (int y = cy - halfSize; y <= cy + halfSize; ++y) {
        if (y < 0 || y >= height)
            continue;
        for (int x = cx - halfSize; x <= cx + halfSize; ++x) {
            if (x < 0 || x >= width)
                continue;
            const bool onX = std::abs(x - cx) == halfSize, onY = std::abs(y - cy) == halfSize;
            if (onX && onY)
                continue;
            const int level = onX || onY ? kMarkerFrame : kMarkerFill;
            uint16_t *p = pixelAt(work, rowLength, x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = uint16_t(mix(level, int(p[c])));
        }
    }
}

// Weights red, green and blue 1 : 2 : 1, so pure red 65535 becomes 16383. The sum is at most 4 x
// 65535 and fits an int.
void positionPickerRenderingToGrey(uint16_t *work, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i) {
        uint16_t *p = work + i * 3;
        const auto grey = uint16_t((int(p[0]) + 2 * int(p[1]) + int(p[2])) >> 2);
        p[0] = p[1] = p[2] = grey;
    }
}

void resampleOver(uint16_t *work, int viewWidth, int viewHeight, const uint16_t *picture, int width, int height)
{
    MP_ResampleRGB16(float(viewWidth), float(viewHeight), float(viewWidth), float(width), float(height), 0.0f, 0.0f,
                     float(width), float(height), picture, work);
}

// The points are stored as x, y pairs, but the spline takes the six x values first and then the
// six y values. The background table asks for clamp 1, the drawn curve for 0, because its
// colouring depends on seeing values below 0 and above 1.
float splineAt(float x, const float *points, int clamp)
{
    return MP_cubicSpline(x, points[0], points[2], points[4], points[6], points[8], points[10], points[1], points[3],
                          points[5], points[7], points[9], points[11], clamp);
}

// The marker comes last so that it covers the crossing of the two lines, which reach 8 pixels to
// each side. The width also serves as row length, so work must be packed.
void drawCrosshair(uint16_t *work, int width, int height, float px, float py)
{
    MP_UI_DrawLineRGB48(work, width, height, px, py - 8.0f, px, py + 8.0f, 0xFFFF, 0xFFFF, 0xFFFF);
    MP_UI_DrawLineRGB48(work, width, height, px - 8.0f, py, px + 8.0f, py, 0xFFFF, 0xFFFF, 0xFFFF);
    MP_UI_DrawPickerSquare(int(px), int(py), width, height, width, MP_UI_GetPickerRadius(), work);
}

// The curve picture's background: the work picture through the curve at half brightness,
// the channel ramp in the bottom rows and, when asked, the identity line.
void drawCurveBackground(uint16_t *work, int width, int height, const float *points, int kind, int diagonal)
{
    // The table has to be filled before the pixel loop, which reads it by the upper 8 bits of the
    // luminance instead of evaluating the spline for each pixel.
    for (int i = 0; i < 256; ++i)
        g_curveTable[i] = splineAt(float(i) / 255.0f, points, 1);
    float wr = 0.0f, wg = 0.0f, wb = 0.0f;
    MP_UI_GetLuminanceWeights(&wr, &wg, &wb);
    // The weights become 14-bit fixed point. If they add up to 1, the sum below is at most 16384 x
    // 65535, which still fits an int.
    const int kr = int(16384.0f * wr), kg = int(16384.0f * wg), kb = int(16384.0f * wb);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        uint16_t *p = work + i * 3;
        const int luminance = (kr * p[0] + kg * p[1] + kb * p[2]) >> 14;
        const float curve = g_curveTable[std::min(luminance >> 8, 255)];
        // Mixes nine parts curve with one part of the pixel's own luminance, which keeps some
        // picture detail where the curve is flat. A curve value of 0.5 at luminance 32768 gives
        // 0.5 x 32767, stored as 16383.
        const int grey = std::clamp(int((curve * 0.9f + float(luminance) / 65535.0f * 0.1f) * 32767.0f), 0, 65535);
        p[0] = p[1] = p[2] = uint16_t(grey);
    }

    static constexpr int kLevels[4][3] = {{255, 255, 255}, {255, 96, 64}, {96, 255, 96}, {96, 96, 255}};
    // The kind is limited before the mask, so a kind of 9 uses row 7 & 3 = 3, while kinds 4 to 7
    // repeat the colours of 0 to 3.
    const int *level = kLevels[std::clamp(kind, 0, 7) & 3];
    const bool linear = kind < 4;
    for (int x = 0; x < width; ++x) {
        const float fraction = float(x) / float(width);
        const int ramp = int((linear ? fraction : fraction * fraction) * 65535.0f);
        // The grey runs against the ramp, from 38911 where the ramp is 0 down to 6144 near its
        // bright end, so that the ticks and the top row stand out from the colour.
        const int grey = (77823 - ramp) >> 1;
        bool tick = false;
        // Linear ramps get ten ticks that split the width into eleven parts; at width 256 the
        // first is at column 23 and the last at 232.
        for (int k = 1; linear && k <= 10; ++k)
            tick = tick || x == k * width / 11;
        for (int r = 0; r < kRampRows; ++r) {
            // A picture lower than the ramp loses the ramp's upper rows, including the grey
            // separating row.
            const int y = height - kRampRows + r;
            if (y < 0)
                continue;
            // A level of 255 is divided by 256, so the brightest possible channel is 65279 and the
            // result stays within 16 bits.
            if (r == 0 || tick)
                setPixel(work, width, height, width, x, y, grey, grey, grey);
            else
                setPixel(work, width, height, width, x, y, (level[0] * ramp) >> 8, (level[1] * ramp) >> 8,
                         (level[2] * ramp) >> 8);
        }
    }
    // The line runs from bottom left to top right because the curve's y axis points up, and it
    // comes last so that it also crosses the ramp.
    if (diagonal)
        MP_UI_BlendLineRGB48(work, width, height, 0.0f, float(height), float(width), 0.0f, 0xFFFF, 0xFFFF, 0xFFFF,
                             0.4f);
}

// Draws a diamond around each corner pixel and lets setPixel cut away the outside, which leaves a
// triangle with legs of 31 pixels in each corner of a large enough view. The three colour values
// must lie in 0..1 to fit 16 bits.
void drawColourCorners(uint16_t *work, int width, int height, const float *points)
{
    constexpr int kRadius = 30;
    // The picked colour follows the first point's coordinates in the record.
    const int colour[3] = {int(points[2] * 65535.0f), int(points[3] * 65535.0f), int(points[4] * 65535.0f)};
    const int corners[4][2] = {{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
    for (const auto &corner : corners)
        for (int dy = -kRadius; dy <= kRadius; ++dy)
            for (int dx = -kRadius; dx <= kRadius; ++dx)
                if (std::abs(dx) + std::abs(dy) <= kRadius)
                    setPixel(work, width, height, width, corner[0] + dx, corner[1] + dy, colour[0], colour[1],
                             colour[2]);
}

} // namespace

void MP_UI_DrawPickerSquare(int cx, int cy, int viewWidth, int viewHeight, int rowLength, int halfSize, uint16_t *work)
{
    if (!work)
        return;
    // The mix ignores the old value, so the marker replaces the picture.
    markSquare(cx, cy, viewWidth, viewHeight, rowLength, halfSize, work, [](int level, int) { return level; });
}

void MP_UI_BlendPickerSquare(int cx, int cy, int viewWidth, int viewHeight, int rowLength, int halfSize, uint16_t *work,
                             float opacity)
{
    if (!work)
        return;
    // An opacity of 0.5 becomes 128, and the white fill over black gives (128 x 65535) >> 8 =
    // 32767. With an opacity of 0..1 the two weights add up to 256, so the result stays within 16
    // bits.
    const int o = int(opacity * 256.0f);
    markSquare(cx, cy, viewWidth, viewHeight, rowLength, halfSize, work,
               [o](int level, int v) { return (o * level + (256 - o) * v) >> 8; });
}

void MP_UI_DrawPickerGrid(uint16_t *work, int viewWidth, int viewHeight, int rowLength, int cells)
{
    if (!work || cells < 1 || viewWidth < 1 || viewHeight < 1)
        return;
    const auto mark = [&](int x, int y, bool outer) {
        uint16_t *p = pixelAt(work, rowLength, x, y);
        // Inner lines move each value halfway towards 49151, the outer lines' level: black becomes
        // 24575, 49151 stays as it is and 65535 drops to 57343. The picture therefore has to be
        // finished before the grid is laid over it.
        for (int c = 0; c < 3; ++c)
            p[c] = outer ? uint16_t(kOuterGrid) : uint16_t(float(p[c]) * 0.5f + 24575.625f);
    };
    for (int i = 0; i <= cells; ++i) {
        const bool outer = i == 0 || i == cells;
        // Taking size - 1 before the division puts the outer lines exactly on the first and last
        // pixel, so mark needs no clipping. A height of 101 with 4 cells gives the rows 100, 75,
        // 50, 25 and 0.
        const int row = viewHeight - 1 - i * (viewHeight - 1) / cells;
        const int column = i * (viewWidth - 1) / cells;
        // Every second pixel is left alone, which makes the line dotted.
        for (int x = 0; x < viewWidth; x += 2)
            mark(x, row, outer);
        for (int y = 0; y < viewHeight; y += 2)
            mark(column, y, outer);
    }
}

// The row length is the view width, and a line wholly outside the view still returns 0.
int MP_UI_DrawLineRGB48(uint16_t *work, int viewWidth, int viewHeight, float x0, float y0, float x1, float y1, int red,
                        int green, int blue)
{
    if (!work)
        return -2;
    walkLine(x0, y0, x1, y1, viewWidth, viewHeight,
             [&](int x, int y) { setPixel(work, viewWidth, viewHeight, viewWidth, x, y, red, green, blue); });
    return 0;
}

// Neighbouring steps of a slanted line can fall on the same pixel, which is then mixed twice: at
// 45 degrees from (0, 0) the steps lie at 0.35, 1.06 and 1.77, so pixel (1, 1) gets the colour two
// times. The opacity must stay within 0..1 for the result to fit 16 bits.
int MP_UI_BlendLineRGB48(uint16_t *work, int viewWidth, int viewHeight, float x0, float y0, float x1, float y1, int red,
                         int green, int blue, float opacity)
{
    if (!work)
        return -2;
    const int colour[3] = {red, green, blue};
    walkLine(x0, y0, x1, y1, viewWidth, viewHeight, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= viewWidth || y >= viewHeight)
            return;
        uint16_t *p = pixelAt(work, viewWidth, x, y);
        for (int c = 0; c < 3; ++c)
            p[c] = uint16_t(float(p[c]) * (1.0f - opacity) + float(colour[c]) * opacity);
    });
    return 0;
}

int MP_UI_DrawThickLineRGB48(uint16_t *work, int viewWidth, int viewHeight, float x0, float y0, float x1, float y1,
                             int red, int green, int blue)
{
    if (!work)
        return -2;
    // The centre of a block may lie one pixel outside the view and still colour its border. This
    // is why walkLine keeps steps beyond the edge and each of the nine pixels is clipped
    // separately.
    walkLine(x0, y0, x1, y1, viewWidth, viewHeight, [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                setPixel(work, viewWidth, viewHeight, viewWidth, x + dx, y + dy, red, green, blue);
    });
    return 0;
}

int MP_UI_RenderPickerCurve(uint16_t *work, int viewWidth, int viewHeight, int rowLength, const float *points, int kind)
{
    if (!work)
        return -2;
    if (!points || viewWidth < 1 || viewHeight < 1)
        return 0;
    MP_UI_DrawPickerGrid(work, viewWidth, viewHeight, rowLength, 5);
    // Three samples per column narrow the gaps that a steep piece of the curve would leave with
    // one; samples 0, 1 and 2 all land in column 0.
    for (int i = 0; i < 3 * viewWidth; ++i) {
        const float y = splineAt(float(i) / float(3 * viewWidth), points, 0);
        const int column = std::min(viewWidth - 1, i / 3);
        // Flips y to point up: in a view 200 high, y = 0.25 lands on row 150. Values outside 0..1
        // are held on the border row, where only their colour tells them from a true 0 or 1.
        const int row = std::clamp(viewHeight - int(float(viewHeight) * y), 0, viewHeight - 1);
        int colour[3] = {52000, 52000, 52000};
        if (y < 0.0f)
            colour[0] = 16000, colour[1] = 16000, colour[2] = 52000;
        else if (y > 1.0f)
            colour[0] = 52000, colour[1] = 22000, colour[2] = 16000;
        // The tint halves the two other channels, so kind 1 turns the normal colour into (52000,
        // 26000, 26000). It also applies to the colours for values out of range.
        switch (kind) {
        case 1:
        case 5:
            colour[1] /= 2;
            colour[2] /= 2;
            break;
        case 2:
        case 6:
            colour[0] /= 2;
            colour[2] /= 2;
            break;
        case 3:
        case 7:
            colour[0] /= 2;
            colour[1] /= 2;
            break;
        default:
            break;
        }
        // The curve is three rows thick; on a border row setPixel drops the one that falls
        // outside.
        for (int r = row - 1; r <= row + 1; ++r)
            setPixel(work, viewWidth, viewHeight, rowLength, column, r, colour[0], colour[1], colour[2]);
    }
    // The markers come after the curve, so it shows through them at half strength. A point outside
    // the view gets its marker at the nearest border, since the marker function limits the centre.
    for (int k = 0; k < 6; ++k)
        MP_UI_BlendPickerSquare(int(float(viewWidth) * points[2 * k]),
                                viewHeight - int(float(viewHeight) * points[2 * k + 1]), viewWidth, viewHeight,
                                rowLength, MP_UI_GetPickerRadius(), work, 0.5f);
    return 0;
}

int MP_UI_RenderPositionPicker(int imageWidth, int imageHeight, const uint16_t *image, int viewWidth, int viewHeight,
                               uint32_t *dst, const float *points, int fillRed, int fillGreen, int fillBlue, int fill,
                               int showImage, int pointMode, int lineMode, int triangleMode, int curveMode,
                               int colourMode, int pointStyle, int kind, int diagonal)
{
    if (!dst || viewWidth < 1 || viewHeight < 1)
        return -2;
    const size_t pixels = size_t(viewWidth) * size_t(viewHeight);
    auto *work = static_cast<uint16_t *>(MP_GetScratchBuffer(pixels * 6));
    if (!work)
        return -2;
    // The line and triangle modes touch few pixels, so without a fill or an image the rest of the
    // view must already be black.
    std::memset(work, 0, pixels * 6);
    if (fill)
        for (size_t i = 0; i < pixels; ++i) {
            work[i * 3] = uint16_t(fillRed);
            work[i * 3 + 1] = uint16_t(fillGreen);
            work[i * 3 + 2] = uint16_t(fillBlue);
        }
    // The image is drawn after the fill, and the grey step then runs over the whole view, so the
    // fill colour keeps its hue only when no image is shown.
    if (showImage && image && imageWidth > 0 && imageHeight > 0) {
        resampleOver(work, viewWidth, viewHeight, image, imageWidth, imageHeight);
        positionPickerRenderingToGrey(work, pixels);
    }

    const float w = float(viewWidth), h = float(viewHeight);
    // These read points only when called, so they may be used only in the branches below that have
    // tested it. Here y runs downwards from the top, while curve mode flips the same values.
    const auto px = [&](int k) { return points[2 * k] * w; };
    const auto py = [&](int k) { return points[2 * k + 1] * h; };
    const int radius = MP_UI_GetPickerRadius();
    // The modes are tried in order and the first one set wins; without points only the background
    // is delivered.
    if (points && pointMode) {
        MP_UI_DrawPickerGrid(work, viewWidth, viewHeight, viewWidth, 4);
        if (pointStyle == 1) {
            // Draws a disc as lines from its rim to the centre. The rim offsets are cut to whole
            // pixels: an angle of pi / 8 gives 3.44 and 8.31, so (3, 8).
            const auto spokes = [&](int count, float step, int red, int green, int blue) {
                for (int i = 0; i < count; ++i) {
                    const float angle = float(i) * step;
                    const float ox = float(int(std::sin(angle) * 9.0f)), oy = float(int(std::cos(angle) * 9.0f));
                    MP_UI_DrawLineRGB48(work, viewWidth, viewHeight, px(0) + ox, py(0) + oy, px(0), py(0), red, green,
                                        blue);
                }
            };
            // Both calls make one full turn, 64 steps of pi / 32 and 16 of pi / 8; the yellow
            // spokes must follow the black ones, which would otherwise paint over them.
            spokes(64, kPositionPickerRenderingPi / 32.0f, 0, 0, 0);
            spokes(16, kPositionPickerRenderingPi / 8.0f, 0xFFFF, 0xFFFF, 0);
        } else {
            // The sample picture goes over the grid, and the crosshair comes after either style so
            // that it stays visible.
            if (pointStyle == 2) {
                resampleOver(work, viewWidth, viewHeight, MP_SamplePicture, MP_SAMPLE_PICTURE_SIZE,
                             MP_SAMPLE_PICTURE_SIZE);
                positionPickerRenderingToGrey(work, pixels);
            } else if (pointStyle == 3) {
                MP_UI_DrawThickLineRGB48(work, viewWidth, viewHeight, 0.0f, py(0), w, py(0), kPlainLine, kPlainLine,
                                         kPlainLine);
            }
            drawCrosshair(work, viewWidth, viewHeight, px(0), py(0));
        }
    } else if (points && lineMode) {
        MP_UI_DrawPickerGrid(work, viewWidth, viewHeight, viewWidth, 4);
        const float dx = px(1) - px(0), dy = py(1) - py(0);
        const float length = std::sqrt(dx * dx + dy * dy);
        // Two points on the same spot give no direction to divide out, so only their markers are
        // drawn.
        if (length > 0.0f) {
            // Extends the line by 1000 pixels beyond both points so that it runs on past them
            // towards the view's borders; walkLine skips the steps that fall outside.
            const float ux = dx / length * 1000.0f, uy = dy / length * 1000.0f;
            MP_UI_DrawThickLineRGB48(work, viewWidth, viewHeight, px(0) - ux, py(0) - uy, px(1) + ux, py(1) + uy,
                                     kPlainLine, kPlainLine, kPlainLine);
        }
        for (int k = 0; k < 2; ++k)
            MP_UI_DrawPickerSquare(int(px(k)), int(py(k)), viewWidth, viewHeight, viewWidth, radius, work);
    } else if (points && triangleMode) {
        // The remainder by 3 closes the outline with the side from point 2 back to point 0. The
        // markers follow in a loop of their own so that no side crosses them.
        for (int k = 0; k < 3; ++k)
            MP_UI_DrawLineRGB48(work, viewWidth, viewHeight, px(k), py(k), px((k + 1) % 3), py((k + 1) % 3), kPlainLine,
                                kPlainLine, kPlainLine);
        for (int k = 0; k < 3; ++k)
            MP_UI_DrawPickerSquare(int(px(k)), int(py(k)), viewWidth, viewHeight, viewWidth, radius, work);
    } else if (points && curveMode) {
        // The background has to come first, as it rewrites every pixel of the view and would wipe
        // out the curve.
        drawCurveBackground(work, viewWidth, viewHeight, points, kind, diagonal);
        MP_UI_RenderPickerCurve(work, viewWidth, viewHeight, viewWidth, points, kind);
    } else if (points && colourMode) {
        // Only the first pair of points is a position here; the three values after it are the
        // colour shown in the corners.
        resampleOver(work, viewWidth, viewHeight, MP_ColorWheelPicture, MP_COLOR_WHEEL_SIZE, MP_COLOR_WHEEL_SIZE);
        drawColourCorners(work, viewWidth, viewHeight, points);
        drawCrosshair(work, viewWidth, viewHeight, px(0), py(0));
    }

    // Keeps the upper 8 bits of each channel and makes the pixel opaque. dst is written only here,
    // so it stays untouched when the function returns -2.
    for (size_t i = 0; i < pixels; ++i) {
        const uint16_t *p = work + i * 3;
        dst[i] = 0xFF000000u | uint32_t(p[0] >> 8) << 16 | uint32_t(p[1] >> 8) << 8 | uint32_t(p[2] >> 8);
    }
    return 0;
}
