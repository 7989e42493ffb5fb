#include "views/info_docks.h"

#include "core/engine_state.h"
#include "foundation/collapsible.h"
#include "model/exposure.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

const char *const HDRExifDockwidget::kMapAddress = "https://www.openstreetmap.org";

namespace
{

constexpr int kMinimumSide = 282;
constexpr int kSectionWidth = 580;
constexpr int kRowHeight = 17;
constexpr int kSectionFrame = 50; // caption and margins of a section
constexpr int kContentMargins = 2; // the content layout's, left and right
constexpr int kNarrowestSection = 120;

// A stored GPS position "degrees:minutes:seconds.hundredths" in decimal degrees, "%.8f";
// parts that are missing or no integer count 0.
QString decimalDegrees(const QString &position)
{
    if (position.isEmpty())
        return QString();
    const QStringList parts = position.split(QLatin1Char(':'));
    const auto number = [](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        return ok ? value : 0;
    };
    const QString secondsText = parts.value(2);
    const qsizetype dot = secondsText.indexOf(QLatin1Char('.'));
    const int degrees = number(parts.value(0));
    const int minutes = number(parts.value(1));
    const int seconds = number(dot < 0 ? secondsText : secondsText.left(dot));
    const int hundredths = dot < 0 ? 0 : number(secondsText.mid(dot + 1));
    const float value = float(degrees) + float(minutes) / 60.0f + float(seconds) / 3600.0f +
                        float(hundredths) / 360000.0f;
    return QString::asprintf("%.8f", double(value));
}

// The tables of a section laid out to the width they are given: the key, one word that
// would break anywhere, takes a little more than half of it and its value the rest,
// wrapping between its words. The descriptions are left out: beside them key and value
// would have no room.
void fitTablesToWidth(QTextDocument *document)
{
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        if (table->columns() > 2)
            table->removeColumns(2, table->columns() - 2);
        QTextTableFormat format = table->format();
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        if (table->columns() == 2)
            format.setColumnWidthConstraints(
                {QTextLength(QTextLength::PercentageLength, 55), QTextLength(QTextLength::PercentageLength, 45)});
        else
            format.clearColumnWidthConstraints();
        table->setFormat(format);
    }
}

} // namespace

HDRExifDockwidget::HDRExifDockwidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : HDRDockWidget(title, parent, flags)
{
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setMinimumSize(kMinimumSide, kMinimumSide);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pContentLayout->setContentsMargins(1, 1, 1, 1);
    m_pContentLayout->setSpacing(1);
    m_pContentLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (int n = 0; n < kSectionCount; ++n) {
        auto *section = new HDRCollapsible(this);
        section->setObjectName(QStringLiteral("exifSection%1").arg(n + 1));
        section->setStyleSheet(QStringLiteral("padding-top: 0px;"));
        m_pContentLayout->addWidget(section);
        auto *browser = new QTextBrowser(this);
        browser->setObjectName(QStringLiteral("exifBrowser%1").arg(n + 1));
        section->AddWidget(browser, true, true);
        browser->setStyleSheet(QStringLiteral("padding-top: 6px;"));
        browser->setContextMenuPolicy(Qt::NoContextMenu);
        browser->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
        browser->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
        section->SetExpanded(n < 2);
        connect(section, &HDRCollapsible::collapse, this, &HDRExifDockwidget::resizeContent);
        m_pSections[n] = section;
        m_pBrowsers[n] = browser;
    }
    auto *gap = new QLabel(this);
    gap->setFixedHeight(10);
    m_pContentLayout->addWidget(gap);
    m_pGpsButton = new QPushButton(tr("GPS auf Google Maps öffnen"), this);
    m_pGpsButton->setObjectName(QStringLiteral("gpsButton"));
    m_pGpsButton->setToolTip(QStringLiteral("<H4><p>") + tr("tooltip GPS auf Google Maps öffnen") +
                             QStringLiteral("</p></H4><p></p>"));
    m_pGpsButton->setFixedHeight(30);
    m_pContentLayout->addWidget(m_pGpsButton);
    connect(m_pGpsButton, &QPushButton::clicked, this, &HDRExifDockwidget::gpsButtonClicked);
    resetSections();
    // Docking and floating change the dock's width limits; the tables follow the width
    // the scroll area then has.
    connect(this, &QDockWidget::topLevelChanged, this, &HDRExifDockwidget::fitWidthToPlace);
    m_pScrollArea->installEventFilter(this);
}

void HDRExifDockwidget::resetSections()
{
    for (int n = 0; n < kSectionCount; ++n) {
        const bool blocked = m_pSections[n]->blockSignals(true);
        m_pSections[n]->SetExpanded(n < 2);
        m_pSections[n]->blockSignals(blocked);
    }
}

void HDRExifDockwidget::setExposure(CExposure *exposure)
{
    if (!exposure) {
        setWindowTitle(m_sTitle);
        m_bHasMetadata = false;
        m_Titles.clear();
        m_Tables.clear();
        m_sGpsLatitudeRef.clear();
        m_sGpsLongitudeRef.clear();
        m_sGpsLatitude.clear();
        m_sGpsLongitude.clear();
        for (int n = 0; n < kSectionCount; ++n) {
            m_pBrowsers[n]->clear();
            m_pSections[n]->setVisible(false);
        }
        return;
    }
    setWindowTitle(m_sTitle + QStringLiteral(": ") + exposure->GetFileName());
    m_bHasMetadata = true;
    m_Titles = exposure->m_mapMetadataTitle;
    m_Tables = exposure->m_mapMetadataHtml;
    m_sGpsLatitudeRef = exposure->m_strGPSLatitudeRef;
    m_sGpsLongitudeRef = exposure->m_strGPSLongitudeRef;
    m_sGpsLatitude = decimalDegrees(exposure->m_strGPSLatitude);
    m_sGpsLongitude = decimalDegrees(exposure->m_strGPSLongitude);
    for (int n = 1; n <= kSectionCount; ++n) {
        HDRCollapsible *section = m_pSections[n - 1];
        const bool present = m_Titles.contains(unsigned(n));
        if (present)
            section->SetTitle(m_Titles.value(unsigned(n)));
        section->setVisible(present);
    }
    showTables();
    resizeContent();
}

void HDRExifDockwidget::showTables()
{
    m_bNarrowTables = sectionRoom() < kSectionWidth;
    for (int n = 1; n <= kSectionCount; ++n) {
        if (!m_Titles.contains(unsigned(n)))
            continue;
        QTextBrowser *browser = m_pBrowsers[n - 1];
        browser->setHtml(m_Tables.value(unsigned(n)));
        if (m_bNarrowTables)
            fitTablesToWidth(browser->document());
    }
}

int HDRExifDockwidget::sectionRoom() const
{
    // The inside of the scroll area with room for its vertical scroll bar, whether it
    // shows or not: the width must not depend on the height it gives. Until the scroll
    // area has been laid out, the dock's smallest width stands in for its own.
    const int outer = m_iScrollAreaWidth > 0 ? m_iScrollAreaWidth : kMinimumSide;
    const int inside = outer - 2 * m_pScrollArea->frameWidth() - m_pScrollArea->verticalScrollBar()->sizeHint().width();
    return std::max(kNarrowestSection, inside - kContentMargins);
}

void HDRExifDockwidget::resizeContent()
{
    if (!m_bHasMetadata)
        return;
    const int room = sectionRoom();
    if ((room < kSectionWidth) != m_bNarrowTables)
        showTables();
    const int width = m_bNarrowTables ? room : kSectionWidth;
    int sum = 0;
    for (int n = 1; n <= kSectionCount; ++n) {
        HDRCollapsible *section = m_pSections[n - 1];
        if (section->isHidden())
            continue;
        const int rows = int(m_Tables.value(unsigned(n)).count(QStringLiteral("<tr>"), Qt::CaseInsensitive));
        const int height = section->IsExpanded() ? (rows + 1) * kRowHeight + kSectionFrame : kSectionFrame;
        section->setFixedWidth(width);
        section->setFixedHeight(height);
        sum += height;
    }
    m_pContent->setFixedHeight(sum + 50);
    m_pContent->setFixedWidth(m_bNarrowTables ? width + kContentMargins : width + 20);
    // Floating, the dock may grow to the whole tables; docked, it keeps its width.
    if (isFloating())
        setMaximumWidth(kSectionWidth + 40);
    // Once the sections are laid out at these heights, each shows its whole table.
    QTimer::singleShot(0, this, &HDRExifDockwidget::growSectionsToTables);
}

void HDRExifDockwidget::growSectionsToTables()
{
    // 17 pixels a row fit a small font; where the style's rows are taller, a section
    // grows by what its table lacks instead of hiding rows behind a scroll bar.
    if (!m_bHasMetadata || !isVisible())
        return;
    int grown = 0;
    for (int n = 0; n < kSectionCount; ++n) {
        HDRCollapsible *section = m_pSections[n];
        QTextBrowser *browser = m_pBrowsers[n];
        if (section->isHidden() || !section->IsExpanded() || browser->isHidden())
            continue;
        const int missing = int(std::ceil(browser->document()->size().height())) - browser->viewport()->height();
        if (missing > 0) {
            section->setFixedHeight(section->height() + missing);
            grown += missing;
        }
    }
    if (grown > 0)
        m_pContent->setFixedHeight(m_pContent->height() + grown);
}

QString HDRExifDockwidget::gpsMapUrl() const
{
    if (m_sGpsLatitude.isEmpty())
        return QString();
    const QString latitudeSign = m_sGpsLatitudeRef == QStringLiteral("S") ? QStringLiteral("-") : QString();
    const QString longitudeSign = m_sGpsLongitudeRef == QStringLiteral("W") ? QStringLiteral("-") : QString();
    return QString::fromLatin1(kMapAddress) + QStringLiteral("/#map=17/") + latitudeSign + m_sGpsLatitude +
           QStringLiteral("/") + longitudeSign + m_sGpsLongitude;
}

void HDRExifDockwidget::gpsButtonClicked()
{
    const QString url = gpsMapUrl();
    if (url.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl(url));
    if (MP_UI_GetLogOutput()) {
        std::printf("OpenURL: %s\n", url.toUtf8().constData());
        std::fflush(stdout);
    }
}

void HDRExifDockwidget::showEvent(QShowEvent *event)
{
    m_pGpsButton->setVisible(!m_sGpsLatitude.isEmpty());
    HDRDockWidget::showEvent(event);
    fitWidthToPlace();
}

void HDRExifDockwidget::fitWidthToPlace()
{
    resizeContent();
    if (!isVisible())
        return;
    if (isFloating()) {
        setMinimumWidth(kMinimumSide);
        setMaximumWidth(kSectionWidth + 40);
    } else {
        setFixedWidth(kMinimumSide);
    }
}

bool HDRExifDockwidget::eventFilter(QObject *watched, QEvent *event)
{
    // The tables follow the width the dock leaves its scroll area.
    if (watched == m_pScrollArea && event->type() == QEvent::Resize && m_pScrollArea->width() != m_iScrollAreaWidth) {
        m_iScrollAreaWidth = m_pScrollArea->width();
        resizeContent();
    }
    return HDRDockWidget::eventFilter(watched, event);
}

void HDRExifDockwidget::closeEvent(QCloseEvent *event)
{
    emit closeClicked();
    HDRDockWidget::closeEvent(event);
}
