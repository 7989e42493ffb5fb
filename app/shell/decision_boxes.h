#pragma once
// The decision boxes of the series tools and procedures: plain question boxes without a
// parent whose choice buttons each stand for a value. The recommended choice is green,
// the cancelling button red, and the box carries the style sheet of these boxes with its
// buttons' minimum width.

#include <QMessageBox>
#include <QString>

#include <vector>

class QPushButton;

class CDecisionBox
{
public:
    // The answer of a cancel button.
    static constexpr int kCancel = -1;

    // text and informativeText as shown (already translated); buttonMinWidth in pixels.
    CDecisionBox(const QString &text, const QString &informativeText, int buttonMinWidth);

    // A choice button (action role) that answers value; recommended ones are green.
    QPushButton *AddChoice(const QString &caption, int value, bool recommended = false);
    // The red button (reject role) that answers kCancel.
    QPushButton *AddCancel(const QString &caption);

    // Runs the box modally: the value of the button clicked, or closedValue when it was
    // closed without one of them.
    int Ask(int closedValue);

    // The style sheet of the boxes, placeholders not yet expanded.
    static QString StyleSheet(int buttonMinWidth);

private:
    QMessageBox m_Box;
    struct SChoice {
        QPushButton *button;
        int value;
    };
    std::vector<SChoice> m_Choices;
};
