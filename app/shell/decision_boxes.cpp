/*
 * Wraps a question box whose buttons each stand for a number. AddChoice and AddCancel record every
 * button with its value, and Ask runs the box and looks up the clicked button in that record.
 * Buttons therefore have to be added before Ask is called.
 */
#include "shell/decision_boxes.h"

#include "foundation/GUI/style_tags.h"
#include "foundation/main_window_hooks.h"

#include <QPushButton>

CDecisionBox::CDecisionBox(const QString &text, const QString &informativeText, int buttonMinWidth)
{
    m_Box.setIcon(QMessageBox::Question);
    m_Box.setText(text);
    m_Box.setInformativeText(informativeText);
    // The style tags are expanded once, at construction.
    m_Box.setStyleSheet(GUI::ReplaceStyleTags(StyleSheet(buttonMinWidth)));
}

QString CDecisionBox::StyleSheet(int buttonMinWidth)
{
    return QStringLiteral(
               "QLabel { color: #STYLE_TEXTCOLOR; } QMessageBox { background-color: #STYLE_BACKGROUND; } "
               "QPushButton { min-width:%1px; min-height: 30px;  background-color: qlineargradient(x1: 0, y1: 0, "
               "x2: 0, y2: 1, stop: 0 #STYLE_BACKGROUND+3, stop: 1 #STYLE_BACKGROUND+2); border: 1px solid "
               "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_BORDERCOLOR+1, stop: 1 "
               "#STYLE_BORDERCOLOR+3); border-radius: STYLE_BORDERRADIUS-1; color: #STYLE_TEXTCOLOR+1; } "
               "QPushButton:hover { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
               "#STYLE_MAINCOLOR-2, stop: 1 #STYLE_MAINCOLOR-2); border-radius: STYLE_BORDERRADIUS-1; border: 1px "
               "solid #STYLE_MAINCOLOR+3; }")
        .arg(buttonMinWidth);
}

QPushButton *CDecisionBox::AddChoice(const QString &caption, int value, bool recommended)
{
    QPushButton *button = m_Box.addButton(caption, QMessageBox::ActionRole);
    // Without the hooks the button keeps the look from the box's style sheet.
    if (recommended && g_MainWindowHooks)
        g_MainWindowHooks->SetGreenButtonStyle(button);
    m_Choices.push_back({button, value});
    return button;
}

QPushButton *CDecisionBox::AddCancel(const QString &caption)
{
    QPushButton *button = m_Box.addButton(caption, QMessageBox::RejectRole);
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetRedButtonStyle(button);
    // Cancel is recorded like a choice, so Ask needs no special case for it.
    m_Choices.push_back({button, kCancel});
    return button;
}

// Blocks until the box is closed. When exactly one button was added through AddCancel, Qt uses it
// as the escape button, so pressing Escape returns kCancel and not closedValue.
int CDecisionBox::Ask(int closedValue)
{
    m_Box.exec();
    for (const SChoice &choice : m_Choices)
        if (m_Box.clickedButton() == choice.button)
            return choice.value;
    return closedValue;
}
