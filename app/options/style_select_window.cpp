/*
 * Lets the user pick an interface colour from a rendered field, with a bright or dark variant and
 * rounded or plain corners. Two sets of values are kept: the m_iStyle and m_bStyle members hold
 * the accepted style, the m_iSelected and m_bSelected members the working one. SetStyle fills both
 * before the dialog is shown, showEvent finds the place of the accepted colour in the field, and
 * UpdateColorImages draws the pictures and takes the working colour from the renderer. Confirming
 * copies the working values over the accepted ones; discarding just closes.
 */
#include "options/style_select_window.h"

#include "foundation/GUI/tool_tips.h"
#include "foundation/main_window_hooks.h"
#include "foundation/thread_safe_pixmap.h"

#include "core/engine_state.h"
#include "views/widget_graphics.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

HDRStyleColorLabel::HDRStyleColorLabel(QWidget *parent) : QLabel(parent) {}

// The base class handles the event first; then the position is reported, so a single click already
// picks a colour.
void HDRStyleColorLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    ReportPosition(event->position());
}

// Without mouse tracking, which Qt leaves off by default, moves arrive only while a button is
// held, so this makes dragging pick continuously.
void HDRStyleColorLabel::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    ReportPosition(event->position());
}

// Turns a pixel position into fractions of the label, which makes the signal independent of the
// label's size. In a label 350 wide, x = 70 gives 0.2. A drag can leave the label, so x = -5 gives
// 0.001 and x = 400 gives 0.999; the ends 0 and 1 are never sent. An empty label reports nothing,
// which avoids dividing by zero.
void HDRStyleColorLabel::ReportPosition(const QPointF &position)
{
    if (width() <= 0 || height() <= 0)
        return;
    const float x = std::clamp(float(position.x()) / float(width()), 0.001f, 0.999f);
    const float y = std::clamp(float(position.y()) / float(height()), 0.001f, 0.999f);
    emit valueSelected(x, y);
}

HDRStyleSelectWindow::HDRStyleSelectWindow(QWidget *parent) : HDRInfoDialog(parent)
{
    setWindowTitle(tr("Interface Stil anpassen"));
    const bool large = MP_UI_GetScreenWidth() >= 3840;
    const QString frame = QStringLiteral("QLabel { border-style: solid; border-width: 1px; border-color: black; }");

    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MainLayout()->addLayout(column);

    auto *group = new QGroupBox(tr("Stil anpassen"), this);
    group->setFixedWidth(large ? 825 : 550);
    auto *groupLayout = new QVBoxLayout(group);
    auto *pictures = new QHBoxLayout();
    m_pColorField = new HDRStyleColorLabel(group);
    m_pColorField->setObjectName(QStringLiteral("styleColorField"));
    m_pColorField->setFixedSize(large ? QSize(525, 225) : QSize(350, 150));
    m_pColorField->setToolTip(GUI::ToolTipHtml(tr("Tooltip ColorSelectLabel")));
    // Same class as the field, but its valueSelected signal is not connected, so clicks on the
    // preview change nothing.
    m_pColorPreview = new HDRStyleColorLabel(group);
    m_pColorPreview->setObjectName(QStringLiteral("styleColorPreview"));
    m_pColorPreview->setFixedSize(large ? QSize(225, 225) : QSize(150, 150));
    m_pColorPreview->setToolTip(GUI::ToolTipHtml(tr("Tooltip ColorLabel")));
    for (QLabel *label : {static_cast<QLabel *>(m_pColorField), static_cast<QLabel *>(m_pColorPreview)}) {
        label->setScaledContents(true);
        label->setStyleSheet(frame);
        pictures->addWidget(label);
    }
    groupLayout->addLayout(pictures);
    auto *boxes = new QHBoxLayout();
    m_pBrightCheckBox = new QCheckBox(tr("helles Design"), group);
    m_pBrightCheckBox->setObjectName(QStringLiteral("styleBrightCheckBox"));
    m_pBrightCheckBox->setToolTip(GUI::ToolTipHtml(tr("Tooltip helles Design")));
    m_pBorderCheckBox = new QCheckBox(tr("rundes Design"), group);
    m_pBorderCheckBox->setObjectName(QStringLiteral("styleBorderCheckBox"));
    m_pBorderCheckBox->setToolTip(GUI::ToolTipHtml(tr("Tooltip rundes Design")));
    // Starting values only: SetStyle sets the border box, and showEvent sets the bright box from
    // the colour.
    for (QCheckBox *box : {m_pBrightCheckBox, m_pBorderCheckBox}) {
        box->setChecked(true);
        boxes->addWidget(box, 0, Qt::AlignLeft | Qt::AlignBottom);
    }
    groupLayout->addLayout(boxes);
    column->addWidget(group);

    auto *buttons = new QHBoxLayout();
    buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pConfirmButton = new QPushButton(tr("Übernehmen"), this);
    m_pConfirmButton->setObjectName(QStringLiteral("styleConfirmButton"));
    m_pConfirmButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Übernehmen")));
    m_pDiscardButton = new QPushButton(tr("Verwerfen"), this);
    m_pDiscardButton->setObjectName(QStringLiteral("styleDiscardButton"));
    m_pDiscardButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Verwerfen")));
    // Without hooks the button keeps its normal look.
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetRedButtonStyle(m_pDiscardButton);
    for (QPushButton *button : {m_pConfirmButton, m_pDiscardButton}) {
        button->setFixedSize(large ? QSize(126, 42) : QSize(86, 34));
        buttons->addWidget(button, 0, Qt::AlignRight | Qt::AlignBottom);
    }
    column->addLayout(buttons);

    connect(m_pColorField, &HDRStyleColorLabel::valueSelected, this, &HDRStyleSelectWindow::styleColorSelected);
    // clicked and not toggled: setChecked() in SetStyle and showEvent must not run these slots, or
    // the picture would be drawn at an outdated position and overwrite the working colour.
    connect(m_pBrightCheckBox, &QCheckBox::clicked, this, &HDRStyleSelectWindow::brightCheckBoxClicked);
    connect(m_pBorderCheckBox, &QCheckBox::clicked, this, &HDRStyleSelectWindow::borderCheckBoxClicked);
    connect(m_pConfirmButton, &QPushButton::clicked, this, &HDRStyleSelectWindow::confirmClicked);
    connect(m_pDiscardButton, &QPushButton::clicked, this, &HDRStyleSelectWindow::discardClicked);
}

// Expects the colour as 0xRRGGBB. It draws nothing, so a call while the window is visible shows in
// the pictures at the next showEvent. The bright box is left alone because showEvent derives it.
void HDRStyleSelectWindow::SetStyle(int color, bool roundedCorners)
{
    m_iStyleColor = m_iSelectedColor = color;
    m_bStyleBorder = m_bSelectedBorder = roundedCorners;
    m_pBorderCheckBox->setChecked(roundedCorners);
}

void HDRStyleSelectWindow::showEvent(QShowEvent *event)
{
    // Adds the three channels, 0 to 765, and calls the colour bright from 384 on: 0x808080 gives
    // 384 and is bright, 0x7F7F7F gives 381 and is dark.
    const int sum = ((m_iStyleColor >> 16) & 0xFF) + ((m_iStyleColor >> 8) & 0xFF) + (m_iStyleColor & 0xFF);
    m_pBrightCheckBox->setChecked(sum >= 384);
    const int gridWidth = MP_UI_GetScreenWidth() >= 3840 ? 675 : 400;
    // Must follow the bright box, whose state is part of the search. It starts from the accepted
    // colour, so a colour picked and discarded earlier does not come back.
    MP_UI_FindStyleColorPosition(gridWidth, 100, m_iStyleColor, m_pBrightCheckBox->isChecked() ? 1 : 0, &m_fSelectX,
                                 &m_fSelectY);
    UpdateColorImages(m_fSelectX, m_fSelectY);
    // Not the info dialog's show handling: no info panel, no centring.
    QDialog::showEvent(event);
}

// Draws the field before the preview, because the field's renderer returns the colour that the
// preview is filled with. Confirming without a click thus stores the renderer's colour for the
// position found, not necessarily the exact one given to SetStyle.
void HDRStyleSelectWindow::UpdateColorImages(float x, float y)
{
    const bool large = MP_UI_GetScreenWidth() >= 3840;
    const int w = large ? 525 : 350;
    const int h = large ? 225 : 150;
    // A buffer that cannot be had skips its half: the working colour then stays.
    if (std::unique_ptr<uint32_t[]> field(new (std::nothrow) uint32_t[size_t(w) * h]); field) {
        m_iSelectedColor = MP_UI_RenderStylePreview(field.get(), w, h, w, x, y, m_pBrightCheckBox->isChecked() ? 1 : 0);
        // QImage wraps the buffer without copying it, so field must outlive the pixmap's creation;
        // declaring it in the if keeps it until the block ends. A row takes w * 4 bytes, 1400 for
        // a width of 350.
        QImage image(reinterpret_cast<const uchar *>(field.get()), w, h, w * 4, QImage::Format_ARGB32);
        CThreadSafePixmap request(&image);
        CThreadSafePixmap::CreatePixmapThreadSafe(&request);
        m_pColorField->setPixmap(request.m_Pixmap);
    }
    const int s = large ? 225 : 150;
    if (std::unique_ptr<uint32_t[]> preview(new (std::nothrow) uint32_t[size_t(s) * s]); preview) {
        // Forces full opacity: 0x336699 becomes 0xFF336699. With the alpha byte left at 0 the
        // ARGB32 image would be transparent.
        std::fill_n(preview.get(), size_t(s) * s, 0xFF000000u | (uint32_t(m_iSelectedColor) & 0xFFFFFFu));
        QImage image(reinterpret_cast<const uchar *>(preview.get()), s, s, s * 4, QImage::Format_ARGB32);
        CThreadSafePixmap request(&image);
        CThreadSafePixmap::CreatePixmapThreadSafe(&request);
        m_pColorPreview->setPixmap(request.m_Pixmap);
    }
}

// Keeps the position so that brightCheckBoxClicked can redraw the same spot in the other variant.
void HDRStyleSelectWindow::styleColorSelected(float x, float y)
{
    m_fSelectX = x;
    m_fSelectY = y;
    UpdateColorImages(x, y);
}

void HDRStyleSelectWindow::brightCheckBoxClicked()
{
    UpdateColorImages(m_fSelectX, m_fSelectY);
}

// Corners do not appear in the pictures, so no redraw is needed.
void HDRStyleSelectWindow::borderCheckBoxClicked()
{
    m_bSelectedBorder = m_pBorderCheckBox->isChecked();
}

// Leaves the accepted values untouched.
void HDRStyleSelectWindow::discardClicked()
{
    close();
}

// Copies before closing, so code that runs once the dialog is closed finds the new style. Both
// buttons end in the same close(), so a caller learns of a change from the style values, not from
// the dialog result.
void HDRStyleSelectWindow::confirmClicked()
{
    m_iStyleColor = m_iSelectedColor;
    m_bStyleBorder = m_bSelectedBorder;
    close();
}

// Goes straight to QDialog, past anything the info dialog base does on closing.
void HDRStyleSelectWindow::done(int r)
{
    QDialog::done(r);
}
