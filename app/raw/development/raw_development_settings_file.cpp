/*
 * Loads and saves the RAW development window's controls as an ini file, driven by one table that
 * gives each key its kind of value. Reading walks the table and passes each stored value through
 * rawDevHeldValue, which forces it into range. Writing first reads the old file the same way, lays
 * the caller's values over it and writes the merged set to a new file. A control therefore takes
 * part in both directions as soon as it has a table entry.
 */
#include "raw/development/raw_development_settings_file.h"

#include "foundation/Helper/atomic_files.h"
#include "foundation/Helper/user_folder.h"
#include "pipeline/guarded_ini.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr SRawDevKey rawDevBool(const char *key)
{
    return {key, ERawDevValue::Bool, 0};
}
// The count has to be at least 1, as rawDevHeldValue clamps to 0..count - 1 and an upper bound
// below the lower one is undefined for std::clamp.
constexpr SRawDevKey rawDevIndex(const char *key, int count)
{
    return {key, ERawDevValue::Index, count};
}
constexpr SRawDevKey rawDevRelative(const char *key)
{
    return {key, ERawDevValue::Relative, 0};
}

QVariant rawDevHeldValue(const SRawDevKey &key, const QVariant &stored)
{
    switch (key.eType) {
    case ERawDevValue::Bool:
        return stored.toBool();
    // Text that is no number converts to 0 and so picks the first item. With 24 items a stored 99
    // becomes 23 and -5 becomes 0.
    case ERawDevValue::Index:
        // A damaged index would leave a combo without a choice, and its readers index
        // tables with it: the nearest item is taken instead.
        return std::clamp(stored.toInt(), 0, key.iCount - 1);
    case ERawDevValue::Percent: {
        const double percent = stored.toDouble();
        // NaN is tested first because its comparisons are all false, so std::clamp would hand it
        // through unchanged. Text that is no number converts to 0 and ends at 10.
        return std::isnan(percent) ? 10.0 : std::clamp(percent, 10.0, 900.0);
    }
    case ERawDevValue::Relative: {
        // Read as a float, the type the writer stores. A stored 1.7 becomes 1, and NaN becomes 0
        // for the same reason as above.
        const float position = stored.toFloat();
        return std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
    }
    }
    // Reached only with a kind outside the enumeration; a new kind needs its own case, or its
    // values come back invalid.
    return {};
}

} // namespace

// The size stands both here and in the header, and a new key has to raise both. Too many entries
// do not compile, but too few leave entries with a null key name at the end. The number of an
// index key has to follow the item count of its combo box: if it is too small, the last items
// cannot be restored.
const std::array<SRawDevKey, 62> kRawDevelopmentKeys{{
    rawDevBool("Typ1Button"),
    rawDevBool("Typ2Button"),
    rawDevBool("Typ3Button"),
    rawDevBool("Typ4Button"),
    rawDevBool("Typ5Button"),
    rawDevBool("Typ6Button"),
    rawDevBool("Typ7Button"),
    rawDevBool("Typ8Button"),
    rawDevBool("Typ9Button"),
    rawDevBool("m_pColorspaceGroupBox"),
    rawDevIndex("m_pColorspaceComboBox", 24),
    rawDevBool("m_pOrientationCheckBox"),
    rawDevBool("m_pRAWjpgprvlumCheckBox"),
    rawDevBool("m_pRAWOptimizeCheckBox"),
    rawDevBool("m_pRAWNormalizeCheckBox"),
    {"m_pScaleSpinBox", ERawDevValue::Percent, 0},
    rawDevIndex("m_pScaleComboBox", 6),
    rawDevBool("m_pWhiteBalanceGroupBox"),
    rawDevBool("m_pDenoiseGroupBox"),
    rawDevBool("m_pDenoiseQualityButton1"),
    rawDevBool("m_pDenoiseQualityButton2"),
    rawDevBool("m_pDenoiseQualityButton3"),
    rawDevRelative("m_pDenoiseSlider"),
    rawDevBool("m_pDenoiseDarkCheckBox"),
    rawDevBool("m_pDenoiseHotPixelCheckBox"),
    rawDevBool("m_pOptimizeGroupBox"),
    rawDevBool("m_pOptimizeExposureCheckBox"),
    rawDevBool("m_pOptimizeDarkGreyCheckBox"),
    rawDevBool("m_pOptimizeLightsCheckBox"),
    rawDevBool("m_pOptimizeUseSensorDataCheckBox"),
    rawDevBool("m_pAlignmentGroupBox"),
    rawDevBool("m_pAlignmentQualityButton1"),
    rawDevBool("m_pAlignmentQualityButton2"),
    rawDevBool("m_pAlignmentQualityButton3"),
    rawDevBool("m_pAlignmentQualityButton4"),
    rawDevBool("m_pAlignmentQualityButton5"),
    rawDevIndex("m_pAlignmentMTBsizeComboBox", 3),
    rawDevBool("m_pAlignmentAutoCropCheckBox"),
    rawDevIndex("m_pAlignmentReduceArtifactsComboBox", 7),
    rawDevBool("m_pAlignmentDisplacementCheckBox"),
    rawDevBool("m_pAlignmentRotateCheckBox"),
    rawDevBool("m_pAlignmentZoomCheckBox"),
    rawDevBool("m_pAlignmentDetailCheckBox"),
    rawDevBool("m_pAlignmentMicroDetailsCheckBox"),
    rawDevBool("m_pAlignmentAlignGeneticCheckBox"),
    rawDevBool("m_pDeGhostGroupBox"),
    rawDevBool("m_pDeGhostLocalCheckBox"),
    rawDevIndex("m_pDeGhostLocalComboBox", 4),
    rawDevRelative("m_pDeGhostBlendSlider"),
    rawDevRelative("m_pDeGhostSlider"),
    rawDevBool("m_pDeGhostPanoramaCheckBox"),
    rawDevBool("m_pDeGhostGradientButton1"),
    rawDevBool("m_pDeGhostGradientButton2"),
    rawDevBool("m_pDeGhostGradientButton3"),
    rawDevBool("m_pDeGhostGradientButton4"),
    rawDevBool("m_pDeGhostGradientButton5"),
    rawDevBool("m_pDeGhostGradientButton6"),
    rawDevBool("m_pDeGhostGradientButton7"),
    rawDevBool("m_pDeGhostGradientButton8"),
    rawDevRelative("m_pDeGhostGradientSlider"),
    rawDevRelative("m_pDeGhostGradientMinimumSlider"),
    rawDevBool("m_pShowAgainCheckBox"),
}};

QString RawDevelopmentSettingsPath(const QString &name)
{
    return Helper::UserFilePath(name + QStringLiteral(".ini"));
}

QVariantMap ReadRawDevelopmentSettings(const QString &path)
{
    QVariantMap values;
    if (!QFileInfo::exists(path))
        return values;
    // Users edit the file: read without Qt's own value decoding, which allocates whatever
    // a count inside a stored value says.
    const QSettings settings(path, GuardedIniFormat());
    // Walking the table and not the file is what drops unknown keys, and a later write then leaves
    // them out of the new file.
    for (const SRawDevKey &key : kRawDevelopmentKeys) {
        const QString name = QString::fromLatin1(key.pszKey);
        // Absent keys get no entry, so a caller can tell a missing setting from a stored false or
        // 0.
        if (settings.contains(name))
            values.insert(name, rawDevHeldValue(key, settings.value(name)));
    }
    return values;
}

bool WriteRawDevelopmentSettings(const QString &path, const QVariantMap &values, QString *cause)
{
    // Qt's writer would read the old file with its own decoding to merge into it: the keys
    // the old file holds are merged here instead, into a new file that takes the old one's
    // place only when whole, so that a full disk keeps every setting the old file held.
    QVariantMap merged = ReadRawDevelopmentSettings(path);
    // The caller's values win and are taken as they are, while those from the old file were
    // already held to their ranges. If the file has Typ1Button true and m_pScaleComboBox 99, and
    // the map has only Typ1Button false, the new file gets false and 5.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        merged.insert(it.key(), it.value());
    const bool written = Helper::WriteIniFileAtomically(
        path,
        [&](QSettings &settings) {
            // Keys the caller passes that are not in the table are skipped without an error.
            for (const SRawDevKey &key : kRawDevelopmentKeys) {
                const auto found = merged.constFind(QString::fromLatin1(key.pszKey));
                if (found == merged.cend())
                    continue;
                // A caller may pass a slider position as a double; it is narrowed here so that the
                // file gets a float either way.
                if (key.eType == ERawDevValue::Relative)
                    settings.setValue(found.key(), QVariant(found->toFloat()));
                else
                    settings.setValue(found.key(), *found);
            }
        },
        cause, Helper::FileAccess::Private);
    if (!written) {
        // The message names only the path; the reason is left to the caller through cause. The
        // flush makes it appear at once even when the output is buffered.
        std::printf("WriteRawDevelopmentSettings() -> Could not write: %s\n", qPrintable(path));
        std::fflush(stdout);
    }
    return written;
}
