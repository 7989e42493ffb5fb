#pragma once
// A horizontal separator line in the colours of the interface style.

#include <QFrame>

namespace GUI
{

class CLine : public QFrame
{
public:
    explicit CLine(QWidget *parent = nullptr);

protected:
    // The style is expanded at every show, so a style switch reaches the line the next
    // time it appears.
    void showEvent(QShowEvent *event) override;
};

} // namespace GUI
