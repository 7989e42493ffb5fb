#include "selectivepainter/transfer_widgets.h"

#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/thread_safe_pixmap.h"
#include "selectivepainter/mask_container.h"

#include "core/resample.h"
#include "masks/mask_editing.h"
#include "views/display_conversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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
#include <new>

namespace SelectivePainterTransfer
{

namespace
{

// The composite images of the painter are the only targets of an incoming image.
constexpr int kTransferCompositeType = 1;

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
    if (pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect();
    painter.fillRect(area, QColor(0, 0, 0));
    const int left = std::max(0, area.width() - pictureSize.width()) / 2;
    const int top = std::max(0, area.height() - pictureSize.height()) / 2;
    painter.drawPixmap(QRect(QPoint(area.left() + left, area.top() + top), pictureSize), picture);
}

// --- CElement --------------------------------------------------------------------------

CElement::CNestedStackedWidget::CNestedStackedWidget(CElement *owner) : QStackedWidget(owner), element(owner) {}

void CElement::CNestedStackedWidget::enterEvent(QEnterEvent *event)
{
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
    setObjectName(QStringLiteral("transferElement_%1_%2").arg(type).arg(index));
    auto *layout = new QVBoxLayout(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);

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
        pages[p]->setFixedSize(pageSize);
        pages[p]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pages[p]->setToolTip(GUI::ToolTipHtml(tr("Selective Painter Transfer Window Image")));
        pages[p]->show();
        stack->addWidget(pages[p]);
    }
    stackLayout->addWidget(stack);
    row->addLayout(stackLayout);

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
        connect(button, &QPushButton::pressed, this, slot);
        return button;
    };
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
    column->addItem(new QSpacerItem(1, 0, QSizePolicy::Fixed, QSizePolicy::MinimumExpanding));
    column->addWidget(openButton, 0, Qt::AlignBottom);
    row->addWidget(buttonColumn);
    layout->addLayout(row);
    UpdateButtons();
}

CElement::~CElement()
{
    scaled.Destroy();
    display.Destroy();
}

bool CElement::ShowPicture(CElementImage *page, const uint16_t *picture, const QSize &size)
{
    MP_MT_ResampleRGB16(float(pictureSize.width()), float(pictureSize.height()), float(pictureSize.width()),
                        float(size.width()), float(size.height()), 0.0f, 0.0f, float(size.width()),
                        float(size.height()), picture, scaled.HandleClearPolicy());
    MP_UI_ConvertRGB48ToARGB32(pictureSize.width(), pictureSize.height(), scaled.HandleClearPolicy(),
                               display.HandleClearPolicy());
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
    CElementImage *main = pages[0];
    if (!main || main->width() <= 0 || main->height() <= 0 || !first || size.width() <= 0 || size.height() <= 0)
        return false;
    // A picture whose fitted size rounds to nothing (a hair-thin strip) cannot be shown.
    const QSize fitted = Helper::FitToAspectRatio(main->size(), size, 0);
    if (fitted.width() <= 0 || fitted.height() <= 0)
        return false;
    try {
        scaled.Create(fitted, Helper::eCP_ON_CREATE);
        display.Create(fitted, Helper::eCP_ON_CREATE);
    } catch (const std::exception &) {
        return false;
    }
    kind = newKind;
    openAllowed = newOpenAllowed;
    UpdateButtons();
    if (kind == 1)
        pasteButton->setToolTip(GUI::ToolTipHtml(tr("Selective Painter Transfer Window Paste Image")));
    else if (kind == 2)
        pasteButton->setToolTip(GUI::ToolTipHtml(tr("Selective Painter Transfer Window Paste Mask")));

    pictureSize = fitted;
    ShowPicture(pages[0], first, size);
    if (second && pages[1])
        ShowPicture(pages[1], second, size);
    return true;
}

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
    if (heading && heading->text() != text)
        heading->setText(text);
}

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
    ShowImage(0);
    QWidget::showEvent(event);
}

void CElement::leaveEvent(QEvent *event)
{
    ShowImage(0);
    QWidget::leaveEvent(event);
}

// --- CTopControls ----------------------------------------------------------------------

CTopControls::CTopControls(CTransferWindow *dialog) : GUI::CGlobalSectionFrame(dialog), dialog(dialog)
{
    setObjectName(QStringLiteral("transferTop"));
    auto *layout = new QVBoxLayout(this);
    element = new CElement(this, -1, -1, true, false);
    layout->addWidget(element, 0, Qt::AlignHCenter);
}

CTopControls::~CTopControls()
{
    delete element;
    element = nullptr;
}

bool CTopControls::SetCurrent(const uint16_t *picture, const QSize &size)
{
    if (dialog->Kind() == 1)
        element->SetHeading(tr("Selective Painter Transfer Window Current Image"));
    else if (dialog->Kind() == 2)
        element->SetHeading(tr("Selective Painter Transfer Window Current Mask"));
    return element->SetContent(picture, nullptr, size, 0, false);
}

// --- CMainControls ---------------------------------------------------------------------

CMainControls::CMainControls(CTransferWindow *dialog) : GUI::CScrollArea(dialog, true), dialog(dialog)
{
    setObjectName(QStringLiteral("transferMain"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Build();
}

void CMainControls::Build()
{
    for (auto &row : elements)
        row.fill(nullptr);
    separators.fill(nullptr);
    // The old rows go later: a paste that grows a mask type rebuilds them from inside the
    // pressed element's own signal.
    if (QWidget *old = takeWidget())
        old->deleteLater();
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("transferRows"));
    auto *layout = new QVBoxLayout(content);
    for (int type = 0; type < CSelectivePainter::eMaskTypes; ++type) {
        // Every sub-mask and one to add, as far as the table reaches.
        counts[size_t(type)] = (dialog->MaskTypes() & (1 << type))
                                   ? std::min(dialog->Painter().SubMaskCount(type) + 1, int(eMaxElements))
                                   : 0;
        if (counts[size_t(type)] > 0)
            AddTypeRows(layout, type, counts[size_t(type)]);
    }
    layout->addStretch(1);
    setWidget(content);
}

void CMainControls::AddTypeRows(QVBoxLayout *layout, int type, int count)
{
    if (type < 0 || type >= CSelectivePainter::eMaskTypes)
        return;
    count = std::clamp(count, 0, int(eMaxElements));
    auto *separator = new QWidget(layout->parentWidget());
    separator->setFixedSize(1, GUI::ScaledSize(240, 1) / 2);
    separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    separators[size_t(type)] = separator;
    layout->addWidget(separator);

    auto *container = new QWidget(layout->parentWidget());
    container->setObjectName(QStringLiteral("transferType%1").arg(type));
    container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *rows = new QVBoxLayout(container);
    rows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);

    QHBoxLayout *row = nullptr;
    for (int j = 0; j < count; ++j) {
        if (j % 4 == 0) {
            row = new QHBoxLayout();
            row->setContentsMargins(0, 0, 0, 0);
            rows->addLayout(row);
        }
        auto *element = new CElement(this, type, j, true, true);
        elements[size_t(type)][size_t(j)] = element;
        row->addWidget(element);
        connect(element, &CElement::SigOpenPainter, dialog, &CTransferWindow::OnOpenPainter);
        connect(element, &CElement::SigPaste, dialog, &CTransferWindow::OnPaste);
        connect(element, &CElement::SigPasteMax, dialog, &CTransferWindow::OnPasteMax);
        connect(element, &CElement::SigPasteMin, dialog, &CTransferWindow::OnPasteMin);
        connect(element, &CElement::SigPasteMaxSubMin, dialog, &CTransferWindow::OnPasteMaxSubMin);
        if (j % 4 == 3 || j == count - 1)
            row->addItem(new QSpacerItem(0, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Fixed));
    }
}

void CMainControls::Fill()
{
    for (int type = 0; type < CSelectivePainter::eMaskTypes; ++type) {
        const int wanted = (dialog->MaskTypes() & (1 << type))
                               ? std::min(dialog->Painter().SubMaskCount(type) + 1, int(eMaxElements))
                               : 0;
        if (wanted != counts[size_t(type)]) {
            Build();
            break;
        }
    }
    for (const auto &row : elements)
        for (CElement *element : row)
            if (element)
                dialog->FillElement(element);
}

CElement *CMainControls::Element(int type, int index) const
{
    if (type < 0 || type >= CSelectivePainter::eMaskTypes || index < 0 || index >= eMaxElements)
        return nullptr;
    return elements[size_t(type)][size_t(index)];
}

void CMainControls::showEvent(QShowEvent *event)
{
    TransferLog("SelectivePainterTransfer::CMainControls::showEvent()");
    verticalScrollBar()->setValue(0);
    GUI::CScrollArea::showEvent(event);
}

// --- CPageControls ---------------------------------------------------------------------

CPageControls::CPageControls(CTransferWindow *dialog) : GUI::CGlobalSectionFrame(dialog)
{
    setObjectName(QStringLiteral("transferPageBar"));
    auto *layout = new QVBoxLayout(this);
    auto *close = new QPushButton(tr("Schließen"), this);
    close->setObjectName(QStringLiteral("transferClose"));
    close->setFixedSize(int(float(GUI::ScaledSize(76, 1)) * 2.5f), GUI::ScaledSize(34, 1));
    close->setToolTip(GUI::ToolTipHtml(tr("Selective Painter Transfer Window Close")));
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, dialog, &CTransferWindow::OnClose);
}

// --- CTransferWindow -------------------------------------------------------------------

CTransferWindow::CTransferWindow(CSelectivePainter &painter, int kind, const uint16_t *picture, const QSize &size,
                                 int maskTypes, bool directOpen, QWidget *parent)
    : QDialog(parent), painter(painter), kind(kind), picture(picture), pictureSize(size), maskTypes(maskTypes),
      directOpen(directOpen)
{
    QElapsedTimer clock;
    clock.start();
    setObjectName(QStringLiteral("selective_painter_transfer"));
    setWindowTitle(tr("Selective Painter Transfer Window"));
    auto *layout = new QVBoxLayout(this);
    top = new CTopControls(this);
    main = new CMainControls(this);
    page = new CPageControls(this);
    layout->addWidget(top);
    layout->addWidget(main, 1);
    layout->addWidget(page);

    // The incoming mask is shown as grey.
    const uint16_t *shown = picture;
    if (kind == 2 && picture && size.width() > 0 && size.height() > 0) {
        const uint64_t values = uint64_t(size.width()) * uint64_t(size.height()) * 3u;
        try {
            if (values <= UINT32_MAX) {
                maskRGB.tCreate(unsigned(values), Helper::eCP_NO_CLEAR);
                Helper::ConvertMono16ToRGB48(size, picture, maskRGB.HandleClearPolicy());
                shown = maskRGB.HandleClearPolicy();
            } else {
                shown = nullptr;
            }
        } catch (const std::bad_alloc &) {
            shown = nullptr;
        }
    }
    top->SetCurrent(shown, size);
    main->Fill();
    std::printf("CSelectivePainterTransfer::Init() -> Time: %lld ms\n", static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
}

CTransferWindow::~CTransferWindow()
{
    delete page;
    page = nullptr;
    delete main;
    main = nullptr;
    delete top;
    top = nullptr;
    maskRGB.Destroy();
}

void CTransferWindow::FillElement(CElement *element) const
{
    const int type = element->Type();
    const int index = element->Index();
    const bool exists = painter.IsValidTarget(type, index);
    element->SetHeading(exists ? QCoreApplication::translate("CSelectivePainter", "Maske %1 - %2").arg(type + 1).arg(index + 1)
                               : QCoreApplication::translate("CSelectivePainter", "Maske %1 - neu").arg(type + 1));
    int elementKind = 0;
    if (kind == 2)
        elementKind = 2;
    else if (kind == 1 && type == kTransferCompositeType)
        elementKind = 1;
    const bool openAllowed = directOpen && exists;

    const CSelectivePainter::SContent *content = painter.Content(type, index);
    const bool occupied = content && content->width > 0 && content->height > 0 &&
                          content->pixels.size() == size_t(content->width) * size_t(content->height) *
                                                        size_t(content->bits == 48 ? 3 : 1) &&
                          (content->bits == 48 || content->bits == 16);
    if (occupied && content->bits == 48) {
        element->SetContent(content->pixels.data(), nullptr, QSize(content->width, content->height), elementKind,
                            openAllowed);
        return;
    }
    if (occupied) {
        const QSize size(content->width, content->height);
        std::vector<uint16_t> grey(content->pixels.size() * 3);
        Helper::ConvertMono16ToRGB48(size, content->pixels.data(), grey.data());
        element->SetContent(grey.data(), nullptr, size, elementKind, openAllowed);
        return;
    }
    // An empty sub-mask shows the checkerboard of an empty image, in the incoming shape.
    Helper::CRGB48Buffer checkerboard;
    const QSize size = Helper::FitToAspectRatio(QSize(GUI::ScaledSize(320, 4), GUI::ScaledSize(240, 4)),
                                                pictureSize, 0);
    if (size.width() <= 0 || size.height() <= 0)
        return;
    checkerboard.Create(size, Helper::eCP_NO_CLEAR);
    checkerboard.SetCheckerboard();
    element->SetContent(checkerboard.HandleClearPolicy(), nullptr, size, elementKind, openAllowed);
}

void CTransferWindow::OnClose()
{
    TransferLog("SelectivePainterTransfer::CTransfer:OnClose() ");
    accept();
    maskToOpen = {-1, -1};
}

void CTransferWindow::OnPaste(int type, int index)
{
    TransferLog("SelectivePainterTransfer::CTransfer::OnPaste() ");
    Paste(0, type, index);
}

void CTransferWindow::OnPasteMax(int type, int index)
{
    TransferLog("SelectivePainterTransfer::CTransfer::OnPasteMax() ");
    Paste(1, type, index);
}

void CTransferWindow::OnPasteMin(int type, int index)
{
    TransferLog("SelectivePainterTransfer::CTransfer::OnPasteMin() ");
    Paste(2, type, index);
}

void CTransferWindow::OnPasteMaxSubMin(int type, int index)
{
    TransferLog("SelectivePainterTransfer::CTransfer::OnPasteMaxSubMin() ");
    Paste(3, type, index);
}

void CTransferWindow::OnOpenPainter(int type, int index)
{
    std::printf("SelectivePainterTransfer::CTransfer::OnOpenPainter() -> Type: %d   Idx: %d\n", type, index);
    std::fflush(stdout);
    accept();
    maskToOpen = painter.IsValidTarget(type, index) ? std::make_pair(type, index) : std::make_pair(-1, -1);
}

void CTransferWindow::Paste(int copyMode, int type, int index)
{
    if (!picture || pictureSize.width() <= 0 || pictureSize.height() <= 0 || type < 0 ||
        type >= CSelectivePainter::eMaskTypes || index < 0 || index > painter.SubMaskCount(type))
        return;
    const size_t pixels = size_t(pictureSize.width()) * size_t(pictureSize.height());
    CSelectivePainter::SContent result;
    result.width = pictureSize.width();
    result.height = pictureSize.height();
    if (kind == 1) {
        if (type != kTransferCompositeType)
            return;
        result.bits = 48;
        result.pixels.assign(picture, picture + pixels * 3);
    } else if (kind == 2) {
        result.bits = 16;
        const int engineMode = CSePa_MaskContainer::TranslateCopyMode(copyMode);
        const CSelectivePainter::SContent *current = painter.Content(type, index);
        const bool sameMask = current && current->bits == 16 && current->width == result.width &&
                              current->height == result.height && current->pixels.size() == pixels;
        if (sameMask) {
            result.pixels = current->pixels;
        } else if (current && !current->pixels.empty() && engineMode != 0) {
            // Only a mask of the incoming size can be combined with it; a copy replaces
            // whatever was there.
            std::printf("SelectivePainterTransfer::CTransfer::Paste() -> Mask size differs: %d x %d\n",
                        current->width, current->height);
            std::fflush(stdout);
            return;
        } else {
            result.pixels.assign(pixels, 0); // an empty mask selects nothing
        }
        const int32_t status = MP_MT_CalcSPGrey16PasteBoolean(engineMode, result.width, result.height, picture,
                                                              result.pixels.data());
        if (status != 0) {
            std::printf("SelectivePainterTransfer::CTransfer::Paste() -> Failed: %d\n", int(status));
            std::fflush(stdout);
            return;
        }
    } else {
        return;
    }
    painter.SetContent(type, index, std::move(result));
    main->Fill();
}

} // namespace SelectivePainterTransfer
