#include "tools/stencil_file.h"

#include "foundation/Helper/atomic_files.h"
#include "pipeline/guarded_ini.h"

#include <QFile>
#include <QMetaType>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace
{

const QString kStencilFileGroup = QStringLiteral("Stencils");

QString stencilFileSlotGroup(unsigned slot)
{
    return QStringLiteral("Stencil%1").arg(slot);
}

// "true" or "false" as the settings library writes them, or the digits a hand edit may leave.
bool stencilFileReadBool(const QVariant &value, bool *result)
{
    if (value.typeId() == QMetaType::Bool) {
        *result = value.toBool();
        return true;
    }
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        *result = true;
    else if (text == QLatin1String("false") || text == QLatin1String("0"))
        *result = false;
    else
        return false;
    return true;
}

// NaN and infinities are no values a correction can have: such a file is damaged.
bool stencilFileReadFloat(const QVariant &value, float *result)
{
    bool ok = false;
    const float number = value.toFloat(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    *result = number;
    return true;
}

bool stencilFileReadPoint(const QVariant &value, QPointF *result)
{
    if (value.typeId() != QMetaType::QPointF)
        return false;
    const QPointF point = value.toPointF();
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return false;
    *result = point;
    return true;
}

// The keys of one sub-group over the values of stencil; false when one is of the wrong kind.
bool stencilFileReadSlot(const QSettings &settings, SStencil *stencil, QString *problem)
{
    const auto fail = [&](const char *key) {
        if (problem)
            *problem = QStringLiteral("%1/%2").arg(settings.group(), QLatin1String(key));
        return false;
    };
    if (settings.contains(QStringLiteral("bFindBestMatch")) &&
        !stencilFileReadBool(settings.value(QStringLiteral("bFindBestMatch")), &stencil->bFindBestMatch))
        return fail("bFindBestMatch");
    if (settings.contains(QStringLiteral("fRadiusRel")) &&
        !stencilFileReadFloat(settings.value(QStringLiteral("fRadiusRel")), &stencil->fRadiusRel))
        return fail("fRadiusRel");
    if (settings.contains(QStringLiteral("fOpacity")) &&
        !stencilFileReadFloat(settings.value(QStringLiteral("fOpacity")), &stencil->fOpacity))
        return fail("fOpacity");
    if (settings.contains(QStringLiteral("fPntDstPosRel")) &&
        !stencilFileReadPoint(settings.value(QStringLiteral("fPntDstPosRel")), &stencil->fPntDstPosRel))
        return fail("fPntDstPosRel");
    if (settings.contains(QStringLiteral("fPntSrcPosRel")) &&
        !stencilFileReadPoint(settings.value(QStringLiteral("fPntSrcPosRel")), &stencil->fPntSrcPosRel))
        return fail("fPntSrcPosRel");
    // A radius or opacity edited by hand or by another program is held to what the painter
    // gives a correction: the painter would hold the radius there at its next refresh, and
    // the engine cannot copy a disk larger than the picture.
    stencil->fRadiusRel = std::clamp(stencil->fRadiusRel, kStencilMinRadius, kStencilMaxRadius);
    stencil->fOpacity = std::clamp(stencil->fOpacity, 0.0f, 1.0f);
    return true;
}

} // namespace

bool WriteStencilFile(const QString &path, const std::vector<SStencilFileSlot> &stencils, QString *cause)
{
    return Helper::WriteIniFileAtomically(
        path,
        [&](QSettings &settings) {
            settings.setValue(QStringLiteral("VersionMajor"), 1);
            settings.setValue(QStringLiteral("VersionMinor"), 0);
            settings.beginGroup(kStencilFileGroup);
            settings.setValue(QStringLiteral("eMAX_STENCILS"), int(eMAX_STENCILS));
            for (const SStencilFileSlot &slot : stencils) {
                if (slot.uiSlot >= eMAX_STENCILS)
                    continue;
                const SStencil &stencil = slot.sStencil;
                settings.beginGroup(stencilFileSlotGroup(slot.uiSlot));
                settings.setValue(QStringLiteral("m_bInUse"), true);
                settings.setValue(QStringLiteral("bFindBestMatch"), stencil.bFindBestMatch);
                settings.setValue(QStringLiteral("fRadiusRel"), QVariant::fromValue(stencil.fRadiusRel));
                settings.setValue(QStringLiteral("fOpacity"), QVariant::fromValue(stencil.fOpacity));
                settings.setValue(QStringLiteral("fPntDstPosRel"), stencil.fPntDstPosRel);
                settings.setValue(QStringLiteral("fPntSrcPosRel"), stencil.fPntSrcPosRel);
                settings.endGroup();
            }
            settings.endGroup();
        },
        cause);
}

EStencilFileRead ReadStencilFile(const QString &path, std::vector<SStencilFileSlot> *stencils, QString *problem)
{
    stencils->clear();
    if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = file.errorString();
        return EStencilFileRead::Unreadable;
    }
    // Values are decoded by the guarded reader: a count inside a serialised value never
    // makes it allocate more than the file holds.
    QSettings settings(path, GuardedIniFormat());
    if (settings.status() != QSettings::NoError) {
        if (problem)
            *problem = GuardedIniProblem();
        return EStencilFileRead::Damaged;
    }
    bool ok = false;
    const int major = settings.value(QStringLiteral("VersionMajor"), -1).toInt(&ok);
    if (!ok || major != 1)
        return EStencilFileRead::NotForUs;
    settings.beginGroup(kStencilFileGroup);
    const int slotCount = settings.value(QStringLiteral("eMAX_STENCILS"), 0).toInt(&ok);
    if (!ok || slotCount < 1 || slotCount > int(eMAX_STENCILS)) {
        settings.endGroup();
        return EStencilFileRead::NoCorrections;
    }
    // Every slot the program has is looked at, whatever count the file gives, and none
    // beyond: a file never brings more than 500 corrections.
    std::vector<SStencilFileSlot> read;
    for (unsigned slot = 0; slot < eMAX_STENCILS; ++slot) {
        settings.beginGroup(stencilFileSlotGroup(slot));
        bool inUse = false;
        bool good = !settings.contains(QStringLiteral("m_bInUse")) ||
                    stencilFileReadBool(settings.value(QStringLiteral("m_bInUse")), &inUse);
        if (!good && problem)
            *problem = QStringLiteral("%1/m_bInUse").arg(settings.group());
        SStencilFileSlot entry;
        entry.uiSlot = slot;
        if (good && inUse)
            good = stencilFileReadSlot(settings, &entry.sStencil, problem);
        settings.endGroup();
        if (!good) {
            settings.endGroup();
            return EStencilFileRead::Damaged;
        }
        if (inUse)
            read.push_back(entry);
    }
    settings.endGroup();
    *stencils = std::move(read);
    return EStencilFileRead::Loaded;
}
