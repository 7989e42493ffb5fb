#pragma once
// The gradient presets of the geometry shapes: 56 shapes (gradients from the edges and
// the corners, bands through the centre and centred ellipses), each one picture button;
// a click chooses it and closes the window, "Schließen" closes it without a choice.

#include "foundation/dialog_bases.h"

namespace GUI
{
class CPushButton;
}

class HDRGradientWindow : public HDRInfoDialog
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

public slots:
    void gradientButtonClicked();
    void confirmClicked();
    // The plain dialog's: the window has no info panel.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    GUI::CPushButton *m_pPresetButtons[ePresetCount] = {};
    QPushButton *m_pCloseButton = nullptr;
};
