#pragma once
// The texture selector: the modal dialog in which the user picks the texture of an
// operator parameter by its picture. A texture parameter is a slider over a run of texture
// slots; the selector shows the slots of that range as a grid of thumbnail buttons, frames
// the one of the slider's value and returns the slot the user presses. Of 17 fixed grid
// layouts it takes the smallest that holds the range, with the largest square thumbnails
// that fit into 70 % of the screen. GUI thread only.

#include "foundation/Helper/image_buffers.h"

#include <QDialog>

#include <array>

class QAbstractSlider;
class QButtonGroup;
class QGridLayout;
class QShowEvent;

namespace GUI
{
class CPushButton;
}

struct SGridLayout {
    int columns = 0;
    int rows = 0;
    int iconSize = 0;
    int margin = 0;
};

class CTextureSelector : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kLayouts = 17;
    static constexpr int kButtonRows = 5;
    static constexpr int kButtonColumns = 10;

    explicit CTextureSelector(QWidget *parent);
    ~CTextureSelector() override;

    // The slot to use for the slider: the pressed one, or the slider's value when the
    // dialog closes without a press or is not shown (a negative minimum, maximum or value,
    // or an empty range).
    int SelectTexture(QAbstractSlider *slider);

    // The 17 layouts for a screen area of availableWidth x availableHeight pixels: the
    // largest square icons with their margin that fit a cell; all 0 where none fits.
    static std::array<SGridLayout, kLayouts> GridLayouts(int availableWidth, int availableHeight);
    // The smallest layout that holds slotCount thumbnails; the last when none does.
    static int ChooseLayout(const std::array<SGridLayout, kLayouts> &layouts, int slotCount);

    // The chosen layout (0..16) and the layouts for the screen of the last SelectTexture.
    int LayoutIndex() const { return m_iLayoutIndex; }
    const SGridLayout &Layout(int index) const { return m_GridLayouts[size_t(index)]; }
    // Button (row, column) is number row x 10 + column.
    GUI::CPushButton *Button(int number) const { return m_Buttons[size_t(number)]; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void OnTextureSelected(int iTextureIdx);

private:
    void CreateButtons();
    void CalcGridLayouts();
    void ResetButtons();
    void BuildGrid();
    // Frames the selected slot's thumbnail in the select colour, grey inside.
    void DrawSelectionFrame(QImage &image, int iconSize) const;

    int m_iLayoutIndex = 0;
    int m_iAvailableWidth = 0;
    int m_iAvailableHeight = 0;
    int m_iSelectedSlot = -1;
    int m_iFirstSlot = -1;
    int m_iLastSlot = -1;
    int m_iSlotCount = 0;
    Helper::CGrowingBuffer<uint> m_Thumbnail;
    std::array<SGridLayout, kLayouts> m_GridLayouts{};
    std::array<GUI::CPushButton *, kButtonRows * kButtonColumns> m_Buttons{};
    QButtonGroup *m_pButtonGroup = nullptr;
};
