#pragma once
// The gradient presets of the geometry shapes: 56 shapes (gradients from the edges and
// the corners, bands through the centre and centred ellipses), each one button; a click
// chooses it and closes the window.

#include <QDialog>

class HDRGradientWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ePresetCount = 56;

    explicit HDRGradientWindow(QWidget *parent = nullptr);

    // The chosen preset after exec(); -1 when the window was closed without a choice.
    int m_iIndex = -1;

    // The eight values of shape preset k (direction, horizontal and vertical extent, edge
    // sharpness, outline exponent, strength, centre x and y); k within 0..55.
    static void PresetShape(int k, float values[8]);

    void choose(int index);

protected:
    void showEvent(QShowEvent *event) override;
};
