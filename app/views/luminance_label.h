#pragma once
// The bar under the compare picture: a grey ramp on which the user drags the lower and
// the upper luminance threshold of the compare dock's tone marking.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/image_buffers.h"

class CLuminanceLabel : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    // The defaults, 1/22 and 21/22 in single precision.
    static constexpr float kDefaultLower = 1.0f / 22.0f;
    static constexpr float kDefaultUpper = 21.0f / 22.0f;

    explicit CLuminanceLabel(QWidget *parent = nullptr);

    void ResetThresholds();
    // Index 0 is the lower threshold, 1 the upper; each keeps 0.05 from the other by
    // pushing it ahead. Other indexes change nothing.
    void SetThreshold(int index, float value);
    float Threshold(int index) const { return index == 0 || index == 1 ? m_Handles[index].value.Value() : 0.0f; }
    bool IsHovered(int index) const { return (index == 0 || index == 1) && m_Handles[index].hover; }
    // The bar with renderer mode m; keeps its previous picture when it cannot be drawn.
    void UpdatePicture(int m);
    // The column of a threshold: within the bar, x 4 .. width - 5.
    int HandleX(float value) const;

signals:
    void SigUpdate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct SHandle {
        Helper::CBoundedFloat value;
        bool hover = false;
        bool dragging = false;
        int offset = 0; // pixels from the mouse to the handle when the drag began
    };

    bool HasPicture() const;
    void UpdateHover(int mouseX, Qt::MouseButtons buttons);

    SHandle m_Handles[2];
    Helper::CGrowingBuffer<uint> m_Buffer;
};
