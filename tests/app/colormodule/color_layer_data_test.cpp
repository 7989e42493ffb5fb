// The colour layer record: its defaults, the range arithmetic of picked colours, the
// comparison of colour settings and the round trip through a settings file.

#include "colormodule/color_layer_data.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>

namespace color_layer_data_test
{

// Checks the colour layer record by itself, without a list or a widget. A source colour is held as
// a range with a lower end, an upper end and a centre for hue and saturation, and picked colours
// go through the same range arithmetic as explicit offsets. Hue is a circle from 0 up to but not
// including 1 with red at 0, so a lower end may be the larger number. Saving and loading work in
// whatever settings group the caller has opened, and loading holds values to their limits.
TEST(ColorLayerData, NewRecordSelectsRedAndMovesItNowhere)
{
    const SColorLayerData d;
    EXPECT_FALSE(d.m_bActive);
    // Still true while no colour has been picked; the first pick is treated differently from later
    // ones.
    EXPECT_TRUE(d.m_bSrcFirstSet);
    EXPECT_TRUE(d.m_bDstFirstSet);
    EXPECT_FALSE(d.m_bShowModifiedMask);
    EXPECT_FALSE(d.m_bShowSrcBaseCtrls);
    // Picked positions are relative, from 0 to 1, so -1 cannot be mistaken for a point in the
    // image.
    EXPECT_EQ(d.m_pntSrcImagePosRel, QPointF(-1, -1));
    EXPECT_EQ(d.m_pntDstImagePosRel, QPointF(-1, -1));
    EXPECT_FALSE(d.m_bInverted);
    // The range crosses red: 0.05 below 0 wraps to 0.95, which makes it 0.1 wide and not 0.9.
    EXPECT_NEAR(d.m_fSrcHueMin, 0.95f, 1e-6f);
    EXPECT_NEAR(d.m_fSrcHueMax, 0.05f, 1e-6f);
    EXPECT_EQ(d.m_fSrcHue, 0.0f);
    EXPECT_NEAR(d.m_fSrcSatMin, 0.8f, 1e-6f);
    EXPECT_EQ(d.m_fSrcSatMax, 1.0f);
    EXPECT_NEAR(d.m_fSrcSat, 0.9f, 1e-6f);
    EXPECT_EQ(d.m_fSrcVal, 1.0f);
    EXPECT_EQ(d.m_fSrcSoftness, 0.5f);
    EXPECT_EQ(d.m_fDstSatContrast, 0.5f);
    EXPECT_EQ(d.m_fDstValContrast, 0.5f);
    // Destination and reset values follow the source.
    for (float v : {d.m_fSrcHueReset, d.m_fDstHue, d.m_fDstHueReset})
        EXPECT_EQ(v, d.m_fSrcHue);
    for (float v : {d.m_fSrcSatReset, d.m_fDstSat, d.m_fDstSatReset})
        EXPECT_EQ(v, d.m_fSrcSat);
    for (float v : {d.m_fSrcValReset, d.m_fDstVal, d.m_fDstValReset})
        EXPECT_EQ(v, d.m_fSrcVal);
    EXPECT_TRUE(d.ColorsEqual(SColorLayerData()));
}

TEST(ColorLayerData, SourceRangesAroundPickedColours)
{
    // Hue and saturation are the input; the six values after them are the expected range ends and
    // centres.
    struct Case {
        const char *what;
        float hue, saturation;
        float hueMin, hueMax, hueCentre, satMin, satMax, satCentre;
    };
    const Case cases[] = {
        {"middle", 0.5f, 0.5f, 0.45f, 0.55f, 0.5f, 0.3f, 0.7f, 0.5f},
        // The range wraps through red; its centre stays 0.98.
        {"wrapped", 0.98f, 0.5f, 0.93f, 0.03f, 0.98f, 0.3f, 0.7f, 0.5f},
        // A pale colour: the lower end is held at 0.1 and the centre moves up.
        {"pale", 0.2f, 0.05f, 0.15f, 0.25f, 0.2f, 0.1f, 0.25f, 0.175f},
        // A saturated colour: the upper end is held at 1.
        {"saturated", 0.2f, 1.0f, 0.15f, 0.25f, 0.2f, 0.8f, 1.0f, 0.9f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SColorLayerData d;
        // For the wrapped case 0.98 + 0.05 gives 1.03 and wraps to 0.03. A plain mean of 0.93 and
        // 0.03 would be 0.48, on the far side of the circle, so the centre has to be found around
        // the turn.
        d.SetSrcRange(c.hue, c.saturation, 0.7f, -0.05f, 0.05f, -0.2f, 0.2f);
        EXPECT_NEAR(d.m_fSrcHueMin, c.hueMin, 1e-5f);
        EXPECT_NEAR(d.m_fSrcHueMax, c.hueMax, 1e-5f);
        EXPECT_NEAR(d.m_fSrcHue, c.hueCentre, 1e-5f);
        EXPECT_NEAR(d.m_fSrcSatMin, c.satMin, 1e-5f);
        EXPECT_NEAR(d.m_fSrcSatMax, c.satMax, 1e-5f);
        EXPECT_NEAR(d.m_fSrcSat, c.satCentre, 1e-5f);
        EXPECT_NEAR(d.m_fSrcVal, 0.7f, 1e-6f);
        // Widths are measured around the circle too: in the wrapped case 0.03 - 0.98 is -0.95, and
        // one whole turn added gives 0.05.
        EXPECT_NEAR(d.GetSrcHueLowerWidth(), 0.05f, 1e-5f);
        EXPECT_NEAR(d.GetSrcHueUpperWidth(), 0.05f, 1e-5f);
    }

    // A picked colour sets the same range and its position.
    SColorLayerData picked;
    picked.SetSrcColor(QColor::fromHsvF(0.5f, 0.05f, 0.4f), QPointF(0.25, 0.75));
    EXPECT_NEAR(picked.m_fSrcSatMin, 0.1f, 1e-5f);
    // The tolerance is wider than for direct floats because QColor stores its components as 16-bit
    // integers.
    EXPECT_NEAR(picked.m_fSrcSatMax, 0.25f, 1e-4f);
    EXPECT_NEAR(picked.m_fSrcSat, 0.175f, 1e-4f);
    EXPECT_NEAR(picked.m_fSrcVal, 0.4f, 1e-4f);
    EXPECT_EQ(picked.m_pntSrcImagePosRel, QPointF(0.25, 0.75));

    // A grey destination has no hue: it counts as red, and the destination value stays.
    SColorLayerData dst;
    // The grey below has a value near 0.5, so 0.3 would visibly change if the pick wrote it.
    dst.m_fDstVal = 0.3f;
    // QColor reports a hue of -1 for a colour without one, which must not reach the record.
    dst.SetDstColor(QColor(128, 128, 128), QPointF(0.5, 0.5));
    EXPECT_EQ(dst.m_fDstHue, 0.0f);
    EXPECT_EQ(dst.m_fDstSat, 0.0f);
    EXPECT_EQ(dst.m_fDstVal, 0.3f);
    EXPECT_EQ(dst.m_pntDstImagePosRel, QPointF(0.5, 0.5));
}

TEST(ColorLayerData, HueWrapsByWholeTurns)
{
    // A full turn belongs to the start of the circle, so 1.0 becomes 0.0; 2.5 loses two turns, and
    // a NaN falls back to 0.
    const std::pair<float, float> cases[] = {{-0.25f, 0.75f}, {1.0f, 0.0f}, {1.25f, 0.25f},
                                             {2.5f, 0.5f},    {0.3f, 0.3f}, {std::nanf(""), 0.0f}};
    for (const auto &[in, out] : cases)
        EXPECT_NEAR(ColorModule::WrapHue(in), out, 1e-6f) << in;
}

TEST(ColorLayerData, ColourSettingsCompareWithoutFlagsAndPositions)
{
    SColorLayerData a, b;
    b.m_bActive = true;
    b.m_bShowModifiedMask = true;
    b.m_pntSrcImagePosRel = QPointF(0.1, 0.2);
    EXPECT_TRUE(a.ColorsEqual(b));
    // Pointers to members let one loop change a reset value, a destination value and a source
    // value, one at a time on a fresh record, so a difference in any single one must be noticed.
    for (float SColorLayerData::*member :
         {&SColorLayerData::m_fSrcHueReset, &SColorLayerData::m_fDstValContrast, &SColorLayerData::m_fSrcSoftness}) {
        SColorLayerData c;
        c.*member += 0.01f;
        EXPECT_FALSE(a.ColorsEqual(c));
    }
    SColorLayerData inverted;
    // Inversion alters which colours are selected, so unlike the active flag it counts as a colour
    // setting.
    inverted.m_bInverted = true;
    EXPECT_FALSE(a.ColorsEqual(inverted));
}

TEST(ColorLayerData, SaveAndLoadRoundTripAndHoldLoadedValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layers.cml"));
    SColorLayerData saved;
    saved.m_bActive = true;
    saved.m_bSrcFirstSet = false;
    saved.m_bInverted = true;
    saved.m_pntDstImagePosRel = QPointF(0.125, 0.5);
    // Uneven offsets give a hue range of 0.23 to 0.40 and saturation 0.4 to 0.9, so mixed-up ends
    // would show after loading.
    saved.SetSrcRange(0.33f, 0.6f, 0.45f, -0.1f, 0.07f, -0.2f, 0.3f);
    saved.m_fDstHue = 0.123456789f;
    saved.m_fDstValContrast = 0.7f;
    {
        // The inner scope matters: QSettings writes its pending values when destroyed, and the
        // file is read as raw text right after.
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Layer0"));
        saved.Save(settings);
        settings.endGroup();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Positions in the serialised variant notation, flags as plain words; floats as the
    // single-precision value (0.123456789 as a float), not the double of the same text.
    EXPECT_TRUE(text.contains(QStringLiteral("m_fDstHue=0.12345679104328156\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("m_pntSrcImagePosRel=@Variant(")));
    EXPECT_TRUE(text.contains(QStringLiteral("m_bActive=true")));

    SColorLayerData loaded;
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Layer0"));
        loaded.Load(settings);
    }
    EXPECT_TRUE(loaded.ColorsEqual(saved));
    EXPECT_EQ(loaded.m_bActive, true);
    EXPECT_EQ(loaded.m_bSrcFirstSet, false);
    EXPECT_EQ(loaded.m_pntDstImagePosRel, QPointF(0.125, 0.5));
    EXPECT_EQ(loaded.m_pntSrcImagePosRel, QPointF(-1, -1));

    // Missing keys keep the record's values; values out of range are held to it.
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Layer1"));
        settings.setValue(QStringLiteral("m_fSrcSatMin"), QVariant::fromValue(-3.0f));
        settings.setValue(QStringLiteral("m_fDstHue"), QVariant::fromValue(std::nanf("")));
        // An INI file keeps no types, so a number given as text has to be read as a number and
        // then held to 1.
        settings.setValue(QStringLiteral("m_fSrcSoftness"), QStringLiteral("7"));
    }
    SColorLayerData partial;
    // Set away from the default of false, so that a load which reset absent keys would be caught.
    partial.m_bActive = true;
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Layer1"));
        partial.Load(settings);
    }
    EXPECT_TRUE(partial.m_bActive);
    EXPECT_NEAR(partial.m_fSrcSatMin, 0.1f, 1e-6f);
    EXPECT_EQ(partial.m_fDstHue, 0.0f);
    EXPECT_EQ(partial.m_fSrcSoftness, 1.0f);
    EXPECT_EQ(partial.m_fSrcHueMin, SColorLayerData().m_fSrcHueMin);
}

} // namespace color_layer_data_test
