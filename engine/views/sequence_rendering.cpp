/*
 * Draws two kinds of picture for a sequence of exposures. The blend fills the shared view job,
 * then lets row bands run exposureBlendRowsTask, which mixes two images and brightens the mix by
 * their mixed weights. The strip is built on the calling thread in a 16-bit work picture:
 * thumbnails are resampled through a two-entry cache, copied side by side, overlaid with the
 * perforation and converted to ARGB32 in one go at the end. Arguments are checked before anything
 * is written, so an error code means dst was left alone.
 */
#include "views/sequence_rendering.h"

#include "core/engine_state.h"
#include "core/resample.h"
#include "hdr/deghost_table.h"
#include "views/display_conversion.h"
#include "views/view_jobs.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{

constexpr uint16_t kStripGrey = 0x2E00;
constexpr int kPerforationRows = 7;

// The weight an exposure has in the fusion: its weight plus its de-ghost correction.
inline int effectiveWeight(uint16_t weight, int16_t correction)
{
    // The offset of 32768 turns the signed correction -32768..32767 into a table index 0..65535. A
    // strongly negative correction stops at weight 0 instead of darkening the mix below black.
    return std::max(0, int(weight) + 2 * int(MP_DeGhostTable[int(correction) + 32768]));
}

void exposureBlendRowsTask(TaskFuncParams task)
{
    const auto &job = *static_cast<const MP_ViewJobBlock *>(task.job);
    const int g = job.fade, h = job.strength;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        // The row is found from y alone, so a band's result doesn't depend on where the band
        // begins. The limit catches a float product that rounds up to srcHeight.
        const int sy = std::min(int(float(y) / float(job.height) * float(job.srcHeight)), job.srcHeight - 1);
        const size_t rowStart = size_t(sy) * size_t(job.srcWidth);
        uint32_t *out = job.dstARGB + size_t(y) * size_t(job.width);
        for (int x = 0; x < job.width; ++x) {
            const size_t p = rowStart + size_t(job.columns[x]);
            // The shift by 16 undoes the shares, which add up to 256, and also keeps only the high
            // byte of the weight. Two effective weights of 65535 give 255 for any g.
            const int weight = ((256 - g) * effectiveWeight(job.mono16[p], job.signed16[p]) +
                                g * effectiveWeight(job.mono16B[p], job.signed16B[p])) >>
                               16;
            const int boost = (3 * weight) >> 1; // at most 766: the sums below stay within 32 bits
            const uint16_t *a = job.rgb48 + p * 3, *b = job.rgb48B + p * 3;
            uint32_t channels[3];
            for (int c = 0; c < 3; ++c) {
                const int m = (int(b[c]) * g + int(a[c]) * (256 - g)) >> 8;
                // Both shares of h add up to 256, and the final shift also reduces 16 bits to 8.
                // With m = 32768 and weight 255, boost is 382: h = 0 gives 128, and h = 255 gives
                // (48896 x 255 + 32768) >> 16 = 190. Bright pixels can pass 255, hence the limit.
                channels[c] = uint32_t(std::min(255, (((m * boost) >> 8) * h + (256 - h) * m) >> 16));
            }
            out[x] = 0xFF000000u | channels[0] << 16 | channels[1] << 8 | channels[2];
        }
    }
}

// A work picture that may not be had: empty on failure.
std::vector<uint16_t> workPicture(size_t values)
{
    // An allocation failure becomes an empty vector, which the film strip reports as -1 instead of
    // letting the exception reach its caller.
    try {
        return std::vector<uint16_t>(values, kStripGrey);
    } catch (const std::bad_alloc &) {
        return {};
    }
}

} // namespace

int MP_UI_RenderExposureBlend(int srcWidth, int srcHeight, const uint16_t *imageA, const uint16_t *weightA,
                              const int16_t *correctionA, const uint16_t *imageB, const uint16_t *weightB,
                              const int16_t *correctionB, int dstWidth, int dstHeight, uint32_t *dst, float crossFade,
                              float strength, int /*mode*/, int fadeOn)
{
    if (!imageA || !weightA || !correctionA || !imageB || !weightB || !correctionB || !dst || srcWidth <= 0 ||
        srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return -2;
    // Without fading just one exposure shows: 0.49 becomes 0 (image A alone) and 0.5 becomes 1
    // (image B alone).
    if (fadeOn != 1)
        crossFade = crossFade < 0.5f ? 0.0f : 1.0f;
    MP_ViewJobBlock &job = MP_ViewJob;
    job.width = dstWidth;
    job.height = dstHeight;
    job.dstARGB = dst;
    job.srcWidth = srcWidth;
    job.srcHeight = srcHeight;
    job.rgb48 = imageA;
    job.mono16 = weightA;
    job.signed16 = correctionA;
    job.rgb48B = imageB;
    job.mono16B = weightB;
    job.signed16B = correctionB;
    // Outside 0..1 the fractions would turn the integer mix into an extrapolation.
    job.fade = int(std::clamp(crossFade, 0.0f, 1.0f) * 256.0f);
    job.strength = int(std::clamp(strength, 0.0f, 1.0f) * 255.0f);
    // The source column of every destination column, trunc(x x (srcWidth / dstWidth)).
    std::vector<int32_t> columns(static_cast<size_t>(dstWidth));
    // The columns are worked out once here because every row uses the same ones. From 4000 to 1000
    // columns the scale is 4, so x = 250 reads column 1000.
    const float columnScale = float(srcWidth) / float(dstWidth);
    for (int x = 0; x < dstWidth; ++x)
        columns[size_t(x)] = std::min(int(float(x) * columnScale), srcWidth - 1);
    // The job borrows the local vector. That holds because MP_MT_RunViewBands returns only after
    // the bands are done; the pointer is cleared afterwards so that the shared record doesn't keep
    // a dangling one.
    job.columns = columns.data();
    MP_MT_RunViewBands(exposureBlendRowsTask, 0, dstHeight, MP_UI_GetThreadCount());
    job.columns = nullptr;
    return 0;
}

int MP_UI_RenderFilmStrip(int frameWidth, int frameHeight, int stripWidth, int stripHeight, int frameCount,
                          const uint16_t *const *frames, uint32_t *dst, int blend)
{
    // frameCount is tested before any_of, which needs a valid range to walk.
    if (!frames || !dst || frameWidth <= 0 || frameHeight <= 0 || stripWidth <= 0 || stripHeight <= 0 ||
        frameCount <= 0 || std::any_of(frames, frames + frameCount, [](const uint16_t *f) { return !f; }))
        return -2;
    // A frame far taller than wide still gets a thumbnail of one column.
    const int thumbWidth = std::max(1, int(float(stripHeight) * float(frameWidth) / float(frameHeight)));
    const size_t thumbValues = size_t(thumbWidth) * size_t(stripHeight) * 3;
    std::vector<uint16_t> strip = workPicture(size_t(stripWidth) * size_t(stripHeight) * 3);
    // Neighbouring thumbnails often show the same frames, and their frames never go back
    // along the strip: the last two resampled frames are kept, so that each frame is read
    // once (a read of a full-size frame costs far more than the rest of the strip).
    struct SCachedThumb {
        // -1 matches no frame index, so an unfilled slot never counts as a hit.
        int frame = -1;
        std::vector<uint16_t> pixels;
    } cache[2];
    cache[0].pixels = workPicture(thumbValues);
    cache[1].pixels = workPicture(thumbValues);
    std::vector<uint16_t> mixed = blend ? workPicture(thumbValues) : std::vector<uint16_t>();
    if (strip.empty() || cache[0].pixels.empty() || cache[1].pixels.empty() || (blend && mixed.empty()))
        return -1;

    int lastUsed = 1;
    const auto thumbOf = [&](int frame) -> const uint16_t * {
        for (int c = 0; c < 2; ++c)
            if (cache[c].frame == frame) {
                lastUsed = c;
                return cache[c].pixels.data();
            }
        // A miss overwrites the slot that was not used last. The blend relies on this: it holds
        // the pointer to its first frame while it asks for the second, and that request can't
        // overwrite the first.
        SCachedThumb &slot = cache[1 - lastUsed];
        MP_MT_ResampleRGB16(float(thumbWidth), float(stripHeight), float(thumbWidth), float(frameWidth),
                            float(frameHeight), 0.0f, 0.0f, float(frameWidth), float(frameHeight), frames[frame],
                            slot.pixels.data());
        slot.frame = frame;
        lastUsed = 1 - lastUsed;
        return slot.pixels.data();
    };
    const int count = std::max(1, stripWidth / thumbWidth);
    // The first thumbnail starts at column 0 and the last ends at the right edge. For a strip of
    // 1000 and thumbnails of 150, count is 6 and the starts lie 850 / 5 = 170 columns apart.
    const int divisor = count >= 3 ? count - 1 : 1;
    for (int i = 0; i < count; ++i) {
        const int start = int(float(i) / float(divisor) * float(stripWidth - thumbWidth));
        const uint16_t *thumb = nullptr;
        if (!blend) {
            thumb = thumbOf(std::min(frameCount - 1, int(float(start) * float(frameCount) / float(stripWidth))));
        } else {
            // t is the place in the series: 10 frames and start 510 of 1000 give 4.59, so frames 4
            // and 5 are mixed with a = 151 of 256 for frame 5. With a single frame both indices
            // are limited to 0 and the mix returns that frame.
            const float t = float(std::max(1, frameCount - 1)) * float(start) / float(stripWidth);
            const int k = int(t);
            const uint16_t *first = thumbOf(std::min(frameCount - 1, k));
            const uint16_t *second = thumbOf(std::min(frameCount - 1, k + 1));
            const int a = int((t - float(k)) * 256.0f);
            for (size_t v = 0; v < thumbValues; ++v)
                mixed[v] = uint16_t((a * int(second[v]) + (256 - a) * int(first[v])) >> 8);
            thumb = mixed.data();
        }
        // A thumbnail wider than the strip is cut off at the right edge.
        const int left = std::max(0, start), right = std::min(stripWidth, start + thumbWidth);
        for (int y = 0; y < stripHeight && left < right; ++y)
            std::copy_n(thumb + (size_t(y) * size_t(thumbWidth) + size_t(left - start)) * 3, size_t(right - left) * 3,
                        strip.data() + (size_t(y) * size_t(stripWidth) + size_t(left)) * 3);
    }

    // The perforation: grey bands at the top and bottom, with holes in their middle rows
    // (every 8 columns, 4 wide) through which the frames show.
    for (int band = 0; band < kPerforationRows; ++band) {
        const bool holeRow = band >= 3 && band <= 5;
        for (const int y : {band, stripHeight - 1 - band}) {
            // In a strip of fewer than 7 rows the bands would reach past the opposite edge.
            if (y < 0 || y >= stripHeight)
                continue;
            uint16_t *row = strip.data() + size_t(y) * size_t(stripWidth) * 3;
            for (int x = 0; x < stripWidth; ++x)
                if (!holeRow || x % 8 < 2 || x % 8 > 5)
                    std::fill_n(row + size_t(x) * 3, 3, kStripGrey);
        }
    }
    MP_UI_ConvertRGB48ToARGB32(stripWidth, stripHeight, strip.data(), dst);
    return 0;
}
