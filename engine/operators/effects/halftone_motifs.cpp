/*
 * Darkens an RGB16 picture with a staggered grid of round dots, or lays an 8-bit texture over it
 * by mixing or multiplying. The halftone runs serially: HalftoneScreen walks the dot centres,
 * measures each cell and darkens through its read and target pointers, which the entry function
 * sets according to whether a layer mix follows. The texture operators share runTextureOverlay,
 * which picks a slot, prepares a TextureOverlay with its column table and colours the pixels into
 * a work buffer before the copy to the destination. In both paths frame.mixNeeded() decides
 * whether the layer mix takes part.
 */
#include "operators/effects/halftone_motifs.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/progress.h"
#include "core/samplers.h"
#include "core/types.h"
#include "core/work_buffers.h"
#include "operators/effects/effect_frame.h"
#include "operators/effects/effect_tasks.h"
#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kHalftoneSizeRow = 0, kHalftoneIntensityRow = 1, kHalftoneSharpnessRow = 2, kHalftoneLayerRow = 3,
              kHalftoneGeometryRow = 4;
constexpr int kOverlayTypeRow = 0, kOverlayAmountRow = 1, kOverlayLayerRow = 2, kOverlayGeometryRow = 3;

// The halftone's mix reports after every eighth pass, the overlays after every fourth.
constexpr int kHalftoneProgressInterval = 8;
constexpr int kOverlayProgressInterval = 4;

// ---- Halftone

struct HalftoneScreen {
    const uint16_t *read; // cell averages and the values a dot darkens
    uint16_t *target;     // where the dots go
    int width, height;
    float c;   // cell size
    int l;     // grid step
    float h;   // darkness at a dot's centre
    float q;   // dot exponent
    float psf; // smallest radius drawn

    // Averages the part of the cell that lies inside the picture, turns its darkness into a
    // radius, and scales the pixels in that circle by a factor that rises with the squared
    // distance from 1 - h at the centre to 1 at the rim, so a dot has no hard edge.
    void dot(int cx, int cy) const
    {
        const int y0 = std::max(cy - l, 0), y1 = std::min(cy + l, height - 1);
        const int x0 = std::max(cx - l, 0), x1 = std::min(cx + l, width - 1);
        // A cell wholly outside the picture ends here; otherwise the pixel count below could be 0
        // and the average would divide by it.
        if (y0 > y1 || x0 > x1)
            return;
        int64_t sum = 0;
        for (int y = y0; y <= y1; ++y) {
            const uint16_t *px = read + (size_t(y) * size_t(width) + size_t(x0)) * 3;
            for (int x = x0; x <= x1; ++x, px += 3)
                sum += (int(px[0]) + 2 * int(px[1]) + int(px[2])) >> 2;
        }
        const int64_t count = int64_t(y1 - y0 + 1) * int64_t(x1 - x0 + 1);
        const int avg = int(sum / count);
        // White gives radius 0 and black c x 1.414, about the distance from the centre to the
        // cell's corner, so black cells close up. With c = 50 and half darkness, q = 1 gives about
        // 35 pixels and q = 4 about 4.
        const float radius = std::pow(float(65535 - avg) * (1.0f / 65535.0f), q) * c * 1.414f;
        // psf is never negative, so a radius of 0 stops here, before the division by its square.
        if (!(radius > psf))
            return;
        const int k = int(radius);
        const int64_t reachSquared = int64_t(radius * radius);
        // Slope and centre are 14-bit fixed point, 16384 standing for 1. With h = 1 and radius 10,
        // a pixel at d2 = 25 gets f = 4096 and keeps a quarter of its value.
        const float slope = 1.0f / (radius * radius) * h * 16384.0f;
        const float centre = (1.0f - h) * 16384.0f;
        const int top = std::max(cy - k, 0), bottom = std::min(cy + k, height - 1);
        const int left = std::max(cx - k, 0), right = std::min(cx + k, width - 1);
        for (int y = top; y <= bottom; ++y) {
            const int64_t dy = int64_t(y - cy) * int64_t(y - cy);
            const size_t row = size_t(y) * size_t(width);
            for (int x = left; x <= right; ++x) {
                const int64_t d2 = dy + int64_t(x - cx) * int64_t(x - cx);
                // Beyond the rim the factor would pass 16384 and brighten the pixel. Below it the
                // product stays within 65535 x 16384, which fits an int. A radius under 1 has a
                // truncated square of 0 and changes nothing.
                if (d2 >= reachSquared)
                    continue;
                const int f = int(float(d2) * slope + centre);
                // Where read and target are one buffer, overlapping dots multiply their darkening;
                // where read is the untouched source, the later dot replaces what the earlier one
                // wrote.
                const uint16_t *from = read + (row + size_t(x)) * 3;
                uint16_t *to = target + (row + size_t(x)) * 3;
                for (int ch = 0; ch < 3; ++ch)
                    to[ch] = uint16_t((int(from[ch]) * f) >> 14);
            }
        }
    }

    void draw() const
    {
        // Centres lie from -2l and -l on, so the top and left borders are covered by dots
        // whose centres lie outside the picture.
        int row = 0;
        // The row at -2l lies wholly above the picture and draws nothing, but it counts for the
        // parity, so the row at cy = 0 is an odd one. With l = 10 that row has centres at x = 0,
        // 20, 40 and the next at 10, 30, 50.
        for (int cy = -2 * l; cy < height + 2 * l; cy += 2 * l, ++row) {
            for (int cx = (row % 2 == 0) ? -l : -2 * l; cx < width + 2 * l; cx += 2 * l)
                dot(cx, cy);
            if ((cy & 1023) == 0)
                MP_ReportOperatorProgress(float(cy) / float(height));
        }
    }
};

// ---- Texture overlays

enum class OverlayKind { Flag, Motif };

// One run's texture, amount and scale. It does not own its pointers: fx and fy must be set and
// columns must point to one entry per picture column before fillColumns, and that must run before
// colour.
struct TextureOverlay {
    const uint8_t *texture;
    int textureWidth, textureHeight;
    float a;
    float w, h, tw, th;
    // Flags: texture pixels per picture pixel. Motifs: the share of the texture's width and
    // height that the picture shows.
    float fx, fy;
    OverlayKind kind;
    // The horizontal half of each column's sample (offsets of its two texture columns in
    // row 0, and its weight), filled once a run: the sample's position across depends on
    // the column alone, the one down on the row alone.
    mp_sampler::Taps *columns = nullptr;

    float u(int x) const
    {
        // A motif is scaled about its middle: with fx = 0.5 and tw = 96 the picture runs from
        // texture position 24 to 72.
        return kind == OverlayKind::Flag ? float(x) * fx : ((float(x) / w - 0.5f) * fx + 0.5f) * tw;
    }
    float v(int y) const
    {
        return kind == OverlayKind::Flag ? float(y) * fy : ((float(y) / h - 0.5f) * fy + 0.5f) * th;
    }

    void fillColumns(int width) const
    {
        for (int x = 0; x < width; ++x)
            columns[x] = mp_sampler::wrapTaps(u(x), 0.0f, textureWidth, textureHeight);
    }

    // The vertical half of row y's samples: offsets of its two texture rows and its weight.
    mp_sampler::Taps row(int y) const { return mp_sampler::wrapTaps(0.0f, v(y), textureWidth, textureHeight); }

    // The sample at column x of a row, as the wrap-around bilinear sample at (u(x), v(y)).
    MP_Color colour(const mp_sampler::Taps &rowTaps, int x, const uint16_t *px) const
    {
        const mp_sampler::Taps &column = columns[x];
        mp_sampler::Taps taps;
        // The two halves simply add, because each was taken with the other coordinate at 0. The
        // first digit of an offset's name picks the texture column, the second the row.
        taps.o00 = rowTaps.o00 + column.o00;
        taps.o01 = rowTaps.o01 + column.o00;
        taps.o10 = rowTaps.o00 + column.o10;
        taps.o11 = rowTaps.o01 + column.o10;
        taps.wx = column.wx;
        taps.wy = rowTaps.wy;
        const MP_Color t{float(mp_sampler::blend8(texture, taps, 0)) * MP_SAMPLER_K,
                         float(mp_sampler::blend8(texture, taps, 1)) * MP_SAMPLER_K,
                         float(mp_sampler::blend8(texture, taps, 2)) * MP_SAMPLER_K};
        const MP_Color s = MP_ColorFromRGB16(px);
        if (kind == OverlayKind::Flag)
            return {(1.0f - a) * s.r + a * t.r, (1.0f - a) * s.g + a * t.g, (1.0f - a) * s.b + a * t.b};
        // The motif acts as a filter: where t is 1 the pixel stays as it is, where t is 0 it keeps
        // the share 1 - a.
        return {(1.0f - a) * s.r + a * t.r * s.r, (1.0f - a) * s.g + a * t.g * s.g, (1.0f - a) * s.b + a * t.b * s.b};
    }
};

// Checks the call, finds the texture, reserves the buffers, fixes the scale and then colours the
// picture. The 0.05 in the slot formula keeps a slider value that rounding left just under a whole
// step from falling to the slot below.
int32_t runTextureOverlay(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                          int firstSlot, int count, OverlayKind kind)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    // A slider from a preset beyond its range would address another set's slot.
    const int slot = int(MP_Clamp01(params->p[kOverlayTypeRow][0]) * float(count - 1) + 0.05f) + firstSlot;
    const MP_TextureSlot *texture = MP_UI_GetTextureSlot(slot);
    // A size below 1 would break the aspect ratio and the wrap-around. An unusable slot returns
    // the same code as a failed allocation, so a caller cannot tell them apart.
    if (!texture || !texture->pixels || texture->channels != 3 || texture->width < 1 || texture->height < 1)
        return MP_OUTOFMEMORY;
    MP_WorkBuffer result = MP_GetWorkBuffer<uint16_t>(size_t(width) * size_t(height) * 3);
    MP_WorkBuffer columnTaps = MP_GetWorkBuffer<mp_sampler::Taps>(size_t(width));
    if (!result || !columnTaps)
        return MP_OUTOFMEMORY;
    uint16_t *built = result.as<uint16_t>();
    // The frame is given the work buffer as its destination, so the caller's source stays readable
    // for the whole run even if it is also the destination.
    MP_OperatorFrame frame(width, height, source, built, params, kOverlayLayerRow, kOverlayGeometryRow);

    const float w = float(width), h = float(height);
    const float tw = float(texture->width), th = float(texture->height);
    TextureOverlay overlay{texture->pixels,
                           texture->width,
                           texture->height,
                           MP_Clamp01(params->p[kOverlayAmountRow][0]),
                           w,
                           h,
                           tw,
                           th,
                           0.0f,
                           0.0f,
                           kind};
    // For a flag 64 wide on a picture 640 wide, fx is 0.1, so column 320 reads texture position
    // 32.
    if (kind == OverlayKind::Flag) {
        // The flag stretched over the whole picture.
        overlay.fx = 1.0f / w * 1.0f * tw;
        overlay.fy = 1.0f / h * 1.0f * th;
    } else {
        // The middle of the motif with the picture's aspect ratio: what does not fit is cut.
        const float ri = w / h, rt = tw / th;
        // One of the two shares is 1 and the other at most 1. A 3:2 picture over a 96 x 72 motif
        // gets fx = 1 and fy = 0.889: 64 rows show and 4 are cut at the top and at the bottom.
        overlay.fx = ri >= rt ? 1.0f : ri / rt;
        overlay.fy = ri >= rt ? rt / ri : 1.0f;
    }
    overlay.columns = columnTaps.as<mp_sampler::Taps>();
    // Needs the final fx, since the column positions are fixed here for the whole run.
    overlay.fillColumns(width);

    if (frame.mixNeeded()) {
        // The callback knows just its own pixel, so it works out the row half each time; the
        // branch without a mix does so once per row, with the same values.
        MP_RunEffectMixed(
            frame, source, built,
            [&overlay](int x, int y, const uint16_t *px) { return overlay.colour(overlay.row(y), x, px); },
            kOverlayProgressInterval);
    } else {
        MP_RunEffectRows(
            frame,
            [&](int firstRow, int endRow) {
                for (int y = firstRow; y < endRow; ++y) {
                    const size_t row = size_t(y) * size_t(width) * 3;
                    const uint16_t *in = source + row;
                    uint16_t *out = built + row;
                    const mp_sampler::Taps rowTaps = overlay.row(y);
                    for (int x = 0; x < width; ++x, in += 3, out += 3) {
                        const MP_Color c = overlay.colour(rowTaps, x, in);
                        out[0] = MP_StoreUnit(c.r);
                        out[1] = MP_StoreUnit(c.g);
                        out[2] = MP_StoreUnit(c.b);
                    }
                }
            },
            kOverlayProgressInterval);
    }
    return MP_CopyBuiltResult(destination, built, size_t(width) * size_t(height));
}

} // namespace

// Sets up the screen, draws the dots, and with a layer mix blends the dotted work image with the
// source into the destination in a second stage.
int32_t MP_calcPixelHalftone(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                             int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const size_t pixels = size_t(width) * size_t(height);
    MP_OperatorFrame frame(width, height, source, destination, params, kHalftoneLayerRow, kHalftoneGeometryRow);
    MP_WorkBuffer dots;
    if (frame.mixNeeded()) {
        dots = MP_GetWorkBuffer<uint16_t>(pixels * 3);
        if (!dots)
            return MP_OUTOFMEMORY;
    }

    const float psf = MP_Clamp01(params->previewscalingfactor);
    // Ranges from 2 to 50: a slider at 0.5 gives 26 at psf 1 and 8 at psf 0.25. The added 2 also
    // keeps the grid step above 0, without which the loops in draw would not advance.
    const float c = MP_Clamp01(params->p[kHalftoneSizeRow][0]) * 48.0f * psf + 2.0f;
    const float sharpness = MP_Clamp01(params->p[kHalftoneSharpnessRow][0]) + 1.0f;
    HalftoneScreen screen{source,
                          destination,
                          width,
                          height,
                          c,
                          int(c + 0.05f),
                          MP_Clamp01(params->p[kHalftoneIntensityRow][0]),
                          sharpness * sharpness,
                          psf};
    if (frame.mixNeeded()) {
        // Every dot from the untouched source; the work image is then mixed in.
        screen.target = dots.as<uint16_t>();
        // Dots write inside their circles alone, so the pixels between them must already hold the
        // source.
        std::memcpy(screen.target, source, pixels * 3 * sizeof(uint16_t));
    } else {
        // Straight into the destination, each cell reading what the dots before it left,
        // so that one buffer or two give the same picture.
        if (destination != source)
            std::memcpy(destination, source, pixels * 3 * sizeof(uint16_t));
        screen.read = destination;
    }
    screen.draw();
    if (!frame.mixNeeded())
        return MP_SUCCESS;

    // The job and its head live on this stack frame and point into dots, so all three must outlast
    // the passes.
    MP_EffectTaskJob job;
    job.width = width;
    job.height = height;
    job.source = source;
    job.processed = dots.as<uint16_t>();
    job.destination = destination;
    job.layerMode = frame.layerMode();
    job.opacity = frame.opacity();
    TaskFuncParams head{};
    head.params = params;
    head.job = &job;
    MP_MT_RunEffectPasses(MP_calcEffectBlendTask, &head, height, MP_UI_GetThreadCount(), kHalftoneProgressInterval);
    return MP_UI_GetAbort() != 0 ? MP_ABORTED : MP_SUCCESS;
}

// Covers slots 360 to 391; a slider at 0.5 gives int(15.55) = 15 and so slot 375.
int32_t MP_calcPixelFlags(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runTextureOverlay(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             MP_FLAG_FIRST_SLOT, MP_FLAG_COUNT, OverlayKind::Flag);
}

// Covers slots 420 to 429; a slider at 0.5 picks slot 424.
int32_t MP_calcPixelMotiv(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                          int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runTextureOverlay(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             MP_MOTIV_FIRST_SLOT, MP_MOTIV_COUNT, OverlayKind::Motif);
}

// Same path as the other motifs with slots 480 to 497; a slider at 0.5 picks slot 488.
int32_t MP_calcPixelHWMotiv(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                            int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return runTextureOverlay(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             MP_HWMOTIV_FIRST_SLOT, MP_HWMOTIV_COUNT, OverlayKind::Motif);
}
