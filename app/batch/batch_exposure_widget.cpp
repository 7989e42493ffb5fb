/*
 * Shows one exposure series as a checkable group box with thumbnails, a processed preview, a hover
 * popup and a context menu. AddExposure feeds the series and refreshes pictures and title;
 * CalcPreview fuses the series, post-processes it and puts the result into the preview label. The
 * popup, its source label, the menu flag and the preset index are globals shared by the widgets,
 * so the destructor and labelLeft check that the popup shows one of their own labels before hiding
 * it. Operator and preset come from static dock pointers that may be null. Hovering and double
 * clicking have no effect until m_bReady is true.
 */
#include "batch/batch_exposure_widget.h"

#include "foundation/GUI/style_tags.h"
#include "foundation/GUI/tool_tips.h"
#include "hdr/operator_dock.h"
#include "post_processing.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

QLabel *g_pBatchPreviewPopup = nullptr;
// Not owned, only compared by address. It is reset together with the popup so that it does not
// outlive the label it points to.
QLabel *g_pBatchPopupSource = nullptr;
bool g_bBatchContextMenuOpen = false;
int g_iBatchPresetIndex = 0;

HDROperatorDockWidget *HDRBatchExposureWidget::s_pOperatorDock = nullptr;
HDRPresetsDockWidget *HDRBatchExposureWidget::s_pPresetsDock = nullptr;

namespace
{

bool batchWideScreen()
{
    // Goes by the primary screen, whichever screen the window is on; without a screen the answer
    // is false.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->geometry().width() >= 3840;
}

void batchHidePopup()
{
    if (g_pBatchPreviewPopup) {
        g_pBatchPreviewPopup->clear();
        g_pBatchPreviewPopup->hide();
    }
    // Without this reset labelEntered would take the next visit to the same label for one already
    // shown and leave the popup hidden.
    g_pBatchPopupSource = nullptr;
}

} // namespace

_HDRExposureLabel::_HDRExposureLabel(QWidget *parent) : HDRExposureLabel(parent) {}

void _HDRExposureLabel::paintEvent(QPaintEvent *)
{
    const QPixmap picture = pixmap();
    if (picture.isNull())
        return;
    // Leaves a border of one pixel. In a label of 44 x 34 a picture of 120 x 80 is scaled to 42 x
    // 28 and drawn at (1, 3).
    const QPixmap scaled = picture.scaled(width() - 2, height() - 2, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPainter painter(this);
    painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
}

HDRPreviewLabel::HDRPreviewLabel(QWidget *parent) : _HDRExposureLabel(parent) {}

void HDRPreviewLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Sent before the base handler runs, so a directly connected receiver must not delete this
    // label while handling the signal.
    emit SigDoubleClicked();
    HDRExposureLabel::mouseDoubleClickEvent(event);
}

HDRBatchExposureWidget::HDRBatchExposureWidget(int browserMode) : m_iBrowserModeFlag(browserMode)
{
    setObjectName(QStringLiteral("batch_series"));
    setCheckable(browserMode == 0);
    setChecked(browserMode == 0);
    setToolTip(GUI::ToolTipHtml(browserMode ? tr("gefundene Belichtungsreihe velquin Browser")
                                            : tr("gefundene Belichtungsreihe velquin")));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, batchWideScreen() ? 10 : 2, 4, 4);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The position in m_Labels equals the position of the exposure in the series; UpdateThumbnails
    // and FindLabel depend on that.
    for (int i = 0; i < kThumbnailCount; ++i) {
        auto *label = new _HDRExposureLabel(this);
        label->setFixedSize(44, 34);
        label->setScaledContents(true);
        label->setLineWidth(0);
        label->m_bHighlightEnabled = false;
        connect(label, &HDRExposureLabel::entered, this, &HDRBatchExposureWidget::labelEntered);
        connect(label, &HDRExposureLabel::left, this, &HDRBatchExposureWidget::labelLeft);
        row->addWidget(label);
        m_Labels.append(label);
    }
    column->addLayout(row);
    layout->addLayout(column);
    layout->addSpacing(57);

    // Kept out of m_Labels, so FindLabel tests for it separately.
    m_pPreviewLabel = new HDRPreviewLabel(this);
    m_pPreviewLabel->setObjectName(QStringLiteral("batch_series_preview"));
    m_pPreviewLabel->setFixedSize(84, 68);
    m_pPreviewLabel->setScaledContents(true);
    m_pPreviewLabel->m_bHighlightEnabled = false;
    m_pPreviewLabel->setStyleSheet(GUI::ReplaceStyleTags(QStringLiteral(
        "QLabel { border: 1px solid #STYLE_BORDERCOLOR; border-radius: STYLE_BORDERRADIUS; background: "
        "#STYLE_BACKGROUND; } QLabel:hover { border-color: #STYLE_MAINCOLOR+1; background: #STYLE_MAINCOLOR-2; }")));
    connect(m_pPreviewLabel, &HDRExposureLabel::entered, this, &HDRBatchExposureWidget::labelEntered);
    connect(m_pPreviewLabel, &HDRExposureLabel::left, this, &HDRBatchExposureWidget::labelLeft);
    connect(m_pPreviewLabel, &HDRPreviewLabel::SigDoubleClicked, this, &HDRBatchExposureWidget::OnPreviewDoubleClicked);
    layout->addWidget(m_pPreviewLabel);

    // The actions are children of the widget and go with it. They share one slot, which tells them
    // apart by the sender.
    const auto makeAction = [this](const char *icon, const QString &text) {
        auto *action = new QAction(QIcon::fromTheme(QLatin1String(icon)), text, this);
        connect(action, &QAction::triggered, this, &HDRBatchExposureWidget::contextMenuClicked);
        return action;
    };
    m_pOpenAsProjectAction = makeAction("BatchSeriesLoad", tr("Als Projekt öffnen"));
    m_pDeactivateAction = makeAction("BatchSeriesDeactivate", tr("Bild deaktivieren"));
    m_pRemoveSeriesAction = makeAction("BatchSeriesDelete", tr("Bild entfernen"));
    m_pSeries = new CExposureSeries;
}

HDRBatchExposureWidget::~HDRBatchExposureWidget()
{
    // The popup must let go of the label before the child widgets are destroyed. This comes before
    // the series is deleted because FindLabel reads the number of exposures from it.
    if (g_pBatchPopupSource && FindLabel(g_pBatchPopupSource))
        batchHidePopup();
    delete m_pSeries;
}

bool HDRBatchExposureWidget::AddExposure(CExposure *exposure)
{
    if (!m_pSeries)
        return false;
    // Whether the series accepted the exposure is read from its size before and after the call.
    const int before = int(m_pSeries->m_Exposures.size());
    m_pSeries->AddBatchExposure(exposure);
    if (int(m_pSeries->m_Exposures.size()) <= before)
        return false;
    UpdateThumbnails(false);
    return true;
}

void HDRBatchExposureWidget::UpdateThumbnails(bool /*force*/)
{
    // Empties labels 1 and 2 and leaves label 1 visible as a blank place. With one exposure the
    // row therefore shows a picture and a blank; with three the loop below brings label 2 back.
    for (int i = 1; i < 3; ++i) {
        m_Labels[i]->setStyleSheet(QString());
        m_Labels[i]->clear();
        m_Labels[i]->setLineWidth(0);
        m_Labels[i]->setVisible(i == 1);
    }
    if (!m_pSeries || m_pSeries->m_Exposures.isEmpty())
        return;
    const QString sheet = GUI::ReplaceStyleTags(
        QStringLiteral("QLabel { border: 2px solid #STYLE_BORDERCOLOR; border-radius: STYLE_BORDERRADIUS; "
                       "background: rgb(%1, %2, %3); } QLabel:hover { border-color: #STYLE_MAINCOLOR+1;  background: "
                       "#STYLE_MAINCOLOR-2; } QLabel:disabled { border-color: #STYLE_BORDERCOLOR+3; }")
            .arg(46)
            .arg(46)
            .arg(46));
    // Caps the row at the available labels: of 20 exposures the first 15 are shown.
    const int count = std::min(int(m_pSeries->m_Exposures.size()), int(m_Labels.size()));
    QPixmap last;
    for (int i = 0; i < count; ++i) {
        CExposure *exposure = m_pSeries->m_Exposures[i];
        last = exposure->GetPixmap(int(exposure->m_iWidthPrev), int(exposure->m_iHeightPrev));
        m_Labels[i]->setPixmap(last);
        m_Labels[i]->setStyleSheet(sheet);
        m_Labels[i]->setLineWidth(2);
        m_Labels[i]->show();
    }
    // The picture of the last thumbnail serves as the preview until CalcPreview has a processed
    // one.
    if (!last.isNull())
        m_pPreviewLabel->setPixmap(last);
    UpdateTitle();
}

void HDRBatchExposureWidget::UpdateTitle()
{
    if (!m_pSeries || m_pSeries->m_Exposures.isEmpty())
        return;
    const QString name = m_pSeries->m_Exposures.first()->GetFileName();
    // "IMG_1.CR2" becomes "IMG_1_CR2" and "a.b.tif" becomes "a.b_tif"; a name without a dot stays
    // as it is.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    setTitle(dot < 0 ? name : name.left(dot) + QLatin1Char('_') + name.mid(dot + 1));
}

void HDRBatchExposureWidget::BuildFileList()
{
    // Cleared ahead of the check, so a released series leaves an empty list and not the old one.
    m_Files.clear();
    if (!m_pSeries)
        return;
    for (const CExposure *exposure : std::as_const(m_pSeries->m_Exposures)) {
        SExp entry;
        entry.strFilePath = exposure->GetFilePath();
        m_Files.append(entry);
    }
}

void HDRBatchExposureWidget::ReleaseSeries()
{
    delete m_pSeries;
    // The other methods take null as "no series", and a second release does nothing. FindLabel
    // then recognises the preview label alone.
    m_pSeries = nullptr;
}

void HDRBatchExposureWidget::CalcPreview(bool fuse)
{
    // Hidden entries are skipped, which saves the fusion for pictures nobody sees.
    if (!m_pSeries || m_pSeries->m_Exposures.isEmpty() || isHidden())
        return;
    // The order matters: fusing computes the series' preview image, PostProcess turns that image
    // into the shared result buffer, and the pixmap is made from that buffer. Without fuse the
    // existing preview image is used again, which is enough when just the preset has changed.
    if (fuse)
        FusePreview();
    PostProcess();
    const QPixmap picture = CPostProcessing::CreateResultPixmap(false, true);
    if (!picture.isNull())
        m_pPreviewLabel->setPixmap(picture);
}

void HDRBatchExposureWidget::FusePreview()
{
    // Expects a series, which CalcPreview has checked. Name and parameters are stored in the
    // series before CalcHDRImage runs; without a dock the series keeps the ones it has.
    if (s_pOperatorDock) {
        m_pSeries->m_sOperatorName = s_pOperatorDock->GetCurrentKernel();
        s_pOperatorDock->GetParameters(m_pSeries->m_fOperatorParams);
    }
    m_pSeries->CalcHDRImage(false, true);
}

void HDRBatchExposureWidget::PostProcess()
{
    CPostProcessing *postProcessing = PresetPostProcessing();
    if (!postProcessing || !m_pSeries)
        return;
    const uint16_t *image = m_pSeries->m_pImagePrev;
    const QSize size(int(m_pSeries->m_iWidthPrev), int(m_pSeries->m_iHeightPrev));
    if (!image || size.isEmpty())
        return;
    // The series is set and the buffer filled before Process runs. The buffer has the size of the
    // preview image, while Process receives the full width and height of the series.
    postProcessing->SetExposureSeries(m_pSeries);
    CPostProcessing::PrepareResultBuffer(image, size, size, true);
    postProcessing->Process(int(m_pSeries->m_iWidth), int(m_pSeries->m_iHeight), true);
}

CPostProcessing *HDRBatchExposureWidget::PresetPostProcessing()
{
    // The index is global and independent of the dock's contents, so it is checked against the
    // current number of boxes. Callers have to expect null.
    if (!s_pPresetsDock || g_iBatchPresetIndex < 0 || g_iBatchPresetIndex >= s_pPresetsDock->boxCount())
        return nullptr;
    return s_pPresetsDock->boxAt(g_iBatchPresetIndex)->postProcessing;
}

QLabel *HDRBatchExposureWidget::FindLabel(QObject *sender) const
{
    if (!sender)
        return nullptr;
    if (sender == m_pPreviewLabel)
        return m_pPreviewLabel;
    // Only labels with an exposure count: with 3 exposures labels 0 to 2 match, and the other 12
    // yield null and so never open the popup.
    const int count = m_pSeries ? std::min(int(m_pSeries->m_Exposures.size()), int(m_Labels.size())) : 0;
    for (int i = 0; i < count; ++i)
        if (m_Labels[i] == sender)
            return m_Labels[i];
    return nullptr;
}

void HDRBatchExposureWidget::contextMenuEvent(QContextMenuEvent *event)
{
    batchHidePopup();
    // exec() runs its own event loop, in which enter and leave events still arrive. The flag keeps
    // them from opening or closing the popup until the menu is closed.
    g_bBatchContextMenuOpen = true;
    // Opening the menu also activates the series. In browser mode the box is not checkable and the
    // call has no effect.
    setChecked(true);
    QMenu menu(this);
    // A ready series offers all three actions, or just opening in browser mode. One that is not
    // ready can only be deactivated, and in browser mode its menu stays empty and is not shown.
    if (m_bReady) {
        menu.addAction(m_pOpenAsProjectAction);
        menu.addSeparator();
        if (m_iBrowserModeFlag == 0) {
            menu.addAction(m_pDeactivateAction);
            menu.addAction(m_pRemoveSeriesAction);
        }
    } else if (m_iBrowserModeFlag == 0) {
        menu.addAction(m_pDeactivateAction);
    }
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
    g_bBatchContextMenuOpen = false;
    QGroupBox::contextMenuEvent(event);
}

// Runs inside menu.exec(). Deactivating is done here, while opening and removing are left to the
// receivers of the signals, which must not delete the widget directly because contextMenuEvent
// still uses it afterwards.
void HDRBatchExposureWidget::contextMenuClicked()
{
    QObject *action = sender();
    if (action == m_pOpenAsProjectAction)
        emit openSeriesAsProject();
    else if (action == m_pDeactivateAction)
        setChecked(false);
    else if (action == m_pRemoveSeriesAction)
        emit removeSeries();
}

void HDRBatchExposureWidget::labelEntered()
{
    if (!m_bReady || g_bBatchContextMenuOpen || !g_pBatchPreviewPopup)
        return;
    QLabel *label = FindLabel(sender());
    if (!label || label == g_pBatchPopupSource)
        return;
    const QPixmap picture = label->pixmap();
    if (picture.isNull())
        return;
    g_pBatchPreviewPopup->setPixmap(picture);
    // The size is set before the move, since the position is computed from it. For a label 44 wide
    // at (200, 500) and a picture of 300 x 200 the popup goes to (72, 290): centred, with a gap of
    // 10 pixels above the label.
    g_pBatchPreviewPopup->setFixedSize(picture.size());
    const QPoint topLeft = label->mapToGlobal(QPoint(0, 0));
    g_pBatchPreviewPopup->move(topLeft.x() + label->width() / 2 - g_pBatchPreviewPopup->width() / 2,
                               topLeft.y() - g_pBatchPreviewPopup->height() - 10);
    g_pBatchPreviewPopup->show();
    g_pBatchPopupSource = label;
}

void HDRBatchExposureWidget::labelLeft()
{
    if (!m_bReady || g_bBatchContextMenuOpen)
        return;
    QLabel *label = FindLabel(sender());
    // Hides the popup only while it still belongs to the label being left, so a popup that has
    // moved on to another label stays.
    if (label && label == g_pBatchPopupSource)
        batchHidePopup();
}

void HDRBatchExposureWidget::OnPreviewDoubleClicked()
{
    if (m_bReady)
        emit openSeriesAsProject();
}
