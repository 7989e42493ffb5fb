// Expansion of the STYLE_ placeholders of every style sheet from the current style.

#include "foundation/interface_style.h"

#include "core/engine_state.h"

#include <algorithm>

namespace
{

// Bits of the groupMask in ReplaceColorTags, combined with |. Each bit switches on one family of
// placeholders, except eEngineColors, which changes no text and instead passes the colours to the
// engine.
enum EGroup : int {
    eBackground = 0x01,
    eBorder = 0x02,
    eBox = 0x04,
    eRadius = 0x08,
    eText = 0x10,
    eMain = 0x20,
    eProgressText = 0x40,
    eSelection = 0x80,
    eEngineColors = 0x08000000,
};

// Factors applied to the base colour's channels, one for dark and one for light styles. For a base
// of 101,101,101, which counts as dark, STYLE_BACKGROUND uses 0.4: 40.4 is cut to 40, giving
// 282828.
struct SShade {
    const char *name;
    float dark;
    float light;
};

// Every shade with a suffix comes before its plain name, which is a prefix of it.
constexpr SShade kBackgroundShades[] = {
    {"STYLE_BACKGROUND+9", 1.0f, 0.89f},  {"STYLE_BACKGROUND+6", 0.8f, 0.86f},  {"STYLE_BACKGROUND+5", 0.65f, 0.85f},
    {"STYLE_BACKGROUND+4", 0.6f, 0.84f},  {"STYLE_BACKGROUND+3", 0.55f, 0.83f}, {"STYLE_BACKGROUND+2", 0.5f, 0.82f},
    {"STYLE_BACKGROUND+1", 0.45f, 0.81f}, {"STYLE_BACKGROUND", 0.4f, 0.8f},
};
// Suffixed names come first here too. With STYLE_BORDERCOLOR replaced first, the text
// STYLE_BORDERCOLOR+3 would turn into a colour followed by a stray +3.
constexpr SShade kBorderShades[] = {
    {"STYLE_BORDERCOLOR+3", 0.38f, 0.73f},
    {"STYLE_BORDERCOLOR+2", 0.37f, 0.72f},
    {"STYLE_BORDERCOLOR+1", 0.36f, 0.71f},
    {"STYLE_BORDERCOLOR", 0.25f, 0.7f},
};
constexpr SShade kBoxShades[] = {
    {"STYLE_BOXCOLOR+1", 0.51f, 0.91f},
    {"STYLE_BOXCOLOR-1", 0.49f, 0.89f},
    {"STYLE_BOXCOLOR", 0.5f, 0.9f},
};
// Text shades start from the grey of the base colour's brightness.
constexpr SShade kTextShades[] = {
    {"STYLE_TEXTCOLOR-9", 1.55f, 0.31f},
    {"STYLE_TEXTCOLOR-8", 1.6f, 0.32f},
    {"STYLE_TEXTCOLOR-4", 1.8f, 0.36f},
    {"STYLE_TEXTCOLOR-1", 1.95f, 0.39f},
    {"STYLE_TEXTCOLOR+1", 2.05f, 0.41f},
    {"STYLE_TEXTCOLOR+2", 2.1f, 0.42f},
    {"STYLE_TEXTCOLOR", 2.0f, 0.4f},
    // Between the text and the background in both kinds of style, for disabled entries.
    {"STYLE_DISABLEDTEXTCOLOR", 1.4f, 0.6f},
};
constexpr SShade kMainShades[] = {
    {"STYLE_MAINCOLOR-2", 0.78f, 0.98f}, {"STYLE_MAINCOLOR-1", 0.79f, 0.99f}, {"STYLE_MAINCOLOR+1", 0.81f, 1.01f},
    {"STYLE_MAINCOLOR+2", 0.82f, 1.02f}, {"STYLE_MAINCOLOR+3", 0.83f, 1.03f}, {"STYLE_MAINCOLOR+5", 0.93f, 1.15f},
    {"STYLE_MAINCOLOR", 0.8f, 1.0f},
};

// Complete lengths with their unit, one for rounded corners and one for flat ones. The longer
// names must precede STYLE_BORDERRADIUS in the table, as with the shades.
struct SRadius {
    const char *name;
    const char *rounded;
    const char *flat;
};
constexpr SRadius kRadii[] = {
    {"STYLE_BORDERRADIUS-3", "4px", "0px"}, {"STYLE_BORDERRADIUS-2", "5px", "0px"},
    {"STYLE_BORDERRADIUS-1", "5px", "1px"}, {"STYLE_BORDERRADIUS+1", "6px", "6px"},
    {"STYLE_BORDERRADIUS", "6px", "1px"},
};

// Font sizes per class: {screens >= 3840, narrower screens}.
struct SFontSizes {
    int menu[2];
    int tooltip[2];
    int headline[2];
    int spinbox[2];
};
// The row is m_iStyleFontSize, 0 to 4. In row 0 the menu font is 14 pixels on a screen at least
// 3840 wide and 11 on a narrower one.
constexpr SFontSizes kFontSizes[5] = {
    {{14, 11}, {16, 10}, {12, 10}, {12, 11}}, {{17, 14}, {17, 12}, {14, 12}, {14, 12}},
    {{21, 17}, {18, 14}, {16, 14}, {16, 13}}, {{24, 20}, {19, 16}, {18, 15}, {18, 13}},
    {{28, 24}, {20, 18}, {20, 16}, {20, 14}},
};

struct SBaseColor {
    int red;
    int green;
    int blue;
};
// Indexed by the style code. Entry 3, with an average of 191, is the only light one; the other
// averages lie below 128. Entry 2 also serves as the fallback for unknown codes.
constexpr SBaseColor kBuiltInBase[7] = {
    {88, 85, 101}, {100, 97, 75}, {101, 101, 101}, {191, 191, 191}, {79, 79, 100}, {100, 69, 69}, {100, 84, 70},
};

// Cuts the fraction off instead of rounding: 101 at 0.55 gives 55.55 and so 55. The result is not
// limited to 255; that is left to the caller.
int ScaledChannel(int channel, float factor)
{
    return int(float(channel) * factor);
}

// Engine colours are not clamped: their factors are at most 1.
int ScaledEngineColor(int red, int green, int blue, float factor)
{
    // Packs the channels as 0xRRGGBB. A channel above 255 would spill into its neighbour, so a
    // factor greater than 1 must not be passed without adding a clamp.
    return (ScaledChannel(red, factor) << 16) | (ScaledChannel(green, factor) << 8) | ScaledChannel(blue, factor);
}

// Taking the array by reference lets the compiler deduce N, so a table can grow without any change
// here. The text is edited in place, in table order, and every occurrence of a name is replaced.
template <size_t N>
void ReplaceShades(QString &text, const SShade (&shades)[N], bool dark, int red, int green, int blue)
{
    for (const SShade &shade : shades)
        text.replace(QLatin1String(shade.name),
                     CInterfaceStyle::ColorToHex(red, green, blue, dark ? shade.dark : shade.light));
}

// Three of these factor pairs repeat shades of the tables above: 0.55 and 0.83 are
// STYLE_BACKGROUND+3, 0.8 and 1.0 are STYLE_MAINCOLOR, 0.4 and 0.8 are STYLE_BACKGROUND. Change
// them together, or engine and style sheets receive different colours.
void SetEngineStyleColors(int red, int green, int blue, bool dark)
{
    MP_UI_SetDarkColor(ScaledEngineColor(red, green, blue, dark ? 0.55f : 0.83f));
    MP_UI_SetMainColor(ScaledEngineColor(red, green, blue, dark ? 0.8f : 1.0f));
    MP_UI_SetBackgroundColor(ScaledEngineColor(red, green, blue, dark ? 0.4f : 0.8f));
    // From here on the values do not depend on the base colour, at most on whether the style is
    // dark.
    MP_UI_SetForegroundColor(0xFFFFFF);
    MP_UI_SetColorShade(0.09f);
    MP_UI_SetFrameColor(dark ? 0xAFAFAF : 0x5F5F5F);
    MP_UI_SetMidColor(dark ? 0x9F9F9F : 0x7F7F7F);
    MP_UI_SetDeepColor(dark ? 0x2F2F2F : 0x4F4F4F);
}

} // namespace

// Yields exactly six hex digits without a leading #, which the style sheet has to supply. The zero
// padding matters for dark colours: 0,10,5 gives 000a05 rather than a05.
QString CInterfaceStyle::ColorToHex(int red, int green, int blue, float factor)
{
    const int r = std::clamp(ScaledChannel(red, factor), 0, 255);
    const int g = std::clamp(ScaledChannel(green, factor), 0, 255);
    const int b = std::clamp(ScaledChannel(blue, factor), 0, 255);
    return QStringLiteral("%1").arg((r << 16) | (g << 8) | b, 6, 16, QLatin1Char('0'));
}

// Decimal counterpart of ColorToHex, for places in a sheet that list the channels separately. A
// grey of 101 at factor 2.0 gives 202,202,202.
QString CInterfaceStyle::ColorToRGBText(int red, int green, int blue, float factor)
{
    const int r = std::clamp(ScaledChannel(red, factor), 0, 255);
    const int g = std::clamp(ScaledChannel(green, factor), 0, 255);
    const int b = std::clamp(ScaledChannel(blue, factor), 0, 255);
    return QString::asprintf("%d,%d,%d", r, g, b);
}

void CInterfaceStyle::BaseColor(int &red, int &green, int &blue, bool &roundedCorners) const
{
    // A custom style unpacks its colour from 0xRRGGBB: 0x645446 gives 100, 84 and 70. It is also
    // the only kind that can have rounded corners, since the built-in styles set them to false
    // below.
    if (m_iStyleCode == kCustomStyleCode) {
        red = (m_iStyleColor >> 16) & 0xFF;
        green = (m_iStyleColor >> 8) & 0xFF;
        blue = m_iStyleColor & 0xFF;
        roundedCorners = m_bStyleBorder;
        return;
    }
    // A code outside the table can only come from an edited settings file; it gets the
    // look of the default style.
    const int index = (m_iStyleCode >= 0 && m_iStyleCode <= 6) ? m_iStyleCode : 2;
    red = kBuiltInBase[index].red;
    green = kBuiltInBase[index].green;
    blue = kBuiltInBase[index].blue;
    roundedCorners = false;
}

QString CInterfaceStyle::ReplaceColorTags(QString text, int red, int green, int blue, bool roundedCorners,
                                          int groupMask) const
{
    // The average decides between the two factor columns: 100,84,70 gives 84 and is dark, while
    // 128 is already light. It also serves as the grey for the text shades.
    const int avg = (red + green + blue) / 3;
    const bool dark = avg < 128;

    if (groupMask & eBackground)
        ReplaceShades(text, kBackgroundShades, dark, red, green, blue);
    if (groupMask & eBorder)
        ReplaceShades(text, kBorderShades, dark, red, green, blue);
    // A side effect on the engine, not on the text: each expansion with this bit set sends the
    // colours again.
    if (groupMask & eEngineColors)
        SetEngineStyleColors(red, green, blue, dark);
    if (groupMask & eBox)
        ReplaceShades(text, kBoxShades, dark, red, green, blue);
    if (groupMask & eProgressText)
        text.replace(QLatin1String("STYLE_PROBARTEXTCOL"), dark ? QLatin1String("f1e7df") : QLatin1String("212121"));
    if (groupMask & eText) {
        // Passing the average for all three channels keeps text a neutral grey, however strongly
        // the base colour is tinted.
        ReplaceShades(text, kTextShades, dark, avg, avg, avg);
        // Same factors as plain STYLE_TEXTCOLOR, so both notations give the same colour. A change
        // there has to be repeated here.
        text.replace(QLatin1String("STYLE_TEXTRGBCOLOR"), ColorToRGBText(avg, avg, avg, dark ? 2.0f : 0.4f));
    }
    if (groupMask & eSelection)
        text.replace(QLatin1String("STYLE_SELECTCOLOR"), dark ? QLatin1String("59b02f") : QLatin1String("81ff44"));
    if (groupMask & eMain)
        ReplaceShades(text, kMainShades, dark, red, green, blue);
    if (groupMask & eRadius)
        for (const SRadius &radius : kRadii)
            text.replace(QLatin1String(radius.name), QLatin1String(roundedCorners ? radius.rounded : radius.flat));
    return text;
}

QString CInterfaceStyle::ReplaceStyleTags(const QString &styleSheet, int /*groupMask*/) const
{
    int red = 0, green = 0, blue = 0;
    bool roundedCorners = false;
    BaseColor(red, green, blue, roundedCorners);
    // This mask contains every bit of EGroup, eEngineColors included, so expanding a sheet also
    // updates the engine's colours.
    QString text = ReplaceColorTags(styleSheet, red, green, blue, roundedCorners, 0x7FFFFFFF);

    // Guards the table index. With a size outside 0 to 4 the font size placeholders stay in the
    // text as they are.
    if (m_iStyleFontSize >= 0 && m_iStyleFontSize <= 4) {
        const SFontSizes &sizes = kFontSizes[m_iStyleFontSize];
        // The width is asked for on each call, so a sheet has to be expanded again to follow a
        // change of screen.
        const int column = MP_UI_GetScreenWidth() >= 3840 ? 0 : 1;
        auto px = [](int value) { return QStringLiteral("%1px").arg(value); };
        text.replace(QLatin1String("STYLE_FONTSIZEMENU"), px(sizes.menu[column]));
        text.replace(QLatin1String("STYLE_FONTSIZETOOLTIP"), px(sizes.tooltip[column]));
        text.replace(QLatin1String("STYLE_FONTSIZEHEADLINE"), px(sizes.headline[column]));
        text.replace(QLatin1String("STYLE_FONTSIZESPINBOX"), px(sizes.spinbox[column]));
    }
    // Lies outside the size check, so the family is filled in for any font size. Being last, the
    // inserted name is not searched for other placeholders.
    text.replace(QLatin1String("STYLE_FONTFAMILY"), m_sStyleFontFamily);
    return text;
}
