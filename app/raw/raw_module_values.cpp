/*
 * Describes the adjustable RAW values and converts between whole-number control positions and
 * relative values from 0 to 1. Three container constructors turn fixed rows into descriptors for
 * sliders, spin boxes and check boxes, with ranges, defaults and texts. RelativeValue and Position
 * do the arithmetic in both directions, and WriteDefaults walks through the three containers to
 * fill a value block. The item numbers run across all three tables, so a number used in one must
 * not appear in another.
 */
#include "raw/raw_module_values.h"

#include "raw/raw_module_content.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The enum type of the value id picks the specialisation, so the float ids of the slider and spin
// box descriptors are registered as float values. A further kind of value would need a
// specialisation of its own.
template <> void SRawModuleValueDesc<SRawModuleData::EValueFloat>::Activate()
{
    AddActiveFloatValue(eValue);
}

// Counterpart for the bool ids that the check box descriptors carry.
template <> void SRawModuleValueDesc<SRawModuleData::EValueBool>::Activate()
{
    AddActiveBoolValue(eValue);
}

// Maps a position to its share of the range, (position - iMin) / (iMax - iMin). For the
// temperature row, 1000 to 14500, the position 5700 gives 4700 / 13500, about 0.348. Position is
// the way back.
float SRawModuleValueFloatDesc::RelativeValue(int position) const
{
    // The subtraction is done in int, so the width of a range must fit an int; the widest one in
    // the tables is 13500.
    const float range = float(iMax - iMin);
    // An empty or reversed range gives 0 and avoids a division by zero.
    if (!(range > 0.0f))
        return 0.0f;
    // Widened first: a position read from a file may lie far outside the range.
    const float relative = float(int64_t(position) - iMin) / range;
    // Positions outside the range end at its borders: 20000 on the temperature row gives about
    // 1.41 and becomes 1, and 500 becomes 0.
    return std::clamp(relative, 0.0f, 1.0f);
}

// Turns a relative value into the nearest whole position and accepts any float, including one that
// is not a number. For the temperature row 0.348148 leads back to 5700, so a position from the
// tables survives the way through RelativeValue and back.
int SRawModuleValueFloatDesc::Position(float relative) const
{
    // Besides giving a plain answer for an empty range, this keeps a reversed one away from the
    // last line, where std::clamp requires the lower bound not to exceed the upper.
    if (iMax <= iMin)
        return iMin;
    // std::clamp would pass a NaN through, and converting that to int is undefined. It is treated
    // as 0 and so ends at iMin.
    const float t = std::isnan(relative) ? 0.0f : std::clamp(relative, 0.0f, 1.0f);
    // Scales first and shifts afterwards: on the rotation row, -1200 to 1200, a value of 0.25
    // gives 600 - 1200 = -600.
    const float c = float(iMax - iMin) * t + float(iMin);
    // The cast cuts towards zero, so the half has to carry the sign of the number. -0.6 becomes
    // -1.1 and then -1; adding 0.5 instead would give 0. Exact halves move away from zero, 2.5 to
    // 3 and -2.5 to -3.
    const int position = c >= 0.0f ? int(c + 0.5f) : int(c - 0.5f);
    // Catches rounding at the ends. A float does not hold every integer above 2 to the power of
    // 24, so on a very wide range the sum could land just outside.
    return std::clamp(position, iMin, iMax);
}

namespace
{

// One line of the slider table. The rows are filled in by position and not by name, so a field
// that is added or moved here has to be added or moved in every row as well. The neighbouring ints
// and strings would otherwise swap without a compiler error.
struct SRawSliderRow {
    // Id under which WriteDefaults stores the value with SetFloat. It appears in one row only, so
    // no later row overwrites a default.
    SRawModuleData::EValueFloat value;
    // Number by which lookups find the row, independent of its place in the table. The slider rows
    // leave out 1 to 3, which belong to the spin boxes, and 83 and 97, which belong to the check
    // boxes; 4, 68 and 72 are used by no table.
    int item;
    // Passed on to the descriptor without being evaluated here. Many rows carry -1, the others
    // values from 10 to 500; the spin boxes and check boxes all use -1.
    int minImageSide;
    // Lowest position, itself allowed. Changing it or max also changes what a given relative value
    // means: 0.5 is position 100 on a range of -100 to 300, but 0 on a range of -100 to 100.
    int min;
    // Highest position, also allowed. It must be greater than min, since RelativeValue answers 0
    // and Position answers min for a range without width.
    int max;
    // Given as a position and not as a relative value, and it has to lie between min and max. It
    // need be neither zero nor the middle: the white point row has 100 at the top of 50 to 100,
    // and the quality row has 3 in 1 to 10, which RelativeValue turns into 2 / 9, about 0.222.
    int defaultPosition;
    // Source text for the translation, turned into the shown text in the constructor. It is no key
    // for a row, because captions such as "Schatten" and "Lichter" occur several times. Equal
    // source texts in this table also share one translation, as tr() is called without a
    // distinguishing remark.
    const char *caption;
    // Names the low end of the range, so it belongs to min. Rows that run from a negative to a
    // positive number often name an opposite here, such as Cyan against Rot.
    const char *leftCaption;
    // Names the high end and belongs to max; the two captions must be swapped together if the
    // direction of a row is ever turned round.
    const char *rightCaption;
    // Display text that is not translated and may be empty, as in the quality and EV rows. It
    // converts nothing: the scale lies in min and max, so a change from % to ‰ needs a tenfold
    // range and default as well.
    const char *unit;
    // Also a source text for tr(). It reads like a key, and tr() returns it unchanged when the
    // loaded translations have no entry for it.
    const char *toolTip;
    // List of colour stops in style sheet notation, with positions rising from 0 to 1. Two stops
    // that lie very close together, such as 0.2 and 0.201 in the clarity row, make a hard edge
    // instead of a blend. The text is handed on as it is, without translation.
    const char *gradient;
};

// One line of the spin box table. It is much shorter than a slider row because the range, default
// and tooltip are the same for the three boxes and are supplied in the constructor.
struct SRawSpinBoxRow {
    SRawModuleData::EValueFloat value;
    // Continues the common numbering: these rows use 1 to 3, directly after the temperature slider
    // with 0.
    int item;
    // Written as 0xRRGGBB without an alpha part; building a QColor from it ignores alpha and gives
    // an opaque colour.
    QRgb border;
};

} // namespace

// The rows in the order the group layouts expect them; some neighbours are swapped against
// the value order (32, 33 before 30, 31; 74, 73, 76, 75), which the lookups by item ignore.
CRawModuleSliderDescContainer::CRawModuleSliderDescContainer()
{
    // The table stands inside the member function for the sake of the translations. The tools that
    // collect QT_TR_NOOP texts file them under the surrounding class, which is the context in
    // which tr() looks them up below. Moved out to the namespace, the texts would lose that
    // context. Being static, it is set up once, and its rows hold nothing but numbers and pointers
    // to literals.
    static const SRawSliderRow rows[] = {
        {SRawModuleData::eWHITEBALANCE_TEMPERATURE, 0, -1, 1000, 14500, 5700, QT_TR_NOOP("Temperatur"),
         QT_TR_NOOP("kalt"), QT_TR_NOOP("warm"), "K", QT_TR_NOOP("tooltip Raw Adjust Window Weißabgleich Temperatur"),
         "stop:0 #a0d0f0, stop:0.16 #a0d0ff, stop:0.33 #ffffff, stop:0.67 #ffc090, stop:1 #e04002"},
        {SRawModuleData::eDENOISE_QUALITY, 5, 10, 1, 10, 3, QT_TR_NOOP("Qualität"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "", QT_TR_NOOP("tooltip Raw Adjust Window EntrauschenSchärfen Qualität"),
         "stop:0 #1f9f1f, stop:0.5 #9f9f1f, stop:1 #9f1f1f"},
        {SRawModuleData::eDENOISE_NOISE, 6, 10, 0, 1000, 0, QT_TR_NOOP("Entrauschen"), QT_TR_NOOP("niedrig"),
         QT_TR_NOOP("hoch"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window EntrauschenSchärfen Entrauschen"),
         "stop:0 #3f3f3f, stop:0.05 #bfbfbf, stop:0.11 #3f3f3f, stop:0.18 #bfbfbf, stop:0.26 #3f3f3f, stop:0.35 "
         "#bfbfbf, stop:0.45 #3f3f3f, stop:0.56 #bfbfbf, stop:0.68 #3f3f3f, stop:0.82 #bfbfbf, stop:1 #3f3f3f"},
        {SRawModuleData::eDENOISE_COLOR, 7, 50, 0, 100, 0, QT_TR_NOOP("Farbrauschen"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window EntrauschenSchärfen Farbe"),
         "stop:0 #bf4f4f, stop:0.25 #5faf5f, stop:0.50 #6f6f9f, stop:0.75 #7e7e7e, stop:1 #ffffff"},
        {SRawModuleData::eDENOISE_COLORCLOUDS, 8, 250, 0, 100, 0, QT_TR_NOOP("Farbwolken"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window EntrauschenSchärfen Farbwolken"),
         "stop:0 #3f3f3f, stop:1 #bfbfbf"},
        {SRawModuleData::eDENOISE_BANDING, 9, 500, 0, 100, 0, QT_TR_NOOP("Banding"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window EntrauschenSchärfen Banding"),
         "stop:0 #3f3f3f, stop:1 #bfbfbf"},
        {SRawModuleData::eDENOISE_SMOOTH, 10, 50, 0, 1000, 0, QT_TR_NOOP("Glätten"), QT_TR_NOOP("rau"),
         QT_TR_NOOP("glatt"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window EntrauschenSchärfen Glätten"),
         "stop:0 #7f7f7f, stop:1 #ffffff"},
        {SRawModuleData::eDENOISE_HOTPIXEL, 11, -1, 0, 1000, 0, QT_TR_NOOP("Hotpixel"), QT_TR_NOOP("scharf"),
         QT_TR_NOOP("weich"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window EntrauschenSchärfen Hotpixel"),
         "stop:0 #efefef, stop:1 #7f7f7f"},
        {SRawModuleData::eDENOISE_SHARPEN, 12, 10, 0, 1000, 0, QT_TR_NOOP("Schärfen"), QT_TR_NOOP("niedrig"),
         QT_TR_NOOP("hoch"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window EntrauschenSchärfen Schärfen"),
         "stop:0 #3f3f3f, stop:0.18 #bfbfbf, stop:0.32 #3f3f3f, stop:0.44 #bfbfbf, stop:0.55 #3f3f3f, stop:0.65 "
         "#bfbfbf, stop:0.74 #3f3f3f, stop:0.82 #bfbfbf, stop:0.89 #3f3f3f, stop:0.95 #bfbfbf, stop:1 #3f3f3f"},
        {SRawModuleData::eCOLORBALANCE_CR, 13, -1, -100, 100, 0, QT_TR_NOOP("Cyan/Rot"), QT_TR_NOOP("Cyan"),
         QT_TR_NOOP("Rot"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance CyanRot"),
         "stop:0 #00ffff, stop:0.5 #7f7f7f, stop:1 #ff0000"},
        {SRawModuleData::eCOLORBALANCE_MG, 14, -1, -100, 100, 0, QT_TR_NOOP("Magenta/Grün"), QT_TR_NOOP("Magenta"),
         QT_TR_NOOP("Grün"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance MagentaGrün"),
         "stop:0 #ff00ff, stop:0.5 #7f7f7f, stop:1 #00ff00"},
        {SRawModuleData::eCOLORBALANCE_YB, 15, -1, -100, 100, 0, QT_TR_NOOP("Gelb/Blau"), QT_TR_NOOP("Gelb"),
         QT_TR_NOOP("Blau"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance GelbBlau"),
         "stop:0 #ffff00, stop:0.5 #7f7f7f, stop:1 #0000ff"},
        {SRawModuleData::eCOLORBALANCE_WHITE, 16, -1, -100, 100, 0, QT_TR_NOOP("Weiß"), QT_TR_NOOP("dunkel"),
         QT_TR_NOOP("hell"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance Weiß"),
         "stop:0 #9f9f9f, stop:1 #ffffff"},
        {SRawModuleData::eCOLORBALANCE_WHITE_CR, 17, -1, -100, 100, 0, QT_TR_NOOP("Cyan/Rot"), QT_TR_NOOP("-"),
         QT_TR_NOOP("+"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance Weiß CyanRot"),
         "stop:0 #7fdfdf, stop:1 #df7f7f"},
        {SRawModuleData::eCOLORBALANCE_WHITE_MG, 18, -1, -100, 100, 0, QT_TR_NOOP("Magenta/Grün"), QT_TR_NOOP("-"),
         QT_TR_NOOP("+"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance Weiß MagentaGrün"),
         "stop:0 #df7fdf, stop:1 #7fdf7f"},
        {SRawModuleData::eCOLORBALANCE_WHITE_YB, 19, -1, -100, 100, 0, QT_TR_NOOP("Gelb/Blau"), QT_TR_NOOP("-"),
         QT_TR_NOOP("+"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance Weiß GelbBlau"),
         "stop:0 #dfdf7f, stop:1 #7f7fdf"},
        {SRawModuleData::eCOLORBALANCE_BLACK, 20, -1, -100, 100, 0, QT_TR_NOOP("Schwarz"), QT_TR_NOOP("dunkel"),
         QT_TR_NOOP("hell"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance Schwarz"),
         "stop:0 #000000, stop:1 #5f5f5f"},
        {SRawModuleData::eCOLORBALANCE_BLACK_CR, 21, -1, -100, 100, 0, QT_TR_NOOP("Cyan/Rot"), QT_TR_NOOP("-"),
         QT_TR_NOOP("+"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance Schwarz CyanRot"),
         "stop:0 #1f5f5f, stop:1 #5f1f1f"},
        {SRawModuleData::eCOLORBALANCE_BLACK_MG, 22, -1, -100, 100, 0, QT_TR_NOOP("Magenta/Grün"), QT_TR_NOOP("-"),
         QT_TR_NOOP("+"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance Schwarz MagentaGrün"),
         "stop:0 #5f1f5f, stop:1 #1f5f1f"},
        {SRawModuleData::eCOLORBALANCE_BLACK_YB, 23, -1, -100, 100, 0, QT_TR_NOOP("Gelb/Blau"), QT_TR_NOOP("-"),
         QT_TR_NOOP("+"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbbalance Schwarz GelbBlau"),
         "stop:0 #5f5f1f, stop:1 #1f1f5f"},
        {SRawModuleData::eEXPOSE_EV, 24, -1, -10, 10, 0, QT_TR_NOOP("EV"), QT_TR_NOOP("-10 EV"), QT_TR_NOOP("10 EV"),
         "", QT_TR_NOOP("tooltip Raw Adjust Window Belichtung EV"), "stop:0 #0f0f0f, stop:1 #ffffff"},
        {SRawModuleData::eEXPOSE_EV_FINE, 25, -1, -100, 100, 0, QT_TR_NOOP("EV Feinheit"), QT_TR_NOOP("-1 EV"),
         QT_TR_NOOP("1 EV"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Belichtung EV Feinheit"),
         "stop:0 #5f5f5f, stop:1 #9f9f9f"},
        {SRawModuleData::eEXPOSE_BRILLIANCE, 26, -1, 0, 100, 0, QT_TR_NOOP("Brillianz"), QT_TR_NOOP("normal"),
         QT_TR_NOOP("brilliant"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Brillianz"),
         "stop:0 #7f7f7f, stop:1 #ffffff"},
        {SRawModuleData::eEXPOSE_GAMMA, 27, -1, -100, 100, 0, QT_TR_NOOP("Helligkeit"), QT_TR_NOOP("dunkel"),
         QT_TR_NOOP("hell"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Helligkeit"),
         "stop:0 #0f0f0f, stop:1 #efefef"},
        {SRawModuleData::eEXPOSE_DYN_BRIGHTNESS, 28, -1, -100, 100, 0, QT_TR_NOOP("Dynamische Helligkeit"),
         QT_TR_NOOP("dunkel"), QT_TR_NOOP("hell"), "%",
         QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Dynamische Helligkeit"), "stop:0 #2f2f2f, stop:1 #cfcfcf"},
        {SRawModuleData::eEXPOSE_CONTRAST, 29, -1, -100, 100, 0, QT_TR_NOOP("Kontrast"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Kontrast"),
         "stop:0 #7f7f7f, stop:1 #ffffff"},
        {SRawModuleData::eEXPOSE_SHADOWS, 30, -1, -100, 100, 0, QT_TR_NOOP("Schatten"), QT_TR_NOOP("dunkler"),
         QT_TR_NOOP("heller"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Schatten"),
         "stop:0 #000000, stop:1 #bfbfbf"},
        {SRawModuleData::eEXPOSE_BALANCE_SHADOWS, 33, -1, 0, 100, 0, QT_TR_NOOP("Schatten normalisieren"),
         QT_TR_NOOP("aus"), QT_TR_NOOP("max"), "%",
         QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Schatten Normalisieren"), "stop:0 #3f3f3f, stop:1 #000000"},
        {SRawModuleData::eEXPOSE_BALANCE_LIGHTS, 34, -1, 0, 100, 0, QT_TR_NOOP("Lichter normalisieren"),
         QT_TR_NOOP("aus"), QT_TR_NOOP("max"), "%",
         QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Lichter Normalisieren"), "stop:0 #c0c0c0, stop:1 #ffffff"},
        {SRawModuleData::eEXPOSE_LIGHTS, 31, -1, -100, 100, 0, QT_TR_NOOP("Lichter"), QT_TR_NOOP("dunkler"),
         QT_TR_NOOP("heller"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Lichter"),
         "stop:0 #404040, stop:1 #ffffff"},
        {SRawModuleData::eEXPOSE_SOFTCONTRAST, 32, 500, -100, 100, 0, QT_TR_NOOP("Weicher Kontrast"),
         QT_TR_NOOP("dunkel"), QT_TR_NOOP("hell"), "%",
         QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Weicher Kontrast"),
         "stop:0 #0f0f0f, stop:0.49 #6f6f6f, stop:0.51 #8f8f8f, stop:1 #efefef"},
        {SRawModuleData::eEXPOSE_BLACKPOINT, 35, -1, 0, 50, 0, QT_TR_NOOP("Schwarzpunkt"), QT_TR_NOOP("schwarz"),
         QT_TR_NOOP("grau"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Schwarzpunkt"),
         "stop:0 #000000, stop:1 #7f7f7f"},
        {SRawModuleData::eEXPOSE_WHITEPOINT, 36, -1, 50, 100, 100, QT_TR_NOOP("Weißpunkt"), QT_TR_NOOP("grau"),
         QT_TR_NOOP("weiß"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Belichtung Weißpunkt"),
         "stop:0 #808080, stop:1 #ffffff"},
        {SRawModuleData::eDETAIL_CLARITY, 37, 500, -100, 300, 0, QT_TR_NOOP("Klarheit"), QT_TR_NOOP("weich"),
         QT_TR_NOOP("klar"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Detail Klarheit"),
         "stop:0 #7f7f7f, stop:0.2 #7f7f7f, stop:0.201 #6f6f6f, stop:0.4 #6f6f6f, stop:0.401 #8f8f8f, stop:0.6 "
         "#8f8f8f, stop:0.601 #5f5f5f, stop:0.8 #5f5f5f, stop:0.801 #9f9f9f, stop:1.0 #9f9f9f"},
        {SRawModuleData::eDETAIL_CLARITY_SHADOWS, 38, 500, 0, 200, 100, QT_TR_NOOP("Schatten"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Detail Klarheit Schatten"),
         "stop:0 #1f1f1f, stop:1 #3f3f3f"},
        {SRawModuleData::eDETAIL_CLARITY_MIDTONES, 39, 500, 0, 200, 100, QT_TR_NOOP("Mitteltöne"),
         QT_TR_NOOP("schwach"), QT_TR_NOOP("stark"), "%",
         QT_TR_NOOP("tooltip Raw Adjust Window Detail Klarheit Mitteltöne"), "stop:0 #3f3f3f, stop:1 #bfbfbf"},
        {SRawModuleData::eDETAIL_CLARITY_LIGHTS, 40, 500, 0, 200, 100, QT_TR_NOOP("Lichter"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Detail Klarheit Lichter"),
         "stop:0 #bfbfbf, stop:1 #efefef"},
        {SRawModuleData::eDETAIL_MICRODETAIL, 41, 50, -100, 300, 0, QT_TR_NOOP("Mikrodetails"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Detail Mikrodetails"),
         "stop:0 #7f7f7f, stop:0.11 #7f7f7f, stop:0.111 #6f6f6f, stop:0.22 #6f6f6f, stop:0.221 #8f8f8f, stop:0.33 "
         "#8f8f8f, stop:0.331 #5f5f5f, stop:0.44 #5f5f5f, stop:0.441 #9f9f9f, stop:0.55 #9f9f9f, stop:0.551 #4f4f4f, "
         "stop:0.66 #4f4f4f, stop:0.661 #afafaf, stop:0.77 #afafaf, stop:0.771 #3f3f3f, stop:0.88 #3f3f3f, stop:0.881 "
         "#bfbfbf, stop:1.0 #bfbfbf"},
        {SRawModuleData::eDETAIL_MICRODETAIL_SHADOWS, 42, 50, 0, 200, 100, QT_TR_NOOP("Schatten"),
         QT_TR_NOOP("schwach"), QT_TR_NOOP("stark"), "%",
         QT_TR_NOOP("tooltip Raw Adjust Window Detail Mikrodetails Schatten"), "stop:0 #1f1f1f, stop:1 #3f3f3f"},
        {SRawModuleData::eDETAIL_MICRODETAIL_MIDTONES, 43, 50, 0, 200, 100, QT_TR_NOOP("Mitteltöne"),
         QT_TR_NOOP("schwach"), QT_TR_NOOP("stark"), "%",
         QT_TR_NOOP("tooltip Raw Adjust Window Detail Mikrodetails Mitteltöne"), "stop:0 #3f3f3f, stop:1 #bfbfbf"},
        {SRawModuleData::eDETAIL_MICRODETAIL_LIGHTS, 44, 50, 0, 200, 100, QT_TR_NOOP("Lichter"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Detail Mikrodetails Lichter"),
         "stop:0 #bfbfbf, stop:1 #efefef"},
        {SRawModuleData::eDETAIL_SOFTDETAIL, 45, 500, -100, 100, 0, QT_TR_NOOP("Weiche Details"), QT_TR_NOOP("weich"),
         QT_TR_NOOP("details"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Detail Weiche Details"),
         "stop:0 #7f7f7f, stop:0.05 #878787, stop:0.11 #6f6f6f, stop:0.18 #8f8f8f, stop:0.26 #676767, stop:0.35 "
         "#979797, stop:0.45 #5f5f5f, stop:0.56 #9f9f9f, stop:0.68 #575757, stop:0.82 #a7a7a7, stop:1 #4f4f4f"},
        {SRawModuleData::eCOLOR_CA_GREEN, 46, -1, -1000, 1000, 0, QT_TR_NOOP("Beugung Grün"), QT_TR_NOOP("-"),
         QT_TR_NOOP("+"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Beugung Grün"),
         "stop:0 #bf3fbf, stop:0.5 #7f7f7f, stop:1 #3fbf3f"},
        {SRawModuleData::eCOLOR_CA_BLUE, 47, -1, -1000, 1000, 0, QT_TR_NOOP("Beugung Blau"), QT_TR_NOOP("-"),
         QT_TR_NOOP("+"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Beugung Blau"),
         "stop:0 #bfbf3f, stop:0.5 #7f7f7f, stop:1 #3f3fbf"},
        {SRawModuleData::eCOLOR_CA_RED, 48, -1, -1000, 1000, 0, QT_TR_NOOP("Beugung Rot"), QT_TR_NOOP("-"),
         QT_TR_NOOP("+"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Beugung Rot"),
         "stop:0 #3fbfbf, stop:0.5 #7f7f7f, stop:1 #bf3f3f"},
        {SRawModuleData::eCOLOR_ABERRATION, 49, 30, 0, 100, 0, QT_TR_NOOP("Aberrationsk."), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Aberrationskorrektur"),
         "stop:0 #ff0000, stop:0.16 #3fff3f, stop:0.33 #7f7fff, stop:0.50 #7e7e7e, stop:1 #ffffff"},
        {SRawModuleData::eCOLOR_DYNAMIC, 50, -1, -100, 100, 0, QT_TR_NOOP("Farbdynamik"), QT_TR_NOOP("niedrig"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Farbdynamik"),
         "stop:0 #7f7f7f, stop:0.5 #7f7fdf, stop:0.75 #7fdf7f, stop:1 #df2f2f"},
        {SRawModuleData::eCOLOR_INTENSITY, 51, -1, -100, 300, 100, QT_TR_NOOP("Leuchtkraft"), QT_TR_NOOP("niedrig"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Leuchtkraft"),
         "stop:0 #7f7f7f, stop:0.5 #7f7fff, stop:0.75 #7fff7f, stop:1 #ff0000"},
        {SRawModuleData::eCOLOR_SHADOWS, 52, -1, -100, 100, 0, QT_TR_NOOP("Schatten"), QT_TR_NOOP("farblos"),
         QT_TR_NOOP("farbig"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Schatten"),
         "stop:0 #3f3f3f, stop:0.5 #3f3f7f, stop:0.75 #3f7f3f, stop:1 #7f1f1f"},
        {SRawModuleData::eCOLOR_LIGHTS, 53, -1, -100, 100, 0, QT_TR_NOOP("Lichter"), QT_TR_NOOP("farblos"),
         QT_TR_NOOP("farbig"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Lichter"),
         "stop:0 #ffffff, stop:0.5 #7f7fdf, stop:0.75 #7fdf7f, stop:1 #df3f3f"},
        {SRawModuleData::eCOLOR_PASTELL, 54, -1, 0, 100, 0, QT_TR_NOOP("Pastell"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Pastell"),
         "stop:0 #3f3fdf, stop:0.25 #8fdf8f, stop:0.75 #df7f7f, stop:1 #efefef"},
        {SRawModuleData::eCOLOR_BLEACHBYPASS, 55, -1, 0, 100, 0, QT_TR_NOOP("Bleichen"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Bleichen"),
         "stop:0 #7f7f7f, stop:0.18 #878787, stop:0.32 #777777, stop:0.44 #8f8f8f, stop:0.55 #6f6f6f, stop:0.65 "
         "#979797, stop:0.74 #676767, stop:0.82 #9f9f9f, stop:0.89 #5f5f5f, stop:0.95 #a7a7a7, stop:1 #575757"},
        {SRawModuleData::eCOLOR_GAMMA_RED, 56, -1, 0, 100, 0, QT_TR_NOOP("Gamma Rot"), QT_TR_NOOP("aus"),
         QT_TR_NOOP("max"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Gamma Rot"),
         "stop:0 #7f7f7f, stop:1 #ef3f3f"},
        {SRawModuleData::eCOLOR_GAMMA_GREEN, 57, -1, 0, 100, 0, QT_TR_NOOP("Gamma Grün"), QT_TR_NOOP("aus"),
         QT_TR_NOOP("max"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Gamma Grün"),
         "stop:0 #7f7f7f, stop:1 #3fef3f"},
        {SRawModuleData::eCOLOR_GAMMA_BLUE, 58, -1, 0, 100, 0, QT_TR_NOOP("Gamma Blau"), QT_TR_NOOP("aus"),
         QT_TR_NOOP("max"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Gamma Blau"),
         "stop:0 #7f7f7f, stop:1 #3f3fef"},
        {SRawModuleData::eCOLOR_HUE, 59, -1, -180, 180, 0, QT_TR_NOOP("Farbwinkel"), QT_TR_NOOP("-180"),
         QT_TR_NOOP("180"), "°", QT_TR_NOOP("tooltip Raw Adjust Window Farbe Farbwinkel"),
         "stop:0.0 #5f9f9f, stop:0.16 #5f5f9f, stop:0.33 #9f5f9f, stop:0.5 #9f5f5f, stop:0.66 #9f9f5f, stop:0.83 "
         "#5f9f5f, stop:1.0 #5f5f9f"},
        {SRawModuleData::ePALETTE_RED, 60, -1, -100, 100, 0, QT_TR_NOOP("Rot"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Palette Rot"),
         "stop:0 #7f7f7f, stop:1 #ff0000"},
        {SRawModuleData::ePALETTE_ORANGE, 61, -1, -100, 100, 0, QT_TR_NOOP("Orange"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Palette Orange"),
         "stop:0 #7f7f7f, stop:1 #ff7f00"},
        {SRawModuleData::ePALETTE_YELLOW, 62, -1, -100, 100, 0, QT_TR_NOOP("Gelb"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Palette Gelb"),
         "stop:0 #7f7f7f, stop:1 #ffff00"},
        {SRawModuleData::ePALETTE_GREEN, 63, -1, -100, 100, 0, QT_TR_NOOP("Grün"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Palette Grün"),
         "stop:0 #7f7f7f, stop:1 #00ff00"},
        {SRawModuleData::ePALETTE_CYAN, 64, -1, -100, 100, 0, QT_TR_NOOP("Himmelblau"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Palette Himmelblau"),
         "stop:0 #7f7f7f, stop:1 #007fff"},
        {SRawModuleData::ePALETTE_BLUE, 65, -1, -100, 100, 0, QT_TR_NOOP("Königsblau"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Palette Königsblau"),
         "stop:0 #7f7f7f, stop:1 #0000ff"},
        {SRawModuleData::ePALETTE_PURPLE, 66, -1, -100, 100, 0, QT_TR_NOOP("Violett"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Palette Violett"),
         "stop:0 #7f7f7f, stop:1 #7f00ff"},
        {SRawModuleData::ePALETTE_MAGENTA, 67, -1, -100, 100, 0, QT_TR_NOOP("Magenta"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Palette Magenta"),
         "stop:0 #7f7f7f, stop:1 #ff00ff"},
        {SRawModuleData::eDISTORTION_VIGNETTE, 69, -1, -1000, 1000, 0, QT_TR_NOOP("Randlicht"), QT_TR_NOOP("dunkel"),
         QT_TR_NOOP("hell"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Randlicht"),
         "stop:0 #0f0f0f, stop:1 #efefef"},
        {SRawModuleData::eDISTORTION_LENS, 70, -1, -1000, 1000, 0, QT_TR_NOOP("Linsenkorrektur"), QT_TR_NOOP("Tonne"),
         QT_TR_NOOP("Kissen"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Linsenkorrektur"),
         "stop:0 #bfbfbf, stop:0.5 #3f3f3f, stop:1 #bfbfbf"},
        {SRawModuleData::eDISTORTION_ROTATE, 71, -1, -1200, 1200, 0, QT_TR_NOOP("Drehung"), QT_TR_NOOP("links"),
         QT_TR_NOOP("rechts"), "'", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Drehung"),
         "stop:0 #7f7f7f, stop:0.5 #ffffff, stop:1 #7f7f7f"},
        {SRawModuleData::eDISTORTION_VERTICAL, 73, -1, -1000, 1000, 0, QT_TR_NOOP("Vertikal"), QT_TR_NOOP("vorn"),
         QT_TR_NOOP("hinten"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Vertikal"),
         "stop:0 #3f3f3f, stop:0.5 #bfbfbf, stop:1 #3f3f3f"},
        {SRawModuleData::eDISTORTION_HORIZONTAL, 74, -1, -1000, 1000, 0, QT_TR_NOOP("Horizontal"), QT_TR_NOOP("links"),
         QT_TR_NOOP("rechts"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Horizontal"),
         "stop:0 #3f3f3f, stop:0.5 #bfbfbf, stop:1 #3f3f3f"},
        {SRawModuleData::eDISTORTION_ZOOM, 75, -1, 500, 1500, 1000, QT_TR_NOOP("Zoom"), QT_TR_NOOP("kleiner"),
         QT_TR_NOOP("größer"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Zoom"),
         "stop:0 #efefef, stop:0.5 #7f7f7f, stop:1 #efefef"},
        {SRawModuleData::eDISTORTION_TRAPEZV, 76, -1, -1000, 1000, 0, QT_TR_NOOP("Trapez L-R"), QT_TR_NOOP("links"),
         QT_TR_NOOP("rechts"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Trapez Vertikal"),
         "stop:0 #3f3f3f, stop:0.5 #bfbfbf, stop:1 #3f3f3f"},
        {SRawModuleData::eDISTORTION_TRAPEZH, 77, -1, -1000, 1000, 0, QT_TR_NOOP("Trapez O-U"), QT_TR_NOOP("oben"),
         QT_TR_NOOP("unten"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Trapez Horizontal"),
         "stop:0 #3f3f3f, stop:0.5 #bfbfbf, stop:1 #3f3f3f"},
        {SRawModuleData::eDISTORTION_STRETCHH, 78, -1, -1000, 1000, 0, QT_TR_NOOP("Strecken L-R"), QT_TR_NOOP("links"),
         QT_TR_NOOP("rechts"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Strecken Horizontal"),
         "stop:0 #2f2f2f, stop:1 #dfdfdf"},
        {SRawModuleData::eDISTORTION_STRETCHV, 79, -1, -1000, 1000, 0, QT_TR_NOOP("Strecken O-U"), QT_TR_NOOP("oben"),
         QT_TR_NOOP("unten"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Strecken Vertikal"),
         "stop:0 #2f2f2f, stop:1 #dfdfdf"},
        {SRawModuleData::eDISTORTION_ASPECT, 80, -1, -1000, 1000, 0, QT_TR_NOOP("Aspekt"), QT_TR_NOOP("schmal"),
         QT_TR_NOOP("breit"), "‰", QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Aspekt"),
         "stop:0 #7f7f7f, stop:1 #7f7f7f"},
        {SRawModuleData::eDISTORTION_SCROLLH, 81, -1, -1000, 1000, 0, QT_TR_NOOP("Verschiebung L-R"),
         QT_TR_NOOP("links"), QT_TR_NOOP("rechts "), "‰",
         QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Verschiebung L-R"),
         "stop:0 #bfbfbf, stop:0.5 #3f3f3f, stop:1 #bfbfbf"},
        {SRawModuleData::eDISTORTION_SCROLLV, 82, -1, -1000, 1000, 0, QT_TR_NOOP("Verschiebung O-U"),
         QT_TR_NOOP("oben"), QT_TR_NOOP("unten"), "‰",
         QT_TR_NOOP("tooltip Raw Adjust Window Verzeichnung Verschiebung O-U"),
         "stop:0 #bfbfbf, stop:0.5 #3f3f3f, stop:1 #bfbfbf"},
        {SRawModuleData::eFX_FOG, 84, 250, 0, 100, 0, QT_TR_NOOP("Dunst & Nebel"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX DunstNebel"),
         "stop:0 #8f8f8f, stop:1 #5f5f5f"},
        {SRawModuleData::eFX_HIGHLIGHTS, 85, 20, 0, 100, 0, QT_TR_NOOP("Spitzlichter retten"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Spitzlichter Retten"),
         "stop:0 #dfdfdf, stop:1 #7f7f7f"},
        {SRawModuleData::eFX_VEILINGGLARE, 86, 500, 0, 100, 0, QT_TR_NOOP("Streulicht reduzieren"),
         QT_TR_NOOP("gering"), QT_TR_NOOP("hoch"), "%",
         QT_TR_NOOP("tooltip Raw Adjust Window FX Streulicht reduzieren"), "stop:0 #afafaf, stop:1 #3f3f3f"},
        {SRawModuleData::eFX_POLFILTER, 87, 500, 0, 100, 0, QT_TR_NOOP("Polfilter"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Polfilter"),
         "stop:0 #5f5f5f, stop:0.25 #9f9f9f, stop:0.50 #6f6f6f, stop:0.75 #8f8f8f, stop:1 #7f7f7f"},
        {SRawModuleData::eFX_GAUSS_BLUR, 88, 50, 0, 100, 0, QT_TR_NOOP("Gauss-Blur"), QT_TR_NOOP("aus"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Gauss-Blur"),
         "stop:0 #3f3f3f, stop:0.05 #bfbfbf, stop:0.11 #4f4f4f, stop:0.18 #afafaf, stop:0.26 #5f5f5f, stop:0.35 "
         "#9f9f9f, stop:0.45 #6f6f6f, stop:0.56 #8f8f8f, stop:0.68 #777777, stop:0.82 #878787, stop:1 #7f7f7f"},
        {SRawModuleData::eFX_AURA, 89, 50, 0, 100, 0, QT_TR_NOOP("Aura"), QT_TR_NOOP("keine"), QT_TR_NOOP("stark"), "%",
         QT_TR_NOOP("tooltip Raw Adjust Window FX Aura"), "stop:0 #7f7f7f, stop:1 #efefef"},
        {SRawModuleData::eFX_SEPIA, 90, -1, 0, 100, 0, QT_TR_NOOP("Sepia"), QT_TR_NOOP("schwach"), QT_TR_NOOP("stark"),
         "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Sepia"), "stop:0 #7f7f7f, stop:1 #af976f"},
        {SRawModuleData::eFX_GRAIN, 91, 20, 0, 100, 0, QT_TR_NOOP("Filmkorn"), QT_TR_NOOP("schwach"),
         QT_TR_NOOP("stark"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Filmkorn"),
         "stop:0 #7f7f7f, stop:0.18 #8f8f8f, stop:0.32 #6f6f6f, stop:0.44 #9f9f9f, stop:0.55 #5f5f5f, stop:0.65 "
         "#afafaf, stop:0.74 #4f4f4f, stop:0.82 #bfbfbf, stop:0.89 #3f3f3f, stop:0.95 #cfcfcf, stop:1 #2f2f2f"},
        {SRawModuleData::eFX_FRACTALGRAIN, 92, -1, 0, 100, 0, QT_TR_NOOP("Alterung"), QT_TR_NOOP("normal"),
         QT_TR_NOOP("alt"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Alterung"),
         "stop:0 #7f7f7f, stop:0.18 #878787, stop:0.32 #777777, stop:0.44 #8f8f8f, stop:0.55 #6f6f6f, stop:0.65 "
         "#979797, stop:0.74 #676767, stop:0.82 #9f9f9f, stop:0.89 #5f5f5f, stop:0.95 #a7a7a7, stop:1 #575757"},
        {SRawModuleData::eFX_ND_TOP, 93, -1, -100, 100, 0, QT_TR_NOOP("Verlauf oben"), QT_TR_NOOP("dunkel"),
         QT_TR_NOOP("hell"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Verlauf Oben"),
         "stop:0 #1f1f1f, stop:0.5 #7f7f7f, stop:1 #dfdfdf"},
        {SRawModuleData::eFX_ND_BOTTOM, 94, -1, -100, 100, 0, QT_TR_NOOP("Verlauf unten"), QT_TR_NOOP("dunkel"),
         QT_TR_NOOP("hell"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Verlauf Unten"),
         "stop:0 #1f1f1f, stop:0.5 #7f7f7f, stop:1 #dfdfdf"},
        {SRawModuleData::eFX_ND_LEFT, 95, -1, -100, 100, 0, QT_TR_NOOP("Verlauf links"), QT_TR_NOOP("dunkel"),
         QT_TR_NOOP("hell"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Verlauf Links"),
         "stop:0 #1f1f1f, stop:0.5 #7f7f7f, stop:1 #dfdfdf"},
        {SRawModuleData::eFX_ND_RIGHT, 96, -1, -100, 100, 0, QT_TR_NOOP("Verlauf rechts"), QT_TR_NOOP("dunkel"),
         QT_TR_NOOP("hell"), "%", QT_TR_NOOP("tooltip Raw Adjust Window FX Verlauf Rechts"),
         "stop:0 #1f1f1f, stop:0.5 #7f7f7f, stop:1 #dfdfdf"},
        {SRawModuleData::eCOLORFILTER_RED, 98, -1, 0, 100, 0, QT_TR_NOOP("Farbfilter Rot"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbfilter Rot"),
         "stop:0 #7f7f7f, stop:1 #ff2f2f"},
        {SRawModuleData::eCOLORFILTER_ORANGE, 99, -1, 0, 100, 0, QT_TR_NOOP("Farbfilter Orange"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbfilter Orange"),
         "stop:0 #7f7f7f, stop:1 #ff9f2f"},
        {SRawModuleData::eCOLORFILTER_YELLOW, 100, -1, 0, 100, 0, QT_TR_NOOP("Farbfilter Gelb"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbfilter Gelb"),
         "stop:0 #7f7f7f, stop:1 #ffff2f"},
        {SRawModuleData::eCOLORFILTER_YELLOGREEN, 101, -1, 0, 100, 0, QT_TR_NOOP("Farbfilter Gelb-Grün"),
         QT_TR_NOOP("gering"), QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbfilter Gelb-Grün"),
         "stop:0 #7f7f7f, stop:1 #9fff2f"},
        {SRawModuleData::eCOLORFILTER_GREEN, 102, -1, 0, 100, 0, QT_TR_NOOP("Farbfilter Grün"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbfilter Grün"),
         "stop:0 #7f7f7f, stop:1 #2fff2f"},
        {SRawModuleData::eCOLORFILTER_CYAN, 103, -1, 0, 100, 0, QT_TR_NOOP("Farbfilter Cyan"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbfilter Cyan"),
         "stop:0 #7f7f7f, stop:1 #2fffff"},
        {SRawModuleData::eCOLORFILTER_BLUE, 104, -1, 0, 100, 0, QT_TR_NOOP("Farbfilter Blau"), QT_TR_NOOP("gering"),
         QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbfilter Blau"),
         "stop:0 #7f7f7f, stop:1 #2f2fff"},
        {SRawModuleData::eCOLORFILTER_PURPLE, 105, -1, 0, 100, 0, QT_TR_NOOP("Farbfilter Violett"),
         QT_TR_NOOP("gering"), QT_TR_NOOP("hoch"), "%", QT_TR_NOOP("tooltip Raw Adjust Window Farbfilter Violett"),
         "stop:0 #7f7f7f, stop:1 #ff2fff"},
    };
    // Descriptors are added in table order, so moving a row changes the order that the group
    // layouts meet, while lookups by item are not affected.
    for (const SRawSliderRow &row : rows) {
        // The arguments are not in the order of the row's fields: item and minImageSide come first
        // and the value id last. The first two are both ints, so the compiler would not notice if
        // they were exchanged.
        const SRawModuleValueDesc<SRawModuleData::EValueFloat> value(row.item, row.minImageSide, row.value);
        // The gradient goes before the tooltip here, although the row has them the other way
        // round. The texts are translated while the container is built, so a translation installed
        // later does not change descriptors that already exist. The unit needs fromUtf8 because
        // signs such as ‰ and ° lie outside ASCII.
        AddDesc(SRawModuleSliderDesc(value, row.min, row.max, row.defaultPosition, tr(row.caption), tr(row.leftCaption),
                                     tr(row.rightCaption), QString::fromUtf8(row.unit), QString::fromUtf8(row.gradient),
                                     tr(row.toolTip)));
    }
}

// Describes the three white balance channels, which are set as numbers in spin boxes and not with
// sliders. Their values are floats like those of the sliders, so they use the same kind of value
// descriptor and the same conversion to 0 to 1.
CRawModuleSpinBoxDescContainer::CRawModuleSpinBoxDescContainer()
{
    // What differs between the boxes is just the value id, the item number and the border colour;
    // anything common to them is passed below.
    static const SRawSpinBoxRow rows[] = {
        {SRawModuleData::eWHITEBALANCE_RED, 1, 0xBF2F2F},
        {SRawModuleData::eWHITEBALANCE_GREEN, 2, 0x1F6F1F},
        {SRawModuleData::eWHITEBALANCE_BLUE, 3, 0x3F3FDF},
    };
    // Translated once before the loop, since the three boxes share the same text.
    const QString toolTip = tr("tooltip Raw Adjust Window Weißabgleich Farbe");
    for (const SRawSpinBoxRow &row : rows) {
        const SRawModuleValueDesc<SRawModuleData::EValueFloat> value(row.item, -1, row.value);
        // name() writes the colour as # and six digits, the form a style sheet expects: 0xBF2F2F
        // becomes #bf2f2f. The selector limits the border to QSpinBox widgets, so other kinds of
        // widgets are not framed by it.
        const QString styleSheet =
            QStringLiteral("QSpinBox { border-style: solid; border-width: 2px; border-color: %1; }")
                .arg(QColor(row.border).name());
        // The range is 0 to 255 and the default is its upper end, for which RelativeValue gives 1.
        // A relative value of 0.5 gives 127.5 and is rounded to position 128.
        AddDesc(SRawModuleSpinBoxDesc(value, 0, 255, 255, styleSheet, toolTip));
    }
}

// Adds the two on/off values. There is no row table here, as each is written out in full, and tr()
// sees the literals directly, so they need no QT_TR_NOOP.
CRawModuleCheckBoxDescContainer::CRawModuleCheckBoxDescContainer()
{
    // No template argument is written: the compiler derives the kind of value from the type of the
    // enumerator, which also decides which Activate the descriptor gets. Item 83 fills the gap
    // between the last distortion slider, 82, and the first FX slider, 84.
    AddDesc(SRawModuleCheckBoxDesc(SRawModuleValueDesc(83, -1, SRawModuleData::eDISTORTION_AUTOFIT), true, 20,
                                   tr("Automatisch einpassen"), tr("tooltip Raw Adjust Window DistortionAutofit")));
    // Item 97 sits in the other gap of the slider numbers, between 96 and 98. This box passes
    // false where the one above passes true.
    AddDesc(SRawModuleCheckBoxDesc(SRawModuleValueDesc(97, -1, SRawModuleData::ePANORAMA_MODE), false, 15,
                                   tr("360-Grad Panorama-Modus"), tr("tooltip Raw Adjust Window PanoramaMode")));
}

// The three containers are members and fill themselves in their own constructors, so the tables
// are complete before this empty body is reached. Their texts are therefore translated at the
// moment this object is created.
CRawModuleValueContainer::CRawModuleValueContainer(QObject *parent) : QObject(parent) {}

// Sets the values that have a descriptor and leaves the rest of the block as it was. The protect
// fields, for example, have no row in the tables; they are written by
// CRawModuleProtectAera::CopyInto and need that section's own reset. The order of the three loops
// does not matter, because no value id appears in more than one row.
void CRawModuleValueContainer::WriteDefaults(SRawModuleData &data) const
{
    for (int i = 0; i < m_Sliders.GetCount(); ++i) {
        const SRawModuleSliderDesc &desc = m_Sliders.GetDesc(i);
        // The block takes relative values and not positions, which is why the row's default is not
        // written directly. The zoom default of 1000 in the range 500 to 1500, for instance,
        // corresponds to 0.5.
        data.SetFloat(desc.eValue, desc.RelativeDefault());
    }
    for (int i = 0; i < m_SpinBoxes.GetCount(); ++i) {
        const SRawModuleSpinBoxDesc &desc = m_SpinBoxes.GetDesc(i);
        // The spin boxes use the same float setter and the same 0 to 1 scale as the sliders, so
        // code that reads the block need not know which kind of control a value has.
        data.SetFloat(desc.eValue, desc.RelativeDefault());
    }
    for (int i = 0; i < m_CheckBoxes.GetCount(); ++i) {
        const SRawModuleCheckBoxDesc &desc = m_CheckBoxes.GetDesc(i);
        // A bool has no range, so the default is stored as it is, without conversion.
        data.SetBool(desc.eValue, desc.bDefault);
    }
}
