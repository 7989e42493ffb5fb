// The main style sheet, the small sheets for menus and coloured buttons, and the style
// switch behind the style, font size and font family menus.

#include "foundation/interface_style.h"

#include "core/engine_state.h"
#include "foundation/dock_widgets.h"
#include "foundation/options_access.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QWidget>

namespace
{

// Qt resource path of the sheet. It can be opened only after RegisterStyleResources() has run.
const QString kMainSheet = QStringLiteral(":/styles/style_flat_vm.css");

// Builds a vertical gradient with the first colour at the top edge and the second at the bottom.
// Either colour may be a STYLE_ tag with an offset, such as #STYLE_MAINCOLOR+1, so the text must
// still pass through ReplaceStyleTags before Qt can parse it.
QString Gradient(const QString &from, const QString &to)
{
    return QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %1, stop: 1 %2)").arg(from, to);
}

// Returns the sheet with its tags still in place; ApplyMenuStyle expands them on every call, so
// the menu follows the style of that moment.
QString MenuStyle()
{
    return QStringLiteral("QMenu { background-color: %1; font: bold STYLE_FONTSIZEMENU; "
                          "border: 1px solid #STYLE_BORDERCOLOR; color: #STYLE_TEXTCOLOR; etch-disabled-text: 0; } "
                          "QMenu::item { spacing: 25px; padding: 8px 40px 8px 40px; border: 1px solid transparent; "
                          "color: #STYLE_TEXTCOLOR; } "
                          "QMenu::item:selected { background: %2; color: #STYLE_TEXTCOLOR; } "
                          "QMenu::item:disabled { color: #STYLE_DISABLEDTEXTCOLOR; }")
        .arg(Gradient(QStringLiteral("#STYLE_BACKGROUND+3"), QStringLiteral("#STYLE_BACKGROUND+2")),
             Gradient(QStringLiteral("#STYLE_MAINCOLOR-1"), QStringLiteral("#STYLE_MAINCOLOR")));
}

// The red and the green button style differ only in the normal fill.
QString ColouredButtonStyle(const QString &fillTop, const QString &fillBottom)
{
    // %1 is the selector, %2 the fill, %3 the border and %4 the text colour. All four go into one
    // arg() call, which fills the places in a single pass, so no inserted text is searched for
    // place markers again.
    const QString rule = QStringLiteral("%1 { background-color: %2; border: 1px solid %3; color: %4; "
                                        "border-radius: STYLE_BORDERRADIUS-1; } ");
    const QString pressedBorder =
        Gradient(QStringLiteral("#STYLE_BORDERCOLOR+1"), QStringLiteral("#STYLE_BORDERCOLOR+3"));
    QString sheet;
    // The one rule that uses the caller's two colours; the other states take theirs from the style
    // tags.
    sheet +=
        rule.arg(QStringLiteral("QPushButton"), Gradient(fillTop, fillBottom),
                 Gradient(QStringLiteral("#1f1f1f"), QStringLiteral("#3f3f3f")), QStringLiteral("#STYLE_TEXTCOLOR+1"));
    sheet += rule.arg(QStringLiteral("QPushButton:disabled"),
                      Gradient(QStringLiteral("#STYLE_BACKGROUND+4"), QStringLiteral("#STYLE_BACKGROUND+5")),
                      pressedBorder, QStringLiteral("#STYLE_TEXTCOLOR-4"));
    sheet += rule.arg(QStringLiteral("QPushButton:hover"),
                      Gradient(QStringLiteral("#STYLE_MAINCOLOR"), QStringLiteral("#STYLE_MAINCOLOR+1")),
                      QStringLiteral("#STYLE_MAINCOLOR+3"), QStringLiteral("#STYLE_TEXTCOLOR+1"));
    // Two states outrank one in Qt's rule matching, so a checked button under the mouse takes this
    // rule wherever it stands in the sheet.
    sheet += rule.arg(QStringLiteral("QPushButton:hover:checked"),
                      Gradient(QStringLiteral("#STYLE_MAINCOLOR+1"), QStringLiteral("#STYLE_MAINCOLOR+3")),
                      QStringLiteral("#STYLE_MAINCOLOR+3"), QStringLiteral("#STYLE_TEXTCOLOR+1"));
    sheet += rule.arg(QStringLiteral("QPushButton:checked"),
                      Gradient(QStringLiteral("#STYLE_MAINCOLOR"), QStringLiteral("#STYLE_MAINCOLOR+1")),
                      QStringLiteral("#STYLE_MAINCOLOR"), QStringLiteral("#STYLE_TEXTCOLOR+1"));
    // Hover and pressed rank equally and both match while the mouse button is down. The later rule
    // wins, so this one must stay behind the hover rule.
    sheet += rule.arg(QStringLiteral("QPushButton:pressed"),
                      Gradient(QStringLiteral("#STYLE_MAINCOLOR-2"), QStringLiteral("#STYLE_MAINCOLOR-1")),
                      pressedBorder, QStringLiteral("#STYLE_TEXTCOLOR+1"));
    return sheet;
}

// Twelve %d, consumed as normal, hover, hover-checked and checked fill.
const char *const kRGBButtonStyle =
    "QPushButton { background-color: rgb(%d, %d, %d); "
    "border: 1px solid qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_BACKGROUND+3, stop: 1 "
    "#STYLE_BACKGROUND+3); color: #STYLE_TEXTCOLOR+1; border-radius: STYLE_BORDERRADIUS-1; } "
    "QPushButton:disabled { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
    "#STYLE_BACKGROUND+4, stop: 1 #STYLE_BACKGROUND+5); border: 1px solid qlineargradient(x1: 0, y1: 0, x2: 0, y2: "
    "1, stop: 0 #STYLE_BACKGROUND+4, stop: 1 #STYLE_BACKGROUND+5); color: #STYLE_TEXTCOLOR-4; border-radius: "
    "STYLE_BORDERRADIUS-1; } "
    "QPushButton:hover { background-color: rgb(%d, %d, %d); border: 1px solid #STYLE_MAINCOLOR+1; "
    "color: #STYLE_TEXTCOLOR+1; border-radius: STYLE_BORDERRADIUS-1; } "
    "QPushButton:hover:checked { background-color: rgb(%d, %d, %d); border: 1px solid #STYLE_MAINCOLOR+1; "
    "color: #STYLE_TEXTCOLOR+1; border-radius: STYLE_BORDERRADIUS-1; } "
    "QPushButton:checked { background-color: rgb(%d, %d, %d); border: 1px solid #STYLE_MAINCOLOR; "
    "color: #STYLE_TEXTCOLOR+1; border-radius: STYLE_BORDERRADIUS-1; } "
    "QPushButton:pressed { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
    "#STYLE_MAINCOLOR-2, stop: 1 #STYLE_MAINCOLOR-1); border: 1px solid qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
    "stop: 0 #STYLE_MAINCOLOR-2, stop: 1 #STYLE_MAINCOLOR-1); color: #STYLE_TEXTCOLOR+1; border-radius: "
    "STYLE_BORDERRADIUS-1; }";

} // namespace

// The sheets live in the app library; a static library's resources must be registered
// explicitly or the linker drops them.
static void RegisterStyleResources()
{
    // The static's initialiser runs once, on the first call. The function stands outside any
    // namespace because Q_INIT_RESOURCE declares a global function and does not work inside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(styles);
        return true;
    }();
    (void)registered;
}

// Reads the main sheet, expands its tags and sets the result on the host widget. It has to run
// again after each style change, since the host receives finished colours and sizes, not tags.
void CInterfaceStyle::ApplyStyleSheet()
{
    RegisterStyleResources();
    QFile file(kMainSheet);
    // If the sheet cannot be read, the host keeps the one it already has.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString sheet = QString::fromUtf8(file.readAll());
    file.close();
    // Set as expanded: family names outside Latin-1 must reach the sheet unchanged.
    const QString expanded = ReplaceStyleTags(sheet);
    if (QWidget *host = StyleSheetHost())
        host->setStyleSheet(expanded);
}

void CInterfaceStyle::ApplyMenuStyle()
{
    if (m_Menus.pSendResultMenu)
        m_Menus.pSendResultMenu->setStyleSheet(ReplaceStyleTags(MenuStyle()));
}

// Only the normal fill is red. The tags are expanded during this call, so a button needs another
// call to pick up a later style.
void CInterfaceStyle::SetRedButtonStyle(QAbstractButton *button) const
{
    if (button)
        button->setStyleSheet(
            ReplaceStyleTags(ColouredButtonStyle(QStringLiteral("#8f6f6f"), QStringLiteral("#7f5f5f"))));
}

void CInterfaceStyle::SetGreenButtonStyle(QAbstractButton *button) const
{
    if (button)
        button->setStyleSheet(
            ReplaceStyleTags(ColouredButtonStyle(QStringLiteral("#6f8f6f"), QStringLiteral("#5f7f5f"))));
}

// The parameters come in the order checked, hover, hover-checked, normal, which is not the order
// of the template. Each is a colour part from 0 to 255.
void CInterfaceStyle::SetRGBButtonStyle(QAbstractButton *button, int checkedR, int checkedG, int checkedB, int hoverR,
                                        int hoverG, int hoverB, int hoverCheckedR, int hoverCheckedG, int hoverCheckedB,
                                        int normalR, int normalG, int normalB) const
{
    if (!button)
        return;
    // Reordered here to suit the template. asprintf cannot check the count, so the twelve %d and
    // these twelve values must change together, and a literal percent sign in the template would
    // have to be doubled.
    const QString sheet = QString::asprintf(kRGBButtonStyle, normalR, normalG, normalB, hoverR, hoverG, hoverB,
                                            hoverCheckedR, hoverCheckedG, hoverCheckedB, checkedR, checkedG, checkedB);
    button->setStyleSheet(ReplaceStyleTags(sheet));
}

// Tints the current background with a fixed green: 35 percent for the normal fill and 80 percent
// under the mouse, while the checked fills are constants. For the background 0x404040 the normal
// fill becomes 80, 91, 80 and the hover fill 101, 127, 101.
void CInterfaceStyle::SetCheckableButtonStyle(QAbstractButton *button) const
{
    if (!button)
        return;
    const int background = MP_UI_GetBackgroundColor();
    // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x204060 gives 32, 64, 96. The
    // masks drop anything above.
    const int c[3] = {(background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF};
    const int green[3] = {111, 143, 111};
    int normal[3], hover[3];
    for (int i = 0; i < 3; ++i) {
        // The weights add up to 100, so the result lies between the two inputs and stays within 0
        // to 255. The division rounds down.
        normal[i] = (65 * c[i] + 35 * green[i]) / 100;
        hover[i] = (20 * c[i] + 80 * green[i]) / 100;
    }
    SetRGBButtonStyle(button, 111, 143, 111, hover[0], hover[1], hover[2], 122, 157, 122, normal[0], normal[1],
                      normal[2]);
}

// Changes a copy of the widget's font, so family and weight survive. Qt accepts only sizes above
// zero.
void CInterfaceStyle::SetWidgetFontSize(QWidget *widget, int pointSize)
{
    if (!widget)
        return;
    QFont font = widget->font();
    font.setPointSize(pointSize);
    widget->setFont(font);
}

// Finds out which menu the sender belongs to, changes only the values of that choice, stores all
// five and refreshes the window if any of them differs from before.
void CInterfaceStyle::styleSheetActClicked(QObject *sender)
{
    // Taken before anything is written, because the comparison after storing needs the old values.
    const int storedCode = StyleCodeFromFolderSettings();
    const int storedColor = StyleColorFromFolderSettings();
    const bool storedBorder = StyleBorderFromFolderSettings();
    const int storedFontSize = StyleFontSizeFromFolderSettings();
    const QString storedFamily = StyleFontFamilyFromFolderSettings();

    // A font size or family choice therefore stores rounded corners; only the custom
    // style shows them.
    int code = storedCode;
    int color = storedColor;
    bool border = true;
    int fontSize = storedFontSize;
    QString family = storedFamily;

    // Null for a sender that is no action; every branch below tests for that.
    auto *action = qobject_cast<QAction *>(sender);
    bool handled = false;
    for (int k = 0; k < 7 && action && !handled; ++k) {
        if (action == m_Menus.apStyleActions[size_t(k)]) {
            code = k;
            // A built-in style brings its own colour and stores square corners.
            color = BuiltInStyleColor(k);
            border = false;
            handled = true;
        }
    }
    if (!handled && action && action == m_Menus.pCustomStyleAction) {
        color = storedColor;
        border = storedBorder;
        // The window starts from the stored values and is read after RunModal returns. Without a
        // window the stored values stand.
        if (IStyleSelectWindow *window = StyleSelectWindow()) {
            window->SetStyle(storedColor, storedBorder);
            window->RunModal();
            color = window->CommittedColor();
            border = window->CommittedRoundedCorners();
        }
        // Leaving the window without a change keeps the stored code, so a built-in style stays the
        // chosen one.
        if (color != storedColor || border != storedBorder)
            code = kCustomStyleCode;
        handled = true;
    }
    for (int c = 0; c < 5 && action && !handled; ++c) {
        if (action == m_Menus.apFontSizeActions[size_t(c)]) {
            // The position in the menu, 0 to 4, is itself the stored value.
            fontSize = c;
            handled = true;
        }
    }
    if (!handled && action && m_Menus.pFontFamilyMenu && m_Menus.pFontFamilyMenu->actions().contains(action))
        family = action->data().toString();

    // Stored before the refresh, as the calls below take no arguments and get the new choice only
    // from what is written here.
    StyleToFolderSettings(code, color, border, fontSize, family);

    // Corners count as well: with square corners stored, picking the current font size again still
    // refreshes, because border is now true.
    if (code == storedCode && color == storedColor && border == storedBorder && fontSize == storedFontSize &&
        family == storedFamily)
        return;

    UpdateStyleMenu();
    UpdateFontSizeMenu();
    ApplyStyleSheet();
    RefreshImageViewFrame();
    ApplyMenuStyle();
    RefreshOperatorDock();
    RefreshPresetsDock();
    RefreshPostProcessingDock();
    RefreshCompareDock();
    const QString startPage = UpdateStartPage();
    // A null string means there is no page to show; an empty one that is not null is still set.
    if (!startPage.isNull() && g_InfoDock)
        g_InfoDock->SetInfoText(startPage);
    RefreshShownImage();
}
