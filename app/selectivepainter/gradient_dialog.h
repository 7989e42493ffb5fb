#pragma once
// The selective painter's gradient picker: the 56 gradient presets of the main window as
// icon buttons in seven rows of eight, numbered 1..56 row by row from the top left. A
// button takes its gradient as soon as it is released and accepts the dialog; the close
// button rejects it. The mask panel owns one dialog and shows it for every use.

#include "foundation/GUI/dialog.h"

class CGradientDialog : public GUI::CDialog
{
    Q_OBJECT
public:
    static constexpr int eGradientCount = 56;

    explicit CGradientDialog(QWidget *parent = nullptr);

    // -1 until a gradient was taken, then 1..56. Kept across uses: read it only after
    // the dialog was accepted.
    int GetChosenGradient() const { return m_iChosenGradient; }

public slots:
    void OnClose();
    void OnItem(int iGradient);

private:
    int m_iChosenGradient = -1;
};
