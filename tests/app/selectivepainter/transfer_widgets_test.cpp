// The transfer window offscreen: a user pastes an incoming mask into a sub-mask with each
// of the four buttons, pastes an image into a composite image and opens the painter there;
// the buttons each element offers; the rows of elements; an element's pictures, its hover
// page and a refused picture.

#include "selectivepainter/transfer_widgets.h"

#include "../foundation/fake_main_window.h"
#include "../foundation/modal_helpers.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <map>
#include <set>
#include <vector>

namespace transfer_widgets_test {

using SelectivePainterTransfer::CElement;
using SelectivePainterTransfer::CTransfer;
using SelectivePainterTransfer::CTransferWindow;

CSelectivePainter::SContent Mono(int width, int height, std::vector<uint16_t> values)
{
    CSelectivePainter::SContent content;
    content.pixels = std::move(values);
    content.width = width;
    content.height = height;
    content.bits = 16;
    return content;
}

// The element (type, index) among the rows the window shows now: a paste that adds a
// sub-mask builds the rows anew and the old ones go later.
CElement *ShownElement(QWidget *window, int type, int index)
{
    QWidget *rows = window->findChild<QScrollArea *>(QStringLiteral("transferMain"))->widget();
    return rows->findChild<CElement *>(QStringLiteral("transferElement_%1_%2").arg(type).arg(index));
}

void Press(QWidget *window, int type, int index, const char *button)
{
    CElement *element = ShownElement(window, type, index);
    ASSERT_NE(element, nullptr);
    auto *pushButton = element->findChild<QPushButton *>(QLatin1String(button));
    ASSERT_NE(pushButton, nullptr);
    ASSERT_TRUE(pushButton->isVisible()) << button;
    QTest::mouseClick(pushButton, Qt::LeftButton);
}

void Close(QWidget *window)
{
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("transferClose")), Qt::LeftButton);
}

class TransferWindow : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }
    void SetUp() override { testing::internal::CaptureStdout(); }
    void TearDown() override { m_Log = testing::internal::GetCapturedStdout(); }

    // Runs the window as the dock does, with the user's actions inside it.
    std::pair<int, int> Run(int kind, const uint16_t *buffer, int width, int height, bool directOpen,
                            std::function<void(QWidget *)> actions)
    {
        auto action = qm_test::WhenModalShows(std::move(actions));
        return CTransfer::Show(m_Painter, kind, buffer, width, height, CSelectivePainter::eAllMaskTypes, directOpen,
                               nullptr);
    }

    CSelectivePainter m_Painter;
    std::string m_Log;
};

TEST_F(TransferWindow, PastedMaskIsCopiedOrCombinedIntoTheSubMask)
{
    const std::vector<uint16_t> incoming = {500, 2000, 30000, 0};
    const std::vector<uint16_t> held = {0, 1000, 40000, 65535};
    const struct {
        int index; // 1 is the new sub-mask
        const char *button;
        std::vector<uint16_t> expected;
    } cases[] = {
        {0, "transferPaste", incoming},
        {0, "transferPasteMax", {500, 2000, 40000, 65535}},
        {0, "transferPasteMin", {0, 1000, 30000, 0}},
        {0, "transferPasteMaxSubMin", {500, 1000, 10000, 65535}},
        {1, "transferPasteMin", {0, 0, 0, 0}}, // a new mask selects nothing
        {1, "transferPasteMax", incoming},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " into " << c.index);
        m_Painter.Clear();
        m_Painter.SetContent(0, 0, Mono(2, 2, held));
        const auto target = Run(2, incoming.data(), 2, 2, true, [&](QWidget *window) {
            Press(window, 0, c.index, c.button);
            Close(window);
        });
        EXPECT_EQ(target, std::make_pair(-1, -1)) << "closed without a mask to open";
        ASSERT_EQ(m_Painter.SubMaskCount(0), c.index + 1);
        const CSelectivePainter::SContent *content = m_Painter.Content(0, c.index);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->bits, 16);
        EXPECT_EQ(content->width, 2);
        EXPECT_EQ(content->height, 2);
        EXPECT_EQ(content->pixels, c.expected);
        if (c.index == 1) {
            EXPECT_EQ(m_Painter.Content(0, 0)->pixels, held);
        }
    }
}

TEST_F(TransferWindow, MaskOfAnotherSizeIsReplacedByACopyButNotCombined)
{
    const std::vector<uint16_t> incoming = {500, 2000, 30000, 0};
    const std::vector<uint16_t> other = {7, 7, 7};
    const struct {
        const char *button;
        std::vector<uint16_t> expected;
    } cases[] = {{"transferPaste", incoming}, {"transferPasteMax", other}, {"transferPasteMaxSubMin", other}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        m_Painter.Clear();
        m_Painter.SetContent(0, 0, Mono(3, 1, other));
        Run(2, incoming.data(), 2, 2, false, [&](QWidget *window) {
            Press(window, 0, 0, c.button);
            Close(window);
        });
        EXPECT_EQ(m_Painter.Content(0, 0)->pixels, c.expected);
    }
}

TEST_F(TransferWindow, ImageIsPastedIntoACompositeImageAndThePainterOpensThere)
{
    const std::vector<uint16_t> image = {65535, 0, 0, 0, 65535, 0, 0, 0, 65535, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto target = Run(1, image.data(), 3, 2, true, [&](QWidget *window) {
        Press(window, 1, 0, "transferPaste");
        Press(window, 1, 0, "transferOpen");
    });
    EXPECT_EQ(target, std::make_pair(1, 0));
    const CSelectivePainter::SContent *content = m_Painter.Content(1, 0);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->bits, 48);
    EXPECT_EQ(content->width, 3);
    EXPECT_EQ(content->height, 2);
    EXPECT_EQ(content->pixels, image);
}

TEST_F(TransferWindow, OpenReturnsAnExistingMaskOnly)
{
    const std::vector<uint16_t> mask(6, 1000);
    m_Painter.SetContent(2, 1, Mono(3, 2, mask)); // type 3 now has two sub-masks
    EXPECT_EQ(Run(2, mask.data(), 3, 2, true, [](QWidget *window) { Press(window, 2, 1, "transferOpen"); }),
              std::make_pair(2, 1));
    EXPECT_EQ(Run(2, mask.data(), 3, 2, true, [](QWidget *window) { Press(window, 0, 0, "transferOpen"); }),
              std::make_pair(0, 0));
    // Escape leaves without a mask.
    EXPECT_EQ(Run(2, mask.data(), 3, 2, true, [](QWidget *window) { QTest::keyClick(window, Qt::Key_Escape); }),
              std::make_pair(-1, -1));
}

TEST_F(TransferWindow, ElementsOfferTheButtonsOfTheTransfer)
{
    const std::vector<uint16_t> picture(6 * 3, 30000);
    const char *const all[] = {"transferPaste", "transferPasteMax", "transferPasteMin", "transferPasteMaxSubMin",
                               "transferOpen"};
    const struct {
        int kind;
        bool directOpen;
        int type;
        int index;
        std::set<std::string> shown;
    } cases[] = {
        {2, true, 0, 0, {"transferPaste", "transferPasteMax", "transferPasteMin", "transferPasteMaxSubMin", "transferOpen"}},
        {2, false, 0, 0, {"transferPaste", "transferPasteMax", "transferPasteMin", "transferPasteMaxSubMin"}},
        {2, true, 0, 1, {"transferPaste", "transferPasteMax", "transferPasteMin", "transferPasteMaxSubMin"}}, // new
        {1, true, 1, 0, {"transferPaste", "transferOpen"}},
        {1, true, 1, 1, {"transferPaste"}},
        {1, true, 0, 0, {}}, // images go to composite images only
        {1, true, -1, -1, {}}, // the incoming picture
        {2, true, -1, -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " open " << c.directOpen << " element " << c.type
                                        << "/" << c.index);
        std::set<std::string> shown;
        bool found = false;
        Run(c.kind, picture.data(), 3, 2, c.directOpen, [&](QWidget *window) {
            CElement *element = c.type < 0 ? window->findChild<CElement *>(QStringLiteral("transferElement_-1_-1"))
                                           : ShownElement(window, c.type, c.index);
            found = element != nullptr;
            if (element)
                for (const char *name : all)
                    if (element->findChild<QPushButton *>(QLatin1String(name))->isVisible())
                        shown.insert(name);
            Close(window);
        });
        ASSERT_TRUE(found);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(TransferWindow, EmptyBufferShowsNothing)
{
    const std::vector<uint16_t> picture(6 * 3, 30000);
    const struct {
        const uint16_t *buffer;
        int width;
        int height;
        int kind;
    } cases[] = {{nullptr, 3, 2, 2}, {picture.data(), 0, 2, 2}, {picture.data(), 3, -1, 1}, {picture.data(), 3, 2, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " kind " << c.kind);
        bool shown = false;
        const auto target = Run(c.kind, c.buffer, c.width, c.height, true, [&](QWidget *window) {
            shown = true;
            Close(window);
        });
        EXPECT_FALSE(shown);
        EXPECT_EQ(target, std::make_pair(-1, -1));
    }
}

TEST_F(TransferWindow, ElementsStandFourToARowLeftAligned)
{
    for (int j = 0; j < 8; ++j)
        m_Painter.SetContent(0, j, Mono(1, 1, {uint16_t(j * 1000)}));
    const std::vector<uint16_t> mask = {65535};
    CTransferWindow window(m_Painter, 2, mask.data(), QSize(1, 1), CSelectivePainter::eAllMaskTypes, true, nullptr);
    window.resize(1800, 900);
    window.show();
    QCoreApplication::processEvents();
    QWidget *rows = window.findChild<QScrollArea *>(QStringLiteral("transferMain"))->widget();
    std::map<int, std::vector<int>> columnsByRow; // the elements' left edges by their top
    for (int j = 0; j < 9; ++j) {
        CElement *element = ShownElement(&window, 0, j);
        ASSERT_NE(element, nullptr) << j;
        const QPoint at = element->mapTo(rows, QPoint(0, 0));
        columnsByRow[at.y()].push_back(at.x());
    }
    EXPECT_EQ(ShownElement(&window, 0, 9), nullptr);
    ASSERT_EQ(columnsByRow.size(), 3u);
    std::vector<std::vector<int>> columns;
    for (const auto &row : columnsByRow)
        columns.push_back(row.second);
    EXPECT_EQ(columns[0].size(), 4u);
    EXPECT_EQ(columns[1], columns[0]);
    ASSERT_EQ(columns[2].size(), 1u);
    EXPECT_EQ(columns[2][0], columns[0][0]);
}

class TransferElement : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    static std::vector<uint16_t> Plain(int width, int height, uint16_t r, uint16_t g, uint16_t b)
    {
        std::vector<uint16_t> picture;
        for (int i = 0; i < width * height; ++i)
            picture.insert(picture.end(), {r, g, b});
        return picture;
    }
};

TEST_F(TransferElement, PictureIsFittedAndCentredOnADarkGround)
{
    CElement element(nullptr, 0, 0, true, true);
    const std::vector<uint16_t> red = Plain(40, 10, 65535, 0, 0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(element.SetContent(red.data(), nullptr, QSize(40, 10), 2, false));
    element.show();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(element.PictureSize(), QSize(320, 80));
    const QImage page = element.findChild<QWidget *>(QStringLiteral("transferPage0"))->grab().toImage();
    ASSERT_EQ(page.size(), QSize(320, 240));
    const struct {
        QPoint at;
        QRgb expected;
    } cases[] = {{{160, 79}, qRgb(0, 0, 0)},   {{160, 80}, qRgb(255, 0, 0)},  {{0, 120}, qRgb(255, 0, 0)},
                 {{319, 159}, qRgb(255, 0, 0)}, {{160, 160}, qRgb(0, 0, 0)}, {{5, 230}, qRgb(0, 0, 0)}};
    for (const auto &c : cases)
        EXPECT_EQ(page.pixel(c.at) & 0xFFFFFF, c.expected & 0xFFFFFF) << c.at.x() << "," << c.at.y();
}

TEST_F(TransferElement, RefusedPictureKeepsThePagesAndButtons)
{
    CElement element(nullptr, 0, 0, true, true);
    const std::vector<uint16_t> grey = Plain(4, 3, 30000, 30000, 30000);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(element.SetContent(grey.data(), nullptr, QSize(4, 3), 2, true));
    element.show();
    const QImage before = element.grab().toImage();
    // A strip so thin that it fits the page in less than one row.
    const std::vector<uint16_t> strip = Plain(2000, 1, 30000, 30000, 30000);
    const struct {
        const uint16_t *first;
        QSize size;
    } refused[] = {{nullptr, QSize(4, 3)}, {grey.data(), QSize(0, 3)}, {grey.data(), QSize(4, -3)},
                   {strip.data(), QSize(2000, 1)}};
    for (const auto &c : refused)
        EXPECT_FALSE(element.SetContent(c.first, grey.data(), c.size, 1, false));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(element.Kind(), 2);
    EXPECT_EQ(element.PictureSize(), QSize(320, 240));
    EXPECT_TRUE(element.findChild<QPushButton *>(QStringLiteral("transferPasteMax"))->isVisible());
    EXPECT_TRUE(element.findChild<QPushButton *>(QStringLiteral("transferOpen"))->isVisible());
    EXPECT_EQ(element.grab().toImage(), before);
}

TEST_F(TransferElement, HoverShowsTheSecondPictureWhereThereIsOne)
{
    const std::vector<uint16_t> first = Plain(4, 3, 65535, 0, 0);
    const std::vector<uint16_t> second = Plain(4, 3, 0, 0, 65535);
    const struct {
        const uint16_t *second;
        int hovered;     // the page shown while the pointer is over the pictures
        bool available;
    } cases[] = {{second.data(), 1, true}, {nullptr, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.available);
        CElement element(nullptr, 0, 0, true, true);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(element.SetContent(first.data(), c.second, QSize(4, 3), 2, false));
        element.show();
        auto *stack = element.findChild<QStackedWidget *>(QStringLiteral("transferStack"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(stack, &enter);
        const int hovered = stack->currentIndex();
        const QRgb hoveredPixel = stack->grab().toImage().pixel(160, 120);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(stack, &leave);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(hovered, c.hovered);
        EXPECT_EQ(hoveredPixel & 0xFFFFFF, c.available ? 0x0000FFu : 0xFF0000u);
        EXPECT_EQ(stack->currentIndex(), 0);
        EXPECT_EQ(log.find("SelectivePainterTransfer::CElement::ShowImage() -> Image 1 not available.") !=
                      std::string::npos,
                  !c.available)
            << log;
    }
}

} // namespace transfer_widgets_test
