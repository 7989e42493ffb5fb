#pragma once
// Bases of the program's dialogs: HDRInfoDialog with an optional info column that
// mirrors the info dock, and fixed-size message and text-input boxes with the program's
// own button captions.

#include "foundation/GUI/window_place.h"

#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>

class QHBoxLayout;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;

class HDRInfoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HDRInfoDialog(QWidget *parent = nullptr);

    // Called by a derived window once it has filled the main layout.
    void CreateInfoArea();
    void AdjustAndCenter(bool centre);

    QHBoxLayout *MainLayout() const { return m_pMainLayout; }
    QPushButton *HelpButton() const { return m_pHelpButton; }
    QTextBrowser *InfoPanel() const { return m_pInfoPanel; }

    // A window with an info area opens centred on the main window; one without comes
    // back where it stood when it was closed.
    void setVisible(bool visible) override;

signals:
    void showInfo(bool bShow);

public slots:
    void done(int r) override;
    void infoButtonClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CentreOnMainWindow();

    QHBoxLayout *m_pMainLayout = nullptr;
    QVBoxLayout *m_pInfoColumn = nullptr;
    QPushButton *m_pHelpButton = nullptr;
    QTextBrowser *m_pInfoPanel = nullptr;
    GUI::CKeptPlace m_Place;
};

class HDRMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    // Without a yes caption the box has only the no button, which is always the default.
    HDRMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                  const QString &yesCaption, const QString &noCaption);

    void SetYesButtonDefault();
    bool IsYesClicked() const;
    // At the end of the session the box is not shown: it ends at once through its escape
    // button, as if the user had closed it, and its text goes into the log.
    int exec() override;

private:
    QPushButton *m_pYesButton = nullptr;
    QPushButton *m_pNoButton = nullptr;
};

// The least button size of a message box, by what it asks and by the screen: from 3840
// pixels on, larger buttons. A text input box sizes its line edit as well.
enum class EMessageBoxKind {
    Notice,    // one button: 50 x 20, large 80 x 30
    Question,  // two or more: 80 x 20, large 110 x 30
    TextInput, // buttons 80 x 25 and a line edit 22 high, large 110 x 30 and 30
};
QString MessageBoxStyleSheet(EMessageBoxKind kind);

class HDRInputDialog : public QInputDialog
{
    Q_OBJECT
public:
    HDRInputDialog(QWidget *parent, const QString &title, const QString &label, const QString &text,
                   const QString &okCaption, const QString &cancelCaption);
};
