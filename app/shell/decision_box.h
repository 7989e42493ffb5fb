#pragma once
// The plain question boxes of the series tools (creating a series from one image, the
// analysis, the significance test): a QMessageBox without parent window whose buttons
// share one size, the recommended one green and the cancelling one red.

#include <QString>

class QAbstractButton;
class QMessageBox;

// The box's style sheet with its STYLE_ placeholders still to be expanded.
QString DecisionBoxStyleSheet(int buttonMinWidth, int buttonMinHeight);

// The button the box was closed with, when it is one of the box's own; null otherwise.
QAbstractButton *ChosenButton(const QMessageBox &box);
