#pragma once
// The control of every operator parameter that is not a single number: a point in the
// image, a line, three points, a six-point curve with presets, a colour on the wheel, and
// the 32 geometry shapes that limit where an operator acts. It holds 256 points: 0..127
// the current value, 128..255 the defaults a reset restores. Coordinates are fractions of
// the picture, y from the top, except for the curve, whose y counts from the bottom.
// The picker keeps no link to an operator: the dock copies values in and out.

#include "foundation/global_state.h"
#include "tools/geometry_positions.h"

#include <QLabel>
#include <QWidget>

class CPostProcessing;
class QComboBox;
class QMouseEvent;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// The program's name for the 32-bit float of signals and slots.
using f32 = float;

// The picker's picture: reports the mouse as fractions of its size (0..1 each), a move
// with the left button held as a drag.
class HDRPositionPickerLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void mouseMove(f32 fx, f32 fy);
    void mouseDrag(f32 fx, f32 fy);
    void mousePress(f32 fx, f32 fy);
    void mouseRelease(f32 fx, f32 fy);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPointF Fraction(const QMouseEvent *event) const;
};

class HDRPositionPicker : public QWidget, public IGlobalStateReceiver, public IGeometryPositions
{
    Q_OBJECT
public:
    enum EMode { ePoint = 0, eLine = 1, eThreePoints = 2, eCurve = 3, eColor = 4, eGeometry = 5 };

    // presetGroup chooses the curve's preset list (0 gradation, 1 effect); other modes
    // ignore it.
    HDRPositionPicker(int mode, const QString &title, QWidget *parent, int presetGroup = 0);
    ~HDRPositionPicker() override;

    int Mode() const { return m_iMode; }
    // Shows the controls of the mode; called once, by the constructor.
    void setMode(int mode);

    // Point n := (x, y); in colour mode n is ignored and the colour follows the wheel
    // position. No redraw, no signal.
    void setPosition(float x, float y, unsigned n);
    void setStoredPosition(float x, float y, unsigned n) { setDefaultPosition(x, y, n); }
    void setDefaultPosition(float x, float y, unsigned n);
    // The defaults become the current value, by mode; redraws when asked.
    void applyPositions(bool redraw) override;
    void setPositionType(int type) { m_iMarkerStyle = type; }
    // Curve mode: loads preset index (0 custom loads nothing) of the group; in every mode
    // the current points then become the defaults.
    void setCurvePreset(int group, int index);
    void syncPresetComboBox();
    void setCurveColor(int code) { m_iCurveColor = code; }
    // Colour mode only; 0..255 per channel, or 0..1 truncated to whole 255ths.
    void setColorRGB(int r, int g, int b);
    void setColor(float r, float g, float b);
    void setDefaultColor(float r, float g, float b);
    // The 256 floats of the current points, or of the defaults.
    void copyCurrentPositions(float *out) const;
    void copyPositions(float *out) const;
    // The eight floats of geometry shape n (0..31): points 4n..4n+3.
    void getGeometry(float out[8], unsigned n) const override;
    void setGeometry(const float values[8], unsigned n) override;
    void emitValueUpdated() override { emit valueUpdated(); }
    QObject *PositionsObject() override { return this; }
    // The mode's rule for a requested position of point n, in place.
    void constrainPosition(float *x, float *y, unsigned n) const;
    void movePosition(float x, float y, unsigned n);
    void updateLabel();
    // The picture's height follows the current image's aspect; the point spin boxes its size.
    void fitToImage();
    void setPostProcessing(CPostProcessing *set) { m_pPostProcessing = set; }

    // The wheel position of the first closest colour of a coarse then a fine search.
    static void ColorWheelFindRGB(float r, float g, float b, float *x, float *y);

    // The curve file: an ini file whose keys "x1", "y1" .. "x6", "y6" hold points 0..5
    // (y from the bottom). Loading sets each complete pair as it stands and selects
    // "custom" in the preset list; a missing file or pair changes no point.
    void loadPositions(const QString &file);
    // Keeps the file's other keys; false when it could not be written whole (the file then
    // stays as it was, and the user is told).
    bool savePositions(const QString &file) const;

    // ---- A pick from the image view: the pipette (colour mode) or the position button
    // (point mode) starts a capture; each left click on the view's picture then picks,
    // until any other click or key ends it.
    void BeginCapture() override;
    void EndCapture() override;
    bool FilterEvent(QObject *watched, QEvent *event) override;

signals:
    void valueUpdated();

public slots:
    void spinboxEditingFinished();
    void comboBoxIndexChanged(int index);
    void mouseMove(f32 fx, f32 fy);
    void mouseDrag(f32 fx, f32 fy);
    void mousePress(f32 fx, f32 fy);
    void mouseRelease(f32 fx, f32 fy);
    void pipetteButtonClicked();
    void OnPositionButtonClicked();
    void toClipboardButtonClicked();
    void fromClipboardButtonClicked();
    void horMirrorButtonClicked();
    void verMirrorButtonClicked();
    void saveButtonClicked();
    void loadButtonClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    int ValuePoints() const;
    float *Point(unsigned n) { return m_Positions + 2 * n; }
    const float *Point(unsigned n) const { return m_Positions + 2 * n; }
    void LoadCurvePreset(int index);
    // Both a click on the button that started it and a click elsewhere end a capture;
    // the former must not start a new one.
    void CaptureButtonClicked(QPushButton *button, bool *underMouseAtEnd);
    void SetPresetToCustom();

    bool m_bShownOnce = false;
    int m_iMode = -1;
    float m_Positions[512] = {};
    int m_iPresetGroup = 0;
    int m_iPresetIndex = 1;
    int m_iCurveColor = 0;
    int m_iMarkerStyle = 0;
    int m_iSelectedPoint = -1;
    CPostProcessing *m_pPostProcessing = nullptr;
    QLabel *m_pTitle = nullptr;
    // Page 0 the control page (pick buttons, labels, number fields), page 1 the presets.
    QStackedWidget *m_pControlStack = nullptr;
    QWidget *m_pControlPage = nullptr;
    HDRPositionPickerLabel *m_pPicture = nullptr;
    QComboBox *m_pPresetCombo = nullptr;      // the list of the curve's preset group
    QLabel *m_pChannelLabels[3] = {};         // " X:", " Y:" in point mode
    QSpinBox *m_pSpinBoxes[3] = {};           // X, Y in point mode; R, G, B in colour mode
    QPushButton *m_pPipetteButton = nullptr;  // shown in colour mode
    QPushButton *m_pPositionButton = nullptr; // shown in point mode
    bool m_bPressedInImage = false;           // a press in the view was picked this capture
    bool m_bPipetteUnderMouse = false;        // when the last capture ended
    bool m_bPositionUnderMouse = false;
    const QObject *m_pEndingTarget = nullptr; // what the event that ends a capture is for
};
