/*
 * Lets the user place, drag, resize the view of and delete round picture corrections, each pairing
 * a destination disk with a source disk. The label holds a fixed set of slots whose items carry
 * the positions, relative to the image, and two handles with the hover and selection state.
 * UpdateLayout turns zoom and centre into m_RectTarget, and hit testing, dragging and drawing go
 * through that rectangle, so it has to be current before mouse positions are converted. Mouse
 * events change the slots, start a source search on a worker thread where needed, and emit signals
 * for a new picture or refresh. The used slots lie without gaps from slot 0, largest radius first;
 * searching, adding and hovering rely on that order.
 */
#include "tools/stencil_label.h"

#include "core/engine_state.h"
#include "core/stencils.h"
#include "foundation/GUI/drawing_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/progress_service.h"
#include "tools/stencil_painter.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace
{

// A disk of the smallest radius must be at least this many screen pixels wide in radius
// before disks can be hit, drawn as disks or placed.
constexpr float kStencilEditablePixels = 6.0f;
// One wheel notch multiplies the zoom by this. It is also the base of the logarithm in the slider
// conversions, so equal slider distances mean equal numbers of notches.
constexpr float kStencilWheelStep = 1.1f;

// Clamps into lo..hi; a NaN goes to the low end.
template <typename T> T stencilHold(T value, T lo, T hi)
{
    // Comparisons with a NaN are false, so std::clamp alone would hand it straight through.
    // std::clamp also needs lo to be no greater than hi.
    if (std::isnan(value))
        return lo;
    return std::clamp(value, lo, hi);
}

QPoint stencilRounded(const QPointF &p)
{
    return QPoint(Helper::Round(float(p.x())), Helper::Round(float(p.y())));
}

// Read on the worker thread in RunSearch and exchanged by SetSearchFunction; it is never null,
// because a null argument there selects the default search.
CStencilLabel::SearchFunction g_StencilSearch = MP_StencilFindBestMatchControlled;

// The engine's code for a search the user stopped.
constexpr int kStencilSearchStopped = -4;
// The painter's progress step; how long a search runs before its progress window shows.
constexpr uint32_t kStencilSearchStep = 19;
constexpr int kStencilSearchWindowDelayMs = 400;

// The progress window modal over the painter, whose own modality would otherwise keep the
// window's stop button from every click.
void stencilModalProgress(QWidget *window)
{
    if (window->windowModality() == Qt::ApplicationModal)
        return;
    const bool shown = window->isVisible();
    // Qt applies a changed modality to a visible window only after it has been hidden and shown
    // again.
    if (shown)
        window->hide();
    window->setWindowModality(Qt::ApplicationModal);
    if (shown)
        window->show();
}

} // namespace

// ---- CStencilHandle

void CStencilHandle::Clear()
{
    m_bHover = false;
    m_bSelected = false;
    m_fGrabOffset = QPointF(0.0, 0.0);
}

// A handle keeps no position of its own but reads it from the item's correction, so the two can't
// drift apart.
QPointF CStencilHandle::CentreRel() const
{
    const SStencil &stencil = m_pItem->m_sStencil;
    return m_iType == eDESTINATION ? stencil.fPntDstPosRel : stencil.fPntSrcPosRel;
}

// Tests the disk in label pixels and, during a drag, moves its centre. A destination is tested
// while the mouse is over the image; a source needs the sources shown or its correction selected.
// An untested handle keeps its old m_bHover, so the label clears the flags before calling this.
void CStencilHandle::UpdateHover(const QPoint &pos, const QPointF &imgRel, bool bMove)
{
    CStencilLabel *label = m_pItem->m_pLabel;
    const bool tested = (label->IsOverImage(imgRel) && m_iType == eDESTINATION) || label->ShowSources() ||
                        (m_pItem->m_bInUse && m_pItem->IsSelected());
    if (tested) {
        const QPointF centre = label->ToLabelPos(CentreRel());
        const float d = Helper::Distance(QPointF(pos), centre);
        m_bHover = label->PixelRadius(m_pItem->m_sStencil) >= d;
    }
    // A selected disk follows the mouse while the left button is held; the refresh that
    // follows keeps the correction inside the image.
    if (m_bSelected && bMove) {
        // The offset stored by Grab keeps the disk from jumping to the mouse. Grabbed at 0.52 with
        // its centre at 0.50, the offset is 0.02, and a mouse at 0.60 puts the centre at 0.58.
        const QPointF centre = imgRel - m_fGrabOffset;
        if (m_iType == eDESTINATION) {
            m_pItem->m_sStencil.fPntDstPosRel = centre;
        } else {
            m_pItem->m_sStencil.fPntSrcPosRel = centre;
            m_pItem->m_sStencil.bFindBestMatch = false; // placed by hand: no longer searched
        }
    }
}

QPen CStencilHandle::GetPen(bool editable) const
{
    return m_pItem->GetPen(editable);
}

// When disks are too small to edit, a cross of fixed size stands in for the circle. The dashed
// source circle consists of eight arcs, starting at -11, 34 and so on up to 304, each 22 long with
// a gap of 23.
void CStencilHandle::Paint(QPainter &painter, bool editable) const
{
    const CStencilLabel *label = m_pItem->m_pLabel;
    painter.setPen(GetPen(editable));
    const QPoint centre = stencilRounded(label->ToLabelPos(CentreRel()));
    if (!editable) {
        GUI::DrawShadowedXMarker(painter, QPointF(centre), 6.0f, 2);
        return;
    }
    const int radius = int(label->PixelRadius(m_pItem->m_sStencil));
    if (m_iType == eDESTINATION) {
        GUI::DrawShadowedCircle(painter, centre, radius, 2);
        return;
    }
    // The source is dashed, so the two disks of a correction tell apart at a glance.
    for (int start = -11; start < 349; start += 45)
        GUI::DrawShadowedArc(painter, centre, radius, start, 22, 2);
    if (!m_pItem->m_sStencil.bFindBestMatch) {
        // Ticks across the rim mark a source placed by hand.
        for (const QPoint direction : {QPoint(1, 1), QPoint(1, -1), QPoint(-1, 1), QPoint(-1, -1)}) {
            // The direction is a diagonal with both parts 1, so the tick crosses the rim. For
            // radius 20 it runs from (20, 20), about 28 pixels out, to (10, 10), about 14 pixels
            // out.
            const QPoint outer = centre + direction * radius;
            const QPoint inner = centre + direction * radius / 2;
            GUI::DrawShadowedLine(painter, QLine(outer, inner), 2);
        }
    }
}

// ---- CStencilItem

CStencilItem::CStencilItem(CStencilLabel *label) : m_pLabel(label)
{
    // Slot 0 is the destination and slot 1 the source. Paint, DeleteSelected and SelectOther
    // address the handles by these numbers, and Grab relies on the destination coming first.
    m_apHandles[0] = std::make_unique<CStencilHandle>(this, CStencilHandle::eDESTINATION);
    m_apHandles[1] = std::make_unique<CStencilHandle>(this, CStencilHandle::eSOURCE);
}

void CStencilItem::Clear()
{
    m_bInUse = false;
    m_sStencil = SStencil();
    for (auto &handle : m_apHandles)
        handle->Clear();
}

void CStencilItem::ClearSelection()
{
    for (auto &handle : m_apHandles)
        handle->m_bSelected = false;
}

// Returns 0 when no handle is hovered. When both disks lie under the mouse the later one, the
// source, wins.
int CStencilItem::GetHoverType() const
{
    int type = 0;
    for (const auto &handle : m_apHandles)
        if (handle->m_bHover)
            type = handle->m_iType;
    return type;
}

// Selects the hovered handle and remembers where inside the disk it was taken. The selection is
// checked before each handle, so of two hovered disks the destination is grabbed and the source
// left alone. An earlier selection must be cleared first, otherwise nothing is grabbed.
void CStencilItem::Grab(const QPointF &imgRel, bool bLeft)
{
    for (auto &handle : m_apHandles) {
        if (m_pLabel->HasSelection())
            break;
        if (handle->m_bHover) {
            if (bLeft) {
                handle->m_bSelected = true;
                handle->m_fGrabOffset = imgRel - handle->CentreRel();
            }
        } else {
            handle->m_bSelected = false;
            handle->m_fGrabOffset = QPointF(0.0, 0.0);
        }
    }
}

// Brings radius and centres into their permitted ranges. The radius comes first because the limits
// of the source are derived from it.
void CStencilItem::Normalise(int width, int height)
{
    if (!m_bInUse)
        return;
    const int w = std::max(width, 1), h = std::max(height, 1);
    SStencil &s = m_sStencil;
    const float r = stencilHold(s.fRadiusRel, kStencilMinRadius, kStencilMaxRadius);
    s.fRadiusRel = r;
    // The destination disk may reach over the image edge, its centre may not.
    s.fPntDstPosRel.setX(stencilHold(s.fPntDstPosRel.x(), 0.0, double(float(w - 1) / float(w))));
    // The upper limit is the last pixel row: for a height of 500 it is 499/500 = 0.998, so the
    // centre never reaches 1.0.
    s.fPntDstPosRel.setY(stencilHold(s.fPntDstPosRel.y(), 0.0, double(float(h - 1) / float(h))));
    // The whole source disk lies inside the image.
    const float shorter = float(std::min(w, h));
    // The radius is relative to the shorter side and has to be converted for each axis. With 1000
    // x 500 pixels and r = 0.1, rx is 0.05 and ry is 0.1, so the source stays within 0.05..0.95
    // across and 0.1..0.9 down. The limits keep their order only while kStencilMaxRadius is at
    // most 0.5.
    const float rx = r * shorter / float(w), ry = r * shorter / float(h);
    s.fPntSrcPosRel.setX(stencilHold(s.fPntSrcPosRel.x(), double(rx), double(1.0f - rx)));
    s.fPntSrcPosRel.setY(stencilHold(s.fPntSrcPosRel.y(), double(ry), double(1.0f - ry)));
}

// The order of the arguments matters: this asks whether the source of a meets the destination of
// b, not the reverse. Disks that merely touch count as overlapping, and so can be told in label
// pixels because both radii scale with the same layout.
bool CStencilItem::Overlaps(const CStencilItem &a, const CStencilItem &b)
{
    if (!a.m_bInUse || !b.m_bInUse)
        return false;
    const CStencilLabel *label = a.m_pLabel;
    const float d =
        Helper::Distance(label->ToLabelPos(a.m_sStencil.fPntSrcPosRel), label->ToLabelPos(b.m_sStencil.fPntDstPosRel));
    return d <= label->PixelRadius(a.m_sStencil) + label->PixelRadius(b.m_sStencil);
}

// Grey by default, white when selected, yellowish when hovered; selection wins over hover. Without
// editing the pen stays grey. QColor ignores the alpha of a QRgb, so these values without one are
// still opaque.
QPen CStencilItem::GetPen(bool editable) const
{
    QColor colour(QRgb(0xA0A0A0));
    if (editable && IsSelected())
        colour = QColor(QRgb(0xFFFFFF));
    else if (editable && IsHovered())
        colour = QColor(QRgb(0xE0E064));
    QPen pen(colour);
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    return pen;
}

void CStencilItem::Paint(QPainter &painter, bool editable) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    // With sources hidden, a correction that is neither hovered nor selected shows just its
    // destination.
    if (!m_pLabel->ShowSources() && !IsHovered() && !IsSelected()) {
        m_apHandles[0]->Paint(painter, editable);
        return;
    }
    const QPointF src = m_pLabel->ToLabelPos(m_sStencil.fPntSrcPosRel);
    const QPointF dst = m_pLabel->ToLabelPos(m_sStencil.fPntDstPosRel);
    QLineF line(src, dst);
    if (editable) {
        // From rim to rim; nothing between disks that touch or overlap.
        const float radius = m_pLabel->PixelRadius(m_sStencil);
        const float length = float(line.length());
        // With centres 100 pixels apart and radius 20 the line keeps the 60 pixels between the
        // rims. The second test protects the division below when the radius is 0 and both centres
        // coincide.
        if (length < 2.0f * radius || length <= 0.0f) {
            line = QLineF(src, src);
        } else {
            const QPointF unit = (dst - src) / qreal(length);
            line = QLineF(src + unit * qreal(radius), dst - unit * qreal(radius));
        }
    }
    painter.setPen(GetPen(editable));
    GUI::DrawShadowedLine(painter, QLine(stencilRounded(line.p1()), stencilRounded(line.p2())), 2);
    // The destination is drawn last and therefore lies on top of its source and the line.
    m_apHandles[1]->Paint(painter, editable);
    m_apHandles[0]->Paint(painter, editable);
}

// ---- CStencilLabel: the store

CStencilLabel::CStencilLabel(CStencilPainter *painter) : GUI::CBaseLabel(painter), m_pPainter(painter)
{
    setObjectName(QStringLiteral("StencilLabel"));
    SetBorderWidth(3.0f);
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    // Each slot gets its item once and is never empty afterwards; m_bInUse tells whether it
    // counts. Sorting swaps the owning pointers, so an item's address stays valid.
    for (auto &item : m_apStencils)
        item = std::make_unique<CStencilItem>(this);
    Init();
}

CStencilLabel::~CStencilLabel() = default;

void CStencilLabel::ResetStencils()
{
    for (auto &item : m_apStencils)
        item->Clear();
}

unsigned CStencilLabel::CountStencils() const
{
    unsigned count = 0;
    for (const auto &item : m_apStencils)
        count += item->m_bInUse ? 1u : 0u;
    return count;
}

// For an unused or invalid index the caller gets a scratch correction that is reset on each such
// call, so changes written to it reach no slot.
SStencil &CStencilLabel::GetStencil(unsigned index)
{
    if (index < eMAX_STENCILS && m_apStencils[index]->m_bInUse)
        return m_apStencils[index]->m_sStencil;
    m_sDefaultStencil = SStencil();
    return m_sDefaultStencil;
}

// Packs the used slots into parallel arrays. An entry's position equals its slot number only while
// the used slots have no gaps, which FindBestMatch depends on. The returned list is a member and
// is overwritten by the next call.
const SStencilList &CStencilLabel::BuildStencilList()
{
    int32_t count = 0;
    for (const auto &item : m_apStencils) {
        if (!item->m_bInUse)
            continue;
        const SStencil &s = item->m_sStencil;
        m_sStencilList.dstX[count] = float(s.fPntDstPosRel.x());
        m_sStencilList.dstY[count] = float(s.fPntDstPosRel.y());
        m_sStencilList.srcX[count] = float(s.fPntSrcPosRel.x());
        m_sStencilList.srcY[count] = float(s.fPntSrcPosRel.y());
        m_sStencilList.radius[count] = s.fRadiusRel;
        ++count;
    }
    m_sStencilList.count = count;
    return m_sStencilList;
}

// Searches a source for one correction and stores it. False means that the user stopped the
// search, and callers then skip the searches that would follow; having nothing to search, or a
// search that failed otherwise, returns true.
bool CStencilLabel::FindBestMatch(unsigned index)
{
    if (index >= eMAX_STENCILS || !m_apStencils[index]->m_bInUse)
        return true;
    const CStencilPainter::SImage &image = m_pPainter->Image();
    if (!image.IsValid())
        return true;
    // The outcome goes into this copy, taken before the search. RunSearch handles events while it
    // waits, and the copy written back afterwards replaces whatever the slot holds by then.
    SStencil stencil = m_apStencils[index]->m_sStencil;
    if (!stencil.bFindBestMatch)
        return true;
    // The search reads a copy of the list: the painter rebuilds its own on every picture.
    const SStencilList list = BuildStencilList();
    // With a gap among the used slots the list is shorter than the slot number suggests, and the
    // index would point past its entries.
    if (index >= unsigned(list.count))
        return true;
    MP_UI_SetStencilMatchQuality(int(m_pPainter->Quality()));
    float x = 0.0f, y = 0.0f;
    const int found = RunSearch(list, int(index), &x, &y);
    if (found == 0)
        stencil.fPntSrcPosRel = QPointF(double(x), double(y));
    else
        stencil.bFindBestMatch = false; // keeps its source; the best-match button offers a retry
    m_apStencils[index]->m_sStencil = stencil;
    m_apStencils[index]->m_bInUse = true;
    // Emitted after a failed search too, since bFindBestMatch has changed.
    emit SigCreatePixmap();
    return found != kStencilSearchStopped;
}

// Runs the search on a worker thread while this thread wakes about every 20 ms to report progress
// and handle events. Returns the search's code; x and y are written by the worker and may be read
// once this has returned.
int CStencilLabel::RunSearch(const SStencilList &list, int index, float *x, float *y)
{
    const CStencilPainter::SImage &image = m_pPainter->Image();
    MP_StencilSearchControl control;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int code = -2;
    // Declared before joined and after the variables the worker uses. Locals are destroyed in
    // reverse order, so joined stops and waits for the thread while control, mutex and the result
    // still exist.
    std::thread worker;
    // On every way out the search is stopped and waited for: it reads the caller's list.
    const struct Joined {
        std::thread &thread;
        MP_StencilSearchControl &control;
        ~Joined()
        {
            if (thread.joinable()) {
                control.cancel = true;
                thread.join();
            }
        }
    } joined{worker, control};
    worker = std::thread([&] {
        // The search runs without the lock; holding it would block the waiting thread for the
        // whole search and freeze its event handling.
        const int result = g_StencilSearch(&control, 1.0f, list.count, index, list.dstX, list.dstY, list.radius,
                                           image.iWidth, image.iHeight, image.pData, x, y);
        // Code and done change under the same lock as the waiting test, so the waiting side can't
        // miss the end or see done without its code.
        const std::lock_guard<std::mutex> lock(mutex);
        code = result;
        done = true;
        ended.notify_all();
    });

    // The progress service of "recalculate all" when it runs, else one of the search's own,
    // whose window appears only when the search takes a while.
    HDRProgressThread progress(1, kStencilSearchWindowDelayMs);
    if (progress.IsStarted()) {
        HDRProgressThread::RegisterStep(kStencilSearchStep);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Quelle der Korrektur suchen"));
    }
    // Fetched after progress has been constructed, so that a service it started is found as well.
    // Without a service there is no stop button, and user input stays held back for the whole
    // search.
    HDRProgressThread *service = g_ProgressThread;
    HDRProgressWindow *window = service ? service->m_pWindow : nullptr;
    QMetaObject::Connection stop;
    if (window) {
        stencilModalProgress(window);
        if (QPushButton *button = window->EnableCancel(false))
            stop = connect(button, &QPushButton::clicked, this, [&control] { control.cancel = true; });
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The time limit paces the loop, and testing done guards against spurious wake-ups.
            // The lock ends with this block, before events are handled, so the worker can report
            // meanwhile.
            if (ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; }))
                break;
        }
        // The total may still be 0 before the search has set it, and the division has to wait for
        // that. Afterwards 50 of 200 rows report 0.25.
        const int total = control.rowsTotal.load();
        if (progress.IsStarted() && total > 0)
            HDRProgressThread::SetProgress(kStencilSearchStep, float(control.rowsDone.load()) / float(total));
        // Until the window is up the user's input waits; once it is, the window's modality
        // keeps it from the painter and lets the stop button take its click.
        QCoreApplication::processEvents(window && window->isVisible() ? QEventLoop::AllEvents
                                                                      : QEventLoop::ExcludeUserInputEvents);
    }
    // The worker sets done shortly before it ends, so it still has to be joined. After that joined
    // finds nothing left to wait for.
    worker.join();
    // The click handler refers to the local control, so it must be gone before this function
    // returns.
    if (stop)
        disconnect(stop);
    return code;
}

// Returns the former function so that a caller can put it back; null restores the default. The
// exchange isn't synchronised with the worker's read, so call it while no search is running.
CStencilLabel::SearchFunction CStencilLabel::SetSearchFunction(SearchFunction search)
{
    return std::exchange(g_StencilSearch, search ? search : MP_StencilFindBestMatchControlled);
}

// Goes one level deep: the corrections searched again here don't set off further searches of their
// own. False means that the user stopped one, and the rest are left as they are.
bool CStencilLabel::UpdateOverlapping(unsigned index)
{
    if (index >= eMAX_STENCILS || !m_apStencils[index]->m_bInUse)
        return true;
    // A correction whose source reads pixels this one's destination has just changed looks
    // for its source again.
    for (unsigned i = 0; i < eMAX_STENCILS; ++i)
        if (i != index && CStencilItem::Overlaps(*m_apStencils[i], *m_apStencils[index]) && !FindBestMatch(i))
            return false;
    return true;
}

// Puts larger disks into lower slots, so small ones are drawn later and found first by
// UpdateHover. Radii 0.05, 0.10, 0.02 become 0.10, 0.05, 0.02. Unused slots are skipped and keep
// their place, and slot numbers held from before the call may no longer fit.
void CStencilLabel::SortStencils()
{
    for (unsigned i = 0; i + 1 < eMAX_STENCILS; ++i) {
        if (!m_apStencils[i]->m_bInUse)
            continue;
        for (unsigned j = i + 1; j < eMAX_STENCILS; ++j)
            if (m_apStencils[j]->m_bInUse &&
                m_apStencils[j]->m_sStencil.fRadiusRel > m_apStencils[i]->m_sStencil.fRadiusRel)
                std::swap(m_apStencils[i], m_apStencils[j]); // the handles and the selection move along
    }
}

void CStencilLabel::ClearSelection()
{
    for (auto &item : m_apStencils)
        if (item->m_bInUse)
            item->ClearSelection();
}

// Closes the gap by moving each later correction down one slot, which keeps the used slots
// together and in order of size.
void CStencilLabel::DeleteSelected()
{
    const unsigned deleted = GetSelectedIndex();
    if (deleted >= eMAX_STENCILS)
        return;
    for (unsigned i = deleted; i + 1 < eMAX_STENCILS; ++i) {
        CStencilItem &item = *m_apStencils[i];
        const CStencilItem &next = *m_apStencils[i + 1];
        // Clear also resets hover and selection. Just the correction and its use flag are taken
        // over, so the old selection doesn't carry on to the one moving in.
        item.Clear();
        item.m_sStencil = next.m_sStencil;
        item.m_bInUse = next.m_bInUse;
    }
    // The last slot has no successor to copy from; a correction there would otherwise exist twice.
    m_apStencils[eMAX_STENCILS - 1]->Clear();
    // The correction before the deleted one takes the selection (from the first, the last).
    unsigned index = deleted;
    for (unsigned step = 0; step < eMAX_STENCILS; ++step) {
        // Unused slots are passed over. Deleting slot 0 of five leaves slots 0 to 3 and selects
        // slot 3; when none is left, the loop ends with nothing selected.
        index = index == 0 ? eMAX_STENCILS - 1 : index - 1;
        ClearSelection();
        if (m_apStencils[index]->m_bInUse) {
            m_apStencils[index]->m_apHandles[0]->m_bSelected = true;
            break;
        }
    }
    emit SigCreatePixmap();
}

// Walks round the slots in the given direction to the next used one. The starting slot comes last,
// so a lone correction selects itself again. No signal is emitted here.
void CStencilLabel::SelectOther(unsigned index, bool next)
{
    for (unsigned step = 0; step < eMAX_STENCILS; ++step) {
        index = next ? index + 1 : index - 1;
        // Index is unsigned: going back from 0 wraps to a huge number, which this test catches
        // just like running past the end.
        if (index >= eMAX_STENCILS)
            index = next ? 0 : eMAX_STENCILS - 1;
        ClearSelection();
        if (m_apStencils[index]->m_bInUse) {
            m_apStencils[index]->m_apHandles[0]->m_bSelected = true;
            return;
        }
    }
}

void CStencilLabel::NormaliseAll()
{
    // Without an image there is no size to hold the corrections to; they stay as they are
    // rather than being pulled to the image corner.
    const CStencilPainter::SImage &image = m_pPainter->Image();
    if (!image.IsValid())
        return;
    for (auto &item : m_apStencils)
        item->Normalise(image.iWidth, image.iHeight);
}

// Returns the slot of the new correction after sorting, or a number of at least eMAX_STENCILS when
// the slots are full. As the used slots have no gaps, their count is also the first free slot.
unsigned CStencilLabel::AddStencilAt(const QPointF &imgRel)
{
    const unsigned index = CountStencils();
    if (index >= eMAX_STENCILS)
        return index;
    CStencilItem *item = m_apStencils[index].get();
    item->m_sStencil = m_pPainter->GetNewStencil();
    item->m_sStencil.fPntDstPosRel = imgRel;
    item->m_bInUse = true;
    // Both searches address the correction by slot number and must run before the sort. If the
    // user stops the first one, the correction stays with its source unchanged and the overlapping
    // ones aren't searched.
    if (FindBestMatch(index))
        UpdateOverlapping(index);
    SortStencils();
    // The sort may have moved the new correction; the caller grabs it where it is now.
    for (unsigned i = 0; i < eMAX_STENCILS; ++i)
        if (m_apStencils[i].get() == item)
            return i;
    return index;
}

// The step is in image pixels, because m_RectSource has the image's size: 5 pixels on a width of
// 1000 move the destination by 0.005. Before a layout exists the step counts as zero.
void CStencilLabel::MoveSelected(const QPoint &step)
{
    const unsigned index = GetSelectedIndex();
    if (index >= eMAX_STENCILS)
        return;
    QPointF delta(0.0, 0.0);
    if (!m_RectSource.isEmpty())
        delta = QPointF(step.x() / m_RectSource.width(), step.y() / m_RectSource.height());
    m_apStencils[index]->m_sStencil.fPntDstPosRel += delta;
    if (FindBestMatch(index))
        UpdateOverlapping(index);
}

// Returns kNone when nothing is hovered; callers test for a result below eMAX_STENCILS, so kNone
// must not be smaller than that.
unsigned CStencilLabel::GetHoverIndex() const
{
    for (unsigned i = 0; i < eMAX_STENCILS; ++i)
        if (m_apStencils[i]->m_bInUse && m_apStencils[i]->IsHovered())
            return i;
    return kNone;
}

unsigned CStencilLabel::GetSelectedIndex() const
{
    for (unsigned i = 0; i < eMAX_STENCILS; ++i)
        if (m_apStencils[i]->m_bInUse && m_apStencils[i]->IsSelected())
            return i;
    return kNone;
}

// ---- CStencilLabel: the view

void CStencilLabel::Init()
{
    m_fZoom = 1.0f;
    m_bPanning = false;
    m_bMouseOver = false;
    m_bShowUncorrected = false;
    m_PntZoomCenterRel = QPointF(0.5, 0.5);
    m_PntFitRatio = QPointF(1.0, 1.0);
    m_PntMouseRel = QPointF(0.0, 0.0);
    m_PntPanLastRel = QPointF(0.0, 0.0);
    m_RectSource = QRectF();
    m_RectTarget = QRectF();
    m_PntCenterMin = QPointF(0.0, 0.0);
    m_PntCenterRange = QPointF(0.0, 0.0);
    m_PntMouseImgRel = QPointF(0.0, 0.0);
    m_sStencilList.count = 0;
}

// The image's size in the label at zoom 1. Without an image or room the result is a default
// QSizeF, whose sides are negative, and GetEditZoom then falls back to 1.
QSizeF CStencilLabel::FittedSize() const
{
    const CStencilPainter::SImage &image = m_pPainter->Image();
    const QRectF imageRect = GetImageRect();
    if (!image.IsValid() || imageRect.isEmpty())
        return QSizeF();
    return Helper::FitToAspectRatio(imageRect.size(), QSizeF(float(image.iWidth), float(image.iHeight)), 0);
}

// Works out where the zoomed image lies in the label. Both rectangles are emptied first, and empty
// ones mean "no layout" to the other methods. The zoom test is written as a negation so that a NaN
// is turned away too.
void CStencilLabel::UpdateLayout()
{
    m_RectSource = QRectF();
    m_RectTarget = QRectF();
    const QRectF imageRect = GetImageRect();
    const CStencilPainter::SImage &image = m_pPainter->Image();
    if (imageRect.isEmpty() || !image.IsValid() || !(m_fZoom > 0.0f))
        return;
    m_RectSource = QRectF(0.0, 0.0, double(float(image.iWidth)), double(float(image.iHeight)));
    const QSizeF fitted = FittedSize();
    // How much larger the view is than the fitted image on each axis; a square image in an 800 x
    // 400 view gives (2, 1). Panning needs it to convert label distances into image distances.
    m_PntFitRatio = QPointF(imageRect.width() / fitted.width(), imageRect.height() / fitted.height());
    const double zoomed[2] = {fitted.width() * double(m_fZoom), fitted.height() * double(m_fZoom)};
    const double view[2] = {imageRect.width(), imageRect.height()};
    double centre[2] = {m_PntZoomCenterRel.x(), m_PntZoomCenterRel.y()};
    double minimum[2], range[2], offset[2];
    for (int axis = 0; axis < 2; ++axis) {
        const double z = zoomed[axis], v = view[axis], d = v - z;
        // An axis larger than the view limits the centre so that no border shows. For v = 400 and
        // z = 800 the centre may lie in 0.25..0.75; an axis that fits is pinned to 0.5.
        if (d < 0.0) {
            const double lo = std::clamp((v / 2.0) / z, 0.0, 1.0);
            const double hi = std::clamp(1.0 - (v / 2.0) / z, 0.0, 1.0);
            minimum[axis] = lo;
            range[axis] = hi - lo;
        } else {
            minimum[axis] = 0.5;
            range[axis] = 0.0;
        }
        // In single precision; a NaN from the overview's margins goes to the low end.
        centre[axis] =
            double(stencilHold(float(centre[axis]), float(minimum[axis]), float(minimum[axis] + range[axis])));
        // Without the clamp this equals v / 2 - z * centre, which puts the centre point in the
        // middle of the view. With v = 400, z = 800 and centre 0.25 the offset is 0; with z = 300
        // and centre 0.5 it is 50, equal margins on both sides.
        offset[axis] = std::clamp((d - v / 2.0) + z * (1.0 - centre[axis]), d - v / 2.0, v / 2.0);
    }
    m_PntCenterMin = QPointF(minimum[0], minimum[1]);
    m_PntCenterRange = QPointF(range[0], range[1]);
    m_PntZoomCenterRel = QPointF(centre[0], centre[1]);
    m_RectTarget = QRectF(imageRect.left() + offset[0], imageRect.top() + offset[1], zoomed[0], zoomed[1]);
}

QRectF CStencilLabel::GetVisibleRectRel() const
{
    const QRectF imageRect = GetImageRect();
    if (imageRect.isEmpty() || m_RectTarget.isEmpty())
        return QRectF();
    const double d[2] = {m_RectTarget.left() - imageRect.left(), m_RectTarget.top() - imageRect.top()};
    const double v[2] = {imageRect.width(), imageRect.height()};
    const double z[2] = {m_RectTarget.width(), m_RectTarget.height()};
    double start[2], length[2];
    for (int axis = 0; axis < 2; ++axis) {
        // An axis that fits is centred, with the same margin d on both sides: v = 400, z = 300, d
        // = 50 gives a length of 1. Otherwise d = -100 with z = 800 starts at 0.125 and shows 0.5
        // of the image.
        if (d[axis] >= 0.0) {
            start[axis] = 0.0;
            length[axis] = (v[axis] - 2.0 * d[axis]) / z[axis];
        } else {
            start[axis] = -d[axis] / z[axis];
            length[axis] = v[axis] / z[axis];
        }
    }
    return QRectF(start[0], start[1], length[0], length[1]);
}

float CStencilLabel::GetMaxZoom() const
{
    const CStencilPainter::SImage &image = m_pPainter->Image();
    const QRectF imageRect = GetImageRect();
    if (!image.IsValid() || imageRect.isEmpty())
        return 1.0f;
    const float m = GUI::MaxZoom();
    // The axis with the larger ratio decides. An image of 4000 x 2000 pixels in a 1000 x 1000 view
    // allows 4 times GUI::MaxZoom().
    const float zoom = std::max(m * float(image.iWidth) / float(imageRect.width()),
                                m * float(image.iHeight) / float(imageRect.height()));
    return zoom > 1.0f ? zoom : 1.0f;
}

// Changes just the number; the rectangles keep their old values until UpdateLayout runs.
void CStencilLabel::SetZoom(float zoom)
{
    m_fZoom = stencilHold(zoom, 1.0f, GetMaxZoom());
}

void CStencilLabel::ZoomBy(float factor)
{
    if (GetImageRect().isEmpty() || m_RectSource.isEmpty())
        return;
    SetZoom(m_fZoom * factor);
    // Done at once, because OnWheel converts the mouse position with the new rectangles right
    // afterwards.
    UpdateLayout();
}

float CStencilLabel::GetEditZoom() const
{
    const QSizeF fitted = FittedSize();
    const float shorter = float(std::min(fitted.width(), fitted.height()));
    if (shorter > 0.0f) {
        // The zoom at which the shorter side measures 666.6667 pixels: a fitted side of 400 needs
        // about 1.667, while one of 1000 needs no enlargement and gets 1.
        const float zoom = 666.6667f / shorter;
        if (zoom > 1.0f)
            return zoom;
    }
    return 1.0f;
}

void CStencilLabel::InitZoom()
{
    const float zoom = GetEditZoom();
    // Goes a tenth beyond the edit zoom, so 1.667 becomes about 1.833; SetZoom may still cut this
    // down to the maximum.
    SetZoom(zoom > 1.0f ? zoom * 1.1f : 1.0f);
}

void CStencilLabel::SetZoomFromSlider(float t)
{
    const float steps = Helper::LogBase(kStencilWheelStep, GetMaxZoom());
    // The slider is logarithmic: t is the share of all wheel steps up to the maximum. With a
    // maximum of 16 the middle position gives zoom 4, not 8.
    SetZoom(std::pow(kStencilWheelStep, stencilHold(steps * t, 0.0f, steps)));
}

float CStencilLabel::GetZoomSliderPos() const
{
    const float steps = Helper::LogBase(kStencilWheelStep, GetMaxZoom());
    // A maximum zoom of 1 has zero steps, and dividing by them would give no usable position.
    if (steps == 0.0f)
        return 0.0f;
    return stencilHold(Helper::LogBase(kStencilWheelStep, m_fZoom) / steps, 0.0f, 1.0f);
}

bool CStencilLabel::IsEditable() const
{
    const float shorter = float(std::min(m_RectTarget.width(), m_RectTarget.height()));
    return shorter > 0.0f && shorter * kStencilMinRadius >= kStencilEditablePixels;
}

float CStencilLabel::PixelRadius(const SStencil &stencil) const
{
    if (m_RectTarget.isEmpty())
        return 0.0f;
    // Measured on the shorter side for both axes, which keeps the disk round: 0.05 on an 800 x 600
    // target is 30 pixels.
    return stencil.fRadiusRel * float(std::min(m_RectTarget.width(), m_RectTarget.height()));
}

QPointF CStencilLabel::ToLabelPos(const QPointF &rel) const
{
    if (m_RectTarget.isEmpty())
        return QPointF(0.0, 0.0);
    return QPointF(double(float(m_RectTarget.left() + rel.x() * m_RectTarget.width())),
                   double(float(m_RectTarget.top() + rel.y() * m_RectTarget.height())));
}

// Inverse of ToLabelPos, with the mouse first held to the contents area. A target starting at -100
// and 800 wide turns x = 300 into 0.5. Without a layout the result is (-1, -1), which IsOverImage
// rejects.
QPointF CStencilLabel::ToImageRelPos(const QPoint &pos) const
{
    if (GetImageRect().isEmpty() || m_RectTarget.isEmpty())
        return QPointF(-1.0, -1.0);
    const QRectF contents = GetContentsRectF();
    const double x = std::clamp(double(pos.x()), 0.0, contents.width());
    const double y = std::clamp(double(pos.y()), 0.0, contents.height());
    return QPointF((x - m_RectTarget.left()) / m_RectTarget.width(), (y - m_RectTarget.top()) / m_RectTarget.height());
}

bool CStencilLabel::IsOverImage(const QPointF &imgRel) const
{
    // The upper limits are exclusive, because 1.0 already lies one past the last pixel.
    return imgRel.x() >= 0.0 && imgRel.x() < 1.0 && imgRel.y() >= 0.0 && imgRel.y() < 1.0;
}

bool CStencilLabel::ShowSources() const
{
    return m_pPainter->IsShowSources();
}

// Keeps the mouse in two forms: relative to the label for panning, and relative to the image for
// corrections. The second one depends on the current layout.
void CStencilLabel::StoreMouse(const QPoint &pos)
{
    m_PntMouseRel = ToRelativePos(pos);
    m_PntMouseImgRel = ToImageRelPos(pos);
}

void CStencilLabel::UpdateHover(const QPoint &pos, const QPointF &imgRel, bool bMove)
{
    // The handles leave their flag alone when they don't test the disk, so an old hover would
    // survive without this.
    for (auto &item : m_apStencils)
        if (item->m_bInUse)
            for (auto &handle : item->m_apHandles)
                handle->m_bHover = false;
    // The selected correction wins while the mouse is over one of its disks.
    const unsigned selected = GetSelectedIndex();
    bool hovered = false;
    if (selected < eMAX_STENCILS) {
        for (auto &handle : m_apStencils[selected]->m_apHandles)
            handle->UpdateHover(pos, imgRel, bMove);
        hovered = m_apStencils[selected]->IsHovered();
    }
    // Otherwise the highest slot: the smallest disk lying on larger ones.
    for (unsigned i = eMAX_STENCILS; i-- > 0 && !hovered;) {
        CStencilItem &item = *m_apStencils[i];
        if (!item.m_bInUse)
            continue;
        // Both handles are tested before the loop can end, so one correction may have its two
        // disks hovered together.
        for (auto &handle : item.m_apHandles)
            handle->UpdateHover(pos, imgRel, bMove);
        hovered = item.IsHovered();
    }
}

void CStencilLabel::OnSetZoomCenter(const QPointF &rfPosRel)
{
    m_PntZoomCenterRel = rfPosRel;
    emit SigUpdate();
}

void CStencilLabel::OnWheel(int iDelta, const QPoint &rPos)
{
    // The second factor is 1 / 1.1, so a notch in and a notch out cancel apart from rounding and
    // the zoom limits. A delta of 0 counts as zooming in.
    ZoomBy(iDelta >= 0 ? kStencilWheelStep : 0.9090909f);
    StoreMouse(rPos);
    // Once the disks are too small to edit, the mode for placing a new correction is ended as
    // well.
    if (!IsEditable())
        emit SigSetNewStencil(false);
    emit SigUpdate();
}

void CStencilLabel::OnZoomIn()
{
    // The buttons give no mouse position, so the cursor's own is converted to label coordinates.
    OnWheel(1, mapFromGlobal(QCursor::pos()));
}

void CStencilLabel::OnZoomOut()
{
    OnWheel(-1, mapFromGlobal(QCursor::pos()));
}

void CStencilLabel::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    StoreMouse(pos);
    const bool overImage = IsOverImage(m_PntMouseImgRel);
    if (overImage && event->button() == Qt::LeftButton) {
        // Must come before Grab, which takes nothing while a selection exists.
        ClearSelection();
        if (m_pPainter->IsNewStencilMode()) {
            emit SigSetNewStencil(false); // one click places one correction
            if (IsEditable()) {
                const unsigned index = AddStencilAt(m_PntMouseImgRel);
                if (index < eMAX_STENCILS) {
                    // Grab considers just the hovered handles, and the new correction has had no
                    // hover test yet. Nothing is selected at this point, so the move flag shifts
                    // no disk.
                    UpdateHover(pos, m_PntMouseImgRel, true);
                    m_apStencils[index]->Grab(m_PntMouseImgRel, true);
                }
            }
        } else if (const unsigned hovered = GetHoverIndex(); hovered < eMAX_STENCILS) {
            // A hovered correction too small to edit is neither grabbed nor does the click start
            // panning.
            if (IsEditable())
                m_apStencils[hovered]->Grab(m_PntMouseImgRel, true);
        } else {
            m_PntPanLastRel = m_PntMouseRel;
            m_bPanning = true;
        }
    } else if (overImage && event->button() == Qt::RightButton) {
        m_bShowUncorrected = true; // the picture without corrections while the button is held
        emit SigCreatePixmap();
    } else if (!overImage) {
        ClearSelection();
    }
    emit SigUpdate();
    GUI::CBaseLabel::mousePressEvent(event);
}

void CStencilLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const unsigned selected = GetSelectedIndex();
    // The search waits for the release instead of running on each move of a drag. A source placed
    // by hand is left alone and returns true, so corrections reading from the moved destination
    // are still searched again.
    if (!m_bPanning && selected < eMAX_STENCILS && FindBestMatch(selected))
        UpdateOverlapping(selected);
    // Remembered before the flag is reset: panning changes no correction, so the picture need not
    // be built again after it.
    const bool endedPan = m_bPanning;
    m_PntPanLastRel = QPointF(0.0, 0.0);
    m_bPanning = false;
    if (m_bShowUncorrected) {
        m_bShowUncorrected = false;
        emit SigCreatePixmap();
    } else if (!endedPan) {
        emit SigCreatePixmap();
    }
    emit SigUpdate();
    GUI::CBaseLabel::mouseReleaseEvent(event);
}

void CStencilLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    const unsigned hovered = GetHoverIndex();
    if (IsEditable() && hovered < eMAX_STENCILS) {
        if (m_apStencils[hovered]->GetHoverType() == CStencilHandle::eSOURCE)
            emit SigToggleBestMatch();
    } else {
        m_fZoom = 1.0f; // back to the whole image
        emit SigUpdate();
    }
    // Not handed on: the widget's default would take the second click for another press.
    event->accept();
}

void CStencilLabel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    StoreMouse(pos);
    if (m_bPanning && m_fZoom > 0.0f) {
        // The image follows the mouse; the next layout holds the centre in its interval.
        const QPointF change = m_PntMouseRel - m_PntPanLastRel;
        // The change is taken off because the image moves with the mouse and the centre therefore
        // moves against it. At zoom 2 and fit ratio 1, dragging by 0.1 of the label shifts the
        // centre by 0.05.
        m_PntZoomCenterRel -=
            QPointF(change.x() * m_PntFitRatio.x() / double(m_fZoom), change.y() * m_PntFitRatio.y() / double(m_fZoom));
        // Each move adds just the distance since the previous one, so the reference point must
        // follow.
        m_PntPanLastRel = m_PntMouseRel;
    } else if (!m_bPanning && IsEditable()) {
        UpdateHover(pos, m_PntMouseImgRel, (event->buttons() & Qt::LeftButton) != 0);
    }
    emit SigUpdate();
    GUI::CBaseLabel::mouseMoveEvent(event);
}

void CStencilLabel::wheelEvent(QWheelEvent *event)
{
    OnWheel(event->angleDelta().y(), event->position().toPoint());
    event->accept();
}

void CStencilLabel::enterEvent(QEnterEvent *event)
{
    m_bMouseOver = true;
    emit SigUpdate();
    GUI::CBaseLabel::enterEvent(event);
}

void CStencilLabel::leaveEvent(QEvent *event)
{
    m_bMouseOver = false;
    emit SigUpdate();
    GUI::CBaseLabel::leaveEvent(event);
}

void CStencilLabel::resizeEvent(QResizeEvent *event)
{
    GUI::CBaseLabel::resizeEvent(event);
    emit SigUpdate();
}

void CStencilLabel::paintEvent(QPaintEvent *)
{
    QPixmap *picture = m_pPainter->GetPixmap(0);
    const QRectF imageRect = GetImageRect();
    if (!picture || picture->isNull() || imageRect.isEmpty() || m_RectTarget.isEmpty() || m_RectSource.isEmpty())
        return;
    QPainter painter(this);
    // Source mode overwrites what lies below without blending. It is switched to SourceOver before
    // the markers, whose smoothed edges have to blend with the picture.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(GetContentsRectF(), GUI::GetStyleBackgroundColor());
    GUI::DrawStyleBorder(this, &painter);
    painter.setClipRect(imageRect);
    painter.drawPixmap(m_RectTarget, *picture, m_RectSource);
    // The markers appear only while the mouse is inside the painter, leaving the picture
    // unobstructed otherwise.
    if (!m_pPainter->IsMouseInside())
        return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Keeps disks that reach over the image edge from being drawn into the margins.
    painter.setClipRect(imageRect.intersected(m_RectTarget));
    PaintStencils(painter);
    PaintNewStencilCursor(painter);
}

// Draws in three passes. A correction both hovered and selected is drawn in the last two and so
// ends up on top.
void CStencilLabel::PaintStencils(QPainter &painter) const
{
    const bool editable = IsEditable();
    // Hovered and selected corrections on top of the others.
    for (const auto &item : m_apStencils)
        if (item->m_bInUse && !item->IsHovered() && !item->IsSelected())
            item->Paint(painter, editable);
    for (const auto &item : m_apStencils)
        if (item->m_bInUse && item->IsHovered())
            item->Paint(painter, editable);
    for (const auto &item : m_apStencils)
        if (item->m_bInUse && item->IsSelected())
            item->Paint(painter, editable);
}

void CStencilLabel::PaintNewStencilCursor(QPainter &painter) const
{
    if (!m_pPainter->IsNewStencilMode() || !m_bMouseOver || !IsOverImage(m_PntMouseImgRel))
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(QRgb(0xFFFFFF)));
    pen.setWidth(1);
    painter.setPen(pen);
    // Uses the same measure and the same cut to whole pixels as a placed disk, so the preview has
    // the size the correction will get.
    const float radius =
        m_pPainter->GetNewStencil().fRadiusRel * float(std::min(m_RectTarget.width(), m_RectTarget.height()));
    GUI::DrawShadowedCircle(painter, stencilRounded(ToLabelPos(m_PntMouseImgRel)), int(radius), 2);
}
