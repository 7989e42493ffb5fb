/*
 * Recolours a picture after a sample image from a texture slot. The sample is condensed into
 * colour table A, the settings turn A into table B, and B maps the picture, either block by block
 * inside the frame's mix or in one direct call. Each stage needs the one before it to be complete.
 * An unusable sample or a failed allocation ends the run early, still with return value 0.
 */
#include "operators/tone/color_harmonic.h"

#include "core/blend_modes.h"
#include "core/color_math.h"
#include "core/engine_buffers.h"
#include "core/params.h"
#include "core/progress.h"
#include "operators/operator_frame.h"
#include "operators/tone/color_tables.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{

constexpr int kSampleRow = 0;
constexpr int kColorHarmonicLayerRow = 7;
constexpr int kColorHarmonicGeometryRow = 8;
constexpr int kTableSize = 17;
// Three channels of 16 bits; compared with the slot's channels field, which therefore has to hold
// bytes per pixel here.
constexpr int kSampleBytesPerPixel = 6;

// Memory from malloc must go back through free, not the delete that unique_ptr would use by
// default.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using HeapBlock = std::unique_ptr<T, FreeDeleter>;

// The elements are uninitialised and the pointer is null on failure, so callers test it and write
// before reading.
template <class T> HeapBlock<T> colorHarmonicAllocate(size_t count)
{
    return HeapBlock<T>(static_cast<T *>(std::malloc(count * sizeof(T))));
}

} // namespace

int32_t MP_calcPixelColorHarmonic(int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t,
                                  int32_t, MP_Params *params)
{
    // One of the 30 colour schemes, whatever the row holds.
    const int slot = int(MP_Clamp01(params->p[kSampleRow][0]) * 29.0f + 0.05f) + MP_COLOR_SCHEME_FIRST_SLOT;
    const float intensity = params->p[1][0];
    MP_ColorTableSettings settings;
    settings.intensity = intensity;
    settings.brightness = params->p[2][0];
    // Higher intensity pulls the exponent below 1, which raises values under 1: contrast 0.25
    // stays 0.25 at intensity 0 but becomes 0.5 at intensity 1.
    settings.contrast = std::pow(params->p[3][0], 1.0f - intensity * 0.5f);
    settings.colorStrength = std::pow(params->p[4][0], 1.0f - intensity * 0.25f);
    // Both protection sliders are inverted: slider 1 passes 0 and slider 0 passes 1.
    settings.skyProtection = 1.0f - params->p[5][0];
    settings.skinProtection = 1.0f - params->p[6][0];

    // A slot reduced to RGB24 or never loaded cannot be read as a sample.
    const MP_TextureSlot *sample = MP_UI_GetTextureSlot(slot);
    // Checked before the pixels are reinterpreted as 16-bit samples and before anything is
    // allocated, so leaving here needs no clean-up.
    if (!sample || !sample->pixels || sample->width < 1 || sample->height < 1 ||
        sample->channels != kSampleBytesPerPixel || width <= 0 || height <= 0)
        return 0;
    const auto *samplePixels = reinterpret_cast<const uint16_t *>(sample->pixels);

    // 17 x 17 x 17 entries of three floats, 14739 in all, for each table.
    const size_t tableFloats = size_t(kTableSize) * kTableSize * kTableSize * 3;
    HeapBlock<float> tableA = colorHarmonicAllocate<float>(tableFloats);
    HeapBlock<float> tableB = colorHarmonicAllocate<float>(tableFloats);
    if (!tableA || !tableB)
        return 0;

    MP_OperatorFrame frame(width, height, source, destination, params, kColorHarmonicLayerRow,
                           kColorHarmonicGeometryRow);
    MP_ReportOperatorProgress(0.01f);

    if (MP_calcImagetoLUT(samplePixels, sample->width, sample->height, tableA.get(), kTableSize, 2) != 0)
        return 0;
    MP_ReportOperatorProgress(0.1f);

    MP_calcLUTtoLUTCalc(kTableSize, tableA.get(), tableB.get(), settings);
    MP_ReportOperatorProgress(0.2f);

    if (frame.mixNeeded()) {
        // The mapped colours of a chunk go to the mix as the 16-bit values the direct
        // path would store, so that mixing them equals mixing a mapped copy of the image.
        // Unwaited passes: a block reads only its own pixels.
        MP_ColorTableMap map;
        // The map is prepared from finished table B, and both outlive the pass because the blocks
        // use the map by reference.
        if (!map.prepare(kTableSize, tableB.get()))
            return 0;
        constexpr int kSize = MP_MixChunk::kSize;
        frame.runMixedBlocksUnwaited(
            [&map](int, int, const float(&in)[3][kSize], float(&out)[3][kSize], int count) {
                const float *const channels[3] = {in[0], in[1], in[2]};
                float *const mapped[3] = {out[0], out[1], out[2]};
                // Maps whole channel arrays at once; the loop below then rewrites the same output
                // in place.
                map.mapUnits(channels, mapped, count);
                for (int c = 0; c < 3; ++c)
                    for (int i = 0; i < count; ++i)
                        out[c][i] = float(MP_StoreUnit(out[c][i])) * MP_INV_65535;
            },
            0);
    } else {
        MP_calcLUTtoImageFrom(width, height, kTableSize, tableB.get(), 0, source, destination);
    }
    MP_ReportOperatorProgress(0.6f);

    frame.reportDone();
    return 0;
}
