/*
 * Lets the user pick a texture slot from a grid of thumbnail buttons in a modal dialog. The
 * constructor creates all buttons once; SelectTexture then reads the slider's range, works out the
 * layouts for the current screen, chooses one and blocks in exec(). Showing the dialog runs
 * BuildGrid, which resets the buttons and renders one slot after another through a shared pixel
 * buffer. A press delivers the slot as the button's group id to OnTextureSelected, which stores it
 * and ends exec(). Range, selection and layout index pass between these steps as members, so they
 * must be set before the dialog is shown.
 */
#include "texture_selector.h"

#include "core/engine_state.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/desktop_queries.h"
#include "foundation/thread_safe_pixmap.h"
#include "views/label_renderers.h"

#include <QAbstractSlider>
#include <QButtonGroup>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Columns x rows of the 17 layouts; the capacities grow with the index.
constexpr int kTextureSelectorGrids[CTextureSelector::kLayouts][2] = {{3, 1}, {4, 1}, {6, 1}, {4, 2}, {5, 2}, {4, 3},
                                                                      {5, 3}, {6, 3}, {7, 3}, {6, 4}, {7, 4}, {6, 5},
                                                                      {8, 4}, {9, 4}, {8, 5}, {9, 5}, {10, 5}};
constexpr int kTextureSelectorMargin = 5;
// The grey inside the selection frame.
constexpr QRgb kTextureSelectorFrameGrey = 0x2E2E2E;

} // namespace

CTextureSelector::CTextureSelector(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Texture Selector"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // Needs the layout created above: CreateButtons fetches it through layout() and casts it to
    // QVBoxLayout.
    CreateButtons();
}

CTextureSelector::~CTextureSelector() = default;

void CTextureSelector::CreateButtons()
{
    auto *grid = new QGridLayout();
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    static_cast<QVBoxLayout *>(layout())->addLayout(grid);
    m_pButtonGroup = new QButtonGroup(this);
    // The group only maps a press to an id; with exclusive off, no button stays selected on behalf
    // of the others.
    m_pButtonGroup->setExclusive(false);
    connect(m_pButtonGroup, &QButtonGroup::idPressed, this, &CTextureSelector::OnTextureSelected);
    for (int row = 0; row < kButtonRows; ++row)
        for (int column = 0; column < kButtonColumns; ++column) {
            const int number = row * kButtonColumns + column;
            auto *button = new GUI::CPushButton(this);
            button->setObjectName(QStringLiteral("texture_button_%1").arg(number));
            m_Buttons[size_t(number)] = button;
            // With -1 Qt assigns a negative id of its own, so the guard in OnTextureSelected
            // ignores the button until BuildGrid gives it a slot.
            m_pButtonGroup->addButton(button, -1);
            grid->addWidget(button, row, column);
        }
}

std::array<SGridLayout, CTextureSelector::kLayouts> CTextureSelector::GridLayouts(int availableWidth,
                                                                                  int availableHeight)
{
    std::array<SGridLayout, kLayouts> layouts{};
    for (int i = 0; i < kLayouts; ++i) {
        const int columns = kTextureSelectorGrids[i][0], rows = kTextureSelectorGrids[i][1];
        // The 10 is the margin of 5 on both sides and has to change together with
        // kTextureSelectorMargin. In an area of 1344 x 756 the 4 x 3 layout gives 1344 / 4 - 10 =
        // 326 and 756 / 3 - 10 = 242, so its icons are 242 pixels square.
        const int a = availableWidth / columns - 10;
        const int b = availableHeight / rows - 10;
        if (a > 0 && b > 0)
            layouts[size_t(i)] = {columns, rows, std::min(a, b), kTextureSelectorMargin};
    }
    return layouts;
}

int CTextureSelector::ChooseLayout(const std::array<SGridLayout, kLayouts> &layouts, int slotCount)
{
    for (int i = 0; i < kLayouts; ++i) {
        // A layout without room for icons has capacity 0 and is skipped. 14 slots pass over 3, 4,
        // 6, 8, 10 and 12 and take index 6, which is 5 x 3.
        const int capacity = layouts[size_t(i)].columns * layouts[size_t(i)].rows;
        if (capacity > 0 && capacity >= slotCount)
            return i;
    }
    return kLayouts - 1;
}

void CTextureSelector::CalcGridLayouts()
{
    m_GridLayouts = GridLayouts(m_iAvailableWidth, m_iAvailableHeight);
}

int CTextureSelector::SelectTexture(QAbstractSlider *slider)
{
    if (!slider)
        return -1;
    const QRect screen = Helper::GetScreenGeometry();
    // QRect::right() is the last column inside the rectangle, hence the + 1: a screen 1920 wide
    // has right - left = 1919 and yields 1344.
    m_iAvailableWidth = int(float(screen.right() - screen.left() + 1) * 0.7f);
    m_iAvailableHeight = int(float(screen.bottom() - screen.top() + 1) * 0.7f);
    CalcGridLayouts();
    m_iFirstSlot = slider->minimum();
    m_iLastSlot = slider->maximum();
    // Both ends of the slider's range count as slots, so 5..5 is one slot.
    m_iSlotCount = m_iLastSlot - m_iFirstSlot + 1;
    m_iSelectedSlot = slider->value();
    m_iLayoutIndex = ChooseLayout(m_GridLayouts, m_iSlotCount);
    // The layouts and the index are already updated here, so LayoutIndex() and Layout() describe
    // this call even when the dialog is not shown.
    if (m_iFirstSlot < 0 || m_iLastSlot < 0 || m_iSlotCount <= 0 || m_iSelectedSlot < 0)
        return m_iSelectedSlot;
    exec();
    return m_iSelectedSlot;
}

void CTextureSelector::OnTextureSelected(int iTextureIdx)
{
    // Disabled buttons carry no slot and are never pressed; the guard keeps a stray -1 out.
    if (iTextureIdx < 0)
        return;
    m_iSelectedSlot = iTextureIdx;
    accept();
}

void CTextureSelector::showEvent(QShowEvent *event)
{
    // Built before the base handler runs, and anew on every show event, so the pictures are
    // rendered again each time.
    BuildGrid();
    setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void CTextureSelector::ResetButtons()
{
    for (GUI::CPushButton *button : m_Buttons) {
        button->hide();
        button->setIcon(QIcon());
        button->setEnabled(false);
        // Dropping the old ids keeps a slot of the previous range from being reported by a button
        // that the new grid leaves empty.
        m_pButtonGroup->setId(button, -1);
    }
    adjustSize();
}

void CTextureSelector::DrawSelectionFrame(QImage &image, int iconSize) const
{
    bool isNumber = false;
    // The tag has to resolve to a bare hexadecimal number; anything that does not parse gives a
    // red frame.
    const uint value = GUI::ReplaceStyleTags(QStringLiteral("STYLE_SELECTCOLOR")).trimmed().toUInt(&isNumber, 16);
    const QColor frame = isNumber ? QColor(QRgb(value & 0xFFFFFFu)) : QColor(Qt::red);
    const int selectRings = MP_UI_GetScreenWidth() >= 3840 ? 4 : 2;
    QPainter painter(&image);
    // Draws rings from the edge inwards: two coloured and one grey, or four and two from 3840
    // pixels of screen width.
    for (int k = 0; k < selectRings + selectRings / 2; ++k) {
        painter.setPen(QPen(k < selectRings ? frame : QColor(kTextureSelectorFrameGrey), 1));
        // A one pixel outline reaches one pixel beyond the QRect, so the corner at iconSize - 2
        // puts ring 0 exactly on the last row and column.
        painter.drawRect(QRect(QPoint(k, k), QPoint(iconSize - 2 - k, iconSize - 2 - k)));
    }
}

void CTextureSelector::BuildGrid()
{
    // The initial values of -1 also end here, which covers a dialog shown without SelectTexture.
    if (m_iFirstSlot < 0 || m_iLastSlot < 0 || m_iSlotCount <= 0 || m_iSelectedSlot < 0 || m_iLayoutIndex >= kLayouts)
        return;
    ResetButtons();
    const SGridLayout grid = m_GridLayouts[size_t(m_iLayoutIndex)];
    const int s = grid.iconSize, m = grid.margin;
    uint *pixels = nullptr;
    if (s > 0) {
        m_Thumbnail.tCreate(unsigned(s) * unsigned(s), Helper::eCP_ON_CREATE);
        pixels = m_Thumbnail.HandleClearPolicy();
    }
    int slot = m_iFirstSlot;
    // The slot advances in the loop header, so a cell skipped by continue still uses up its slot.
    for (int row = 0; row < grid.rows; ++row)
        for (int column = 0; column < grid.columns; ++column, ++slot) {
            // Buttons keep their place in the 10 column matrix whatever the layout. In a 4 x 3
            // grid row 1 starts at button 10, and buttons 4 to 9 stay hidden.
            GUI::CPushButton *button = m_Buttons[size_t(row * kButtonColumns + column)];
            button->setFixedSize(s + 2 * m, s + 2 * m);
            button->setIconSize(QSize(s, s));
            // Shown before the checks, so a cell past the range or with a failed rendering stays
            // as a blank, disabled button and the grid keeps its shape.
            button->setVisible(true);
            if (slot > m_iLastSlot || !pixels || MP_UI_RenderTextureThumbnail(s, s, pixels, slot) != 1)
                continue;
            // A copy: the buffer is drawn over for the next button.
            QImage image = QImage(reinterpret_cast<const uchar *>(pixels), s, s, s * 4, QImage::Format_ARGB32).copy();
            if (slot == m_iSelectedSlot)
                DrawSelectionFrame(image, s);
            CThreadSafePixmap pixmap;
            pixmap.SetImage(&image);
            CThreadSafePixmap::CreatePixmapThreadSafe(&pixmap);
            button->setIcon(QIcon(pixmap.m_Pixmap));
            button->setEnabled(true);
            m_pButtonGroup->setId(button, slot);
        }
    // Must come before centring, which uses the dialog's final size from rect().
    adjustSize();
    const QRect screen = Helper::GetScreenGeometry();
    const QRect dialog = rect();
    move((screen.left() + screen.right()) / 2 - (dialog.left() + dialog.right()) / 2,
         (screen.top() + screen.bottom()) / 2 - (dialog.top() + dialog.bottom()) / 2);
}
