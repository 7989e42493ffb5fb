#pragma once
// The panorama viewer: the current result image taken as a 360-degree equirectangular
// panorama and seen from its centre. A drag works like a joystick (the further the mouse
// is from where the button went down, the faster the view turns, and the turning decays
// by 5 % per 30 ms afterwards), the wheel zooms, an automatic tour can run, and the two
// mouse axes can be inverted; the inversion is kept in "panorama.ini" in the user folder.
//
// Every tick of a timer renders the view into the engine's scratch buffer, unless nothing
// moves. The interval is 1.5 times the cost of the first render plus 1 ms, and every
// motion step is scaled by the tick length / 30, so speeds are radians per 30 ms whatever
// the interval.

#include "views/variant_browser.h"

#include "foundation/dialog_bases.h"

#include <QPoint>
#include <QScrollArea>

#include <cstdint>
#include <functional>

class QPushButton;
class QTimer;
namespace GUI
{
class CPushButton;
}

class panoviewQScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit panoviewQScrollArea(QWidget *parent);

    QPoint m_PressPos;
    int m_iPressScrollX = 0; // kept from the last press, not used
    int m_iPressScrollY = 0;
    bool m_bPressed = false;

signals:
    void wheelZoom(qint32 iDelta);
    void cursorDrag(qint32 iDeltaX, qint32 iDeltaY);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

// The variant browser's label, which also keeps how long the last rendered tick took.
class panoviewQLabel : public algorithmviewQLabel
{
    Q_OBJECT
public:
    explicit panoviewQLabel(QWidget *parent) : algorithmviewQLabel(parent) {}

    float m_fLastDuration = 1000.0f; // ms
};

class HDRPanoramaView : public HDRInfoDialog
{
    Q_OBJECT
public:
    // The image the viewer shows: RGB48 pixels with their size, or null.
    using ImageSource = std::function<const uint16_t *(int *width, int *height)>;

    explicit HDRPanoramaView(QWidget *parent);
    ~HDRPanoramaView() override;

    // The main window's current image unless another source is set (empty: back to it).
    void SetImageSource(ImageSource source) { m_ImageSource = std::move(source); }

    // Writes both inversion flags to "panorama.ini".
    void saveSettings() const;
    // Reads them when the file exists, and sets the toggles; else nothing changes.
    void loadSettings();

    // The camera and what moves it, for callers and tests.
    QSize ViewSize() const { return QSize(m_iViewWidth, m_iViewHeight); }
    float Yaw() const { return m_fYaw; }
    float Pitch() const { return m_fPitch; }
    float YawSpeed() const { return m_fYawSpeed; }
    float PitchSpeed() const { return m_fPitchSpeed; }
    float Zoom() const { return m_fZoom; }
    float ZoomTarget() const { return m_fZoomTarget; }
    bool IsAutomatic() const { return m_bAutomatic; }
    int TourCounter() const { return m_iTourCounter; }
    bool IsVerticalInverted() const { return m_bVerticalInvert; }
    bool IsHorizontalInverted() const { return m_bHorizontalInvert; }
    float TickLength() const { return m_fTickLength; }
    // Places the camera, as a drag or the tour would leave it.
    void SetView(float yaw, float pitch, float zoom);

public slots:
    void calcView();
    void resetClicked();
    void mouseVertikalInvertClicked();
    void mouseHorizontalInvertClicked();
    void autoClicked();
    void exitClicked();
    void wheelZoom(qint32 iDelta);
    void cursorDrag(qint32 iDeltaX, qint32 iDeltaY);
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void StopAutomatic();
    QString SettingsPath() const;

    panoviewQScrollArea *m_pScrollArea = nullptr;
    panoviewQLabel *m_pLabel = nullptr;
    QPushButton *m_pResetButton = nullptr;
    GUI::CPushButton *m_pVerticalInvertButton = nullptr;
    GUI::CPushButton *m_pHorizontalInvertButton = nullptr;
    QPushButton *m_pAutoButton = nullptr;
    QPushButton *m_pExitButton = nullptr;
    QTimer *m_pTimer = nullptr; // made by every show, deleted by done

    int m_iViewWidth = 32;
    int m_iViewHeight = 32;
    float m_fYaw = 0.0f;   // radians, never wrapped
    float m_fPitch = 0.0f; // radians, within -pi/2..pi/2
    float m_fYawSpeed = 0.0f;
    float m_fPitchSpeed = 0.0f; // radians per 30 ms
    float m_fZoom = 1.0f;
    float m_fZoomTarget = 1.0f;
    bool m_bRedraw = true;
    bool m_bAutomatic = false;
    int m_iTourCounter = 0; // the tour goes on where it stopped
    bool m_bVerticalInvert = false;
    bool m_bHorizontalInvert = false;
    float m_fTickLength = 1.0f; // ms
    ImageSource m_ImageSource;
};
