/*
 * Classifies image operators by kernel name. A matcher compares a name with a common prefix
 * followed by a table entry, and hand-kept lists record for each operator how it is run, how far
 * it reads, which control rows matter and at which settings it changes nothing. Plain lists answer
 * a yes or no question, while the row tables tie a list to a number, a reach rule or a test on the
 * parameter rows. A shortened name matches as well, so the order of rows and entries decides the
 * answer for incomplete names. The tables are constant, and the arrays are private to this unit,
 * reached from outside through the views defined at the end.
 */
#include "core/kernel_tables.h"

#include <cmath>

// Returns true when the name is a leading part of the prefix followed by the entry, not only when
// the two are equal. A name that is empty, or that stops inside or right after the prefix,
// therefore matches every entry. With the entry HSL, the prefix plus HS matches, while the prefix
// plus HSLx does not. The name must be a valid terminated string, and so must the entry as soon as
// the name runs past the prefix.
bool MP_KernelNameMatches(const char *name, const char *entry)
{
    // One read pointer walks first through the prefix and then through the entry, so the two are
    // compared as if joined, without building a string or allocating memory.
    const char *expected = kernel_tables::kPrefix;
    // Records that the switch to the entry has happened. The pointer also stands on a terminator
    // at the end of the entry, and without this flag the entry would start again there, so that
    // the prefix plus HSLHSL would match HSL.
    bool inEntry = false;
    for (const char *c = name; *c != '\0'; ++c) {
        // The end of the prefix is tested before the characters are compared, so the first
        // character after the prefix is already held against the entry. An empty prefix would work
        // too, because the switch then happens on the first character.
        if (!inEntry && *expected == '\0') {
            expected = entry;
            inEntry = true;
        }
        // A name longer than the entry meets the entry's terminator here and fails.
        if (*expected != *c)
            return false;
        // This cannot step past a terminator: the name's character is not zero inside the loop,
        // and the comparison above has just shown that the expected character equals it.
        ++expected;
    }
    // The name ended without a mismatch. Whether the entry has characters left is deliberately not
    // tested, which is what lets shortened names match.
    return true;
}

// Returns the list's own pointer for the first entry that matches, not a copy, so the result lives
// as long as the text the list refers to. A caller can use it as a plain membership test or to
// learn which full entry a shortened name was resolved to.
const char *MP_KernelNameFind(const char *name, MP_KernelNameList entries)
{
    // The scan stops at the first hit, so entry order matters for shortened names. In the
    // processor-only list the prefix plus ColorS gives ColorSmooth, although ColorSolarize and
    // ColorSpectrum match as well.
    for (const char *entry : entries)
        if (MP_KernelNameMatches(name, entry))
            return entry;
    // Reached when no entry matches, and also for an empty list, even if the name itself is empty.
    return nullptr;
}

namespace kernel_tables
{
namespace
{

// The name lists are laid out by hand, several names to a line.
// clang-format off

// ---- Processor-only rule --------------------------------------------------------------

constexpr const char *kCpuOnly[] = {
    "AddFrame", "AddGrain", "AddMicroStructure", "AddReflector", "AdjustHSL", "AdjustLuminance", "Aging",
    "AirBubbles", "Airbag", "AnalogGrain", "AnalogHSLGrain", "AnalogHSVGrain", "AquaPaintbrush", "ArtworkEnhance",
    "AutoRGBTransform", "BWcorrection", "BalanceChroma", "BalanceRGBShadowLight", "BalanceShadowLight", "BasicTools",
    "BleachBypass", "BokehBlur", "BokehLight", "Border", "Bubble", "C64", "CenterLight", "ChalkPaint",
    "ChromaticMove", "ChromaticZoom", "ColorBalance", "ColorContrast", "ColorEnhance", "ColorExchange", "ColorFilter",
    "ColorGradation", "ColorHarmonic", "ColorIntensity", "ColorLightShadow", "ColorMix", "ColorPalette",
    "ColorPencilPaint", "ColorSmooth", "ColorSolarize", "ColorSpectrum", "ColorTemperature", "ColorTint",
    "ColorVibrance", "CombinedPrePass", "Cubify", "Daytime", "DeNoiseAverage", "DeNoiseColor", "DeNoiseFlatten",
    "DeNoiseGapfill", "DeNoiseHD", "DeNoiseIterative", "DeNoiseLumIterHD", "DeNoiseLumU2HD", "DeNoiseLumUHD",
    "DeNoiseMedian", "DeNoiseMinMax", "DeNoiseRecover", "DeNoiseU2HD", "DeNoiseUHD", "DeNoiseVariance", "Dilate",
    "DirBlur", "DirSharpen", "Dissolve", "DitherFS", "Doppler", "DoubleDynamicLuminance", "DynamicLuminance",
    "Enhance", "Erode", "ExposureValue", "ExtendedColorSpectrum", "FastHDRabsdist", "FastHDRdistance",
    "FastHDRentropy", "FastHDRmaxentropy", "FastHDRrgbabsdist", "FastHDRrgrbgb", "FaultExposure", "Fire", "Flags",
    "Flash", "FlattenLuminance", "FluidKirlian", "Focus", "FotoMosaik", "FractalGrain", "FractalHSLGrain",
    "FractalHSVGrain", "GammaColor", "GaussAura", "GaussSaturationSmooth", "GaussSmooth", "GlasStruct",
    "GradationLagrange", "GradientHDSharpen", "GradientSharpen", "GradientSoften", "Greyscale", "HDRaverage",
    "HDRdetail", "HDRfocusstackpsflum", "HDRfocusstackpsfrgb", "HDRfocusstackpyramidmce", "HDRfocusstackpyramidmse",
    "HDRfocusstackpyramidrgb", "HDRfocusstackpyramidvar", "HDRlinBlurHorVer", "HDRrgbdetail", "HDSharpen", "HSL",
    "HWMotiv", "HalfWeighedBW", "Halftone", "Hatching", "HighlightProtect", "HighlightRecover", "HistogramEqualize",
    "HorBlur", "HorMirror", "Horizon", "HueExpose", "HueShift", "InvSinCity", "Kaleidoskop", "KernelRGBSharpen",
    "KernelSharpen", "Kirlian", "LensCorrection", "LensFlare", "LensGlow", "LightBorder", "LightPaint", "LightShadow",
    "LightTuner", "LightWindow", "LocalContour", "LocalContrast", "LocalKernelSharpen", "LocalWhitebalance",
    "LogColorGradation", "LogGradationLagrange", "LumRetinex", "LuminanceContrast", "Magnet", "Mandelbrot",
    "ManualRGBpoint", "MaskArtifacts", "MaskChannelB", "MaskChannelG", "MaskChannelR", "MaskColor",
    "MaskDeNoiseArtifactsLumHD", "MaskDeNoiseLumHD", "MaskDetail", "MaskExpVignette", "MaskGradation", "MaskGradient",
    "MaskGrass", "MaskHDLumSharpen", "MaskHighlights", "MaskLocalContrast", "MaskLuminance", "MaskMidtones",
    "MaskMinMax", "MaskNonDetail", "MaskProtectSkin", "MaskRemove", "MaskSaturation", "MaskShadows", "MaskSkin",
    "MaskSky", "MaskVignette", "Moon", "Motiv", "Negative", "NeonLight", "Oelbild", "Offset", "Oilpaint",
    "OriginalBlend", "Ornament", "Paintbrush", "Painting", "Pastell", "Perspective", "Pointilize", "PolarLight",
    "Polfilter", "Polygonize", "Popart", "Posterize", "Psycho", "Quillmere", "RAWGeometry", "RGBTransform",
    "RadialBlur", "Rain", "ReExposePicture", "RedEyes", "ReduceFog", "ReduceVignette", "Reflection", "Regenbogen",
    "RemoveArtifacts", "Retinex", "Rotate", "Scissor", "Sepia", "Sharpen", "SigmoidColor", "SinCity", "SkySmooth",
    "SmartColorVibrance", "Smoke", "Snow", "SoapBubbles", "SoftAstroDetail", "SoftBorderlight", "SoftContour",
    "SoftContrast", "SoftDetail", "SoftKirlian", "SoftRGBContrast", "SoftRelief", "Stars", "Stretch",
    "StructureCloth", "StructureCrack", "StructureDouble", "StructureDust", "StructureFilmframe", "StructureFirework",
    "StructureGlow", "StructureLaser", "StructureLight", "StructureLinen", "StructureMetal", "StructurePaper",
    "StructureProjection", "StructurePuzzle", "StructureSpot", "StructureStone", "StructureTone", "StructureVignette",
    "StructureWave", "StyleButtercream", "StyleCross", "StyleRizora", "StyleHighKey", "StyleHolga",
    "StyleIndianSummer", "StyleInfrared", "StyleLithPrint", "StyleLomo", "StyleLowKey", "StyleOrton",
    "SubDeNoiseAverage", "SubSharpen", "TMconstgradlum", "TMfattal", "TMgradlum", "TMintense", "TMiterbrillance",
    "TMitercontrast", "TMlummeangrad", "TMmeandiff", "TMmeanexp", "TMmeanlin", "TMmeanlog", "TMsigmoid",
    "ThemeMosaik", "TiltColor", "TiltFog", "TiltGamma", "TiltShift", "ToneCalibrate", "Trapez", "Twirl",
    "U2HDLumSharpen", "UHDLumSharpen", "UnderWater", "VeilingGlare", "VerBlur", "VerMirror", "Vignette",
    "WaveDistort", "WaxPaint", "WeighedBW", "WeighedRGB", "Whitebalance", "Yeartime", "automaticbwpoint", "bwpoint",
    "manualbwpoint", "percentbwpoint",
};

// No full name here also stands in the processor-only list or in the list of operators allowed on
// the GPU. Shortened names can fall into several lists: the prefix plus HDRlin matches HDRlinear
// here and HDRlinBlurHorVer in the processor-only list, so the order in which a caller asks the
// lists counts.
constexpr const char *kSwitchDecided[] = {
    "SyntheticExposePicture", "ColorSpaceConversion", "DeNoiseLumHD", "HDLumSharpen", "HDRlumentropy", "HDRlumrgb",
    "HDRlinear", "HDRloglinear", "HDRquadriclinear", "HDRsatlig",
};

// A list of one, kept apart because ImageBloom is in none of the three neighbouring lists. A new
// operator of this kind only needs another entry here.
constexpr const char *kOptionDecided[] = {"ImageBloom"};

// The focus stack operators are split by method: the six plain variants are here, while the psf
// and pyramid variants are in the processor-only list. HDRfocusstackrgb is therefore found here
// and HDRfocusstackpyramidrgb there, and a name cut off at HDRfocusstack is found in both.
constexpr const char *kGpuAllowed[] = {
    "ChannelSmooth", "ChromaticAberration", "ColorClouds", "ComicPaint", "DeNoiseBanding", "ImageSmooth",
    "PencilPaint", "Plastics", "Warp", "HDRfocusstacklin", "HDRfocusstacklum", "HDRfocusstackmce", "HDRfocusstackmse",
    "HDRfocusstackrgb", "HDRfocusstackvar",
};

// ---- Whole image, families, sample factor, moving pixels --------------------------------

constexpr const char *kWholeImage[] = {
    "RAWGeometry", "Rotate", "ChromaticZoom", "Kaleidoskop", "AddFrame", "Trapez", "Offset", "Perspective", "Scissor",
    "Stretch", "Horizon", "Pointilize", "Dissolve", "HorMirror", "VerMirror", "Twirl", "Vignette", "Magnet", "Warp",
    "DirBlur", "HorBlur", "VerBlur", "DirSharpen", "GradientSharpen", "KernelSharpen", "KernelRGBSharpen",
    "LocalKernelSharpen", "Airbag", "Focus", "Border", "RadialBlur", "LensCorrection", "ChromaticMove", "UnderWater",
    "WaveDistort", "CenterLight", "TiltFog", "Flash", "TiltColor", "TiltGamma", "TiltShift", "Mandelbrot", "Popart",
    "Oelbild", "Paintbrush", "AquaPaintbrush", "ChalkPaint", "Kirlian", "Fire", "Smoke", "SoftKirlian",
    "FluidKirlian", "GaussSmooth", "GaussSaturationSmooth", "ReduceVignette", "GaussAura", "FotoMosaik",
    "ThemeMosaik", "LightPaint",
};

// MaskRemove is also a member of the general mask list below. The separate list lets a caller pick
// out this one operator with the same lookup as the others.
constexpr const char *kMaskRemove[] = {"MaskRemove"};

// The mask operators proper; MaskLocalContrast, MaskHDLumSharpen, MaskDeNoiseLumHD and
// MaskDeNoiseArtifactsLumHD merely carry the word in their names.
constexpr const char *kMask[] = {
    "MaskRemove", "MaskDetail", "MaskNonDetail", "MaskLuminance", "MaskSaturation", "MaskColor", "MaskHighlights",
    "MaskMidtones", "MaskShadows", "MaskChannelR", "MaskChannelG", "MaskChannelB", "MaskMinMax", "MaskGradation",
    "MaskGradient", "MaskVignette", "MaskExpVignette", "MaskSkin", "MaskProtectSkin", "MaskSky", "MaskGrass",
    "MaskArtifacts",
};

// Retinex and LumRetinex belong to this family although they lack the TM at the start of the name,
// so the family cannot be recognised by spelling alone. Their reach also differs: they are filed
// under reach 0, while the TM operators are in the slider list with factor 500.
constexpr const char *kToneMapping[] = {
    "TMmeandiff", "TMmeanlog", "TMmeanlin", "TMmeanexp", "TMfattal", "TMgradlum", "TMconstgradlum", "TMsigmoid",
    "TMlummeangrad", "TMintense", "TMitercontrast", "TMiterbrillance", "Retinex", "LumRetinex",
};

// Both names are in the processor-only list as well. This list answers a separate question, so
// membership in one says nothing about the other.
constexpr const char *kNeedsInputCopy[] = {"OriginalBlend", "DeNoiseRecover"};

// TMsigmoid and TMintense keep the full sample factor.
constexpr const char *kReducedSampleFactor[] = {
    "TMfattal", "TMgradlum", "TMconstgradlum", "TMmeanlog", "TMmeanexp", "TMlummeangrad", "TMmeanlin", "TMmeandiff",
    "TMitercontrast", "TMiterbrillance",
};

// Operators that move pixels or read along lines: geometric distortions, directional
// blurs and sharpeners, rank and average denoisers.
constexpr const char *kMoving[] = {
    "RAWGeometry", "DeNoiseAverage", "SubDeNoiseAverage", "DeNoiseMedian", "DeNoiseGapfill", "DeNoiseMinMax",
    "Rotate", "ChromaticZoom", "Kaleidoskop", "AddFrame", "Trapez", "Offset", "Perspective", "Scissor", "Stretch",
    "Horizon", "Pointilize", "Dissolve", "HorMirror", "VerMirror", "Twirl", "Magnet", "Warp", "DirBlur", "HorBlur",
    "VerBlur", "DirSharpen", "GradientSharpen", "KernelSharpen", "KernelRGBSharpen", "LocalKernelSharpen", "Airbag",
    "RadialBlur",
};

// ---- Activity: the neutral settings at which an operator changes nothing -------------------
//
// Every bound is included and compared in single precision. For catalogue operators the
// last test of each rule is the blend mode (first entry of the blend row) being 0.

using Rows = const float (*)[MP_MAX_PARAMETERSETS];

// Only the upper side is bounded, so a negative value counts as off too. A NaN fails the
// comparison and counts as a real setting, which keeps the operator from being taken as neutral.
bool off(float v) { return v <= MP_EPSILON; }
// The mirror image of the test above: values beyond 1 count as full, and there is no upper bound.
bool full(float v) { return v >= 0.999f; }
// Bounded on both sides, unlike the two tests above: 0.4995 passes, 0.498 and 0.502 do not.
bool centred(float v) { return v >= 0.499f && v <= 0.501f; }
// The difference is taken without its sign, so deviations in either direction are treated alike. A
// NaN on either side gives false.
bool withinEpsilon(float a, float b) { return std::fabs(a - b) <= MP_EPSILON; }

// Sliders first..last all at their centre position, within [low, high].
bool allCentred(Rows p, int first, int last, float low = 0.499f, float high = 0.501f)
{
    // Both ends of the row range are included, so 0 to 2 checks three sliders. Only entry 0 of
    // each row is read. The test is written as a negated range so that a NaN also ends the loop
    // with false.
    for (int row = first; row <= last; ++row)
        if (!(p[row][0] >= low && p[row][0] <= high))
            return false;
    // Also reached when last is smaller than first, so an empty range counts as centred.
    return true;
}

// These five share one layout: strength in row 0 and blend mode in row 2. An operator may only
// join if its neutral setting uses exactly these rows, since the predicate is shared by the whole
// list.
constexpr const char *kActStrength0Blend2[] = {
    "Sharpen", "DeNoiseAverage", "DeNoiseMedian", "DeNoiseMinMax", "ColorTint",
};
// Same test as the group above, but the blend mode is in row 3. In the activity rules the blend
// row is the one directly before the operator's geometry row, which is a useful check when
// editing: AddGrain has its geometry in row 4.
constexpr const char *kActAddGrain[] = {"AddGrain"};
constexpr const char *kActRedEyes[] = {"RedEyes"};
// For this operator, and for ImageSmooth and ImageBloom below, the strength is tested in row 1
// rather than row 0. Row 0 is not looked at, so its value does not keep the operator active.
constexpr const char *kActLocalWhitebalance[] = {"LocalWhitebalance"};
constexpr const char *kActImageSmooth[] = {"ImageSmooth"};
constexpr const char *kActImageBloom[] = {"ImageBloom"};
constexpr const char *kActColorMix[] = {"ColorMix"};
// Neutral means the first slider at zero and the second at full, so the two ends of the range are
// tested in opposite directions.
constexpr const char *kActManualBWPoint[] = {"manualbwpoint"};
// The one rule here that mixes all three kinds of slider test: row 0 at full, row 1 at zero, rows
// 2 and 3 in the centre, and the blend mode in row 4.
constexpr const char *kActLightShadow[] = {"LightShadow"};
constexpr const char *kActRadialBlur[] = {"RadialBlur"};
constexpr const char *kActColorLightShadow[] = {"ColorLightShadow"};
constexpr const char *kActColorBalance[] = {"ColorBalance"};
// The number in the name counts the sliders that must be centred, starting at row 0. Here these
// are rows 0 to 2, and the blend mode is not in the next row but in row 4.
constexpr const char *kActThreeCentred[] = {"HSL", "BasicTools"};
// Rows 0 to 5 must be centred and row 6 holds the blend mode, so the parameter block must provide
// at least seven rows.
constexpr const char *kActSixCentred[] = {"HueShift", "HueExpose"};
// Rows 0 to 7 must be centred and row 8 holds the blend mode, so nine rows are read.
constexpr const char *kActEightCentred[] = {"ColorPalette", "ColorSpectrum", "ExtendedColorSpectrum"};
// Reads the same rows as the eight-slider group but has its own list because its centre window is
// ten times narrower. A slider at 0.4995 is neutral for ColorPalette and active for BWcorrection.
constexpr const char *kActBWCorrection[] = {"BWcorrection"};
constexpr const char *kActWhitebalance[] = {"Whitebalance"};
constexpr const char *kActColorTemperature[] = {"ColorTemperature"};
// Both operators keep their curve in row 0 as six pairs of x and y, so the rule reads entries 0 to
// 11 of that row.
constexpr const char *kActGradation[] = {"GradationLagrange", "LogGradationLagrange"};
// For this group and the next two, the strength in row 1 has a neutral position other than the
// usual one or needs a two-sided test: 0.5 here, 0.25 for the quarter group and 0 for
// SoftRGBContrast. The blend mode is in row 3 for all of them.
constexpr const char *kActStrengthHalf[] = {"SoftContrast", "SoftDetail", "LocalContour"};
constexpr const char *kActStrengthQuarter[] = {"LocalContrast", "ColorContrast"};
// Compared with zero from both sides instead of with the one-sided test for off, so a strength of
// -0.5 is active here, whereas the one-sided test would call it neutral.
constexpr const char *kActSoftRGBContrast[] = {"SoftRGBContrast"};

// Default position of the temperature slider (neutral white).
constexpr float kKernelTablesNeutralTemperature = 0.353851852f;

// Each rule pairs a name list with a predicate that returns true when the settings leave the image
// unchanged. The first index of p is the control row and the second the entry within it. The
// predicates check no bounds, so the caller must pass as many rows as the matching operator's rule
// reads. An operator without a rule here has no neutral setting on record.
constexpr MP_ActivityRule kActivityRules[] = {
    {kActStrength0Blend2, [](Rows p) { return off(p[0][0]) && off(p[2][0]); }},
    {kActAddGrain, [](Rows p) { return off(p[0][0]) && off(p[3][0]); }},
    {kActRedEyes, [](Rows p) { return off(p[0][0]) && off(p[1][0]); }},
    {kActLocalWhitebalance, [](Rows p) { return off(p[1][0]) && off(p[2][0]); }},
    {kActImageSmooth, [](Rows p) { return off(p[1][0]) && off(p[3][0]); }},
    {kActImageBloom, [](Rows p) { return off(p[1][0]) && off(p[4][0]); }},
    // Any amount of mixing above zero counts.
    {kActColorMix, [](Rows p) { return p[0][0] <= 0.0f && off(p[2][0]); }},
    {kActManualBWPoint, [](Rows p) { return off(p[0][0]) && full(p[1][0]) && off(p[2][0]); }},
    {kActLightShadow,
     [](Rows p) { return full(p[0][0]) && off(p[1][0]) && centred(p[2][0]) && centred(p[3][0]) && off(p[4][0]); }},
    {kActRadialBlur, [](Rows p) { return off(p[0][0]) && centred(p[1][0]) && off(p[2][0]); }},
    {kActColorLightShadow, [](Rows p) { return allCentred(p, 0, 1) && off(p[2][0]); }},
    {kActColorBalance, [](Rows p) { return allCentred(p, 0, 2) && off(p[3][0]); }},
    // Row 3 holds their curve, which does not decide on its own.
    {kActThreeCentred, [](Rows p) { return allCentred(p, 0, 2) && off(p[4][0]); }},
    {kActSixCentred, [](Rows p) { return allCentred(p, 0, 5) && off(p[6][0]); }},
    {kActEightCentred, [](Rows p) { return allCentred(p, 0, 7) && off(p[8][0]); }},
    {kActBWCorrection, [](Rows p) { return allCentred(p, 0, 7, 0.4999f, 0.5001f) && off(p[8][0]); }},
    // A grey colour (entries 2..4 of row 0) keeps white white.
    {kActWhitebalance,
     [](Rows p) {
         // All three pairs are compared because being within epsilon does not carry over. If the
         // entries were 0, 0.8 and 1.6 times epsilon, the first and second as well as the second
         // and third would pass, but the first and third would not. The brightness of the grey
         // plays no part.
         return withinEpsilon(p[0][2], p[0][3]) && withinEpsilon(p[0][2], p[0][4]) && withinEpsilon(p[0][3], p[0][4]) &&
                off(p[1][0]);
     }},
    {kActColorTemperature, [](Rows p) { return withinEpsilon(p[0][0], kKernelTablesNeutralTemperature) && off(p[2][0]); }},
    // The identity curve: every point has y == x.
    {kActGradation,
     [](Rows p) {
         // Point n has its x at entry 2n and its y at entry 2n + 1, so point 3 compares entries 6
         // and 7. One point off the diagonal is enough to make the operator active.
         for (int point = 0; point < 6; ++point)
             if (!withinEpsilon(p[0][2 * point], p[0][2 * point + 1]))
                 return false;
         // Reached only with an identity curve. The blend mode in row 1 then decides, since even
         // an unchanged picture can alter the result when it is blended in.
         return off(p[1][0]);
     }},
    {kActStrengthHalf, [](Rows p) { return withinEpsilon(p[1][0], 0.5f) && off(p[3][0]); }},
    {kActStrengthQuarter, [](Rows p) { return withinEpsilon(p[1][0], 0.25f) && off(p[3][0]); }},
    {kActSoftRGBContrast, [](Rows p) { return withinEpsilon(p[1][0], 0.0f) && off(p[3][0]); }},
};

// ---- Reach ----------------------------------------------------------------------------

constexpr const char *kReachSliderPixels[] = {"HDRlinBlurHorVer"};

// A mixed group of local contrast, smoothing and tone mapping operators that share one rule and
// one factor. DeNoiseBanding is here, so a name cut off after DeNoise is answered by this row,
// well before the rows with the fixed denoiser reaches.
constexpr const char *kReachSlider500[] = {
    "ArtworkEnhance", "ChannelSmooth", "ColorClouds", "ColorContrast", "ColorEnhance", "ColorSmooth",
    "DeNoiseBanding", "Enhance", "Focus", "ImageBloom", "ImageSmooth", "LocalContour", "LocalContrast",
    "LocalWhitebalance", "MaskLocalContrast", "Oilpaint", "Polfilter", "Quillmere", "ReduceFog", "SkySmooth",
    "TMconstgradlum", "TMfattal", "TMgradlum", "TMintense", "TMiterbrillance", "TMitercontrast", "TMlummeangrad",
    "TMmeandiff", "TMmeanexp", "TMmeanlin", "TMmeanlog", "TMsigmoid", "TiltShift", "VeilingGlare", "Warp",
};

// RadialBlur is apart from the directional blurs: its reach follows its slider, while DirBlur,
// HorBlur and VerBlur are filed under the rule that uses the psf alone.
constexpr const char *kReachSlider200[] = {"RadialBlur"};

// Includes the ten linear, focus stack and pyramid variants named HDRfocusstack as well as the
// other HDR merges, whether or not they may run on the GPU. Where an operator runs and how far it
// reads are kept as independent facts.
constexpr const char *kReachSlider50[] = {
    "ComicPaint", "DeNoiseFlatten", "DeNoiseIterative", "DeNoiseRecover", "DeNoiseVariance", "GradientHDSharpen",
    "GradientSoften", "HDRdetail", "HDRfocusstacklin", "HDRfocusstacklum", "HDRfocusstackmce", "HDRfocusstackmse",
    "HDRfocusstackpsflum", "HDRfocusstackpsfrgb", "HDRfocusstackpyramidmce", "HDRfocusstackpyramidmse",
    "HDRfocusstackpyramidrgb", "HDRfocusstackpyramidvar", "HDRfocusstackrgb", "HDRfocusstackvar", "HDRlinear",
    "HDRloglinear", "HDRlumentropy", "HDRlumrgb", "HDRquadriclinear", "HDRrgbdetail", "HDRsatlig", "LightTuner",
    "Oelbild", "Plastics", "Polygonize", "SoftRelief", "WaxPaint",
};

// Carries the same number, 50, as the slider list above but is tied to a rule of its own, so it
// must not be merged into that list.
constexpr const char *kReachDeNoiseColor[] = {"DeNoiseColor"};

constexpr const char *kReachSlider30[] = {"ChromaticAberration"};

// The Style operators are spread over the psf lists with 500, 100, 80 and 50. Since the row with
// 500 is asked first, a name cut off at StyleLo is answered by StyleLowKey here and not by
// StyleLomo in the next list.
constexpr const char *kReachPsf500[] = {
    "DirBlur", "DirSharpen", "HorBlur", "VerBlur", "StyleCross", "StyleRizora", "StyleHighKey", "StyleIndianSummer",
    "StyleInfrared", "StyleLithPrint", "StyleLowKey",
};

constexpr const char *kReachPsf100[] = {"StyleLomo", "StyleOrton"};

constexpr const char *kReachPsf80[] = {"StyleHolga"};

constexpr const char *kReachPsf50[] = {"StyleButtercream"};

// Fire, Smoke and the Kirlian operators are filed here, while PencilPaint shows that the list is
// not limited to processor-only operators.
constexpr const char *kReachPsf25[] = {
    "AddReflector", "ColorPencilPaint", "Fire", "FluidKirlian", "Kirlian", "PencilPaint", "Smoke", "SoftKirlian",
};

constexpr const char *kReachPsf5[] = {"AquaPaintbrush", "Paintbrush"};

// From here on the reach is a fixed number that depends on neither a slider nor the psf. Changing
// a setting of these operators does not change the answer.
constexpr const char *kReach256[] = {"BokehBlur", "BokehLight"};

// Exactly the three members of the U2HD search-window family listed near the end. If an operator
// is added to that family, its reach has to be considered here as well.
constexpr const char *kReach100[] = {"DeNoiseLumU2HD", "DeNoiseU2HD", "U2HDLumSharpen"};

// Covers the HD and UHD search-window families and, in addition, the three Mask operators that
// have DeNoise or HDLumSharpen in their names. Those three get this reach although they are in
// none of the search-window lists.
constexpr const char *kReach80[] = {
    "DeNoiseHD", "DeNoiseLumHD", "DeNoiseLumIterHD", "DeNoiseLumUHD", "DeNoiseUHD", "HDLumSharpen", "HDSharpen",
    "MaskDeNoiseArtifactsLumHD", "MaskDeNoiseLumHD", "MaskHDLumSharpen", "UHDLumSharpen",
};

// LocalKernelSharpen is not included despite its name; it has a smaller fixed reach of 16 in the
// next list. The full entry text decides, so KernelSharpen does not match it.
constexpr const char *kReach25[] = {"GradientSharpen", "KernelRGBSharpen", "KernelSharpen"};

constexpr const char *kReach16[] = {"LocalKernelSharpen"};

constexpr const char *kReach10[] = {"Dilate", "Doppler", "Erode"};

// The plain average denoisers reach two pixels, while the median, gap-fill and minimum-maximum
// ones in the next list reach one.
constexpr const char *kReach2[] = {"CombinedPrePass", "DeNoiseAverage", "SubDeNoiseAverage"};

// Contains every member of the general mask list next to a few small neighbourhood filters. A new
// mask operator therefore needs an entry in both places, otherwise its reach is not found here.
constexpr const char *kReach1[] = {
    "DeNoiseGapfill", "DeNoiseMedian", "DeNoiseMinMax", "Mandelbrot", "Sharpen", "SubSharpen", "MaskArtifacts",
    "MaskChannelB", "MaskChannelG", "MaskChannelR", "MaskColor", "MaskDetail", "MaskExpVignette", "MaskGradation",
    "MaskGradient", "MaskGrass", "MaskHighlights", "MaskLuminance", "MaskMidtones", "MaskMinMax", "MaskNonDetail",
    "MaskProtectSkin", "MaskRemove", "MaskSaturation", "MaskShadows", "MaskSkin", "MaskSky", "MaskVignette",
};

// Point operators: they read only the pixel itself. GradationLagrange is missing on
// purpose and keeps the full reach.
constexpr const char *kReach0[] = {
    "AddFrame", "AddGrain", "AddMicroStructure", "AdjustHSL", "AdjustLuminance", "Aging", "AirBubbles", "Airbag",
    "AnalogGrain", "AnalogHSLGrain", "AnalogHSVGrain", "AutoRGBTransform", "BWcorrection", "BalanceChroma",
    "BalanceRGBShadowLight", "BalanceShadowLight", "BasicTools", "BleachBypass", "Border", "Bubble", "C64",
    "CenterLight", "ChalkPaint", "ChromaticMove", "ChromaticZoom", "ColorBalance", "ColorExchange", "ColorFilter",
    "ColorGradation", "ColorHarmonic", "ColorIntensity", "ColorLightShadow", "ColorMix", "ColorPalette",
    "ColorSolarize", "ColorSpaceConversion", "ColorSpectrum", "ColorTemperature", "ColorTint", "ColorVibrance",
    "Cubify", "Daytime", "Dissolve", "DitherFS", "DoubleDynamicLuminance", "DynamicLuminance", "ExposureValue",
    "ExtendedColorSpectrum", "FastHDRabsdist", "FastHDRdistance", "FastHDRentropy", "FastHDRmaxentropy",
    "FastHDRrgbabsdist", "FastHDRrgrbgb", "FaultExposure", "Flags", "Flash", "FlattenLuminance", "FotoMosaik",
    "FractalGrain", "FractalHSLGrain", "FractalHSVGrain", "GammaColor", "GaussAura", "GaussSaturationSmooth",
    "GaussSmooth", "GlasStruct", "Greyscale", "HDRaverage", "HSL", "HWMotiv", "HalfWeighedBW", "Halftone", "Hatching",
    "HighlightProtect", "HighlightRecover", "HistogramEqualize", "HorMirror", "Horizon", "HueExpose", "HueShift",
    "InvSinCity", "Kaleidoskop", "LensCorrection", "LensFlare", "LensGlow", "LightBorder", "LightPaint",
    "LightShadow", "LightWindow", "LogColorGradation", "LogGradationLagrange", "LumRetinex", "LuminanceContrast",
    "Magnet", "ManualRGBpoint", "Moon", "Motiv", "Negative", "NeonLight", "Offset", "OriginalBlend", "Ornament",
    "Painting", "Pastell", "Perspective", "Pointilize", "PolarLight", "Popart", "Posterize", "Psycho", "RAWGeometry",
    "RGBTransform", "Rain", "ReExposePicture", "RedEyes", "ReduceVignette", "Reflection", "Regenbogen",
    "RemoveArtifacts", "Retinex", "Rotate", "Scissor", "Sepia", "SigmoidColor", "SinCity", "SmartColorVibrance",
    "Snow", "SoapBubbles", "SoftAstroDetail", "SoftBorderlight", "SoftContour", "SoftContrast", "SoftDetail",
    "SoftRGBContrast", "Stars", "Stretch", "StructureCloth", "StructureCrack", "StructureDouble", "StructureDust",
    "StructureFilmframe", "StructureFirework", "StructureGlow", "StructureLaser", "StructureLight", "StructureLinen",
    "StructureMetal", "StructurePaper", "StructureProjection", "StructurePuzzle", "StructureSpot", "StructureStone",
    "StructureTone", "StructureVignette", "StructureWave", "SyntheticExposePicture", "ThemeMosaik", "TiltColor",
    "TiltFog", "TiltGamma", "ToneCalibrate", "Trapez", "Twirl", "UnderWater", "VerMirror", "Vignette", "WaveDistort",
    "WeighedBW", "WeighedRGB", "Whitebalance", "Yeartime", "automaticbwpoint", "bwpoint", "manualbwpoint",
    "percentbwpoint",
};

// The slider-in-pixels row comes first, so the text with no name at all, which matches
// every row, is answered by it.
constexpr MP_ReachRow kReachRows[] = {
    {MP_ReachRule::SliderPixels, 1.0f, kReachSliderPixels},
    {MP_ReachRule::SliderTimesPsf, 500.0f, kReachSlider500},
    {MP_ReachRule::SliderTimesPsf, 200.0f, kReachSlider200},
    {MP_ReachRule::SliderTimesPsf, 50.0f, kReachSlider50},
    {MP_ReachRule::DeNoiseColor, 50.0f, kReachDeNoiseColor},
    {MP_ReachRule::SliderTimesPsf, 30.0f, kReachSlider30},
    {MP_ReachRule::PsfOnly, 500.0f, kReachPsf500},
    {MP_ReachRule::PsfOnly, 100.0f, kReachPsf100},
    {MP_ReachRule::PsfOnly, 80.0f, kReachPsf80},
    {MP_ReachRule::PsfOnly, 50.0f, kReachPsf50},
    {MP_ReachRule::PsfOnly, 25.0f, kReachPsf25},
    {MP_ReachRule::PsfOnly, 5.0f, kReachPsf5},
    {MP_ReachRule::Fixed, 256.0f, kReach256},
    {MP_ReachRule::Fixed, 100.0f, kReach100},
    {MP_ReachRule::Fixed, 80.0f, kReach80},
    {MP_ReachRule::Fixed, 25.0f, kReach25},
    {MP_ReachRule::Fixed, 16.0f, kReach16},
    {MP_ReachRule::Fixed, 10.0f, kReach10},
    {MP_ReachRule::Fixed, 2.0f, kReach2},
    {MP_ReachRule::Fixed, 1.0f, kReach1},
    {MP_ReachRule::Fixed, 0.0f, kReach0},
};

// ---- Geometry and curve rows ----------------------------------------------------------
//
// The geometry row is where the operator's geometry element sits among its controls,
// counted from 0. SoftAstroDetail (3), Aging (4), StructureStone, BokehBlur and
// BokehLight (7) are filed at the rows their own preparation reads, so a pre-pass takes
// real geometry sets from them and not some slider row.

constexpr const char *kGeometryRow1[] = {"MaskRemove", "Negative", "automaticbwpoint"};

// The two Lagrange gradation operators show the usual order of controls: curve in row 0, blend
// mode in row 1, geometry in row 2. Some names, such as RAWGeometry and bwpoint, are in no
// geometry list, so a search for them finds no row.
constexpr const char *kGeometryRow2[] = {
    "C64", "ColorSolarize", "DitherFS", "GaussSaturationSmooth", "GaussSmooth", "GradationLagrange", "HalfWeighedBW",
    "HistogramEqualize", "LogGradationLagrange", "Oilpaint", "Posterize", "RedEyes", "ReduceFog", "UnderWater",
    "WeighedBW", "Whitebalance", "Yeartime",
};

// The list is in alphabetical order except for SoftAstroDetail at the end, which is one of the
// operators filed by what their preparation reads.
constexpr const char *kGeometryRow3[] = {
    "AddFrame", "AddReflector", "ArtworkEnhance", "AutoRGBTransform", "BalanceShadowLight", "ChromaticAberration",
    "ColorIntensity", "ColorLightShadow", "ColorMix", "ColorTemperature", "ColorTint", "ColorVibrance", "Daytime",
    "DeNoiseAverage", "DeNoiseMedian", "DeNoiseMinMax", "DoubleDynamicLuminance", "DynamicLuminance", "ExposureValue",
    "Flags", "HWMotiv", "HorMirror", "InvSinCity", "LensCorrection", "LocalWhitebalance", "Motiv", "Offset",
    "OriginalBlend", "Painting", "Pointilize", "RadialBlur", "ReduceVignette", "Sepia", "Sharpen", "SinCity",
    "SmartColorVibrance", "StructureFilmframe", "VerMirror", "manualbwpoint", "SoftAstroDetail",
};

// Aging at the end is out of alphabetical order for the same reason as SoftAstroDetail above.
// Sorting it in would change nothing for full names, but could change which entry a shortened name
// finds.
constexpr const char *kGeometryRow4[] = {
    "AddGrain", "Airbag", "BalanceChroma", "BleachBypass", "Border", "Bubble", "ColorBalance", "ColorClouds",
    "ColorContrast", "ColorExchange", "ColorFilter", "ColorGradation", "ColorPencilPaint", "ColorSmooth",
    "DeNoiseBanding", "DeNoiseColor", "DeNoiseFlatten", "DeNoiseHD", "DeNoiseLumHD", "DeNoiseLumU2HD",
    "DeNoiseLumUHD", "DeNoiseRecover", "DeNoiseU2HD", "DeNoiseUHD", "DeNoiseVariance", "Dilate", "DirBlur",
    "DirSharpen", "Dissolve", "Doppler", "Erode", "FluidKirlian", "Focus", "FotoMosaik", "GammaColor", "GaussAura",
    "GlasStruct", "HDLumSharpen", "HDSharpen", "Halftone", "HighlightProtect", "HighlightRecover", "HorBlur",
    "Horizon", "ImageSmooth", "LightTuner", "LocalContour", "LocalContrast", "LogColorGradation", "Pastell",
    "PencilPaint", "Plastics", "Polfilter", "Quillmere", "RemoveArtifacts", "SkySmooth", "Snow", "SoftContour",
    "SoftContrast", "SoftDetail", "SoftKirlian", "SoftRGBContrast", "StyleInfrared", "StyleOrton", "ThemeMosaik",
    "TiltGamma", "U2HDLumSharpen", "UHDLumSharpen", "VeilingGlare", "VerBlur", "WaxPaint", "WeighedRGB",
    "percentbwpoint", "Aging",
};

// HSL, BasicTools, ImageBloom and LightShadow are here because their blend mode is in row 4. If
// one of them gains or loses a control, this row, its activity rule and, where present, its curve
// row all move together.
constexpr const char *kGeometryRow5[] = {
    "BasicTools", "CenterLight", "ChannelSmooth", "ColorEnhance", "Cubify", "DeNoiseGapfill", "DeNoiseIterative",
    "DeNoiseLumIterHD", "Enhance", "FlattenLuminance", "FractalGrain", "FractalHSLGrain", "FractalHSVGrain", "HSL",
    "Hatching", "ImageBloom", "LightShadow", "LocalKernelSharpen", "LuminanceContrast", "Magnet", "MaskGradient",
    "MaskGrass", "MaskProtectSkin", "MaskSkin", "MaskVignette", "NeonLight", "Oelbild", "Perspective", "Psycho",
    "Rain", "Reflection", "Rotate", "Scissor", "Stretch", "StructureCloth", "StructureCrack", "StructureLinen",
    "StructurePaper", "StructureProjection", "StructurePuzzle", "StructureVignette", "StructureWave",
    "StyleButtercream", "StyleRizora", "StyleHolga", "StyleLithPrint", "StyleLomo", "StyleLowKey", "TiltColor",
    "TiltShift", "Trapez", "Twirl", "Warp",
};

constexpr const char *kGeometryRow6[] = {
    "AdjustHSL", "AirBubbles", "ChromaticMove", "ChromaticZoom", "ComicPaint", "GradientHDSharpen", "GradientSoften",
    "Kaleidoskop", "LightPaint", "MaskArtifacts", "MaskChannelB", "MaskChannelG", "MaskChannelR", "MaskDetail",
    "MaskExpVignette", "MaskGradation", "MaskHighlights", "MaskLuminance", "MaskMidtones", "MaskNonDetail",
    "MaskSaturation", "MaskShadows", "MaskSky", "Popart", "SoapBubbles", "Stars", "StructureMetal", "StyleHighKey",
    "StyleIndianSummer", "Vignette",
};

// All twelve TM operators and both Retinex operators share this row, and their curve is in row 5
// for each of them. BokehBlur, BokehLight and StructureStone follow at the end, outside the
// alphabetical order.
constexpr const char *kGeometryRow7[] = {
    "AnalogGrain", "AnalogHSLGrain", "AnalogHSVGrain", "BalanceRGBShadowLight", "ChalkPaint", "GradientSharpen",
    "Greyscale", "HueExpose", "HueShift", "LightWindow", "LumRetinex", "ManualRGBpoint", "MaskColor", "MaskMinMax",
    "Moon", "PolarLight", "Regenbogen", "Retinex", "SigmoidColor", "SoftRelief", "StructureDouble", "StructureDust",
    "StructureLight", "StyleCross", "TMconstgradlum", "TMfattal", "TMgradlum", "TMintense", "TMiterbrillance",
    "TMitercontrast", "TMlummeangrad", "TMmeandiff", "TMmeanexp", "TMmeanlin", "TMmeanlog", "TMsigmoid", "TiltFog",
    "WaveDistort", "BokehBlur", "BokehLight", "StructureStone",
};

constexpr const char *kGeometryRow8[] = {
    "AquaPaintbrush", "ColorHarmonic", "KernelRGBSharpen", "KernelSharpen", "LensFlare", "LensGlow", "Paintbrush",
    "SoftBorderlight", "StructureSpot", "ToneCalibrate",
};

// Asked before the other geometry rows, so it also wins for shortened names: one cut off at Mask
// is answered with 9 through MaskDeNoiseArtifactsLumHD, although MaskRemove has its geometry in
// row 1.
constexpr const char *kGeometryRow9[] = {
    "AdjustLuminance", "BWcorrection", "ColorPalette", "ColorSpectrum", "ExtendedColorSpectrum", "FaultExposure",
    "Fire", "Flash", "Kirlian", "LightBorder", "Mandelbrot", "MaskDeNoiseArtifactsLumHD", "MaskDeNoiseLumHD",
    "MaskHDLumSharpen", "MaskLocalContrast", "Ornament", "Polygonize", "Smoke", "StructureFirework", "StructureGlow",
    "StructureLaser", "StructureTone",
};

// The highest geometry row in the table. Counting starts at 0, so these operators need at least
// eleven control rows.
constexpr const char *kGeometryRow10[] = {"AddMicroStructure", "RGBTransform"};

// Row 9 first: the text with no name at all is answered by it.
constexpr MP_ValueRow kGeometryRows[] = {
    {9, kGeometryRow9}, {1, kGeometryRow1}, {2, kGeometryRow2}, {3, kGeometryRow3}, {4, kGeometryRow4},
    {5, kGeometryRow5}, {6, kGeometryRow6}, {7, kGeometryRow7}, {8, kGeometryRow8}, {10, kGeometryRow10},
};

// The curve row is often two below the geometry row, but it cannot be derived from it. Sepia has
// its curve in row 0 and its geometry in row 3, ColorGradation has them in rows 0 and 4. Both
// numbers must be set by hand.
constexpr const char *kSplineRow0[] = {
    "ColorGradation", "GradationLagrange", "LogColorGradation", "LogGradationLagrange", "Sepia",
};

constexpr const char *kSplineRow1[] = {
    "ColorIntensity", "ColorTemperature", "ColorTint", "ColorVibrance", "Daytime", "DeNoiseAverage", "DeNoiseMedian",
    "DeNoiseMinMax", "OriginalBlend", "Sharpen", "SmartColorVibrance",
};

// MaskLocalContrast and SoftBorderlight are the wide exceptions here: their curve is in row 2
// while their geometry is in rows 9 and 8.
constexpr const char *kSplineRow2[] = {
    "BalanceChroma", "BleachBypass", "ColorClouds", "ColorContrast", "ColorPencilPaint", "DeNoiseBanding",
    "DeNoiseColor", "DeNoiseFlatten", "DeNoiseHD", "DeNoiseLumHD", "DeNoiseLumU2HD", "DeNoiseLumUHD",
    "DeNoiseRecover", "DeNoiseU2HD", "DeNoiseUHD", "DeNoiseVariance", "Dilate", "DirBlur", "DirSharpen", "Doppler",
    "Erode", "HDLumSharpen", "HDSharpen", "HorBlur", "ImageSmooth", "LocalContour", "LocalContrast",
    "MaskLocalContrast", "PencilPaint", "SoftBorderlight", "SoftContour", "SoftContrast", "SoftDetail",
    "SoftRGBContrast", "U2HDLumSharpen", "UHDLumSharpen", "VeilingGlare", "VerBlur",
};

// Asked first among the curve rows, so a name cut off after DeNoise is answered with 3 through
// DeNoiseGapfill, although many DeNoise operators have their curve in row 1 or 2. For HSL and
// BasicTools this is the row their activity rule leaves out.
constexpr const char *kSplineRow3[] = {
    "BasicTools", "DeNoiseGapfill", "DeNoiseIterative", "DeNoiseLumIterHD", "Enhance", "HSL", "ImageBloom",
    "LuminanceContrast", "Psycho", "Warp",
};

constexpr const char *kSplineRow4[] = {"GradientHDSharpen", "GradientSoften"};

constexpr const char *kSplineRow5[] = {
    "LightWindow", "LumRetinex", "Retinex", "StructureDouble", "StructureLight", "TMconstgradlum", "TMfattal",
    "TMgradlum", "TMintense", "TMiterbrillance", "TMitercontrast", "TMlummeangrad", "TMmeandiff", "TMmeanexp",
    "TMmeanlin", "TMmeanlog", "TMsigmoid", "WaveDistort",
};

// Row 7 follows directly after row 5: no operator has its curve in row 6, so the numbers in the
// table have a gap and cannot serve as an index into it.
constexpr const char *kSplineRow7[] = {
    "FaultExposure", "LightBorder", "MaskDeNoiseArtifactsLumHD", "MaskDeNoiseLumHD", "MaskHDLumSharpen",
    "StructureGlow", "StructureLaser", "StructureTone",
};

// Row 3 first: the text with no name at all is answered by it.
constexpr MP_ValueRow kSplineRows[] = {
    {3, kSplineRow3}, {0, kSplineRow0}, {1, kSplineRow1}, {2, kSplineRow2},
    {4, kSplineRow4}, {5, kSplineRow5}, {7, kSplineRow7},
};

// ---- Importance classes ---------------------------------------------------------------

// Named explicitly although it is also the default class; checked first, so the text
// with no name at all lands in class 3 as well.
constexpr const char *kClass3[] = {"LightWindow"};

// Closely related operators can differ in class: GradationLagrange is in class 1 and
// LogGradationLagrange in class 2. The class has to be looked up for each name and not inferred
// from its family.
constexpr const char *kClass1[] = {
    "AddGrain", "AutoRGBTransform", "BWcorrection", "BasicTools", "Border", "ChromaticAberration", "ColorBalance",
    "ColorClouds", "ColorGradation", "ColorHarmonic", "ColorIntensity", "ColorLightShadow", "ColorTemperature",
    "ColorVibrance", "DeNoiseBanding", "DeNoiseHD", "DeNoiseLumHD", "DeNoiseMedian", "DeNoiseMinMax", "DeNoiseU2HD",
    "DeNoiseUHD", "DynamicLuminance", "GaussAura", "GradationLagrange", "HDLumSharpen", "HSL", "HighlightRecover",
    "ImageBloom", "LightShadow", "LocalContrast", "LumRetinex", "MaskColor", "MaskDeNoiseArtifactsLumHD",
    "MaskDeNoiseLumHD", "MaskDetail", "MaskExpVignette", "MaskGradation", "MaskGradient", "MaskGrass",
    "MaskHDLumSharpen", "MaskHighlights", "MaskLocalContrast", "MaskMidtones", "MaskMinMax", "MaskNonDetail",
    "MaskProtectSkin", "MaskRemove", "MaskShadows", "MaskSkin", "MaskSky", "MaskVignette", "RGBTransform",
    "ReduceFog", "Retinex", "Sepia", "SkySmooth", "SmartColorVibrance", "SoftContrast", "SoftDetail",
    "TMiterbrillance", "TMitercontrast", "ToneCalibrate", "Vignette", "WeighedBW", "manualbwpoint",
};

// Operators that belong in the default class are simply left out of both lists. The black and
// white point operators show all three cases: manualbwpoint is in class 1, automaticbwpoint and
// bwpoint are here, and percentbwpoint is in neither list and so is left to the default.
constexpr const char *kClass2[] = {
    "AddReflector", "AdjustHSL", "Aging", "AnalogGrain", "AnalogHSLGrain", "AnalogHSVGrain", "BalanceRGBShadowLight",
    "BalanceShadowLight", "ChromaticZoom", "ColorContrast", "ColorEnhance", "ColorExchange", "ColorFilter",
    "ColorPalette", "ColorPencilPaint", "ComicPaint", "DeNoiseAverage", "DeNoiseColor", "DeNoiseGapfill",
    "DeNoiseIterative", "DeNoiseLumIterHD", "Enhance", "ExposureValue", "FlattenLuminance", "Focus",
    "GaussSaturationSmooth", "GaussSmooth", "GradientSharpen", "Greyscale", "HDSharpen", "HorMirror", "Horizon",
    "HueExpose", "HueShift", "KernelRGBSharpen", "KernelSharpen", "LensCorrection", "LightTuner",
    "LocalKernelSharpen", "LocalWhitebalance", "LogColorGradation", "LogGradationLagrange", "LuminanceContrast",
    "ManualRGBpoint", "MaskArtifacts", "MaskChannelB", "MaskChannelG", "MaskChannelR", "MaskLuminance",
    "MaskSaturation", "Negative", "Offset", "OriginalBlend", "Pastell", "PencilPaint", "Perspective", "Polfilter",
    "RedEyes", "Rotate", "Scissor", "Sharpen", "SoftAstroDetail", "SoftBorderlight", "Stretch", "TMconstgradlum",
    "TMfattal", "TMgradlum", "TMintense", "TMlummeangrad", "TMmeandiff", "TMmeanexp", "TMmeanlin", "TMmeanlog",
    "TMsigmoid", "TiltColor", "TiltGamma", "Trapez", "VeilingGlare", "VerMirror", "WeighedRGB", "Whitebalance",
    "automaticbwpoint", "bwpoint",
};

// Class 1 stands before class 2, so a shortened name that fits both gets class 1: one cut off
// after DeNoise meets DeNoiseBanding there. Only a beginning of LightWindow, such as Light, is
// caught earlier by class 3.
constexpr MP_ValueRow kImportanceClasses[] = {
    {3, kClass3},
    {1, kClass1},
    {2, kClass2},
};

// ---- Search-window families of the HD denoise and sharpen kernels ---------------------

constexpr const char *kPackHD[] = {
    "DeNoiseHD", "DeNoiseLumHD", "DeNoiseLumIterHD", "HDSharpen", "HDLumSharpen",
};
// The names differ from the HD and U2HD lists only in the middle, so they are told apart only when
// complete. A name cut off at DeNoiseLum fits all three lists, and the list asked first wins.
constexpr const char *kPackUHD[] = {"DeNoiseLumUHD", "DeNoiseUHD", "UHDLumSharpen"};
constexpr const char *kPackU2HD[] = {"DeNoiseLumU2HD", "DeNoiseU2HD", "U2HDLumSharpen"};

// clang-format on

} // namespace

// The definitions from here on only give access to the arrays above. The arrays have static
// storage, so pointers to their entries stay valid for the whole run of the program. The length
// comes from the array itself, so adding a name needs no change here.
const MP_KernelNameList cpuOnly{kCpuOnly};
const MP_KernelNameList switchDecided{kSwitchDecided};
const MP_KernelNameList optionDecided{kOptionDecided};
const MP_KernelNameList gpuAllowed{kGpuAllowed};
// A question of its own next to the reach: Rotate and HorMirror are filed under reach 0 and still
// stand in this list, so a small reach alone does not show that an operator can do without the
// whole image.
const MP_KernelNameList wholeImage{kWholeImage};
const MP_KernelNameList maskRemove{kMaskRemove};
const MP_KernelNameList mask{kMask};
const MP_KernelNameList toneMapping{kToneMapping};
const MP_KernelNameList needsInputCopy{kNeedsInputCopy};
// A strict subset of the tone mapping list. Besides the two TM operators named at the array,
// Retinex and LumRetinex are also left out of it.
const MP_KernelNameList reducedSampleFactor{kReducedSampleFactor};
// Apart from the five denoisers, the members of this list are also in the whole-image list. The
// reverse does not hold: Vignette and Fire, for example, are only in the whole-image list.
const MP_KernelNameList moving{kMoving};
// The rows keep the order of their arrays. Code that searches them should go from front to back
// and stop at the first match, because the placement of the first row in the reach, geometry,
// curve and class tables relies on it.
const std::span<const MP_ActivityRule> activityRules{kActivityRules};
const std::span<const MP_ReachRow> reachRows{kReachRows};
const std::span<const MP_ValueRow> geometryRows{kGeometryRows};
const std::span<const MP_ValueRow> splineRows{kSplineRows};
const std::span<const MP_ValueRow> importanceClasses{kImportanceClasses};
const MP_KernelNameList packHD{kPackHD};
const MP_KernelNameList packUHD{kPackUHD};
const MP_KernelNameList packU2HD{kPackU2HD};

} // namespace kernel_tables
