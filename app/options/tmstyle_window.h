#pragma once
// The style preset choice: five picture styles as named picture buttons; pressing one
// keeps its index and closes the window. Nothing in the program opens it yet or reads
// the choice.

#include "foundation/dialog_bases.h"

#include <array>

class QLabel;
namespace GUI
{
class CPushButton;
}

class HDRTMStyleWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    static constexpr int kPresetCount = 5;

    explicit HDRTMStyleWindow(QWidget *parent);

    // 0..4 the preset pressed in the last showing; -1 when it closed without one.
    int m_iSelectedStyle = -1;

public slots:
    void tmstyleButtonClicked();
    void confirmClicked();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_pHeadline = nullptr;
    std::array<QLabel *, kPresetCount> m_apNames{};
    std::array<GUI::CPushButton *, kPresetCount> m_apButtons{};
};
