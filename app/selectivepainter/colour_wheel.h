#pragma once
// The selective painter's colour wheel: a page with a hue and saturation disc (pure hues on
// the rim, white in the centre), optionally in a coarse grating form, a button that
// switches between the two discs and a close button. A click on the disc returns its
// colour with the caller's colour id and closes the page.
//
// Counter-clockwise from the top the rim runs red, magenta, blue (120 degrees), cyan,
// green (240 degrees), yellow and back to red. The colour the page was opened with is
// marked with a cross at the disc pixel closest to it.

#include "foundation/GUI/image_labels.h"
#include "foundation/Helper/image_buffers.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QWidget>

class QBoxLayout;
class QHideEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QShowEvent;

namespace GUI
{
class CPushButton;
}

class CSePa_ColorWheel;

class CSePa_ColorWheelLabel : public GUI::iCBaseLabel
{
    Q_OBJECT
public:
    explicit CSePa_ColorWheelLabel(CSePa_ColorWheel *owner);
    ~CSePa_ColorWheelLabel() override;

    // Draws both discs for the label's current size (a disc is redrawn only when its side
    // changed) and marks the page's colour. Throws Helper::CExceptionInvalidParameter
    // for a label without area.
    void CreateImage();
    // Puts the mark on the pixel of the shown disc closest to the page's colour, or
    // removes it when the colour is black or the disc has no drawn pixel.
    void SetCurrentColorPos();
    // Draws the discs as CreateImage does; a label without area keeps them as they were
    // (a page squeezed to nothing must not end the program from an event handler).
    void CreateImageIfSized();
    void UpdateCursor();
    // The shown disc's pixel at p with its alpha; transparent outside the disc image.
    QColor GetColorAt(const QPoint &p) const;

    // 0 smooth disc, 1 grating disc.
    void SetImageIndex(int index) { m_iImageIndex = index; }
    int GetImageIndex() const { return m_iImageIndex; }
    // (0, 0) when no mark is shown.
    QPoint GetMarkPos() const { return m_MarkPos; }
    int GetRadius() const { return m_iRadius; }
    QPoint GetCentre() const { return m_Centre; }
    bool IsHovering() const { return m_bHover; }
    const QImage &GetDisc(int index) const { return m_Images[index]; }

signals:
    void SigColorSelect(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool HasValidIndex() const { return m_iImageIndex == 0 || m_iImageIndex == 1; }
    void DrawDisc(int index, int side);

    CSePa_ColorWheel *m_pOwner;
    QPoint m_MarkPos = QPoint(0, 0);
    int32_t m_iRadius = 0;
    int32_t m_iImageIndex = 0;
    bool m_bHover = false;
    // The images wrap the buffers' memory: declared after them, so destroyed first.
    Helper::CARGB32Buffer m_Buffers[2];
    QImage m_Images[2];
    QPoint m_Centre = QPoint(0, 0);
};

class CSePa_ColorWheel : public QWidget
{
    Q_OBJECT
public:
    explicit CSePa_ColorWheel(QWidget *parent = nullptr);
    ~CSePa_ColorWheel() override;

    // The colour being edited and the caller's id for it, returned with the result. Set
    // before the page is shown: showing it marks the colour on the disc.
    void SetColor(int colorId, const QColor &color);
    int GetColorId() const { return m_iColorId; }
    QColor GetColor() const { return m_Color; }
    CSePa_ColorWheelLabel *GetLabel() const { return m_pLabel; }

signals:
    void SigColorSelect(int colorId, QColor color);
    void SigClose();

public slots:
    void OnClose();
    void OnColorSelect(QColor color);
    void OnGrating();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *CreateWheelRow();
    QBoxLayout *CreateButtonRow();
    void FitLabel();

    int m_iColorId = 0;
    QColor m_Color = QColor(0, 0, 0, 0);
    CSePa_ColorWheelLabel *m_pLabel = nullptr;
    GUI::CPushButton *m_pGratingButton = nullptr;
    QPushButton *m_pCloseButton = nullptr;
};
