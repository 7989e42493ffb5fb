/*
 * Holds the fixed row layouts of the adjustment groups and the process-wide id sets that tell what
 * the module offers. The CRawModuleGroupData constructor fills the layouts once through
 * SetUpLayout and AddItem and then reports each group with rows as available; the controls panel
 * later reads the rows back by group and position. The sets are plain globals, and the Add
 * functions all go through one helper that keeps the insertion order and drops repeats. Nothing
 * here removes an id, so whoever refills the active sets has to empty them first.
 */
#include "raw/raw_module_content.h"

#include "raw/raw_module.h"
#include "raw/raw_module_values.h"

#include <cstdio>
#include <initializer_list>

QList<int> g_vecAvailableItems;
QList<int> g_vecActiveItems;
QList<int> g_vecAvailableFloatValues;
QList<int> g_vecActiveFloatValues;
QList<int> g_vecAvailableBoolValues;
QList<int> g_vecActiveBoolValues;
QList<int> g_vecAvailableGroups;
QList<int> g_vecActiveGroups;

namespace
{

// Adding 8 to {7, 8} changes nothing, adding 9 gives {7, 8, 9}. The order of first insertion
// survives, which a sorted or hashed set would lose.
void rawContentAddOnce(QList<int> &set, int id)
{
    // Newly added ids are the likeliest repeats, so the search runs from the end.
    for (qsizetype i = set.size() - 1; i >= 0; --i)
        if (set[i] == id)
            return;
    set.append(id);
}

constexpr int kRawContentPresetIds = 32;

} // namespace

// ---- Group data -----------------------------------------------------------------------

CRawModuleGroupData::CRawModuleGroupData(CRawModule *owner) : QObject(owner), m_pOwner(owner)
{
    // Each identifier equals its index in the list. The state entries start right behind at 32
    // (ePRESET_DEFAULTS), so a larger count would run into them.
    for (int id = 0; id < kRawContentPresetIds; ++id)
        m_PresetIds.append(id);
    // One empty list per group has to exist before SetUpLayout runs, because AddItem checks only
    // the group id and then indexes m_Layouts directly.
    for (int group = 0; group < eGRP_COUNT; ++group)
        m_Layouts.append(QList<SRawModuleLayoutItem>());
    SetUpLayout();
    // Comes after SetUpLayout, since a group counts as available only when it has received at
    // least one row.
    for (int group = 0; group < eGRP_COUNT; ++group)
        if (!m_Layouts[group].isEmpty())
            AddAvailableGroup(group);
}

CRawModuleGroupData::~CRawModuleGroupData()
{
    std::printf("CRawModuleGroupData::~CRawModuleGroupData\n");
    std::fflush(stdout);
}

void CRawModuleGroupData::AddItem(int group, const SRawModuleLayoutItem &item)
{
    if (group < 0 || group >= eGRP_COUNT)
        return;
    m_Layouts[group].append(item);
}

int CRawModuleGroupData::GetLayoutCount(int group) const
{
    if (group < 0 || group >= eGRP_COUNT)
        return 0;
    return int(m_Layouts[group].size());
}

SRawModuleLayoutItem CRawModuleGroupData::GetLayoutItem(int group, int position) const
{
    // GetLayoutCount returns 0 for a group out of range, so this one test also keeps a bad group
    // id from reaching m_Layouts.
    if (position < 0 || position >= GetLayoutCount(group))
        return SRawModuleLayoutItem();
    return m_Layouts[group][position];
}

QString CRawModuleGroupData::GetGroupName(int group)
{
    // The name is translated anew at each call, while the headlines in SetUpLayout are translated
    // once, when the layout is built.
    switch (group) {
    case eGRP_WHITEBALANCE:
        return tr("Weißabgleich");
    case eGRP_DENOISE:
        return tr("Entrauschen / Schärfen");
    case eGRP_COLORBALANCE:
        return tr("Farbbalance");
    case eGRP_EXPOSE:
        return tr("Belichtung");
    case eGRP_DETAIL:
        return tr("Detail");
    case eGRP_COLORFILTER:
        return tr("Farbfilter");
    case eGRP_COLOR:
        return tr("Farbe");
    case eGRP_PALETTE:
        return tr("Palette");
    case eGRP_DISTORTION:
        return tr("Verzeichnung");
    case eGRP_FX:
        return tr("FX");
    case eGRP_GENERAL:
        return tr("Allgemein");
    default:
        return QStringLiteral("___UNKNOWN___");
    }
}

// Rows are appended, never replaced, so a second call would double every layout. The constructor
// makes the one call that is needed.
void CRawModuleGroupData::SetUpLayout()
{
    // The rows of one group in display order: a line or a space of some height, a headline
    // that opens a section, or an item shown with its descriptor's control.
    int group = 0;
    // The helpers capture the group variable by reference, so each assignment to it below
    // redirects them to the next group. A line of height 0 still takes room, because the panel
    // adds 7 pixels to a row that draws a line.
    const auto line = [&](int height) { AddItem(group, {eITEM_SEPERATOR, height, true, QString()}); };
    const auto space = [&](int height) { AddItem(group, {eITEM_SEPERATOR, height, false, QString()}); };
    const auto headline = [&](const QString &text) { AddItem(group, {eITEM_HEADLINE, -1, false, text}); };
    // Rows follow the order written here, not the numeric order of the ids, as with 70 before 69
    // further down.
    const auto items = [&](std::initializer_list<int> ids) {
        for (int id : ids)
            AddItem(group, {id, -1, false, QString()});
    };

    group = eGRP_WHITEBALANCE;
    line(0);
    headline(tr("Chromatische Adaption"));
    items({0});
    space(10);
    items({4}); // colour picker

    group = eGRP_DENOISE;
    line(0);
    headline(tr("Präzision"));
    items({5});
    line(30);
    headline(tr("Bildrauschen"));
    items({6});
    space(10);
    items({7, 8, 9, 10, 11});
    line(30);
    headline(tr("Bildschärfe"));
    items({12});

    group = eGRP_COLORBALANCE;
    line(0);
    headline(tr("Balance"));
    items({13, 14, 15});
    line(30);
    headline(tr("Weißkorrektur"));
    items({16, 17, 18, 19});
    line(30);
    headline(tr("Schwarzkorrektur"));
    items({20, 21, 22, 23});

    group = eGRP_EXPOSE;
    line(0);
    headline(tr("EV-Wert"));
    items({24, 25});
    line(30);
    headline(tr("Helligkeit & Kontrast"));
    items({26, 27, 28, 29, 32});
    line(30);
    headline(tr("Schatten & Licht"));
    items({30, 31, 33, 34, 35, 36});

    group = eGRP_DETAIL;
    line(0);
    headline(tr("Details"));
    items({37});
    space(10);
    items({38, 39, 40});
    line(30);
    headline(tr("Mikrodetails"));
    items({41});
    space(10);
    items({42, 43, 44});
    line(30);
    headline(tr("Weiche Details"));
    items({45});

    // This group has no headline, so its items are tied only to the separator above them.
    group = eGRP_COLORFILTER;
    line(0);
    items({98, 99, 100, 101, 102, 103, 104, 105});

    group = eGRP_COLOR;
    line(0);
    headline(tr("Farbfehlerkorrektur"));
    items({46, 47, 48, 49});
    line(30);
    headline(tr("Farbe"));
    items({50, 51, 52, 53});
    line(30);
    headline(tr("Farb FX"));
    items({54, 55, 59});
    line(30);
    headline(tr("Farbkanäle"));
    items({56, 57, 58});

    group = eGRP_PALETTE;
    line(0);
    headline(tr("Farbpalette"));
    items({60, 61, 62, 63, 64, 65, 66, 67});

    group = eGRP_DISTORTION;
    line(0);
    items({68}); // grid control
    line(15);
    headline(tr("Objektiv-Verzeichnung"));
    items({70, 69});
    line(30);
    headline(tr("Horizont & Perspektive"));
    items({72, 73, 74, 75}); // 72: rotate picker
    line(30);
    headline(tr("Trapez-Korrektur"));
    items({76, 77, 78, 79});
    line(30);
    headline(tr("Aspekt-Ratio"));
    items({80, 81, 82});
    // A space does not end a section: item 83 still belongs to the headline above it.
    space(30);
    items({83});

    group = eGRP_FX;
    line(0);
    headline(tr("Bildrettung"));
    items({84, 85, 86, 87});
    line(30);
    headline(tr("Spezial-Effekte"));
    items({88, 89, 90, 91, 92});
    line(30);
    headline(tr("Verläufe"));
    items({93, 94, 95, 96});

    group = eGRP_GENERAL;
    // The one group without a separator or a headline. Ids 1, 2, 3 and 71 appear in no group, so
    // the layout yields no control for them.
    items({97});
}

// ---- Content sets -----------------------------------------------------------------------

void AddAvailableItem(int item)
{
    rawContentAddOnce(g_vecAvailableItems, item);
}

void AddActiveItem(int item)
{
    rawContentAddOnce(g_vecActiveItems, item);
}

void AddAvailableFloatValue(int value)
{
    rawContentAddOnce(g_vecAvailableFloatValues, value);
}

void AddActiveFloatValue(int value)
{
    rawContentAddOnce(g_vecActiveFloatValues, value);
}

void AddAvailableBoolValue(int value)
{
    rawContentAddOnce(g_vecAvailableBoolValues, value);
}

void AddActiveBoolValue(int value)
{
    rawContentAddOnce(g_vecActiveBoolValues, value);
}

void AddAvailableGroup(int group)
{
    rawContentAddOnce(g_vecAvailableGroups, group);
}

void AddActiveGroup(int group)
{
    rawContentAddOnce(g_vecActiveGroups, group);
}

// The available sets are measured against the fixed totals, the active sets against the size of
// the matching available set. With 100 available and 90 active items, the second line ends in
// 90/100.
void CRawModuleContentManagement()
{
    const struct {
        const char *text;
        const QList<int> &set;
        qsizetype total;
    } lines[] = {
        {"Available items: ", g_vecAvailableItems, eITEM_COUNT},
        {"Active items: ", g_vecActiveItems, g_vecAvailableItems.size()},
        {"Available float-values: ", g_vecAvailableFloatValues, SRawModuleData::eVALUEFLOAT_COUNT},
        {"Active float-values: ", g_vecActiveFloatValues, g_vecAvailableFloatValues.size()},
        {"Available bool-values: ", g_vecAvailableBoolValues, SRawModuleData::eVALUEBOOL_COUNT},
        {"Active bool-values: ", g_vecActiveBoolValues, g_vecAvailableBoolValues.size()},
        {"Available groups: ", g_vecAvailableGroups, eGRP_COUNT},
        {"Active groups: ", g_vecActiveGroups, g_vecAvailableGroups.size()},
    };
    for (const auto &line : lines)
        std::printf("CRawModuleContentManagement() -> %s%lld/%lld\n", line.text,
                    static_cast<long long>(line.set.size()), static_cast<long long>(line.total));
    std::fflush(stdout);
}
