/*
 * Converts relative brush values into the absolute settings the painter uses, and stores or reads
 * those values in project groups and brush settings files. A parameter keeps its values apart from
 * its ranges: loading and editing change only the values, while AdaptToImage and Reset set the
 * ranges. GetSettings joins the two on each call, so a stored brush follows the image size without
 * being rewritten. Both ways of saving refuse a parameter until AdaptToImage has run; loading has
 * no such condition.
 */
#include "selectivepainter/paint_param.h"
#include "pipeline/guarded_ini.h"

#include "foundation/Helper/atomic_files.h"
#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/maths_and_geometry.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <cmath>
#include <cstdio>

namespace
{

// Both the relative value and the result are clamped, so rounding in the multiplication cannot
// push a setting past its range. With the default range 0..1 the relative value comes out
// unchanged.
float paintParamAbsolute(const SSePa_PaintRange &range, float rel)
{
    const float value = range.fMin + (range.fMax - range.fMin) * SePa_Unit(rel);
    return Helper::BoundedClamp(value, range.fMin, range.fMax);
}

// Shared by saving and loading; the two must name the same group or saved files are refused on
// reading.
const QString kPaintParamUserGroup = QStringLiteral("PaintParam_User");

} // namespace

// Writes into whatever group is open; the caller opens and closes it. The key strings are the file
// format, so a renamed key makes Load fall back to the current value for older files.
void SSePa_PaintValues::Save(QSettings &settings) const
{
    settings.setValue(QStringLiteral("m_bRayCastEnabled"), m_bRayCastEnabled);
    settings.setValue(QStringLiteral("m_iPickMode"), m_iPickMode);
    settings.setValue(QStringLiteral("m_fBrushSizeRel"), m_fBrushSizeRel);
    settings.setValue(QStringLiteral("m_fOpacityRel"), m_fOpacityRel);
    settings.setValue(QStringLiteral("m_fEdgeDetectRel"), m_fEdgeDetectRel);
    settings.setValue(QStringLiteral("m_fSoftnessRel"), m_fSoftnessRel);
    settings.setValue(QStringLiteral("m_fToleranceRel"), m_fToleranceRel);
}

void SSePa_PaintValues::Load(QSettings &settings, const SSePa_Version &version)
{
    m_bRayCastEnabled = SePa_ReadBool(settings, QStringLiteral("m_bRayCastEnabled"), m_bRayCastEnabled);
    // Read into a local first so an out-of-range number never reaches m_iPickMode: a stored 5
    // leaves the mode as it was. The version 2.0 flag is looked at last because it overrides this
    // value.
    const int pickMode = SePa_ReadInt(settings, QStringLiteral("m_iPickMode"), m_iPickMode);
    if (pickMode >= 1 && pickMode <= 3)
        m_iPickMode = pickMode;
    m_fBrushSizeRel = SePa_ReadRel(settings, QStringLiteral("m_fBrushSizeRel"), m_fBrushSizeRel);
    m_fOpacityRel = SePa_ReadRel(settings, QStringLiteral("m_fOpacityRel"), m_fOpacityRel);
    m_fEdgeDetectRel = SePa_ReadRel(settings, QStringLiteral("m_fEdgeDetectRel"), m_fEdgeDetectRel);
    m_fSoftnessRel = SePa_ReadRel(settings, QStringLiteral("m_fSoftnessRel"), m_fSoftnessRel);
    m_fToleranceRel = SePa_ReadRel(settings, QStringLiteral("m_fToleranceRel"), m_fToleranceRel);
    // Files of version 2.0 kept the luminance pick as a flag of its own.
    if (version.iMajor == 2 && version.iMinor == 0 &&
        SePa_ReadBool(settings, QStringLiteral("m_bPickLuminanceEnabled"), false))
        m_iPickMode = 2;
}

SSePa_PaintValues SSePa_PaintValues::sDefaults(int type, int index)
{
    // Starts from the member initialisers, and each branch replaces only the fields that differ;
    // the red-eye slot, for instance, keeps softness and tolerance at 0.5.
    SSePa_PaintValues values;
    if (type == 7 && index == 12) { // the red-eye effect slot
        values.m_fBrushSizeRel = 0.14151515f;
        values.m_fOpacityRel = 0.75f;
        values.m_fEdgeDetectRel = 0.0f;
    } else if (type == 7 && index == 13) { // the beauty effect slot
        values.m_fBrushSizeRel = 0.74757576f;
        values.m_fEdgeDetectRel = 0.65f;
        values.m_fSoftnessRel = 1.0f;
    } else if (type == 8) {
        values.m_fBrushSizeRel = 1.0f;
        values.m_fOpacityRel = 1.0f;
        values.m_fSoftnessRel = 0.75f;
    }
    return values;
}

CSePa_PaintParam::CSePa_PaintParam(int type, int index, const SSePa_PaintValues &defaults)
    : SSePa_ParamBase(type, index), m_Values(defaults), m_Defaults(defaults)
{
}

// Leaves the values alone. Minimum and maximum both become 2, so until the next adaptation every
// relative brush size yields a diameter of 2.
void CSePa_PaintParam::ResetRanges()
{
    m_bAdapted = false;
    m_iBrushSizeMin = kMinBrushSize;
    m_iBrushSizeMax = kMinBrushSize;
    m_Opacity = {};
    m_EdgeDetect = {};
    m_Softness = {};
    m_Tolerance = {};
}

void CSePa_PaintParam::Reset()
{
    ResetRanges();
    m_Values = m_Defaults;
}

void CSePa_PaintParam::AdaptToImage(float factor)
{
    // Must come first, since it clears the adapted flag and the maximum that are set below.
    ResetRanges();
    // The factor is held to 0..1 before scaling, so no factor can overflow the rounding.
    const int maximum = Helper::Round(float(kMaxBrushSize) * SePa_Unit(factor));
    // A factor of 0.5 gives 707. A factor of 0 rounds to 0 and is raised to 2, so the maximum
    // cannot fall below the minimum.
    m_iBrushSizeMax = Helper::BoundedClamp(maximum, kMinBrushSize, kMaxBrushSize);
    m_bAdapted = true;
}

void CSePa_PaintParam::SetBrushSizeRel(float value)
{
    // Logs the value as passed in, before it is held to 0..1.
    std::printf("CSePa_PaintParam::SetBrushSizeRel() -> %s\n", qPrintable(QString::number(value)));
    std::fflush(stdout);
    m_Values.m_fBrushSizeRel = SePa_Unit(value);
}

// Computes everything afresh from values and ranges and keeps nothing, so callers need to ask
// again after an edit or a new adaptation.
SSePa_PaintSettings CSePa_PaintParam::GetSettings() const
{
    SSePa_PaintSettings settings;
    settings.iPickMode = m_Values.m_iPickMode;
    settings.iBrushType = m_Values.m_bRayCastEnabled ? 1 : 2;
    settings.iBrushSize =
        Helper::Interpolate(m_iBrushSizeMin, m_iBrushSizeMax, SePa_Unit(m_Values.m_fBrushSizeRel));
    // Measured against the fixed 1414, not this parameter's own maximum, so a diameter means the
    // same fraction on every image. On a range of 2..707 a relative size of 1 gives 707 pixels and
    // a fraction of 0.5.
    settings.fSizeFraction = SePa_Unit(float(settings.iBrushSize) / float(kMaxBrushSize));
    settings.fOpacity = paintParamAbsolute(m_Opacity, m_Values.m_fOpacityRel);
    settings.fEdgeDetect = paintParamAbsolute(m_EdgeDetect, m_Values.m_fEdgeDetectRel);
    settings.fSoftness = paintParamAbsolute(m_Softness, m_Values.m_fSoftnessRel);
    settings.fTolerance = paintParamAbsolute(m_Tolerance, m_Values.m_fToleranceRel);
    return settings;
}

bool CSePa_PaintParam::SaveData(QSettings &settings) const
{
    // The adapted test comes first, so an unadapted parameter returns without opening a group that
    // nobody would close.
    if (!m_bAdapted || !BeginGroup(settings))
        return false;
    m_Values.Save(settings);
    settings.endGroup();
    return true;
}

// Needs no adaptation: the values are relative and the ranges stay untouched, so loading may come
// before or after AdaptToImage.
void CSePa_PaintParam::LoadData(QSettings &settings, const SSePa_Version &version)
{
    if (!BeginGroup(settings))
        return;
    m_Values.Load(settings, version);
    settings.endGroup();
}

std::vector<CSePa_PaintParam> CSePa_PaintParam::sCreateParamSet()
{
    // Type codes with their slot counts: Standard, Composite, Texture, 3D, Colorfilter, Colorize.
    static constexpr int kPaintParamSlots[6] = {15, 8, 16, 1, 8, 8};
    // The index t stands for type code 7 + t, so the slot table must stay in the order of the
    // codes 7..12. It yields 56 mask parameters, and the spare one makes 57.
    std::vector<CSePa_PaintParam> params;
    for (int t = 0; t < 6; ++t)
        for (int slot = 0; slot < kPaintParamSlots[t]; ++slot)
            params.emplace_back(7 + t, slot, SSePa_PaintValues::sDefaults(7 + t, slot));
    params.emplace_back(0, -1, SSePa_PaintValues::sDefaults(0, -1));
    return params;
}

bool SaveSePaBrushSettings(const QString &path, const CSePa_PaintParam &param, QString *cause)
{
    // Returns before the writer runs, so *cause is left untouched in this case.
    if (!param.IsAdapted())
        return false;
    // A file chosen again is replaced, not merged with what it held, and only by a whole one.
    return Helper::WriteIniFileAtomically(
        path,
        [&](QSettings &settings) {
            // The reader accepts only major version 2, and minor version 1 keeps Load from looking
            // for the separate luminance flag of 2.0.
            settings.setValue(QStringLiteral("VersionMajor"), 2);
            settings.setValue(QStringLiteral("VersionMinor"), 1);
            settings.beginGroup(kPaintParamUserGroup);
            param.Values().Save(settings);
            settings.endGroup();
        },
        cause);
}

bool LoadSePaBrushSettings(const QString &path, CSePa_PaintParam &param)
{
    // Every check stands ahead of the one call that changes param, which is what leaves its values
    // intact on failure.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    QSettings settings(path, GuardedIniFormat()); // a file from elsewhere: no unbounded decoding
    if (settings.status() != QSettings::NoError)
        return false;
    // A missing version reads as -1 and is refused by the major version test. The minor version is
    // only passed on to Load.
    const SSePa_Version version{SePa_ReadInt(settings, QStringLiteral("VersionMajor"), -1),
                                SePa_ReadInt(settings, QStringLiteral("VersionMinor"), -1)};
    if (version.iMajor != 2 || !settings.childGroups().contains(kPaintParamUserGroup))
        return false;
    settings.beginGroup(kPaintParamUserGroup);
    param.Values().Load(settings, version);
    settings.endGroup();
    return true;
}
