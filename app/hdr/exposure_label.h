#pragma once
// The clickable thumbnail of the HDR windows and docks: a framed, centred picture of
// fixed size that can show a highlight border and reports presses, double clicks and the
// mouse entering and leaving it. Owners configure it through the public members at any
// time; the exposure control box uses the highlight to mark which of its two pictures the
// main view shows, the presets dock marks the chosen preset with it.

#include <QLabel>

class HDRExposureLabel : public QLabel
{
    Q_OBJECT
public:
    // Sized by the screen class (229 x 153, 174 x 112 or 134 x 82 pixels); no style sheet
    // until the first highlight change.
    explicit HDRExposureLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HDRExposureLabel() override;

    // Applies the highlighted or normal style and remembers the state; nothing while
    // highlighting is off.
    void SetHighlighted(bool on);
    // Only the look: the remembered state stays.
    void SetHighlightStyle(bool on);

    bool m_bHighlighted = false;
    // Off: SetHighlighted and presses leave style and state alone.
    bool m_bHighlightEnabled = true;
    // A press on a highlighted label keeps it highlighted instead of toggling it off.
    bool m_bKeepHighlight = false;
    // A press does only the plain label handling: no signal, no highlight change.
    bool m_bIgnoreClicks = false;
    // The highlighted border is this width plus 2 pixels.
    int m_iBorderWidth = 2;

signals:
    // Before the label changes its own highlight, so receivers see the old state.
    void clicked();
    void doubleClicked();
    void entered();
    void left();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
