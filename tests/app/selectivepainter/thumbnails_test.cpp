// The selective painter's thumbnails offscreen: the icon a thumbnail makes for each of its
// modes (nothing, chessboard, an RGB48 image, a texture slot with its selection frame),
// and the texture thumbnail's overlay buttons as a user meets them: hover, the delay, the
// extra buttons, their signals and the inactive delete button of an empty slot.

#include "selectivepainter/thumbnails.h"

#include "../foundation/fake_main_window.h"

#include "core/engine_buffers.h"
#include "core/engine_state.h"
#include "foundation/GUI/style_tags.h"
#include "foundation/Helper/exceptions.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace thumbnails_test
{

// Far from the slots the structure overlays and the painter's own texture slots use.
constexpr int kTextureSlot = 1200;
constexpr int kEmptySlot = 1201;

// A slot of 8-bit RGB in one colour, drawn as colour (loader id 1).
void FillTexture(int slot, int width, int height, QRgb colour)
{
    MP_UI_AllocTexture(slot, width, height, 3, 1);
    uint8_t *pixels = MP_UI_GetTextureData(slot);
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < width * height; ++i) {
        pixels[i * 3] = uint8_t(qRed(colour));
        pixels[i * 3 + 1] = uint8_t(qGreen(colour));
        pixels[i * 3 + 2] = uint8_t(qBlue(colour));
    }
}

QImage IconImage(const QAbstractButton &button)
{
    const QList<QSize> sizes = button.icon().availableSizes();
    if (sizes.isEmpty())
        return QImage();
    return button.icon().pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb Opaque(QRgb colour)
{
    return 0xFF000000u | colour;
}

class SePaThumbnail : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }
    void SetUp() override
    {
        MP_UI_FreeTexture(kEmptySlot);
        FillTexture(kTextureSlot, 8, 8, qRgb(200, 40, 10));
    }
    void TearDown() override
    {
        MP_UI_FreeTexture(kTextureSlot);
        qm_test::StartEngineWithScreenWidth(1920);
    }

    // The style colours come from the main window's interface style.
    qm_test::FakeMainWindow m_MainWindow;
};

TEST_F(SePaThumbnail, ClearedThumbnailShowsNothingOrTheChessboard)
{
    for (bool chessboard : {false, true}) {
        SCOPED_TRACE(chessboard);
        CSePa_Thumbnail thumbnail(nullptr, chessboard);
        thumbnail.SetTexture(kTextureSlot);
        thumbnail.SetThumbnailSize(QSize(60, 50));
        thumbnail.Clear();
        EXPECT_EQ(thumbnail.TextureSlot(), -1);
        EXPECT_EQ(thumbnail.AppliedIconMode(),
                  chessboard ? CSePa_Thumbnail::eIM_CHESSBOARD : CSePa_Thumbnail::eIM_NONE);
        const QImage icon = IconImage(thumbnail);
        if (!chessboard) {
            EXPECT_TRUE(thumbnail.icon().isNull());
            continue;
        }
        ASSERT_EQ(icon.size(), QSize(50, 40));
        // Squares of 16 pixels (the smallest side), the top-left one in the ground colour.
        EXPECT_EQ(icon.pixel(0, 0), Opaque(0x585858));
        EXPECT_EQ(icon.pixel(20, 0), Opaque(0xA8A8A8));
        EXPECT_EQ(icon.pixel(0, 20), Opaque(0xA8A8A8));
        EXPECT_EQ(icon.pixel(20, 20), Opaque(0x585858));
    }
}

TEST_F(SePaThumbnail, SizeHasAFloorAndAnIconTenPixelsSmaller)
{
    const struct {
        QSize target, size, icon;
    } cases[] = {
        {QSize(60, 50), QSize(60, 50), QSize(50, 40)},
        {QSize(5, 100), QSize(20, 100), QSize(10, 90)},
        {QSize(0, 100), QSize(60, 50), QSize(50, 40)}, // ignored
        {QSize(80, -1), QSize(60, 50), QSize(50, 40)}, // ignored
    };
    CSePa_Thumbnail thumbnail;
    thumbnail.SetThumbnailSize(QSize(60, 50));
    for (const auto &c : cases) {
        thumbnail.SetThumbnailSize(QSize(60, 50));
        thumbnail.SetThumbnailSize(c.target);
        EXPECT_EQ(thumbnail.size(), c.size) << c.target.width() << "x" << c.target.height();
        EXPECT_EQ(thumbnail.iconSize(), c.icon);
    }
}

// The selection frame: rings counted from the icon's edge, on the left and the right.
TEST_F(SePaThumbnail, SelectedTextureIconIsFramedByScreenClass)
{
    const QRgb texture = Opaque(qRgb(200, 40, 10));
    const QRgb select = Opaque(GUI::ReplaceStyleTags(QStringLiteral("STYLE_SELECTCOLOR")).toUInt(nullptr, 16));
    const QRgb dark = Opaque(0x2E2E2E);
    const struct {
        int screenWidth;
        bool selected;
        std::vector<QRgb> rings; // ring 0 outward-most
    } cases[] = {
        {1920, false, {texture, texture, texture, texture}},
        {1920, true, {select, select, dark, texture, texture}},
        {3839, true, {select, select, dark, texture}},
        {3840, true, {select, select, select, select, dark, dark, texture, texture}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << (c.selected ? " selected" : ""));
        qm_test::StartEngineWithScreenWidth(c.screenWidth);
        FillTexture(kTextureSlot, 8, 8, qRgb(200, 40, 10));
        CSePa_Thumbnail thumbnail;
        thumbnail.SetThumbnailSize(QSize(50, 50));
        thumbnail.SetTexture(kTextureSlot, c.selected);
        EXPECT_EQ(thumbnail.AppliedIconMode(), CSePa_Thumbnail::eIM_TEXTURE);
        const QImage icon = IconImage(thumbnail);
        ASSERT_EQ(icon.size(), QSize(40, 40));
        for (int ring = 0; ring < int(c.rings.size()); ++ring) {
            EXPECT_EQ(icon.pixel(ring, 20), c.rings[size_t(ring)]) << "left ring " << ring;
            EXPECT_EQ(icon.pixel(39 - ring, 20), c.rings[size_t(ring)]) << "right ring " << ring;
            EXPECT_EQ(icon.pixel(20, ring), c.rings[size_t(ring)]) << "top ring " << ring;
        }
    }
}

TEST_F(SePaThumbnail, EmptySlotShowsThePlaceholderInsteadOfThePreviousTexture)
{
    CSePa_Thumbnail thumbnail;
    thumbnail.SetThumbnailSize(QSize(50, 50));
    thumbnail.SetTexture(kTextureSlot);
    ASSERT_EQ(IconImage(thumbnail).pixel(20, 20), Opaque(0xC8280A));
    thumbnail.SetTexture(kEmptySlot);
    EXPECT_EQ(thumbnail.TextureSlot(), kEmptySlot);
    // The grey squares of the placeholder, 16 pixels wide, the top-left one in the ground
    // colour: no red of the texture the thumbnail showed before.
    const QImage icon = IconImage(thumbnail);
    ASSERT_EQ(icon.size(), QSize(40, 40));
    EXPECT_EQ(icon.pixel(2, 2), Opaque(0x585858));
    EXPECT_EQ(icon.pixel(18, 2), Opaque(0xA8A8A8));
}

// The same slot number with a new texture behind it (a slot loaded again) renders anew.
TEST_F(SePaThumbnail, SameSlotWithNewTextureRendersAgain)
{
    CSePa_Thumbnail thumbnail;
    thumbnail.SetThumbnailSize(QSize(50, 50));
    thumbnail.SetTexture(kTextureSlot);
    FillTexture(kTextureSlot, 8, 8, qRgb(10, 90, 250));
    thumbnail.SetTexture(kTextureSlot);
    EXPECT_EQ(IconImage(thumbnail).pixel(20, 20), Opaque(qRgb(10, 90, 250)));
}

// A picture asked for while the icon has no room for it is drawn once the thumbnail gets
// its size, also when the button already had that size.
TEST_F(SePaThumbnail, PictureAskedForBeforeTheThumbnailHadRoomIsDrawnOnceItHasIt)
{
    std::vector<uint16_t> image(4 * 4 * 3, 30000);
    const struct {
        const char *name;
        std::function<void(CSePa_Thumbnail &)> set;
        int mode;
    } cases[] = {
        {"chessboard", [](CSePa_Thumbnail &t) { t.Clear(); }, CSePa_Thumbnail::eIM_CHESSBOARD},
        {"image", [&](CSePa_Thumbnail &t) { t.SetImage(image.data(), 4, 4); }, CSePa_Thumbnail::eIM_IMAGE},
        {"texture", [](CSePa_Thumbnail &t) { t.SetTexture(kTextureSlot); }, CSePa_Thumbnail::eIM_TEXTURE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CSePa_Thumbnail thumbnail(nullptr, true);
        thumbnail.SetThumbnailSize(QSize(50, 50));
        thumbnail.setIconSize(QSize(9, 40));
        c.set(thumbnail);
        EXPECT_TRUE(thumbnail.icon().isNull());
        EXPECT_NE(thumbnail.AppliedIconMode(), c.mode);

        thumbnail.SetThumbnailSize(QSize(50, 50));
        EXPECT_EQ(thumbnail.AppliedIconMode(), c.mode);
        const QImage drawn = thumbnail.icon().pixmap(thumbnail.iconSize()).toImage();
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn.width(), 40);
        EXPECT_NE(qAlpha(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), 0);
    }
}

TEST_F(SePaThumbnail, ImageIconKeepsTheAspectAndFollowsTheSize)
{
    // 4 x 2: the left half red, the right half blue.
    std::vector<uint16_t> image;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.insert(image.end(), {uint16_t(x < 2 ? 0xFFFF : 0), 0, uint16_t(x < 2 ? 0 : 0xFFFF)});
    CSePa_Thumbnail thumbnail;
    thumbnail.SetThumbnailSize(QSize(60, 50));
    thumbnail.SetImage(image.data(), 4, 2);
    EXPECT_EQ(thumbnail.AppliedIconMode(), CSePa_Thumbnail::eIM_IMAGE);
    QImage icon = IconImage(thumbnail);
    ASSERT_EQ(icon.size(), QSize(50, 25));
    EXPECT_EQ(icon.pixel(2, 12), Opaque(0xFF0000));
    EXPECT_EQ(icon.pixel(47, 12), Opaque(0x0000FF));

    thumbnail.SetThumbnailSize(QSize(110, 110));
    icon = IconImage(thumbnail);
    EXPECT_EQ(icon.size(), QSize(100, 50));

    thumbnail.SetImage(nullptr, 4, 2);
    EXPECT_EQ(thumbnail.AppliedIconMode(), CSePa_Thumbnail::eIM_NONE);
    EXPECT_TRUE(thumbnail.icon().isNull());
}

TEST_F(SePaThumbnail, ImageThatFitsWithoutPixelsRaises)
{
    std::vector<uint16_t> image(2000 * 3, 1000);
    CSePa_Thumbnail thumbnail;
    thumbnail.SetThumbnailSize(QSize(60, 50));
    EXPECT_THROW(thumbnail.SetImage(image.data(), 2000, 1), Helper::CExceptionInvalidParameter);
    EXPECT_NE(thumbnail.AppliedIconMode(), CSePa_Thumbnail::eIM_IMAGE);
}

// Any thumbnail going away releases the shared scratch buffers; the next icon makes them anew.
TEST_F(SePaThumbnail, DestroyingAThumbnailReleasesTheSharedScratch)
{
    CSePa_Thumbnail kept;
    kept.SetThumbnailSize(QSize(50, 50));
    testing::internal::CaptureStdout();
    {
        CSePa_Thumbnail other;
        other.SetThumbnailSize(QSize(50, 50));
        other.SetTexture(kTextureSlot);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("CGrowingBuffer::Destroy() -> Size: 6400"), std::string::npos) << log;

    testing::internal::CaptureStdout();
    kept.SetTexture(kTextureSlot);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(IconImage(kept).pixel(20, 20), Opaque(qRgb(200, 40, 10)));
}

// ---------------------------------------------------------------------------------------

class SePaTextureThumbnail : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    void SetUp() override
    {
        FillTexture(kTextureSlot, 8, 8, qRgb(200, 40, 10));
        MP_UI_SetDarkColor(0x123456);
        MP_UI_SetMainColor(0x654321);
        m_Thumbnail = std::make_unique<CSePa_TextureThumbnail>();
        // Icon 60 x 60: buttons of 20 pixels, open and close at (40, 10), load (10, 10),
        // save (10, 40), delete (40, 40).
        m_Thumbnail->SetThumbnailSize(QSize(70, 70));
        m_Thumbnail->SetTexture(kTextureSlot);
        m_Thumbnail->SetHasTexture(true);
        m_Thumbnail->move(200, 200);
        m_Thumbnail->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Thumbnail.get()));
    }
    void TearDown() override
    {
        m_Thumbnail.reset();
        MP_UI_FreeTexture(kTextureSlot);
    }

    const CSePa_ThumbnailButton *Button(int index) const { return m_Thumbnail->Button(index); }
    QPoint Centre(int index) const { return Button(index)->Rect().center(); }

    void MoveTo(const QPoint &position)
    {
        QCursor::setPos(m_Thumbnail->mapToGlobal(position));
        QTest::mouseMove(m_Thumbnail.get(), position);
    }
    void Leave()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_Thumbnail.get(), &leave);
    }
    void Click(const QPoint &position)
    {
        MoveTo(position);
        QTest::mousePress(m_Thumbnail.get(), Qt::LeftButton, {}, position);
        QTest::mouseRelease(m_Thumbnail.get(), Qt::LeftButton, {}, position);
    }
    bool WaitShown(int index) const
    {
        return QTest::qWaitFor([&] { return Button(index)->IsShown(); }, 3000);
    }
    // Opens the extra buttons as a user does: rest on the thumbnail, then click open.
    void OpenExtras()
    {
        // Two moves: a move to where the pointer already is reaches no widget.
        MoveTo(QPoint(31, 35));
        MoveTo(QPoint(30, 35));
        ASSERT_TRUE(WaitShown(CSePa_TextureThumbnail::eB_OPEN));
        Click(Centre(CSePa_TextureThumbnail::eB_OPEN));
        ASSERT_TRUE(Button(CSePa_TextureThumbnail::eB_LOAD)->IsShown());
        ASSERT_FALSE(Button(CSePa_TextureThumbnail::eB_OPEN)->IsShown());
    }

    std::unique_ptr<CSePa_TextureThumbnail> m_Thumbnail;
};

TEST_F(SePaTextureThumbnail, ButtonsSitInTheIconCornersSizedByIt)
{
    const struct {
        int screenWidth;
        QSize target;
        int side, inset;
    } cases[] = {
        {1920, QSize(70, 70), 20, 0},   // a third of 60
        {1920, QSize(40, 40), 10, 0},   // a third of 30 is the floor
        {1920, QSize(45, 80), 10, 0},   // 35 / 3 = 11, made even
        {1920, QSize(130, 100), 24, 2}, // 90 / 3 = 30, held at 24
        {3840, QSize(70, 70), 30, 5},   // 20 scaled for the large screen
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << " " << c.target.width() << "x" << c.target.height());
        qm_test::StartEngineWithScreenWidth(c.screenWidth);
        m_Thumbnail->SetThumbnailSize(c.target);
        m_Thumbnail->LayoutButtons();
        const int w = m_Thumbnail->iconSize().width();
        const int h = m_Thumbnail->iconSize().height();
        const QPoint corners[] = {
            {w - c.side, 10}, {w - c.side, 10}, {10, 10}, {10, h - c.side}, {w - c.side, h - c.side}};
        for (int i = 0; i < CSePa_TextureThumbnail::eB_COUNT; ++i) {
            EXPECT_EQ(Button(i)->Rect(), QRect(corners[i], QSize(c.side, c.side))) << "button " << i;
            EXPECT_EQ(Button(i)->IconRect(), Button(i)->Rect().adjusted(c.inset, c.inset, -c.inset, -c.inset));
        }
    }
    qm_test::StartEngineWithScreenWidth(1920);
}

TEST_F(SePaTextureThumbnail, RestingPointerShowsTheOpenButtonAfterItsDelay)
{
    using B = CSePa_TextureThumbnail;
    MoveTo(QPoint(31, 35));
    MoveTo(QPoint(30, 35));
    EXPECT_FALSE(Button(B::eB_OPEN)->IsShown());
    EXPECT_TRUE(Button(B::eB_OPEN)->IsWaiting());
    ASSERT_TRUE(WaitShown(B::eB_OPEN));
    EXPECT_FALSE(Button(B::eB_CLOSE)->IsShown());
    EXPECT_FALSE(Button(B::eB_LOAD)->IsShown());

    // Hover is strictly inside the square: its border line does not count.
    const QRect open = Button(B::eB_OPEN)->Rect();
    const struct {
        QPoint at;
        int state;
    } moves[] = {
        {open.topLeft(), CSePa_ThumbnailButton::eS_NORMAL},
        {QPoint(open.left(), open.center().y()), CSePa_ThumbnailButton::eS_NORMAL},
        {open.center(), CSePa_ThumbnailButton::eS_HOVER},
        {QPoint(open.right(), open.center().y()), CSePa_ThumbnailButton::eS_NORMAL},
        {open.topLeft() + QPoint(1, 1), CSePa_ThumbnailButton::eS_HOVER},
        {QPoint(5, 5), CSePa_ThumbnailButton::eS_NORMAL},
    };
    for (const auto &m : moves) {
        MoveTo(m.at);
        EXPECT_EQ(Button(B::eB_OPEN)->State(), m.state) << m.at.x() << "," << m.at.y();
    }

    // Leaving while the extras are closed hides the open button again.
    MoveTo(open.center());
    Leave();
    EXPECT_FALSE(Button(B::eB_OPEN)->IsShown());
    EXPECT_FALSE(Button(B::eB_OPEN)->IsWaiting());
    EXPECT_EQ(Button(B::eB_OPEN)->State(), CSePa_ThumbnailButton::eS_NORMAL);
}

TEST_F(SePaTextureThumbnail, EachOverlayButtonEmitsItsSignalAndNotAClick)
{
    using B = CSePa_TextureThumbnail;
    QSignalSpy clicked(m_Thumbnail.get(), &QAbstractButton::clicked);
    QSignalSpy load(m_Thumbnail.get(), &B::SigLoad);
    QSignalSpy save(m_Thumbnail.get(), &B::SigSave);
    QSignalSpy remove(m_Thumbnail.get(), &B::SigDelete);
    OpenExtras();
    EXPECT_EQ(clicked.count(), 0);

    const struct {
        int button;
        QSignalSpy *spy;
        const char *log;
    } cases[] = {
        {B::eB_LOAD, &load, "CSePa_TextureThumbnail::OnLoadPresssed()"},
        {B::eB_SAVE, &save, "CSePa_TextureThumbnail::OnSavePressed()"},
        {B::eB_DELETE, &remove, "CSePa_TextureThumbnail::OnDeletePresssed()"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        Click(Centre(c.button));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.spy->count(), 1) << c.log;
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
    EXPECT_EQ(load.count() + save.count() + remove.count(), 3);
    EXPECT_EQ(clicked.count(), 0);

    // Leaving keeps the open extras; the close button (after its delay) closes them.
    Leave();
    EXPECT_TRUE(Button(B::eB_LOAD)->IsShown());
    ASSERT_TRUE(WaitShown(B::eB_CLOSE));
    Click(Centre(B::eB_CLOSE));
    for (int i : {B::eB_CLOSE, B::eB_LOAD, B::eB_SAVE, B::eB_DELETE})
        EXPECT_FALSE(Button(i)->IsShown()) << i;
    EXPECT_TRUE(Button(B::eB_OPEN)->IsWaiting() || Button(B::eB_OPEN)->IsShown());

    // Away from the buttons the thumbnail is clicked itself.
    Click(QPoint(30, 35));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(load.count() + save.count() + remove.count(), 3);
}

// Only a press and a release both on the button count as its press.
TEST_F(SePaTextureThumbnail, PressAndReleaseMustBothBeOnTheButton)
{
    using B = CSePa_TextureThumbnail;
    OpenExtras();
    const QPoint on = Centre(B::eB_LOAD);
    const QPoint off(35, 35);
    const struct {
        QPoint press, release;
        int stateWhileDown, clicks;
    } cases[] = {
        {on, off, CSePa_ThumbnailButton::eS_PRESSED, 0}, // pressed button let go elsewhere
        {off, on, CSePa_ThumbnailButton::eS_HOVER, 1},   // the thumbnail's own click
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "press " << c.press.x() << "," << c.press.y());
        QSignalSpy clicked(m_Thumbnail.get(), &QAbstractButton::clicked);
        QSignalSpy load(m_Thumbnail.get(), &B::SigLoad);
        MoveTo(c.press);
        QTest::mousePress(m_Thumbnail.get(), Qt::LeftButton, {}, c.press);
        MoveTo(c.release);
        EXPECT_EQ(Button(B::eB_LOAD)->State(), c.stateWhileDown);
        QTest::mouseRelease(m_Thumbnail.get(), Qt::LeftButton, {}, c.release);
        EXPECT_EQ(load.count(), 0);
        EXPECT_EQ(clicked.count(), c.clicks);
        MoveTo(off);
        EXPECT_EQ(Button(B::eB_LOAD)->State(), CSePa_ThumbnailButton::eS_NORMAL);
    }
}

// What the selector does after a set changed: every button goes, the open one comes back
// with the next rest of the pointer.
TEST_F(SePaTextureThumbnail, ResetHidesEveryButtonAndClosesTheExtras)
{
    using B = CSePa_TextureThumbnail;
    OpenExtras();
    m_Thumbnail->ResetButtons();
    for (int i = 0; i < B::eB_COUNT; ++i) {
        EXPECT_FALSE(Button(i)->IsShown()) << i;
        EXPECT_FALSE(Button(i)->IsWaiting()) << i;
    }
    MoveTo(QPoint(31, 35));
    EXPECT_TRUE(WaitShown(B::eB_OPEN));
    EXPECT_FALSE(Button(B::eB_LOAD)->IsShown());
}

TEST_F(SePaTextureThumbnail, DeleteButtonOfAnEmptySlotIsNeitherPaintedNorUsable)
{
    using B = CSePa_TextureThumbnail;
    m_Thumbnail->SetHasTexture(false);
    QSignalSpy clicked(m_Thumbnail.get(), &QAbstractButton::clicked);
    QSignalSpy remove(m_Thumbnail.get(), &B::SigDelete);
    OpenExtras();
    EXPECT_FALSE(Button(B::eB_DELETE)->IsEnabled());
    EXPECT_TRUE(Button(B::eB_SAVE)->IsEnabled());

    const QImage shot = m_Thumbnail->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint save = Button(B::eB_SAVE)->Rect().topLeft();
    const QPoint del = Button(B::eB_DELETE)->Rect().topLeft();
    // A shown button in its normal state: the dark fill in a raised frame.
    EXPECT_EQ(shot.pixel(save + QPoint(2, 2)), Opaque(0x123456));
    EXPECT_EQ(shot.pixel(save + QPoint(5, 0)), Opaque(0x808080));
    EXPECT_EQ(shot.pixel(save + QPoint(5, 19)), Opaque(0x404040));
    EXPECT_NE(shot.pixel(del + QPoint(2, 2)), Opaque(0x123456));

    Click(Centre(B::eB_DELETE));
    EXPECT_EQ(remove.count(), 0);
    EXPECT_EQ(clicked.count(), 1); // the click reaches the thumbnail
}

} // namespace thumbnails_test
