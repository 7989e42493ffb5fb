#pragma once
// The widgets of the transfer window, which takes an image or a mask produced elsewhere
// (the engine's transfer buffer) and puts it into one of the selective painter's masks
// or composite images, or opens the painter at a chosen mask.
//
// Every mask is shown by an element: its picture (page 0, and an optional second picture
// shown while the pointer hovers it) with a column of buttons to paste the incoming
// picture, to combine an incoming mask with the mask (maximum, minimum, difference) and
// to open the painter there. The top bar shows the incoming picture, the scroll area one
// element per mask, four to a row, and the bottom bar the close button.
//
// Pictures handed to the elements are 16-bit RGB, three values per pixel, rows packed.

#include "selectivepainter/selective_painter.h"

#include "foundation/GUI/section_frames.h"
#include "foundation/Helper/image_buffers.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QStackedWidget>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class QLayout;
class QVBoxLayout;

namespace GUI
{
class CPushButton;
}

namespace SelectivePainterTransfer
{

class CTransferWindow;

// One page of an element: the picture centred on a dark ground.
class CElementImage : public QLabel
{
    Q_OBJECT
public:
    explicit CElementImage(QWidget *parent = nullptr);

    QSize pictureSize = QSize(-1, -1);
    bool hasImage = false;
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class CElement : public QWidget
{
    Q_OBJECT
public:
    // Hovering it shows the element's second page, leaving it the first.
    class CNestedStackedWidget : public QStackedWidget
    {
    public:
        explicit CNestedStackedWidget(CElement *owner);

    protected:
        void enterEvent(QEnterEvent *event) override;
        void leaveEvent(QEvent *event) override;

    private:
        CElement *element;
    };

    // type and index -1 for the top bar's element. The object name is
    // "transferElement_<type>_<index>".
    CElement(QWidget *parent, int type, int index, bool withHeading, bool listed);
    ~CElement() override;

    // kind 0 offers nothing (no buttons), 1 an image, 2 a mask. second may be null. False
    // (nothing changed) for a missing first picture or a size that is not positive.
    bool SetContent(const uint16_t *first, const uint16_t *second, const QSize &size, int kind, bool openAllowed);
    void UpdateButtons();
    void SetHeading(const QString &text);
    void ShowImage(int page);

    int Type() const { return type; }
    int Index() const { return index; }
    int Kind() const { return kind; }
    QSize PictureSize() const { return pictureSize; }

signals:
    void SigPaste(int type, int index);
    void SigPasteMax(int type, int index);
    void SigPasteMin(int type, int index);
    void SigPasteMaxSubMin(int type, int index);
    void SigOpenPainter(int type, int index);

public slots:
    void OnPaste();
    void OnPasteMax();
    void OnPasteMin();
    void OnPasteMaxSubMin();
    void OnOpenPainter();

protected:
    void showEvent(QShowEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool ShowPicture(CElementImage *page, const uint16_t *picture, const QSize &size);

    int type;
    int index;
    bool listed;
    bool openAllowed = false;
    int kind = 0;
    std::array<CElementImage *, 2> pages{};
    CNestedStackedWidget *stack = nullptr;
    QWidget *buttonColumn = nullptr;
    GUI::CPushButton *pasteButton = nullptr;
    GUI::CPushButton *pasteMaxButton = nullptr;
    GUI::CPushButton *pasteMinButton = nullptr;
    GUI::CPushButton *pasteMaxSubMinButton = nullptr;
    GUI::CPushButton *openButton = nullptr;
    Helper::CRGB48Buffer scaled;
    Helper::CARGB32Buffer display;
    QLabel *heading = nullptr;
    QSize pictureSize = QSize(-1, -1);
};

// The top bar: the incoming picture without buttons.
class CTopControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CTopControls(CTransferWindow *dialog);
    ~CTopControls() override;

    bool SetCurrent(const uint16_t *picture, const QSize &size);
    CElement *Element() const { return element; }

private:
    CTransferWindow *dialog;
    CElement *element;
};

// One element per sub-mask of every offered mask type, four to a row, and one more for
// a new sub-mask of the type.
class CMainControls : public GUI::CScrollArea
{
    Q_OBJECT
public:
    static constexpr int eMaxElements = 32;

    explicit CMainControls(CTransferWindow *dialog);

    // Builds the rows anew when the number of sub-masks changed, then shows every
    // sub-mask's picture.
    void Fill();
    void AddTypeRows(QVBoxLayout *layout, int type, int count);
    CElement *Element(int type, int index) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Build();

    CTransferWindow *dialog;
    std::array<std::array<CElement *, eMaxElements>, CSelectivePainter::eMaskTypes> elements{};
    std::array<QWidget *, CSelectivePainter::eMaskTypes> separators{};
    std::array<int, CSelectivePainter::eMaskTypes> counts{};
};

// The bottom bar with the close button ("transferClose").
class CPageControls : public GUI::CGlobalSectionFrame
{
    Q_OBJECT
public:
    explicit CPageControls(CTransferWindow *dialog);
};

// The transfer window over the stand-in painter's masks. The incoming picture is not
// copied: it must outlive the window.
class CTransferWindow : public QDialog
{
    Q_OBJECT
public:
    // kind 1 an image (RGB48), 2 a mask (mono16), of size pixels; directOpen offers
    // to open the painter at an existing mask.
    CTransferWindow(CSelectivePainter &painter, int kind, const uint16_t *picture, const QSize &size, int maskTypes,
                    bool directOpen, QWidget *parent);
    ~CTransferWindow() override;

    int Kind() const { return kind; }
    int MaskTypes() const { return maskTypes; }
    // The mask to open after an accept, (-1, -1) for none.
    std::pair<int, int> MaskToOpen() const { return maskToOpen; }
    CSelectivePainter &Painter() const { return painter; }
    // What an element of the mask (type, index) shows and offers.
    void FillElement(CElement *element) const;

public slots:
    void OnClose();
    void OnPaste(int type, int index);
    void OnPasteMax(int type, int index);
    void OnPasteMin(int type, int index);
    void OnPasteMaxSubMin(int type, int index);
    void OnOpenPainter(int type, int index);

private:
    void Paste(int copyMode, int type, int index);

    CSelectivePainter &painter;
    int kind;
    const uint16_t *picture;
    QSize pictureSize;
    int maskTypes;
    bool directOpen;
    CTopControls *top = nullptr;
    CMainControls *main = nullptr;
    CPageControls *page = nullptr;
    std::pair<int, int> maskToOpen{-1, -1};
    // The incoming mask as three channels, for showing it.
    Helper::CGrowingBuffer<quint16> maskRGB;
};

} // namespace SelectivePainterTransfer
