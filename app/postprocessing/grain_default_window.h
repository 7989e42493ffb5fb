#pragma once
// Asks which of two grain default styles the user prefers: two picture buttons side by
// side; a click answers and closes the window. Nothing in the program opens it yet.

#include "foundation/dialog_bases.h"

namespace GUI
{
class CPushButton;
}
class QLabel;

class HDRGrainDefaultWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    explicit HDRGrainDefaultWindow(QWidget *parent = nullptr);

    // The preferred style after exec(): 0 (left) or 1 (right); -1 when the window was
    // closed without a choice.
    int m_iResult = -1;

public slots:
    void graindefaultButtonClicked();
    void confirmClicked();
    // The plain dialog's: the window has no info panel.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_pQuestionLabel = nullptr;
    QLabel *m_pNameLabels[2] = {};
    GUI::CPushButton *m_pStyleButtons[2] = {};
};
