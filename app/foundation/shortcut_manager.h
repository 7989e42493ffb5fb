#pragma once
// Keyboard shortcuts of menus, tool bars and tool windows, read from "shortcuts.ini" in
// the "settings" folder beside the program. Every sequence handed out is recorded by
// category and action, so the shortcut overview lists exactly the shortcuts in use.
//
// Values take three forms: "QKeySequence::<StandardKey name>", "Qt::<key name>" for a
// few single keys, or a sequence in Qt's portable text form such as "Ctrl+Shift+S".
// A missing or unreadable file gives no shortcut at all: the installation's file is the
// one place that names the keys.

#include <QKeySequence>
#include <QString>

#include <memory>
#include <vector>

class QSettings;
class QShortcut;
class QWidget;

class CShortcutManager
{
public:
    // The installation's file below programFolder (normally the application's folder).
    static QString DefaultFilePath(const QString &programFolder);

    explicit CShortcutManager(const QString &filePath);
    ~CShortcutManager();

    CShortcutManager(const CShortcutManager &) = delete;
    CShortcutManager &operator=(const CShortcutManager &) = delete;

    void SetCategory(const QString &category);

    // variant 0: the value as it stands; 1 adds Shift, 2 adds Ctrl (standard keys take
    // no variant). Empty without a category, key or value.
    QKeySequence GetKeySequence(const QString &action, int variant = 0);
    // A window-wide shortcut on parent, owned by it; null when the sequence is empty.
    QShortcut *CreateShortcut(QWidget *parent, const QString &action, int variant = 0);

    int GetSequenceCount(const QString &category, const QString &action) const;
    QKeySequence GetSequence(const QString &category, const QString &action, int index) const;
    void Clear();

    // Whether a readable file is behind the lookups.
    bool HasFile() const { return m_pSettings != nullptr; }

private:
    struct SAction {
        QString name;
        std::vector<QKeySequence> sequences;
    };
    struct SCategory {
        QString name;
        std::vector<std::unique_ptr<SAction>> actions;
    };

    QString Value(const QString &key) const;
    void Record(const QString &action, const QKeySequence &sequence);
    const SAction *FindAction(const QString &category, const QString &action) const;

    std::unique_ptr<QSettings> m_pSettings;
    QString m_strCategory;
    std::vector<std::unique_ptr<SCategory>> m_Categories;
};
