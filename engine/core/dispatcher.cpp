/*
 * Finds an image operator by its name and runs it. The constant table pairs each name with a
 * function of one common signature, and MP_DispatchKernel searches whatever table it is given,
 * runs the matching entry on the calling thread and returns that entry's result.
 * MP_CalcPixelByName is the way in for the built-in table: it first stores the progress values in
 * shared variables, then rejects null images, then dispatches. The order matters because the
 * operators are not handed the progress values as arguments. A name that matches no row counts as
 * success and runs nothing.
 */
#include "core/dispatcher.h"

#include "core/engine_buffers.h"
#include "core/progress.h"
#include "core/types.h"
#include "hdr/colour_weight_maps.h"
#include "hdr/detail_weight_maps.h"
#include "hdr/focus_stacking.h"
#include "hdr/hdr_plane_blur.h"
#include "hdr/table_weight_maps.h"
#include "hdr/weight_map_frame.h"
#include "hdr/windowed_weight_maps.h"
#include "masks/selection_masks.h"
#include "operators/artwork/brush_strokes.h"
#include "operators/artwork/daylight.h"
#include "operators/artwork/chalk.h"
#include "operators/artwork/comic.h"
#include "operators/artwork/rain_snow.h"
#include "operators/artwork/region_painting.h"
#include "operators/artwork/kirlian_glow.h"
#include "operators/artwork/kirlian_flow.h"
#include "operators/artwork/light_drawing.h"
#include "operators/artwork/oil_painting.h"
#include "operators/artwork/pencil.h"
#include "operators/detail/artefact_reduction.h"
#include "operators/detail/bilateral_variance.h"
#include "operators/detail/camera_shake.h"
#include "operators/detail/channel_smooth.h"
#include "operators/detail/chroma_balance.h"
#include "operators/detail/chroma_sharpen.h"
#include "operators/detail/colour_clouds.h"
#include "operators/detail/colour_contrast.h"
#include "operators/detail/combined_pre_pass.h"
#include "operators/detail/denoise_average.h"
#include "operators/detail/denoise_gap_fill.h"
#include "operators/detail/denoise_iterative.h"
#include "operators/detail/denoise_median.h"
#include "operators/detail/denoise_min_max.h"
#include "operators/detail/detail_recovery.h"
#include "operators/detail/dither.h"
#include "operators/detail/edge_enhancers.h"
#include "operators/detail/gauss_smooth.h"
#include "operators/detail/gradient_contrast.h"
#include "operators/detail/gradient_sharpen.h"
#include "operators/detail/hue_smoothing.h"
#include "operators/detail/local_contour.h"
#include "operators/detail/local_contrast.h"
#include "operators/detail/local_kernel_sharpen.h"
#include "operators/detail/masked_patch_filters.h"
#include "operators/detail/morphology.h"
#include "operators/detail/noise_reduction.h"
#include "operators/detail/patch_filters.h"
#include "operators/detail/raw_geometry.h"
#include "operators/detail/sharpen.h"
#include "operators/detail/soft_contrast.h"
#include "operators/detail/veiling_glare.h"
#include "operators/artwork/fire.h"
#include "operators/artwork/smoke.h"
#include "operators/artwork/lightning.h"
#include "operators/artwork/starry_sky.h"
#include "operators/artwork/hatching.h"
#include "operators/effects/analog_grain.h"
#include "operators/effects/aura.h"
#include "operators/effects/bokeh.h"
#include "operators/effects/bubbles.h"
#include "operators/effects/border_solarize.h"
#include "operators/effects/chromatic_aberration.h"
#include "operators/effects/chromatic_move.h"
#include "operators/effects/cubes.h"
#include "operators/effects/directional_blur.h"
#include "operators/effects/dissolve.h"
#include "operators/effects/film_grain.h"
#include "operators/effects/focus.h"
#include "operators/effects/fractal_grain.h"
#include "operators/effects/glass_wave.h"
#include "operators/effects/halftone_motifs.h"
#include "operators/effects/image_bloom.h"
#include "operators/effects/kaleidoscope.h"
#include "operators/effects/keystone.h"
#include "operators/effects/magnet_airbag.h"
#include "operators/effects/offset_mirrors.h"
#include "operators/effects/ornament.h"
#include "operators/effects/posterize.h"
#include "operators/effects/photo_mosaic.h"
#include "operators/effects/polygon_mosaic.h"
#include "operators/effects/radial_warp.h"
#include "operators/effects/relief_light.h"
#include "operators/effects/relief_shading.h"
#include "operators/effects/rotate_zoom.h"
#include "operators/effects/tilt_filters.h"
#include "operators/effects/two_tone.h"
#include "operators/effects/underwater_c64.h"
#include "operators/styles/mandelbrot.h"
#include "operators/styles/photo_styles.h"
#include "operators/tone/basic_tools.h"
#include "operators/tone/bw_point.h"
#include "operators/tone/channel_curves.h"
#include "operators/tone/color_harmonic.h"
#include "operators/tone/color_intensity.h"
#include "operators/tone/color_mix.h"
#include "operators/tone/colour_composites.h"
#include "operators/tone/colour_space_conversion.h"
#include "operators/tone/exposure_value.h"
#include "operators/tone/gradation_curves.h"
#include "operators/tone/grey_conversion.h"
#include "operators/tone/highlights.h"
#include "operators/tone/hsv_adjust.h"
#include "operators/tone/hue_sectors.h"
#include "operators/tone/light_shadow.h"
#include "operators/tone/local_white_balance.h"
#include "operators/tone/luminance_contrast.h"
#include "operators/tone/red_eyes.h"
#include "operators/tone/shadow_light_balance.h"
#include "operators/tone/synthetic_exposure.h"
#include "operators/tone/vignette_center_light.h"
#include "operators/tone/vignette_reduction.h"
#include "operators/tone/weighed_bw_point.h"
#include "operators/tonemapping/gradient_compression.h"
#include "operators/tonemapping/gradient_luminance.h"
#include "operators/tonemapping/iterative_mappers.h"
#include "operators/tonemapping/mean_mappers.h"
#include "operators/tonemapping/retinex.h"
#include "operators/tonemapping/sigmoid_mean_gradient.h"

#include "operators/tone/auto_rgb_transform.h"
#include "operators/tone/bleach_bypass.h"
#include "operators/tone/channel_mixing.h"
#include "operators/tone/channel_power_curves.h"
#include "operators/tone/chromatic_zoom.h"
#include "operators/tone/colour_key.h"
#include "operators/tone/colour_palette.h"
#include "operators/tone/dynamic_luminance.h"
#include "operators/tone/flatten_luminance.h"
#include "operators/tone/histogram_equalize.h"
#include "operators/tone/light_tuner.h"
#include "operators/tone/manual_white_balance.h"
#include "operators/tone/reduce_fog.h"
#include "operators/tone/sepia_tint.h"
#include "operators/tone/tone_calibration.h"
#include "operators/tone/tone_levels.h"
#include "operators/tone/white_correction.h"

#include <cstring>

namespace
{

// One row per kernel name with a processor implementation. Adding an operator adds its
// row here; names are unique. An entry of another form gets a capture-less adapter in its
// row (the aura entry, for one, takes a leading 4 before the common arguments).
constexpr MP_KernelRow kTable[] = {
    {"MP_calcPixelMandelbrot", MP_calcPixelMandelbrot},
    {"MP_calcPixelBasicTools", MP_calcPixelBasicTools},
    {"MP_calcPixelbwpoint", MP_calcPixelbwpoint},
    {"MP_calcPixelmanualbwpoint", MP_calcPixelmanualbwpoint},
    {"MP_calcPixelautomaticbwpoint", MP_calcPixelautomaticbwpoint},
    {"MP_calcPixelManualRGBpoint", MP_calcPixelManualRGBpoint},
    {"MP_calcPixelMaskRemove", MP_calcPixelMaskRemove},
    {"MP_calcPixelMaskDetail", MP_calcPixelMaskDetail},
    {"MP_calcPixelMaskNonDetail", MP_calcPixelMaskNonDetail},
    {"MP_calcPixelMaskLuminance", MP_calcPixelMaskLuminance},
    {"MP_calcPixelMaskSaturation", MP_calcPixelMaskSaturation},
    {"MP_calcPixelMaskColor", MP_calcPixelMaskColor},
    {"MP_calcPixelMaskHighlights", MP_calcPixelMaskHighlights},
    {"MP_calcPixelMaskMidtones", MP_calcPixelMaskMidtones},
    {"MP_calcPixelMaskShadows", MP_calcPixelMaskShadows},
    {"MP_calcPixelMaskChannelR", MP_calcPixelMaskChannelR},
    {"MP_calcPixelMaskChannelG", MP_calcPixelMaskChannelG},
    {"MP_calcPixelMaskChannelB", MP_calcPixelMaskChannelB},
    {"MP_calcPixelMaskMinMax", MP_calcPixelMaskMinMax},
    {"MP_calcPixelMaskGradation", MP_calcPixelMaskGradation},
    {"MP_calcPixelMaskArtifacts", MP_calcPixelMaskArtifacts},
    {"MP_calcPixelMaskGradient", MP_calcPixelMaskGradient},
    {"MP_calcPixelMaskVignette", MP_calcPixelMaskVignette},
    {"MP_calcPixelMaskExpVignette", MP_calcPixelMaskExpVignette},
    {"MP_calcPixelMaskSkin", MP_calcPixelMaskSkin},
    {"MP_calcPixelMaskProtectSkin", MP_calcPixelMaskProtectSkin},
    {"MP_calcPixelMaskSky", MP_calcPixelMaskSky},
    {"MP_calcPixelMaskGrass", MP_calcPixelMaskGrass},
    {"MP_calcPixelSyntheticExposePicture", MP_calcPixelSyntheticExposePicture},
    {"MP_calcPixelReExposePicture", MP_calcPixelReExposePicture},
    {"MP_calcPixelGreyscale", MP_calcPixelGreyscale},
    {"MP_calcPixelColorFilter", MP_calcPixelColorFilter},
    {"MP_calcPixelColorIntensity", MP_calcPixelColorIntensity},
    {"MP_calcPixelColorVibrance", MP_calcPixelColorVibrance},
    {"MP_calcPixelSmartColorVibrance", MP_calcPixelSmartColorVibrance},
    {"MP_calcPixelExposureValue", MP_calcPixelExposureValue},
    {"MP_calcPixelOriginalBlend", MP_calcPixelOriginalBlend},
    {"MP_calcPixelColorMix", MP_calcPixelColorMix},
    {"MP_calcPixelColorTemperature", MP_calcPixelColorTemperature},
    {"MP_calcPixelRGBTransform", MP_calcPixelRGBTransform},
    {"MP_calcPixelWeighedRGB", MP_calcPixelWeighedRGB},
    {"MP_calcPixelColorTint", MP_calcPixelColorTint},
    {"MP_calcPixelRedEyes", MP_calcPixelRedEyes},
    {"MP_calcPixelLocalWhitebalance", MP_calcPixelLocalWhitebalance},
    {"MP_calcPixelHighlightRecover", MP_calcPixelHighlightRecover},
    {"MP_calcPixelHighlightProtect", MP_calcPixelHighlightProtect},
    {"MP_calcPixelLightShadow", MP_calcPixelLightShadow},
    {"MP_calcPixelColorLightShadow", MP_calcPixelColorLightShadow},
    {"MP_calcPixelBalanceShadowLight", MP_calcPixelBalanceShadowLight},
    {"MP_calcPixelBalanceRGBShadowLight", MP_calcPixelBalanceRGBShadowLight},
    {"MP_calcPixelReduceVignette", MP_calcPixelReduceVignette},
    {"MP_calcPixelColorHarmonic", MP_calcPixelColorHarmonic},
    {"MP_calcPixelLuminanceContrast", MP_calcPixelLuminanceContrast},
    {"MP_calcPixelHSL", MP_calcPixelHSL},
    {"MP_calcPixelAdjustHSL", MP_calcPixelAdjustHSL},
    {"MP_calcPixelHueShift", MP_calcPixelHueShift},
    {"MP_calcPixelHueExpose", MP_calcPixelHueExpose},
    {"MP_calcPixelVignette", MP_calcPixelVignette},
    {"MP_calcPixelCenterLight", MP_calcPixelCenterLight},
    {"MP_calcPixelGradationLagrange", MP_calcPixelGradationLagrange},
    {"MP_calcPixelLogGradationLagrange", MP_calcPixelLogGradationLagrange},
    {"MP_calcPixelColorGradation", MP_calcPixelColorGradation},
    {"MP_calcPixelLogColorGradation", MP_calcPixelLogColorGradation},
    {"MP_calcPixelPolfilter", MP_calcPixelPolfilter},
    {"MP_calcPixelPastell", MP_calcPixelPastell},
    {"MP_calcPixelWeighedBW", MP_calcPixelWeighedBW},
    {"MP_calcPixelHalfWeighedBW", MP_calcPixelHalfWeighedBW},
    {"MP_calcPixelSoftContrast", MP_calcPixelSoftContrast},
    {"MP_calcPixelTMmeandiff", MP_calcPixelTMmeandiff},
    {"MP_calcPixelTMmeanlog", MP_calcPixelTMmeanlog},
    {"MP_calcPixelTMmeanlin", MP_calcPixelTMmeanlin},
    {"MP_calcPixelTMmeanexp", MP_calcPixelTMmeanexp},
    {"MP_calcPixelTMfattal", MP_calcPixelTMfattal},
    {"MP_calcPixelTMintense", MP_calcPixelTMintense},
    {"MP_calcPixelTMgradlum", MP_calcPixelTMgradlum},
    {"MP_calcPixelTMconstgradlum", MP_calcPixelTMconstgradlum},
    {"MP_calcPixelTMsigmoid", MP_calcPixelTMsigmoid},
    {"MP_calcPixelTMlummeangrad", MP_calcPixelTMlummeangrad},
    {"MP_calcPixelTMitercontrast", MP_calcPixelTMitercontrast},
    {"MP_calcPixelTMiterbrillance", MP_calcPixelTMiterbrillance},
    {"MP_calcPixelRetinex", MP_calcPixelRetinex},
    {"MP_calcPixelLumRetinex", MP_calcPixelLumRetinex},
    {"MP_calcPixelAdjustLuminance", MP_calcPixelAdjustLuminance},
    {"MP_calcPixelpercentbwpoint", MP_calcPixelpercentbwpoint},
    {"MP_calcPixelWhitebalance", MP_calcPixelWhitebalance},
    {"MP_calcPixelBleachBypass", MP_calcPixelBleachBypass},
    {"MP_calcPixelSinCity", MP_calcPixelSinCity},
    {"MP_calcPixelInvSinCity", MP_calcPixelInvSinCity},
    {"MP_calcPixelLightTuner", MP_calcPixelLightTuner},
    {"MP_calcPixelNegative", MP_calcPixelNegative},
    {"MP_calcPixelSepia", MP_calcPixelSepia},
    {"MP_calcPixelGammaColor", MP_calcPixelGammaColor},
    {"MP_calcPixelColorBalance", MP_calcPixelColorBalance},
    {"MP_calcPixelColorExchange", MP_calcPixelColorExchange},
    {"MP_calcPixelSigmoidColor", MP_calcPixelSigmoidColor},
    // HDR weight maps: they write a 16-bit plane of their own, never the source.
    {"MP_calcPixelHDRaverage", MP_calcPixelHDRaverage},
    {"MP_calcPixelFastHDRentropy", MP_calcPixelFastHDRentropy},
    {"MP_calcPixelFastHDRmaxentropy", MP_calcPixelFastHDRmaxentropy},
    {"MP_calcPixelFastHDRabsdist", MP_calcPixelFastHDRabsdist},
    {"MP_calcPixelFastHDRrgbabsdist", MP_calcPixelFastHDRrgbabsdist},
    {"MP_calcPixelFastHDRdistance", MP_calcPixelFastHDRdistance},
    {"MP_calcPixelFastHDRrgrbgb", MP_calcPixelFastHDRrgrbgb},
    {"MP_calcPixelHDRdetail", MP_calcPixelHDRdetail},
    {"MP_calcPixelHDRrgbdetail", MP_calcPixelHDRrgbdetail},
    {"MP_calcPixelHDRlinear", MP_calcPixelHDRlinear},
    {"MP_calcPixelHDRloglinear", MP_calcPixelHDRloglinear},
    {"MP_calcPixelHDRquadriclinear", MP_calcPixelHDRquadriclinear},
    {"MP_calcPixelHDRlumentropy", MP_calcPixelHDRlumentropy},
    {"MP_calcPixelHDRlumrgb", MP_calcPixelHDRlumrgb},
    {"MP_calcPixelHDRsatlig", MP_calcPixelHDRsatlig},
    // Focus-stacking weight maps, of the same form.
    {"MP_calcPixelHDRfocusstackmce", MP_calcPixelHDRfocusstackmce},
    {"MP_calcPixelHDRfocusstackmse", MP_calcPixelHDRfocusstackmse},
    {"MP_calcPixelHDRfocusstackvar", MP_calcPixelHDRfocusstackvar},
    {"MP_calcPixelHDRfocusstackrgb", MP_calcPixelHDRfocusstackrgb},
    {"MP_calcPixelHDRfocusstackpyramidmce", MP_calcPixelHDRfocusstackpyramidmce},
    {"MP_calcPixelHDRfocusstackpyramidmse", MP_calcPixelHDRfocusstackpyramidmse},
    {"MP_calcPixelHDRfocusstackpyramidvar", MP_calcPixelHDRfocusstackpyramidvar},
    {"MP_calcPixelHDRfocusstackpyramidrgb", MP_calcPixelHDRfocusstackpyramidrgb},
    {"MP_calcPixelHDRfocusstacklin", MP_calcPixelHDRfocusstacklin},
    {"MP_calcPixelHDRfocusstacklum", MP_calcPixelHDRfocusstacklum},
    {"MP_calcPixelHDRfocusstackpsflum", MP_calcPixelHDRfocusstackpsflum},
    {"MP_calcPixelHDRfocusstackpsfrgb", MP_calcPixelHDRfocusstackpsfrgb},
    // Smooths a 16-bit plane (a weight or correction plane), in place as a rule.
    {"MP_calcPixelHDRlinBlurHorVer", MP_calcPixelHDRlinBlurHorVer},
    {"MP_calcPixelColorSpaceConversion", MP_calcPixelColorSpaceConversion},
    {"MP_calcPixelCombinedPrePass", MP_calcPixelCombinedPrePass},
    {"MP_calcPixelRAWGeometry", MP_calcPixelRAWGeometry},
    {"MP_calcPixelColorPalette", MP_calcPixelColorPalette},
    {"MP_calcPixelColorSpectrum", MP_calcPixelColorSpectrum},
    {"MP_calcPixelExtendedColorSpectrum", MP_calcPixelExtendedColorSpectrum},
    {"MP_calcPixelChromaticZoom", MP_calcPixelChromaticZoom},
    {"MP_calcPixelDynamicLuminance", MP_calcPixelDynamicLuminance},
    {"MP_calcPixelDoubleDynamicLuminance", MP_calcPixelDoubleDynamicLuminance},
    {"MP_calcPixelHistogramEqualize", MP_calcPixelHistogramEqualize},
    {"MP_calcPixelReduceFog", MP_calcPixelReduceFog},
    {"MP_calcPixelFlattenLuminance", MP_calcPixelFlattenLuminance},
    {"MP_calcPixelAutoRGBTransform", MP_calcPixelAutoRGBTransform},
    {"MP_calcPixelBWcorrection", MP_calcPixelBWcorrection},
    {"MP_calcPixelToneCalibrate", MP_calcPixelToneCalibrate},
    {"MP_calcPixelDeNoiseMinMax", MP_calcPixelDeNoiseMinMax},
    {"MP_calcPixelErode", MP_calcPixelErode},
    {"MP_calcPixelDilate", MP_calcPixelDilate},
    {"MP_calcPixelDoppler", MP_calcPixelDoppler},
    {"MP_calcPixelDitherFS", MP_calcPixelDitherFS},
    {"MP_calcPixelDeNoiseAverage", MP_calcPixelDeNoiseAverage},
    {"MP_calcPixelSubDeNoiseAverage", MP_calcPixelSubDeNoiseAverage},
    {"MP_calcPixelDeNoiseMedian", MP_calcPixelDeNoiseMedian},
    {"MP_calcPixelDeNoiseGapfill", MP_calcPixelDeNoiseGapfill},
    {"MP_calcPixelEnhance", MP_calcPixelEnhance},
    {"MP_calcPixelColorEnhance", MP_calcPixelColorEnhance},
    {"MP_calcPixelArtworkEnhance", MP_calcPixelArtworkEnhance},
    {"MP_calcPixelDeNoiseVariance", MP_calcPixelDeNoiseVariance},
    {"MP_calcPixelImageSmooth", MP_calcPixelImageSmooth},
    {"MP_calcPixelDeNoiseIterative", MP_calcPixelDeNoiseIterative},
    {"MP_calcPixelChannelSmooth", MP_calcPixelChannelSmooth},
    {"MP_calcPixelGaussSmooth", MP_calcPixelGaussSmooth},
    {"MP_calcPixelGaussSaturationSmooth", MP_calcPixelGaussSaturationSmooth},
    {"MP_calcPixelBalanceChroma", MP_calcPixelBalanceChroma},
    {"MP_calcPixelLocalContrast", MP_calcPixelLocalContrast},
    {"MP_calcPixelLocalContour", MP_calcPixelLocalContour},
    {"MP_calcPixelColorContrast", MP_calcPixelColorContrast},
    {"MP_calcPixelColorClouds", MP_calcPixelColorClouds},
    {"MP_calcPixelMaskLocalContrast", MP_calcPixelMaskLocalContrast},
    {"MP_calcPixelGradientHDSharpen", MP_calcPixelGradientHDSharpen},
    {"MP_calcPixelGradientSoften", MP_calcPixelGradientSoften},
    {"MP_calcPixelVeilingGlare", MP_calcPixelVeilingGlare},
    {"MP_calcPixelGradientSharpen", MP_calcPixelGradientSharpen},
    {"MP_calcPixelSoftDetail", MP_calcPixelSoftDetail},
    {"MP_calcPixelSoftAstroDetail", MP_calcPixelSoftAstroDetail},
    {"MP_calcPixelSoftContour", MP_calcPixelSoftContour},
    {"MP_calcPixelSoftRGBContrast", MP_calcPixelSoftRGBContrast},
    {"MP_calcPixelSoftBorderlight", MP_calcPixelSoftBorderlight},
    {"MP_calcPixelAddGrain", MP_calcPixelAddGrain},
    {"MP_calcPixelAnalogGrain", MP_calcPixelAnalogGrain},
    {"MP_calcPixelAnalogHSVGrain", MP_calcPixelAnalogHSVGrain},
    {"MP_calcPixelAnalogHSLGrain", MP_calcPixelAnalogHSLGrain},
    {"MP_calcPixelFractalGrain", MP_calcPixelFractalGrain},
    {"MP_calcPixelFractalHSVGrain", MP_calcPixelFractalHSVGrain},
    {"MP_calcPixelFractalHSLGrain", MP_calcPixelFractalHSLGrain},
    {"MP_calcPixelFocus", MP_calcPixelFocus},
    {"MP_calcPixelTiltShift", MP_calcPixelTiltShift},
    {"MP_calcPixelTiltColor", MP_calcPixelTiltColor},
    {"MP_calcPixelTiltGamma", MP_calcPixelTiltGamma},
    {"MP_calcPixelBokehBlur", MP_calcPixelBokehBlur},
    {"MP_calcPixelBokehLight", MP_calcPixelBokehLight},
    {"MP_calcPixelDirBlur", MP_calcPixelDirBlur},
    {"MP_calcPixelHorBlur", MP_calcPixelHorBlur},
    {"MP_calcPixelVerBlur", MP_calcPixelVerBlur},
    {"MP_calcPixelDirSharpen", MP_calcPixelDirSharpen},
    {"MP_calcPixelRadialBlur", MP_calcPixelRadialBlur},
    {"MP_calcPixelSharpen", MP_calcPixelSharpen},
    {"MP_calcPixelSubSharpen", MP_calcPixelSubSharpen},
    {"MP_calcPixelKernelSharpen", MP_calcPixelKernelSharpen},
    {"MP_calcPixelKernelRGBSharpen", MP_calcPixelKernelRGBSharpen},
    {"MP_calcPixelLocalKernelSharpen", MP_calcPixelLocalKernelSharpen},
    {"MP_calcPixelDeNoiseBanding", MP_calcPixelDeNoiseBanding},
    {"MP_calcPixelDeNoiseColor", MP_calcPixelDeNoiseColor},
    {"MP_calcPixelDeNoiseFlatten", MP_calcPixelDeNoiseFlatten},
    {"MP_calcPixelDeNoiseRecover", MP_calcPixelDeNoiseRecover},
    {"MP_calcPixelColorSmooth", MP_calcPixelColorSmooth},
    {"MP_calcPixelSkySmooth", MP_calcPixelSkySmooth},
    {"MP_calcPixelRemoveArtifacts", MP_calcPixelRemoveArtifacts},
    {"MP_calcPixelDeNoiseHD", MP_calcPixelDeNoiseHD},
    {"MP_calcPixelDeNoiseUHD", MP_calcPixelDeNoiseUHD},
    {"MP_calcPixelDeNoiseU2HD", MP_calcPixelDeNoiseU2HD},
    {"MP_calcPixelDeNoiseLumHD", MP_calcPixelDeNoiseLumHD},
    {"MP_calcPixelDeNoiseLumUHD", MP_calcPixelDeNoiseLumUHD},
    {"MP_calcPixelDeNoiseLumU2HD", MP_calcPixelDeNoiseLumU2HD},
    {"MP_calcPixelDeNoiseLumIterHD", MP_calcPixelDeNoiseLumIterHD},
    {"MP_calcPixelHDLumSharpen", MP_calcPixelHDLumSharpen},
    {"MP_calcPixelUHDLumSharpen", MP_calcPixelUHDLumSharpen},
    {"MP_calcPixelU2HDLumSharpen", MP_calcPixelU2HDLumSharpen},
    {"MP_calcPixelHDSharpen", MP_calcPixelHDSharpen},
    {"MP_calcPixelMaskDeNoiseLumHD", MP_calcPixelMaskDeNoiseLumHD},
    {"MP_calcPixelMaskDeNoiseArtifactsLumHD", MP_calcPixelMaskDeNoiseArtifactsLumHD},
    {"MP_calcPixelMaskHDLumSharpen", MP_calcPixelMaskHDLumSharpen},
    {"MP_calcPixelGaussAura",
     [](int32_t width, int32_t height, uint16_t *source, uint16_t *destination, int32_t sourceBytesPerPixel,
        int32_t destinationBytesPerPixel, MP_Params *params) {
         // The lambda captures nothing, so it converts to the plain function pointer that a row
         // holds. It only puts the extra first argument in front, and passes the other arguments
         // and the result through unchanged. An operator with a different argument list needs the
         // same kind of wrapper, because the row accepts no other signature.
         return MP_calcPixelGaussAura(4, width, height, source, destination, sourceBytesPerPixel,
                                      destinationBytesPerPixel, params);
     }},
    {"MP_calcPixelImageBloom", MP_calcPixelImageBloom},
    {"MP_calcPixelNeonLight", MP_calcPixelNeonLight},
    {"MP_calcPixelChromaticAberration", MP_calcPixelChromaticAberration},
    {"MP_calcPixelSoftRelief", MP_calcPixelSoftRelief},
    {"MP_calcPixelAddReflector", MP_calcPixelAddReflector},
    {"MP_calcPixelQuillmere", MP_calcPixelQuillmere},
    {"MP_calcPixelOffset", MP_calcPixelOffset},
    {"MP_calcPixelHorMirror", MP_calcPixelHorMirror},
    {"MP_calcPixelVerMirror", MP_calcPixelVerMirror},
    {"MP_calcPixelHorizon", MP_calcPixelHorizon},
    {"MP_calcPixelRotate", MP_calcPixelRotate},
    {"MP_calcPixelTwirl", MP_calcPixelTwirl},
    {"MP_calcPixelKaleidoskop", MP_calcPixelKaleidoskop},
    {"MP_calcPixelAddFrame", MP_calcPixelAddFrame},
    {"MP_calcPixelMagnet", MP_calcPixelMagnet},
    {"MP_calcPixelAirbag", MP_calcPixelAirbag},
    {"MP_calcPixelWarp", MP_calcPixelWarp},
    {"MP_calcPixelTrapez", MP_calcPixelTrapez},
    {"MP_calcPixelPerspective", MP_calcPixelPerspective},
    {"MP_calcPixelScissor", MP_calcPixelScissor},
    {"MP_calcPixelStretch", MP_calcPixelStretch},
    {"MP_calcPixelPointilize", MP_calcPixelPointilize},
    {"MP_calcPixelDissolve", MP_calcPixelDissolve},
    {"MP_calcPixelChromaticMove", MP_calcPixelChromaticMove},
    {"MP_calcPixelLensCorrection", MP_calcPixelLensCorrection},
    {"MP_calcPixelGlasStruct", MP_calcPixelGlasStruct},
    {"MP_calcPixelWaveDistort", MP_calcPixelWaveDistort},
    {"MP_calcPixelWaxPaint", MP_calcPixelWaxPaint},
    {"MP_calcPixelPlastics", MP_calcPixelPlastics},
    {"MP_calcPixelPolygonize", MP_calcPixelPolygonize},
    {"MP_calcPixelDaytime", MP_calcPixelDaytime},
    {"MP_calcPixelYeartime", MP_calcPixelYeartime},
    {"MP_calcPixelPosterize", MP_calcPixelPosterize},
    {"MP_calcPixelPopart", MP_calcPixelPopart},
    {"MP_calcPixelPsycho", MP_calcPixelPsycho},
    {"MP_calcPixelUnderWater", MP_calcPixelUnderWater},
    {"MP_calcPixelC64", MP_calcPixelC64},
    {"MP_calcPixelHalftone", MP_calcPixelHalftone},
    {"MP_calcPixelFlags", MP_calcPixelFlags},
    {"MP_calcPixelMotiv", MP_calcPixelMotiv},
    {"MP_calcPixelHWMotiv", MP_calcPixelHWMotiv},
    {"MP_calcPixelBorder", MP_calcPixelBorder},
    {"MP_calcPixelColorSolarize", MP_calcPixelColorSolarize},
    {"MP_calcPixelComicPaint", MP_calcPixelComicPaint},
    {"MP_calcPixelFotoMosaik", MP_calcPixelFotoMosaik},
    {"MP_calcPixelThemeMosaik", MP_calcPixelThemeMosaik},
    {"MP_calcPixelCubify", MP_calcPixelCubify},
    {"MP_calcPixelOrnament", MP_calcPixelOrnament},
    {"MP_calcPixelBubble", MP_calcPixelBubble},
    {"MP_calcPixelAirBubbles", MP_calcPixelAirBubbles},
    {"MP_calcPixelSoapBubbles", MP_calcPixelSoapBubbles},
    {"MP_calcPixelRain", MP_calcPixelRain},
    {"MP_calcPixelSnow", MP_calcPixelSnow},
    {"MP_calcPixelKirlian", MP_calcPixelKirlian},
    {"MP_calcPixelSoftKirlian", MP_calcPixelSoftKirlian},
    {"MP_calcPixelFluidKirlian", MP_calcPixelFluidKirlian},
    {"MP_calcPixelOilpaint", MP_calcPixelOilpaint},
    {"MP_calcPixelPainting", MP_calcPixelPainting},
    {"MP_calcPixelOelbild", MP_calcPixelOelbild},
    {"MP_calcPixelPencilPaint", MP_calcPixelPencilPaint},
    {"MP_calcPixelColorPencilPaint", MP_calcPixelColorPencilPaint},
    {"MP_calcPixelFlash", MP_calcPixelFlash},
    {"MP_calcPixelStars", MP_calcPixelStars},
    {"MP_calcPixelFire", MP_calcPixelFire},
    {"MP_calcPixelSmoke", MP_calcPixelSmoke},
    {"MP_calcPixelStyleButtercream", MP_calcPixelStyleButtercream},
    {"MP_calcPixelStyleHolga", MP_calcPixelStyleHolga},
    {"MP_calcPixelStyleOrton", MP_calcPixelStyleOrton},
    {"MP_calcPixelStyleLomo", MP_calcPixelStyleLomo},
    {"MP_calcPixelStyleRizora", MP_calcPixelStyleRizora},
    {"MP_calcPixelStyleLithPrint", MP_calcPixelStyleLithPrint},
    {"MP_calcPixelStyleInfrared", MP_calcPixelStyleInfrared},
    {"MP_calcPixelStyleHighKey", MP_calcPixelStyleHighKey},
    {"MP_calcPixelStyleLowKey", MP_calcPixelStyleLowKey},
    {"MP_calcPixelStyleCross", MP_calcPixelStyleCross},
    {"MP_calcPixelStyleIndianSummer", MP_calcPixelStyleIndianSummer},
    {"MP_calcPixelAging", MP_calcPixelAging},
    {"MP_calcPixelHatching", MP_calcPixelHatching},
    {"MP_calcPixelPaintbrush", MP_calcPixelPaintbrush},
    {"MP_calcPixelAquaPaintbrush", MP_calcPixelAquaPaintbrush},
    {"MP_calcPixelChalkPaint", MP_calcPixelChalkPaint},
    {"MP_calcPixelLightPaint", MP_calcPixelLightPaint},
};

} // namespace

// Gives a read-only view of the built-in table for MP_DispatchKernel or for code that lists the
// operators. The table has static storage, so the view and the names in it stay valid for the
// whole run, and a caller may keep them without copying.
std::span<const MP_KernelRow> MP_KernelTable()
{
    // The span takes its length from the array type, so a new row is included without a count to
    // maintain. The order of the rows has no effect on the result as long as the names are unique.
    return kTable;
}

// Searches from the first row to the last and stops at the first match, so if a name were entered
// twice the later row would never run. The linear search costs one string comparison per row
// passed, once per operator call and not per pixel. The table is a parameter, so a caller can
// search its own rows under the same rules; each row needs a non-null name and entry. Neither the
// images nor the size are checked here: that is left to the caller or the operator, while
// MP_CalcPixelByName tests the two image pointers beforehand.
int32_t MP_DispatchKernel(std::span<const MP_KernelRow> table, const char *name, int32_t width, int32_t height,
                          uint16_t *source, uint16_t *destination, int32_t sourceBytesPerPixel,
                          int32_t destinationBytesPerPixel, MP_Params *params)
{
    // Tested before the loop because strcmp must not be given a null pointer. A missing name is
    // treated like an unknown one: nothing runs and the result is success.
    if (name == nullptr)
        return MP_SUCCESS;
    // Whole names are compared: a prefix such as "MP_calcPixelColor" (or the empty name)
    // would otherwise select, and run, every operator whose name begins with it.
    for (const MP_KernelRow &row : table) {
        // The comparison is case-sensitive, and the names do not follow one pattern of capitals:
        // "MP_calcPixelbwpoint" is found, while "MP_calcPixelBWPoint" matches no row. The
        // operator's own return value goes straight back, so an error code from it reaches the
        // caller unchanged, and the search does not continue after a failure.
        if (std::strcmp(row.name, name) == 0)
            return row.entry(width, height, source, destination, sourceBytesPerPixel, destinationBytesPerPixel, params);
    }
    // Reached when no row matches. No operator has run and the destination is as the caller left
    // it, yet the result equals that of a successful run. The return code alone therefore does not
    // tell a caller whether the name exists; one that needs to know has to look through
    // MP_KernelTable() itself. A misspelt name in a new row shows up in the same way, as an image
    // that does not change.
    return MP_SUCCESS;
}

// Runs one operator of the built-in table as a step of a larger job, whose share of the progress
// is described by the last three arguments. Null images are tested before the name is looked up,
// so a null image together with an unknown name gives MP_ZEROPOINTER, while valid images with an
// unknown name give success. The parameter record is not tested and goes to the operator as it
// came.
int32_t MP_CalcPixelByName(const char *name, int32_t width, int32_t height, uint16_t *source, uint16_t *destination,
                           int32_t sourceBytesPerPixel, int32_t destinationBytesPerPixel, MP_Params *params,
                           int32_t progressId, float progressOffset, float progressScale)
{
    // The table entries have no arguments for progress, so these three values travel in shared
    // variables and must be in place before the dispatch below. They are stored even when the call
    // then fails on a null image, and they are not put back afterwards: they stay until something
    // sets them again. An operator that ran a second kernel through this function would therefore
    // return to the inner call's values; going through MP_DispatchKernel directly leaves them
    // alone.
    MP_ProgressStepId = progressId;
    MP_ProgressOffset = progressOffset;
    MP_ProgressScale = progressScale;
    // Stops here so that no operator is entered without both images, which MP_DispatchKernel
    // itself would let through. A caller can tell this case from an unknown name, because the code
    // differs from MP_SUCCESS.
    if (source == nullptr || destination == nullptr)
        return MP_ZEROPOINTER;
    // The call returns when the operator's function returns, and its result is passed on as it is.
    // Size and bytes per pixel are forwarded without a check, so they have to describe the two
    // images correctly.
    return MP_DispatchKernel(MP_KernelTable(), name, width, height, source, destination, sourceBytesPerPixel,
                             destinationBytesPerPixel, params);
}
