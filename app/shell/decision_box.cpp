/*
 * Provides the style sheet for question boxes and finds out which of a box's own buttons closed
 * it.
 */
#include "shell/decision_box.h"

#include <QAbstractButton>
#include <QMessageBox>

QString DecisionBoxStyleSheet(int buttonMinWidth, int buttonMinHeight)
{
    // Only the two sizes are filled in here: 80 and 30 give min-width:80px and min-height: 30px.
    // The result must still go through the style tag replacement before Qt can use it.
    return QStringLiteral(
               "QLabel { color: #STYLE_TEXTCOLOR; } QMessageBox { background-color: #STYLE_BACKGROUND; } "
               "QPushButton { min-width:%1px; min-height: %2px;  background-color: qlineargradient(x1: 0, y1: 0, "
               "x2: 0, y2: 1, stop: 0 #STYLE_BACKGROUND+3, stop: 1 #STYLE_BACKGROUND+2); border: 1px solid "
               "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #STYLE_BORDERCOLOR+1, stop: 1 "
               "#STYLE_BORDERCOLOR+3); border-radius: STYLE_BORDERRADIUS-1; color: #STYLE_TEXTCOLOR+1; } "
               "QPushButton:hover { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 "
               "#STYLE_MAINCOLOR-2, stop: 1 #STYLE_MAINCOLOR-2); border-radius: STYLE_BORDERRADIUS-1; border: 1px "
               "solid #STYLE_MAINCOLOR+3; }")
        .arg(buttonMinWidth)
        .arg(buttonMinHeight);
}

QAbstractButton *ChosenButton(const QMessageBox &box)
{
    QAbstractButton *clicked = box.clickedButton();
    // A null clicked button is not in the list either, so it also gives null.
    return box.buttons().contains(clicked) ? clicked : nullptr;
}
