#pragma once
// The variant browser: up to 512 renderings of the current image side by side in one
// zoomable, draggable grid, so that the user compares the variants of one choice (a grey
// colour space, a film type, a layer mode, an optimiser, a preset) and picks one.
//
// The browser computes nothing itself. Its caller renders every variant beforehand and
// then, in this order: setVariant for each (8-bit RGB rows, kept alive by the caller
// until exec returns), m_iReferenceVariant (the current setting), setVariantCount,
// setVariantNames, exec(); afterwards m_iResultVariant is the chosen slot, -1 when the
// user closed the browser without a choice, or -2 when a new project closed it.
//
// The whole grid is drawn into the engine's scratch buffer on every tick of a timer whose
// interval is measured at each show (16, 33, 50, 66 or 100 ms); zoom and position glide
// towards targets that the mouse, the wheel and the keys set, and every motion step is
// scaled by the tick length, so the browser moves at the same speed on any machine.
// Variants grow in when the browser opens, and removed ones fade out.

#include "foundation/dialog_bases.h"

#include <QLabel>
#include <QPoint>
#include <QScrollArea>
#include <QSize>
#include <QStringList>

#include <array>
#include <cstdint>

class CShortcutManager;
class QPushButton;
class QShortcut;
class QTimer;

// The view: mouse positions in view pixels, the left drag and the held right button.
class algorithmviewQScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit algorithmviewQScrollArea(QWidget *parent);

    QPoint m_CurrentPos;
    QPoint m_PreviousPos;
    QPoint m_PressPos;
    int m_iPressScrollX = 0; // kept from the last press, not used
    int m_iPressScrollY = 0;
    bool m_bDragging = false;
    bool m_bRightButtonHeld = false;

signals:
    void doubleClick();
    void wheelZoom(qint32 iDelta);
    void cursorDrag(qint32 iDeltaX, qint32 iDeltaY);
    void mousePressed(qint32 iPosX, qint32 iPosY);
    void mouseReferenceReleased(qint32 iPosX, qint32 iPosY);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

// Paints its pixmap over the whole label, replacing what was there; the pixmap always
// has the label's size. The panorama viewer's label paints the same way.
class algorithmviewQLabel : public QLabel
{
    Q_OBJECT
public:
    explicit algorithmviewQLabel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class HDRAlgorithmBrowser : public HDRInfoDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxVariants = 512;

    explicit HDRAlgorithmBrowser(QWidget *parent);
    ~HDRAlgorithmBrowser() override;

    // Ignored for an index outside 0..511; null data empties the slot (a picture of an
    // earlier run may be gone). The growth starts again at 0.05.
    void setVariant(const uint8_t *data, int index, int width, int height);
    // Limited to 0..512; the slots below it are shown again, the others gone.
    void setVariantCount(int n);
    void setVariantNames(const QStringList &names);
    // The browser's twelve keys from the manager's category "HDRAlgorithmBrowser".
    void registerShortcuts(CShortcutManager *manager);
    // A new project closes the browser: the result says so (-2).
    void closeForReset();
    // Picks variant index (below the count) and closes the browser, as a double click on
    // its picture does.
    void chooseVariant(int index);
    int variantCount() const { return m_iVariantCount; }
    // The picture of a slot as the caller set it; null for none or an index outside 0..511.
    const uint8_t *variantPicture(int index) const
    {
        return index >= 0 && index < kMaxVariants ? m_pVariants[size_t(index)] : nullptr;
    }
    QStringList variantNames() const { return m_Captions; }
    // A variant picture of an RGB48 image: the high byte of each channel, pixel by pixel,
    // in a buffer of the C allocator (free() it); null when it cannot be allocated.
    static uint8_t *NewVariantPicture(const uint16_t *image, int width, int height);
    // Slots below the count whose state is above 0.5.
    int shownVariantCount() const;

    // Columns x rows for up to `shown` variants of landscape or portrait images.
    static QSize GridFor(int shown, bool landscape);
    // The timer interval for a measured tick: 16.66, 33.33, 50, 66.66 or 100 ms.
    static float QuantisedTickLength(float ms);

    // What the browser shows, for callers and tests.
    float TickLength() const { return m_fTickLength; }
    int TimerInterval() const;
    QSize Grid() const { return QSize(m_iColumns, m_iRows); }
    QSize ViewSize() const { return QSize(m_iViewWidth, m_iViewHeight); }
    // 100 shown, 25..100 marked for removal, below 25 being removed, 0.5 or less gone.
    float VariantState(int index) const;
    int HoverIndex() const { return m_iHoverIndex; }
    float ZoomTarget() const { return m_fZoomTarget; }
    float XTarget() const { return m_fXTarget; }
    float YTarget() const { return m_fYTarget; }
    float MaximumZoom() const { return m_fMaxZoom; }

    // -1 nothing chosen, -2 closed by a new project, else the chosen slot.
    int m_iResultVariant = -1;
    // The caller's current setting: dashed frame, and shown in place of the variant
    // under the mouse while the right button is held.
    int m_iReferenceVariant = 0;

public slots:
    void calcView();
    void compressClicked();
    void resetClicked();
    void exitClicked();
    void doubleClick();
    void shortcutSelect();
    void wheelZoom(qint32 iDelta);
    void cursorDrag(qint32 iDeltaX, qint32 iDeltaY);
    void mousePressed(qint32 iPosX, qint32 iPosY);
    void mouseReferenceReleased(qint32 iPosX, qint32 iPosY);
    void shortcutZoomIn();
    void shortcutZoomOut();
    void shortcutMoveLeft();
    void shortcutMoveRight();
    void shortcutMoveUp();
    void shortcutMoveDown();
    void shortcutToStart();
    void shortcutToCenter();
    void shortcutDelete();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool IsMarked(int index) const;
    void UpdateCompressButton();
    void ShiftZoomTarget(float delta);

    algorithmviewQScrollArea *m_pScrollArea = nullptr;
    algorithmviewQLabel *m_pLabel = nullptr;
    QPushButton *m_pCompressButton = nullptr;
    QPushButton *m_pResetButton = nullptr;
    QPushButton *m_pCloseButton = nullptr;
    QTimer *m_pTimer = nullptr; // made by every show, deleted by done

    int m_iViewWidth = 0;
    int m_iViewHeight = 0;
    int m_iColumns = 1;
    int m_iRows = 1;
    float m_fTickLength = 1.0f; // ms; every motion step is scaled by it
    int m_iVariantCount = 0;
    std::array<const uint8_t *, kMaxVariants> m_pVariants{}; // the caller's, not owned
    std::array<float, kMaxVariants> m_fStates{};
    std::array<int, kMaxVariants> m_iWidths{};
    std::array<int, kMaxVariants> m_iHeights{};
    std::array<float, kMaxVariants> m_fGrowth{};
    int m_iHoverIndex = -1;
    QStringList m_Captions;
    std::array<QShortcut *, 12> m_pShortcuts{};
    // Zoom 1 shows the whole grid; x and y put the grid's point (1 - x, 1 - y) at the
    // view's centre.
    float m_fZoomTarget = 1.0f;
    float m_fXTarget = 0.5f;
    float m_fYTarget = 0.5f;
    float m_fZoom = 1.0f;
    float m_fX = 0.5f;
    float m_fY = 0.5f;
    float m_fMaxZoom = 2.2f;
    float m_fXMargin = 0.1f;
    float m_fYMargin = 0.1f;
};
