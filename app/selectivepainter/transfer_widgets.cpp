/*
 * Turns masks and composite images into thumbnails with buttons and turns button presses into
 * signals that name a mask. CMainControls::Init stores the mode and offered types and hides
 * everything; Update then picks the groups, and FillGroup or FillCompositeImages looks up each
 * buffer and hands it to an element. There PrepareContent must succeed before ShowPicture runs,
 * because it sizes the two work buffers that both pages of an element share. On the way back an
 * element emits its type and list position, which AddGroup connects straight to the dialog's
 * slots. No pixels of the painter's masks are written here.
 */
#include "selectivepainter/transfer_widgets.h"

#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/thread_safe_pixmap.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_types.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/transfer_dialog.h"

#include "core/resample.h"
#include "masks/mask_editing.h"
#include "views/display_conversion.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace SelectivePainterTransfer
{

namespace
{

// Flushes after each line, so the message appears at once even when stdout is a pipe or file and
// therefore fully buffered.
void TransferLog(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

// --- CElementImage ---------------------------------------------------------------------

CElementImage::CElementImage(QWidget *parent) : QLabel(parent) {}

void CElementImage::paintEvent(QPaintEvent * /*event*/)
{
    // A page without a picture has the size (-1, -1) and paints nothing, not even the black
    // ground.
    if (pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return;
    QPainter painter(this);
    // Source mode replaces what is there instead of blending with it, so the alpha of the picture
    // cannot let the ground show through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect();
    painter.fillRect(area, QColor(0, 0, 0));
    // Half of the free space goes to each side: a 320x180 picture on a 320x240 page starts at left
    // 0, top 30. The clamp to 0 keeps a picture larger than the page at the top left corner, where
    // a negative offset would cut off its start.
    const int left = std::max(0, area.width() - pictureSize.width()) / 2;
    const int top = std::max(0, area.height() - pictureSize.height()) / 2;
    painter.drawPixmap(QRect(QPoint(area.left() + left, area.top() + top), pictureSize), picture);
}

// --- CElement --------------------------------------------------------------------------

CElement::CNestedStackedWidget::CNestedStackedWidget(CElement *owner) : QStackedWidget(owner), element(owner) {}

void CElement::CNestedStackedWidget::enterEvent(QEnterEvent *event)
{
    // Asks for page 1 without checking that there is one: ShowImage refuses a page that has no
    // picture, so an element with a single picture stays on page 0.
    element->ShowImage(1);
    QStackedWidget::enterEvent(event);
}

void CElement::CNestedStackedWidget::leaveEvent(QEvent *event)
{
    element->ShowImage(0);
    QStackedWidget::leaveEvent(event);
}

CElement::CElement(QWidget *parent, int type, int index, bool withHeading, bool listed)
    : QWidget(parent), type(type), index(index), listed(listed)
{
    // The name carries the list position, not the slot of the mask, so it stays with the place in
    // the window when the painter's lists are reordered.
    setObjectName(QStringLiteral("transferElement_%1_%2").arg(type).arg(index));
    auto *layout = new QVBoxLayout(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);

    // Without a heading the pointer stays null, which SetHeading allows for.
    if (withHeading) {
        auto *row = new QHBoxLayout();
        heading = new QLabel(tr("Placeholder"), this);
        heading->setObjectName(QStringLiteral("transferHeading"));
        heading->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QFont font = heading->font();
        font.setWeight(QFont::Bold);
        font.setPixelSize(GUI::BySize(14, 16, 18));
        heading->setFont(font);
        row->addWidget(heading, 0, Qt::AlignHCenter);
        layout->addLayout(row);
    }

    auto *row = new QHBoxLayout();
    auto *stackLayout = new QVBoxLayout();
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stack = new CNestedStackedWidget(this);
    stack->setObjectName(QStringLiteral("transferStack"));
    const QSize pageSize(GUI::ScaledSize(320, 4), GUI::ScaledSize(240, 4));
    for (size_t p = 0; p < pages.size(); ++p) {
        pages[p] = new CElementImage(stack);
        pages[p]->setObjectName(QStringLiteral("transferPage%1").arg(p));
        // The fixed size takes effect immediately, before the window is laid out. PrepareContent
        // depends on that, since it fits the picture to the current size of page 0.
        pages[p]->setFixedSize(pageSize);
        pages[p]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pages[p]->setToolTip(GUI::ToolTipHtml(tr("Selective Painter Transfer Window Image")));
        pages[p]->show();
        stack->addWidget(pages[p]);
    }
    stackLayout->addWidget(stack);
    row->addLayout(stackLayout);

    // The buttons sit in a widget of their own so that UpdateButtons can hide all of them, with
    // their spacing, in one call.
    buttonColumn = new QWidget(this);
    buttonColumn->setObjectName(QStringLiteral("transferButtons"));
    auto *column = new QVBoxLayout(buttonColumn);
    column->setContentsMargins(0, 0, 0, 0);
    const int side = GUI::ScaledSize(32, 1);
    const auto makeButton = [&](const char *name, const char *icon, const QString &toolTip, void (CElement::*slot)()) {
        auto *button = new GUI::CPushButton(buttonColumn);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(side, side);
        button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        button->setToolTip(toolTip);
        // Connected to pressed, not clicked: the action starts when the mouse button goes down and
        // cannot be cancelled by moving off the button before release.
        connect(button, &QPushButton::pressed, this, slot);
        return button;
    };
    // This tool tip is provisional; PrepareContent sets the real one once it knows whether an
    // image or a mask is pasted.
    pasteButton = makeButton("transferPaste", "SP_Transfer_MaskPaste", tr("Placeholder"), &CElement::OnPaste);
    pasteMaxButton =
        makeButton("transferPasteMax", "SP_Transfer_MaskPaste_Max",
                   GUI::ToolTipHtml(tr("Selective Painter Transfer Window Paste Mask Max")), &CElement::OnPasteMax);
    pasteMinButton =
        makeButton("transferPasteMin", "SP_Transfer_MaskPaste_Min",
                   GUI::ToolTipHtml(tr("Selective Painter Transfer Window Paste Mask Min")), &CElement::OnPasteMin);
    pasteMaxSubMinButton = makeButton("transferPasteMaxSubMin", "SP_Transfer_MaskPaste_MaxSubMin",
                                      GUI::ToolTipHtml(tr("Selective Painter Transfer Window Paste Mask MaxSubMin")),
                                      &CElement::OnPasteMaxSubMin);
    openButton = makeButton("transferOpen", "SP_Transfer_open",
                            GUI::ToolTipHtml(tr("Selective Painter Transfer Window Open Painter")),
                            &CElement::OnOpenPainter);
    column->addWidget(pasteButton, 0, Qt::AlignTop);
    column->addSpacing(side / 2);
    column->addWidget(pasteMaxButton);
    column->addWidget(pasteMinButton);
    column->addWidget(pasteMaxSubMinButton);
    // The stretching spacer takes up the spare height and so keeps the open button at the bottom,
    // whichever of the combining buttons are visible.
    column->addItem(new QSpacerItem(1, 0, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding));
    column->addWidget(openButton, 0, Qt::AlignBottom);
    row->addWidget(buttonColumn);
    layout->addLayout(row);
    // kind is still 0 here, so a new element starts with its button column hidden until it gets
    // content.
    UpdateButtons();
}

CElement::~CElement()
{
    scaled.Destroy();
    display.Destroy();
}

// Scales the picture to pictureSize in `scaled`, converts it to 32 bit in `display` and makes the
// page's pixmap from that. PrepareContent must have run for this size, as both buffers are written
// at pictureSize without a check. Each page keeps its own pixmap, so the buffers are free again
// for the next page.
bool CElement::ShowPicture(CElementImage *page, const uint16_t *picture, const QSize &size)
{
    if (picture) {
        MP_MT_ResampleRGB16(float(pictureSize.width()), float(pictureSize.height()), float(pictureSize.width()),
                            float(size.width()), float(size.height()), 0.0f, 0.0f, float(size.width()),
                            float(size.height()), picture, scaled.HandleClearPolicy());
        MP_UI_ConvertRGB48ToARGB32(pictureSize.width(), pictureSize.height(), scaled.HandleClearPolicy(),
                                   display.HandleClearPolicy());
    } else {
        // Fills with opaque black, alpha 0xFF. `scaled` is not touched, and the size argument
        // plays no part in this branch.
        std::fill_n(display.HandleClearPolicy(), size_t(pictureSize.width()) * size_t(pictureSize.height()),
                    quint32(0xFF000000u));
    }
    // The QImage borrows the memory of `display` and copies nothing, so the pixmap has to be made
    // before the buffer is written again or destroyed. Rows are packed at 4 bytes a pixel: a width
    // of 320 gives 1280 bytes a row.
    QImage image(reinterpret_cast<const uchar *>(display.HandleClearPolicy()), pictureSize.width(),
                 pictureSize.height(), 4 * pictureSize.width(), QImage::Format_ARGB32);
    CThreadSafePixmap pixmap(&image);
    CThreadSafePixmap::CreatePixmapThreadSafe(&pixmap);
    page->picture = pixmap.m_Pixmap;
    page->pictureSize = pictureSize;
    page->hasImage = true;
    page->update();
    return true;
}

bool CElement::SetContent(const uint16_t *first, const uint16_t *second, const QSize &size, int newKind,
                          bool newOpenAllowed)
{
    // The null test comes first, so that a missing picture is refused before PrepareContent
    // changes the kind and the buttons.
    if (!first || !PrepareContent(size, newKind, newOpenAllowed))
        return false;
    // One size serves both pictures: the second must have the same dimensions as the first, or the
    // resampling would read it with the wrong row length.
    ShowPicture(pages[0], first, size);
    if (second)
        ShowPicture(pages[1], second, size);
    else
        ClearPage(pages[1]);
    return true;
}

bool CElement::SetBlackContent(const QSize &size, int newKind, bool newOpenAllowed)
{
    if (!PrepareContent(size, newKind, newOpenAllowed))
        return false;
    // The null picture selects the black branch of ShowPicture. The hover page is cleared as well,
    // so that an earlier second picture does not remain.
    ShowPicture(pages[0], nullptr, size);
    ClearPage(pages[1]);
    return true;
}

void CElement::ClearPage(CElementImage *page)
{
    // A second picture from an earlier filling (a composite image the painter has since
    // dropped) must not come back on hover.
    page->picture = QPixmap();
    // The negative size stops paintEvent, and the cleared flag makes ShowImage refuse the page.
    page->pictureSize = QSize(-1, -1);
    page->hasImage = false;
    // The pointer may be resting on the element while it is refilled; without this step the
    // emptied page would stay in view until the pointer left.
    if (stack->currentWidget() == page)
        stack->setCurrentIndex(0);
    page->update();
}

// Does the checks and allocations before it changes kind, buttons or pictureSize, so a refused
// picture leaves the element offering what it offered before.
bool CElement::PrepareContent(const QSize &size, int newKind, bool newOpenAllowed)
{
    CElementImage *main = pages[0];
    if (!main || main->width() <= 0 || main->height() <= 0 || size.width() <= 0 || size.height() <= 0)
        return false;
    // A picture whose fitted size rounds to nothing (a hair-thin strip) cannot be shown.
    const QSize fitted = Helper::FitToAspectRatio(main->size(), size, 0);
    // For example, a strip of 10000x5 pixels on a page 320 wide would be 0.16 rows high.
    if (fitted.width() <= 0 || fitted.height() <= 0)
        return false;
    // A failed allocation is turned into a false result here, so the exception does not travel up
    // through the filling of the window.
    try {
        scaled.Create(fitted, Helper::eCP_ON_CREATE);
        display.Create(fitted, Helper::eCP_ON_CREATE);
    } catch (const std::exception &) {
        return false;
    }
    kind = newKind;
    openAllowed = newOpenAllowed;
    UpdateButtons();
    // Kind 0 needs no tool tip, as its button column is hidden.
    if (kind == 1)
        pasteButton->setToolTip(GUI::ToolTipHtml(tr("Selective Painter Transfer Window Paste Image")));
    else if (kind == 2)
        pasteButton->setToolTip(GUI::ToolTipHtml(tr("Selective Painter Transfer Window Paste Mask")));

    // Must match the size the two buffers were just created with: ShowPicture uses it as their
    // width, height and row length.
    pictureSize = fitted;
    return true;
}

// Kind 1 leaves paste as the sole way to transfer, while kind 2 adds the three combining buttons,
// which work on mask values. The open button depends on openAllowed alone, but kind 0 hides it
// too, along with the whole column.
void CElement::UpdateButtons()
{
    if (kind == 0) {
        buttonColumn->hide();
        return;
    }
    buttonColumn->show();
    pasteButton->show();
    pasteMaxButton->setVisible(kind == 2);
    pasteMinButton->setVisible(kind == 2);
    pasteMaxSubMinButton->setVisible(kind == 2);
    openButton->setVisible(openAllowed);
}

void CElement::SetHeading(const QString &text)
{
    // Unchanged text is not set again, which spares the label a new layout when the window is
    // refilled.
    if (heading && heading->text() != text)
        heading->setText(text);
}

// Switches the stack if the wanted page has a picture and otherwise leaves the current page up.
// The early return also keeps repeated leave events from filling the log, since several handlers
// ask for page 0 in turn.
void CElement::ShowImage(int page)
{
    if (page == stack->currentIndex())
        return;
    if (page >= 0 && page < int(pages.size()) && pages[size_t(page)] && pages[size_t(page)]->hasImage) {
        std::printf("SelectivePainterTransfer::CElement::ShowImage() -> %d\n", page);
        stack->setCurrentIndex(page);
    } else {
        std::printf("SelectivePainterTransfer::CElement::ShowImage() -> Image %d not available.\n", page);
    }
    std::fflush(stdout);
}

// Like the four slots after it, adds just the element's type and index to the signal, so one
// dialog slot can serve every element. The index is a position in the painter's mask list; the
// receiver has to translate it into a mask.
void CElement::OnPaste()
{
    TransferLog("electivePainterTransfer::CElement::OnPaste()");
    emit SigPaste(type, index);
}

void CElement::OnPasteMax()
{
    TransferLog("electivePainterTransfer::CElement::OnPasteMax()");
    emit SigPasteMax(type, index);
}

void CElement::OnPasteMin()
{
    TransferLog("electivePainterTransfer::CElement::OnPasteMin()");
    emit SigPasteMin(type, index);
}

void CElement::OnPasteMaxSubMin()
{
    TransferLog("electivePainterTransfer::CElement::OnPasteMaxSubMin()");
    emit SigPasteMaxSubMin(type, index);
}

void CElement::OnOpenPainter()
{
    TransferLog("electivePainterTransfer::CElement::OnOpenPainter()");
    emit SigOpenPainter(type, index);
}

void CElement::showEvent(QShowEvent *event)
{
    // An element hidden while its second page was up starts again with the first.
    ShowImage(0);
    QWidget::showEvent(event);
}

void CElement::leaveEvent(QEvent *event)
{
    // Backs up the stack's own leave handler: whichever way the pointer goes out, the element
    // returns to its first page.
    ShowImage(0);
    QWidget::leaveEvent(event);
}

// --- CTopControls ----------------------------------------------------------------------

CTopControls::CTopControls(CTransfer *dialog) : GUI::CGlobalSectionFrame(dialog)
{
    setObjectName(QStringLiteral("transferTop"));
    auto *layout = new QVBoxLayout(this);
    // Type and index -1 name no mask. Its signals are not connected, and SetCurrent fills it with
    // kind 0, so it has no buttons to press.
    element = new CElement(this, -1, -1, true, false);
    layout->addWidget(element, 0, Qt::AlignHCenter);
}

CTopControls::~CTopControls()
{
    // Deleting a child widget also removes it from its parent, so the base class destructor does
    // not delete it a second time.
    delete element;
    element = nullptr;
}

bool CTopControls::SetCurrent(int mode, const uint16_t *picture, const QSize &size)
{
    if (mode == 1)
        element->SetHeading(tr("Selective Painter Transfer Window Current Image"));
    else if (mode == 2)
        element->SetHeading(tr("Selective Painter Transfer Window Current Mask"));
    // Passing no second picture means that hovering changes nothing here.
    return element->SetContent(picture, nullptr, size, 0, false);
}

// --- CMainControls ---------------------------------------------------------------------

CMainControls::CMainControls(CTransfer *dialog) : GUI::CScrollArea(dialog, true), dialog(dialog)
{
    setObjectName(QStringLiteral("transferMain"));
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);

    // The column stays centred between two spacers.
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("transferRows"));
    auto *row = new QHBoxLayout(content);
    row->setSizeConstraint(QLayout::SetMinAndMaxSize);
    row->addItem(new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    auto *columnWidget = new QWidget(content);
    auto *column = new QVBoxLayout(columnWidget);
    // Ties the size limits of the widget to its layout, so the column grows and shrinks as
    // elements and gaps are shown and hidden.
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
    row->addWidget(columnWidget);
    row->addItem(new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));

    // The order here is the order on screen. Counts must agree with kTransferGroups in Update, and
    // none may exceed eMaxElements, because AddGroup writes into the arrays without a check.
    AddGroup(column, CSePa_MaskDescription::eStandard, 15);
    AddGroup(column, CSePa_MaskDescription::eComposite, 8);
    AddGroup(column, CSePa_MaskDescription::eTexture, 16);
    AddGroup(column, CSePa_MaskDescription::eColorFilter, 8);
    AddGroup(column, CSePa_MaskDescription::eColorize, 8);
    column->addItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding));
    // The scroll area takes ownership of the content, and with it of the elements and gaps below;
    // the arrays hold plain pointers.
    setWidget(content);
}

CMainControls::~CMainControls()
{
    thumbnail.Destroy();
}

void CMainControls::AddGroup(QVBoxLayout *column, int type, int count)
{
    // Works because the column layout is already installed on its widget; a layout without a
    // widget would give null.
    QWidget *parent = column->parentWidget();
    auto *gap = new QWidget(parent);
    gap->setObjectName(QStringLiteral("transferGap%1").arg(type));
    gap->setFixedSize(1, GUI::ScaledSize(240, 1) / 2);
    gap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    gaps[size_t(type)] = gap;
    column->addWidget(gap);

    QHBoxLayout *row = nullptr;
    for (int position = 0; position < count; ++position) {
        // A new row starts at positions 0, 4, 8 and so on. The 15 standard masks thus take four
        // rows, the last with three elements.
        if (position % 4 == 0) {
            row = new QHBoxLayout();
            row->setContentsMargins(0, 0, 0, 0);
            column->addLayout(row);
        }
        auto *element = new CElement(parent, type, position, true, true);
        elements[size_t(type)][size_t(position)] = element;
        row->addWidget(element);
        connect(element, &CElement::SigOpenPainter, dialog, &CTransfer::OnOpenPainter);
        connect(element, &CElement::SigPaste, dialog, &CTransfer::OnPaste);
        connect(element, &CElement::SigPasteMax, dialog, &CTransfer::OnPasteMax);
        connect(element, &CElement::SigPasteMin, dialog, &CTransfer::OnPasteMin);
        connect(element, &CElement::SigPasteMaxSubMin, dialog, &CTransfer::OnPasteMaxSubMin);
        // Closes a row after its fourth element or at the end of the group (positions 3, 7, 11 and
        // 14 of 15). The stretching spacer keeps a partly filled row to the left, in line with the
        // full ones.
        if (position % 4 == 3 || position == count - 1)
            row->addItem(new QSpacerItem(0, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    }
}

// Hiding comes first because Update shows things but never hides them: without it, groups from an
// earlier call with other types would stay visible. The three settings are kept so that Update can
// be repeated alone after masks have changed.
bool CMainControls::Init(int newMode, int allowedTypes, bool newDirect)
{
    mode = newMode;
    offeredTypes = allowedTypes;
    direct = newDirect;
    for (auto &group : elements)
        for (CElement *element : group)
            if (element)
                element->hide();
    for (QWidget *gap : gaps)
        if (gap)
            gap->hide();
    return Update();
}

bool CMainControls::Update()
{
    // Images can go into composite masks alone, whose bit is 0x04. If that type is not offered,
    // nothing is shown and this still counts as success.
    if (mode == 1)
        return (offeredTypes & 0x04) ? FillCompositeImages() : true;
    if (mode != 2)
        return true;
    // The bits do not follow the order of the groups, hence the table. allowedTypes 0x05 offers
    // standard (0x01) and composite (0x04) masks.
    static constexpr struct {
        int type;
        int bit;
        int count;
    } kTransferGroups[] = {{CSePa_MaskDescription::eStandard, 0x01, 15},
                           {CSePa_MaskDescription::eComposite, 0x04, 8},
                           {CSePa_MaskDescription::eTexture, 0x08, 16},
                           {CSePa_MaskDescription::eColorFilter, 0x02, 8},
                           {CSePa_MaskDescription::eColorize, 0x10, 8}};
    bool handled = false;
    bool result = true;
    for (const auto &group : kTransferGroups) {
        if (!(offeredTypes & group.bit))
            continue;
        // A gap appears above a group when an offered group came before it, so the list never
        // begins with empty space: 0x14 shows composite without a gap and colorize with one.
        if (handled && gaps[size_t(group.type)])
            gaps[size_t(group.type)]->show();
        handled = true;
        if (result)
            result = FillGroup(group.type, group.count);
    }
    return result;
}

// Walks the list positions, finds the slot behind each and shows that mask's buffer. After a
// failure the remaining elements still appear with their headings but get no new picture, and the
// result stays false.
bool CMainControls::FillGroup(int type, int count)
{
    CSelectivePainter *owner = dialog->Owner();
    if (count <= 0 || !owner)
        return true;
    CSePa_SubTypeLists &lists = owner->GetSubTypeLists();
    CSePa_MaskContainer &masks = owner->GetMaskContainer();
    bool result = true;
    for (int position = 0; position < std::min(count, int(eMaxElements)); ++position) {
        CElement *element = elements[size_t(type)][size_t(position)];
        if (!element)
            continue;
        // Position and slot differ: the position selects the element and goes to Describe, while
        // the slot selects the name and the composite image. A slot out of range leaves the
        // element hidden, as Init left it.
        const unsigned slot = lists.GetSubTypeAt(type, position);
        if (slot >= unsigned(eMaxElements))
            continue;
        element->show();
        const CSePa_MaskDescription mask = dialog->Describe(type, position);
        TSePa_MaskBuffer &buffer = masks.GetMask(mask);
        element->SetHeading(lists.GetSubTypeName(type, slot));
        // A mask never used is all zeros: its memory is not touched just to show that.
        const bool unused = buffer.ClearPolicy() == Helper::eCP_ON_FIRST_USE && !buffer.IsCleared();
        const quint16 *pixels = unused ? nullptr : buffer.GetDataAccess();
        // An occupied composite image needs the full path below even if its mask is unused,
        // because SetBlackContent would clear the hover page that is to show the image.
        const bool withImage = type == CSePa_MaskDescription::eComposite &&
                               owner->GetImageContainer().GetImage(int(slot)).GetParam()->bOccupied;
        if (unused && buffer.HasData() && !withImage) {
            // Nor is a black picture scaled to show it.
            if (result)
                result = element->SetBlackContent(buffer.Size(), mode, direct);
            continue;
        }
        bool shown = false;
        try {
            if (buffer.HasData()) {
                // The work image keeps its memory from element to element.
                thumbnail.Create(buffer.Size(), Helper::eCP_NO_CLEAR);
                quint16 *rgb = thumbnail.HandleClearPolicy();
                // The work image was created without clearing and may still hold the previous
                // mask, so for an unused mask it has to be filled with zeros, three values a
                // pixel.
                if (rgb && pixels)
                    Helper::ConvertMono16ToRGB48(buffer.Size(), pixels, rgb);
                else if (rgb)
                    std::fill_n(rgb, size_t(buffer.Width()) * size_t(buffer.Height()) * 3, quint16(0));
                shown = rgb != nullptr;
            }
        } catch (const std::exception &) {
            // Running out of memory for the work image ends as a false result, like a mask without
            // data.
            shown = false;
        }
        if (result)
            result = shown && element->SetContent(thumbnail.HandleClearPolicy(), nullptr, buffer.Size(), mode, direct);
        if (type == CSePa_MaskDescription::eComposite && result) {
            TSePa_ImageBuffer &image = owner->GetImageContainer().GetImage(int(slot));
            // The sizes must be equal because SetContent reads both pictures with one size. The
            // element is then filled a second time, with the mask on page 0 and the image on
            // hover.
            if (image.GetParam()->bOccupied && image.HasData() && image.Size() == buffer.Size())
                result = element->SetContent(thumbnail.HandleClearPolicy(), image.GetDataAccess(), buffer.Size(),
                                             mode, direct);
        }
    }
    return result;
}

// The image counterpart of FillGroup. Composite images are RGB already, so they go to the element
// directly, without the work image, and there is no hover page.
bool CMainControls::FillCompositeImages()
{
    CSelectivePainter *owner = dialog->Owner();
    if (!owner)
        return true;
    CSePa_SubTypeLists &lists = owner->GetSubTypeLists();
    CSePa_ImageContainer &images = owner->GetImageContainer();
    const int type = CSePa_MaskDescription::eComposite;
    bool result = true;
    for (int position = 0; position < CSePa_ImageContainer::kCompositeImages; ++position) {
        CElement *element = elements[size_t(type)][size_t(position)];
        if (!element)
            continue;
        const unsigned slot = lists.GetSubTypeAt(type, position);
        element->show();
        element->SetHeading(lists.GetSubTypeName(type, slot));
        // GetImage hands out an emptied spare image for a slot it does not have.
        TSePa_ImageBuffer &image = images.GetImage(slot < unsigned(CSePa_ImageContainer::kCompositeImages) ? int(slot) : -1);
        // A slot with no image of its own shows the painter's background image instead, and the
        // size passed on is that of the picture actually chosen.
        TSePa_ImageBuffer &shown = image.GetParam()->bOccupied && image.HasData() ? image : images.GetBackground();
        if (result)
            result = element->SetContent(shown.GetDataAccess(), nullptr, shown.Size(), mode, direct);
    }
    return result;
}

// Returns null both for arguments out of range and for places where the group has no element, such
// as position 15 of the standard masks.
CElement *CMainControls::Element(int type, int position) const
{
    if (type < 0 || type >= eTypes || position < 0 || position >= eMaxElements)
        return nullptr;
    return elements[size_t(type)][size_t(position)];
}

QWidget *CMainControls::Gap(int type) const
{
    return type >= 0 && type < eTypes ? gaps[size_t(type)] : nullptr;
}

void CMainControls::showEvent(QShowEvent *event)
{
    TransferLog("SelectivePainterTransfer::CMainControls::showEvent()");
    // Each time the area is shown it starts at the top, whatever the scroll position was before.
    verticalScrollBar()->setValue(0);
    GUI::CScrollArea::showEvent(event);
}

// --- CPageControls ---------------------------------------------------------------------

CPageControls::CPageControls(CTransfer *dialog) : GUI::CGlobalSectionFrame(dialog)
{
    setObjectName(QStringLiteral("transferPageBar"));
    auto *layout = new QVBoxLayout(this);
    auto *close = new QPushButton(tr("Schließen"), this);
    close->setObjectName(QStringLiteral("transferClose"));
    // Two and a half times the scaled 76, cut to whole pixels: an unscaled 76 gives 190.
    close->setFixedSize(int(float(GUI::ScaledSize(76, 1)) * 2.5f), GUI::ScaledSize(34, 1));
    close->setToolTip(GUI::ToolTipHtml(tr("Selective Painter Transfer Window Close")));
    layout->addWidget(close, 0, Qt::AlignRight);
    // Connected to clicked, so unlike the element buttons it acts on release and can still be
    // cancelled by moving off it.
    connect(close, &QPushButton::clicked, dialog, &CTransfer::OnClose);
}

} // namespace SelectivePainterTransfer
