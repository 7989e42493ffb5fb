#pragma once
// The welcome window: the program's welcome page (rich text whose links open in the
// desktop's web browser) and the check box "Fenster immer anzeigen", whose state it keeps
// as "ShowAlways" in "welcome.ini" in the user folder. The main window keeps "Hash" in
// the same file.

#include "foundation/dialog_bases.h"

#include <QString>

class QCheckBox;
class QPushButton;
class QTextBrowser;

class HDRWelcomeWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    // folder: where "welcome.ini" lies, ending in "/".
    HDRWelcomeWindow(const QString &pageText, const QString &folder, QWidget *parent);
    ~HDRWelcomeWindow() override;

    // Sets the check box from "welcome.ini": ticked when the file or the key is missing.
    void LoadShowAlways();
    // Writes the check box as "ShowAlways"; the file's other keys stay.
    void SaveShowAlways();
    // Ticks the check box and writes it.
    void ResetShowAlways();

    bool IsShowAlways() const;
    QString IniFilePath() const { return m_strFolder + QStringLiteral("welcome.ini"); }

public slots:
    void showAlwaysClicked();
    void confirmClicked();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_strPage;
    QString m_strFolder;
    QCheckBox *m_pShowAlways = nullptr;
    QPushButton *m_pClose = nullptr;
    QTextBrowser *m_pBrowser = nullptr;
};
