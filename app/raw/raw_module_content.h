#pragma once
// The groups of the RAW adjustment module and what is offered in them.
//
// Every adjustment item (ids 0..105) belongs to one of eleven groups. A group is one
// collapsible box of the controls panel and one category of the category selector; its
// layout is an ordered list of rows (separators, headlines that open named sections, and
// items), from which the panel builds the box's rows in list order.
//
// The content sets say which items, values and groups exist in the window ("available")
// and which of them apply to the current image ("active"). Each set keeps its ids in order
// of first insertion and never holds an id twice. The settings writer stores only the
// active values; the panel and the category selector show only what is active.

#include "raw/raw_module_presets.h"

#include <QList>
#include <QObject>
#include <QString>

class CRawModule;
class QComboBox;

enum EGroup {
    eGRP_WHITEBALANCE = 0,
    eGRP_DENOISE,
    eGRP_COLORBALANCE,
    eGRP_EXPOSE,
    eGRP_DETAIL,
    eGRP_COLORFILTER,
    eGRP_COLOR,
    eGRP_PALETTE,
    eGRP_DISTORTION,
    eGRP_FX,
    eGRP_GENERAL,
    eGRP_COUNT
};

// One row of a group layout.
struct SRawModuleLayoutItem {
    int iItem = -1;     // content item 0..105, eITEM_SEPERATOR or eITEM_HEADLINE
    int iHeight = -1;   // separator: the row's height in pixels (a line adds 7); -1 otherwise
    bool bLine = false; // separator: the row draws a horizontal line
    QString strText;    // headline: the caption, translated
};

// The layouts of the eleven groups, built once and only read after; and the place where
// the group presets are registered.
class CRawModuleGroupData : public QObject
{
    Q_OBJECT
public:
    // An entry of a preset box: 0..31 a position of the group's preset list (separators
    // count), or one of the two state entries the program shows.
    enum EGroupPreset : qint32 { ePRESET_DEFAULTS = 32, ePRESET_USER = 33 };
    Q_ENUM(EGroupPreset)

    explicit CRawModuleGroupData(CRawModule *owner);
    ~CRawModuleGroupData() override;

    void SetUpLayout();
    // Appends a copy of the row to the group's layout; nothing for a group outside 0..10.
    void AddItem(int group, const SRawModuleLayoutItem &item);
    // The translated caption; "___UNKNOWN___" for an id outside 0..10.
    static QString GetGroupName(int group);

    // 0 for a group outside 0..10.
    int GetLayoutCount(int group) const;
    // The row at a position; the empty row outside the layout.
    SRawModuleLayoutItem GetLayoutItem(int group, int position) const;

    CRawModule *Owner() const { return m_pOwner; }
    // The preset identifiers 0..31 in order; a group's preset is named by its position.
    const QList<int> &PresetIds() const { return m_PresetIds; }

    // The group whose presets are being registered; -1 outside that.
    int m_iCurrentPresetGroup = -1;

    // Group presets (raw_module_presets.cpp). SetUpPresets registers the fixed lists of
    // groups 0..9 once; "Allgemein" has none.
    void SetUpPresets();
    // False, changing nothing, for a group outside 0..10.
    bool SetPresetGroup(int group);
    // A preset holding the dialog's default block; "Unnamed" for an empty name.
    SRawModuleGroupPreset CreatePreset(const QString &name) const;
    // The item's value in control units, stored relative to its slider or spin box range;
    // false for an item without such a descriptor.
    bool SetPresetValue(SRawModuleGroupPreset &preset, int item, int units) const;
    // False for an item without a check box descriptor.
    bool SetPresetBool(SRawModuleGroupPreset &preset, int item, bool state) const;
    // Appended to the current preset group's list; false without a current group.
    bool AddPreset(const SRawModuleGroupPreset &preset);
    void AddPresetSeparator();
    // The group's list; an empty list for a group outside 0..10.
    const QList<SRawModuleGroupPreset> &GetPresets(int group) const;
    static QString GetDefaultsText();
    static QString GetUserText();

private:
    CRawModule *m_pOwner;
    QList<QList<SRawModuleLayoutItem>> m_Layouts;
    QList<int> m_PresetIds;
    QList<SRawModuleGroupPreset> m_GroupPresets[eGRP_COUNT];
    // Handed out for a group id outside 0..10; emptied before each such use.
    mutable QList<SRawModuleGroupPreset> m_FallbackPresets;
};

// The first item of the box whose user data holds the preset identifier; -1 when none does
// (separators carry no data and never match).
int FindComboBoxIndexByPreset(const QComboBox *box, CRawModuleGroupData::EGroupPreset preset);
// The identifier an item of a preset box carries; 0 when its data is not one.
CRawModuleGroupData::EGroupPreset GetComboBoxPreset(const QComboBox *box, int index);

extern QList<int> g_vecAvailableItems;
extern QList<int> g_vecActiveItems;
extern QList<int> g_vecAvailableFloatValues;
extern QList<int> g_vecActiveFloatValues;
extern QList<int> g_vecAvailableBoolValues;
extern QList<int> g_vecActiveBoolValues;
extern QList<int> g_vecAvailableGroups;
extern QList<int> g_vecActiveGroups;

// Each appends the id unless the set holds it already.
void AddAvailableItem(int item);
void AddActiveItem(int item);
void AddAvailableFloatValue(int value);
void AddActiveFloatValue(int value);
void AddAvailableBoolValue(int value);
void AddActiveBoolValue(int value);
void AddAvailableGroup(int group);
void AddActiveGroup(int group);

// Writes the sizes of the eight sets to standard output.
void CRawModuleContentManagement();
