#pragma once
// The picture label of the exposure and preset boxes: a framed, centred picture that
// reports a click and can show a highlight border, the mark of the chosen entry.

#include <QLabel>

class HDRExposureLabel : public QLabel
{
    Q_OBJECT
public:
    explicit HDRExposureLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Off: the label never shows a highlight.
    void SetHighlightingEnabled(bool enabled) { m_bHighlightingEnabled = enabled; }
    bool IsHighlightingEnabled() const { return m_bHighlightingEnabled; }
    // On: a click only switches the highlight on; off: a click toggles it.
    void SetKeepHighlightOnClick(bool keep) { m_bKeepHighlightOnClick = keep; }
    // The highlighted border is this width plus 2 pixels.
    void SetHighlightBorderWidth(int width);
    int HighlightBorderWidth() const { return m_iHighlightBorderWidth; }

    // Shows the highlighted or the normal border; nothing while highlighting is off.
    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return m_bHighlighted; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ApplyBorder();

    bool m_bHighlightingEnabled = true;
    bool m_bKeepHighlightOnClick = false;
    int m_iHighlightBorderWidth = 2;
    bool m_bHighlighted = false;
};
