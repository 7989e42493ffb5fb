#pragma once
// The geometry painter's working view: the current result fitted into the view, with the
// operator's mask from the shapes laid over it while the mouse is over the painter, and
// every shape in use drawn with its outline, centre marker and handles. The view owns the
// 32 shape slots and turns the mouse into changes of their records: a press on a centre
// selects, a drag of the body moves, a drag of a handle resizes about the centre. Every
// mouse event asks the painter (SigUpdate) to render the preview again.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/image_buffers.h"

#include <array>

class CGeometry;
class CGeometryPainter;
class IGeometryPositions;

class CGeometryLabel : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    enum { eGEOMETRIES = 32, eBORDER = 6 };

    explicit CGeometryLabel(CGeometryPainter *painter);
    ~CGeometryLabel() override;

    // Rectangles, handles and the preview pixmap, for the image size taken at showing.
    void UpdatePreview();
    // The pulse of the idle centre markers; one pulse takes 2000 ms.
    void AdvanceAnimation(float fElapsedMs);
    bool IsInOuterRect(QPoint point) const;
    // 0 x 0 stops preview updates until the next showing.
    void SetImageSize(int width, int height);

    // ---- The list operations.
    void AddGeometry(bool bPositive);
    void SelectGeometry(int index);
    void SelectOther(bool bNext);
    void DuplicateSelected();
    void DeleteSelected();
    void InvertGeometry(int index);
    void InvertSelected();
    void InvertAll();
    // Every slot idle; a drag under way ends without being handed to the operator (the
    // caller writes every shape back).
    void SetAllIdle();
    // A drag under way ends and its shape is handed to the operator (SigUpdateGeometry),
    // before a selection change leaves the release nothing to send.
    void HandOverDrag();
    // The lowest slot in state selected, moving or resizing; -1 when none.
    int SelectedIndex() const;
    int UsedCount() const;
    bool HasEmptySlot() const;

    void LoadFromPicker(const IGeometryPositions *picker);
    void StoreToPicker(IGeometryPositions *picker) const;

    CGeometry *Geometry(int index) const { return m_apGeometries[size_t(index)]; }
    CGeometryPainter *Painter() const { return m_pPainter; }
    const Helper::CBoundedRect &ImageRect() const { return m_ImageRect; }
    const Helper::CBoundedRect &OuterRect() const { return m_OuterRect; }
    float AnimationPhase() const { return m_fAnimationPhase; }
    bool HasPicture() const;

signals:
    void SigUpdate();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ResetView();

    CGeometryPainter *m_pPainter;
    float m_fAnimationPhase = 0.0f;
    int m_iImageWidth = -1;
    int m_iImageHeight = -1;
    Helper::CGrowingBuffer<quint32> m_RenderBuffer;
    Helper::CBoundedRect m_OuterRect;
    Helper::CBoundedRect m_ImageRect;
    std::array<CGeometry *, eGEOMETRIES> m_apGeometries{};
    float m_afGeometryParams[8 * eGEOMETRIES] = {};
};
