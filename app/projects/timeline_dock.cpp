#include "projects/timeline_dock.h"

#include "projects/undo_points.h"

#include "hdr/exposure_label.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/dialog_bases.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/options_access.h"
#include "views/display_conversion.h"
#include "foundation/GUI/metrics.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

QString ButtonToolTip(const QString &text)
{
    return QStringLiteral("<H4><p>") + text + QStringLiteral("</p></H4><p></p>");
}

} // namespace

HDRTimelineDockWidget::HDRTimelineDockWidget(const QString &title, const QString &userFolder, QWidget *parent)
    : QDockWidget(title, parent), m_sBaseTitle(title), m_sUserFolder(userFolder)
{
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setContentsMargins(0, 0, 0, 0);
    setMinimumWidth(640);
    m_iBaseHeight = GUI::IsLargeScreen() ? 203 : 193;
    setFixedHeight(m_iBaseHeight);

    m_pRowLayout = new QHBoxLayout;
    m_pRowLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pContainer = new QWidget(this);
    m_pContainer->setLayout(m_pRowLayout);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pScrollArea->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setWidget(m_pContainer);
    m_pScrollArea->viewport()->installEventFilter(this);
    setWidget(m_pScrollArea);
    m_Entries.reserve(100);
    UpdateTitle();
}

QString HDRTimelineDockWidget::ShortCaption(const QString &caption)
{
    return caption.size() > 25 ? caption.left(22) + QStringLiteral("...") : caption;
}

// The frame's title may be cut short, and two points a few minutes apart then read the
// same: the whole caption shows when the pointer rests on the frame, on one line as the
// title has it, and as plain text, since a note may hold anything.
static void ShowTimelineCaption(QGroupBox *group, const QString &caption)
{
    group->setTitle(HDRTimelineDockWidget::ShortCaption(caption));
    group->setToolTip(caption.isEmpty()
                          ? QString()
                          : QStringLiteral("<p style='white-space:pre'>%1</p>").arg(caption.toHtmlEscaped()));
}

void HDRTimelineDockWidget::AddEntry(const uint16_t *thumbnail, int level, const QString &caption, bool refreshTitle)
{
    SEntry entry;
    entry.caption = caption;
    entry.group = new QGroupBox(this);
    ShowTimelineCaption(entry.group, caption);
    auto *groupLayout = new QHBoxLayout(entry.group);
    groupLayout->setContentsMargins(1, GUI::IsLargeScreen() ? 11 : 6, 1, 1);
    m_pRowLayout->addWidget(entry.group);

    entry.label = new HDRExposureLabel(this);
    entry.label->setObjectName(QStringLiteral("timelineLabel%1").arg(level));
    entry.label->setFixedSize(UndoPoints::kThumbnailWidth, UndoPoints::kThumbnailHeight);
    groupLayout->addWidget(entry.label);
    if (thumbnail) {
        QImage picture(UndoPoints::kThumbnailWidth, UndoPoints::kThumbnailHeight, QImage::Format_ARGB32);
        MP_UI_ConvertRGB48ToARGB32(UndoPoints::kThumbnailWidth, UndoPoints::kThumbnailHeight, thumbnail,
                                   reinterpret_cast<uint32_t *>(picture.bits()));
        entry.label->setPixmap(QPixmap::fromImage(picture).scaled(entry.label->size()));
        entry.label->setToolTip(BuildToolTip(level, caption));
        connect(entry.label, &HDRExposureLabel::entered, this, &HDRTimelineDockWidget::labelEntered);
    }
    entry.label->m_iBorderWidth = 2;
    entry.label->m_bKeepHighlight = true;
    // Loading replaces the document: only the load button does it, which keeps the work
    // since the last point first. A click on the picture does nothing.
    entry.label->m_bIgnoreClicks = true;

    auto *column = new QVBoxLayout;
    groupLayout->addLayout(column);
    const int side = GUI::IsLargeScreen() ? 32 : 26;
    const auto button = [&](const char *icon, const QString &tip, Qt::Alignment alignment, void (HDRTimelineDockWidget::*slot)(),
                            const char *name) {
        auto *pushButton = new GUI::CPushButton(this);
        pushButton->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(level));
        pushButton->setCheckable(false);
        pushButton->setFixedSize(side, side);
        pushButton->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        pushButton->setToolTip(ButtonToolTip(tip));
        column->addWidget(pushButton, 0, alignment);
        connect(pushButton, &QPushButton::clicked, this, slot);
        return pushButton;
    };
    entry.load = button("TimelineLoad", tr("tooltip Timeline-Punkt einladen"), Qt::AlignHCenter | Qt::AlignTop,
                        &HDRTimelineDockWidget::loadButtonClicked, "timelineLoad");
    entry.note = button("TimelineEdit", tr("tooltip Timeline-Notiz editieren"), Qt::AlignCenter,
                        &HDRTimelineDockWidget::noteButtonClicked, "timelineNote");
    entry.remove = button("TimelineDelete", tr("tooltip Timeline-Punkt löschen"), Qt::AlignHCenter | Qt::AlignBottom,
                          &HDRTimelineDockWidget::deleteButtonClicked, "timelineDelete");
    m_Entries.push_back(entry);

    resetLabelHighlights();
    m_Entries.back().label->SetHighlighted(true);
    // Shown now, not when the layout gets round to it, so that the strip's width already
    // holds the new entry when it is scrolled into view at the right.
    entry.group->show();
    m_pRowLayout->activate();
    m_pContainer->adjustSize();
    m_pScrollArea->horizontalScrollBar()->setValue(m_pScrollArea->horizontalScrollBar()->maximum());
    FitHeightToEntries();
    if (refreshTitle)
        UpdateTitle();
}

void HDRTimelineDockWidget::FitHeightToEntries()
{
    if (m_Entries.empty() || !isVisible())
        return;
    // The tallest entry: one whose note was emptied has no caption line.
    int tallest = 0;
    for (const SEntry &entry : m_Entries) {
        entry.group->ensurePolished();
        tallest = std::max(tallest, entry.group->sizeHint().height());
    }
    const QMargins margins = m_pRowLayout->contentsMargins();
    const int needed = tallest + margins.top() + margins.bottom();
    // Everything of the dock around the strip's view: its title, frame and scroll bar.
    const int around = height() - m_pScrollArea->viewport()->height();
    if (around <= 0)
        return;
    const int fitted = std::max(m_iBaseHeight, needed + around);
    if (fitted != height())
        setFixedHeight(fitted);
}

bool HDRTimelineDockWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The view's height is known only once the dock is laid out, and it changes with the
    // fonts: each new size is checked again.
    if (watched == m_pScrollArea->viewport() && event->type() == QEvent::Resize)
        FitHeightToEntries();
    return QDockWidget::eventFilter(watched, event);
}

void HDRTimelineDockWidget::RemoveEntry(int index)
{
    if (index < 0 || index >= getEntryCount())
        return;
    // A button may be removing its own entry: the widgets go once its click is done.
    SEntry &entry = m_Entries[size_t(index)];
    for (QWidget *widget : std::initializer_list<QWidget *>{entry.label, entry.load, entry.note, entry.remove,
                                                           entry.group}) {
        widget->hide();
        widget->setObjectName(QString());
        widget->deleteLater();
    }
    m_Entries.erase(m_Entries.begin() + index);
    // The entries above stand for other folders now.
    for (int i = index; i < getEntryCount(); ++i) {
        SEntry &moved = m_Entries[size_t(i)];
        moved.label->setObjectName(QStringLiteral("timelineLabel%1").arg(i));
        moved.load->setObjectName(QStringLiteral("timelineLoad%1").arg(i));
        moved.note->setObjectName(QStringLiteral("timelineNote%1").arg(i));
        moved.remove->setObjectName(QStringLiteral("timelineDelete%1").arg(i));
    }
    UpdateTitle();
    UpdateToolTips();
}

void HDRTimelineDockWidget::Clear()
{
    while (!m_Entries.empty())
        RemoveEntry(getEntryCount() - 1);
    UpdateTitle();
}

void HDRTimelineDockWidget::UpdateTitle()
{
    QString title = m_sBaseTitle;
    const int count = getEntryCount();
    if (count > 0) {
        title += QStringLiteral(" - %1 ").arg(count) + (count == 1 ? tr("Undo-Eintrag") : tr("Undo-Einträge"));
        const double used = UndoPoints::UsedSpaceGB(m_sUserFolder, GetHighestLevel());
        if (used > 0.0)
            title += QStringLiteral(" - %1 GB ").arg(used, 0, 'f', 2);
        double free = -1.0;
        MP_UI_GetDiskSpace(QFile::encodeName(m_sUserFolder).constData(), nullptr, &free);
        if (free >= 0.0)
            title += QStringLiteral("(%1 GB ").arg(free, 0, 'f', 2) + tr("verfügbar") + QStringLiteral(")");
    }
    setWindowTitle(title);
}

QString HDRTimelineDockWidget::BuildToolTip(int level, const QString &caption) const
{
    const QString folder = UndoPoints::Folder(m_sUserFolder, level);
    const QString picture = QFileInfo::exists(folder + QStringLiteral("undo.png")) ? folder + QStringLiteral("undo.png")
                                                                                   : folder + QStringLiteral("undo.jpg");
    // A file URL, escaped, in double quotes: no character of the user's folder may end
    // the attribute (an apostrophe, a quote) or be read as part of a URL ("#", "%").
    const QString source = QString::fromLatin1(QUrl::fromLocalFile(picture).toEncoded()).toHtmlEscaped();
    return QStringLiteral("<H3>") + caption.toHtmlEscaped() + QStringLiteral("<br/></H3><img src = \"") + source +
           QStringLiteral("\">");
}

void HDRTimelineDockWidget::UpdateToolTips()
{
    for (int i = 0; i < getEntryCount(); ++i) {
        SEntry &entry = m_Entries[size_t(i)];
        if (!entry.label->toolTip().isEmpty())
            entry.label->setToolTip(BuildToolTip(i, entry.caption));
    }
}

QString HDRTimelineDockWidget::Caption(int index) const
{
    return index >= 0 && index < getEntryCount() ? m_Entries[size_t(index)].caption : QString();
}

void HDRTimelineDockWidget::HighlightEntry(int index)
{
    if (index >= 0 && index < getEntryCount())
        m_Entries[size_t(index)].label->SetHighlighted(true);
}

void HDRTimelineDockWidget::resetLabelHighlights()
{
    for (SEntry &entry : m_Entries)
        entry.label->SetHighlighted(false);
}

int HDRTimelineDockWidget::HighlightedEntry() const
{
    for (int i = 0; i < getEntryCount(); ++i)
        if (m_Entries[size_t(i)].label->m_bHighlighted)
            return i;
    return -1;
}

void HDRTimelineDockWidget::FitFloatingSize(bool flag)
{
    if (isFloating() && flag)
        adjustSize();
}

void HDRTimelineDockWidget::closeEvent(QCloseEvent *event)
{
    emit SigClosed();
    QDockWidget::closeEvent(event);
}

int HDRTimelineDockWidget::IndexOf(QObject *sender, QPushButton *SEntry::*button) const
{
    for (int i = 0; i < getEntryCount(); ++i)
        if (m_Entries[size_t(i)].*button == sender)
            return i;
    return -1;
}

void HDRTimelineDockWidget::labelEntered()
{
    int index = -1;
    for (int i = 0; i < getEntryCount(); ++i)
        if (m_Entries[size_t(i)].label == sender())
            index = i;
    if (index < 0 || !parentWidget())
        return;
    // The preview shows centred over the main window.
    const int width = MP_UI_GetScreenWidth() / 3;
    const int height = width * 3 / 4;
    const QRect frame = parentWidget()->geometry();
    const QPoint at(frame.left() + (frame.right() - frame.left() + 1) / 2 - (width + 20) / 2,
                    frame.top() + (frame.bottom() - frame.top() + 1) / 2 - (height + 30) / 2);
    QToolTip::showText(at, m_Entries[size_t(index)].label->toolTip(), m_Entries[size_t(index)].label);
}

void HDRTimelineDockWidget::loadButtonClicked()
{
    emit loadRequested(IndexOf(sender(), &SEntry::load));
}

void HDRTimelineDockWidget::noteButtonClicked()
{
    const int index = IndexOf(sender(), &SEntry::note);
    if (index < 0)
        return;
    HDRInputDialog dialog(this, tr("Notiz eintragen"), tr("Geben Sie eine Notiz ein:"), Caption(index), tr("OK"),
                          tr("Abbrechen"));
    dialog.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::TextInput));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString note = dialog.textValue();
    // A fresh file: the one there may have come with a project from elsewhere, and Qt's
    // own reader, which a settings object would run over it first, is not for such files.
    const bool written = Helper::WriteIniFileAtomically(
        UndoPoints::Folder(m_sUserFolder, index) + QStringLiteral("datetime.ini"),
        [&note](QSettings &caption) { caption.setValue(QStringLiteral("datetime"), note); });
    if (!written) {
        // The caption shows what the point holds: a note that was not written is not shown.
        HDRMessageBox box(this, QMessageBox::Warning, tr("Warnung"), tr("Die Notiz konnte nicht gespeichert werden."),
                          QString(), tr("Ok"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Notice));
        box.exec();
        return;
    }
    SEntry &entry = m_Entries[size_t(index)];
    entry.caption = note;
    ShowTimelineCaption(entry.group, note);
    UpdateToolTips();
}

void HDRTimelineDockWidget::deleteButtonClicked()
{
    const int index = IndexOf(sender(), &SEntry::remove);
    if (index < 0)
        return;
    if (!g_OptionSwitches || g_OptionSwitches->AlwaysShowSecurityQueries()) {
        HDRMessageBox box(this, QMessageBox::Question, tr("Löschen eines Undo-Punktes"),
                          tr("Soll dieser Undo-Punkt wirklich gelöscht werden?"), tr("Ja"), tr("Nein"));
        box.setStyleSheet(MessageBoxStyleSheet(EMessageBoxKind::Question));
        box.exec();
        if (!box.IsYesClicked())
            return;
    }
    emit deleteRequested(index);
}
