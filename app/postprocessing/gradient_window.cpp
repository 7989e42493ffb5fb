/*
 * Offers a grid of picture buttons, one for each row of the constant shape table. The button's
 * position in m_pPresetButtons, its picture number and its table row all derive from the same
 * index k, so the table, the pictures and the array must keep one order. A click leaves k in
 * m_iIndex and closes the window; the caller can then pass that index to PresetShape to get the
 * numbers. Each show sets the index back to -1.
 */
#include "postprocessing/gradient_window.h"

#include "foundation/GUI/push_buttons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace
{

// Direction, horizontal extent, vertical extent, edge sharpness, outline exponent,
// strength, centre x, centre y.
const float kPresets[HDRGradientWindow::ePresetCount][8] = {
    {1, 1, 1, 0.1f, 0.9f, 1, 0.5f, 0},      {1, 1, 0.75f, 0.1f, 0.8f, 1, 0.5f, 0},
    {1, 1, 0.5f, 0.1f, 0.7f, 1, 0.5f, 0},   {1, 1, 0.25f, 0.1f, 0.6f, 1, 0.5f, 0},
    {1, 1, 0.25f, 0.1f, 0.6f, 1, 0.5f, 1},  {1, 1, 0.5f, 0.1f, 0.7f, 1, 0.5f, 1},
    {1, 1, 0.75f, 0.1f, 0.8f, 1, 0.5f, 1},  {1, 1, 1, 0.1f, 0.9f, 1, 0.5f, 1},
    {1, 1, 1, 0.1f, 0.9f, 1, 0, 0.5f},      {1, 0.75f, 1, 0.1f, 0.8f, 1, 0, 0.5f},
    {1, 0.5f, 1, 0.1f, 0.7f, 1, 0, 0.5f},   {1, 0.25f, 1, 0.1f, 0.6f, 1, 0, 0.5f},
    {1, 0.25f, 1, 0.1f, 0.6f, 1, 1, 0.5f},  {1, 0.5f, 1, 0.1f, 0.7f, 1, 1, 0.5f},
    {1, 0.75f, 1, 0.1f, 0.8f, 1, 1, 0.5f},  {1, 1, 1, 0.1f, 0.9f, 1, 1, 0.5f},
    {1, 1, 1, 0.3f, 0.5f, 1, 0, 0},         {1, 0.85f, 0.85f, 0.2f, 0.4f, 1, 0, 0},
    {1, 0.7f, 0.7f, 0.1f, 0.3f, 1, 0, 0},   {1, 0.6f, 0.6f, 0.1f, 0.2f, 1, 0, 0},
    {1, 0.6f, 0.6f, 0.1f, 0.2f, 1, 1, 0},   {1, 0.7f, 0.7f, 0.1f, 0.3f, 1, 1, 0},
    {1, 0.85f, 0.85f, 0.2f, 0.4f, 1, 1, 0}, {1, 1, 1, 0.3f, 0.5f, 1, 1, 0},
    {1, 1, 1, 0.3f, 0.5f, 1, 0, 1},         {1, 0.85f, 0.85f, 0.2f, 0.4f, 1, 0, 1},
    {1, 0.7f, 0.7f, 0.1f, 0.3f, 1, 0, 1},   {1, 0.6f, 0.6f, 0.1f, 0.2f, 1, 0, 1},
    {1, 0.6f, 0.6f, 0.1f, 0.2f, 1, 1, 1},   {1, 0.7f, 0.7f, 0.1f, 0.3f, 1, 1, 1},
    {1, 0.85f, 0.85f, 0.2f, 0.4f, 1, 1, 1}, {1, 1, 1, 0.3f, 0.5f, 1, 1, 1},
    {1, 1, 0.5f, 0.1f, 0.8f, 1, 0.5f, 0.5f}, {1, 1, 0.4f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 1, 0.3f, 0.1f, 0.8f, 1, 0.5f, 0.5f}, {1, 1, 0.2f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 1, 0.2f, 0.1f, 0.8f, 1, 0.5f, 0.5f}, {2, 1, 0.3f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 1, 0.4f, 0.1f, 0.8f, 1, 0.5f, 0.5f}, {2, 1, 0.5f, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 0.5f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f}, {1, 0.4f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 0.3f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f}, {1, 0.2f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 0.2f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f}, {2, 0.3f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {2, 0.4f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f}, {2, 0.5f, 1, 0.1f, 0.8f, 1, 0.5f, 0.5f},
    {1, 0.8f, 0.8f, 0.1f, 0.5f, 1, 0.5f, 0.5f}, {1, 0.65f, 0.65f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {1, 0.5f, 0.5f, 0.1f, 0.5f, 1, 0.5f, 0.5f}, {1, 0.35f, 0.35f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {2, 0.35f, 0.35f, 0.1f, 0.5f, 1, 0.5f, 0.5f}, {2, 0.5f, 0.5f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
    {2, 0.65f, 0.65f, 0.1f, 0.5f, 1, 0.5f, 0.5f}, {2, 0.8f, 0.8f, 0.1f, 0.5f, 1, 0.5f, 0.5f},
};

} // namespace

HDRGradientWindow::HDRGradientWindow(QWidget *parent) : HDRInfoDialog(parent)
{
    setWindowTitle(tr("Select a Gradient Preset"));
    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MainLayout()->addLayout(column);

    const QString toolTip =
        QStringLiteral("<H4><p>") + tr("Tooltip GradientButtonPreset auswählen") + QStringLiteral("</p></H4><p></p>");
    QHBoxLayout *row = nullptr;
    for (int k = 0; k < ePresetCount; ++k) {
        // Eight buttons to a row make seven rows, and k = 0 creates the first row before it is
        // used. Preset k sits in row k / 8, column k % 8: k = 19 is the fourth button of the third
        // row, a shape centred on the corner 0, 0 with both extents 0.6.
        if (k % 8 == 0) {
            row = new QHBoxLayout();
            column->addLayout(row);
        }
        auto *button = new GUI::CPushButton(this);
        button->setObjectName(QStringLiteral("gradient_%1").arg(k));
        button->setFixedSize(92, 92);
        // Pictures count from 1 with two digits, so k = 0 loads "Gradient01" and k = 55 loads
        // "Gradient56". An icon that the theme lacks leaves the button blank but still clickable.
        button->setIcon(QIcon::fromTheme(QStringLiteral("Gradient%1").arg(k + 1, 2, 10, QLatin1Char('0'))));
        // The pictures are drawn at 80 pixels: shown whole inside the button's frame.
        button->setIconSize(QSize(80, 80));
        button->setToolTip(toolTip);
        connect(button, &QPushButton::clicked, this, &HDRGradientWindow::gradientButtonClicked);
        row->addWidget(button, 0, Qt::AlignRight | Qt::AlignBottom);
        // The slot finds the preset by this pointer, so a button left out of the array could be
        // clicked but would choose nothing.
        m_pPresetButtons[k] = button;
    }

    auto *closeRow = new QHBoxLayout();
    column->addLayout(closeRow);
    m_pCloseButton = new QPushButton(tr("Schließen"), this);
    m_pCloseButton->setObjectName(QStringLiteral("gradient_close"));
    m_pCloseButton->setFixedSize(106, 34);
    m_pCloseButton->setToolTip(QStringLiteral("<H4><p>") + tr("Fenster schließen") +
                               QStringLiteral("</p></H4><p></p>"));
    // The close button has its own slot and is not in the preset array, so it cannot change
    // m_iIndex.
    connect(m_pCloseButton, &QPushButton::clicked, this, &HDRGradientWindow::confirmClicked);
    closeRow->addWidget(m_pCloseButton);
}

// Copies one whole table row; sizeof is taken of the row, an array of eight floats, not of a
// pointer. k is not checked, so a caller must sort out the -1 of a window closed without a choice
// first. For example, k = 3 and k = 4 give the same values except the last, centre y, which is 0
// for the first and 1 for the second.
void HDRGradientWindow::PresetShape(int k, float values[8])
{
    std::memcpy(values, kPresets[k], sizeof(kPresets[k]));
}

void HDRGradientWindow::gradientButtonClicked()
{
    // The pointers are all different, so at most one k matches although the loop runs to the end.
    // The index is stored before close(), so it is in place when the modal run returns.
    for (int k = 0; k < ePresetCount; ++k)
        if (sender() == m_pPresetButtons[k])
            m_iIndex = k;
    close();
}

void HDRGradientWindow::confirmClicked()
{
    // Leaves m_iIndex at the -1 that showEvent set, which is how the caller sees that nothing was
    // chosen.
    close();
}

void HDRGradientWindow::done(int r)
{
    QDialog::done(r);
}

void HDRGradientWindow::showEvent(QShowEvent *event)
{
    // Clearing here rather than in the constructor lets one window object be shown repeatedly
    // without handing out the previous choice.
    m_iIndex = -1;
    QDialog::showEvent(event);
}
