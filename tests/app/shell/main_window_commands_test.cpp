// The commands of the main window and its menu bar: every command exists once with its
// text, icon and first state; what has no target yet is disabled, not silent.

#include "window_fixture.h"

#include "app/foundation/modal_helpers.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/interface_style.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace main_window_commands_test {

QString T(const char *text)
{
    return HDRMainWindow::tr(text);
}

// A menu's entries: separators as "-", submenus as ">" and their title.
QStringList Entries(const QMenu *menu)
{
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-")
                                          : (action->menu() ? QStringLiteral(">") : QString()) + action->text());
    return entries;
}

QMenu *Menu(HDRMainWindow &window, const char *title)
{
    for (QAction *action : window.menuBar()->actions())
        if (action->text() == T(title))
            return action->menu();
    return nullptr;
}

QAction *Command(HDRMainWindow &window, const char *text)
{
    const QList<QAction *> found = window.findChildren<QAction *>();
    for (QAction *action : found)
        if (action->text() == T(text))
            return action;
    return nullptr;
}

using MainWindowCommands = qm_test::MainWindowFixture;

TEST_F(MainWindowCommands, MenuBarHoldsEveryCommandInItsPlace)
{
    SetOptions({{QStringLiteral("external/editorname"), QStringLiteral("Editor One")},
                {QStringLiteral("external/editorname12"), QStringLiteral("Editor Twelve")}});
    auto window = Open();
    QStringList bar;
    for (const QAction *action : window->menuBar()->actions())
        bar << action->text();
    EXPECT_EQ(bar, (QStringList{T("Datei"), T("Bearbeiten"), T("Ansicht"), T("Extras"), T("Addons"),
                                T("Information")}));

    EXPECT_EQ(Entries(Menu(*window, "Datei")),
              (QStringList{T("Startseite"), "-", T("Velquin Sorvane Einzelbild laden..."), T("Bilddaten-Browser..."),
                           T("Stapelverarbeitung..."), T("Stapelverarbeitung (32-Bit HDR)..."),
                           T("History anzeigen..."), "-", T("Ergebnisbild speichern..."),
                           ">" + T("Ergebnisbild extern öffnen"), T("Belichtungsreihe erzeugen..."), "-",
                           T("Ergebnisbild drucken..."), "-", T("Ergebnisbild in die Zwischenablage..."), "-",
                           ">" + T("Projekte..."), "-", T("Beenden")}));
    EXPECT_EQ(Entries(Menu(*window, "Bearbeiten")), QStringList{T("Tonemapping/Post-Processing")});
    const QStringList view = Entries(Menu(*window, "Ansicht"));
    ASSERT_EQ(view.size(), 11);
    EXPECT_EQ(view.mid(0, 4), (QStringList{T("Exif"), T("Histogramm"), T("Interface ein/ausblenden"), "-"}));
    EXPECT_TRUE(view[4].startsWith(">" + T("Styles...")));
    EXPECT_TRUE(view[5].startsWith(">" + T("Font...")));
    EXPECT_EQ(view.mid(7), (QStringList{"-", T("Rahmenfarbe: Graukarte"), "-", T("Fenster zurücksetzen")}));
    EXPECT_EQ(
        Entries(Menu(*window, "Extras")),
        (QStringList{T("RAW-Entwicklung Velquin..."), T("RAW-Modul..."), "-", T("Belichtungsreihe analysieren..."),
                     T("Ungenutzte Bilder entfernen..."), "-", T("Benchmark"), T("Farbmodul..."), T("Messmodul..."),
                     "-", T("Einstellungen..."), ">" + T("Zurücksetzen"), "-", T("Undopunkt setzen"), T("Timeline")}));
    EXPECT_EQ(Entries(Menu(*window, "Addons")),
              (QStringList{T("Addon importieren"), T("Addon entfernen"), T("Addon Informationen")}));
    EXPECT_EQ(Entries(Menu(*window, "Information")),
              (QStringList{T("Neutral Homepage"), T("Shortcut Window..."), T("Rawformat Window..."), "-",
                           T("Updateprüfung"), T("Über dieses Programm...")}));

    // Styles: the free style first, then the seven numbered ones; the current one checked.
    const QMenu *styles = Menu(*window, "Ansicht")->actions()[4]->menu();
    ASSERT_EQ(styles->actions().size(), 8);
    EXPECT_EQ(styles->actions()[0]->text(), T("StyleSheet free"));
    EXPECT_EQ(styles->actions()[3]->text(), T("StyleSheet 3"));
    EXPECT_TRUE(styles->actions()[3]->isChecked());
    // The font menu starts with the default font and a separator.
    const QMenu *fonts = Menu(*window, "Ansicht")->actions()[5]->menu();
    ASSERT_GE(fonts->actions().size(), 2);
    EXPECT_EQ(fonts->actions()[0]->text(), T("Defaultfont"));
    EXPECT_TRUE(fonts->actions()[1]->isSeparator());

    // The send-to menu: twelve editors under the options' names, each entry enabled (the
    // menu's own action is not while there is no document).
    const QMenu *sendTo = Menu(*window, "Datei")->actions()[9]->menu();
    ASSERT_EQ(sendTo->actions().size(), 12);
    EXPECT_EQ(sendTo->actions()[0]->text(), QStringLiteral("Editor One"));
    EXPECT_EQ(sendTo->actions()[11]->text(), QStringLiteral("Editor Twelve"));
    for (const QAction *entry : sendTo->actions())
        EXPECT_TRUE(entry->isEnabled());
    EXPECT_FALSE(Menu(*window, "Datei")->actions()[9]->isEnabled());
}

TEST_F(MainWindowCommands, FirstStatesIconsAndTargets)
{
    auto window = Open();
    const struct {
        const char *text;
        bool enabled;
        bool checkable;
    } commands[] = {
        {"Beenden", true, false},
        {"Fenster zurücksetzen", true, false},
        {"Statistik", true, false},
        {"Über dieses Programm...", true, false},
        {"Compare Window", true, true},
        {"Panorama Viewer", true, false},
        {"Startseite", true, false},
        {"Projekt öffnen...", true, false},
        // Enabled by a shown document, or by unsaved work.
        {"Ergebnisbild speichern...", false, false},
        {"Bildsequenz Player", false, false},
        {"Tonemapping/Post-Processing", false, true},
        {"Informationsfenster", false, true},
        {"Belichtungsreihe analysieren...", false, false},
        {"Projekt speichern unter...", false, false},
        {"Projekt speichern", false, false},
        // Only installed examples can be opened; the tests install none.
        {"Beispiel laden", false, false},
        // Their targets are not built yet.
        {"Ergebnisbild drucken...", false, false},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.text);
        QAction *action = Command(*window, c.text);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->parent(), window.get());
        EXPECT_EQ(action->isEnabled(), c.enabled);
        EXPECT_EQ(action->isCheckable(), c.checkable);
        EXPECT_FALSE(action->isChecked());
        EXPECT_FALSE(action->icon().isNull()) << "the icon theme names it";
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/silk/index.theme")));

    // The frame colour: created checked, switched to the grey card by the default layout,
    // which names it; disabled until there is a picture.
    QAction *frameColour = Menu(*window, "Ansicht")->actions()[8];
    EXPECT_TRUE(frameColour->isCheckable());
    EXPECT_FALSE(frameColour->isChecked());
    EXPECT_EQ(frameColour->text(), T("Rahmenfarbe: Graukarte"));
    EXPECT_FALSE(frameColour->isEnabled());
    // Two histogram actions, one for the menu and one for the tool bar, and three
    // example actions told apart only by which one sends.
    int histograms = 0, examples = 0;
    for (const QAction *action : window->findChildren<QAction *>()) {
        histograms += action->text() == T("Histogramm");
        examples += action->text() == T("Beispiel laden");
    }
    EXPECT_EQ(histograms, 2);
    EXPECT_EQ(examples, 3);

    // The logo button, on the start set of the main tool bar, takes its size from the
    // screen class.
    const auto logo = window->findChild<QToolBar *>(QStringLiteral("toolBar"))->findChildren<GUI::CPushButton *>();
    ASSERT_EQ(logo.size(), 1);
    EXPECT_EQ(logo[0]->size(), QSize(68, 38));
    window.reset();
    qm_test::StartEngineWithScreenWidth(3840);
    window = Open();
    EXPECT_EQ(window->findChild<QToolBar *>(QStringLiteral("toolBar"))->findChild<GUI::CPushButton *>()->size(),
              QSize(68, 46));
    qm_test::StartEngineWithScreenWidth(1920);
}

TEST_F(MainWindowCommands, StatisticAndExitRun)
{
    auto window = Open();
    QString shown;
    {
        const auto closer = qm_test::WhenModalShows([&](QWidget *modal) {
            shown = modal->objectName();
            static_cast<QDialog *>(modal)->reject();
        });
        Command(*window, "Statistik")->trigger();
    }
    EXPECT_EQ(shown, QStringLiteral("statistic_window"));

    window->show();
    testing::internal::CaptureStdout();
    Command(*window, "Beenden")->trigger();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("HDRMainWindow::exit()"), std::string::npos);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QFile::exists(m_sUserFolder + QStringLiteral("window.ini"))) << "closed as any close";
}

TEST(FontFamilyMenu, ListsPlainInterfaceFamiliesOnly)
{
    const struct {
        const char *family;
        bool listed;
    } cases[] = {
        {"Times New Roman", true}, {"Courier New", true},  {"Lucida Sans Unicode", true}, {"Trebuchet MS", true},
        {"ARIAL", true},           {"DejaVu Sans", true},  {"Arial Narrow", false},       {"Calibri Light", false},
        {"DejaVu Sans Mono", false}, {"Microsoft Sans Serif", false}, {"Georgia", false},  {"Wingdings", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CInterfaceStyle::IsListedFontFamily(QString::fromLatin1(c.family)), c.listed) << c.family;
}

} // namespace main_window_commands_test
