// The style state in "stylecode.ini" and its three menus.

#include "foundation/interface_style.h"

#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/user_folder.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QMenu>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

namespace
{

// The readers and StyleToFolderSettings both build their path from this name, so what one writes
// the others find again.
const QString kStyleFile = QStringLiteral("stylecode.ini");

// One row per style. The first seven rows must stay in code order, because CreateStyleMenus uses
// the codes 0 to 6 directly as indexes. Code 99 sits at index 7 and can only be reached through
// FindStyle.
struct SStyleEntry {
    int code;
    const char *text;
    const char *icon;
    int menuColor; // what choosing the built-in style writes as style colour
};

// The texts are translated where they are shown; the markers let the translation tools
// find them.
constexpr SStyleEntry kStyles[] = {
    {0, QT_TRANSLATE_NOOP("HDRMainWindow", "StyleSheet 1"), "StyleSheet1", 0x635F67},
    {1, QT_TRANSLATE_NOOP("HDRMainWindow", "StyleSheet 2"), "StyleSheet2", 0x67675F},
    {2, QT_TRANSLATE_NOOP("HDRMainWindow", "StyleSheet 3"), "StyleSheet3", 0x676767},
    {3, QT_TRANSLATE_NOOP("HDRMainWindow", "StyleSheet 4"), "StyleSheet4", 0xBFBFBF},
    {4, QT_TRANSLATE_NOOP("HDRMainWindow", "StyleSheet 5"), "StyleSheet5", 0x5F5F67},
    {5, QT_TRANSLATE_NOOP("HDRMainWindow", "StyleSheet 6"), "StyleSheet6", 0x6F5F5F},
    {6, QT_TRANSLATE_NOOP("HDRMainWindow", "StyleSheet 7"), "StyleSheet7", 0x6F675F},
    {99, QT_TRANSLATE_NOOP("HDRMainWindow", "StyleSheet free"), "StyleSheetFree", -1},
};

// Indexed by the stored size class 0 to 4, while text and icon count from 1: class 2 shows
// "Fontsize 3".
constexpr const char *kFontSizeTexts[] = {
    QT_TRANSLATE_NOOP("HDRMainWindow", "Fontsize 1"), QT_TRANSLATE_NOOP("HDRMainWindow", "Fontsize 2"),
    QT_TRANSLATE_NOOP("HDRMainWindow", "Fontsize 3"), QT_TRANSLATE_NOOP("HDRMainWindow", "Fontsize 4"),
    QT_TRANSLATE_NOOP("HDRMainWindow", "Fontsize 5"),
};

// Searches by code because code and index differ for 99. A code from the file that has no row,
// such as 7, gives null.
const SStyleEntry *FindStyle(int code)
{
    for (const SStyleEntry &entry : kStyles)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// Null when the file is missing: the callers then use the start-up defaults.
std::unique_ptr<QSettings> OpenStyleFile()
{
    const QString path = Helper::UserFilePath(kStyleFile);
    // QSettings accepts a missing file and just finds no keys in it. Without this test the callers
    // would get 0 from ReadInt instead of their own defaults.
    if (!QFileInfo::exists(path))
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// A missing key or a value that does not convert reads as 0.
int ReadInt(const QSettings &settings, const QString &key)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok ? value : 0;
}

// Accepts "true" in any letter case and any non-zero whole number: "1" and " TRUE " are true,
// while "0", "yes" and a missing key are false.
bool ReadBool(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    // A value parsed from an INI file arrives as text, but one that QSettings still holds from a
    // setValue call can be a real bool.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number != 0;
}

QString ReadText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    // QSettings splits an unquoted INI value at its commas, and toString() on a list of several
    // parts is empty. Joining restores the text: "Arial, Bold" is read as two parts and becomes
    // "Arial, Bold" again.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void Log(const char *label, const QByteArray &value)
{
    std::printf("%s: %s\n", label, value.constData());
    // Flushed so that the line shows up at once even when stdout is buffered, as with a pipe.
    std::fflush(stdout);
}

} // namespace

CInterfaceStyle::CInterfaceStyle() = default;
CInterfaceStyle::~CInterfaceStyle() = default;

// The menus belong to the main window's translation context. The translation tools take
// the context of a tr() call from the class it stands in, so fixed texts below name the
// context themselves; tr() serves the texts of the tables.
QString CInterfaceStyle::tr(const char *text)
{
    return QCoreApplication::translate("HDRMainWindow", text);
}

int CInterfaceStyle::StyleCodeFromFolderSettings()
{
    const auto settings = OpenStyleFile();
    // Style 2 stands for a missing file only; a file without the key gives style 0 through
    // ReadInt.
    const int code = settings ? ReadInt(*settings, QStringLiteral("stylecode")) : 2;
    Log("StyleCodeFromFolderSettings", QByteArray::number(code));
    return code;
}

int CInterfaceStyle::StyleColorFromFolderSettings()
{
    const auto settings = OpenStyleFile();
    const int color = settings ? ReadInt(*settings, QStringLiteral("stylecolor")) : 0x5F5F5F;
    // The cast makes a negative colour print as its bit pattern: -1 becomes ffffffff.
    Log("StyleColorFromFolderSettings", QByteArray::number(uint(color), 16));
    return color;
}

bool CInterfaceStyle::StyleBorderFromFolderSettings()
{
    const auto settings = OpenStyleFile();
    const bool border = settings ? ReadBool(*settings, QStringLiteral("styleborder")) : false;
    Log("StyleBorderFromFolderSettings", border ? "1" : "0");
    return border;
}

int CInterfaceStyle::StyleFontSizeFromFolderSettings()
{
    const auto settings = OpenStyleFile();
    // The value is not limited to 0 to 4 here; UpdateFontSizeMenu copes with a class outside that
    // range.
    const int fontSize = settings ? ReadInt(*settings, QStringLiteral("stylefontsize")) : 2;
    Log("StyleFontSizeFromFolderSettings", QByteArray::number(fontSize));
    return fontSize;
}

QString CInterfaceStyle::StyleFontFamilyFromFolderSettings()
{
    const auto settings = OpenStyleFile();
    // A missing file and a missing key both give an empty family, which UpdateFontMenuTitle shows
    // as no family at all.
    const QString family = settings ? ReadText(*settings, QStringLiteral("stylefontfamily")) : QString();
    Log("StyleFontFamilyFromFolderSettings", family.toLocal8Bit());
    return family;
}

void CInterfaceStyle::StyleToFolderSettings(int code, int color, bool roundedCorners, int fontSizeClass,
                                            const QString &fontFamily)
{
    // The style still changes for this session when its file cannot be written.
    GUI::UpdateSettingsFile(
        Helper::UserFilePath(kStyleFile),
        [&](QSettings &settings) {
            // These five keys must match the ones the FolderSettings readers ask for, or a saved
            // value is not found at the next read.
            settings.setValue(QStringLiteral("stylecode"), code);
            settings.setValue(QStringLiteral("stylecolor"), color);
            settings.setValue(QStringLiteral("styleborder"), roundedCorners);
            settings.setValue(QStringLiteral("stylefontsize"), fontSizeClass);
            settings.setValue(QStringLiteral("stylefontfamily"), fontFamily);
        },
        StyleSheetHost());
    // Only the members change here. The menus keep their old titles and ticks until
    // UpdateStyleMenu and UpdateFontSizeMenu run.
    m_iStyleCode = code;
    m_iStyleColor = color;
    m_bStyleBorder = roundedCorners;
    m_iStyleFontSize = fontSizeClass;
    m_sStyleFontFamily = fontFamily;
}

// Each reader opens the file for itself, so a missing file gives 2, 0x5F5F5F, false, 2 and an
// empty family. Call this before CreateStyleMenus, which sets the first ticks and titles from
// these members.
void CInterfaceStyle::ReadStyleFromFolderSettings()
{
    m_iStyleCode = StyleCodeFromFolderSettings();
    m_iStyleColor = StyleColorFromFolderSettings();
    m_bStyleBorder = StyleBorderFromFolderSettings();
    m_iStyleFontSize = StyleFontSizeFromFolderSettings();
    m_sStyleFontFamily = StyleFontFamilyFromFolderSettings();
}

// A family needs at least one wanted word and no unwanted one, both matched anywhere in the name
// and in any letter case. "Arial" passes, "Arial Narrow" fails on "narrow", and "Segoe UI" fails
// because it has no wanted word.
bool CInterfaceStyle::IsListedFontFamily(const QString &family)
{
    // Plain families of the common interface fonts; decorative, symbol, narrow, light and
    // heavy cuts and monospaced or serif faces stay out.
    static const char *const kWanted[] = {"arial",   "calibri", "courier", "lucida",         "verdana",
                                          "vrinda",  "tahoma",  "times",   "bold",           "regular",
                                          "sans",    "century gothic",     "myriad pro",     "trebuchet ms"};
    // Parts of words count too: "cond" also rejects "Condensed", and "hand" rejects "Lucida
    // Handwriting".
    static const char *const kUnwanted[] = {
        "book",   "haettenschweiler", "marlett", "mistral", "webdings", "wingdings",   "Mono",  "ms outlook", "curlz",
        "light",  "black",            "semi",    "italic",  "outline",  "serif",       "hand",  "script",     "brush",
        "ultra",  "extra",            "symbol",  "calligraphy",         "adobe",       "rosewood", "cond", "narrow"};
    const auto containsAny = [&family](const auto &words) {
        return std::any_of(std::begin(words), std::end(words), [&family](const char *word) {
            return family.contains(QLatin1String(word), Qt::CaseInsensitive);
        });
    };
    return containsAny(kWanted) && !containsAny(kUnwanted);
}

// Builds the three menus as children of the owner, remembers them in m_Menus and returns a copy
// that holds the same pointers.
SStyleMenus CInterfaceStyle::CreateStyleMenus(QWidget *owner, const std::function<void(QAction *)> &onTriggered)
{
    SStyleMenus menus;
    // This menu is not created here. It is carried over because m_Menus is replaced as a whole
    // further down.
    menus.pSendResultMenu = m_Menus.pSendResultMenu;
    auto addAction = [&](QMenu *menu, const QString &text, const QString &icon, bool checkable) {
        QAction *action = menu->addAction(QIcon::fromTheme(icon), text);
        action->setCheckable(checkable);
        // Calling an empty std::function throws, so without a handler nothing is connected. The
        // lambda keeps its own copy of the handler because the connection outlives this call, and
        // it ends with the menu, its context object.
        if (onTriggered)
            QObject::connect(action, &QAction::triggered, menu, [onTriggered, action] { onTriggered(action); });
        return action;
    };

    menus.pStyleMenu = new QMenu(QCoreApplication::translate("HDRMainWindow", "Styles..."), owner);
    menus.pStyleMenu->setIcon(QIcon::fromTheme(QStringLiteral("StyleMenu")));
    // The custom style comes first in the menu. The result of FindStyle is used unchecked, so the
    // table must keep a row for kCustomStyleCode.
    menus.pCustomStyleAction =
        addAction(menus.pStyleMenu, tr(FindStyle(kCustomStyleCode)->text), QStringLiteral("StyleSheetFree"), true);
    for (int code = 0; code < 7; ++code)
        menus.apStyleActions[size_t(code)] =
            addAction(menus.pStyleMenu, tr(kStyles[code].text), QString::fromLatin1(kStyles[code].icon), true);

    menus.pFontFamilyMenu = new QMenu(QCoreApplication::translate("HDRMainWindow", "Font..."), owner);
    menus.pFontFamilyMenu->setIcon(QIcon::fromTheme(QStringLiteral("FontFamilyMenu")));
    QAction *reset = addAction(menus.pFontFamilyMenu, QCoreApplication::translate("HDRMainWindow", "Defaultfont"),
                               QStringLiteral("FontFamilyMenu_Reset"), false);
    // The empty string is the same value the member holds when no family is stored.
    reset->setData(QString());
    menus.pFontFamilyMenu->addSeparator();
    int listed = 0;
    for (const QString &family : QFontDatabase::families()) {
        // The limit counts listed entries only; families that the filter skips do not use it up.
        if (listed == kMaxListedFontFamilies)
            break;
        if (!IsListedFontFamily(family))
            continue;
        QAction *entry = addAction(menus.pFontFamilyMenu, family, QStringLiteral("FontFamilyMenu_Entry"), false);
        entry->setData(family);
        ++listed;
    }

    menus.pFontSizeMenu = new QMenu(QCoreApplication::translate("HDRMainWindow", "Fontsize..."), owner);
    menus.pFontSizeMenu->setIcon(QIcon::fromTheme(QStringLiteral("FontMenu")));
    for (int c = 0; c < 5; ++c)
        menus.apFontSizeActions[size_t(c)] =
            addAction(menus.pFontSizeMenu, tr(kFontSizeTexts[c]), QStringLiteral("FontSize%1").arg(c + 1), true);

    // Must come before the two updates, which work on m_Menus and not on the local copy.
    m_Menus = menus;
    UpdateStyleMenu();
    UpdateFontSizeMenu();
    return menus;
}

// Can run before the menus exist, since every pointer is tested. Code 3 gives the title "Styles...
// (StyleSheet 4)" before translation; an unknown code leaves title and icon as they are but clears
// all ticks.
void CInterfaceStyle::UpdateStyleMenu()
{
    if (const SStyleEntry *entry = FindStyle(m_iStyleCode); entry && m_Menus.pStyleMenu) {
        m_Menus.pStyleMenu->setTitle(QCoreApplication::translate("HDRMainWindow", "Styles...") + QStringLiteral(" (") +
                                     tr(entry->text) + QStringLiteral(")"));
        m_Menus.pStyleMenu->setIcon(QIcon::fromTheme(QString::fromLatin1(entry->icon)));
    }
    // setChecked emits toggled but not triggered, so moving the ticks does not call the
    // onTriggered handler.
    for (int code = 0; code < 7; ++code)
        if (QAction *action = m_Menus.apStyleActions[size_t(code)])
            action->setChecked(code == m_iStyleCode);
    if (m_Menus.pCustomStyleAction)
        m_Menus.pCustomStyleAction->setChecked(m_iStyleCode == kCustomStyleCode);
    UpdateFontMenuTitle();
}

// Starts again from the bare title each time, so an earlier family name never stays behind.
void CInterfaceStyle::UpdateFontMenuTitle()
{
    if (!m_Menus.pFontFamilyMenu)
        return;
    QString title = QCoreApplication::translate("HDRMainWindow", "Font...");
    if (!m_sStyleFontFamily.isEmpty())
        title += QStringLiteral(" (") + m_sStyleFontFamily + QStringLiteral(")");
    m_Menus.pFontFamilyMenu->setTitle(title);
}

void CInterfaceStyle::UpdateFontSizeMenu()
{
    // Class 2 picks the icon "FontSize3". A class outside 0 to 4 keeps the current icon, and the
    // loop below then ticks nothing.
    if (m_iStyleFontSize >= 0 && m_iStyleFontSize <= 4 && m_Menus.pFontSizeMenu)
        m_Menus.pFontSizeMenu->setIcon(QIcon::fromTheme(QStringLiteral("FontSize%1").arg(m_iStyleFontSize + 1)));
    for (int c = 0; c < 5; ++c)
        if (QAction *action = m_Menus.apFontSizeActions[size_t(c)])
            action->setChecked(c == m_iStyleFontSize);
}

// Gives -1 for the custom style as well as for an unknown code, so callers cannot tell the two
// apart by the result.
int CInterfaceStyle::BuiltInStyleColor(int code)
{
    const SStyleEntry *entry = FindStyle(code);
    return entry ? entry->menuColor : -1;
}
