/*
 * Dock panel that shows a histogram picture it does not compute itself. Toggling a box only emits
 * a signal; the code that draws can then read the show flags, cumulative() and pictureSize(), and
 * hands its result back through setHistogramPixmap(). A press on the picture is passed on as a
 * signal too. The dock's height is fixed in the constructor and corrected later by the event
 * filter, once the layout shows how much room the title bar really leaves.
 */
#include "views/info_docks.h"

#include "core/engine_state.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

// Any mouse button counts as a click, and the signal goes out on the press, not on the release.
void _QLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    emit clicked();
}

HDRHistogramDockWidget::HDRHistogramDockWidget(const QString &title, QWidget *parent, Qt::WindowFlags flags)
    : HDRDockWidget(title, parent, flags)
{
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // Keeps the content at the size its layout asks for, so it neither shrinks nor stretches with
    // the dock.
    m_pContentLayout->setSizeConstraint(QLayout::SetFixedSize);

    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    m_pContentLayout->insertLayout(0, row);
    const auto makeBox = [&](const QString &text, const QString &toolTip, const char *style, const char *name) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(QStringLiteral("<H4><p>") + toolTip + QStringLiteral("</p></H4><p></p>"));
        box->setStyleSheet(QString::fromLatin1(style));
        row->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &HDRHistogramDockWidget::checkBoxToggled);
        return box;
    };
    m_pLuminance =
        makeBox(tr("Luminanz"), tr("tooltip Histogramm Luminanz"), "QCheckBox { font: 16px; }", "histogramLuminance");
    m_pRed =
        makeBox(tr("R"), tr("tooltip Histogramm Rotanteil"), "QCheckBox { color: red; font: 16px; }", "histogramRed");
    m_pGreen = makeBox(tr("G"), tr("tooltip Histogramm Grünanteil"), "QCheckBox { color: green; font: 16px; }",
                       "histogramGreen");
    m_pBlue = makeBox(tr("B"), tr("tooltip Histogramm Blauanteil"), "QCheckBox { color: blue; font: 16px; }",
                      "histogramBlue");
    m_pCumulative = makeBox(tr("kumulativ"), tr("tooltip Histogramm kumulativ"), "QCheckBox { font: 14px; }",
                            "histogramCumulative");
    // The histogram always shows the luminance; only "cumulative" is the user's choice.
    for (QCheckBox *box : {m_pLuminance, m_pRed, m_pGreen, m_pBlue}) {
        // The boxes are already connected; unblocked, checking the luminance would emit
        // updateHistogram before the picture label exists.
        const bool blocked = box->blockSignals(true);
        box->setChecked(box == m_pLuminance);
        box->blockSignals(blocked);
        box->hide();
    }

    const int screenWidth = MP_UI_GetScreenWidth();
    const int v = screenWidth < 2560 ? 60 : (screenWidth < 3840 ? 140 : 250);
    m_pHistogramLabel = new _QLabel(this);
    m_pHistogramLabel->setObjectName(QStringLiteral("histogramLabel"));
    // Integer arithmetic: a 1920 pixel wide screen gives v = 60 and a picture of 308 x 195, a 3840
    // pixel one v = 250 and 498 x 337, since 250 * 3 / 4 is cut to 187.
    m_pHistogramLabel->setFixedSize(v + 248, v * 3 / 4 + 150);
    m_pContentLayout->addWidget(m_pHistogramLabel);
    connect(m_pHistogramLabel, &_QLabel::clicked, this, &HDRHistogramDockWidget::labelClicked);

    // The height read next is only right once the content has taken its layout's size.
    m_pContent->adjustSize();
    setFixedHeight(m_pContent->height() + 25);
    m_pScrollArea->installEventFilter(this);
}

void HDRHistogramDockWidget::setHistogramPixmap(const QPixmap &pixmap)
{
    m_pHistogramLabel->setPixmap(pixmap);
}

bool HDRHistogramDockWidget::showLuminance() const
{
    return m_pLuminance->isChecked();
}

bool HDRHistogramDockWidget::showRed() const
{
    return m_pRed->isChecked();
}

bool HDRHistogramDockWidget::showGreen() const
{
    return m_pGreen->isChecked();
}

bool HDRHistogramDockWidget::showBlue() const
{
    return m_pBlue->isChecked();
}

bool HDRHistogramDockWidget::cumulative() const
{
    return m_pCumulative->isChecked();
}

QSize HDRHistogramDockWidget::pictureSize() const
{
    return m_pHistogramLabel->size();
}

void HDRHistogramDockWidget::checkBoxToggled()
{
    emit updateHistogram();
}

void HDRHistogramDockWidget::labelClicked()
{
    emit showHistogram();
}

void HDRHistogramDockWidget::closeEvent(QCloseEvent *event)
{
    emit closeClicked();
    HDRDockWidget::closeEvent(event);
}

bool HDRHistogramDockWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The fixed height allows 25 pixels for the title bar; a style with a taller title
    // would leave the picture a few pixels short, behind a scroll bar. Whenever the dock
    // has placed its content anew (shown, docked, floated, restyled), it grows by what is
    // missing.
    if (watched == m_pScrollArea && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        QTimer::singleShot(0, this, [this] {
            // Measured from the event loop, after the pending layout has settled. With a content
            // height of 240 and a viewport of 232 the dock grows by 8; the resize this causes runs
            // the check again, which then finds nothing missing. The dock is never made smaller
            // here.
            const int missing = m_pContent->height() - m_pScrollArea->viewport()->height();
            if (missing > 0)
                setFixedHeight(height() + missing);
        });
    return HDRDockWidget::eventFilter(watched, event);
}
