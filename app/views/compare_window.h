#pragma once
// The compare window: an original image against its processed (usually enlarged) version
// at full resolution, split at the middle or side by side, with an overview ("radar")
// marking the visible part, a magnifying zoom window under the mouse, captions for both
// sides and an accept button. One modal window for the program's lifetime; its settings
// survive from one opening to the next, and between openings it holds no pictures. The
// caller's images must stay valid while the window is open: it keeps only pointers.

#include "views/compare_window_rendering.h"

#include "foundation/GUI/dialog.h"
#include "foundation/GUI/image_labels.h"
#include "foundation/GUI/section_frames.h"
#include "foundation/Helper/image_buffers.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class CShortcutManager;
class CSRCompareWindow;
class IMainWindowHooks;
class QButtonGroup;
class QLabel;
class QPushButton;
namespace GUI
{
class CComboBox;
class CPushButton;
} // namespace GUI

// Update flags of CSRCompareWindow::OnUpdate and CSuRe_Image::UpdateView (combinable).
enum ESRCompareUpdate {
    eUPDATE_REPAINT = 1,
    eUPDATE_LAYOUT = 2,
    eUPDATE_START_CENTRE = 4,
    eUPDATE_BACKGROUNDS = 8,
    eUPDATE_VIEW = 16,
    eUPDATE_RADAR = 32,
    eUPDATE_ZOOM_RESET = 64,
    eUPDATE_ZOOM = 128,
};

// The control bar: display mode, radar, zoom, zoom strength and zoom mode.
class CSuRe_TopControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CSuRe_TopControls(CSRCompareWindow *window);

    void SyncControls(quint32 uiUpdateFlags);
    void CreateShortcuts(CShortcutManager *manager);
    void ResetSettings();

    int m_iDisplayMode = 1; // 0..3: split processed|original, original|processed; side by side likewise
    int m_iSampling = 0;    // 0 nearest, 1 bilinear; no control changes it
    int m_iZoomMode = 0;    // 0 centred on the mouse, 1 beside it
    bool m_bRadarOn = true;
    bool m_bZoomOn = false;
    int m_iZoomStrength = 4; // 2..10

signals:
    void SigUpdate(quint32 uiUpdateFlags);
    void SigDisplayModeChanged();

public slots:
    void OnDisplayModeChanged(int iDisplayMode);
    void OnRadarEnabled(bool bState);
    void OnZoomEnabled(bool bState);
    void OnZoomModeChanged(int iZoomMode);
    void OnZoomStrength(int iIdx);

private:
    CSRCompareWindow *m_pWindow;
    QButtonGroup *m_pDisplayModeGroup;
    QButtonGroup *m_pZoomModeGroup;
    GUI::CPushButton *m_pRadarButton;
    GUI::CPushButton *m_pZoomButton;
    GUI::CComboBox *m_pZoomStrengthBox;
};

// The captions over both sides.
class CSuRe_InfoAera : public QWidget
{
    Q_OBJECT
public:
    explicit CSuRe_InfoAera(CSRCompareWindow *window);

public slots:
    void OnSetInfo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CSRCompareWindow *m_pWindow;
    QLabel *m_pLeftLabel;
    QLabel *m_pRightLabel;
};

// The picture: the processed image at one output pixel per image pixel and the original
// sampled at the same relative positions. Rectangles are inclusive corner rectangles.
class CSuRe_Image : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    explicit CSuRe_Image(CSRCompareWindow *window);

    void Init();
    void ResetView();
    void ReleasePictures();
    void UpdateView(quint32 uiUpdateFlags);
    void SetViewCentre(double cx, double cy);

    bool IsRadarOffered() const { return m_bRadarOffered; }
    bool IsZoomShown() const { return m_bZoomShown; }
    const QImage &ViewImage() const { return m_ViewImage; }
    const QImage &ZoomImage() const { return m_ZoomImage; }
    QRect ImageArea() const { return m_ImageArea; }
    QRect RadarRect() const { return m_RadarRect; }
    QRect RadarMarker() const { return m_RadarMarker; }
    QRect ZoomWindowRect() const { return m_ZoomWindowRect; }
    // The visible part in widget coordinates.
    QRect VisibleOnWidget() const { return m_Visible.translated(CentringOffset()); }
    QPoint ViewOffset() const { return m_ViewOffset; }
    QPointF RelativeCentre() const { return {m_dCentreX, m_dCentreY}; }
    // Offset limits of the canvas in the view (either order).
    void GetOffsetLimits(QPoint &first, QPoint &second) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct SRelRect {
        double x = 0, y = 0, width = 0, height = 0;
    };
    int K() const;
    QSize ProcessedSize() const;
    QPoint CentringOffset() const;
    void LayoutView(double cx, double cy);
    SRelRect GetRelativeRect(const QRect &placedCanvas, int inclusive) const;
    bool RenderView();
    bool RenderRadar();
    bool RenderZoom();
    void RenderChecker(const QRect &rect, int level, Helper::CARGB32Buffer &buffer, QImage &image);
    bool PlaceZoomWindow(const QPoint &m);
    void Pan(const QPoint &position);
    void MoveToRadarPoint(const QPoint &position);
    bool IsOverPicture(const QPoint &point) const;
    bool InsideRadarFrame(const QPoint &point) const;
    void DrawCentreLine(QPainter &painter, const QRect &rect) const;
    bool Render(Helper::CARGB32Buffer &buffer, QImage &image, const QSize &size, int split, float top, float left,
                float bottom, float right);

    CSRCompareWindow *m_pWindow;
    QRect m_Widget, m_ImageArea, m_Canvas, m_PlacedCanvas, m_View, m_Visible;
    QRect m_RadarFrame, m_RadarRect, m_RadarMarker, m_ZoomWindowRect, m_ZoomArea, m_ZoomPicture;
    SRelRect m_RelVisible, m_RelZoomSource;
    QPoint m_LastPan, m_ViewOffset;
    int m_iZoomDirX = 1, m_iZoomDirY = 1;
    QPoint m_LastMouse = QPoint(-1, -1);
    double m_dCentreX = 0.5, m_dCentreY = 0.5;
    int m_iDragMode = 0; // 0 none, 1 panning, 2 dragging in the radar
    bool m_bRadarOffered = false;
    bool m_bZoomShown = false;
    int m_iZoomSplit = 0;
    Helper::CARGB32Buffer m_AreaBuffer, m_ViewBuffer, m_RadarBuffer, m_ZoomBuffer, m_ZoomBackBuffer;
    QImage m_AreaImage, m_ViewImage, m_RadarImage, m_ZoomImage, m_ZoomBackImage;
};

// The bottom bar: the accept button (and a discard button that stays hidden).
class CSuRe_PageControls : public QWidget
{
    Q_OBJECT
public:
    explicit CSuRe_PageControls(CSRCompareWindow *window);

    QPushButton *m_pDiscardButton;
    QPushButton *m_pAcceptButton;
};

class CSRCompareWindow : public GUI::CDialog
{
    Q_OBJECT
public:
    explicit CSRCompareWindow(QWidget *parent = nullptr);

    // Copies the record, runs the window modally and returns the dialog result; the
    // window's pictures are released before it returns.
    EResult Show(const SSRCompareData &record);
    void ResetSettings();
    void CreateShortcuts(CShortcutManager *manager);

    SSRCompareData &Record() { return m_Data; }
    CSuRe_TopControls *TopControls() const { return m_pTopControls; }
    CSuRe_Image *Picture() const { return m_pImage; }

public slots:
    void OnDiscard();
    void OnAccept();
    void OnUpdate(quint32 uiUpdateFlags);

protected:
    void showEvent(QShowEvent *event) override;

private:
    SSRCompareData m_Data;
    CSuRe_TopControls *m_pTopControls;
    CSuRe_InfoAera *m_pInfoArea;
    CSuRe_Image *m_pImage;
    CSuRe_PageControls *m_pPageControls;
};

// Opens the main window's compare window with the series image as the original and the
// post-processing result as the processed image, centred, without captions; missing
// pictures are passed as they are (the window then stays empty). Returns the dialog
// result, or -1 when there is no compare window.
int OpenSeriesCompareWindow(IMainWindowHooks &hooks, const QString &title);
