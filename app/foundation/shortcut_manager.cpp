/*
 * Reads keyboard shortcuts from an ini file and remembers which sequences it handed out for each
 * action. SetCategory has to come first, as GetKeySequence looks in the current category and gives
 * an empty sequence without one. GetKeySequence turns the stored text into a sequence and passes
 * it to Record; CreateShortcut builds on that. The query methods answer from these records and not
 * from the file, so an action nobody asked for has a count of 0.
 */
#include "foundation/shortcut_manager.h"

#include <QFileInfo>
#include <QMetaEnum>
#include <QSettings>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace
{

// The prefix of a stored value decides how it is read; a value with neither prefix is taken as a
// key text such as "Ctrl+S".
const QString kStandardPrefix = QStringLiteral("QKeySequence::");
const QString kKeyPrefix = QStringLiteral("Qt::");

// Only the standard keys from HelpContents to Quit count; later Qt releases added more.
QKeySequence StandardSequence(const QString &name)
{
    bool found = false;
    const int value = QMetaEnum::fromType<QKeySequence::StandardKey>().keyToValue(name.toLatin1().constData(), &found);
    // The test relies on the numeric order of Qt's enum. UnknownKey lies below HelpContents and is
    // refused too.
    if (!found || value < QKeySequence::HelpContents || value > QKeySequence::Quit)
        return {};
    // Gives the platform's primary binding, so the same entry may mean different keys on different
    // systems.
    return QKeySequence(static_cast<QKeySequence::StandardKey>(value));
}

Qt::Key SingleKey(const QString &name)
{
    static const struct {
        const char *name;
        Qt::Key key;
    } kKeys[] = {
        {"Key_Left", Qt::Key_Left},   {"Key_Right", Qt::Key_Right}, {"Key_Up", Qt::Key_Up},
        {"Key_Down", Qt::Key_Down},   {"Key_Plus", Qt::Key_Plus},   {"Key_Minus", Qt::Key_Minus},
        {"Key_Space", Qt::Key_Space}, {"Key_Enter", Qt::Key_Enter},
    };
    for (const auto &entry : kKeys)
        if (name == QLatin1StringView(entry.name))
            return entry.key;
    // Zero marks a name that is not in the table. The comparison is case-sensitive, and a further
    // key name works only once it is added above.
    return Qt::Key(0);
}

Qt::KeyboardModifiers VariantModifier(int variant)
{
    // Numbers other than 1 and 2 add no modifier. GetKeySequence follows the same rule for key
    // texts, while standard keys ignore the variant.
    return variant == 1 ? Qt::ShiftModifier : variant == 2 ? Qt::ControlModifier : Qt::NoModifier;
}

} // namespace

QString CShortcutManager::DefaultFilePath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/settings/shortcuts.ini");
}

CShortcutManager::CShortcutManager(const QString &filePath)
{
    // m_pSettings then stays null and Value answers with an empty text, so the manager remains
    // usable but hands out no sequences.
    if (!QFileInfo(filePath).isFile())
        return;
    auto settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    // A file that cannot be read or parsed gives no keys, as a missing one does.
    if (settings->status() != QSettings::NoError)
        return;
    m_pSettings = std::move(settings);
}

CShortcutManager::~CShortcutManager()
{
    Clear();
}

void CShortcutManager::SetCategory(const QString &category)
{
    m_strCategory = category;
}

QString CShortcutManager::Value(const QString &key) const
{
    if (m_pSettings && m_pSettings->contains(key))
        return m_pSettings->value(key).toString();
    return {};
}

QKeySequence CShortcutManager::GetKeySequence(const QString &action, int variant)
{
    if (m_strCategory.isEmpty())
        return {};
    // The category is the ini section: "Main" and "Open" read the key Open under [Main].
    const QString value = Value(QStringLiteral("%1/%2").arg(m_strCategory, action));
    if (value.isEmpty())
        return {};

    QKeySequence sequence;
    if (value.startsWith(kStandardPrefix)) {
        sequence = StandardSequence(value.mid(kStandardPrefix.size()));
    } else if (value.startsWith(kKeyPrefix)) {
        // An unknown key name gives no sequence rather than a bare modifier.
        const Qt::Key key = SingleKey(value.mid(kKeyPrefix.size()));
        if (key != Qt::Key(0))
            sequence = QKeySequence(QKeyCombination(VariantModifier(variant), key));
    } else {
        QString text = value;
        // Variant 2 turns the stored "F5" into "Ctrl+F5" before parsing. The portable form keeps
        // the file independent of the user's language.
        if (variant == 1 || variant == 2)
            text = (variant == 1 ? QStringLiteral("Shift+") : QStringLiteral("Ctrl+")) + value;
        sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    }
    Record(action, sequence);
    return sequence;
}

QShortcut *CShortcutManager::CreateShortcut(QWidget *parent, const QString &action, int variant)
{
    // The sequence is recorded by this call, before the QShortcut exists. Callers must expect null
    // when there is no usable entry; otherwise the parent owns the shortcut.
    const QKeySequence sequence = GetKeySequence(action, variant);
    if (sequence.isEmpty())
        return nullptr;
    auto *shortcut = new QShortcut(sequence, parent);
    shortcut->setContext(Qt::WindowShortcut);
    return shortcut;
}

void CShortcutManager::Record(const QString &action, const QKeySequence &sequence)
{
    // Empty sequences end here, so a failed lookup leaves no record and does not raise a count.
    if (m_strCategory.isEmpty() || action.isEmpty() || sequence.isEmpty())
        return;
    SCategory *category = nullptr;
    for (const auto &existing : m_Categories)
        if (existing->name == m_strCategory)
            category = existing.get();
    if (!category) {
        // Records are separate heap objects, so the raw pointer does not depend on where the
        // vector keeps its elements. One is created only when no name matched, which keeps names
        // unique.
        m_Categories.push_back(std::make_unique<SCategory>());
        category = m_Categories.back().get();
        category->name = m_strCategory;
    }
    SAction *entry = nullptr;
    for (const auto &existing : category->actions)
        if (existing->name == action)
            entry = existing.get();
    if (!entry) {
        category->actions.push_back(std::make_unique<SAction>());
        entry = category->actions.back().get();
        entry->name = action;
    }
    // Asking for variants 0, 1 and 2 of "Qt::Key_Left" records Left, Shift+Left and Ctrl+Left in
    // that order; asking again adds nothing.
    if (std::find(entry->sequences.begin(), entry->sequences.end(), sequence) == entry->sequences.end())
        entry->sequences.push_back(sequence);
}

// The pointer belongs to m_Categories and is valid only until Clear.
const CShortcutManager::SAction *CShortcutManager::FindAction(const QString &category, const QString &action) const
{
    for (const auto &existing : m_Categories)
        if (existing->name == category)
            for (const auto &entry : existing->actions)
                if (entry->name == action)
                    return entry.get();
    return nullptr;
}

int CShortcutManager::GetSequenceCount(const QString &category, const QString &action) const
{
    const SAction *entry = FindAction(category, action);
    return entry ? int(entry->sequences.size()) : 0;
}

QKeySequence CShortcutManager::GetSequence(const QString &category, const QString &action, int index) const
{
    const SAction *entry = FindAction(category, action);
    // Valid indexes run from 0 to GetSequenceCount - 1, in the order of recording; others give an
    // empty sequence.
    if (!entry || index < 0 || index >= int(entry->sequences.size()))
        return {};
    return entry->sequences[size_t(index)];
}

void CShortcutManager::Clear()
{
    // Drops the records only: the settings, the current category and shortcuts already created
    // stay.
    m_Categories.clear();
}
