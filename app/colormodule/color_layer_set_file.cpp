#include "colormodule/color_layer_set_file.h"
#include "colormodule/color_layer_data.h"
#include "pipeline/guarded_ini.h"

#include <QPointF>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace ColorModule
{

QString ColorLayerGroupName(int index)
{
    return index < 0 ? QString() : QStringLiteral("Layer%1").arg(index);
}

void WriteColorLayerSet(QSettings &settings, const std::vector<SColorLayerData> &layers)
{
    settings.setValue(QStringLiteral("Layer"), int(layers.size()));
    for (size_t i = 0; i < layers.size(); ++i) {
        settings.beginGroup(ColorLayerGroupName(int(i)));
        layers[i].Save(settings);
        settings.endGroup();
    }
}

namespace
{

// A stored value that Load could not take as it was meant: a number, flag or point
// written as something else (a list, a colour, a text that is no number).
bool colorLayerSetValueFits(const QString &key, const QVariant &value)
{
    if (key.startsWith(QLatin1String("m_pnt"))) {
        if (value.typeId() == QMetaType::QPointF || value.typeId() == QMetaType::QPoint)
            return true;
        return false;
    }
    if (key.startsWith(QLatin1String("m_b"))) {
        if (value.typeId() == QMetaType::Bool)
            return true;
        const QString text = value.toString().trimmed().toLower();
        bool isNumber = false;
        text.toInt(&isNumber);
        return isNumber || text == QLatin1String("true") || text == QLatin1String("false");
    }
    if (key.startsWith(QLatin1String("m_f"))) {
        bool isNumber = false;
        value.toFloat(&isNumber);
        return isNumber;
    }
    return true; // keys of others stay unread
}

} // namespace

EColorLayerSetRead ReadColorLayerSet(QSettings &settings, std::vector<SColorLayerData> &layers, QString *problem)
{
    const auto refuse = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return EColorLayerSetRead::eDamaged;
    };
    bool isNumber = false;
    const QVariant countValue = settings.value(QStringLiteral("Layer"), 0);
    const qlonglong count = countValue.toLongLong(&isNumber);
    if (!isNumber)
        return refuse(QStringLiteral("the number of layers is no whole number"));
    if (count < 0)
        return refuse(QStringLiteral("the number of layers is negative"));
    // Layers beyond the tenth are skipped.
    const int read = int(std::min<qlonglong>(count, kColorLayerLimit));
    std::vector<SColorLayerData> records(static_cast<size_t>(read));
    for (int i = 0; i < read; ++i) {
        settings.beginGroup(ColorLayerGroupName(i));
        for (const QString &key : settings.childKeys())
            if (!colorLayerSetValueFits(key, settings.value(key))) {
                settings.endGroup();
                return refuse(QStringLiteral("%1/%2 holds a value of the wrong kind").arg(ColorLayerGroupName(i), key));
            }
        records[size_t(i)].Load(settings);
        settings.endGroup();
    }
    layers = std::move(records);
    return EColorLayerSetRead::eLoaded;
}

EColorLayerSetRead ReadColorLayerSetFile(const QString &path, std::vector<SColorLayerData> &layers, QString *problem)
{
    QSettings settings(path, GuardedIniFormat());
    if (settings.status() != QSettings::NoError) {
        // The reader leaves its reason only for a file it parsed: one that could not be
        // opened keeps the reason of an earlier file there.
        const bool parsed = settings.status() == QSettings::FormatError && !GuardedIniProblem().isEmpty();
        if (problem)
            *problem = parsed ? GuardedIniProblem() : QStringLiteral("the file cannot be read");
        return EColorLayerSetRead::eDamaged;
    }
    bool isNumber = false;
    const int major = settings.value(QStringLiteral("VersionMajor"), -1).toInt(&isNumber);
    settings.value(QStringLiteral("VersionMinor"), -1).toInt(); // read, not used
    if (!isNumber || major != 1)
        return EColorLayerSetRead::eOtherVersion;
    return ReadColorLayerSet(settings, layers, problem);
}

} // namespace ColorModule
