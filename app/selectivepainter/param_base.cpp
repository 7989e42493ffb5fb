#include "selectivepainter/param_base.h"

#include <QSettings>

#include <cmath>

float SePa_Unit(float value)
{
    if (std::isnan(value) || value < 0.0f)
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

bool SePa_ReadBool(QSettings &settings, const QString &key, bool current)
{
    const QVariant stored = settings.value(key);
    return stored.isValid() ? stored.toBool() : current;
}

int SePa_ReadInt(QSettings &settings, const QString &key, int current)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return current;
    bool ok = false;
    const int value = stored.toInt(&ok);
    return ok ? value : current;
}

float SePa_ReadRel(QSettings &settings, const QString &key, float current)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return current;
    bool ok = false;
    const float value = stored.toFloat(&ok);
    return ok ? SePa_Unit(value) : current;
}

QString SSePa_ParamBase::sGroupPrefix(int type)
{
    if (type >= 1 && type <= 6)
        return QStringLiteral("Type");
    if (type >= 7 && type <= 12)
        return QStringLiteral("PaintParam");
    if (type >= 13 && type <= 18)
        return QStringLiteral("Mask");
    if (type == 19)
        return QStringLiteral("Image");
    return {};
}

QString SSePa_ParamBase::sSubTypeName(int type)
{
    if (type == 19)
        return QStringLiteral("Composite");
    if (type < 1 || type > 18)
        return {};
    switch ((type - 1) % 6) {
    case 0:
        return QStringLiteral("Standard");
    case 1:
        return QStringLiteral("Composite");
    case 2:
        return QStringLiteral("Texture");
    case 3:
        return QStringLiteral("3D");
    case 4:
        return QStringLiteral("Colorfilter");
    default:
        return QStringLiteral("Colorize");
    }
}

QString SSePa_ParamBase::sGroupName(int type, int index)
{
    const QString prefix = sGroupPrefix(type);
    const QString subType = sSubTypeName(type);
    if (prefix.isEmpty() || subType.isEmpty())
        return {};
    if (index == -1)
        return QStringLiteral("%1_%2").arg(prefix, subType);
    return QStringLiteral("%1_%2_%3").arg(prefix, subType).arg(index, 2, 10, QLatin1Char('0'));
}

QString SSePa_ParamBase::GroupName(int type) const
{
    return sGroupName(type == 0 ? iType : type, iIndex);
}

bool SSePa_ParamBase::BeginGroup(QSettings &settings, int type) const
{
    const QString name = GroupName(type);
    if (name.isEmpty())
        return false;
    settings.beginGroup(name);
    return true;
}
