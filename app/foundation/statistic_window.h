#pragma once
// The statistics window: the usage counters as a read-only HTML report with one exit
// button. The report is rebuilt from the counters each time the window is shown.

#include "foundation/dialog_bases.h"

class QPushButton;
class QTextBrowser;

class HDRStatisticWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    explicit HDRStatisticWindow(QWidget *parent = nullptr);
    ~HDRStatisticWindow() override;

    QTextBrowser *TextBrowser() const { return m_pTextBrowser; }
    QPushButton *ExitButton() const { return m_pExitButton; }

public slots:
    void exitClicked();
    // The plain dialog's, without the info panel handling of the base.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTextBrowser *m_pTextBrowser = nullptr;
    QPushButton *m_pExitButton = nullptr;
};
