// The records a mask carries besides its buffer: stored defaults, their keys in the
// painter's settings file, hand-edited and version-1 files, the comparison behind the
// defaults button, and the lists of enabled mask keys.

#include "selectivepainter/mask_param.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <limits>
#include <memory>

namespace mask_param_test
{

// Has to return void, because ASSERT_TRUE leaves a function with a bare return. A failed open ends
// only this helper, not the calling test, which then goes on without the file. The QFile
// destructor flushes and closes the file, so the bytes are on disk before a test opens QSettings
// on the same path.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// gtest builds a new fixture object for each test, so the tests share no settings file and may
// reuse names. QTemporaryDir deletes its directory when the fixture is destroyed.
class SePaMaskParamTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a directory
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(m_Dir.isValid()); }
    QString Path(const char *name) const { return m_Dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_Dir;
};

// Every field of a record, so that two records can be compared whole.
QStringList Describe(const CSePa_MaskParam &p)
{
    // Eleven entries come before the floats, so a mismatch at list position 11 (counted from 0) is
    // the first float, the zoom. HexArgb puts the alpha byte into the colour text; the default
    // name() would drop it. A new field of the record has to be added here, or the whole-record
    // comparisons pass over it.
    QStringList fields{QString::number(p.iType),
                       QString::number(p.iIndex),
                       QString::number(p.bSTD_SmartMode),
                       p.strCOM_ImagePath,
                       QString::number(p.bCOM_Tiling),
                       QString::number(p.bCOM_AutoAspect),
                       QString::number(p.iCOM_OriginalWidth),
                       QString::number(p.iCOM_OriginalHeight),
                       QString::number(p.iTXT_TextureIdx),
                       QString::number(p.iTXT_TextureQuality),
                       p.ColCOLORIZE_DstColor.name(QColor::HexArgb)};
    // All 28 floats: 8 composite, 17 texture, 3 colorize. Nine significant digits are enough to
    // tell any two different floats apart, so comparing the texts is an exact comparison without a
    // tolerance. A value that lost its last bit on the way through a file shows up as a
    // difference.
    for (float f : {p.fCOM_ZoomRel,        p.fCOM_ScrollHRel,        p.fCOM_ScrollVRel,      p.fCOM_LuminanceRel,
                    p.fCOM_ContrastRel,    p.fCOM_SaturationRel,     p.fCOM_TemperaturRel,   p.fCOM_AspectRel,
                    p.fTXT_ScaleRel,       p.fTXT_ScaleHRel,         p.fTXT_ScaleVRel,       p.fTXT_OffsetHRel,
                    p.fTXT_OffsetVRel,     p.fTXT_PerspectiveHRel,   p.fTXT_PerspectiveVRel, p.fTXT_SpecularityRel,
                    p.fTXT_LuminanceRel,   p.fTXT_ContrastRel,       p.fTXT_GammaRRel,       p.fTXT_GammaGRel,
                    p.fTXT_GammaBRel,      p.fTXT_ImageStructureRel, p.fTXT_DistortHRel,     p.fTXT_DistortVRel,
                    p.fTXT_ColorSourceRel, p.fCOLORIZE_Luminance,    p.fCOLORIZE_Brightness, p.fCOLORIZE_Contrast})
        fields << QString::number(f, 'g', 9);
    return fields;
}

// A record of the type with every value away from its default.
CSePa_MaskParam Edited(int type, int index)
{
    // The type and index are the caller's and stay as given. The integers below must be values
    // that loading accepts, or the round trip through a file would change them: the quality is
    // held to 0..4, and a texture index such as 5000 is turned into -1.
    CSePa_MaskParam p(type, index);
    p.bSTD_SmartMode = false;
    p.strCOM_ImagePath = QStringLiteral("/pictures/sky über see.png");
    p.bCOM_Tiling = true;
    p.bCOM_AutoAspect = true;
    p.iCOM_OriginalWidth = 4000;
    p.iCOM_OriginalHeight = 3000;
    p.iTXT_TextureIdx = 863;
    p.iTXT_TextureQuality = 3;
    p.ColCOLORIZE_DstColor = QColor(10, 200, 30, 255);
    // Gives each float a value of its own, so two keys swapped between saving and loading are
    // noticed. The values run from 0.01 to 0.01 + 27 * 0.0314 = 0.8578, which stays inside 0..1
    // where loading does not clamp. None of them meets the default of its field; keep that true
    // when changing the step or adding fields.
    float step = 0.01f;
    for (float *f :
         {&p.fCOM_ZoomRel,        &p.fCOM_ScrollHRel,        &p.fCOM_ScrollVRel,      &p.fCOM_LuminanceRel,
          &p.fCOM_ContrastRel,    &p.fCOM_SaturationRel,     &p.fCOM_TemperaturRel,   &p.fCOM_AspectRel,
          &p.fTXT_ScaleRel,       &p.fTXT_ScaleHRel,         &p.fTXT_ScaleVRel,       &p.fTXT_OffsetHRel,
          &p.fTXT_OffsetVRel,     &p.fTXT_PerspectiveHRel,   &p.fTXT_PerspectiveVRel, &p.fTXT_SpecularityRel,
          &p.fTXT_LuminanceRel,   &p.fTXT_ContrastRel,       &p.fTXT_GammaRRel,       &p.fTXT_GammaGRel,
          &p.fTXT_GammaBRel,      &p.fTXT_ImageStructureRel, &p.fTXT_DistortHRel,     &p.fTXT_DistortVRel,
          &p.fTXT_ColorSourceRel, &p.fCOLORIZE_Luminance,    &p.fCOLORIZE_Brightness, &p.fCOLORIZE_Contrast}) {
        *f = step;
        step += 0.0314f;
    }
    return p;
}

// A fresh record of the same type and index that holds the values its type stores.
CSePa_MaskParam OwnValuesOf(const CSePa_MaskParam &from)
{
    // The constructor supplies the defaults, and the switch then copies just the fields that
    // belong to the type. The number of fields copied per case matches the key counts expected in
    // EachTypeKeepsItsOwnKeysThroughAFile, so a new stored field needs a change in both places.
    CSePa_MaskParam p(from.iType, from.iIndex);
    switch (from.iType) {
    case 1:
        p.bSTD_SmartMode = from.bSTD_SmartMode;
        break;
    case 2:
        p.strCOM_ImagePath = from.strCOM_ImagePath;
        p.bCOM_Tiling = from.bCOM_Tiling;
        p.bCOM_AutoAspect = from.bCOM_AutoAspect;
        p.iCOM_OriginalWidth = from.iCOM_OriginalWidth;
        p.iCOM_OriginalHeight = from.iCOM_OriginalHeight;
        // Pointers to members let one loop copy the same field from one record to the other. With
        // the path, two flags and two sizes above, these 8 floats make the 13 composite keys.
        for (float CSePa_MaskParam::*f : {&CSePa_MaskParam::fCOM_ZoomRel, &CSePa_MaskParam::fCOM_ScrollHRel,
                                          &CSePa_MaskParam::fCOM_ScrollVRel, &CSePa_MaskParam::fCOM_LuminanceRel,
                                          &CSePa_MaskParam::fCOM_ContrastRel, &CSePa_MaskParam::fCOM_SaturationRel,
                                          &CSePa_MaskParam::fCOM_TemperaturRel, &CSePa_MaskParam::fCOM_AspectRel})
            p.*f = from.*f;
        break;
    case 3:
        p.iTXT_TextureIdx = from.iTXT_TextureIdx;
        p.iTXT_TextureQuality = from.iTXT_TextureQuality;
        // These 17 floats and the two integers above make the 19 texture keys.
        for (float CSePa_MaskParam::*f :
             {&CSePa_MaskParam::fTXT_ScaleRel, &CSePa_MaskParam::fTXT_ScaleHRel, &CSePa_MaskParam::fTXT_ScaleVRel,
              &CSePa_MaskParam::fTXT_OffsetHRel, &CSePa_MaskParam::fTXT_OffsetVRel,
              &CSePa_MaskParam::fTXT_PerspectiveHRel, &CSePa_MaskParam::fTXT_PerspectiveVRel,
              &CSePa_MaskParam::fTXT_SpecularityRel, &CSePa_MaskParam::fTXT_LuminanceRel,
              &CSePa_MaskParam::fTXT_ContrastRel, &CSePa_MaskParam::fTXT_GammaRRel, &CSePa_MaskParam::fTXT_GammaGRel,
              &CSePa_MaskParam::fTXT_GammaBRel, &CSePa_MaskParam::fTXT_ImageStructureRel,
              &CSePa_MaskParam::fTXT_DistortHRel, &CSePa_MaskParam::fTXT_DistortVRel,
              &CSePa_MaskParam::fTXT_ColorSourceRel})
            p.*f = from.*f;
        break;
    case 6:
        p.ColCOLORIZE_DstColor = from.ColCOLORIZE_DstColor;
        p.fCOLORIZE_Luminance = from.fCOLORIZE_Luminance;
        p.fCOLORIZE_Brightness = from.fCOLORIZE_Brightness;
        p.fCOLORIZE_Contrast = from.fCOLORIZE_Contrast;
        break;
    // Types 4 and 5 land here as well: they store nothing, so the expected record is a plain fresh
    // one.
    default:
        break;
    }
    return p;
}

TEST_F(SePaMaskParamTest, FreshRecordsHoldTheStoredDefaults)
{
    // A texture record is used, yet the composite and colorize fields are checked too: a record
    // carries the fields of all types, and those of foreign types hold their defaults as well.
    const CSePa_MaskParam p(3, 0);
    struct Case {
        const char *key;
        float stored;
        float expected;
    };
    // Most sliders rest in the middle at 0.5. The exceptions are the ones to watch when defaults
    // change: temperature 0.35, texture scale and specularity 0, image structure 0.2 and colorize
    // luminance 1. The key text is there to name the field in a failure message.
    const Case cases[] = {
        {"fCOM_ZoomRel", p.fCOM_ZoomRel, 0.5f},
        {"fCOM_ScrollHRel", p.fCOM_ScrollHRel, 0.5f},
        {"fCOM_ScrollVRel", p.fCOM_ScrollVRel, 0.5f},
        {"fCOM_LuminanceRel", p.fCOM_LuminanceRel, 0.5f},
        {"fCOM_ContrastRel", p.fCOM_ContrastRel, 0.5f},
        {"fCOM_SaturationRel", p.fCOM_SaturationRel, 0.5f},
        {"fCOM_TemperaturRel", p.fCOM_TemperaturRel, 0.35f},
        {"fCOM_AspectRel", p.fCOM_AspectRel, 0.5f},
        {"fTXT_ScaleRel", p.fTXT_ScaleRel, 0.0f},
        {"fTXT_ScaleHRel", p.fTXT_ScaleHRel, 0.5f},
        {"fTXT_ScaleVRel", p.fTXT_ScaleVRel, 0.5f},
        {"fTXT_OffsetHRel", p.fTXT_OffsetHRel, 0.5f},
        {"fTXT_OffsetVRel", p.fTXT_OffsetVRel, 0.5f},
        {"fTXT_PerspectiveHRel", p.fTXT_PerspectiveHRel, 0.5f},
        {"fTXT_PerspectiveVRel", p.fTXT_PerspectiveVRel, 0.5f},
        {"fTXT_SpecularityRel", p.fTXT_SpecularityRel, 0.0f},
        {"fTXT_LuminanceRel", p.fTXT_LuminanceRel, 0.5f},
        {"fTXT_ContrastRel", p.fTXT_ContrastRel, 0.5f},
        {"fTXT_GammaRRel", p.fTXT_GammaRRel, 0.5f},
        {"fTXT_GammaGRel", p.fTXT_GammaGRel, 0.5f},
        {"fTXT_GammaBRel", p.fTXT_GammaBRel, 0.5f},
        {"fTXT_ImageStructureRel", p.fTXT_ImageStructureRel, 0.2f},
        {"fTXT_DistortHRel", p.fTXT_DistortHRel, 0.5f},
        {"fTXT_DistortVRel", p.fTXT_DistortVRel, 0.5f},
        {"fTXT_ColorSourceRel", p.fTXT_ColorSourceRel, 0.5f},
        {"fCOLORIZE_Luminance", p.fCOLORIZE_Luminance, 1.0f},
        {"fCOLORIZE_Brightness", p.fCOLORIZE_Brightness, 0.5f},
        {"fCOLORIZE_Contrast", p.fCOLORIZE_Contrast, 0.5f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(c.stored, c.expected) << c.key;
    EXPECT_TRUE(p.bSTD_SmartMode);
    EXPECT_TRUE(p.strCOM_ImagePath.isEmpty());
    EXPECT_FALSE(p.bCOM_Tiling || p.bCOM_AutoAspect);
    EXPECT_EQ(p.iCOM_OriginalWidth + p.iCOM_OriginalHeight, 0);
    EXPECT_EQ(p.iTXT_TextureIdx, -1);
    EXPECT_EQ(p.iTXT_TextureQuality, 0);
    EXPECT_EQ(p.ColCOLORIZE_DstColor, QColor(128, 128, 128, 255));

    // An empty range has 0 as its stored default; a default outside the range is held.
    EXPECT_EQ((SSePa_SliderRange{1.0f, 1.0f, 1.0f}.DefaultRel()), 0.0f);
    // The three numbers are the lower end, the upper end and the default. For this reversed range,
    // plain arithmetic would give (1.5 - 2) / (1 - 2) = 0.5, but a range whose upper end is not
    // above its lower end counts as empty and yields 0. In the equal case above, the division
    // would be 0 / 0.
    EXPECT_EQ((SSePa_SliderRange{2.0f, 1.0f, 1.5f}.DefaultRel()), 0.0f);
    // Unclamped, the result would be (3 - 0) / (1 - 0) = 3; it is held at 1, the top of the
    // relative scale.
    EXPECT_EQ((SSePa_SliderRange{0.0f, 1.0f, 3.0f}.DefaultRel()), 1.0f);
    // FromRel goes the other way, from the relative value to the real one, so 1 gives the upper
    // end of the specularity range.
    EXPECT_FLOAT_EQ(SePaMaskRange::TXT_Specularity.FromRel(1.0f), 256.0f);
}

TEST_F(SePaMaskParamTest, ResetLeavesChosenPicturesAlone)
{
    // Starting from a record with everything changed shows both halves of the rule: sliders, smart
    // mode, quality and colour go back to their defaults, while what describes the chosen picture
    // or texture stays.
    CSePa_MaskParam p = Edited(2, 1);
    p.Reset();
    CSePa_MaskParam expected(2, 1);
    expected.strCOM_ImagePath = p.strCOM_ImagePath;
    // The literals from here down repeat those set in Edited and have to change together with
    // them.
    expected.bCOM_Tiling = expected.bCOM_AutoAspect = true;
    expected.iCOM_OriginalWidth = 4000;
    expected.iCOM_OriginalHeight = 3000;
    expected.iTXT_TextureIdx = 863;
    EXPECT_EQ(Describe(p), Describe(expected));
}

TEST_F(SePaMaskParamTest, EachTypeKeepsItsOwnKeysThroughAFile)
{
    struct Case {
        int type;
        const char *group;
        int keys;
    };
    // The group name is made of the type's name and the index in two digits, so index 4 ends in
    // _04. A null group marks a type that must leave the file without any key.
    const Case cases[] = {{1, "Type_Standard_04", 1},
                          {2, "Type_Composite_04", 13},
                          {3, "Type_Texture_04", 19},
                          {4, nullptr, 0},
                          {5, nullptr, 0},
                          {6, "Type_Colorize_04", 4}};
    for (const Case &c : cases) {
        // One file per type, so that allKeys and childGroups below see the output of a single
        // SaveData.
        const QString path = m_Dir.filePath(QStringLiteral("type%1.ini").arg(c.type));
        const CSePa_MaskParam saved = Edited(c.type, 4);
        {
            // The inner scope matters: the QSettings destructor writes pending changes to the file
            // before the second object reads it.
            QSettings settings(path, QSettings::IniFormat);
            saved.SaveData(settings);
            // SaveData opens the record's group itself and has to close it again. A group left
            // open would become the prefix of whatever the caller writes next.
            EXPECT_TRUE(settings.group().isEmpty());
        }
        QSettings settings(path, QSettings::IniFormat);
        if (!c.group) {
            EXPECT_TRUE(settings.allKeys().isEmpty()) << c.type;
        } else {
            // Comparing the whole list also catches a stray second group, which a lookup of the
            // expected one would miss.
            EXPECT_EQ(settings.childGroups(), QStringList{QLatin1String(c.group)});
            settings.beginGroup(QLatin1String(c.group));
            EXPECT_EQ(settings.childKeys().size(), c.keys) << c.type;
            // Must be closed before LoadData, since QSettings nests groups and the record's group
            // would otherwise be looked for inside this one.
            settings.endGroup();
        }

        // The type's own values come back; everything else is as after a load of nothing.
        CSePa_MaskParam loaded = Edited(c.type, 4);
        // The target is filled with edited values beforehand, so the load has to clear what the
        // type does not store. For a standard mask, the zoom goes from 0.01 back to 0.5, and even
        // the image path and texture index are dropped, which Reset would have kept.
        loaded.LoadData(settings);
        EXPECT_EQ(Describe(loaded), Describe(OwnValuesOf(saved))) << c.type;
    }
}

TEST_F(SePaMaskParamTest, SmartModeOfStandardMasks)
{
    const QString path = Path("smart.ini");
    WriteFile(path, "[Type_Standard_00]\nbSTD_SmartMode=false\n[Type_Standard_01]\nbSTD_SmartMode=true\n"
                    "[Type_Standard_02]\nother=1\n");
    QSettings settings(path, QSettings::IniFormat);
    // Index 2 has a group without the key, index 3 has no group at all. Both load as false
    // although a fresh record starts with true, so for standard masks a missing key means off and
    // not the constructor's default.
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, false}, {3, false}};
    for (const auto &[index, smart] : cases) {
        CSePa_MaskParam p(1, index);
        EXPECT_TRUE(p.bSTD_SmartMode);
        p.LoadData(settings);
        EXPECT_EQ(p.bSTD_SmartMode, smart) << index;
    }
}

TEST_F(SePaMaskParamTest, HandEditedFile)
{
    const QString path = Path("edited.ini");
    // Each bad value takes a different way out: numbers beyond a limit are held to it, unreadable
    // text gives the default, and absent keys count as not set. The group suffixes are the indices
    // that the records below are built with.
    WriteFile(path, "[Type_Composite_02]\nstrCOM_ImagePath=/home/me/a b.png\nbCOM_Tiling=true\n"
                    "bCOM_AutoAspect=1\niCOM_OriginalWidth=640\niCOM_OriginalHeight=-5\n"
                    "fCOM_ZoomRel=0.25\nfCOM_ScrollHRel=abc\nfCOM_LuminanceRel=7\nfCOM_AspectRel=nan\n"
                    "[Type_Texture_00]\niTXT_TextureIdx=12\niTXT_TextureQuality=7\nfTXT_ScaleRel=0.75\n"
                    "[Type_Texture_01]\niTXT_TextureIdx=5000\niTXT_TextureQuality=-3\n"
                    "[Type_Texture_02]\niTXT_TextureQuality=two\n"
                    "[Type_Colorize_01]\nColCOLORIZE_DstColor=#ff8000\nfCOLORIZE_Luminance=0.3\n"
                    "fCOLORIZE_Brightness=1.5\n"
                    "[Type_Colorize_02]\nColCOLORIZE_DstColor=no colour at all\n"
                    "[Type_Colorize_03]\nColCOLORIZE_DstColor=red\n");
    QSettings settings(path, QSettings::IniFormat);

    CSePa_MaskParam composite(2, 2);
    composite.LoadData(settings);
    EXPECT_EQ(composite.strCOM_ImagePath, QStringLiteral("/home/me/a b.png"));
    EXPECT_TRUE(composite.bCOM_Tiling);
    EXPECT_TRUE(composite.bCOM_AutoAspect);
    EXPECT_EQ(composite.iCOM_OriginalWidth, 640);
    // The file says -5; a negative size is held to 0.
    EXPECT_EQ(composite.iCOM_OriginalHeight, 0);
    EXPECT_FLOAT_EQ(composite.fCOM_ZoomRel, 0.25f);
    EXPECT_FLOAT_EQ(composite.fCOM_ScrollHRel, 0.5f); // unreadable: the default
    EXPECT_FLOAT_EQ(composite.fCOM_LuminanceRel, 1.0f);
    // The text "nan" does parse as a number, so this is not the unreadable case that gives 0.5.
    // Clamping has to turn it into 0, or a NaN would get into the slider values.
    EXPECT_FLOAT_EQ(composite.fCOM_AspectRel, 0.0f);

    struct TextureCase {
        int index;
        int textureIdx;
        int quality;
    };
    // Quality 7 is held to 4 and -3 to 0, while the unreadable "two" gives the default 0. The
    // texture index is not clamped: 5000 becomes -1, meaning no texture, instead of the last valid
    // one, and so does a missing key.
    const TextureCase textures[] = {{0, 12, 4}, {1, -1, 0}, {2, -1, 0}};
    for (const TextureCase &c : textures) {
        CSePa_MaskParam texture(3, c.index);
        texture.iTXT_TextureIdx = 77; // a texture chosen before does not survive a load without one
        texture.LoadData(settings);
        EXPECT_EQ(texture.iTXT_TextureIdx, c.textureIdx) << c.index;
        EXPECT_EQ(texture.iTXT_TextureQuality, c.quality) << c.index;
    }

    struct ColorizeCase {
        int index;
        QColor color;
    };
    // Both the #rrggbb form and colour names are read. Text that is no colour leaves the default
    // mid grey instead of an invalid QColor.
    const ColorizeCase colorizes[] = {{1, QColor(255, 128, 0)}, {2, QColor(128, 128, 128)}, {3, QColor(255, 0, 0)}};
    for (const ColorizeCase &c : colorizes) {
        CSePa_MaskParam colorize(6, c.index);
        colorize.LoadData(settings);
        EXPECT_EQ(colorize.ColCOLORIZE_DstColor, c.color) << c.index;
    }
    // Index 1 again, this time for its sliders: 0.3 is taken as it is, 1.5 is held to 1, and the
    // contrast, absent from the group, gets its default 0.5.
    CSePa_MaskParam colorize(6, 1);
    colorize.LoadData(settings);
    EXPECT_FLOAT_EQ(colorize.fCOLORIZE_Luminance, 0.3f);
    EXPECT_FLOAT_EQ(colorize.fCOLORIZE_Brightness, 1.0f);
    EXPECT_FLOAT_EQ(colorize.fCOLORIZE_Contrast, 0.5f);
}

TEST_F(SePaMaskParamTest, RecordsWithoutGroupWriteAndReadNothing)
{
    const QString path = Path("nogroup.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        // Types that have no group name. Saving must do nothing for them; keys written without a
        // group would land at the top level of the settings file, shared by all records.
        for (int type : {0, 20, -1})
            Edited(type, 0).SaveData(settings);
    }
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_TRUE(settings.allKeys().isEmpty());
    // Loading without a group still resets the record. The edited values must be gone afterwards,
    // not left over because there was nothing to read.
    CSePa_MaskParam p = Edited(0, 0);
    p.LoadData(settings);
    EXPECT_EQ(Describe(p), Describe(CSePa_MaskParam(0, 0)));
}

TEST_F(SePaMaskParamTest, ComparisonBehindTheDefaultsButton)
{
    const CSePa_MaskParam fresh(2, 0);
    struct Case {
        const char *change;
        void (*apply)(CSePa_MaskParam &);
        bool differs;
    };
    // Temperature is compared with a tolerance, since 1e-7 is ignored and 1e-5 counts, while zoom
    // is compared exactly. Both small steps do change the stored float: neighbouring floats lie
    // about 3e-8 apart at 0.35 and 6e-8 apart at 0.5. The fields that never count here are the
    // type, the index and those that Reset leaves alone; otherwise a record could still differ
    // from the defaults right after a reset.
    const Case cases[] = {
        {"nothing", [](CSePa_MaskParam &) {}, false},
        {"temperature by 1e-7", [](CSePa_MaskParam &p) { p.fCOM_TemperaturRel += 1e-7f; }, false},
        {"temperature by 1e-5", [](CSePa_MaskParam &p) { p.fCOM_TemperaturRel += 1e-5f; }, true},
        {"zoom by 1e-7", [](CSePa_MaskParam &p) { p.fCOM_ZoomRel += 1e-7f; }, true},
        {"zoom NaN", [](CSePa_MaskParam &p) { p.fCOM_ZoomRel = std::numeric_limits<float>::quiet_NaN(); }, true},
        {"texture index", [](CSePa_MaskParam &p) { p.iTXT_TextureIdx = 5; }, false},
        {"image path", [](CSePa_MaskParam &p) { p.strCOM_ImagePath = QStringLiteral("x.png"); }, false},
        {"tiling and sizes",
         [](CSePa_MaskParam &p) {
             p.bCOM_Tiling = p.bCOM_AutoAspect = true;
             p.iCOM_OriginalWidth = p.iCOM_OriginalHeight = 9;
         },
         false},
        {"type and index", [](CSePa_MaskParam &p) { p.iType = 3, p.iIndex = 7; }, false},
        {"smart mode", [](CSePa_MaskParam &p) { p.bSTD_SmartMode = false; }, true},
        {"quality", [](CSePa_MaskParam &p) { p.iTXT_TextureQuality = 1; }, true},
        {"colour source", [](CSePa_MaskParam &p) { p.fTXT_ColorSourceRel = 0.6f; }, true},
        {"colour alpha", [](CSePa_MaskParam &p) { p.ColCOLORIZE_DstColor.setAlpha(254); }, true},
        {"colorize contrast", [](CSePa_MaskParam &p) { p.fCOLORIZE_Contrast = 0.25f; }, true},
    };
    for (const Case &c : cases) {
        CSePa_MaskParam changed(2, 0);
        c.apply(changed);
        // Both operators are checked in each case because they must stay exact opposites, also for
        // NaN, where a comparison built from < and > could report neither.
        EXPECT_EQ(changed != fresh, c.differs) << c.change;
        EXPECT_EQ(changed == fresh, !c.differs) << c.change;
    }
}

TEST_F(SePaMaskParamTest, BufferParametersInTheirGroups)
{
    const QString path = Path("buffers.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        // Buffers own their parameter through the base; the slots reach the mask's own.
        std::unique_ptr<SSePa_BufferParam> mask = std::make_unique<SSePa_MaskBufferParam>(14, 3);
        // Called before the fields are set, as Reset puts the layer values back to their start.
        // The call goes through the base pointer and must reach the mask's own version.
        mask->Reset();
        auto &layer = static_cast<SSePa_MaskBufferParam &>(*mask);
        layer.bOccupied = layer.bActive = true;
        layer.fIntensityRel = 0.625f;
        layer.iLayerFX = 4;
        // Unlike CSePa_MaskParam, a buffer parameter does not open its group while saving. The
        // caller begins the group, saves or loads, and ends it; without endGroup the image's group
        // below would be nested in the mask's.
        ASSERT_TRUE(mask->BeginGroup(settings));
        mask->SaveData(settings);
        settings.endGroup();

        SSePa_BufferParam image(19, 2);
        image.bOccupied = true;
        ASSERT_TRUE(image.BeginGroup(settings));
        image.SaveData(settings);
        settings.endGroup();
    }
    QSettings settings(path, QSettings::IniFormat);
    // Type 14 with index 3 gives Mask_Composite_03, and type 19 with index 2 gives
    // Image_Composite_02. The lists are compared in order.
    EXPECT_EQ(settings.childGroups(),
              (QStringList{QStringLiteral("Image_Composite_02"), QStringLiteral("Mask_Composite_03")}));
    EXPECT_EQ(settings.value(QStringLiteral("Mask_Composite_03/iLayerFX")).toInt(), 4);

    std::unique_ptr<SSePa_BufferParam> mask = std::make_unique<SSePa_MaskBufferParam>(14, 3);
    mask->Reset();
    ASSERT_TRUE(mask->BeginGroup(settings));
    // The pair is the major and minor version of the file. With major version 2, the layer state
    // is read from the group that is open now.
    mask->LoadData(settings, {2, 1});
    settings.endGroup();
    const auto &layer = static_cast<const SSePa_MaskBufferParam &>(*mask);
    EXPECT_TRUE(layer.bOccupied && layer.bActive);
    EXPECT_FLOAT_EQ(layer.fIntensityRel, 0.625f);
    EXPECT_EQ(layer.iLayerFX, 4);

    SSePa_BufferParam image(19, 2);
    image.Reset();
    image.BeginGroup(settings);
    image.LoadData(settings, {2, 1});
    settings.endGroup();
    EXPECT_TRUE(image.bOccupied);

    // layer still refers to the object that mask owns, so the checks below see this reset. The
    // cleared state is full intensity and effect 0, not zero throughout.
    mask->Reset();
    EXPECT_FALSE(layer.bOccupied || layer.bActive);
    EXPECT_FLOAT_EQ(layer.fIntensityRel, 1.0f);
    EXPECT_EQ(layer.iLayerFX, 0);
}

TEST_F(SePaMaskParamTest, LayerStateOfVersionOneFiles)
{
    const QString path = Path("layers.ini");
    // The two standard groups disagree on purpose in active state, intensity and effect, so the
    // result tells which group was read. The colorize groups do the same to show that their Type_
    // group is ignored.
    WriteFile(path, "[Mask_Standard_03]\nbOccupied=true\nbActive=false\nfIntensityRel=0.9\niLayerFX=1\n"
                    "[Type_Standard_03]\nbActive=true\nfIntensityRel=0.25\niLayerFX=3\n"
                    "[Mask_Colorize_03]\nbOccupied=true\nbActive=false\nfIntensityRel=0.9\niLayerFX=1\n"
                    "[Type_Colorize_03]\nbActive=true\nfIntensityRel=0.25\niLayerFX=3\n"
                    "[Mask_Texture_05]\nbOccupied=1\nfIntensityRel=2.5\niLayerFX=x\n");
    QSettings settings(path, QSettings::IniFormat);
    struct Case {
        int type;
        int index;
        int major;
        bool active;
        float intensity;
        int layerFX;
    };
    // The last two rows expect the same values by different ways. Under version 1 the 2.5 in the
    // mask's group is not looked at; under version 2 it is read and held to 1.
    const Case cases[] = {
        {13, 3, 1, true, 0.25f, 3}, // version 1: the layer state lies in the type's group
        {13, 3, 2, false, 0.9f, 1}, // version 2: all in the mask's group
        {18, 3, 1, false, 0.9f, 1}, // colorize masks were never converted
        {15, 5, 1, false, 1.0f, 0}, // nothing in Type_Texture_05: the reset values
        {15, 5, 2, false, 1.0f, 0}, // out of range held, unreadable kept
    };
    for (const Case &c : cases) {
        SSePa_MaskBufferParam layer(c.type, c.index);
        layer.Reset();
        ASSERT_TRUE(layer.BeginGroup(settings));
        layer.LoadData(settings, {c.major, 0});
        // For version 1 the load has to leave the mask's group, visit the type's group and come
        // back. The caller's endGroup below relies on finding the same group open as before.
        EXPECT_EQ(settings.group(), layer.GroupName()) << c.type << " v" << c.major;
        settings.endGroup();
        EXPECT_TRUE(settings.group().isEmpty());
        // True in every row, since bOccupied stands only in the Mask_ groups: this key comes from
        // there for version 1 files too.
        EXPECT_TRUE(layer.bOccupied);
        EXPECT_EQ(layer.bActive, c.active) << c.type << " v" << c.major;
        EXPECT_FLOAT_EQ(layer.fIntensityRel, c.intensity) << c.type << " v" << c.major;
        EXPECT_EQ(layer.iLayerFX, c.layerFX) << c.type << " v" << c.major;
    }
}

TEST(SePaMaskKeys, EnabledKeysAndPositions)
{
    using D = CSePa_MaskDescription;
    struct Case {
        int type;
        int position;
        int key;
        bool enabled;
    };
    // Each type has its own block of a hundred keys, to which the position is added: composite
    // position 7 is key 107, texture position 15 is 215. Standard positions 7, 12 and 14 exist but
    // are disabled, and they still convert both ways.
    const Case cases[] = {
        {D::eStandard, 0, 0, true},      {D::eStandard, 6, 6, true},    {D::eStandard, 7, 7, false},
        {D::eStandard, 12, 12, false},   {D::eStandard, 13, 13, true},  {D::eStandard, 14, 14, false},
        {D::eComposite, 0, 100, true},   {D::eComposite, 7, 107, true}, {D::eTexture, 15, 215, true},
        {D::eColorFilter, 3, 403, true}, {D::eColorize, 7, 507, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(D::sGetSubType(c.type, c.position), c.key) << c.type << "/" << c.position;
        EXPECT_EQ(D::sGetSubTypeIndex(c.type, c.key), c.position) << c.type << "/" << c.key;
        EXPECT_EQ(D::sIsEnabled(c.type, c.key), c.enabled) << c.type << "/" << c.key;
        EXPECT_EQ(D(c.type, c.key).IsEnabled(), c.enabled);
    }
    // Beyond a type's masks, the 3D type and unknown types: nothing.
    const std::pair<int, int> none[] = {{D::e3D, 0}, {D::eComposite, 8}, {D::eStandard, 15}, {D::eTexture, -1}, {6, 0},
                                        {-1, 0}};
    for (const auto &[type, position] : none)
        EXPECT_EQ(D::sGetSubType(type, position), -1) << type << "/" << position;
    // Key 108 is one past the eight composite masks, and 508 one past the eight for colorize. Key
    // 300 belongs to the 3D type, which has no enabled mask.
    const std::pair<int, int> notEnabled[] = {{D::e3D, 300},       {D::e3D, -1}, {D::eComposite, 108},
                                              {D::eColorize, 508}, {6, 600},     {-1, -1}};
    for (const auto &[type, key] : notEnabled) {
        EXPECT_FALSE(D::sIsEnabled(type, key)) << type << "/" << key;
        EXPECT_EQ(D::sGetSubTypeIndex(type, key), -1) << type << "/" << key;
    }

    // Indexed by type number, with 6 as the first number past the known types. Listed counts leave
    // out disabled masks: the standard type has 15 slots less 7, 12 and 14, which makes 12. The 3D
    // type has one slot but lists none.
    const unsigned subTypes[] = {15, 8, 16, 1, 8, 8, 0};
    const unsigned listed[] = {12, 8, 16, 0, 8, 8, 0};
    for (int type = 0; type <= 6; ++type) {
        EXPECT_EQ(D::sGetNumSubTypes(unsigned(type)), subTypes[type]);
        EXPECT_EQ(D(type, -1).GetNumSubTypes(), subTypes[type]);
        EXPECT_EQ(D(type, -1).GetNumListedSubTypes(), listed[type]);
    }
    // A default description has type -1, which must give a count of 0 and not be used as an index
    // into a table.
    EXPECT_EQ(D().GetNumSubTypes(), 0u);
    EXPECT_EQ(D().GetNumListedSubTypes(), 0u);
    EXPECT_EQ(D().iType, -1);
    EXPECT_EQ(D().iSubType, -1);

    // The enabled list is one list over all types: an id is enabled whatever type it is
    // asked with, as long as the type is one of the six.
    EXPECT_TRUE(D::sIsEnabled(D::eColorize, 403));
    // Key 403 is on the enabled list, as the line above shows, so the refusal here comes from the
    // type alone.
    EXPECT_FALSE(D::sIsEnabled(6, 403));

    // A description is valid when it names an existing slot, enabled or not.
    const std::pair<D, bool> validity[] = {{D(-1, -1), false}, {D(0, 15), false}, {D(3, 0), false},
                                           {D(3, -1), false},  {D(1, 99), false}, {D(6, 0), false},
                                           {D(0, 12), true},   {D(0, 7), true},   {D(5, 507), true}};
    // Slots 7 and 12 of type 0 are valid though disabled, so IsValid cannot stand in for
    // IsEnabled. D(1, 99) fails because the composite keys start at 100.
    for (const auto &[description, valid] : validity)
        EXPECT_EQ(description.IsValid(), valid) << description.iType << "/" << description.iSubType;
}

} // namespace mask_param_test
