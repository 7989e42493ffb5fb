#pragma once
// One entry of a group's preset list in the RAW adjustment module.
//
// Every value group but "Allgemein" offers a fixed list of presets: named value blocks of
// which only the values of that group are ever read. A list may hold separator entries,
// which count as positions but carry no values. The lists are registered once, when the
// group panel is built (CRawModuleGroupData::SetUpPresets), and only read after.

#include "model/raw_module_data.h"

#include <QString>

struct SRawModuleGroupPreset {
    // A reset block ("Unnamed", not a separator).
    SRawModuleGroupPreset() = default;
    // Takes a copy of the whole block, value part and header.
    explicit SRawModuleGroupPreset(const SRawModuleData &data) : Data(data) {}

    static SRawModuleGroupPreset Separator()
    {
        SRawModuleGroupPreset entry;
        entry.bSeparator = true;
        return entry;
    }

    SRawModuleData Data;
    QString strPresetName = QStringLiteral("Unnamed"); // shown in the preset box, translated
    bool bSeparator = false;                           // a separator line of the box, not a preset
};
