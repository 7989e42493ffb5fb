// Texture masks of the selective painter's local effects: the shared luminance and
// gradient planes, each layer's Phong table, curves, UV map and perspective weights, and
// the per-pixel projection, shading and mix.

#include "masks/sp_texture_masks.h"
#include "masks/sp_luminance_map.h"

#include "core/blend_modes.h"
#include "core/blur.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/samplers.h"
#include "core/task_queue.h"
#include "core/types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// A slider value of the record held to the range the painter passes (NaN: the low end).
float spTextureHeld(float value, float low, float high)
{
    // std::clamp would hand a NaN straight back, since both of its comparisons come out false; the
    // self-comparison catches it first.
    return value == value ? std::clamp(value, low, high) : low;
}

void spTextureTimingLine(double start, const char *text)
{
    if (MP_UI_GetLogOutput() == 0)
        return;
    std::printf("%6.2f ms - %s \r\n", MP_GetElapsedMs(start), text);
    std::fflush(stdout);
}

// The layer's texture slot when it holds an 8-bit RGB picture, else null.
const MP_TextureSlot *spTextureSlot(const SPEffectParams &params, int layer)
{
    const MP_TextureSlot *slot = MP_UI_GetTextureSlot(params.texture_index[layer]);
    // The UV map steps through the picture three bytes a texel, so any other channel count counts
    // as no texture.
    if (!slot || !slot->pixels || slot->channels != 3 || slot->width < 1 || slot->height < 1)
        return nullptr;
    return slot;
}

// ---- Luminance plane of the destination, ((R + G + B) x 5461) >> 14, over the rectangle
// grown by the radius and clipped to the image.

// ---- Gradient plane.

struct SPTextureGradientJob : MP_JobBlock {
    const uint16_t *plane = nullptr;
    // Two values a pixel, horizontal then vertical slope, each stored with 32768 added so that
    // flat ground reads 32768.
    uint16_t *gradient = nullptr;
    int xa = 0, xb = 0;
    float scale = 1.0f;
};

// Reads only the luminance plane and writes only the gradient plane behind it, so bands may read
// each other's border rows in any order.
void spTextureGradientBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPTextureGradientJob *>(task.job);
    const int w = job.width, h = job.height;
    for (int y = task.firstRow; y < task.endRow; ++y) {
        // Neighbours wrap around the image.
        const uint16_t *above = job.plane + size_t(y == 0 ? h - 1 : y - 1) * size_t(w);
        const uint16_t *row = job.plane + size_t(y) * size_t(w);
        const uint16_t *below = job.plane + size_t(y == h - 1 ? 0 : y + 1) * size_t(w);
        uint16_t *out = job.gradient + size_t(y) * size_t(w) * 2;
        for (int x = job.xa; x < job.xb; ++x) {
            const int l = x == 0 ? w - 1 : x - 1;
            const int r = x == w - 1 ? 0 : x + 1;
            // Slope across three rows (and below, three columns), the right side minus the left.
            // The sum stays within 3 x 65535 = 196605 either way, so at a scale of 1 or less the
            // shifted value stays within about 12288 and fits the 16 bits after the bias. A right
            // column brighter by 1600 in all three rows gives 4800 >> 4 = 300, stored as 33068.
            const int sx = int(row[r]) - row[l] + above[r] - above[l] + below[r] - below[l];
            const int sy = int(below[x]) - above[x] + below[l] - above[l] + below[r] - above[r];
            const int gx = int(float(sx) * job.scale) >> 4;
            const int gy = int(float(sy) * job.scale) >> 4;
            out[2 * x] = uint16_t(gx + 32768);
            out[2 * x + 1] = uint16_t(gy + 32768);
        }
    }
}

// ---- Phong table and curves.

struct SPTexturePhongJob : MP_JobBlock {
    MP_SPPhongTables *tables = nullptr;
    float exponent = 1.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
};

// Fills the four curves for the inputs i / 65535. The half added to the highlight curve makes it
// run from 0.5 to about 1.5, so the shading can darken as well as brighten. A colour exponent of 0
// turns its whole curve into 1, entry 0 included.
void spTexturePhongSlice(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPTexturePhongJob *>(task.job);
    MP_SPPhongTables &t = *job.tables;
    for (int i = task.firstRow; i < task.endRow; ++i) {
        const float b = float(i) * (1.0f / 65535.0f);
        t.phong[i] = std::pow(b, job.exponent) + 0.5f;
        t.red[i] = std::pow(b, job.red);
        t.green[i] = std::pow(b, job.green);
        t.blue[i] = std::pow(b, job.blue);
    }
}

// ---- UV map.

struct SPTextureUVJob : MP_JobBlock {
    const uint8_t *texture = nullptr;
    // Three bytes a texel: horizontal relief, grey, vertical relief. The grey byte serves as input
    // for the other two.
    uint8_t *uv = nullptr;
    int reach = 3;
    // Wrapped column and row of index i - reach, for i in 0 .. side + 2 x reach.
    const int32_t *columnAt = nullptr;
    const int32_t *rowAt = nullptr;
};

// Treats the slice's rows as one run of texels and fills only the middle byte of each, the one the
// relief pass reads.
void spTextureUVGrey(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPTextureUVJob *>(task.job);
    const size_t begin = size_t(task.firstRow) * size_t(job.width);
    const size_t end = size_t(task.endRow) * size_t(job.width);
    for (size_t i = begin; i < end; ++i) {
        const uint8_t *px = job.texture + i * 3;
        job.uv[i * 3 + 1] = uint8_t((int(px[0]) + px[1] + px[2]) / 3);
    }
}

// Takes the slope of the grey bytes over a square window of 2 x reach + 1 texels a side. It writes
// bytes 0 and 2 and reads only byte 1, so it can work in the same buffer while other slices read
// across the border.
void spTextureUVRelief(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPTextureUVJob *>(task.job);
    const int tw = job.width, r = job.reach, shift = r + 1;
    const auto grey = [&job, tw](int row, int column) {
        return int(job.uv[(size_t(row) * size_t(tw) + column) * 3 + 1]);
    };
    for (int y = task.firstRow; y < task.endRow; ++y) {
        for (int x = 0; x < tw; ++x) {
            int gx = 0, gy = 0;
            for (int dy = -r; dy <= r; ++dy) {
                const int row = job.rowAt[y + dy + r];
                int left = 0, right = 0;
                for (int d = 1; d <= r; ++d) {
                    left += grey(row, job.columnAt[x - d + r]);
                    right += grey(row, job.columnAt[x + d + r]);
                }
                gx += right - left;
                const int total = left + right + grey(row, job.columnAt[x + r]);
                // Rows above the texel count negative, rows below positive and its own row not at
                // all, which makes the window sum a vertical slope.
                gy += dy > 0 ? total : (dy < 0 ? -total : 0);
            }
            uint8_t *out = job.uv + (size_t(y) * size_t(tw) + x) * 3;
            // Flat ground gives 128 and the clamp keeps the byte in 1..255. With reach 3, a right
            // half brighter by 40 sums to 7 x 3 x 40 = 840, and 840 >> 4 = 52 is stored as 180.
            out[0] = uint8_t(std::clamp(gx >> shift, -127, 127) + 128);
            out[2] = uint8_t(std::clamp(gy >> shift, -127, 127) + 128);
        }
    }
}

// ---- Perspective weights of one axis.

void spTexturePerspectiveAxis(float *a, int n, float p)
{
    // A perspective of exactly 0 matches none of the branches below and keeps these zero weights.
    std::fill(a, a + n, 0.0f);
    // Length of a ramp of k entries, held to at least 1 so that very short or empty ramps never
    // divide by zero.
    const auto span = [](int k) { return k - 1 >= 2 ? float(k - 1) : 1.0f; };
    // Up to half strength the weights are one ramp from 0 at the first entry to 2p at the last: p
    // = 0.25 ends at 0.5.
    if (p > 0.0f && p < 0.5f) {
        for (int i = 0; i < n; ++i)
            a[i] = float(i) / span(n) * p * 2.0f;
    } else if (p >= 0.5f) {
        const float j = (std::fabs(p) - 0.5f) * 2.0f;
        // Beyond half strength the peak moves from the far end towards the first entry and the
        // ends rise or fall with j. For n = 100 and p = 0.75, j is 0.5 and o is 50: the weights
        // climb from 0.5 to 1 at entry 49, then fall from about 1.01 to 0.51. The slight excess
        // over 1 is scaled away in MP_CalcSPTexturePerspective.
        const int o = int(float(n) - (p - 0.5f) * float(n) * 2.0f);
        for (int i = 0; i < n; ++i)
            a[i] = i < o ? float(i) / span(o) * (1.0f - j) + j : float(n - i) / span(n - o) * j + (1.0f - j);
    } else if (p > -0.5f && p < 0.0f) {
        for (int i = 0; i < n; ++i)
            a[i] = float(n - i) / span(n) * p * -2.0f;
    } else if (p <= -0.5f) {
        const float j = (std::fabs(p) - 0.5f) * 2.0f;
        // The negative counterpart: at p = -0.5 the peak sits at the first entry, and it moves to
        // the far end as p goes to -1.
        const int o = int((-p - 0.5f) * float(n) * 2.0f);
        for (int i = 0; i < n; ++i)
            a[i] = i < o ? float(i) / span(o) * j + (1.0f - j) : float(n - i) / span(n - o) * (1.0f - j) + j;
    }
}

// Weight at position s between entries int(s) and the next; the fraction is held to
// 0..1, so a sample left of column 0 never extrapolates past the largest weight (which
// would bring 1 - cw - rw + 0.001 to zero or below).
inline float spTextureWeightAt(const float *a, int n, float s)
{
    const int i0 = std::clamp(int(s), 0, n - 1);
    // At the last entry both indexes coincide, so the weight stays at its final value and nothing
    // past the array is read.
    const int i1 = std::min(i0 + 1, n - 1);
    const float fraction = std::clamp(s - float(i0), 0.0f, 1.0f);
    return a[i0] + (a[i1] - a[i0]) * fraction;
}

// ---- The layer pass.

// Sample rows of each quality, top to bottom, by samples per row.
constexpr int kSPTextureRows[5][5] = {{1}, {1, 3, 1}, {3, 3, 3}, {1, 3, 5, 3, 1}, {3, 5, 5, 5, 3}};
// The row count has to be kept apart because unused cells of the pattern table are 0, which the
// sampling loop would take for a row of one sample.
constexpr int kSPTextureRowCount[5] = {1, 3, 3, 5, 5};
// The largest pattern, 3 + 5 + 5 + 5 + 3 samples; sampleX and sampleY have exactly this many
// places, so a larger pattern needs a larger limit.
constexpr int kSPTextureMaxSamples = 21;

// Everything the pixel loop needs, settled once per layer by MP_CalcSPTextureMask and
// spTextureMaskSettings; the bands share it and only read it.
struct SPTextureMaskJob : MP_SPEffectsJob {
    const uint8_t *texture = nullptr;
    const uint8_t *uv = nullptr;
    int tw = 0, th = 0;
    const float *columnWeights = nullptr;
    const float *rowWeights = nullptr;
    const MP_SPPhongTables *tables = nullptr;
    int mode = 0;
    // Opacity in 14-bit fixed point, 0..16384.
    int32_t e = 0;
    int samples = 1;
    float sampleX[kSPTextureMaxSamples] = {};
    float sampleY[kSPTextureMaxSamples] = {};
    // sx and sy are texels per image pixel, dx and dy the texel shift per luminance step, ox and
    // oy the fixed offset in texels.
    float sx = 0, sy = 0, dx = 0, dy = 0, ox = 0, oy = 0;
    float contrast = 0, bf = 0, sa = 0, rs = 0, shading = 0, colorSource = 0, af = 0;
};

// Projects, tones, shades and mixes each masked pixel in place. Surroundings come from the shared
// planes, not from the destination, so pixels already written by this layer do not influence
// others. The template flag takes the choice between blend mode and direct mix out of the pixel
// loop.
template <bool Blend> void spTextureMaskBand(TaskFuncParams task)
{
    const auto &job = *static_cast<const SPTextureMaskJob *>(task.job);
    const SPEffectParams &params = *job.params;
    const int w = job.width, h = job.height;
    const uint16_t *mask = params.texture_mask[job.index];
    const size_t mw = params.mask_width;
    const uint16_t *lum = job.scratch;
    // The gradient plane starts right after the luminance plane, where
    // MP_CalcGradientFromLuminanceMap puts it; the scratch image therefore has to hold three
    // values a pixel.
    const uint16_t *gradient = job.scratch + size_t(w) * size_t(h);
    const MP_SPPhongTables &t = *job.tables;
    // Coordinates are taken from the image centre, so scale and perspective spread the texture
    // outwards from there.
    const float halfW = float(w / 2), halfH = float(h / 2);
    const float cs = job.colorSource;

    for (int y = task.firstRow; y < task.endRow; ++y) {
        const uint16_t *maskRow = mask + size_t(job.rowMap[y]) * mw;
        for (int x = job.x0; x < job.x1; ++x) {
            const int32_t m = maskRow[job.columnMap[x]];
            if (m == 0)
                continue;
            const size_t at = size_t(y) * size_t(w) + size_t(x);
            uint16_t *px = params.destination + at * 3;
            // The product peaks at 16384 x 65535, which fits 31 bits. Opacity 0.5 under a full
            // mask gives 8192 x 65535 >> 14 = 32767, a weight of about 0.5.
            const float k = float((job.e * m) >> 14) * (1.0f / 65535.0f);
            const MP_Color c = MP_ColorFromRGB16(px);
            const float lq = float(lum[at]);

            // Sums over the samples: three colours, then the horizontal and vertical relief; af
            // turns them into averages.
            int acc[5] = {0, 0, 0, 0, 0};
            for (int s = 0; s < job.samples; ++s) {
                const float xs = float(x) + job.sampleX[s];
                const float ys = float(y) + job.sampleY[s];
                const float cw = spTextureWeightAt(job.columnWeights, w, xs);
                const float rw = spTextureWeightAt(job.rowWeights, h, ys);
                // Zero weights give a factor near 1, and a combined weight of 0.5 nearly doubles
                // it, so the texture looks half as large there. The weights were scaled to sum to
                // 1 at most, and the 0.001 keeps the divisor above zero at that limit.
                const float f = 1.0f / (1.0f - cw - rw + 0.001f);
                // The luminance term slides the texture over brighter pixels, which makes it
                // appear to follow the picture's forms.
                const float u = (xs - halfW) * job.sx * f - lq * job.dx - job.ox;
                const float v = job.sy * f * (ys - halfH) - lq * job.dy - job.oy;
                MP_tex2D8intBilinearSeemlessAdd(u, v, job.tw, job.th, job.texture, job.uv, acc);
            }
            float tone[3];
            for (int i = 0; i < 3; ++i) {
                const float value = float(acc[i]) * job.af;
                // Contrast pivots on 0.5. The clamp also protects the curve lookups below, whose
                // 16-bit index would otherwise wrap around.
                tone[i] = MP_Clamp01(value + (value - 0.5f) * job.contrast);
            }
            const float tdx = float(acc[3]) * job.af;
            const float tdy = float(acc[4]) * job.af;
            const float cR = t.red[uint16_t(int(tone[0] * 65535.0f))];
            const float cG = t.green[uint16_t(int(tone[1] * 65535.0f))];
            const float cB = t.blue[uint16_t(int(tone[2] * 65535.0f))];

            const float brightness = (lq / 65535.0f * 1.5f + job.sa + std::max(c.r, std::max(c.g, c.b))) * job.bf;
            float sum = c.r + c.g + c.b;
            // A black pixel would divide by zero in gp. Its own channels are 0, so only the
            // texture-coloured share can still brighten it.
            if (!(sum > 0.0f))
                sum = 0.001f;
            // Scales the pixel's own colour so that its three channels add up to the texture's
            // total brightness, keeping the pixel's hue. The share cs uses the texture's own
            // colours instead: at cs = 1, gp is 0.
            const float gp = (1.0f - cs) * (cR * brightness + cG * brightness + cB * brightness) / sum;

            // The slope of the picture minus that of the texture, whose 0..1 average is spread to
            // -1..1 first.
            const float nx = float(int(gradient[at * 2]) - 32768) * job.rs - (tdx * 2.0f - 1.0f);
            const float ny = float(int(gradient[at * 2 + 1]) - 32768) * job.rs - (tdy * 2.0f - 1.0f);
            // The divisor is at least 1, so the index cannot exceed 65535. Where both slopes
            // cancel, the lookup hits the top of the curve, about 1.5; a slope of 1 on one axis
            // drops it to the middle, index 32767.
            const float shade = t.phong[uint16_t(int(65535.0f / (nx * nx + ny * ny + 1.0f)))];

            MP_Color out;
            if constexpr (Blend) {
                const MP_Color col{MP_Clamp01(gp * c.r + cs * cR * brightness),
                                   MP_Clamp01(gp * c.g + cs * cG * brightness),
                                   MP_Clamp01(gp * c.b + cs * cB * brightness)};
                const MP_Color blended = MP_calcLayerMethodOpacity(c, col, job.mode);
                // Shading works only on the layer's share: with shading 0.5 and a highlight of
                // 1.5, that share is multiplied by 1.25.
                const float q = (1.0f - job.shading + job.shading * shade) * k;
                out = {MP_Clamp01(q * blended.r + (1.0f - k) * c.r), MP_Clamp01(q * blended.g + (1.0f - k) * c.g),
                       MP_Clamp01(q * blended.b + (1.0f - k) * c.b)};
            } else {
                // Same shading as in the blend branch, but the colour is not clamped before the
                // mix, so values above 1 still count until the final clamp.
                const float q = (job.shading * shade + (1.0f - job.shading)) * k;
                out = {MP_Clamp01((1.0f - k) * c.r + q * (gp * c.r + cs * cR * brightness)),
                       MP_Clamp01((1.0f - k) * c.g + q * (gp * c.g + cs * cG * brightness)),
                       MP_Clamp01((1.0f - k) * c.b + q * (gp * c.b + cs * cB * brightness))};
            }
            MP_StoreRGB16(out, px);
        }
    }
}

// Values of one layer that every pixel shares.
void spTextureMaskSettings(const SPEffectParams &params, int layer, int w, int h, SPTextureMaskJob *job)
{
    const float scale = spTextureHeld(params.texture_scale[layer], 1.0f, 20.0f);
    const float specularity = spTextureHeld(params.texture_specularity[layer], 1.0f, 256.0f);
    const float structure = spTextureHeld(params.texture_structure[layer], 0.0f, 2.0f);
    const float contrast = spTextureHeld(params.texture_contrast[layer], -1.0f, 1.0f);
    const float luminance = spTextureHeld(params.texture_luminance[layer], 0.0f, 2.0f);
    // Both pieces meet at 1 for the neutral 0. Below it the factor falls linearly to 0.1 at -1;
    // above it the factor grows as a square, reaching 4 at 0.5 and 9 at 1.
    const auto stretch = [](float sh) {
        const float a = sh + 1.0f;
        return a < 1.0f ? a * 0.9f + 0.1f : (2.0f * sh + 1.0f) * (2.0f * sh + 1.0f);
    };
    // A one-pixel image has no span to spread the texture over: taken as two pixels.
    const float t = 1.0f / float(std::max(1, std::max(w, h) - 1));
    const float tw = float(job->tw), th = float(job->th);
    // Both axes use the longer image side, so the image's aspect does not stretch the texture. At
    // scale 4 and neutral stretch, the longer side runs through four texture lengths.
    job->sx = tw * t * scale * stretch(spTextureHeld(params.texture_scale_h[layer], -1.0f, 1.0f));
    job->sy = th * t * scale * stretch(spTextureHeld(params.texture_scale_v[layer], -1.0f, 1.0f));
    // A full-white pixel shifts by the whole distortion: 0.1 at scale 4 moves it 0.1 x 2 = 0.2
    // texture widths.
    job->dx = tw / 65535.0f * spTextureHeld(params.texture_distort_h[layer], -1.0f, 1.0f) * (scale * 0.25f + 1.0f);
    job->dy = th / 65535.0f * spTextureHeld(params.texture_distort_v[layer], -1.0f, 1.0f) * (scale * 0.25f + 1.0f);
    job->ox = tw * spTextureHeld(params.texture_offset_h[layer], -1.0f, 1.0f);
    job->oy = th * spTextureHeld(params.texture_offset_v[layer], -1.0f, 1.0f);
    // The lowest setting gives -0.75, which leaves a quarter of the texture's contrast instead of
    // flattening it to grey; the highest triples it.
    job->contrast = contrast >= 0.0f ? 2.0f * contrast : 0.75f * contrast;
    // Luminance 0 turns the texture's light off, 1 gives about 0.71 and 2 gives 2.
    job->bf = 2.0f * std::pow(luminance * 0.5f, 1.5f);
    job->sa = specularity / 2048.0f;
    job->rs = structure / 65.535f;
    // Either relief or highlight alone is enough to bring shading in; structure 0 with specularity
    // 1 gives 0, and the layer stays unshaded.
    job->shading = std::max(std::sqrt(structure * 0.5f), std::sqrt((specularity - 1.0f) / 255.0f));
    job->colorSource = spTextureHeld(params.texture_color_source[layer], 0.0f, 1.0f);
    job->e = int32_t(spTextureHeld(params.texture_opacity[layer], 0.0f, 1.0f) * 16384.0f);
    job->mode = params.texture_layer_fx[layer];

    // Supersampling pattern: rows of samples spaced by the step, centred on the pixel.
    const int quality = std::clamp(int(params.texture_quality[layer]), 0, 4);
    const int rows = kSPTextureRowCount[quality];
    const int above = rows / 2;
    const int centre = kSPTextureRows[quality][above] / 2;
    // Keeps the samples inside the pixel: the three-row patterns step by 1/3 and the five-row ones
    // by 0.2, reaching 0.4 from the centre. The single sample of quality 0 gets a step of 0.
    const float step = (1.0f - 1.0f / float(2 * centre + 1)) * 0.5f / float(std::max(1, above));
    job->samples = 0;
    for (int r = 0; r < rows; ++r) {
        const int half = kSPTextureRows[quality][r] / 2;
        for (int cx = -half; cx <= half; ++cx) {
            job->sampleX[job->samples] = float(cx) * step;
            job->sampleY[job->samples] = float(r - above) * step;
            ++job->samples;
        }
    }
    // Averages the samples and brings their 16-bit range to 0..1 in one factor.
    job->af = (1.0f / float(job->samples)) * (1.0f / 65535.0f);
}

} // namespace

// Expects the finished luminance plane at the start of `scratch` and writes the slopes behind it.
// There are no checks here: block and buffer must exist. A scale above 1 could push a slope out of
// its 16 bits.
void MP_CalcGradientFromLuminanceMap(SPEffectParams *params, uint16_t *scratch, int x0, int y0, int x1, int y1,
                                     int radius, float scale)
{
    const int w = int(params->out_width);
    const int h = int(params->out_height);
    SPTextureGradientJob job;
    job.width = w;
    job.height = h;
    job.plane = scratch;
    job.gradient = scratch + size_t(w) * size_t(h);
    job.xa = std::max(0, x0 - radius);
    job.xb = std::min(w, x1 + radius);
    job.scale = scale;
    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunSPEffectsBands(spTextureGradientBand, &task, std::max(0, y0 - radius), std::min(h, y1 + radius));
}

void MP_CalcSPPhongTable(const SPEffectParams *params, int layer, MP_SPPhongTables *tables)
{
    const float specularity = spTextureHeld(params->texture_specularity[layer], 1.0f, 256.0f);
    const float e = std::pow((specularity - 1.0f) / 255.0f, 1.5f);
    // Gamma 0.5 gives exponent 1, a straight line; 0 gives 1.995 and darkens, while 1 gives 0.005
    // and lifts nearly everything to white.
    const auto factor = [](float gamma) { return (1.0f - spTextureHeld(gamma, 0.0f, 1.0f)) * 1.99f + 0.005f; };
    const float fR = factor(params->texture_gamma_r[layer]);
    const float fG = factor(params->texture_gamma_g[layer]);
    const float fB = factor(params->texture_gamma_b[layer]);

    SPTexturePhongJob job;
    job.tables = tables;
    // Each channel gives up half of the others' departures from 1. With gamma 0 for green alone,
    // green gets 1.995 and red and blue 0.5025, so the shift in colour grows. The lower clamp
    // matters because a negative exponent would make entry 0 infinite.
    job.red = std::clamp(fR - (std::fabs(1.0f - fG) + std::fabs(1.0f - fB)) * 0.5f, 0.0f, 4.0f);
    job.green = std::clamp(fG - (std::fabs(1.0f - fR) + std::fabs(1.0f - fB)) * 0.5f, 0.0f, 4.0f);
    job.blue = std::clamp(fB - (std::fabs(1.0f - fR) + std::fabs(1.0f - fG)) * 0.5f, 0.0f, 4.0f);
    // Image pixels per mask pixel, as an integer quotient: a coarse mask tightens the highlight.
    const int64_t imagePixels = int64_t(params->out_width) * int64_t(params->out_height);
    // The added 1 prevents division by zero for an empty mask and lowers exact ratios: a 2000 x
    // 1000 image over a 1000 x 500 mask counts as 3, not 4. At equal sizes the quotient is 0, and
    // the exponent is 1 for any specularity.
    const int64_t maskPixels = int64_t(params->mask_width) * int64_t(params->mask_height) + 1;
    job.exponent = float(imagePixels / maskPixels) * (e * 255.0f + 1.0f) * 0.2f + 1.0f;

    TaskFuncParams task{};
    task.job = &job;
    MP_MT_RunTableSlices(spTexturePhongSlice, &task, std::max(1, MP_UI_GetThreadCount()));
}

// Returns an empty buffer when the slot holds no RGB picture or memory runs out. The caller owns
// the result and must keep it until the layer's pixel pass has finished.
MP_WorkBuffer MP_CalcSPUVMap(const SPEffectParams *params, int layer)
{
    const MP_TextureSlot *slot = spTextureSlot(*params, layer);
    if (!slot)
        return {};
    const int tw = slot->width, th = slot->height;
    const int reach = tw >= 500 ? 4 : 3;
    MP_WorkBuffer uv = MP_GetWorkBuffer<uint8_t>(size_t(tw) * size_t(th) * 3);
    // Wrapped indexes for every column and row a window reaches, however small the texture.
    MP_WorkBuffer wrap = MP_GetWorkBuffer<int32_t>(size_t(tw) + size_t(th) + 4 * size_t(reach) + 2);
    if (!uv || !wrap)
        return {};
    int32_t *columnAt = wrap.as<int32_t>();
    // One buffer holds both index tables; the column table takes tw + 2 x reach + 1 entries and
    // the row table the rest.
    int32_t *rowAt = columnAt + tw + 2 * reach + 1;
    // The second modulo lifts negative remainders: column -3 of a texture two texels wide becomes
    // (-1 + 2) % 2 = 1.
    for (int i = 0; i <= tw + 2 * reach; ++i)
        columnAt[i] = ((i - reach) % tw + tw) % tw;
    for (int i = 0; i <= th + 2 * reach; ++i)
        rowAt[i] = ((i - reach) % th + th) % th;

    SPTextureUVJob job;
    job.width = tw;
    job.height = th;
    job.texture = slot->pixels;
    job.uv = uv.as<uint8_t>();
    job.reach = reach;
    job.columnAt = columnAt;
    job.rowAt = rowAt;
    TaskFuncParams task{};
    task.job = &job;
    const int slices = std::max(1, MP_UI_GetThreadCount());
    // The relief reads grey bytes of neighbouring slices: the first pass is complete first.
    MP_MT_RunRowBands(spTextureUVGrey, &task, th, slices);
    MP_MT_RunRowBands(spTextureUVRelief, &task, th, slices);
    return uv;
}

// Needs w and h of at least 1, since the largest weight is read from each array.
void MP_CalcSPTexturePerspective(float *columnWeights, float *rowWeights, int w, int h, const SPEffectParams *params,
                                 int layer)
{
    spTexturePerspectiveAxis(columnWeights, w, spTextureHeld(params->texture_perspective_h[layer], -1.0f, 1.0f));
    spTexturePerspectiveAxis(rowWeights, h, spTextureHeld(params->texture_perspective_v[layer], -1.0f, 1.0f));
    const float columnMax = std::max(0.0f, *std::max_element(columnWeights, columnWeights + w));
    const float rowMax = std::max(0.0f, *std::max_element(rowWeights, rowWeights + h));
    const float total = columnMax + rowMax;
    // One divisor for both axes keeps their proportion and caps the combined weight at 1 wherever
    // they meet: maxima of 1 and 0.6 become 0.625 and 0.375.
    if (total > 1.0f) {
        for (int i = 0; i < w; ++i)
            columnWeights[i] /= total;
        for (int i = 0; i < h; ++i)
            rowWeights[i] /= total;
    }
}

// Checks the slot again, as the UV map may be empty for want of a picture; in that case the layer
// leaves the destination unchanged.
void MP_CalcSPTextureMask(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1, int w, int h,
                          const int32_t *columnMap, const int32_t *rowMap, const uint16_t *scratch,
                          const uint8_t *uvMap, const MP_SPPhongTables *tables)
{
    const MP_TextureSlot *slot = spTextureSlot(*params, layer);
    if (!slot || !uvMap || !tables || w < 1 || h < 1)
        return;
    MP_WorkBuffer columnWeights = MP_GetWorkBuffer<float>(size_t(w));
    MP_WorkBuffer rowWeights = MP_GetWorkBuffer<float>(size_t(h));
    if (!columnWeights || !rowWeights)
        return;
    MP_CalcSPTexturePerspective(columnWeights.as<float>(), rowWeights.as<float>(), w, h, params, layer);

    SPTextureMaskJob job;
    job.width = w;
    job.height = h;
    job.params = params;
    job.index = layer;
    job.x0 = x0;
    job.x1 = x1;
    job.columnMap = columnMap;
    job.rowMap = rowMap;
    // The shared job record has a writable pointer; the texture bands only read through it.
    job.scratch = const_cast<uint16_t *>(scratch);
    job.texture = slot->pixels;
    job.uv = uvMap;
    job.tw = slot->width;
    job.th = slot->height;
    job.columnWeights = columnWeights.as<float>();
    job.rowWeights = rowWeights.as<float>();
    job.tables = tables;
    spTextureMaskSettings(*params, layer, w, h, &job);

    TaskFuncParams task{};
    task.job = &job;
    // The weights and the job belong to this call, so the wait inside the band runner has to end
    // before they are released.
    MP_MT_RunSPEffectsBands(job.mode > 0 ? spTextureMaskBand<true> : spTextureMaskBand<false>, &task, y0, y1);
}

// Prepares the planes all texture layers of a call share. The order is fixed: luminance, blur in
// place, then slopes of the blurred plane. An abort between steps returns with the later planes
// not built.
void MP_CalcSPTexturePlanes(SPEffectParams *params, uint16_t *scratch, int x0, int y0, int x1, int y1)
{
    const int w = int(params->out_width);
    const int h = int(params->out_height);
    // Two percent of the longer side, 80 pixels for 4000; an image side of 40 gives 0 and the
    // rectangle does not grow.
    const int radius = int(float(std::max(w, h)) * 0.02f);

    double start = MP_GetTimeStamp();
    // The blur and the wrapped gradient read the plane beyond the grown rectangle: start
    // from a cleared plane there, so no pixel depends on what the scratch image held.
    if (x0 - radius > 0 || y0 - radius > 0 || x1 + radius < w || y1 + radius < h)
        std::memset(scratch, 0, size_t(w) * size_t(h) * sizeof(uint16_t));
    MP_CalcSPLuminanceMap(params, scratch, x0, y0, x1, y1, radius);
    spTextureTimingLine(start, "MP_CalcSPLuminanceMap");
    if (MP_UI_GetAbort() != 0)
        return;

    start = MP_GetTimeStamp();
    // A blur that cannot run leaves the plane unblurred, which the layers accept.
    MP_MT_BlurUnsignedShortBufferKernelSize(radius, 2, w, h, scratch, scratch, 0, 2);
    spTextureTimingLine(start, "MP_MT_BlurUnsignedShortBufferKernelSize");
    if (MP_UI_GetAbort() != 0)
        return;

    start = MP_GetTimeStamp();
    const float coarseness = float(std::max(w, h)) / float(std::max(params->mask_width, params->mask_height));
    // Only an image smaller than its mask softens the relief: a ratio of 0.5 gives about 0.54,
    // while 1 and above are held to 1.
    const float scale = std::clamp(std::pow(coarseness, 0.9f), 0.001f, 1.0f);
    MP_CalcGradientFromLuminanceMap(params, scratch, x0, y0, x1, y1, 1, scale);
    spTextureTimingLine(start, "MP_CalcGradientFromLuminanceMap");
}

// Runs one layer: curves, then UV map, then the pixel pass that uses both. It relies on
// MP_CalcSPTexturePlanes having filled `scratch` for the same area. An abort seen before the pixel
// pass leaves the destination as it was.
void MP_CalcSPEffects_TextureMask(SPEffectParams *params, int layer, int x0, int y0, int x1, int y1,
                                  const int32_t *columnMap, const int32_t *rowMap, uint16_t *scratch)
{
    double start = MP_GetTimeStamp();
    MP_WorkBuffer tables = MP_GetWorkBuffer<MP_SPPhongTables>(1);
    if (!tables)
        return;
    MP_CalcSPPhongTable(params, layer, tables.as<MP_SPPhongTables>());
    spTextureTimingLine(start, "Phongtable");
    if (MP_UI_GetAbort() != 0)
        return;

    start = MP_GetTimeStamp();
    const MP_WorkBuffer uv = MP_CalcSPUVMap(params, layer);
    spTextureTimingLine(start, "Create UV-Map");
    if (MP_UI_GetAbort() != 0)
        return;

    start = MP_GetTimeStamp();
    MP_CalcSPTextureMask(params, layer, x0, y0, x1, y1, int(params->out_width), int(params->out_height), columnMap,
                         rowMap, scratch, uv.as<uint8_t>(), tables.as<MP_SPPhongTables>());
    char text[160];
    // The log shows the record's raw values, before they are held to their ranges; an overlong
    // line is cut to the buffer.
    std::snprintf(text, sizeof text, "Texturemask: %d - Index:%d - Scale:%f - Phong:%f", layer,
                  params->texture_index[layer], double(params->texture_scale[layer]),
                  double(params->texture_specularity[layer]));
    spTextureTimingLine(start, text);
}
