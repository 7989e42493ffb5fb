#pragma once
// The compare dock's picture: two states of the current image fitted into the label and
// divided by a split line that the user drags. CCompareSplit is the line (orientation,
// position along its path, hover and drag) inside the image area; CCompareLabel asks the
// engine for the picture and hands mouse input to the line.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/bounded_values.h"
#include "foundation/Helper/image_buffers.h"

#include <QLine>
#include <QLineF>
#include <QPoint>

#include <cstdint>
#include <functional>

class QPainter;
class CLuminanceLabel;

class CCompareSplit
{
public:
    enum EOrientation { eNone = 0, eVertical = 1, eHorizontal = 2, eDiagonalDown = 3, eDiagonalUp = 4 };

    // Hover and drag off, orientation none, grab offset 0, position 0, area empty.
    void Clear();
    void SetOrientation(int orientation) { m_iOrientation = orientation; }
    int Orientation() const { return m_iOrientation; }
    // 0..1 along the line's path of travel; 0.5 is the middle.
    void SetPosition(float position) { m_Position.SetValue(position); }
    float Position() const { return m_Position.Value(); }
    bool IsHovered() const { return m_bHover; }
    bool IsDragging() const { return m_bDragging; }

    // The image area in label pixels (corners inclusive); an area under 10 pixels wide or
    // high is empty. The line is then held one pixel inside its right and bottom edges.
    void SetImageRect(const Helper::CBoundedRect &rect);
    const Helper::CBoundedRect &Area() const { return m_Area; }
    bool HasArea() const;

    // How far the line travels across the area, in pixels.
    float GetTravel() const;
    // The line through the middle of the area.
    QLineF GetBaseLine() const;
    // The split line in label pixels, clipped to the area; all zero without an area.
    QLine GetLine() const;
    QPoint GetLineCentre() const;
    // Signed distance of p from the line; the largest float when the line has no length.
    float GetDistance(const QPoint &p) const;
    // The line's end points as fractions of the area.
    QLineF GetRelativeLine() const;
    static QLine ClipLine(const QLine &line, const Helper::CBoundedRect &area);

    void MouseMove(const QPoint &point, bool noButtonHeld);
    void MousePress(const QPoint &point, Qt::MouseButton button);
    void MouseRelease(const QPoint &point, Qt::MouseButton button);
    // Hover, drag and grab offset off; the position stays.
    void Leave();
    void Paint(QPainter *painter) const;

private:
    bool Contains(const QPoint &point) const;
    void Grab(const QPoint &point);

    bool m_bHover = false;
    bool m_bDragging = false;
    int m_iOrientation = eNone;
    QPoint m_GrabOffset;
    Helper::CBoundedFloat m_Position;
    Helper::CBoundedRect m_Area;
};

// An RGB48 image of the document that the compare picture shows.
struct SCompareImage {
    const uint16_t *pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The images the compare picture may show: outside the post-processing stage the master
// exposure against the series image, within it the series image against the
// post-processing result.
struct SCompareSources {
    bool postProcessingStage = false;
    SCompareImage master;
    SCompareImage series;
    SCompareImage result;
};

class CCompareLabel : public GUI::CBaseLabel
{
    Q_OBJECT
public:
    explicit CCompareLabel(QWidget *parent = nullptr);
    ~CCompareLabel() override;

    // Where the images come from; without a source there is nothing to show.
    void SetSourceProvider(std::function<SCompareSources()> provider) { m_Sources = std::move(provider); }
    // Draws the two images split by the line with luminance marking mode m (0 none), the
    // image sides swapped by flipSide, in grey when greyDisplay; the thresholds come from
    // the bar. When an image is missing or the two differ in size the previous picture
    // and area stay.
    void UpdatePicture(int m, bool flipSide, bool greyDisplay, const CLuminanceLabel *bar);

    CCompareSplit *Split() const { return m_pSplit; }

signals:
    void SigUpdate();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool HasPicture() const;

    Helper::CGrowingBuffer<uint> m_Buffer;
    CCompareSplit *m_pSplit = nullptr;
    std::function<SCompareSources()> m_Sources;
};
