/*
 * Turns the slider rows of three light overlays into MP_LightShapeSettings and hands them, with
 * the fetched texture, to MP_RunLightShape, which does the drawing; no pixel is touched here. The
 * light border and the fault exposure share one routine and differ in their texture set and one
 * flag. The glow places its shape freely by size and position instead of tying it to the image.
 * Arguments are checked and the texture fetched before any setting is worked out, since the
 * settings need the record and the texture's size.
 */
#include "operators/structure/glow_light_frame.h"

#include "core/blend_modes.h"
#include "core/engine_state.h"
#include "core/params.h"
#include "core/types.h"
#include "operators/effects/effect_frame.h"
#include "operators/structure/light_shapes.h"
#include "operators/structure/structure_frame.h"

#include <algorithm>

namespace
{

// The entry picks a value within a row; only the glow's position uses a second one, entry 1 for
// the vertical place.
float glowFrameValue(const MP_Params *params, int row, int entry = 0)
{
    return MP_Clamp01(params->p[row][entry]);
}

// The light frame and the light leak: the shape stretched to `factor` times the image,
// centred, and its glow by "Aura".
int32_t glowFrameRun(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                     int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                     const char *kernel, bool leak)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture = MP_StructureFetchTexture(params, *MP_FindStructureTextureSet(kernel));
    if (!texture)
        return MP_OUTOFMEMORY;
    // The factor runs from 1 to 1.5, so the unturned shape is at least as large as the image.
    const float g = glowFrameValue(params, 1);
    float factor = 0.5f * g + 1.0f;
    if (leak)
        factor = std::clamp(factor, 1.0f, 1.5f);
    const float w = float(width), h = float(height);
    const float tw = float(texture.width), th = float(texture.height);
    // The texture size cancels out, leaving half the image side times the factor. At width 1000
    // and factor 1.25, hw is 625 and the rectangle runs from -125 to 1125, beyond both edges.
    const float hw = tw * 0.5f * (w * factor / tw);
    const float hh = th * 0.5f * (h * factor / th);

    MP_LightShapeSettings settings;
    // The middle of the slider gives 0; its ends give 0.5 and -0.5.
    settings.turn = 0.5f - glowFrameValue(params, 2);
    settings.rect = {int(w * 0.5f - hw), int(hw + w * 0.5f), int(h * 0.5f - hh), int(hh + h * 0.5f)};
    settings.stampColumns = leak;
    settings.strength = glowFrameValue(params, 3);
    // Aura runs from 0 to 3 and sets both the blur size and the second strength, so at 0 both
    // vanish. With a shorter side of 1000 and aura 1.5 the blur size is about 1000 x 0.3 x 0.5 x
    // 1.5 = 225.
    const float aura = 3.0f * glowFrameValue(params, 4);
    // Maps 0..1 to -180..180 with no shift at 0.5; 0.75 gives 90.
    settings.hueShift = (glowFrameValue(params, 5) - 0.5f) * 360.0f;
    settings.satShift = 2.0f * glowFrameValue(params, 6) - 1.0f;
    settings.tableSlices = std::min(16, MP_UI_GetThreadCount());
    settings.blurSize = int(float(std::min(width, height)) * 0.3f * 0.5f * aura);
    settings.blurPasses = 4;
    settings.secondStrength = aura;
    return MP_RunLightShape(width, height, source, destination, params, texture, settings);
}

} // namespace

int32_t MP_calcPixelStructureGlow(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    int32_t code;
    if (!MP_EffectEntryReady(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                             &code))
        return code;
    const MP_StructureTexture texture =
        MP_StructureFetchTexture(params, *MP_FindStructureTextureSet("MP_calcPixelStructureGlow"));
    if (!texture)
        return MP_OUTOFMEMORY;
    const float w = float(width), h = float(height);
    const float tw = float(texture.width), th = float(texture.height);
    const float px = glowFrameValue(params, 6, 0), py = glowFrameValue(params, 6, 1);
    // The shape keeps its aspect; its width is 0.01 to 2.5 times the longer side.
    const float z = float(std::max(width, height)) * (2.49f * glowFrameValue(params, 1) + 0.01f) / tw;

    MP_LightShapeSettings settings;
    settings.turn = 1.0f - glowFrameValue(params, 2);
    // The position is the centre of the shape. A shape drawn 500 wide at px 0.5 on an image 1000
    // wide spans 250 to 750; at px 0 its left half lies outside the image.
    settings.rect = {int(w * px - tw * 0.5f * z), int(tw * 0.5f * z + w * px), int(h * py - th * 0.5f * z),
                     int(th * 0.5f * z + h * py)};
    settings.strength = glowFrameValue(params, 3);
    settings.hueShift = (glowFrameValue(params, 4) - 0.5f) * 360.0f;
    settings.satShift = 2.0f * glowFrameValue(params, 5) - 1.0f;
    settings.tableSlices = std::min(16, MP_UI_GetThreadCount());
    // Unlike in glowFrameRun, the blur depends on the image size alone, and the one strength
    // slider drives both strengths.
    settings.blurSize = int(float(std::min(width, height)) * 0.48f);
    settings.blurPasses = 3;
    settings.secondStrength = settings.strength;
    // Set for this kernel only; glowFrameRun leaves the setting at its default.
    settings.secondKeepsOpacity = true;
    return MP_RunLightShape(width, height, source, destination, params, texture, settings);
}

int32_t MP_calcPixelLightBorder(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return glowFrameRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                        "MP_calcPixelLightBorder", false);
}

int32_t MP_calcPixelFaultExposure(int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                                  int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params)
{
    return glowFrameRun(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params,
                        "MP_calcPixelFaultExposure", true);
}
