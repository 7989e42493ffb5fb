#pragma once
// The layer-set file of the colour module: a settings file with the version, the number
// of layers and one group "Layer<index>" per layer holding its record. Files come from
// other users and from hand edits, so the reader checks every count and kind before the
// list changes.

#include <QString>

#include <vector>

struct SColorLayerData;
class QSettings;

namespace ColorModule
{

// The most layers a list holds.
constexpr int kColorLayerLimit = 10;

// "Layer%1" with the index; empty for a negative index.
QString ColorLayerGroupName(int index);

// The layer part of a file: "Layer" and the groups of the given records.
void WriteColorLayerSet(QSettings &settings, const std::vector<SColorLayerData> &layers);

enum class EColorLayerSetRead {
    eLoaded,       // `layers` holds the file's records (at most ten)
    eOtherVersion, // not a file of version 1: ignored
    eDamaged,      // unreadable, or a count or value of the wrong kind: refused
};

// The layer part of an open file: at most ten records, each a new record overwritten by
// the keys of its group. A "Layer" count that is not a whole number, or below zero, and a
// group that holds a key of the wrong kind refuse the file.
EColorLayerSetRead ReadColorLayerSet(QSettings &settings, std::vector<SColorLayerData> &layers,
                                     QString *problem = nullptr);
// The whole file at `path` (read through the guarded ini reader); `layers` is only
// written when the result is eLoaded.
EColorLayerSetRead ReadColorLayerSetFile(const QString &path, std::vector<SColorLayerData> &layers,
                                         QString *problem = nullptr);

} // namespace ColorModule
