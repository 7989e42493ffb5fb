#pragma once
// Two small docks about the current picture: the EXIF dock lists the metadata of an
// exposure's file in up to eight collapsible sections and opens its GPS position in a web
// map; the histogram dock shows the histogram picture that the main window renders and
// holds the choice of what it shows. Neither computes anything itself.

#include "foundation/dock_widgets.h"

#include <QLabel>
#include <QMap>

class CExposure;
class HDRCollapsible;
class QCheckBox;
class QPushButton;
class QTextBrowser;

class HDRExifDockwidget : public HDRDockWidget
{
    Q_OBJECT
public:
    static constexpr int kSectionCount = 8;
    // The web map that the GPS button opens at "/#map=zoom/latitude/longitude".
    static const char *const kMapAddress;

    HDRExifDockwidget(const QString &title, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void GetHelpText(QString &text) override { text.clear(); }

    // Sections 1 and 2 expanded, the others collapsed, without resizing.
    void resetSections();
    // Shows the exposure's metadata sections (keyed 1 to 8: caption and HTML table); a
    // section the exposure lacks is hidden. The dock keeps its own (shared) copy, so that
    // the sections still resize after the exposure is gone. Null empties the dock.
    void setExposure(CExposure *exposure);
    // The decimal GPS texts of the shown exposure ("%.8f", empty without a position).
    QString gpsLatitudeText() const { return m_sGpsLatitude; }
    QString gpsLongitudeText() const { return m_sGpsLongitude; }
    // The web map address of the shown exposure's position; empty without one.
    QString gpsMapUrl() const;

    HDRCollapsible *section(int n) const { return n >= 1 && n <= kSectionCount ? m_pSections[n - 1] : nullptr; }

signals:
    void closeClicked();

public slots:
    // Fits each shown section to its table rows and the content to the sections.
    void resizeContent();
    void gpsButtonClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The width a section has inside the scroll area. Where it is less than a whole
    // table's (docked, or floating at less than its full width), each table is laid out
    // to it, key and value side by side and the value wrapping, instead of being cut.
    int sectionRoom() const;
    void showTables();
    void fitWidthToPlace();
    void growSectionsToTables();

    HDRCollapsible *m_pSections[kSectionCount] = {};
    QTextBrowser *m_pBrowsers[kSectionCount] = {};
    QPushButton *m_pGpsButton = nullptr;
    bool m_bHasMetadata = false;
    bool m_bNarrowTables = false;
    int m_iScrollAreaWidth = 0; // 0 until the scroll area was laid out
    QMap<unsigned int, QString> m_Titles;
    QMap<unsigned int, QString> m_Tables;
    QString m_sGpsLatitudeRef;
    QString m_sGpsLongitudeRef;
    QString m_sGpsLatitude;
    QString m_sGpsLongitude;
};

// A label that reports mouse presses.
class _QLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class HDRHistogramDockWidget : public HDRDockWidget
{
    Q_OBJECT
public:
    HDRHistogramDockWidget(const QString &title, QWidget *parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());

    void GetHelpText(QString &text) override { text.clear(); }

    void setHistogramPixmap(const QPixmap &pixmap);
    // What the histogram shows, as the main window renders it.
    bool showLuminance() const;
    bool showRed() const;
    bool showGreen() const;
    bool showBlue() const;
    bool cumulative() const;
    QSize pictureSize() const;

signals:
    void updateHistogram();
    void showHistogram();
    void closeClicked();

public slots:
    void checkBoxToggled();
    void labelClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCheckBox *m_pLuminance = nullptr;
    QCheckBox *m_pRed = nullptr;
    QCheckBox *m_pGreen = nullptr;
    QCheckBox *m_pBlue = nullptr;
    QCheckBox *m_pCumulative = nullptr;
    _QLabel *m_pHistogramLabel = nullptr;
};
