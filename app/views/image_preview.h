#pragma once
// The central image view: the one place where the current picture (an exposure, a
// weight map, the fused series image, the post-processed result or a histogram) is
// shown. It never computes pictures itself: the main window hands it finished pixmaps
// (setPixmap), and the view turns zoom, mode and tool choices into calls to the main
// window (g_MainWindowHooks), the engine's display flags and signals.
//
// Its controls go into the main window's image tool bar; below them the picture label
// in its scroll area (preview_label.h) and one large save button. The main window makes
// one view, its central widget:
//   m_pImagePreview = new HDRImagePreview(this, m_pToolBarImage);
//   setCentralWidget(m_pImagePreview);
// and connects the eight signals below to its slots of the same names and its
// frame-colour action's toggled(bool) to updateFrameColor(bool).

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>

class HDRSlider;
class QAction;
class QToolBar;
class _QPreviewLabel;
class _QScrollArea;

namespace GUI
{
class CPushButton;
}

class HDRImagePreview : public QWidget
{
    Q_OBJECT
public:
    // Fills imageToolBar with the view's controls (a tool bar of its own above the
    // picture when none is given) and sets g_pImagePreview and g_pPreviewLabel.
    HDRImagePreview(QWidget *parent, QToolBar *imageToolBar, Qt::WindowFlags flags = {});
    ~HDRImagePreview() override;

    // Shows a new picture. A picture of the label's former size at the same zoom keeps
    // the scroll position; otherwise the view is centred. Takes the frame colour from
    // g_AmbientColor and clears the histogram-shown (fit) flag.
    void setPixmap(const QPixmap &pixmap);
    // Enabling marks the work as changed (MarkWorkChanged); the button itself
    // follows b unless the one-shot skip was set, which every call clears.
    void setRecalcEnabled(bool b);
    void setSkipNextEnable(bool skip) { m_bSkipNextEnable = skip; }
    bool isRecalcEnabled() const;
    void setPreviewModeButtonVisible(bool visible);
    // The buttons back to the program state's modes; limits display off and hidden.
    void resetControls();
    void enableShowLimits();
    void disableShowLimits();
    // No picture; zoom 100 %, fit off.
    void clearPicture();
    // Remember and restore zoom and scroll position around a tool that shows its own
    // pictures for a while.
    void saveViewState();
    void restoreViewState();
    // The main window sets it when it shows the histogram in the view.
    void setFitToScreen(bool b);
    bool isFitToScreen() const { return m_bFitToScreen; }
    // Fits the picture and checks the fit button.
    void enableFitToScreen();
    bool isAmbientFrame() const { return m_bAmbientFrame; }
    void setPlaybackText(const QString &text) { m_sPlaybackText = text; }
    const QString &playbackText() const { return m_sPlaybackText; }
    void setSliderLabelText(const QString &text) { m_sSliderLabelText = text; }
    const QString &sliderLabelText() const { return m_sSliderLabelText; }

    // The controls the main window reads, toggles or clicks directly.
    GUI::CPushButton *previewModeButton() const { return m_pPreviewModeButton; }
    GUI::CPushButton *realTimeButton() const { return m_pRealTimeButton; }
    GUI::CPushButton *actualSizeButton() const { return m_pActualSizeButton; }
    GUI::CPushButton *fitButton() const { return m_pFitButton; }
    GUI::CPushButton *toolsButton() const { return m_pToolsButton; }
    HDRSlider *zoomSlider() const { return m_pZoomSlider; }
    _QScrollArea *scrollArea() const { return m_pScrollArea; }
    _QPreviewLabel *previewLabel() const { return m_pLabel; }

signals:
    void showLimitsClicked();
    // Declared for the main window's connections; the view itself never emits them.
    void showHeatmapClicked();
    void geometryClicked();
    void alignScrollClicked();
    void alignRotateClicked();
    void alignZoomClicked();
    void alignDetailClicked();
    void alignMikroClicked();

public slots:
    void zoomInClicked();
    void zoomOutClicked();
    void actualSizeClicked();
    void fitToScreenClicked();
    void fitToScreenResize();
    void sliderValueUpdated();
    void wheelZoom(qint32 iDelta, QPoint iPos);
    void cursorDrag(qint32 iDeltaX, qint32 iDeltaY, quint32 uiScrollStartX, quint32 uiScrollStartY);
    void doubleClick();
    void previewModeToggled(bool bEnabled);
    void realTimeModeClicked();
    void realTimeModeToggled(bool bEnabled);
    void resizeLabel(bool bKeepScrollBarPos);
    void resizeLabel();
    void updateFrameColor(bool bAmbient);
    void updateDisplayQuality();
    void updateShowLimits();
    void updateMirror();
    void updateFlip();
    void updateRotateLeft();
    void updateRotateRight();
    void saveResultImage();
    void additionalButtonToggled(bool bChecked);
    void OnSwapImage(bool bSource);
    void updateStatusBar(QPoint pos, QRgb rgb);

private:
    GUI::CPushButton *makeButton(const char *icon, const char *tooltipKey, const char *objectName);
    void updateModeIcons();
    void setFitChecked(bool checked);
    // The post-processing dock's magnifier to a picture position.
    void moveMagnifier(QPoint pos);

    GUI::CPushButton *m_pPreviewModeButton = nullptr;
    QAction *m_pPreviewModeAction = nullptr;
    GUI::CPushButton *m_pRealTimeButton = nullptr;
    GUI::CPushButton *m_pRecalcButton = nullptr;
    bool m_bSkipNextEnable = false;
    uint8_t m_AmbientColor[3] = {46, 46, 46};
    GUI::CPushButton *m_pDisplayQualityButton = nullptr;
    QAction *m_pDisplayQualityAction = nullptr;
    GUI::CPushButton *m_pBorderPixelButton = nullptr;
    QAction *m_pBorderPixelAction = nullptr;
    HDRSlider *m_pZoomSlider = nullptr;
    GUI::CPushButton *m_pActualSizeButton = nullptr;
    GUI::CPushButton *m_pFitButton = nullptr;
    GUI::CPushButton *m_pToolsButton = nullptr;
    QWidget *m_pPlaceholder = nullptr;
    QAction *m_pPlaceholderAction = nullptr;
    GUI::CPushButton *m_pMirrorButton = nullptr;
    GUI::CPushButton *m_pFlipButton = nullptr;
    GUI::CPushButton *m_pRotateLeftButton = nullptr;
    GUI::CPushButton *m_pRotateRightButton = nullptr;
    QAction *m_apToolActions[5] = {}; // crop, mirror, flip, rotate left, rotate right
    _QScrollArea *m_pScrollArea = nullptr;
    _QPreviewLabel *m_pLabel = nullptr;
    int m_iPictureWidth = -1;
    int m_iPictureHeight = -1;
    bool m_bFitToScreen = false;
    bool m_bAmbientFrame = false;
    float m_fSavedZoom = 0.0f; // relative slider value
    float m_fSavedScrollX = 0.0f;
    float m_fSavedScrollY = 0.0f;
    GUI::CPushButton *m_pSaveButton = nullptr;
    QString m_sPlaybackText;
    QString m_sSliderLabelText;
    QString m_sFrameStyle; // the scroll area's sheet as last set
};

// The one image view and its picture label; null until the view is built.
extern HDRImagePreview *g_pImagePreview;
extern _QPreviewLabel *g_pPreviewLabel;
