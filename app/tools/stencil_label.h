#pragma once
// The stencil painter's working view and the store of its 500 correction slots. The view
// shows the painter's picture at a zoom the user chooses, draws each correction's
// destination and source disks over it, and turns the mouse into editing: placing a new
// correction, selecting and dragging a disk, toggling a correction's search, panning and
// zooming. The in-use corrections always fill slots 0 to n-1 without a gap, sorted by
// descending radius so that smaller disks are copied after, and over, larger ones.

#include "foundation/GUI/image_labels.h"
#include "tools/stencil_record.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <array>
#include <memory>

class CStencilItem;
class CStencilLabel;
class CStencilPainter;
class QPainter;
class QPen;

// The grab point of one disk of a correction.
class CStencilHandle
{
public:
    enum { eDESTINATION = 1, eSOURCE = 2 };

    CStencilHandle(CStencilItem *item, int type) : m_pItem(item), m_iType(type) {}

    void Clear();
    // Hit test (and, with bMove, the drag) at label pixel pos and image point imgRel.
    void UpdateHover(const QPoint &pos, const QPointF &imgRel, bool bMove);
    void Paint(QPainter &painter, bool editable) const;
    QPen GetPen(bool editable) const;
    QPointF CentreRel() const;

    CStencilItem *m_pItem;
    int m_iType;
    bool m_bHover = false;
    bool m_bSelected = false;
    QPointF m_fGrabOffset{0.0, 0.0};
};

// One slot of the set.
class CStencilItem
{
public:
    explicit CStencilItem(CStencilLabel *label);

    // Not in use, the defaults, both handles cleared.
    void Clear();
    bool IsHovered() const { return m_apHandles[0]->m_bHover || m_apHandles[1]->m_bHover; }
    bool IsSelected() const { return m_apHandles[0]->m_bSelected || m_apHandles[1]->m_bSelected; }
    void ClearSelection();
    // Of the two handles the later one (destination, source) that is hovered; 0 for none.
    int GetHoverType() const;
    void Grab(const QPointF &imgRel, bool bLeft);
    // Holds the radius, the destination and the source disk inside the image of width x
    // height pixels; a NaN goes to the low end of its range.
    void Normalise(int width, int height);
    // a's source disk touches b's destination disk (label pixels).
    static bool Overlaps(const CStencilItem &a, const CStencilItem &b);
    void Paint(QPainter &painter, bool editable) const;
    QPen GetPen(bool editable) const;

    CStencilLabel *m_pLabel;
    bool m_bInUse = false;
    SStencil m_sStencil;
    std::array<std::unique_ptr<CStencilHandle>, 2> m_apHandles; // destination, source
};

class CStencilLabel : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    static constexpr unsigned kNone = ~0u;

    // The source search the label runs (the engine's MP_StencilFindBestMatchControlled);
    // tests put a slower one in its place. SetSearchFunction returns the one it replaces;
    // null puts the engine's back.
    using SearchFunction = int (*)(MP_StencilSearchControl *control, float scale, int count, int index,
                                   const float *dstX, const float *dstY, const float *radius, int width, int height,
                                   const uint16_t *image, float *outX, float *outY);
    static SearchFunction SetSearchFunction(SearchFunction search);

    explicit CStencilLabel(CStencilPainter *painter);
    ~CStencilLabel() override;

    // ---- the store
    void ResetStencils();
    unsigned CountStencils() const;
    // The slot's correction when it is in use; otherwise the defaults.
    SStencil &GetStencil(unsigned index);
    CStencilItem *Item(unsigned index) const { return index < eMAX_STENCILS ? m_apStencils[index].get() : nullptr; }
    const SStencilList &BuildStencilList();
    // The search for a correction's source. It runs on a thread of its own while the
    // windows keep painting; one still running after a moment shows the progress window,
    // modal over the painter, with a stop button. False when the user stopped it (the
    // correction then keeps its source and its search is off, as after a failed one):
    // whatever would have searched next is left undone.
    bool FindBestMatch(unsigned index);
    // The search again for every other correction whose source this one's destination
    // covers; false when the user stopped one of them.
    bool UpdateOverlapping(unsigned index);
    void SortStencils();
    void DeleteSelected();
    void SelectOther(unsigned index, bool next);
    void ClearSelection();
    // Normalise on every slot in use, for the image the painter shows.
    void NormaliseAll();
    // The first free slot gets the painter's template at imgRel; the slot filled, or
    // eMAX_STENCILS and more when the set is full.
    unsigned AddStencilAt(const QPointF &imgRel);
    void MoveSelected(const QPoint &step);

    // ---- the view
    void Init();
    void UpdateLayout();
    void InitZoom();
    void SetZoom(float zoom);
    void ZoomBy(float factor);
    float GetZoom() const { return m_fZoom; }
    float GetMaxZoom() const;
    float GetEditZoom() const;
    void SetZoomFromSlider(float t);
    float GetZoomSliderPos() const;
    bool IsEditable() const;
    unsigned GetHoverIndex() const;
    unsigned GetSelectedIndex() const;
    bool HasSelection() const { return GetSelectedIndex() < eMAX_STENCILS; }
    QRectF GetVisibleRectRel() const;
    QPointF GetZoomCenter() const { return m_PntZoomCenterRel; }
    const QRectF &TargetRect() const { return m_RectTarget; }
    bool IsShowingUncorrected() const { return m_bShowUncorrected; }

    // Derived quantities of the layout.
    float PixelRadius(const SStencil &stencil) const;
    QPointF ToLabelPos(const QPointF &rel) const;
    QPointF ToImageRelPos(const QPoint &pos) const;
    bool IsOverImage(const QPointF &imgRel) const;
    bool ShowSources() const;
    CStencilPainter *Painter() const { return m_pPainter; }

signals:
    void SigUpdate();
    void SigSetNewStencil(bool);
    void SigToggleBestMatch();
    void SigCreatePixmap();

public slots:
    void OnSetZoomCenter(const QPointF &rfPosRel);
    void OnWheel(int iDelta, const QPoint &rPos);
    void OnZoomIn();
    void OnZoomOut();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // A new size lays the picture out anew before the next mouse event is mapped.
    void resizeEvent(QResizeEvent *event) override;

private:
    // Runs the engine's search on the list's entry `index` off this thread and waits for it
    // (see FindBestMatch); the engine's result code.
    int RunSearch(const SStencilList &list, int index, float *x, float *y);
    void UpdateHover(const QPoint &pos, const QPointF &imgRel, bool bMove);
    void StoreMouse(const QPoint &pos);
    void PaintStencils(QPainter &painter) const;
    void PaintNewStencilCursor(QPainter &painter) const;
    QSizeF FittedSize() const;

    CStencilPainter *m_pPainter;
    float m_fZoom = 1.0f;
    bool m_bPanning = false;
    bool m_bMouseOver = false;
    bool m_bShowUncorrected = false;
    QPointF m_PntZoomCenterRel{0.5, 0.5};
    QPointF m_PntFitRatio{1.0, 1.0};
    QPointF m_PntMouseRel{0.0, 0.0};
    QPointF m_PntPanLastRel{0.0, 0.0};
    QRectF m_RectSource;
    QRectF m_RectTarget;
    QPointF m_PntCenterMin{0.0, 0.0};
    QPointF m_PntCenterRange{0.0, 0.0};
    QPointF m_PntMouseImgRel{0.0, 0.0};

    std::array<std::unique_ptr<CStencilItem>, eMAX_STENCILS> m_apStencils;
    SStencil m_sDefaultStencil;
    SStencilList m_sStencilList;
};
