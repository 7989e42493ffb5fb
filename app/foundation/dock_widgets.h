#pragma once
// Bases of the docks: HDRDockWidget (fixed width by screen class, content in a scroll
// area, highlighted title while the dock is the active work area) and the one info
// dock that shows help and information texts.

#include <QDockWidget>
#include <QString>

class QScrollArea;
class QTextBrowser;
class QVBoxLayout;

class HDRDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    HDRDockWidget(const QString &title, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HDRDockWidget() override;

    // Active: title ">> title <<" and the dock's help text goes to the info dock.
    void SetHighlighted(bool active);
    // Fills the dock's help text (HTML); docks without help leave it empty.
    virtual void GetHelpText(QString &text) = 0;

    // The dock width of the current screen class: 532, 422 or 342 pixels.
    static int DockWidth();

    const QString &PlainTitle() const { return m_sTitle; }
    void SetPlainTitle(const QString &title) { m_sTitle = title; }
    QWidget *ContentWidget() const { return m_pContent; }
    QScrollArea *ScrollArea() const { return m_pScrollArea; }
    QVBoxLayout *ContentLayout() const { return m_pContentLayout; }
    QVBoxLayout *SpareLayout() const { return m_pSpareLayout; }

protected:
    QString m_sTitle;
    QWidget *m_pContent = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QVBoxLayout *m_pContentLayout = nullptr;
    // Not placed here; a derived dock may set it on its own title bar widget.
    QVBoxLayout *m_pSpareLayout = nullptr;
};

class HDRInfoDockWidget : public HDRDockWidget
{
    Q_OBJECT
public:
    HDRInfoDockWidget(const QString &title, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void GetHelpText(QString &text) override { text.clear(); }
    QSize sizeHint() const override { return QSize(1, 1); }

    void SetInfoText(const QString &html);
    // The browser's content as Qt's HTML export, not the stored text.
    QString GetInfoText() const;
    const QString &SavedText() const { return m_sSavedText; }
    void SetSavedText(const QString &text) { m_sSavedText = text; }

    void SetFixedDockSize(bool on);
    // Takes effect at the next show and resize.
    void SetFillMode(bool on) { m_bFillMode = on; }

    QTextBrowser *TextBrowser() const { return m_pTextBrowser; }

signals:
    void closeClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ApplySizeLimits();
    void CentreAndHideScrollBars();

    QTextBrowser *m_pTextBrowser = nullptr;
    QString m_sText;
    QString m_sSavedText;
    bool m_bFixedDockSize = false;
    bool m_bFillMode = false;
};

// The single info dock, created by the main window; null before.
extern HDRInfoDockWidget *g_InfoDock;
