/*
 * Keeps, for each mask type, the order in which its sub-types are listed and the names they are
 * shown under. An order list maps a position to a key, and a name list is indexed by that key, so
 * moving an entry never touches its name. The constructor fills the lists and then copies the
 * orders as the reference against which loaded settings are repaired. Only composite, texture and
 * colorize masks can be moved, renamed or reset to numbered names. Saving and loading use the
 * group "SubTypes" with one order entry per type except 3D.
 */
#include "selectivepainter/mask_types.h"


#include <QCoreApplication>
#include <QMetaType>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// The panel's translation context: the names are the mask panel's texts.
constexpr char kMaskTypesContext[] = "CSePa_MaskControls";

// Indexed by EType and used to build the settings keys ("Order_Texture"), so these texts stay
// untranslated, and changing one would orphan stored lists.
constexpr std::array<const char *, CSePa_SubTypeLists::kTypeCount> kMaskTypesGroupNames{
    "Standard", "Composite", "Texture", "3D", "Colorfilter", "Colorize"};
// One separate bit per type, so flags can be combined. The bits do not follow the type numbers:
// composite is type 1 but has 0x04, while 0x02 belongs to Colorfilter, so a shift by the type
// would give wrong flags.
constexpr std::array<quint32, CSePa_SubTypeLists::kTypeCount> kMaskTypesFlags{0x01, 0x04, 0x08, 0x20, 0x02, 0x10};

// Blur (7), red eyes (12) and effect blend (14) have a mask but are not offered. Each
// pair of opposite effects lists the raising one first (brighten 2 before darken 1).
constexpr std::array<unsigned, 12> kMaskTypesStandardOrder{0, 13, 2, 1, 5, 3, 4, 8, 9, 10, 11, 6};

// Names by sub-type key, which is the effect slot the mask drives: slot 1 darkens and
// slot 2 brightens.
constexpr std::array<const char *, 15> kMaskTypesStandardNames{
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_originalblend"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_expose_neg"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_expose_pos"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_colorize_pos"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_colorize_neg"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_hueshift"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_sharpen"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_blur"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_details_pos"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_details_neg"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_contrast_pos"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_contrast_neg"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_redeyes"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_beauty"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_standard_effectblend")};

// QT_TRANSLATE_NOOP only marks the texts for Qt's translation tools and leaves the key in the
// table; the lookup happens when the constructor fills the name lists.
constexpr std::array<const char *, 8> kMaskTypesColorFilterNames{
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_colorfilter_red"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_colorfilter_orange"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_colorfilter_yellow"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_colorfilter_yellow_green"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_colorfilter_green"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_colorfilter_cyan"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_colorfilter_blue"),
    QT_TRANSLATE_NOOP("CSePa_MaskControls", "mask_colorfilter_purple")};

QString maskTypesTranslate(const char *key)
{
    // Qt returns the key itself when no translation is installed. The result is stored as plain
    // text, so the translator has to be in place before the lists are built.
    return QCoreApplication::translate(kMaskTypesContext, key);
}

bool maskTypesValidType(int type)
{
    // Guards the array accesses by type; a negative number must be refused before it is cast to
    // size_t.
    return type >= 0 && type < CSePa_SubTypeLists::kTypeCount;
}

// Keys 0..count-1 with the numbered names of an editable type; the number is put in
// after translation.
void maskTypesFillNumbered(QVector<unsigned int> &order, QVector<QString> &names, unsigned count,
                           const QString &translatedPattern)
{
    // Emptying both lists first makes the call repeatable, so a reset replaces earlier entries and
    // does not append to them.
    order.clear();
    names.clear();
    for (unsigned i = 0; i < count; ++i) {
        order.append(i);
        // Keys count from 0 and shown numbers from 1: key 0 of the untranslated composite pattern
        // becomes "mask_composite_1".
        names.append(translatedPattern.arg(i + 1));
    }
}

// A stored order list as numbers: the registered list type, or a plain list whose entries
// read as unsigned numbers (what a hand-edited line "Order_x=3, 1, 2" gives). Entries that
// are no number are dropped.
QVector<unsigned int> maskTypesReadOrder(const QVariant &value)
{
    // The exact type is tested first, so a list written by SaveData is taken over without a detour
    // through text.
    if (value.metaType() == QMetaType::fromType<QVector<unsigned int>>())
        return value.value<QVector<unsigned int>>();
    QVector<unsigned int> keys;
    const QStringList entries = value.toStringList();
    for (const QString &entry : entries) {
        bool ok = false;
        // toUInt refuses signs and letters, so "3, x, -1, 2" gives 3 and 2. Repeated or unknown
        // keys still pass here; LoadData sorts them out.
        const unsigned key = entry.trimmed().toUInt(&ok);
        if (ok)
            keys.append(key);
    }
    return keys;
}

} // namespace

// ---- Type table

QString CSePa_SubTypeLists::GetTypeName(int type)
{
    return maskTypesValidType(type) ? QString::fromLatin1(kMaskTypesGroupNames[size_t(type)])
                                    : QStringLiteral("___UNKNOWN___");
}

// Decides three things at once: whether entries can be moved, whether they can be renamed, and
// whether names are stored and loaded.
bool CSePa_SubTypeLists::IsSubTypeEditable(int type)
{
    return type == CSePa_MaskDescription::eComposite || type == CSePa_MaskDescription::eTexture ||
           type == CSePa_MaskDescription::eColorize;
}

quint32 CSePa_SubTypeLists::GetTypeFlag(int type)
{
    return maskTypesValidType(type) ? kMaskTypesFlags[size_t(type)] : 0u;
}

void CSePa_SubTypeLists::sRegisterListTypes()
{
    // Qt 6 streams lists of streamable types by itself; the names are the ones the lists
    // were always registered under.
    qRegisterMetaType<QVector<unsigned int>>("QVector< unsigned int >");
    qRegisterMetaType<QVector<QString>>("QVector< QString >");
}

// ---- Lists

CSePa_SubTypeLists::CSePa_SubTypeLists()
{
    // Comes first so that the list types are known under their names before this object can read
    // or write settings.
    sRegisterListTypes();

    QVector<unsigned int> &standardOrder = m_Order[CSePa_MaskDescription::eStandard];
    for (unsigned key : kMaskTypesStandardOrder)
        standardOrder.append(key);
    // All 15 names are added although the order lists 12 keys, because names are found by key:
    // leaving out the one for key 7 would shift those behind it.
    for (const char *name : kMaskTypesStandardNames)
        m_Names[CSePa_MaskDescription::eStandard].append(maskTypesTranslate(name));

    m_Order[CSePa_MaskDescription::e3D] = {0};
    m_Names[CSePa_MaskDescription::e3D] = {QCoreApplication::translate("CSePa_MaskControls", "mask_3d_depth_map")};

    for (unsigned key = 0; key < kMaskTypesColorFilterNames.size(); ++key) {
        m_Order[CSePa_MaskDescription::eColorFilter].append(key);
        m_Names[CSePa_MaskDescription::eColorFilter].append(maskTypesTranslate(kMaskTypesColorFilterNames[key]));
    }

    // Must run before the copy below. Otherwise the default orders of the three editable types
    // would be empty, and LoadData would drop each stored key as unknown.
    ResetTypes();
    m_DefaultOrder = m_Order;
}

// Discards the user's order and names of the editable types. The standard, 3D and colour filter
// lists and the default orders are not touched.
void CSePa_SubTypeLists::ResetTypes()
{
    std::printf("CSePa_MaskControls::ResetTypes()\n");
    std::fflush(stdout);
    maskTypesFillNumbered(m_Order[CSePa_MaskDescription::eComposite], m_Names[CSePa_MaskDescription::eComposite],
                          CSePa_MaskDescription::sGetNumSubTypes(CSePa_MaskDescription::eComposite),
                          QCoreApplication::translate("CSePa_MaskControls", "mask_composite_%1"));
    maskTypesFillNumbered(m_Order[CSePa_MaskDescription::eTexture], m_Names[CSePa_MaskDescription::eTexture],
                          CSePa_MaskDescription::sGetNumSubTypes(CSePa_MaskDescription::eTexture),
                          QCoreApplication::translate("CSePa_MaskControls", "mask_texture_%1"));
    maskTypesFillNumbered(m_Order[CSePa_MaskDescription::eColorize], m_Names[CSePa_MaskDescription::eColorize],
                          CSePa_MaskDescription::sGetNumSubTypes(CSePa_MaskDescription::eColorize),
                          QCoreApplication::translate("CSePa_MaskControls", "mask_colorize_%1"));
}

unsigned CSePa_SubTypeLists::GetSubTypeAt(int type, int position) const
{
    if (!maskTypesValidType(type))
        return kNoSubType;
    const QVector<unsigned int> &order = m_Order[size_t(type)];
    // Position and key differ: position 1 of the standard list holds key 13 by default.
    return position >= 0 && position < order.size() ? order[position] : kNoSubType;
}

QString CSePa_SubTypeLists::GetSubTypeName(int type, unsigned key) const
{
    if (!maskTypesValidType(type))
        return QString();
    const QVector<QString> &names = m_Names[size_t(type)];
    // Takes a key and not a position, so standard key 7 has a name although no position leads to
    // it.
    return key < unsigned(names.size()) ? names[qsizetype(key)] : QString();
}

const QVector<unsigned int> &CSePa_SubTypeLists::GetOrder(int type) const
{
    static const QVector<unsigned int> kMaskTypesNoOrder;
    // The reference is to the live list, so a later move or load shows through it; callers that
    // need a fixed state must copy.
    return maskTypesValidType(type) ? m_Order[size_t(type)] : kMaskTypesNoOrder;
}

const QVector<QString> &CSePa_SubTypeLists::GetNames(int type) const
{
    static const QVector<QString> kMaskTypesNoNames;
    return maskTypesValidType(type) ? m_Names[size_t(type)] : kMaskTypesNoNames;
}

bool CSePa_SubTypeLists::MoveSubType(int type, int position, EMove move)
{
    if (!IsSubTypeEditable(type))
        return false;
    QVector<unsigned int> &order = m_Order[size_t(type)];
    // An empty list gives -1, and the check below then refuses each position.
    const int last = int(order.size()) - 1;
    if (position < 0 || position > last)
        return false;
    int target = position;
    switch (move) {
    case eMoveToTop:
        target = 0;
        break;
    case eMoveUp:
        target = position - 1;
        break;
    case eMoveDown:
        target = position + 1;
        break;
    case eMoveToEnd:
        target = last;
        break;
    }
    const bool upward = move == eMoveToTop || move == eMoveUp;
    // An entry already at the end it would move towards is refused, which also keeps targets of -1
    // or last + 1 away from the list. True therefore means that the order has changed.
    if (upward ? position == 0 : position == last)
        return false;
    // Takes the entry out and inserts it at the target, so those between shift by one: moving
    // position 2 of 0, 1, 2, 3 to the top gives 2, 0, 1, 3.
    order.move(position, target);
    return true;
}

bool CSePa_SubTypeLists::RenameSubType(int type, unsigned key, const QString &name)
{
    if (!IsSubTypeEditable(type))
        return false;
    QVector<QString> &names = m_Names[size_t(type)];
    const QString trimmed = name.trimmed();
    // A name of blanks alone is refused and the old one stays, so a rename cannot leave an entry
    // without a label.
    if (key >= unsigned(names.size()) || trimmed.isEmpty())
        return false;
    names[qsizetype(key)] = trimmed;
    return true;
}

// ---- Settings

void CSePa_SubTypeLists::SaveData(QSettings &settings) const
{
    settings.beginGroup(QStringLiteral("SubTypes"));
    for (int type = 0; type < kTypeCount; ++type) {
        // The 3D type has a single entry, so there is no order to keep.
        if (type == CSePa_MaskDescription::e3D)
            continue;
        settings.setValue(QStringLiteral("Order_%1").arg(GetTypeName(type)),
                          QVariant::fromValue(m_Order[size_t(type)]));
        if (IsSubTypeEditable(type))
            settings.setValue(QStringLiteral("Name_%1").arg(GetTypeName(type)),
                              QVariant::fromValue(m_Names[size_t(type)]));
    }
    settings.endGroup();
}

void CSePa_SubTypeLists::LoadData(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("SubTypes"));
    for (int type = 0; type < kTypeCount; ++type) {
        if (type == CSePa_MaskDescription::e3D)
            continue;
        const QString orderKey = QStringLiteral("Order_%1").arg(GetTypeName(type));
        // A missing entry leaves the present order alone; nothing is reset before loading.
        if (settings.contains(orderKey)) {
            const QVector<unsigned int> &defaults = m_DefaultOrder[size_t(type)];
            QVector<unsigned int> order;
            // Keeps the first occurrence of each known key. A colorize order stored as 3, 1, 3, 9
            // becomes 3, 1, and a standard key 7 is dropped because the defaults do not contain
            // it.
            for (unsigned key : maskTypesReadOrder(settings.value(orderKey)))
                if (defaults.contains(key) && !order.contains(key))
                    order.append(key);
            // Has to be tested before the missing keys are added, since afterwards the sizes
            // always match.
            if (order.size() != defaults.size())
                std::printf("CSePa_SubTypeLists::LoadData() -> Stored order of %s repaired.\n",
                            qPrintable(GetTypeName(type)));
            // Missing keys follow in default order, so 3, 1 becomes 3, 1, 0, 2, 4, 5, 6, 7. The
            // result is again a permutation of the defaults, and each offered sub-type stays
            // reachable.
            for (unsigned key : defaults)
                if (!order.contains(key))
                    order.append(key);
            m_Order[size_t(type)] = order;
        }
        const QString nameKey = QStringLiteral("Name_%1").arg(GetTypeName(type));
        if (IsSubTypeEditable(type) && settings.contains(nameKey)) {
            const QStringList stored = settings.value(nameKey).toStringList();
            QVector<QString> &names = m_Names[size_t(type)];
            // Stops at the shorter list: surplus stored names are ignored, and keys without a
            // stored or with a blank name keep the present one, so the list length never changes.
            for (qsizetype key = 0; key < names.size() && key < stored.size(); ++key)
                if (!stored[key].trimmed().isEmpty())
                    names[key] = stored[key].trimmed();
        }
    }
    settings.endGroup();
    std::fflush(stdout);
}
