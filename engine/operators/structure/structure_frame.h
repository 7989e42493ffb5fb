#pragma once
// The frame of the structure overlays: the operators that lay a picture of the texture
// table (tone and light patterns, materials, dust, vignettes, light shapes, film frames, a
// second exposure) over the image, weighted by a masking curve over the source luminance
// and mixed in by layer mode, opacity and geometry shapes.
//
// Parameter rows, in catalogue order: sliders first (row 0 is the type slider that picks
// the texture), then position (x, y in entries 0 and 1), colour (red, green, blue in
// entries 2..4), the masking curve "Maskierung" (six points, x and y alternating), the
// layer effect (mode, opacity in percent) and the geometry shapes.
//
// Texture slot: int(p[0][0] x span + 0.05) + first, with p[0][0] held to 0..1 so that a
// preset never addresses another set's slot. A slot that is empty or holds pixels of
// another size than its set's is no texture: the entry returns MP_OUTOFMEMORY (-1) before
// anything is written. Kernels read a texture's width and height from its slot.
//
// An overlay entry runs: the entry checks (MP_EffectEntryReady), the texture, its own
// per-call copies, then an MP_StructureFrame, its tables, and the band passes of the
// general worker (final mix with mode, opacity and geometry) or of the fast worker (no
// mode, full opacity, no geometry: the effect colour stored directly). A cancel (the
// engine's abort flag) returns MP_ABORTED; set before the entry, it leaves the
// destination as it was (no pass is queued), as with the other per-pixel operators.

#include "operators/operator_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

struct MP_Params;

// The texture set of one overlay: its type slider runs over slots first .. first + span;
// bytesPerPixel is 6 for a set held as RGB16, 3 for one held as 8-bit RGB.
struct MP_StructureTextureSet {
    const char *kernel;
    int first;
    int span;
    int bytesPerPixel;
};

// Every overlay's set, one row per kernel (the micro structure's row names its first set;
// the kernel reads the chosen slot and the six after it).
constexpr int MP_STRUCTURE_TEXTURE_SET_COUNT = 23;
extern const MP_StructureTextureSet MP_StructureTextureSets[MP_STRUCTURE_TEXTURE_SET_COUNT];

// The set of `kernel`, or null.
const MP_StructureTextureSet *MP_FindStructureTextureSet(const char *kernel);

// The slot the type slider of `params` picks in `set`.
int MP_StructureSlot(const MP_Params *params, const MP_StructureTextureSet &set);

// A texture as the table holds it.
struct MP_StructureTexture {
    int slot = -1;
    const uint8_t *pixels = nullptr; // null: no texture
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    explicit operator bool() const { return pixels != nullptr; }
    size_t pixelCount() const { return size_t(width) * size_t(height); }
};

// The texture of the slot the type slider picks; empty (null pixels) when the slot is
// outside the table, empty, or holds pixels of another size than the set's.
MP_StructureTexture MP_StructureFetchTexture(const MP_Params *params, const MP_StructureTextureSet &set);

// An RGB16 copy of the texture's size in `copy` (width x height x 3 values): an RGB16
// texture as it is, each byte b of an 8-bit one as b << 8.
void MP_StructureWidenTexture(const MP_StructureTexture &texture, uint16_t *copy);

// The texture's RGB16 copy turned about its centre by (angle - 0.5) full turns: the pixel
// at polar angle t and radius r takes the clamped bilinear sample at t + (angle - 0.5) x
// 360 degrees and radius 0.9995 r, black where that lies outside. When the turn cannot get
// its work image the copy stays unturned.
void MP_StructureTurnTexture(const MP_StructureTexture &texture, float angle, uint16_t *copy);

// Fills the calculation's curve table from the six-point masking curve of row `row` (the
// natural cubic spline through the points, the outer x taken as -0.01 and 1.01, clamped to
// 0..1), in `slices` table slices on the engine's threads; returns the table.
const float *MP_StructureFillMaskingCurve(const MP_Params *params, int row, int slices);

// The masking weight of a source luminance: the curve's entry at trunc(luminance x 65535),
// the luminance held to 0..1.
inline float MP_StructureMaskWeight(const float *curve, float luminance)
{
    return curve[int(MP_Clamp01(luminance) * 65535.0f)];
}

// Luminance of a colour by the record's weights.
inline float MP_StructureLuminance(const MP_Params *params, const MP_Color &c)
{
    return params->lumr * c.r + params->lumg * c.g + params->lumb * c.b;
}

// The colour x with its hue turned by hueShift degrees and its saturation moved by
// satShift (held to 0.001..1), through hue, saturation and value.
inline MP_Color MP_StructureShiftColour(const MP_Color &x, float hueShift, float satShift)
{
    const float v = std::max(std::max(x.r, x.g), x.b);
    float delta = v - std::min(std::min(x.r, x.g), x.b);
    if (delta <= 0.0f)
        delta = 0.001f;
    float hue = 0.0f;
    float sat = 0.0f;
    if (v != 0.0f) {
        if (x.r == v)
            hue = (x.g - x.b) / delta;
        else if (x.g == v)
            hue = (x.b - x.r) / delta + 2.0f;
        else
            hue = (x.r - x.g) / delta + 4.0f;
        hue *= 60.0f;
        if (hue < 0.0f)
            hue += 360.0f;
        sat = delta / v;
    }
    sat = std::clamp(sat + satShift, 0.001f, 1.0f);
    hue += hueShift;
    if (hue < 0.0f)
        hue += 360.0f;
    if (hue >= 360.0f)
        hue -= 360.0f;

    const float sixth = hue / 60.0f;
    const int sector = std::clamp(int(std::floor(sixth)), 0, 5);
    const float f = sixth - float(sector);
    const float p = v * (1.0f - sat);
    const float q = v * (1.0f - f * sat);
    const float t = v * (1.0f - (1.0f - f) * sat);
    switch (sector) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

// The tint of a light texel L of the light overlays: L's colour shifted as above, and with
// more saturation drawn back towards L itself by L's mean, so the bright parts of the
// light keep their own colour.
inline MP_Color MP_StructureLightTint(const MP_Color &l, float hueShift, float satShift)
{
    MP_Color tinted = MP_StructureShiftColour(l, hueShift, satShift);
    if (satShift > 0.0f) {
        const float m = (l.r + l.g + l.b) * 0.33333f;
        const float keep = 1.0f - m;
        tinted = {keep * tinted.r + m * l.r, keep * tinted.g + m * l.g, keep * tinted.b + m * l.b};
    }
    return tinted;
}

constexpr int MP_STRUCTURE_PROGRESS_INTERVAL = 4;

// The passes of one overlay run.
class MP_StructureFrame
{
public:
    // Reads mode and opacity of `layerRow` and prepares the geometry shapes of
    // `geometryRow` (rewriting that row in place).
    MP_StructureFrame(int width, int height, const uint16_t *source, uint16_t *destination, MP_Params *params,
                      int layerRow, int geometryRow)
        : m_frame(width, height, source, destination, params, layerRow, geometryRow), m_source(source),
          m_destination(destination)
    {
    }

    // The fast worker runs: no layer mode, full opacity and no geometry shapes.
    bool fast() const { return !m_frame.mixNeeded(); }
    int layerMode() const { return m_frame.layerMode(); }
    float opacity() const { return m_frame.opacity(); }

    // The band passes (about 64 rows per thread and pass, progress after every fourth
    // pass; progressInterval 0: none, for overlays that report fixed fractions of their own
    // steps) into the destination. general(x, y, sourcePixel) gives the effect colour E of
    // the general worker, which the frame mixes with the source; pixels outside every
    // geometry shape keep their source colour without it. fast(x, y, sourcePixel) gives
    // the colour the fast worker stores, clamped to 0..1. A pass reads only the source
    // pixel it writes, so source and destination may be one buffer.
    template <class GeneralFn, class FastFn>
    void run(GeneralFn &&general, FastFn &&fast, int progressInterval = MP_STRUCTURE_PROGRESS_INTERVAL);

    // MP_SUCCESS, or MP_ABORTED when the engine's abort flag is set (the passes queued
    // nothing from then on).
    int32_t finish() const;

private:
    MP_OperatorFrame m_frame;
    const uint16_t *m_source;
    uint16_t *m_destination;
};

template <class GeneralFn, class FastFn>
void MP_StructureFrame::run(GeneralFn &&general, FastFn &&fast, int progressInterval)
{
    MP_OperatorFrame &frame = m_frame;
    if (frame.mixNeeded()) {
        frame.runMixed(general, progressInterval);
        return;
    }
    const uint16_t *source = m_source;
    uint16_t *target = m_destination;
    const int width = frame.width();
    frame.runRows(
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const size_t row = size_t(y) * size_t(width) * 3;
                const uint16_t *in = source + row;
                uint16_t *out = target + row;
                for (int x = 0; x < width; ++x, in += 3, out += 3) {
                    const MP_Color c = fast(x, y, in);
                    out[0] = MP_StoreUnit(c.r);
                    out[1] = MP_StoreUnit(c.g);
                    out[2] = MP_StoreUnit(c.b);
                }
            }
        },
        progressInterval);
}
