/*
 * Checks how the interface style is stored, expanded into style sheets and switched from the
 * menus. The state is kept in an ini file in the user folder, and its readers also print to
 * stdout, so the tests capture that output. Expanding a sheet has a side effect: it hands the
 * colours to the engine, so the tests for colours and buttons first store a style and then expand.
 * The first fixture works on CInterfaceStyle alone; the derived one triggers menu actions on a
 * fake main window and compares refresh steps, stored values and the resulting sheet.
 */
#include "foundation/Helper/user_folder.h"
#include "foundation/interface_style.h"

#include "core/engine_state.h"
#include "fake_main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>

namespace interface_style_test {

QString StyleFile()
{
    return Helper::UserFilePath(QStringLiteral("stylecode.ini"));
}

// ASSERT_TRUE needs a void function and leaves just this one when it fails; the calling test goes
// on.
void WriteStyleFile(const QByteArray &content)
{
    QFile file(StyleFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

struct StoredStyle {
    int code;
    int color;
    bool border;
    int fontSize;
    QString family;
};

// Reads each value from the file through the static readers, so the result shows what was stored
// and not what some style object remembers. The capture keeps the readers' log lines out of the
// test output. Do not call it inside another capture, as gtest allows one at a time.
StoredStyle ReadStored()
{
    testing::internal::CaptureStdout();
    StoredStyle s{CInterfaceStyle::StyleCodeFromFolderSettings(), CInterfaceStyle::StyleColorFromFolderSettings(),
                  CInterfaceStyle::StyleBorderFromFolderSettings(), CInterfaceStyle::StyleFontSizeFromFolderSettings(),
                  CInterfaceStyle::StyleFontFamilyFromFolderSettings()};
    testing::internal::GetCapturedStdout();
    return s;
}

class InterfaceStyle : public testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(StyleFile());
        // Font sizes depend on the screen width, so the engine starts with a known one; a case
        // that needs another width starts it again.
        qm_test::StartEngineWithScreenWidth(1920);
    }
};

TEST_F(InterfaceStyle, MissingFileGivesTheStartDefaults)
{
    testing::internal::CaptureStdout();
    CInterfaceStyle style;
    // Without a file the readers give usable defaults such as style 2 and font class 2. This
    // differs from a file that exists but lacks a key, which reads as 0. The log has one line per
    // reader, in reading order, with the colour in hex.
    style.ReadStyleFromFolderSettings();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(style.StyleCode(), 2);
    EXPECT_EQ(style.StyleColor(), 0x5F5F5F);
    EXPECT_FALSE(style.StyleBorder());
    EXPECT_EQ(style.StyleFontSize(), 2);
    EXPECT_EQ(style.StyleFontFamily(), QString());
    EXPECT_EQ(log, "StyleCodeFromFolderSettings: 2\nStyleColorFromFolderSettings: 5f5f5f\n"
                   "StyleBorderFromFolderSettings: 0\nStyleFontSizeFromFolderSettings: 2\n"
                   "StyleFontFamilyFromFolderSettings: \n");
}

TEST_F(InterfaceStyle, ExistingFileReadsMissingOrBadKeysAsZero)
{
    struct Case {
        const char *content;
        StoredStyle expected;
    };
    // A value that does not parse as a whole counts as 0 and is not cut to its readable part:
    // "12x" does not become 12, nor "1.5" become 1. Numbers are not checked against the known
    // styles either, so 99 comes back as it is.
    const Case cases[] = {
        {"[General]\nstylecode=99\n", {99, 0, false, 0, QString()}},
        {"[General]\nstylecode=abc\nstylecolor=12x\nstyleborder=maybe\nstylefontsize=1.5\n",
         {0, 0, false, 0, QString()}},
        {"[General]\nstyleborder=true\nstylefontsize=4\nstylefontfamily=Tahoma\n", {0, 0, true, 4, "Tahoma"}},
        {"\x01\x02garbage without any structure\n[[[\n=\n", {0, 0, false, 0, QString()}},
        {"", {0, 0, false, 0, QString()}},
    };
    for (const Case &c : cases) {
        WriteStyleFile(QByteArray(c.content));
        const StoredStyle s = ReadStored();
        EXPECT_EQ(s.code, c.expected.code) << c.content;
        EXPECT_EQ(s.color, c.expected.color) << c.content;
        EXPECT_EQ(s.border, c.expected.border) << c.content;
        EXPECT_EQ(s.fontSize, c.expected.fontSize) << c.content;
        EXPECT_EQ(s.family, c.expected.family) << c.content;
    }
}

TEST_F(InterfaceStyle, WriteThenReadGivesTheStateBack)
{
    CInterfaceStyle style;
    // The comma in the family name must not split the value into a list. The last check shows that
    // the call also updates the object itself, without a new read.
    style.StyleToFolderSettings(99, 0x123456, true, 4, QStringLiteral("Noto Sans, Bold"));
    const StoredStyle s = ReadStored();
    EXPECT_EQ(s.code, 99);
    EXPECT_EQ(s.color, 0x123456);
    EXPECT_TRUE(s.border);
    EXPECT_EQ(s.fontSize, 4);
    EXPECT_EQ(s.family, QStringLiteral("Noto Sans, Bold"));
    EXPECT_EQ(style.StyleFontFamily(), QStringLiteral("Noto Sans, Bold"));
}

TEST_F(InterfaceStyle, PlaceholderExpansion)
{
    struct Case {
        int code;
        // Counts for the custom style 99; the built-in styles bring their own colours, so their
        // rows leave it at 0.
        int color;
        bool border;
        int fontSize;
        int screenWidth;
        const char *sheet;
        const char *expected;
    };
    // The # belongs to the sheet, not to the tag, which yields six bare hex digits or, for the RGB
    // form, "202,202,202". A suffix such as +9 or -3 is part of a longer tag and must be matched
    // before the short one, or "#282828+9" would be left over. Where no such variant exists, the
    // short tag is replaced and the rest stays, as in "#cacaca+3". Unknown tags stay as they are.
    // White cannot get lighter, so its +1 and +5 variants stay at ffffff.
    const Case cases[] = {
        {2, 0, false, 2, 1920, "#STYLE_BACKGROUND", "#282828"},
        {2, 0, false, 2, 1920, "#STYLE_BACKGROUND+9", "#656565"},
        {2, 0, false, 2, 1920, "#STYLE_BORDERCOLOR", "#191919"},
        {2, 0, false, 2, 1920, "#STYLE_MAINCOLOR", "#505050"},
        {2, 0, false, 2, 1920, "#STYLE_TEXTCOLOR", "#cacaca"},
        {2, 0, false, 2, 1920, "rgba(STYLE_TEXTRGBCOLOR, 102)", "rgba(202,202,202, 102)"},
        {2, 0, false, 2, 1920, "STYLE_BORDERRADIUS STYLE_BORDERRADIUS+1", "1px 6px"},
        {2, 0, true, 2, 1920, "STYLE_BORDERRADIUS", "1px"}, // built-in styles stay flat
        {2, 0, false, 2, 1920, "STYLE_FONTSIZEMENU", "17px"},
        {2, 0, false, 2, 1920, "\"STYLE_FONTFAMILY\"", "\"\""},
        {3, 0, false, 2, 1920, "#STYLE_BACKGROUND #STYLE_TEXTCOLOR", "#989898 #4c4c4c"},
        {3, 0, false, 2, 1920, "#STYLE_MAINCOLOR+5 #STYLE_PROBARTEXTCOL", "#dbdbdb #212121"},
        {3, 0, false, 2, 1920, "#STYLE_SELECTCOLOR", "#81ff44"},
        {2, 0, false, 2, 1920, "#STYLE_SELECTCOLOR #STYLE_PROBARTEXTCOL", "#59b02f #f1e7df"},
        {0, 0, false, 2, 1920, "#STYLE_BACKGROUND #STYLE_TEXTCOLOR", "#232228 #b6b6b6"},
        {42, 0, true, 2, 1920, "#STYLE_BACKGROUND STYLE_BORDERRADIUS", "#282828 1px"}, // unknown code: default look
        {99, 0xFFFFFF, false, 2, 1920, "#STYLE_MAINCOLOR+1 #STYLE_MAINCOLOR+5 #STYLE_TEXTCOLOR",
         "#ffffff #ffffff #666666"},
        {99, 0x7F7F80, false, 2, 1920, "#STYLE_TEXTCOLOR+1", "#ffffff"}, // avg 127 is still dark
        {99, 0x000000, false, 2, 1920, "#STYLE_BACKGROUND #STYLE_TEXTCOLOR", "#000000 #000000"},
        {99, 0x646464, true, 2, 1920, "STYLE_BORDERRADIUS-3 STYLE_BORDERRADIUS-1 STYLE_BORDERRADIUS", "4px 5px 6px"},
        {2, 0, false, 4, 3840, "STYLE_FONTSIZEMENU STYLE_FONTSIZESPINBOX", "28px 20px"},
        {2, 0, false, 0, 1920, "STYLE_FONTSIZETOOLTIP STYLE_FONTSIZEHEADLINE", "10px 10px"},
        {2, 0, false, 7, 1920, "STYLE_FONTSIZEMENU", "STYLE_FONTSIZEMENU"}, // class outside 0..4
        {2, 0, false, 2, 1920, "STYLE_UNKNOWN #STYLE_TEXTCOLOR+3", "STYLE_UNKNOWN #cacaca+3"},
    };
    for (const Case &c : cases) {
        // Has to run before the expansion, because the width goes into the font sizes: class 4
        // gives a menu font of 28px at 3840, but 24px at 1920.
        qm_test::StartEngineWithScreenWidth(c.screenWidth);
        CInterfaceStyle style;
        style.StyleToFolderSettings(c.code, c.color, c.border, c.fontSize, QString());
        EXPECT_EQ(style.ReplaceStyleTags(QString::fromLatin1(c.sheet)), QString::fromLatin1(c.expected))
            << "code " << c.code << ": " << c.sheet;
    }
}

TEST_F(InterfaceStyle, ExpansionSetsTheEngineColours)
{
    CInterfaceStyle style;
    style.StyleToFolderSettings(2, 0x676767, false, 2, QString());
    // There is no sheet to expand here; the call is made for its side effect on the engine
    // colours. Storing the style alone is not enough, so each change of style is followed by such
    // a call.
    style.ReplaceStyleTags(QString());
    EXPECT_EQ(MP_UI_GetBackgroundColor(), 0x282828);
    EXPECT_EQ(MP_UI_GetMainColor(), 0x505050);
    EXPECT_EQ(MP_UI_GetDarkColor(), 0x373737); // 101 x 0.55

    style.StyleToFolderSettings(3, 0xBFBFBF, false, 2, QString());
    style.ReplaceStyleTags(QString());
    EXPECT_EQ(MP_UI_GetBackgroundColor(), 0x989898);
    EXPECT_EQ(MP_UI_GetMainColor(), 0xBFBFBF);
    EXPECT_EQ(MP_UI_GetDarkColor(), 0x9E9E9E); // 191 x 0.83

    // Channels are held within 0 to 255 after scaling: 300 becomes ff and -4 becomes 00. In the
    // text form the factor 2 turns 100, 50, 10 into 200, 100, 20.
    EXPECT_EQ(CInterfaceStyle::ColorToHex(300, -4, 16, 1.0f), QStringLiteral("ff0010"));
    EXPECT_EQ(CInterfaceStyle::ColorToRGBText(100, 50, 10, 2.0f), QStringLiteral("200,100,20"));
}

TEST_F(InterfaceStyle, MenusShowTheState)
{
    QWidget owner;
    CInterfaceStyle style;
    style.ReadStyleFromFolderSettings();
    // No click handler is passed, since this test triggers no action and looks only at titles and
    // check marks.
    const SStyleMenus menus = style.CreateStyleMenus(&owner, nullptr);
    // The title counts from 1 while codes and the action array count from 0, so style 2 shows as
    // "StyleSheet 3".
    EXPECT_EQ(menus.pStyleMenu->title(), QStringLiteral("Styles... (StyleSheet 3)"));
    EXPECT_TRUE(menus.apStyleActions[2]->isChecked());
    EXPECT_FALSE(menus.pCustomStyleAction->isChecked());
    EXPECT_TRUE(menus.apFontSizeActions[2]->isChecked());
    EXPECT_EQ(menus.pFontFamilyMenu->title(), QStringLiteral("Font..."));
    // The first font entry carries an empty family, which stands for the default font.
    EXPECT_EQ(menus.pFontFamilyMenu->actions().first()->data().toString(), QString());

    style.StyleToFolderSettings(99, 0x101010, false, 9, QStringLiteral("Tahoma"));
    // Storing a style does not by itself refresh the menus in this test; the update calls do, and
    // they come after it.
    style.UpdateStyleMenu();
    style.UpdateFontSizeMenu();
    EXPECT_EQ(menus.pStyleMenu->title(), QStringLiteral("Styles... (StyleSheet free)"));
    EXPECT_TRUE(menus.pCustomStyleAction->isChecked());
    EXPECT_FALSE(menus.apStyleActions[2]->isChecked());
    EXPECT_EQ(menus.pFontFamilyMenu->title(), QStringLiteral("Font... (Tahoma)"));
    for (QAction *action : menus.apFontSizeActions)
        EXPECT_FALSE(action->isChecked()); // class outside 0..4: nothing checked

    style.StyleToFolderSettings(55, 0x101010, false, 0, QString());
    style.UpdateStyleMenu(); // a code outside the table keeps title and icon
    EXPECT_EQ(menus.pStyleMenu->title(), QStringLiteral("Styles... (StyleSheet free)"));
}

TEST_F(InterfaceStyle, ButtonStyles)
{
    CInterfaceStyle style;
    style.StyleToFolderSettings(2, 0x676767, false, 2, QString());
    // The button colours asserted below are worked out from the engine background, so the
    // expansion has to come before the buttons are styled.
    style.ReplaceStyleTags(QString()); // engine background (40, 40, 40)

    QPushButton button;
    style.SetCheckableButtonStyle(&button);
    const QString sheet = button.styleSheet();
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("QPushButton { background-color: rgb(64, 76, 64);")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton:hover { background-color: rgb(96, 122, 96);")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton:hover:checked { background-color: rgb(122, 157, 122);")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QPushButton:checked { background-color: rgb(111, 143, 111);")));
    // The button sheet uses style tags of its own, and they must be expanded before it reaches the
    // widget.
    EXPECT_FALSE(sheet.contains(QStringLiteral("STYLE_")));

    style.SetGreenButtonStyle(&button);
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("stop: 0 #6f8f6f, stop: 1 #5f7f5f")));
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("border-radius: 1px")));
    style.SetRedButtonStyle(&button);
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("stop: 0 #8f6f6f, stop: 1 #7f5f5f")));
    style.SetRedButtonStyle(nullptr); // ignored
    style.SetCheckableButtonStyle(nullptr);
}

// Drives the switch from the menu action to the refreshed window. The actions call back into the
// window, so it has to exist for as long as they can be triggered.
class StyleSwitch : public InterfaceStyle
{
protected:
    void SetUp() override
    {
        // Must come first: it removes the stored file and starts the engine, and the window built
        // next reads its style from that state.
        InterfaceStyle::SetUp();
        window = std::make_unique<qm_test::FakeMainWindow>();
        testing::internal::CaptureStdout();
        window->ReadStyleFromFolderSettings();
        menus = window->CreateStyleMenus(window.get(), [this](QAction *a) { window->styleSheetActClicked(a); });
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override { window.reset(); }

    // Runs the switch as the menu does and returns the refresh steps that ran.
    std::vector<std::string> Trigger(QAction *action)
    {
        // Steps left from an earlier trigger would otherwise be returned too. trigger() runs the
        // connected handler before it returns, so the list is complete afterwards.
        window->calls.clear();
        testing::internal::CaptureStdout();
        action->trigger();
        testing::internal::GetCapturedStdout();
        return window->calls;
    }

    std::unique_ptr<qm_test::FakeMainWindow> window;
    SStyleMenus menus;
};

TEST_F(StyleSwitch, SameBuiltInStyleRefreshesNothing)
{
    // Puts style 2 in force first, so that choosing it again is no change. The empty list shows
    // that no refresh ran, and the file keeps its values.
    window->StyleToFolderSettings(2, 0x676767, false, 2, QString());
    EXPECT_TRUE(Trigger(menus.apStyleActions[2]).empty());
    const StoredStyle s = ReadStored();
    EXPECT_EQ(s.code, 2);
    EXPECT_EQ(s.color, 0x676767);
}

TEST_F(StyleSwitch, NewBuiltInStyleRefreshesEverythingInOrder)
{
    const std::vector<std::string> calls = Trigger(menus.apStyleActions[3]);
    // The order is compared too, not just the set of steps, so a reordered refresh fails here.
    const std::vector<std::string> expected = {"frame",   "operator panel", "operator buttons",
                                               "compare", "start page",     "swap result"};
    EXPECT_EQ(calls, expected);
    // Choosing a built-in style also stores that style's own colour; the window started with
    // 0x5F5F5F.
    EXPECT_EQ(ReadStored().color, 0xBFBFBF);
    EXPECT_EQ(window->StyleCode(), 3);
    EXPECT_TRUE(menus.apStyleActions[3]->isChecked());
    EXPECT_EQ(MP_UI_GetBackgroundColor(), 0x989898);
    EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("#989898")));
    // A tag left in the window's sheet would mean that it was set without being fully expanded.
    EXPECT_FALSE(window->styleSheet().contains(QStringLiteral("#STYLE_")));
    EXPECT_TRUE(window->infoDock->GetInfoText().contains(QStringLiteral("start")));
}

TEST_F(StyleSwitch, FontSizeChoiceStoresRoundedCorners)
{
    // The corners start out square. Choosing a font size keeps the custom style but stores the
    // border as true, so the radius afterwards is 6px and not 1px.
    window->StyleToFolderSettings(99, 0x505A64, false, 2, QString());
    EXPECT_FALSE(Trigger(menus.apFontSizeActions[4]).empty());
    const StoredStyle s = ReadStored();
    EXPECT_EQ(s.code, 99);
    EXPECT_EQ(s.fontSize, 4);
    EXPECT_TRUE(s.border);
    EXPECT_EQ(window->ReplaceStyleTags(QStringLiteral("STYLE_BORDERRADIUS STYLE_FONTSIZEMENU")),
              QStringLiteral("6px 24px"));
}

TEST_F(StyleSwitch, CustomStyleStartsFromTheStoredColour)
{
    window->StyleToFolderSettings(2, 0x676767, false, 2, QString());
    // Plays the user in the style window: it rounds the corners and leaves the colour it was
    // offered. The stored 0x676767 therefore shows that the window started from the stored colour.
    window->styleWindow.userChoice = [](int &, bool &rounded) { rounded = true; };
    EXPECT_FALSE(Trigger(menus.pCustomStyleAction).empty());
    const StoredStyle s = ReadStored();
    EXPECT_EQ(s.code, 99);
    EXPECT_EQ(s.color, 0x676767);
    EXPECT_TRUE(s.border);
    // The background now follows the stored colour: 0x67 is 103 and gives 41, or 0x29. Built-in
    // style 2 would give 0x28.
    EXPECT_EQ(window->ReplaceStyleTags(QStringLiteral("#STYLE_BACKGROUND")), QStringLiteral("#292929"));
    EXPECT_TRUE(menus.pCustomStyleAction->isChecked());
}

TEST_F(StyleSwitch, DiscardedStyleWindowChangesNothing)
{
    window->StyleToFolderSettings(4, 0x5F5F67, false, 1, QString());
    // Without a choice the style window counts as discarded. Neither the custom code 99 nor a
    // colour may reach the file, and no refresh runs.
    window->styleWindow.userChoice = nullptr;
    EXPECT_TRUE(Trigger(menus.pCustomStyleAction).empty());
    const StoredStyle s = ReadStored();
    EXPECT_EQ(s.code, 4);
    EXPECT_EQ(s.color, 0x5F5F67);
    EXPECT_FALSE(s.border);
}

TEST_F(StyleSwitch, FontFamilyChoiceAndMainSheetKeepTheFamily)
{
    // An entry made by the test itself does not depend on the fonts installed. It is a local
    // object and goes before TearDown deletes the window; a destroyed QAction takes itself out of
    // its menu.
    QAction family(QStringLiteral("Family"));
    // The characters outside Latin-1 have to survive the ini file, the menu title and the style
    // sheet alike.
    family.setData(QStringLiteral("Noto Sans 日本"));
    menus.pFontFamilyMenu->addAction(&family);
    QObject::connect(&family, &QAction::triggered, [&] { window->styleSheetActClicked(&family); });
    window->SetStyleMenus(menus);
    EXPECT_FALSE(Trigger(&family).empty());
    EXPECT_EQ(ReadStored().family, QStringLiteral("Noto Sans 日本"));
    EXPECT_EQ(menus.pFontFamilyMenu->title(), QStringLiteral("Font... (Noto Sans 日本)"));
    EXPECT_TRUE(window->styleSheet().contains(QStringLiteral("font-family: \"Noto Sans 日本\"")));

    // Going back to the default entry must clear the stored family and still count as a change
    // that refreshes the window.
    EXPECT_FALSE(Trigger(menus.pFontFamilyMenu->actions().first()).empty()); // "Defaultfont"
    EXPECT_EQ(ReadStored().family, QString());
}

} // namespace interface_style_test
