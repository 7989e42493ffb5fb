/*
 * Fills, compares, stores and reads back the colour settings of one layer. The source centre is
 * derived: SetSrcRange and Load first bring the range ends into bounds and then call
 * UpdateSrcCenter, which overwrites the source hue and saturation with the middle of their ranges.
 * Code that moves a range end directly has to call UpdateSrcCenter itself. Hues are circular and
 * go through WrapHue, while the other colour values are cut off at the ends of their range. One
 * table of keys and member pointers drives both Save and Load for the floats, so the two stay in
 * step.
 */
#include "colormodule/color_layer_data.h"

#include <QColor>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// A value held to lo..hi, a NaN to lo.
float colorLayerHeld(float x, float lo, float hi)
{
    // The first test is false for a NaN, which is how it ends at lo; std::clamp would pass it
    // through.
    return x >= lo ? (x <= hi ? x : hi) : lo;
}

float colorLayerUnit(float x)
{
    return colorLayerHeld(x, 0.0f, 1.0f);
}

// Lower limit for both ends of the source saturation range, used when a range is set and again
// when it is loaded.
constexpr float kColorLayerSatFloor = 0.1f;

} // namespace

namespace ColorModule
{

float WrapHue(float hue)
{
    // Adds or removes whole turns: -0.05 gains ceil(0.05) = 1 and becomes 0.95, while 1.05 gains
    // floor(-0.05) = -1 and becomes 0.05. A NaN fails all three tests and is turned into 0 by the
    // final hold.
    if (hue < 0.0f)
        hue += std::ceil(-hue);
    else if (hue > 1.0f)
        hue += std::floor(1.0f - hue);
    else if (hue == 1.0f)
        hue = 0.0f;
    return colorLayerUnit(hue);
}

} // namespace ColorModule

void SColorLayerData::Init()
{
    m_bActive = false;
    m_bSrcFirstSet = true;
    m_bDstFirstSet = true;
    m_bShowModifiedMask = false;
    m_bShowSrcBaseCtrls = false;
    m_pntSrcImagePosRel = QPointF(-1.0, -1.0);
    m_pntDstImagePosRel = QPointF(-1.0, -1.0);
    m_bInverted = false;
    m_fSrcHue = m_fSrcHueMin = m_fSrcHueMax = m_fSrcHueReset = 0.0f;
    m_fSrcSat = m_fSrcSatMin = m_fSrcSatMax = m_fSrcSatReset = 0.0f;
    m_fSrcVal = m_fSrcValReset = 0.0f;
    m_fDstHue = m_fDstHueReset = m_fDstSat = m_fDstSatReset = m_fDstVal = m_fDstValReset = 0.0f;
    m_fSrcSoftness = 0.5f;
    m_fDstSatContrast = 0.5f;
    m_fDstValContrast = 0.5f;
    // Red gives a hue range of 0.95 to 0.05 through zero and a saturation range of 0.8 to 1, so
    // the centres become hue 0 and saturation 0.9. The reset and destination values are copied
    // afterwards because they take these centres, not the colour passed in.
    SetSrcColor(QColor(255, 0, 0), QPointF(-1.0, -1.0));
    m_fSrcHueReset = m_fDstHue = m_fDstHueReset = colorLayerUnit(m_fSrcHue);
    m_fSrcSatReset = m_fDstSat = m_fDstSatReset = colorLayerUnit(m_fSrcSat);
    m_fSrcValReset = m_fDstVal = m_fDstValReset = colorLayerUnit(m_fSrcVal);
}

void SColorLayerData::SetSrcRange(float hue, float saturation, float value, float hueMinOffset, float hueMaxOffset,
                                  float satMinOffset, float satMaxOffset)
{
    // Held before the offsets are added, so the hue of -1 that Qt reports for a grey becomes 0 and
    // the range is built around red.
    m_fSrcHue = colorLayerUnit(hue);
    m_fSrcSat = colorLayerUnit(saturation);
    m_fSrcVal = colorLayerUnit(value);
    m_fSrcHueMin = ColorModule::WrapHue(m_fSrcHue + hueMinOffset);
    m_fSrcHueMax = ColorModule::WrapHue(m_fSrcHue + hueMaxOffset);
    // Cutting off one end shifts the centre: saturation 0 with offsets of -0.2 and 0.2 gives 0.1
    // to 0.2 and a centre of 0.15.
    m_fSrcSatMin = colorLayerHeld(m_fSrcSat + satMinOffset, kColorLayerSatFloor, 1.0f);
    m_fSrcSatMax = colorLayerHeld(m_fSrcSat + satMaxOffset, kColorLayerSatFloor, 1.0f);
    UpdateSrcCenter();
}

void SColorLayerData::SetSrcColor(const QColor &color, const QPointF &posRel)
{
    // The range reaches a twentieth of a turn to each side in hue and 0.2 in saturation.
    SetSrcRange(float(color.hsvHueF()), float(color.hsvSaturationF()), float(color.valueF()), -0.05f, 0.05f, -0.2f,
                0.2f);
    m_pntSrcImagePosRel = posRel;
}

void SColorLayerData::SetDstColor(const QColor &color, const QPointF &posRel)
{
    // A grey colour has no hue (-1): it counts as red.
    m_fDstHue = colorLayerUnit(float(color.hsvHueF()));
    m_fDstSat = colorLayerUnit(float(color.hsvSaturationF()));
    m_pntDstImagePosRel = posRel;
}

void SColorLayerData::UpdateSrcCenter()
{
    // A minimum above the maximum means the range passes through red, so the maximum is counted
    // one turn higher: 0.9 to 0.2 gives (0.2 + 1 + 0.9) / 2 = 1.05, wrapped to 0.05. A plain
    // average would give 0.55, on the opposite side of the circle.
    if (m_fSrcHueMin <= m_fSrcHueMax)
        m_fSrcHue = (m_fSrcHueMin + m_fSrcHueMax) * 0.5f;
    else
        m_fSrcHue = ColorModule::WrapHue((m_fSrcHueMax + 1.0f + m_fSrcHueMin) * 0.5f);
    m_fSrcSat = (m_fSrcSatMin + m_fSrcSatMax) * 0.5f;
}

float SColorLayerData::GetSrcHueLowerWidth() const
{
    // Distance from the minimum up to the centre; with a minimum of 0.9 and a centre of 0.05 the
    // difference of -0.85 gains a turn and becomes 0.15.
    float d = m_fSrcHue - m_fSrcHueMin;
    if (m_fSrcHue < m_fSrcHueMin)
        d += 1.0f;
    return ColorModule::WrapHue(d);
}

float SColorLayerData::GetSrcHueUpperWidth() const
{
    // The same going up from the centre: centre 0.95 and maximum 0.05 give -0.9 + 1 = 0.1.
    float d = m_fSrcHueMax - m_fSrcHue;
    if (m_fSrcHueMax < m_fSrcHue)
        d += 1.0f;
    return ColorModule::WrapHue(d);
}

bool SColorLayerData::ColorsEqual(const SColorLayerData &o) const
{
    // Floats are compared exactly. The active, first-set and display flags and the picked
    // positions are left out, so layers differing just in those count as equal. A new colour
    // member has to be added here as well as to the key table.
    return m_bInverted == o.m_bInverted && m_fSrcHue == o.m_fSrcHue && m_fSrcHueMin == o.m_fSrcHueMin &&
           m_fSrcHueMax == o.m_fSrcHueMax && m_fSrcHueReset == o.m_fSrcHueReset && m_fSrcSat == o.m_fSrcSat &&
           m_fSrcSatMin == o.m_fSrcSatMin && m_fSrcSatMax == o.m_fSrcSatMax && m_fSrcSatReset == o.m_fSrcSatReset &&
           m_fSrcVal == o.m_fSrcVal && m_fSrcValReset == o.m_fSrcValReset && m_fSrcSoftness == o.m_fSrcSoftness &&
           m_fDstHue == o.m_fDstHue && m_fDstHueReset == o.m_fDstHueReset && m_fDstSat == o.m_fDstSat &&
           m_fDstSatReset == o.m_fDstSatReset && m_fDstVal == o.m_fDstVal && m_fDstValReset == o.m_fDstValReset &&
           m_fDstSatContrast == o.m_fDstSatContrast && m_fDstValContrast == o.m_fDstValContrast;
}

namespace
{

// Every float member with its key and range, in member order after the positions.
struct ColorLayerFloatKey {
    const char *key;
    float SColorLayerData::*member;
    // Low end for Load; the high end is 1 for every entry.
    float lo;
};

// clang-format off
constexpr ColorLayerFloatKey kColorLayerFloatKeys[] = {
    {"m_fSrcHue", &SColorLayerData::m_fSrcHue, 0.0f},
    {"m_fSrcHueMin", &SColorLayerData::m_fSrcHueMin, 0.0f},
    {"m_fSrcHueMax", &SColorLayerData::m_fSrcHueMax, 0.0f},
    {"m_fSrcHueReset", &SColorLayerData::m_fSrcHueReset, 0.0f},
    {"m_fSrcSat", &SColorLayerData::m_fSrcSat, 0.0f},
    {"m_fSrcSatMin", &SColorLayerData::m_fSrcSatMin, kColorLayerSatFloor},
    {"m_fSrcSatMax", &SColorLayerData::m_fSrcSatMax, kColorLayerSatFloor},
    {"m_fSrcSatReset", &SColorLayerData::m_fSrcSatReset, 0.0f},
    {"m_fSrcVal", &SColorLayerData::m_fSrcVal, 0.0f},
    {"m_fSrcValReset", &SColorLayerData::m_fSrcValReset, 0.0f},
    {"m_fSrcSoftness", &SColorLayerData::m_fSrcSoftness, 0.0f},
    {"m_fDstHue", &SColorLayerData::m_fDstHue, 0.0f},
    {"m_fDstHueReset", &SColorLayerData::m_fDstHueReset, 0.0f},
    {"m_fDstSat", &SColorLayerData::m_fDstSat, 0.0f},
    {"m_fDstSatReset", &SColorLayerData::m_fDstSatReset, 0.0f},
    {"m_fDstVal", &SColorLayerData::m_fDstVal, 0.0f},
    {"m_fDstValReset", &SColorLayerData::m_fDstValReset, 0.0f},
    {"m_fDstSatContrast", &SColorLayerData::m_fDstSatContrast, 0.0f},
    {"m_fDstValContrast", &SColorLayerData::m_fDstValContrast, 0.0f},
};
// clang-format on

} // namespace

void SColorLayerData::Save(QSettings &settings) const
{
    // These names, like those in the table, are the stored format: after a rename, Load would no
    // longer find the values in existing settings.
    settings.setValue(QStringLiteral("m_bActive"), m_bActive);
    settings.setValue(QStringLiteral("m_bSrcFirstSet"), m_bSrcFirstSet);
    settings.setValue(QStringLiteral("m_bDstFirstSet"), m_bDstFirstSet);
    settings.setValue(QStringLiteral("m_bShowModifiedMask"), m_bShowModifiedMask);
    settings.setValue(QStringLiteral("m_bShowSrcBaseCtrls"), m_bShowSrcBaseCtrls);
    settings.setValue(QStringLiteral("m_pntSrcImagePosRel"), m_pntSrcImagePosRel);
    settings.setValue(QStringLiteral("m_pntDstImagePosRel"), m_pntDstImagePosRel);
    settings.setValue(QStringLiteral("m_bInverted"), m_bInverted);
    // Single-precision variants, not doubles.
    for (const ColorLayerFloatKey &k : kColorLayerFloatKeys)
        settings.setValue(QLatin1String(k.key), QVariant::fromValue(this->*k.member));
}

void SColorLayerData::Load(QSettings &settings)
{
    const auto readBool = [&](const char *key, bool &member) {
        // The current value serves as the default, so a missing key leaves the member as it was.
        member = settings.value(QLatin1String(key), member).toBool();
    };
    readBool("m_bActive", m_bActive);
    readBool("m_bSrcFirstSet", m_bSrcFirstSet);
    readBool("m_bDstFirstSet", m_bDstFirstSet);
    readBool("m_bShowModifiedMask", m_bShowModifiedMask);
    readBool("m_bShowSrcBaseCtrls", m_bShowSrcBaseCtrls);
    m_pntSrcImagePosRel = settings.value(QStringLiteral("m_pntSrcImagePosRel"), m_pntSrcImagePosRel).toPointF();
    m_pntDstImagePosRel = settings.value(QStringLiteral("m_pntDstImagePosRel"), m_pntDstImagePosRel).toPointF();
    readBool("m_bInverted", m_bInverted);
    // A file may carry anything: every value is held to its range (a NaN to the low end),
    // the saturation range is put in order and the centres follow the ranges again, so the
    // layer's invariants hold whatever was read. A record the program wrote reads back as
    // it was.
    for (const ColorLayerFloatKey &k : kColorLayerFloatKeys)
        this->*k.member = colorLayerHeld(settings.value(QLatin1String(k.key), this->*k.member).toFloat(), k.lo, 1.0f);
    // The ends can also cross when one key is missing and the other is read. Hue ends are not
    // swapped, since a minimum above the maximum is a valid range through red.
    if (m_fSrcSatMin > m_fSrcSatMax)
        std::swap(m_fSrcSatMin, m_fSrcSatMax);
    UpdateSrcCenter();
}
