/*
 * Shows the exposures of the current series as a scrolling column of boxes with thumbnails and
 * lets the user select one. Fill creates the boxes from g_pCurrentExposureSeries, and a click runs
 * through the signal mapper to OnExposureClicked, which moves the selection flag and emits
 * SigUpdate. UpdateImages passes new values to the labels, which start a calculation only while
 * part of them can be seen; scrolling asks for another update as long as some are pending. A box
 * has two numbers that must not be mixed up: its position in the strip and its exposure's index in
 * the series.
 */
#include "raw/raw_module_strip.h"

#include "model/exposure_series.h"
#include "pipeline/post_processing.h"
#include "raw/raw_module.h"

#include "core/engine_state.h"
#include "foundation/GUI/image_labels.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/Helper/text_utilities.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalMapper>

#include <algorithm>
#include <cmath>

namespace
{

// The extra width of the module's columns by screen width class.
int rawStripExtra(int screenWidth)
{
    // The widest class is tested first and the limits are inclusive, so 2560 gives 140 and 2559
    // gives 60.
    if (screenWidth >= 3840)
        return 250;
    if (screenWidth >= 2560)
        return 140;
    return 60;
}

// The exposure of the current series at that index, null when there is none.
CExposure *rawStripExposure(int index)
{
    const CExposureSeries *series = g_pCurrentExposureSeries;
    // A box keeps its index while the current series can change, so the index is checked at each
    // use. The -1 of a reset box also ends here as null.
    if (!series || !Helper::IsValidIndex(index, int(series->m_Exposures.size())))
        return nullptr;
    return series->m_Exposures[index];
}

} // namespace

// ---- Thumbnail --------------------------------------------------------------------------

QSize CRawModuleExposureLabel::LabelSize(int screenWidth)
{
    // The height is three quarters of the width, rounded down: an extra of 60 gives 220 x 165, and
    // 250 gives 410 x 307.
    const int extra = rawStripExtra(screenWidth);
    return QSize(extra + 160, (3 * extra + 480) / 4);
}

CRawModuleExposureLabel::CRawModuleExposureLabel(CRawModuleExposure *pParent)
    : CRawModuleLabel(pParent, true), m_pExposure(pParent)
{
    setObjectName(QStringLiteral("raw_module_exposure_label"));
    setFixedSize(LabelSize(MP_UI_GetScreenWidth()));
}

void CRawModuleExposureLabel::Reset()
{
    setPixmap(QPixmap());
    ResetLabel();
}

void CRawModuleExposureLabel::UpdateImage(bool bRecalculate, const SRawModuleData &data)
{
    // Comes before the test below, which then covers a new request as well as one left over from
    // an earlier update. That is how a call with bRecalculate false still starts a thumbnail that
    // has scrolled into view.
    RequestStep(bRecalculate);
    // A thumbnail scrolled out of sight stays pending.
    if (IsCalculating() && !visibleRegion().isEmpty() && m_pExposure)
        Calculate(m_pExposure->m_iSeriesIdx, data);
}

// The inner braces end the painter before the base class paints, since a widget must not have two
// active painters at once.
void CRawModuleExposureLabel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect contents = contentsRect();
        painter.fillRect(contents, GUI::GetStyleBackgroundColor());
        const QPixmap picture = pixmap();
        if (Helper::IsValidPixmap(&picture) && !picture.size().isEmpty()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            const QSize fitted = Helper::FitToAspectRatio(contents.size(), picture.size(), 0);
            // Centres the picture. A 165 wide picture in 220 gives 27.5, which lround takes to 28;
            // a negative rest becomes 0.
            const int x = std::max(0, int(std::lround((contents.width() - fitted.width()) * 0.5)));
            const int y = std::max(0, int(std::lround((contents.height() - fitted.height()) * 0.5)));
            painter.drawPixmap(QRect(contents.left() + x, contents.top() + y, fitted.width(), fitted.height()),
                               picture);
        }
        // Drawn after the picture, so that the rings lie on top of its edges.
        if (m_pExposure && m_pExposure->m_bSelected)
            DrawSelection(painter);
    }
    CRawModuleLabel::paintEvent(event);
}

// Draws over the contents with the caller's painter, whose state is saved and restored around the
// rings. An empty rectangle or a style colour that cannot be read leaves the label without a
// frame.
void CRawModuleExposureLabel::DrawSelection(QPainter &painter)
{
    const QRect contents = contentsRect();
    if (!contents.isValid())
        return;
    bool ok = false;
    // The replaced text must be bare hexadecimal digits; a leading # or a tag left unreplaced
    // makes toUInt fail.
    const uint rgb = GUI::ReplaceStyleTags(QStringLiteral("STYLE_SELECTCOLOR")).toUInt(&ok, 16);
    if (!ok)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Four rings: dark outside and inside, the selection colour between.
    for (int i = 0; i < 4; ++i) {
        const QColor colour = (i == 1 || i == 2) ? QColor(QRgb(0xFF000000u | rgb)) : QColor(0x2E, 0x2E, 0x2E);
        painter.setPen(QPen(colour, 1, Qt::SolidLine));
        // Each ring lies one pixel further in. With contents 220 wide starting at 0, ring 0 runs
        // from x 0 to 219 and ring 3 from 3 to 216.
        const QRect r = contents.adjusted(i, i, -i, -i);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.bottomRight(), r.bottomLeft());
        painter.drawLine(r.bottomLeft(), r.topLeft());
    }
    painter.restore();
}

// ---- One box ----------------------------------------------------------------------------

CRawModuleExposure::CRawModuleExposure(QWidget *pParent) : QGroupBox(pParent)
{
    setObjectName(QStringLiteral("raw_module_exposure"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    m_pLabel = new CRawModuleExposureLabel(this);
    layout->addWidget(m_pLabel, 0, Qt::AlignHCenter);
    if (g_pRawModule)
        connect(m_pLabel, &CRawModuleLabel::SigUpdate, g_pRawModule, &CRawModule::OnUpdate);
    m_pMasterLabel = new QLabel(tr("Masterbild"), this);
    m_pMasterLabel->setObjectName(QStringLiteral("raw_module_master_caption"));
    layout->addWidget(m_pMasterLabel, 0, Qt::AlignLeft);
    // Has to come last, because Reset uses both child labels.
    Reset();
}

CRawModuleExposure::~CRawModuleExposure()
{
    m_pLabel->setPixmap(QPixmap());
}

void CRawModuleExposure::Reset()
{
    m_bSelected = false;
    m_bMaster = false;
    // With -1 UpdateTitle finds no exposure and leaves the placeholder title in place.
    m_iSeriesIdx = -1;
    m_pLabel->Reset();
    m_pMasterLabel->hide();
    setTitle(QStringLiteral("___EMPTY___"));
}

void CRawModuleExposure::UpdateTitle()
{
    const CExposure *exposure = rawStripExposure(m_iSeriesIdx);
    if (!exposure)
        return;
    const QString name = exposure->GetFileName();
    // Two average characters are kept free: at a width of 240 and 6 pixels per character, 228
    // remain for the name.
    const int room = width() - 2 * QFontMetrics(font()).averageCharWidth();
    setTitle(room > 0 ? Helper::ElideMiddleToWidth(name, QStringLiteral("..."), font(), room) : QString());
    setToolTip(GUI::ToolTipHtml(name));
}

// The signal goes out before the base handler runs, so a directly connected receiver must not
// delete the box, for instance by calling Fill or Clear.
void CRawModuleExposure::mousePressEvent(QMouseEvent *event)
{
    if (Helper::IsLeftButton(event->button()))
        emit SigClicked();
    QGroupBox::mousePressEvent(event);
}

// Fill sets m_bMaster and the series index after construction, so the caption and title are
// brought up to date when the box is shown.
void CRawModuleExposure::showEvent(QShowEvent *event)
{
    m_pMasterLabel->setVisible(m_bMaster);
    UpdateTitle();
    QGroupBox::showEvent(event);
}

void CRawModuleExposure::resizeEvent(QResizeEvent *event)
{
    UpdateTitle();
    QGroupBox::resizeEvent(event);
}

// ---- The strip ----------------------------------------------------------------------------

int CRawModuleExposureSeries::StripWidth(int screenWidth)
{
    // 50 pixels wider than the thumbnail of the same screen class, which leaves space for frames,
    // margins and the scroll bar.
    return rawStripExtra(screenWidth) + 210;
}

CRawModuleExposureSeries::CRawModuleExposureSeries(QWidget *pParent) : GUI::CScrollArea(pParent, true)
{
    setObjectName(QStringLiteral("raw_module_exposure_series"));
    setFixedWidth(StripWidth(MP_UI_GetScreenWidth()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CRawModuleExposureSeries::OnSliderValueChanged);

    auto *content = new QWidget(this);
    m_pLayout = new QVBoxLayout(content);
    // Keeps the content widget at the layout's own size, so it grows and shrinks as Fill and Clear
    // add and remove boxes.
    m_pLayout->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(content);

    m_pSignalMapper = new QSignalMapper(this);
    connect(m_pSignalMapper, &QSignalMapper::mappedInt, this, &CRawModuleExposureSeries::OnExposureClicked);
}

CRawModuleExposureSeries::~CRawModuleExposureSeries()
{
    Clear();
}

CRawModuleExposure *CRawModuleExposureSeries::Exposure(int position) const
{
    return Helper::IsValidIndex(position, Count()) ? m_aExposures[position] : nullptr;
}

// Rebuilds the strip from scratch, so box pointers obtained earlier are invalid afterwards.
// Without a series or without a master exposure no box is selected.
void CRawModuleExposureSeries::Fill()
{
    Clear();
    if (const CExposureSeries *series = g_pCurrentExposureSeries) {
        for (int i = 0; i < int(series->m_Exposures.size()); ++i) {
            const CExposure *exposure = series->m_Exposures[i];
            if (!exposure || exposure->m_bSynthetic || exposure->m_bDark || exposure->m_bFlat)
                continue;
            auto *box = new CRawModuleExposure(widget());
            // Skipped exposures make the two numberings differ: if entry 0 is a dark frame, the
            // box at strip position 0 holds series index 1.
            box->m_iSeriesIdx = i;
            box->m_bMaster = exposure->m_bMaster;
            m_pLayout->addWidget(box);
            m_aExposures.append(box);
        }
    }
    for (int p = 0; p < Count(); ++p) {
        CRawModuleExposure *box = m_aExposures[p];
        m_pSignalMapper->setMapping(box, p);
        connect(box, &CRawModuleExposure::SigClicked, m_pSignalMapper, qOverload<>(&QSignalMapper::map));
        if (box->m_bMaster) {
            // Clearing the others first keeps the selection single; if several exposures were
            // marked as master, the last one would win.
            for (CRawModuleExposure *other : m_aExposures)
                other->m_bSelected = false;
            box->m_bSelected = true;
        }
    }
    setVisible(Count() > 1);
}

void CRawModuleExposureSeries::Clear()
{
    while (!m_aExposures.isEmpty()) {
        CRawModuleExposure *box = m_aExposures.front();
        m_pSignalMapper->removeMappings(box);
        m_pLayout->removeWidget(box);
        // The pointer leaves the list before the box is deleted, so the list holds no dangling
        // entry while the destructor runs.
        m_aExposures.remove(0);
        delete box;
    }
}

int CRawModuleExposureSeries::GetSelectedIndex() const
{
    for (int p = 0; p < Count(); ++p)
        if (m_aExposures[p]->m_bSelected)
            return p;
    return -1;
}

int CRawModuleExposureSeries::GetSelectedExposureIndex() const
{
    const int p = GetSelectedIndex();
    return p < 0 ? -1 : m_aExposures[p]->m_iSeriesIdx;
}

void CRawModuleExposureSeries::ScrollToSelection()
{
    const int p = GetSelectedIndex();
    if (p < 0) {
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        return;
    }
    // From the bottom, so that the selected box ends up near the top of the view.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Scrolls just far enough to bring the box into view with a margin of 50 pixels.
    ensureWidgetVisible(m_aExposures[p], 50, 50);
}

void CRawModuleExposureSeries::UpdateImages(bool bRecalculate, const SRawModuleData &data)
{
    // A strip hidden for holding fewer than two boxes develops nothing.
    if (isHidden())
        return;
    for (CRawModuleExposure *box : m_aExposures)
        box->Label()->UpdateImage(bRecalculate, data);
}

// Takes a strip position, as mapped in Fill. An invalid one leaves the selection unchanged, yet
// the update is still sent.
void CRawModuleExposureSeries::OnExposureClicked(int iIdx)
{
    if (Helper::IsValidIndex(iIdx, Count())) {
        for (CRawModuleExposure *box : m_aExposures)
            box->m_bSelected = false;
        m_aExposures[iIdx]->m_bSelected = true;
    }
    emit SigUpdate(CRawModule::eUPDATE_IMAGE | CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleExposureSeries::OnSliderValueChanged(int)
{
    // Thumbnails that scrolled into view start on the update.
    const bool pending = std::any_of(m_aExposures.begin(), m_aExposures.end(),
                                     [](const CRawModuleExposure *box) { return box->Label()->IsCalculating(); });
    // Scrolling with nothing pending sends no update. The image flag is left out, since the
    // selection has not changed.
    if (pending)
        emit SigUpdate(CRawModule::eUPDATE_CONTROLS);
}

void CRawModuleExposureSeries::showEvent(QShowEvent *event)
{
    ScrollToSelection();
    GUI::CScrollArea::showEvent(event);
}
