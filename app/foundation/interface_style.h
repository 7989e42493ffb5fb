#pragma once
// The interface style: which built-in style or custom colour is chosen, the rounded-
// corners flag, the font size class and the font family. The main window holds one
// (it derives from this class), reads it from "stylecode.ini" at start-up and expands
// every style sheet of the program through ReplaceStyleTags.

#include <QString>

#include <array>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QObject;
class QWidget;
class IStyleSelectWindow;

// The style, font family and font size menus of the main window, and the send-result
// pop-up menu that gets the menu style.
struct SStyleMenus {
    QMenu *pStyleMenu = nullptr;
    QMenu *pFontFamilyMenu = nullptr;
    QMenu *pFontSizeMenu = nullptr;
    QAction *pCustomStyleAction = nullptr;
    std::array<QAction *, 7> apStyleActions{};    // codes 0..6
    std::array<QAction *, 5> apFontSizeActions{}; // classes 0..4
    QMenu *pSendResultMenu = nullptr;
};

class CInterfaceStyle
{
public:
    static constexpr int kCustomStyleCode = 99;

    CInterfaceStyle();
    virtual ~CInterfaceStyle();

    // --- Settings ("stylecode.ini" in the user folder). The readers log one line each
    // and do not touch the members.
    static int StyleCodeFromFolderSettings();
    static int StyleColorFromFolderSettings();
    static bool StyleBorderFromFolderSettings();
    static int StyleFontSizeFromFolderSettings();
    static QString StyleFontFamilyFromFolderSettings();
    // Writes all five keys and copies the values into the members.
    void StyleToFolderSettings(int code, int color, bool roundedCorners, int fontSizeClass, const QString &fontFamily);
    // Reads the five values into the members (start-up and interface reset).
    void ReadStyleFromFolderSettings();

    int StyleCode() const { return m_iStyleCode; }
    int StyleColor() const { return m_iStyleColor; }
    bool StyleBorder() const { return m_bStyleBorder; }
    int StyleFontSize() const { return m_iStyleFontSize; }
    const QString &StyleFontFamily() const { return m_sStyleFontFamily; }

    // --- Menus
    // Builds the style, font family and font size menus with their actions; every
    // action reports to onTriggered. Font family actions carry their family as data; the
    // font family menu lists, after its "Defaultfont" entry, at most 99 installed
    // families that IsListedFontFamily accepts, in the font database's order.
    SStyleMenus CreateStyleMenus(QWidget *owner, const std::function<void(QAction *)> &onTriggered);
    static constexpr int kMaxListedFontFamilies = 99;
    // A family of the font menu: its name holds one of the wanted words and none of the
    // unwanted ones, compared without regard to case.
    static bool IsListedFontFamily(const QString &family);
    void SetStyleMenus(const SStyleMenus &menus) { m_Menus = menus; }
    const SStyleMenus &StyleMenus() const { return m_Menus; }
    void UpdateStyleMenu();
    void UpdateFontMenuTitle();
    void UpdateFontSizeMenu();

    // --- Placeholder expansion
    // The group mask is accepted for callers that pass one; every group is expanded.
    QString ReplaceStyleTags(const QString &styleSheet, int groupMask = 0x7FFFFFFF) const;
    QString ReplaceColorTags(QString styleSheet, int red, int green, int blue, bool roundedCorners,
                             int groupMask) const;
    static QString ColorToHex(int red, int green, int blue, float factor);
    static QString ColorToRGBText(int red, int green, int blue, float factor);

    // --- Sheets and button styles
    void ApplyStyleSheet();
    void ApplyMenuStyle();
    void SetRedButtonStyle(QAbstractButton *button) const;
    void SetGreenButtonStyle(QAbstractButton *button) const;
    void SetRGBButtonStyle(QAbstractButton *button, int checkedR, int checkedG, int checkedB, int hoverR, int hoverG,
                           int hoverB, int hoverCheckedR, int hoverCheckedG, int hoverCheckedB, int normalR,
                           int normalG, int normalB) const;
    void SetCheckableButtonStyle(QAbstractButton *button) const;
    static void SetWidgetFontSize(QWidget *widget, int pointSize);

    // The style switch behind every style, font size and font family action.
    void styleSheetActClicked(QObject *sender);

protected:
    // What the style needs of the window that holds it. The defaults do nothing, so a
    // holder without docks still switches styles.
    virtual QWidget *StyleSheetHost() { return nullptr; }
    virtual IStyleSelectWindow *StyleSelectWindow() { return nullptr; }
    // The refresh steps of a style switch, called in this order.
    virtual void RefreshImageViewFrame() {}
    virtual void RefreshOperatorDock() {}
    virtual void RefreshPresetsDock() {}
    virtual void RefreshPostProcessingDock() {}
    virtual void RefreshCompareDock() {}
    virtual QString UpdateStartPage() { return QString(); }
    virtual void RefreshShownImage() {}

    static QString tr(const char *text);

private:
    // The colour that choosing built-in style `code` writes; -1 for the custom style.
    static int BuiltInStyleColor(int code);
    void BaseColor(int &red, int &green, int &blue, bool &roundedCorners) const;

    int m_iStyleCode = 2;
    int m_iStyleColor = 0x5F5F5F;
    bool m_bStyleBorder = false;
    int m_iStyleFontSize = 2;
    QString m_sStyleFontFamily;
    SStyleMenus m_Menus;
};
