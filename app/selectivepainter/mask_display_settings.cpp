/*
 * Saves and loads the two values through one shared set of group and key names; the ranges are
 * enforced only on loading, so saving writes what it is given.
 */
#include "selectivepainter/mask_display_settings.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <cmath>

namespace
{

const QString kSePaDisplayGroup = QStringLiteral("MaskDisplayControls");
const QString kSePaDisplayOpacityKey = QStringLiteral("m_fMaskOpacity");
const QString kSePaDisplayColorKey = QStringLiteral("m_iMaskColor");

} // namespace

void SaveSePaMaskDisplaySettings(QSettings &settings, const SSePa_MaskDisplaySettings &values)
{
    settings.beginGroup(kSePaDisplayGroup);
    settings.setValue(kSePaDisplayOpacityKey, values.fMaskOpacity);
    settings.setValue(kSePaDisplayColorKey, values.iMaskColor);
    settings.endGroup();
}

void LoadSePaMaskDisplaySettings(QSettings &settings, SSePa_MaskDisplaySettings &values)
{
    settings.beginGroup(kSePaDisplayGroup);
    bool ok = false;
    // A missing key yields the caller's own value, which then passes through the same clamp.
    const float opacity = settings.value(kSePaDisplayOpacityKey, values.fMaskOpacity).toFloat(&ok);
    // NaN is tested first because its comparisons are all false and std::clamp would return it
    // unchanged.
    if (ok)
        values.fMaskOpacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    const int color = settings.value(kSePaDisplayColorKey, values.iMaskColor).toInt(&ok);
    // A stored 9 becomes 7, and -2 becomes 0.
    if (ok)
        values.iMaskColor = std::clamp(color, 0, 7);
    settings.endGroup();
}
