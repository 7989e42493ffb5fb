#pragma once
// The shortcut overview: every keyboard shortcut of the program as one rich-text page,
// grouped by category, built once from the shortcut manager while the main window
// creates its shortcuts. The page can be saved as "shortcuts.html" in the user folder
// and opened in the desktop's web browser.

#include "foundation/dialog_bases.h"

#include <QKeySequence>
#include <QSize>
#include <QString>

class CShortcutManager;
class QPushButton;
class QTextBrowser;

class HDRShortcutWindow : public HDRInfoDialog
{
    Q_OBJECT
public:
    explicit HDRShortcutWindow(QWidget *parent);
    ~HDRShortcutWindow() override;

    // Builds the page from the sequences the manager recorded and shows it; each call
    // starts from an empty page. A null manager changes nothing.
    void CreateShortcutPage(const CShortcutManager *manager);
    const QString &PageText() const { return m_strPage; }

    // A sequence as the page shows it: Qt's portable text with the modifiers and the
    // arrow, page and special keys given by their translated names.
    static QString KeyText(const QKeySequence &sequence);
    // The browser's size on a screen of the given size: 70 % of the width and half of
    // that high, shrunk in steps of 5 % until it is less high than the screen.
    static QSize BrowserSize(int screenWidth, int screenHeight);
    // Where "shortcuts.html" goes: the user folder of the main window.
    static QString HtmlFilePath();

public slots:
    void browserClicked();
    void confirmClicked();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void AddShortcutEntry(const QString &category, const QString &action, const QString &description,
                          const CShortcutManager *manager);

    QPushButton *m_pBrowserButton = nullptr;
    QPushButton *m_pCloseButton = nullptr;
    QTextBrowser *m_pBrowser = nullptr;
    QString m_strPage;
    int m_iBrowserWidth = 0;
    int m_iBrowserHeight = 0;
};
