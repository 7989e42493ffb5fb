#pragma once
// The crop window's working view: the picture the window renders for it, the selection
// with its nine handles (four corners, four edges and the whole selection), keyboard
// moves, the help lines and, for the result image, a preview of the caption. The
// selection is kept in label pixels inside the image's bounds; it keeps the window's
// aspect and, for a centred crop, mirrors an edge's move on the opposite edge.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/bounded_values.h"

#include <QPoint>
#include <QVector>

#include <array>
#include <memory>

class CCropWindow;
class CShortcutManager;
class QPainter;
struct SCropData;

class CCropLabel : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    class CSelection;

    // One handle: a corner, an edge or the whole selection (direction bits 1 left, 2 top,
    // 4 right, 8 bottom, 16 move).
    class CHandle
    {
    public:
        CHandle(CSelection *selection, int direction) : m_pSelection(selection), m_iDirection(direction) {}
        void Paint(QPainter &painter, int index, int unit) const;

        CSelection *m_pSelection;
        bool m_bVisible = false;
        bool m_bHover = false;
        bool m_bPressed = false;
        int m_iDirection;
        QPoint m_ptPosition;
        QPoint m_ptGrabOffset;
    };

    class CSelection
    {
    public:
        explicit CSelection(CCropLabel *label);

        void Reset();
        bool HasCrop() const;
        bool IsInSelection(QPoint point) const;
        // The selection as fractions of the bounds; (0, 0, 1, 1) without a crop.
        Helper::CBoundedRectF GetRelativeSelection() const;
        void SetRelativeSelection(const Helper::CBoundedRectF &relative);
        // The rectangle narrowed about its centre to the window's aspect.
        Helper::CBoundedRect FitAspect(const Helper::CBoundedRect &rect) const;
        void UpdateHandles();
        // Moves the selection by (dx, dy) label pixels, stopping at the bounds without
        // changing its size.
        void MoveBy(int dx, int dy);
        // A drag of the pressed handle with the lowest index to the mouse position.
        void Drag(QPoint mouse);

        // The smallest selection side in label pixels.
        int MinimumSize() const;

        CCropLabel *m_pLabel;
        bool m_bEnabled = false;
        Helper::CBoundedRect m_rectBounds;
        Helper::CBoundedRect m_rectInitial;
        Helper::CBoundedRect m_rectSelection;
        std::array<std::unique_ptr<CHandle>, 9> m_apHandles;
        float m_fMinAspect = 1.0f;
        float m_fMaxAspect = 1.0f;
        int m_iSpiralOrientation = -1;
        QVector<int> m_vDrawnX;
        QVector<int> m_vDrawnY;

    private:
        struct SEdgeRanges {
            int left[2], top[2], right[2], bottom[2];
        };
        SEdgeRanges GetEdgeRanges() const;
        void ApplyAspect(int direction, int &left, int &top, int &right, int &bottom, int cx, int cy) const;
        bool BoundsValid() const;
    };

    explicit CCropLabel(CCropWindow *window);
    ~CCropLabel() override;

    CSelection *Selection() const { return m_pSelection; }
    const Helper::CBoundedRect &ImageRect() const { return m_rectImage; }
    // The selection reset and the image rectangle emptied, as the window's resets do.
    void ResetView();

    // Places the image (fractions of the picture area) and, while the bounds are empty,
    // takes it as the bounds with the fitted initial selection.
    void SetImageRect(const Helper::CBoundedRectF &fractions);
    void SetUpShortcuts(CShortcutManager &manager);

    // The caption of crop inside target (painter pixels).
    static void DrawText(QPainter *painter, const Helper::CBoundedRect &target, const SCropData &crop, bool preview);

    const CCropWindow *Window() const { return m_pWindow; }

signals:
    void SigUpdate(quint32 uiUpdateFlags);

public slots:
    // 0..3 left, right, up, down by 1 pixel; 4..7 by 5; 8..11 by 10.
    void OnMoveSelection(int iIdx);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool HasPicture() const;
    void UpdateHover(QPoint mouse);
    void PaintHelpLines(QPainter &painter);
    void PaintSpiralStep(QPainter &painter, int type, int left, int top, int right, int bottom, int depth);

    CCropWindow *m_pWindow;
    CSelection *m_pSelection;
    Helper::CBoundedRect m_rectImage;
};
