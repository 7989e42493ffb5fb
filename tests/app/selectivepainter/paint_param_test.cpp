// The brush of a mask: absolute settings from relative values, size ranges adapted to the
// image, and the paint values in project files and brush settings files.

#include "selectivepainter/paint_param.h"

#include "masks/brush_paint.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace paint_param_test
{

// Checks how a brush turns stored relative values into absolute settings and how those values
// survive a trip through INI files. A CSePa_PaintParam starts with its size range closed at 2
// pixels; AdaptToImage opens the range up to at most 1414, and GetSettings then maps the values of
// Values() into it. Saving depends on that step, since a parameter that was not adapted is
// refused. Loading works without it and changes the values but not the range. The tests write
// small files into temporary folders, and NaN stands in several of them for a number that no
// comparison can order.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, so the
// calling test still runs on and fails at its own checks. The QFile closes when the helper
// returns, which puts the bytes on disk before a test loads the path.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Type 7 is the one whose groups are named PaintParam_Standard_NN. Going through AdaptToImage
// matters to the save tests, because a parameter fresh from its constructor is not written.
CSePa_PaintParam AdaptedStandard(int slot, float factor)
{
    CSePa_PaintParam param(7, slot, SSePa_PaintValues::sDefaults(7, slot));
    param.AdaptToImage(factor);
    return param;
}

TEST(SePaPaintParam, UnadaptedBrushIsTwoPixelsAtAnySize)
{
    // Without AdaptToImage the smallest and largest size are both 2, so the relative value scales
    // a span of zero: 2 + 0 * rel is 2 for each value tried.
    CSePa_PaintParam param(7, 0, SSePa_PaintValues::sDefaults(7, 0));
    for (float rel : {0.0f, 0.49505049f, 1.0f}) {
        param.SetBrushSizeRel(rel);
        const SSePa_PaintSettings settings = param.GetSettings();
        EXPECT_EQ(settings.iBrushSize, 2);
        // The fraction is measured against the fixed 1414, not against the current maximum, which
        // is 2 here and would give 1.
        EXPECT_FLOAT_EQ(settings.fSizeFraction, 2.0f / 1414.0f);
    }
}

TEST(SePaPaintParam, SizeRangeFollowsTheImageSize)
{
    struct Case {
        int width;
        int height;
        int maximum;
    };
    // The side of the brush grows with the square root of the pixel count. 3000 x 2000 is a
    // quarter of 24 megapixels, so the factor is 0.5 and the maximum 1414 * 0.5 = 707. For 1 x 1
    // the product falls below 1 and the lower bound of 2 takes over.
    const Case cases[] = {
        {6000, 4000, 1414},  // 24 megapixels
        {12000, 8000, 1414}, // larger images keep the largest brush
        {3000, 2000, 707},   // 6 megapixels: half the side
        {1, 1, 2},           // tiny images keep the smallest brush
        {0, 0, 2},
    };
    for (const Case &c : cases) {
        CSePa_PaintParam param(9, 3, SSePa_PaintValues::sDefaults(9, 3));
        param.AdaptToImage(MP_CalcSPResolutionFactor(1.0f, c.width, c.height));
        EXPECT_TRUE(param.IsAdapted());
        EXPECT_EQ(param.GetBrushSizeMin(), 2);
        EXPECT_EQ(param.GetBrushSizeMax(), c.maximum) << c.width << " x " << c.height;
    }
    // Factors no image gives stay inside the range as well.
    for (float factor : {kNaN, -1.0f, 5.0f, std::numeric_limits<float>::infinity()}) {
        // Only the bounds are checked, so the exact maximum for such a factor is left open; what
        // must hold is that it never drops below the minimum of 2 or passes 1414.
        const int maximum = AdaptedStandard(0, factor).GetBrushSizeMax();
        EXPECT_GE(maximum, 2);
        EXPECT_LE(maximum, 1414);
    }
}

TEST(SePaPaintParam, SettingsFromRelativeValues)
{
    CSePa_PaintParam param = AdaptedStandard(0, 1.0f);
    // 2 + 1412 * 0.49505049 = 701.01
    EXPECT_EQ(param.GetSettings().iBrushSize, 701);
    EXPECT_FLOAT_EQ(param.GetSettings().fSizeFraction, 701.0f / 1414.0f);

    // This reference points into param, so later writes through it reach the brush directly and
    // skip the limiting that SetBrushSizeRel does. GetSettings therefore has to hold the numbers
    // to their ranges itself.
    SSePa_PaintValues &values = param.Values();
    values.m_bRayCastEnabled = true;
    values.m_iPickMode = 3;
    values.m_fOpacityRel = 0.25f;
    values.m_fEdgeDetectRel = 1.5f; // stored values outside 0..1 cannot leave the ranges
    values.m_fSoftnessRel = -0.5f;
    values.m_fToleranceRel = kNaN;
    values.m_fBrushSizeRel = kNaN;
    // This is a snapshot: the changes further down do not reach it, which is why the later checks
    // call GetSettings again. NaN counts as 0 here, so the tolerance becomes 0 and the brush size
    // falls to 2 + 1412 * 0 = 2.
    const SSePa_PaintSettings settings = param.GetSettings();
    EXPECT_EQ(settings.iBrushType, 1);
    EXPECT_EQ(settings.iPickMode, 3);
    EXPECT_FLOAT_EQ(settings.fOpacity, 0.25f);
    EXPECT_FLOAT_EQ(settings.fEdgeDetect, 1.0f);
    EXPECT_FLOAT_EQ(settings.fSoftness, 0.0f);
    EXPECT_FLOAT_EQ(settings.fTolerance, 0.0f);
    EXPECT_EQ(settings.iBrushSize, 2);

    // The brush type follows from the ray cast flag alone in these checks: 1 with the flag set, 2
    // with it cleared.
    values.m_bRayCastEnabled = false;
    values.m_fBrushSizeRel = 1.0f;
    EXPECT_EQ(param.GetSettings().iBrushType, 2);
    EXPECT_EQ(param.GetSettings().iBrushSize, 1414);
    EXPECT_FLOAT_EQ(param.GetSettings().fSizeFraction, 1.0f);
}

TEST(SePaPaintParam, SetBrushSizeRelHoldsTheValueToItsRange)
{
    const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {kNaN, 0.0f}};
    CSePa_PaintParam param(8, 1, SSePa_PaintValues::sDefaults(8, 1));
    for (const auto &[given, stored] : cases) {
        // Unlike a write through Values(), the setter limits the number before storing it, so 2.0
        // is kept as 1.0 and NaN as 0. The brush is not adapted here, so the setter does not need
        // an image first.
        param.SetBrushSizeRel(given);
        EXPECT_FLOAT_EQ(param.Values().m_fBrushSizeRel, stored) << given;
    }
}

TEST(SePaPaintParam, AdaptKeepsValuesAndResetRestoresDefaults)
{
    CSePa_PaintParam param(7, 13, SSePa_PaintValues::sDefaults(7, 13));
    param.Values().m_fOpacityRel = 0.1f;
    // Adapting changes the range only: 1414 * 0.5 = 707, while the opacity set one line earlier
    // stays. It can therefore run after the user's values are in place.
    param.AdaptToImage(0.5f);
    EXPECT_EQ(param.GetBrushSizeMax(), 707);
    EXPECT_FLOAT_EQ(param.Values().m_fOpacityRel, 0.1f);

    // Reset takes back the adaptation along with the values, so AdaptToImage has to run again
    // before the brush can be saved or grow beyond 2 pixels.
    param.Reset();
    EXPECT_FALSE(param.IsAdapted());
    EXPECT_EQ(param.GetBrushSizeMax(), 2);
    EXPECT_EQ(param.Values(), param.Defaults());
    EXPECT_FLOAT_EQ(param.Values().m_fSoftnessRel, 1.0f);
}

TEST(SePaPaintParam, ParameterSetOfThePaintBar)
{
    const std::vector<CSePa_PaintParam> params = CSePa_PaintParam::sCreateParamSet();
    // The parameters lie in one flat vector, group after group, 57 in total. A group starts at the
    // sum of the sizes before it: 15 for Composite, 15 + 8 + 16 = 39 for 3D, and 15 + 8 + 16 + 1 +
    // 8 = 48 for Colorize, whose slot 7 is entry 55. The assertion stops the test because the
    // indices below reach 56.
    ASSERT_EQ(params.size(), 15u + 8u + 16u + 1u + 8u + 8u + 1u);
    EXPECT_EQ(params.front().GroupName(), QStringLiteral("PaintParam_Standard_00"));
    EXPECT_EQ(params[15].GroupName(), QStringLiteral("PaintParam_Composite_00"));
    EXPECT_EQ(params[39].GroupName(), QStringLiteral("PaintParam_3D_00"));
    EXPECT_EQ(params[55].GroupName(), QStringLiteral("PaintParam_Colorize_07"));
    EXPECT_EQ(params.back().iType, 0);
    EXPECT_EQ(params.back().iIndex, -1);

    struct Case {
        size_t at;
        float size, opacity, edge, softness;
    };
    // Entries 12 and 13 are Standard slots with defaults of their own, and 14 is back at the
    // common ones. 15 and 22 are the first and last Composite slots, 23 opens the next group, and
    // 56 is the entry without a type.
    const Case cases[] = {
        {0, 0.49505049f, 0.5f, 0.5f, 0.5f},  {12, 0.14151515f, 0.75f, 0.0f, 0.5f}, {13, 0.74757576f, 0.5f, 0.65f, 1.0f},
        {14, 0.49505049f, 0.5f, 0.5f, 0.5f}, {15, 1.0f, 1.0f, 0.5f, 0.75f},        {22, 1.0f, 1.0f, 0.5f, 0.75f},
        {23, 0.49505049f, 0.5f, 0.5f, 0.5f}, {56, 0.49505049f, 0.5f, 0.5f, 0.5f},
    };
    for (const Case &c : cases) {
        const SSePa_PaintValues &v = params[c.at].Values();
        EXPECT_FALSE(params[c.at].IsAdapted());
        EXPECT_FALSE(v.m_bRayCastEnabled);
        EXPECT_EQ(v.m_iPickMode, 1);
        EXPECT_FLOAT_EQ(v.m_fToleranceRel, 0.5f);
        EXPECT_FLOAT_EQ(v.m_fBrushSizeRel, c.size) << c.at;
        EXPECT_FLOAT_EQ(v.m_fOpacityRel, c.opacity) << c.at;
        EXPECT_FLOAT_EQ(v.m_fEdgeDetectRel, c.edge) << c.at;
        EXPECT_FLOAT_EQ(v.m_fSoftnessRel, c.softness) << c.at;
    }
}

TEST(SePaPaintParam, ProjectFileKeepsOnlyAdaptedParameters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("SelectivePainter.ini"));

    CSePa_PaintParam adapted = AdaptedStandard(7, 1.0f);
    // The five numbers all differ, so two values swapped between saving and loading would break
    // the comparison at the end.
    adapted.Values() = {true, 3, 0.125f, 0.25f, 0.375f, 0.625f, 0.875f};
    const CSePa_PaintParam unadapted(9, 2, SSePa_PaintValues::sDefaults(9, 2));
    // This one is adapted, so its refusal below can only come from its type 0 and index -1.
    const CSePa_PaintParam typeless = [] {
        CSePa_PaintParam p(0, -1, SSePa_PaintValues::sDefaults(0, -1));
        p.AdaptToImage(1.0f);
        return p;
    }();
    {
        // The writing QSettings lives in its own block, because its destructor flushes the changes
        // to the file before the next one opens it.
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_TRUE(adapted.SaveData(settings));
        EXPECT_FALSE(unadapted.SaveData(settings));
        EXPECT_FALSE(typeless.SaveData(settings));
        EXPECT_TRUE(settings.group().isEmpty());
    }
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.childGroups(), QStringList{QStringLiteral("PaintParam_Standard_07")});
    settings.beginGroup(QStringLiteral("PaintParam_Standard_07"));
    EXPECT_EQ(settings.childKeys().size(), 7);
    settings.endGroup();

    CSePa_PaintParam loaded(7, 7, SSePa_PaintValues::sDefaults(7, 7));
    // The file holds no version here, only the brush group, so the caller passes major 2 and minor
    // 1. Whether the saved brush was adapted is not stored either: the loaded one gets equal
    // values and stays unadapted.
    loaded.LoadData(settings, {2, 1});
    EXPECT_EQ(loaded.Values(), adapted.Values());
    EXPECT_FALSE(loaded.IsAdapted());
    EXPECT_TRUE(settings.group().isEmpty());
}

TEST(SePaPaintParam, LuminancePickFlagOfVersionTwoZero)
{
    struct Case {
        int minor;
        const char *flag;
        int pickMode;
    };
    // The old flag counts only for minor version 0 and only when true; it then turns the stored
    // pick mode 3 into 2. With minor version 1 the same flag is ignored.
    const Case cases[] = {{0, "true", 2}, {1, "true", 3}, {0, "false", 3}, {0, nullptr, 3}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        // Version and flag go into the name, so the four cases use four separate files.
        const QString path = dir.filePath(QStringLiteral("pick_%1_%2.spb").arg(c.minor).arg(c.flag ? c.flag : "none"));
        QByteArray text =
            "VersionMajor=2\nVersionMinor=" + QByteArray::number(c.minor) + "\n[PaintParam_User]\nm_iPickMode=3\n";
        if (c.flag)
            text += QByteArray("m_bPickLuminanceEnabled=") + c.flag + "\n";
        WriteFile(path, text);
        CSePa_PaintParam param(7, 0, SSePa_PaintValues::sDefaults(7, 0));
        ASSERT_TRUE(LoadSePaBrushSettings(path, param));
        EXPECT_EQ(param.Values().m_iPickMode, c.pickMode) << c.minor << " " << (c.flag ? c.flag : "-");
    }
}

TEST(SePaPaintParam, BrushFileRoundTripAndReplacement)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Meine Pinsel Einstellungen.spb"));

    const CSePa_PaintParam unadapted(7, 3, SSePa_PaintValues::sDefaults(7, 3));
    // The refusal has to come before the file is opened for writing, otherwise an empty or partial
    // file would be left behind.
    EXPECT_FALSE(SaveSePaBrushSettings(path, unadapted));
    EXPECT_FALSE(QFile::exists(path));

    // A file chosen again holds only the brush afterwards.
    WriteFile(path, "[Stray]\nkey=1\n[PaintParam_User]\nm_bObsolete=true\n");
    CSePa_PaintParam saved = AdaptedStandard(3, 0.5f);
    saved.Values() = {true, 2, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f};
    ASSERT_TRUE(SaveSePaBrushSettings(path, saved));
    {
        // Reads the file independently of the load function: the version stands outside any group,
        // Stray is gone, and the seven keys show that m_bObsolete did not survive.
        QSettings file(path, QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("VersionMajor")).toInt(), 2);
        EXPECT_EQ(file.value(QStringLiteral("VersionMinor")).toInt(), 1);
        EXPECT_EQ(file.childGroups(), QStringList{QStringLiteral("PaintParam_User")});
        file.beginGroup(QStringLiteral("PaintParam_User"));
        EXPECT_EQ(file.childKeys().size(), 7);
    }

    // Another mask's brush takes the values; its own range stays.
    CSePa_PaintParam loaded(11, 2, SSePa_PaintValues::sDefaults(11, 2));
    // The group in a brush file has the fixed name PaintParam_User, so a brush saved from type 7
    // slot 3 loads into type 11 slot 2.
    ASSERT_TRUE(LoadSePaBrushSettings(path, loaded));
    EXPECT_EQ(loaded.Values(), saved.Values());
    EXPECT_FALSE(loaded.IsAdapted());

    // A place that cannot take the file is reported.
    EXPECT_FALSE(SaveSePaBrushSettings(dir.path(), saved));
}

TEST(SePaPaintParam, BrushFilesFromElsewhere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SSePa_PaintValues defaults = SSePa_PaintValues::sDefaults(7, 0);

    // Hand-edited: plain numbers and texts; what does not read keeps the value it had,
    // what lies outside its range is held to it.
    const QString edited = dir.filePath(QStringLiteral("edited.spb"));
    WriteFile(edited, "VersionMajor=2\nVersionMinor=1\n[PaintParam_User]\n"
                      "m_bRayCastEnabled=true\nm_iPickMode=7\nm_fBrushSizeRel=0.25\n"
                      "m_fOpacityRel=abc\nm_fEdgeDetectRel=3.5\nm_fSoftnessRel=nan\nm_fToleranceRel=-2\n");
    CSePa_PaintParam param(7, 0, defaults);
    ASSERT_TRUE(LoadSePaBrushSettings(edited, param));
    // Pick mode 7 ends at 1, not at the highest mode. The opacity text does not parse and leaves
    // the default 0.5, 3.5 is cut to 1, and both nan and -2 become 0.
    const SSePa_PaintValues expected{true, 1, 0.25f, 0.5f, 1.0f, 0.0f, 0.0f};
    EXPECT_EQ(param.Values(), expected);

    // Refused files leave the brush as it was.
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // A load needs a readable major version of 2 and the brush group; keys outside the group do
    // not count. The binary entry passes its length because a constructor taking a plain C string
    // would stop at the first zero byte.
    const Case refused[] = {
        {"version3.spb", "VersionMajor=3\nVersionMinor=0\n[PaintParam_User]\nm_iPickMode=2\n"},
        {"noversion.spb", "[PaintParam_User]\nm_iPickMode=2\n"},
        {"textversion.spb", "VersionMajor=two\n[PaintParam_User]\nm_iPickMode=2\n"},
        {"nogroup.spb", "VersionMajor=2\nVersionMinor=1\nm_iPickMode=2\n"},
        {"binary.spb", QByteArray("\x00\xff\x13[\n=\x80\x81VersionMajor\x00=2", 23)},
        {"empty.spb", ""},
    };
    for (const Case &c : refused) {
        const QString path = dir.filePath(QLatin1String(c.name));
        WriteFile(path, c.bytes);
        CSePa_PaintParam untouched(7, 0, defaults);
        EXPECT_FALSE(LoadSePaBrushSettings(path, untouched)) << c.name;
        EXPECT_EQ(untouched.Values(), defaults) << c.name;
    }
    // A path with no file and a path that is a folder both have to return false.
    CSePa_PaintParam missing(7, 0, defaults);
    EXPECT_FALSE(LoadSePaBrushSettings(dir.filePath(QStringLiteral("missing.spb")), missing));
    EXPECT_FALSE(LoadSePaBrushSettings(dir.path(), missing));
}

} // namespace paint_param_test
