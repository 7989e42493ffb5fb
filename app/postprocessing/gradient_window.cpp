#include "postprocessing/gradient_window.h"

#include <QGridLayout>
#include <QPushButton>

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

HDRGradientWindow::HDRGradientWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Verlaufsvorlagen"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    for (int k = 0; k < ePresetCount; ++k) {
        auto *button = new QPushButton(QString::number(k + 1), this);
        button->setObjectName(QStringLiteral("gradient_%1").arg(k));
        button->setFixedSize(40, 32);
        grid->addWidget(button, k / 8, k % 8);
        connect(button, &QPushButton::clicked, this, [this, k] { choose(k); });
    }
}

void HDRGradientWindow::PresetShape(int k, float values[8])
{
    std::memcpy(values, kPresets[k], sizeof(kPresets[k]));
}

void HDRGradientWindow::choose(int index)
{
    m_iIndex = index;
    accept();
}

void HDRGradientWindow::showEvent(QShowEvent *event)
{
    m_iIndex = -1;
    QDialog::showEvent(event);
}
