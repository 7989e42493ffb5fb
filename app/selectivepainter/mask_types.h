#pragma once
// The mask types of the selective painter and the sub-type lists of the mask panel.
//
// Every type has a fixed number of sub-types (one mask each). The panel lists a type's
// sub-types in the order of the type's order list and shows them under the names of its
// name list (indexed by sub-type key). Composite, texture and colorize sub-types can be
// moved and renamed by the user; their lists return to the defaults on a reset. The lists
// are stored in the group "SubTypes" of the painter's settings file.
//
// Also here: the inversion of a plain mask plane, for hosts that keep their masks outside
// the mask container.

#include "selectivepainter/mask_param.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <cstddef>

class QSettings;

class CSePa_SubTypeLists
{
public:
    static constexpr int kTypeCount = CSePa_MaskDescription::eTypeCount;
    // What GetSubTypeAt returns for a type or position that names no entry.
    static constexpr unsigned kNoSubType = 0xFFFFFFFFu;

    enum EMove { eMoveToTop = 0, eMoveUp = 1, eMoveDown = 2, eMoveToEnd = 3 };

    // Fills every list with its default: the standard, 3D and colour-filter lists for good,
    // the editable lists through ResetTypes. Registers the list types for QSettings.
    CSePa_SubTypeLists();

    // "Standard", "Composite", "Texture", "3D", "Colorfilter", "Colorize"; "___UNKNOWN___"
    // for any other number.
    static QString GetTypeName(int type);
    // True for composite, texture and colorize: only their sub-types can be moved and
    // renamed, and only their names are stored.
    static bool IsSubTypeEditable(int type);
    // The bit by which the painter is told that it may offer the type; 0 outside 0..5.
    static quint32 GetTypeFlag(int type);
    // Registers the two list types with Qt's meta-type system, so that settings can hold
    // them; done by the constructor, harmless to repeat.
    static void sRegisterListTypes();

    // Composite, texture and colorize lists back to their defaults (keys in ascending
    // order, names "mask_composite_1" ... translated); the other lists stay.
    void ResetTypes();

    // The key at a position of the type's order list; kNoSubType when there is none.
    unsigned GetSubTypeAt(int type, int position) const;
    // The display name of a sub-type key; empty when the type has no such key.
    QString GetSubTypeName(int type, unsigned key) const;
    // Empty lists for a type outside 0..5.
    const QVector<unsigned int> &GetOrder(int type) const;
    const QVector<QString> &GetNames(int type) const;

    // Moves the entry at a position of an editable type's order list; false (nothing
    // changes) for a type that is not editable, a position that is not in the list, or a
    // move up or to the top from the first row, down or to the end from the last.
    bool MoveSubType(int type, int position, EMove move);
    // Renames a sub-type of an editable type; the name is trimmed, and an empty name, a
    // type that is not editable or a key without an entry are refused (false).
    bool RenameSubType(int type, unsigned key, const QString &name);

    // Writes "Order_<type name>" for every type but 3D and "Name_<type name>" for the
    // editable types into the group "SubTypes".
    void SaveData(QSettings &settings) const;
    // Reads the same keys; a missing key keeps the list as it is. A stored order is taken
    // only as far as it is sound: keys the type does not list and repeats are dropped, and
    // keys it lacks are appended in default order. A stored name list replaces only the
    // names of keys it has a non-empty entry for.
    void LoadData(QSettings &settings);

private:
    std::array<QVector<unsigned int>, kTypeCount> m_Order;
    std::array<QVector<QString>, kTypeCount> m_Names;
    // The default order of every type: the keys a stored order may hold.
    std::array<QVector<unsigned int>, kTypeCount> m_DefaultOrder;
};

