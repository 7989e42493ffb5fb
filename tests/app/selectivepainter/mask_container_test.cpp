// The mask container: the start refused without masks, the reset of its display and
// state, the undo and redo lists holding buffers, the overlay preview drawn tinted in the
// mask display's colour and cleared once, the copy modes, and the masks kept aligned
// through creation and the geometric tasks.

#include "selectivepainter/mask_container.h"

#include "selectivepainter/side_panels.h"

#include "../foundation/fake_main_window.h"

#include "masks/mask_editing.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace mask_container_test
{

using Desc = CSePa_MaskDescription;

std::vector<quint16> MaskPixels(TSePa_MaskBuffer &mask)
{
    const quint16 *data = mask.HandleClearPolicy();
    return data ? std::vector<quint16>(data, data + mask.Width() * mask.Height()) : std::vector<quint16>();
}

void SetMaskPixels(TSePa_MaskBuffer &mask, const std::vector<quint16> &values)
{
    quint16 *data = mask.HandleClearPolicy();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(values.size(), size_t(mask.Width() * mask.Height()));
    std::copy(values.begin(), values.end(), data);
}

std::vector<QRgb> ImagePixels(const QImage &image)
{
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y));
    return pixels;
}

class MaskContainer : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    // Runs an action and returns what it printed; an exception passes on once the
    // capture has ended.
    template <typename F> static std::string Printed(F &&action)
    {
        testing::internal::CaptureStdout();
        try {
            action();
        } catch (...) {
            testing::internal::GetCapturedStdout();
            throw;
        }
        return testing::internal::GetCapturedStdout();
    }

    // A container with masks of the size, started.
    void Start(QSize size)
    {
        Printed([&] {
            m_Container.tCreateMasks(size);
            m_Container.Init();
        });
    }

    CSePa_MaskContainer m_Container;
};

TEST_F(MaskContainer, StartIsRefusedUntilTheMasksExist)
{
    EXPECT_THROW(Printed([&] { m_Container.Init(); }), CSePa_ExceptionMasksNotAvailable);
    EXPECT_FALSE(m_Container.IsInitialized());
    EXPECT_EQ(m_Container.GetMaskImageBuffer().ElementCount(), 0u);

    Start(QSize(3, 2));
    EXPECT_TRUE(m_Container.IsInitialized());
    for (Helper::CARGB32Buffer *buffer : {&m_Container.GetMaskImageBuffer(), &m_Container.GetOverlayImageBuffer()}) {
        EXPECT_EQ(buffer->Size(), QSize(3, 2));
        const quint32 *data = buffer->HandleClearPolicy();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::vector<quint32>(data, data + 6), std::vector<quint32>(6, 0u));
    }

    // The mask image is a view on its buffer, not a copy.
    EXPECT_TRUE(m_Container.GetMaskImage().isNull());
    m_Container.UpdateMaskImage();
    const QImage &image = m_Container.GetMaskImage();
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.bytesPerLine(), 12);
    EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar *>(m_Container.GetMaskImageBuffer().HandleClearPolicy()));

    // Masks destroyed again: the next start is refused and leaves nothing shown.
    Printed([&] { m_Container.Destroy(); });
    EXPECT_THROW(Printed([&] { m_Container.Init(); }), CSePa_ExceptionMasksNotAvailable);
    EXPECT_FALSE(m_Container.IsInitialized());
    EXPECT_TRUE(m_Container.GetMaskImage().isNull());
    EXPECT_EQ(m_Container.GetMaskImageBuffer().ElementCount(), 0u);
}

TEST_F(MaskContainer, TheStartForgetsTheSelectionAndTheUndoAndRedoEntries)
{
    Start(QSize(2, 2));
    const Desc standard(Desc::eStandard, 4);
    const Desc texture(Desc::eTexture, 203);
    ASSERT_TRUE(m_Container.SetSelectedMask(texture));
    m_Container.StoreUndo(m_Container.GetMaskShared(standard), standard);
    m_Container.StoreRedo(m_Container.GetMaskShared(texture), texture);
    ASSERT_TRUE(m_Container.IsInUndoRedo(m_Container.GetMask(standard)));

    Start(QSize(2, 2));
    EXPECT_EQ(m_Container.GetSelectedMask(), Desc());
    EXPECT_EQ(m_Container.GetSelectedMaskBuffer(), nullptr);
    EXPECT_EQ(m_Container.GetUndoMask(), Desc());
    EXPECT_EQ(m_Container.GetRedoMask(), Desc());
    EXPECT_FALSE(m_Container.IsOverlayImageValid());
    EXPECT_FALSE(m_Container.IsMaskImageValid());
    for (int type = 0; type < Desc::eTypeCount; ++type)
        for (unsigned position = 0; position < Desc::sGetNumSubTypes(unsigned(type)); ++position)
            EXPECT_FALSE(m_Container.IsInUndoRedo(m_Container.GetMaskAt(type, int(position))))
                << type << " / " << position;
}

TEST_F(MaskContainer, BuffersInTheUndoOrRedoListAreHeld)
{
    Start(QSize(2, 2));
    const Desc selected(Desc::eColorize, 502);
    ASSERT_TRUE(m_Container.SetSelectedMask(selected));
    TSePa_MaskBuffer *selectedBuffer = m_Container.GetSelectedMaskBuffer();
    ASSERT_EQ(selectedBuffer, m_Container.GetMaskAt(Desc::eColorize, 2));
    EXPECT_FALSE(m_Container.IsInUndoRedo(selectedBuffer));
    EXPECT_FALSE(m_Container.IsInUndoRedo(nullptr));

    m_Container.StoreRedo(m_Container.GetMaskShared(selected), selected);
    EXPECT_TRUE(m_Container.IsInUndoRedo(selectedBuffer));
    EXPECT_EQ(m_Container.GetRedoMask(), selected);
    EXPECT_FALSE(m_Container.IsInUndoRedo(m_Container.GetMaskAt(Desc::eColorize, 1)));

    // The undo list keeps the four latest entries: the first of five is let go.
    std::vector<TSePa_MaskBuffer *> stored;
    for (int key : {0, 1, 2, 3, 4}) {
        const Desc standard(Desc::eStandard, key);
        m_Container.StoreUndo(m_Container.GetMaskShared(standard), standard);
        stored.push_back(m_Container.GetMask(standard));
    }
    EXPECT_EQ(m_Container.UndoCount(), 4);
    EXPECT_FALSE(m_Container.IsInUndoRedo(stored[0]));
    for (size_t i = 1; i < stored.size(); ++i)
        EXPECT_TRUE(m_Container.IsInUndoRedo(stored[i])) << i;
    EXPECT_EQ(m_Container.GetUndoMask(), Desc(Desc::eStandard, 4));
}

TEST_F(MaskContainer, ThePreviewIsDrawnTintedInTheDisplaysColour)
{
    CSePa_MaskDisplayControls display(nullptr);
    m_Container.SetMaskColorSource(&display);
    Printed([&] {
        QTest::mouseClick(display.findChild<QPushButton *>(QStringLiteral("SePa_MaskColorButton1")), Qt::LeftButton);
    });
    ASSERT_EQ(display.GetMaskColor(), QColor(255, 32, 32));

    Start(QSize(3, 2));
    TSePa_MaskBuffer &overlay = m_Container.GetOverlayMask();
    const std::vector<quint16> values = {0, 255, 256, 0x8000, 0xC0FF, 65535};
    SetMaskPixels(overlay, values);
    EXPECT_FALSE(m_Container.MarkOverlayMask());
    EXPECT_TRUE(overlay.GetParam()->bOccupied);
    ASSERT_TRUE(m_Container.IsOverlayImageValid());

    // Alpha is the value's high byte; each channel that byte times the component / 256.
    std::vector<QRgb> expected;
    for (quint16 value : values) {
        const int level = value >> 8;
        expected.push_back(qRgba(level * 255 / 256, level * 32 / 256, level * 32 / 256, level));
    }
    const QImage &image = m_Container.GetOverlayImage();
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(ImagePixels(image), expected);
    EXPECT_EQ(image.constBits(),
              reinterpret_cast<const uchar *>(m_Container.GetOverlayImageBuffer().HandleClearPolicy()));

    // Without a colour source the preview is white.
    m_Container.SetMaskColorSource(std::function<QColor()>());
    m_Container.UpdateOverlayImage();
    EXPECT_EQ(m_Container.GetOverlayImage().pixel(2, 1), qRgba(254, 254, 254, 255));
}

TEST_F(MaskContainer, AnOverlayWithoutDataIsNeitherDrawnNorMarked)
{
    // Masks never created: nothing to draw, nothing marked.
    EXPECT_EQ(&m_Container.UpdateOverlayImage(), &m_Container.GetOverlayMask());
    EXPECT_FALSE(m_Container.IsOverlayImageValid());
    EXPECT_FALSE(m_Container.MarkOverlayMask());
    EXPECT_FALSE(m_Container.GetOverlayMask().GetParam()->bOccupied);
    EXPECT_TRUE(m_Container.GetOverlayImage().isNull());

    // Masks created but the painter not started: no display buffer to draw into.
    Printed([&] { m_Container.tCreateMasks(QSize(2, 2)); });
    m_Container.UpdateOverlayImage();
    EXPECT_FALSE(m_Container.IsOverlayImageValid());
    EXPECT_TRUE(m_Container.GetOverlayImage().isNull());
}

TEST_F(MaskContainer, ClearingEndsAnOccupiedPreviewOnce)
{
    Start(QSize(2, 1));
    TSePa_MaskBuffer &overlay = m_Container.GetOverlayMask();
    SetMaskPixels(overlay, {0x4000, 0xFF00});
    m_Container.MarkOverlayMask();
    const std::vector<QRgb> shown = ImagePixels(m_Container.GetOverlayImage());

    // Holding data but not occupied: the pixels stay, the picture is not redrawn.
    overlay.GetParam()->bOccupied = false;
    SetMaskPixels(overlay, {0x1000, 0x2000});
    EXPECT_EQ(Printed([&] { m_Container.ClearOverlayMask(); }), "");
    EXPECT_EQ(MaskPixels(overlay), (std::vector<quint16>{0x1000, 0x2000}));
    EXPECT_EQ(ImagePixels(m_Container.GetOverlayImage()), shown);
    EXPECT_TRUE(m_Container.IsOverlayImageValid());

    // Occupied: emptied, redrawn transparent and no longer valid; a second clear is silent.
    overlay.GetParam()->bOccupied = true;
    EXPECT_EQ(Printed([&] { m_Container.ClearOverlayMask(); }), "CSePa_MaskContainer::ClearOverlayMask() -> Done.\n");
    EXPECT_FALSE(overlay.GetParam()->bOccupied);
    EXPECT_EQ(MaskPixels(overlay), (std::vector<quint16>{0, 0}));
    EXPECT_EQ(ImagePixels(m_Container.GetOverlayImage()), (std::vector<QRgb>{0u, 0u}));
    EXPECT_FALSE(m_Container.IsOverlayImageValid());
    EXPECT_EQ(Printed([&] { m_Container.ClearOverlayMask(); }), "");
}

TEST_F(MaskContainer, CopyModesBecomeTheEnginesPasteModes)
{
    const std::vector<quint16> source = {1000, 5000, 0, 65535};
    const std::vector<quint16> held = {3000, 2000, 0, 100};
    const struct {
        int copyMode;
        int engineMode;
        std::vector<quint16> pasted;
    } cases[] = {
        {0, 0, source},
        {1, 1, {3000, 5000, 0, 65535}},
        {2, 2, {1000, 2000, 0, 100}},
        {3, 3, {2000, 3000, 0, 65435}}, // absolute difference
        {7, 0, source},
        {-1, 0, source},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.copyMode);
        int mode = -2;
        const std::string log = Printed([&] { mode = CSePa_MaskContainer::TranslateCopyMode(c.copyMode); });
        EXPECT_EQ(mode, c.engineMode);
        EXPECT_EQ(log, "CSePa_MaskContainer::TranslateCopyMode() -> Enum: " + std::to_string(c.copyMode) +
                           "   Int: " + std::to_string(c.engineMode) + "\n");
        std::vector<quint16> destination = held;
        ASSERT_EQ(MP_MT_CalcSPGrey16PasteBoolean(mode, 2, 2, source.data(), destination.data()), 0);
        EXPECT_EQ(destination, c.pasted);
    }
}

TEST_F(MaskContainer, EveryEnabledMaskIsCreatedWithItsRecords)
{
    Printed([&] { m_Container.tCreateMasks(QSize(4, 3)); });
    EXPECT_TRUE(m_Container.IsCreated());
    EXPECT_EQ(m_Container.GetOverlayMask().Size(), QSize(4, 3));
    EXPECT_EQ(m_Container.GetOverlayMask().ClearPolicy(), Helper::eCP_ON_CREATE);
    const unsigned counts[] = {15, 8, 16, 1, 8, 8};
    for (int type = 0; type < Desc::eTypeCount; ++type) {
        for (unsigned position = 0; position < counts[type]; ++position) {
            SCOPED_TRACE(testing::Message() << type << " / " << position);
            TSePa_MaskBuffer *mask = m_Container.GetMaskAt(type, int(position));
            ASSERT_NE(mask, nullptr);
            EXPECT_EQ(mask->GetParam()->iType, 13 + type);
            EXPECT_EQ(mask->GetParam()->iIndex, int(position));
            EXPECT_EQ(m_Container.GetMaskParamAt(type, int(position))->iType, 1 + type);
            EXPECT_EQ(m_Container.GetMaskParamAt(type, int(position))->iIndex, int(position));
            // Standard keys 7, 12 and 14 and the 3D mask are not enabled: no memory for them.
            const bool enabled = CSePa_MaskContainer::sIsMaskEnabledAt(type, int(position));
            EXPECT_EQ(enabled, !(type == 0 && (position == 7 || position == 12 || position == 14)) && type != 3);
            EXPECT_EQ(mask->HasData(), enabled);
            if (enabled) {
                EXPECT_EQ(mask->ClearPolicy(), Helper::eCP_ON_FIRST_USE);
            }
        }
        EXPECT_EQ(m_Container.GetMaskAt(type, int(counts[type])), nullptr);
    }
    EXPECT_EQ(m_Container.GetMaskAt(6, 0), nullptr);
    EXPECT_EQ(m_Container.GetMask(Desc(Desc::eTexture, 207)), m_Container.GetMaskAt(Desc::eTexture, 7));
    EXPECT_FALSE(m_Container.SetSelectedMask(Desc(Desc::eStandard, 7)));
    EXPECT_FALSE(m_Container.SetSelectedMask(Desc(Desc::e3D, 0)));

    // The same size keeps every mask with its pixels; another size starts afresh.
    TSePa_MaskBuffer &mask = *m_Container.GetMaskAt(Desc::eComposite, 3);
    SetMaskPixels(mask, std::vector<quint16>(12, 777));
    mask.GetParam()->bOccupied = true;
    Printed([&] { m_Container.tCreateMasks(QSize(4, 3)); });
    EXPECT_EQ(MaskPixels(mask), std::vector<quint16>(12, 777));
    EXPECT_TRUE(mask.GetParam()->bOccupied);
    Printed([&] { m_Container.tCreateMasks(QSize(3, 4)); });
    EXPECT_EQ(mask.Size(), QSize(3, 4));
    EXPECT_EQ(MaskPixels(mask), std::vector<quint16>(12, 0));
    EXPECT_FALSE(mask.GetParam()->bOccupied);
    EXPECT_THROW(m_Container.tCreateMasks(QSize(0, 4)), Helper::CExceptionInvalidParameter);
}

TEST_F(MaskContainer, TasksKeepEveryMaskAndTheDisplayAligned)
{
    // Two occupied masks of different types with the same picture must come out alike;
    // the display buffers, the overlay and the undo list follow.
    const std::vector<quint16> picture = {1, 2, 3, 4, 5, 6};
    auto prepare = [&] {
        for (TSePa_MaskBuffer *mask :
             {m_Container.GetMaskAt(Desc::eStandard, 0), m_Container.GetMaskAt(Desc::eColorFilter, 7)}) {
            SetMaskPixels(*mask, picture);
            mask->GetParam()->bOccupied = true;
        }
        SetMaskPixels(m_Container.GetOverlayMask(), picture);
        m_Container.MarkOverlayMask();
        m_Container.StoreUndo(m_Container.GetMaskShared(Desc(Desc::eStandard, 0)), Desc(Desc::eStandard, 0));
        m_Container.GetMaskParamAt(Desc::eComposite, 2)->iCOM_OriginalWidth = 640;
        m_Container.GetMaskParamAt(Desc::eComposite, 2)->iCOM_OriginalHeight = 480;
    };
    const struct {
        const char *name;
        std::function<void(CSePa_MaskContainer &)> task;
        QSize size;
        std::vector<quint16> expected;
        bool swapsPictureSize;
    } cases[] = {
        {"mirror", [](CSePa_MaskContainer &c) { c.Mirror(); }, QSize(3, 2), {3, 2, 1, 6, 5, 4}, false},
        {"flip", [](CSePa_MaskContainer &c) { c.Flip(); }, QSize(3, 2), {4, 5, 6, 1, 2, 3}, false},
        {"rotate left", [](CSePa_MaskContainer &c) { c.RotateLeft(); }, QSize(2, 3), {3, 6, 2, 5, 1, 4}, true},
        {"rotate right", [](CSePa_MaskContainer &c) { c.RotateRight(); }, QSize(2, 3), {4, 1, 5, 2, 6, 3}, true},
        {"crop", [](CSePa_MaskContainer &c) { c.Crop(1, 0, 3, 2); }, QSize(2, 2), {2, 3, 5, 6}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Start(QSize(3, 2));
        prepare();
        Printed([&] { c.task(m_Container); });
        EXPECT_EQ(m_Container.Size(), c.size);
        for (TSePa_MaskBuffer *mask :
             {m_Container.GetMaskAt(Desc::eStandard, 0), m_Container.GetMaskAt(Desc::eColorFilter, 7)}) {
            EXPECT_EQ(mask->Size(), c.size);
            EXPECT_EQ(MaskPixels(*mask), c.expected);
        }
        // An unoccupied mask is resized, an unenabled one stays without memory.
        EXPECT_EQ(m_Container.GetMaskAt(Desc::eTexture, 15)->Size(), c.size);
        EXPECT_FALSE(m_Container.GetMaskAt(Desc::eStandard, 7)->HasData());

        EXPECT_EQ(m_Container.GetOverlayMask().Size(), c.size);
        EXPECT_FALSE(m_Container.GetOverlayMask().GetParam()->bOccupied);
        EXPECT_FALSE(m_Container.IsOverlayImageValid());
        EXPECT_FALSE(m_Container.IsMaskImageValid());
        EXPECT_EQ(m_Container.GetMaskImageBuffer().Size(), c.size);
        EXPECT_EQ(m_Container.GetOverlayImageBuffer().Size(), c.size);
        EXPECT_EQ(m_Container.GetMaskImage().size(), c.size);
        EXPECT_EQ(m_Container.GetMaskImage().constBits(),
                  reinterpret_cast<const uchar *>(m_Container.GetMaskImageBuffer().HandleClearPolicy()));
        EXPECT_EQ(m_Container.UndoCount(), 0);
        EXPECT_EQ(m_Container.GetUndoMask(), Desc());

        const CSePa_MaskParam *composite = m_Container.GetMaskParamAt(Desc::eComposite, 2);
        EXPECT_EQ(composite->iCOM_OriginalWidth, c.swapsPictureSize ? 480 : 640);
        EXPECT_EQ(composite->iCOM_OriginalHeight, c.swapsPictureSize ? 640 : 480);

        // The preview can be drawn in the new size at once.
        SetMaskPixels(m_Container.GetOverlayMask(),
                      std::vector<quint16>(size_t(c.size.width() * c.size.height()), 0xFF00));
        m_Container.MarkOverlayMask();
        EXPECT_TRUE(m_Container.IsOverlayImageValid());
        EXPECT_EQ(m_Container.GetOverlayImage().size(), c.size);
    }
}

} // namespace mask_container_test
