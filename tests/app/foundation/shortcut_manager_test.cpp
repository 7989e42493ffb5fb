/*
 * Checks how CShortcutManager turns the text of an INI file into key sequences and shortcuts. A
 * lookup needs a category, which names the INI section, then an action and optionally a variant
 * that adds a modifier. Each sequence handed out is also recorded per category and action, and can
 * be listed afterwards. Anything that cannot be resolved gives an empty sequence, not an error.
 */
#include "foundation/shortcut_manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QShortcut>
#include <QTemporaryDir>
#include <QWidget>

namespace shortcut_manager_test {

// Temporary program folder with a shortcut file at the default place. path is computed from dir,
// so dir has to stay declared first. The folder is deleted with the object, which must therefore
// outlive the use of its path.
struct ShortcutFile {
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/programXXXXXX")};
    QString path = CShortcutManager::DefaultFilePath(dir.path());

    explicit ShortcutFile(const QByteArray &content)
    {
        // Opening a file for writing does not create its folder, so this has to come first.
        QDir(dir.path()).mkpath(QStringLiteral("settings"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
};

// One entry for each accepted form (Qt key name, standard key name, portable text), followed by
// entries that must give no key.
const QByteArray kFile = "[Test]\n"
                         "left=Qt::Key_Left\n"
                         "plus=Qt::Key_Plus\n"
                         "zoom=QKeySequence::ZoomIn\n"
                         "refresh=F5\n"
                         "save=Ctrl+Shift+S\n"
                         "badKey=Qt::Key_Bogus\n"
                         "badStandard=QKeySequence::Bogus\n"
                         "newerStandard=QKeySequence::FullScreen\n"
                         "empty=\n";

TEST(ShortcutManager, ValueFormsAndModifierVariants)
{
    ShortcutFile file(kFile);
    CShortcutManager manager(file.path);
    ASSERT_TRUE(manager.HasFile());
    manager.SetCategory(QStringLiteral("Test"));

    // The keys behind a standard sequence depend on the platform, so the expectation is asked from
    // Qt rather than spelled out.
    const QKeySequence zoomIn(QKeySequence::ZoomIn);
    // Variant 1 adds Shift and variant 2 adds Ctrl; an unknown variant such as 7 gives the plain
    // key. Standard sequences ignore the variant. For badKey variant 1 is asked on purpose: the
    // result has to be empty, not a lone Shift.
    const struct {
        const char *action;
        int variant;
        QKeySequence expected;
    } cases[] = {
        {"left", 0, QKeySequence(Qt::Key_Left)},
        {"left", 1, QKeySequence(Qt::SHIFT | Qt::Key_Left)},
        {"left", 2, QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"left", 7, QKeySequence(Qt::Key_Left)},
        {"plus", 0, QKeySequence(Qt::Key_Plus)},
        {"zoom", 0, zoomIn},
        {"zoom", 1, zoomIn},
        {"zoom", 2, zoomIn},
        {"refresh", 2, QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {"refresh", 1, QKeySequence(Qt::SHIFT | Qt::Key_F5)},
        {"save", 0, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"badKey", 1, QKeySequence()},
        {"badStandard", 0, QKeySequence()},
        {"newerStandard", 0, QKeySequence()},
        {"empty", 0, QKeySequence()},
        {"missing", 0, QKeySequence()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(manager.GetKeySequence(QString::fromLatin1(c.action), c.variant), c.expected)
            << c.action << " variant " << c.variant;
}

TEST(ShortcutManager, RecordsEachHandedOutSequenceOnce)
{
    ShortcutFile file(kFile);
    CShortcutManager manager(file.path);

    // Without a category nothing is found and nothing recorded.
    EXPECT_TRUE(manager.GetKeySequence(QStringLiteral("left")).isEmpty());
    EXPECT_EQ(manager.GetSequenceCount(QString(), QStringLiteral("left")), 0);

    manager.SetCategory(QStringLiteral("Test"));
    // Five requests, but only three different sequences: plain, Shift and Ctrl. Repeats must not
    // add entries, so the count below is 3.
    for (int variant : {0, 0, 1, 2, 2})
        manager.GetKeySequence(QStringLiteral("left"), variant);
    // These two lookups give empty sequences, which are not recorded; their counts below stay at
    // 0.
    manager.GetKeySequence(QStringLiteral("badKey"));
    manager.GetKeySequence(QStringLiteral("missing"));

    ASSERT_EQ(manager.GetSequenceCount(QStringLiteral("Test"), QStringLiteral("left")), 3);
    EXPECT_EQ(manager.GetSequence(QStringLiteral("Test"), QStringLiteral("left"), 0), QKeySequence(Qt::Key_Left));
    // Index 2 is a position in the record, in order of first request. It matches the variant
    // number only because the variants were asked for in the order 0, 1, 2.
    EXPECT_EQ(manager.GetSequence(QStringLiteral("Test"), QStringLiteral("left"), 2),
              QKeySequence(Qt::CTRL | Qt::Key_Left));
    // Valid positions are 0 to 2, so 3 and -1 test both ends and must give an empty sequence.
    EXPECT_TRUE(manager.GetSequence(QStringLiteral("Test"), QStringLiteral("left"), 3).isEmpty());
    EXPECT_TRUE(manager.GetSequence(QStringLiteral("Test"), QStringLiteral("left"), -1).isEmpty());
    EXPECT_EQ(manager.GetSequenceCount(QStringLiteral("Test"), QStringLiteral("badKey")), 0);
    EXPECT_EQ(manager.GetSequenceCount(QStringLiteral("Test"), QStringLiteral("missing")), 0);
    EXPECT_EQ(manager.GetSequenceCount(QStringLiteral("Other"), QStringLiteral("left")), 0);

    manager.Clear();
    EXPECT_EQ(manager.GetSequenceCount(QStringLiteral("Test"), QStringLiteral("left")), 0);
}

TEST(ShortcutManager, CreatesWindowShortcutsOwnedByTheWidget)
{
    ShortcutFile file(kFile);
    CShortcutManager manager(file.path);
    manager.SetCategory(QStringLiteral("Test"));
    QWidget window;
    // Variant 1 turns the file's F5 into Shift+F5. The window is the parent and deletes the
    // shortcut, so the caller must not.
    QShortcut *shortcut = manager.CreateShortcut(&window, QStringLiteral("refresh"), 1);
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->parent(), &window);
    EXPECT_EQ(shortcut->context(), Qt::WindowShortcut);
    EXPECT_EQ(shortcut->key(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    // Without a key no shortcut object is made at all, which the child count of 1 below confirms.
    // Callers have to check for null.
    EXPECT_EQ(manager.CreateShortcut(&window, QStringLiteral("missing")), nullptr);
    EXPECT_EQ(window.findChildren<QShortcut *>().size(), 1);
}

TEST(ShortcutManager, MissingOrUnusableFileGivesNoKeys)
{
    ShortcutFile empty("");
    const QString missing = CShortcutManager::DefaultFilePath(empty.dir.path() + QStringLiteral("/nowhere"));
    // Two kinds of unusable path: one that does not exist, and one that exists but is a folder.
    for (const QString &path : {missing, empty.dir.path()}) {
        CShortcutManager manager(path);
        EXPECT_FALSE(manager.HasFile()) << path.toStdString();
        manager.SetCategory(QStringLiteral("CropWindow"));
        EXPECT_TRUE(manager.GetKeySequence(QStringLiteral("moveLeft"), 1).isEmpty());
        manager.SetCategory(QStringLiteral("Menu"));
        EXPECT_TRUE(manager.GetKeySequence(QStringLiteral("openProjectAct")).isEmpty());
        EXPECT_EQ(manager.GetSequenceCount(QStringLiteral("Menu"), QStringLiteral("openProjectAct")), 0);
    }
    // A file is taken as it stands: what it leaves out has no key.
    ShortcutFile own("[CropWindow]\nmoveRight=Qt::Key_Right\n");
    CShortcutManager manager(own.path);
    manager.SetCategory(QStringLiteral("CropWindow"));
    EXPECT_TRUE(manager.GetKeySequence(QStringLiteral("moveLeft")).isEmpty());
    EXPECT_EQ(manager.GetKeySequence(QStringLiteral("moveRight")), QKeySequence(Qt::Key_Right));
}

} // namespace shortcut_manager_test
