// The mask container: activation refused without masks, lookups that never fail, the undo
// pool with its two stacks, the operations on the selected mask with exact undo and redo,
// the display redrawn in full or round a dab, the overlay preview drawn tinted in the mask
// display's colour, the copy modes, and the masks kept aligned through creation and the
// geometric tasks.

#include "selectivepainter/mask_container.h"

#include "selectivepainter/side_panels.h"

#include "../foundation/fake_main_window.h"

#include "masks/mask_editing.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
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
            m_Container.SetAvailable();
        });
    }

    // Selects a mask and fills it with the values (through its clear policy).
    TSePa_MaskBuffer &SelectFilled(const Desc &mask, const std::vector<quint16> &values)
    {
        Printed([&] { m_Container.OnSelectMask(mask); });
        TSePa_MaskBuffer &buffer = m_Container.GetMask(mask);
        SetMaskPixels(buffer, values);
        return buffer;
    }

    // A dab that asks for a redraw round an image position.
    static SSePa_BrushDab Dab(QPoint imagePos, int size)
    {
        SSePa_BrushDab dab;
        QImage stamp(1, 1, QImage::Format_ARGB32);
        dab.Set(QPoint(0, 0), imagePos, size, float(size) / 1414.0f, stamp);
        return dab;
    }

    CSePa_MaskContainer m_Container;
};

TEST_F(MaskContainer, ActivationIsRefusedUntilTheMasksExist)
{
    EXPECT_THROW(Printed([&] { m_Container.SetAvailable(); }), CSePa_ExceptionMasksNotAvailable);
    EXPECT_FALSE(m_Container.IsAvailable());
    EXPECT_EQ(m_Container.GetMaskImageBuffer().ElementCount(), 0u);

    Start(QSize(3, 2));
    EXPECT_TRUE(m_Container.IsAvailable());
    for (Helper::CARGB32Buffer *buffer : {&m_Container.GetMaskImageBuffer(), &m_Container.GetOverlayImageBuffer()})
        EXPECT_EQ(buffer->Size(), QSize(3, 2));

    // Releasing the images stops every operation until the next activation.
    m_Container.ReleaseMaskImages();
    EXPECT_FALSE(m_Container.IsAvailable());
    EXPECT_EQ(m_Container.GetMaskImageBuffer().ElementCount(), 0u);
    Printed([&] { m_Container.OnSelectMask(Desc(Desc::eStandard, 0)); });
    EXPECT_EQ(m_Container.GetSelectedMask(), Desc());
    EXPECT_FALSE(m_Container.InvertSelectedMask());
}

TEST_F(MaskContainer, LookupsNeverFailAndHandOutFreshFallbacks)
{
    // Not created: every lookup yields the fallback, emptied.
    TSePa_MaskBuffer &before = m_Container.GetMask(Desc(Desc::eTexture, 203));
    EXPECT_FALSE(before.HasData());
    EXPECT_NE(&before, m_Container.GetMaskAt(Desc::eTexture, 3));

    Printed([&] { m_Container.tCreateMasks(QSize(4, 3)); });
    EXPECT_EQ(&m_Container.GetMask(Desc(Desc::eTexture, 207)), m_Container.GetMaskAt(Desc::eTexture, 7));
    EXPECT_EQ(&m_Container.GetTypeParam(Desc(Desc::eTexture, 207)), m_Container.GetTypeParamAt(Desc::eTexture, 7));
    EXPECT_EQ(&m_Container.GetMaskParam(Desc(Desc::eColorize, 502)),
              m_Container.GetMaskAt(Desc::eColorize, 2)->GetParam());
    // A valid slot that is never enabled is returned as it is: without memory.
    EXPECT_EQ(&m_Container.GetMask(Desc(Desc::eStandard, 7)), m_Container.GetMaskAt(Desc::eStandard, 7));
    EXPECT_FALSE(m_Container.GetMask(Desc(Desc::eStandard, 7)).HasData());

    const Desc invalid[] = {Desc(), Desc(Desc::e3D, 0), Desc(Desc::eStandard, 15), Desc(Desc::eComposite, 99),
                            Desc(6, 600)};
    for (const Desc &mask : invalid) {
        SCOPED_TRACE(testing::Message() << mask.iType << " / " << mask.iSubType);
        // Whatever a caller wrote into the fallbacks is gone at the next invalid lookup.
        TSePa_MaskBuffer &fallback = m_Container.GetMask(mask);
        fallback.Create(QSize(2, 2), Helper::eCP_ON_CREATE);
        fallback.GetParam()->bActive = true;
        SSePa_TypeParam &type = m_Container.GetTypeParam(mask);
        type.strCOM_ImagePath = QStringLiteral("x.png");
        type.iTXT_TextureIdx = 4;
        type.fCOM_ZoomRel = 0.9f;

        EXPECT_EQ(&m_Container.GetMask(mask), &fallback);
        EXPECT_FALSE(fallback.HasData());
        EXPECT_FALSE(fallback.GetParam()->bActive);
        EXPECT_FALSE(m_Container.GetMaskParam(mask).bActive);
        SSePa_TypeParam &reset = m_Container.GetTypeParam(mask);
        EXPECT_EQ(&reset, &type);
        EXPECT_TRUE(reset.strCOM_ImagePath.isEmpty());
        EXPECT_EQ(reset.iTXT_TextureIdx, -1);
        EXPECT_FALSE(reset.DiffersFrom(SSePa_TypeParam(0, -1)));
    }
}

TEST_F(MaskContainer, CreationReservesOnceAndKeepsOrDropsContents)
{
    std::string log = Printed([&] { m_Container.tCreateMasks(QSize(1024, 1024)); });
    // Five undo planes of 2 MB each.
    EXPECT_NE(log.find("CSePa_MaskContainer::tCreateMasks() -> Memory needed for UNDO/REDO: 10.0 MB.\n"),
              std::string::npos);
    EXPECT_NE(log.find("CSePa_BufferContainer::SetCreated() -> 59 Buffer created (1024/1024"), std::string::npos);
    log = Printed([&] { m_Container.DestroyMasks(); });
    EXPECT_NE(log.find("CommitDestroy() -> 59 Buffer destroyed"), std::string::npos);
    EXPECT_FALSE(m_Container.IsCreated());

    Printed([&] { m_Container.tCreateMasks(QSize(4, 3)); });
    EXPECT_EQ(m_Container.GetCopyBuffer().ClearPolicy(), Helper::eCP_ON_CREATE);
    EXPECT_EQ(m_Container.GetOverlayMask().ClearPolicy(), Helper::eCP_ON_CREATE);
    EXPECT_EQ(m_Container.GetUndoBuffer(4).ClearPolicy(), Helper::eCP_ON_CREATE);
    const unsigned counts[] = {15, 8, 16, 1, 8, 8};
    for (int type = 0; type < Desc::eTypeCount; ++type) {
        for (unsigned index = 0; index < counts[type]; ++index) {
            SCOPED_TRACE(testing::Message() << type << " / " << index);
            TSePa_MaskBuffer *mask = m_Container.GetMaskAt(type, int(index));
            ASSERT_NE(mask, nullptr);
            EXPECT_EQ(mask->GetParam()->iType, 13 + type);
            EXPECT_EQ(mask->GetParam()->iIndex, int(index));
            EXPECT_EQ(m_Container.GetTypeParamAt(type, int(index))->iType, 1 + type);
            EXPECT_EQ(m_Container.GetTypeParamAt(type, int(index))->iIndex, type == 3 ? -1 : int(index));
            EXPECT_EQ(mask->bTranslucent, type != 3);
            // Standard slots 7, 12 and 14 and the 3D slot are never enabled: no memory.
            const bool enabled = !(type == 0 && (index == 7 || index == 12 || index == 14)) && type != 3;
            EXPECT_EQ(mask->HasData(), enabled);
            if (enabled) {
                EXPECT_EQ(mask->ClearPolicy(), Helper::eCP_ON_FIRST_USE);
            }
        }
        EXPECT_EQ(m_Container.GetMaskAt(type, int(counts[type])), nullptr);
    }

    // The same size keeps every mask with its pixels and logs no memory line.
    TSePa_MaskBuffer &mask = *m_Container.GetMaskAt(Desc::eComposite, 3);
    SetMaskPixels(mask, std::vector<quint16>(12, 777));
    mask.GetParam()->bOccupied = true;
    SetMaskPixels(m_Container.GetCopyBuffer(), std::vector<quint16>(12, 5));
    log = Printed([&] { m_Container.tCreateMasks(QSize(4, 3)); });
    EXPECT_EQ(log.find("Memory needed"), std::string::npos);
    EXPECT_EQ(MaskPixels(mask), std::vector<quint16>(12, 777));
    EXPECT_TRUE(mask.GetParam()->bOccupied);

    // Another size starts afresh: masks and the copy empty at the new size.
    Printed([&] { m_Container.tCreateMasks(QSize(3, 4)); });
    EXPECT_EQ(mask.Size(), QSize(3, 4));
    EXPECT_EQ(MaskPixels(mask), std::vector<quint16>(12, 0));
    EXPECT_FALSE(mask.GetParam()->bOccupied);
    EXPECT_EQ(MaskPixels(m_Container.GetCopyBuffer()), std::vector<quint16>(12, 0));

    // An empty size throws everything away first, then refuses.
    EXPECT_THROW(Printed([&] { m_Container.tCreateMasks(QSize(0, 4)); }), Helper::CExceptionInvalidParameter);
    EXPECT_FALSE(m_Container.IsCreated());
    EXPECT_FALSE(mask.HasData());
}

TEST_F(MaskContainer, UndoAndRedoRestoreEveryStateExactly)
{
    Start(QSize(5, 4));
    const Desc selected(Desc::eTexture, 204);
    std::vector<quint16> start(20);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = quint16(i * 3271u + 17u);
    TSePa_MaskBuffer &mask = SelectFilled(selected, start);
    m_Container.CopySelectedMask();

    // Four changes of different kinds, each after an undo point.
    std::vector<std::vector<quint16>> states{start};
    const std::function<bool()> changes[] = {
        [&] { return m_Container.InvertSelectedMask(); },
        [&] { return m_Container.PerformOnSelectedMask(1, 1); },
        [&] { return m_Container.PasteToSelectedMask(3); },
        [&] { return m_Container.SmoothSelectedMask(0); },
    };
    for (const auto &change : changes) {
        Printed([&] {
            m_Container.StoreUndo(true);
            ASSERT_TRUE(change());
        });
        states.push_back(MaskPixels(mask));
        EXPECT_NE(states.back(), states[states.size() - 2]);
    }
    EXPECT_EQ(m_Container.UndoCount(), 4);

    for (int step = 3; step >= 0; --step) {
        SCOPED_TRACE(step);
        bool done = false;
        Printed([&] { done = m_Container.UndoRedo(0); });
        ASSERT_TRUE(done);
        EXPECT_EQ(MaskPixels(mask), states[size_t(step)]);
    }
    EXPECT_FALSE(m_Container.IsUndoRedoAvailable(0));
    EXPECT_FALSE(m_Container.UndoRedo(0));
    for (size_t step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        bool done = false;
        Printed([&] { done = m_Container.UndoRedo(1); });
        ASSERT_TRUE(done);
        EXPECT_EQ(MaskPixels(mask), states[step]);
    }
    EXPECT_FALSE(m_Container.UndoRedo(1));

    // A new change after undoing discards what could be redone.
    Printed([&] {
        m_Container.UndoRedo(0);
        m_Container.UndoRedo(0);
        m_Container.StoreUndo(true);
        m_Container.ClearSelectedMask();
    });
    EXPECT_EQ(m_Container.RedoCount(), 0);
    EXPECT_FALSE(m_Container.IsUndoRedoAvailable(1));
    Printed([&] { m_Container.UndoRedo(0); });
    EXPECT_EQ(MaskPixels(mask), states[2]);
}

TEST_F(MaskContainer, TheUndoPoolKeepsFourEntriesAndBelongsToOneMask)
{
    Start(QSize(3, 2));
    TSePa_MaskBuffer &mask = SelectFilled(Desc(Desc::eStandard, 2), std::vector<quint16>(6, 100));

    // Six undo points: the newest four stay, the dropped pool buffer is taken again.
    std::string log;
    for (int i = 0; i < 6; ++i) {
        SetMaskPixels(mask, std::vector<quint16>(6, quint16(i)));
        log = Printed([&] { m_Container.StoreUndo(true); });
    }
    EXPECT_NE(log.find("UndoRedoStoreBuffer() -> Idx: 0\n"), std::string::npos);
    EXPECT_EQ(m_Container.UndoCount(), 4);
    int held = 0;
    for (int i = 0; i < CSePa_MaskContainer::kUndoBuffers; ++i)
        held += m_Container.IsUndoRedoBuffer(&m_Container.GetUndoBuffer(i)) ? 1 : 0;
    EXPECT_EQ(held, 4);
    EXPECT_EQ(MaskPixels(*m_Container.UndoRedoGetBuffer(0, false)), std::vector<quint16>(6, 5));

    // Five changes, five undo requests: four succeed.
    int undone = 0;
    Printed([&] {
        for (int i = 0; i < 5; ++i)
            undone += m_Container.UndoRedo(0) ? 1 : 0;
    });
    EXPECT_EQ(undone, 4);

    // Another mask: the history is unreachable, and its first change discards it.
    Printed([&] { m_Container.OnSelectMask(Desc(Desc::eStandard, 3)); });
    EXPECT_FALSE(m_Container.IsUndoRedoAvailable(0));
    EXPECT_FALSE(m_Container.IsUndoRedoAvailable(1));
    Printed([&] { m_Container.StoreUndo(true); });
    EXPECT_EQ(m_Container.UndoCount(), 1);
    EXPECT_EQ(m_Container.RedoCount(), 0);
    EXPECT_EQ(m_Container.GetHistoryMask(), Desc(Desc::eStandard, 3));

    // A selected slot without memory gives no undo point, and no stale entry is left.
    Printed([&] { m_Container.OnSelectMask(Desc(Desc::eStandard, 7)); });
    Printed([&] { m_Container.StoreUndo(true); });
    EXPECT_EQ(m_Container.UndoCount(), 0);
    EXPECT_FALSE(m_Container.IsUndoRedoAvailable(0));
}

TEST_F(MaskContainer, OperationsOnTheSelectedMask)
{
    Start(QSize(4, 2));
    const std::vector<quint16> start = {0, 100, 30000, 65535, 4000, 0, 12345, 65000};
    // Intensity strength 1500 is the engine's gamma 1.5.
    std::vector<quint16> gamma = start;
    ASSERT_EQ(MP_MT_CalcSPGrey16Gamma(1.5f, 4, 2, gamma.data()), 0);
    ASSERT_NE(gamma, start);
    int gradientCalls = 0;
    // The gradient is made on a plane of its own, which the container combines in.
    m_Container.SetGradientCombiner([&](int gradient, quint16 *data, int width, int height, int mode) {
        ++gradientCalls;
        EXPECT_EQ(mode, 0);
        std::fill(data, data + width * height, quint16(gradient * 1000));
        return true;
    });
    const struct {
        const char *name;
        std::function<bool(CSePa_MaskContainer &)> operation;
        bool result;
        std::vector<quint16> expected; // empty: unchanged
        bool occupied;
        std::string logged;
    } cases[] = {
        {"erode 0", [](auto &c) { return c.PerformOnSelectedMask(0, 0); }, true, {}, false, ""},
        {"operation 3",
         [](auto &c) { return c.PerformOnSelectedMask(3, 1); },
         false,
         {},
         false,
         "PerformOnSelectedMask() -> Operation: 3   Strength: 1\n"},
        {"gamma 1.5", [](auto &c) { return c.PerformOnSelectedMask(2, 1500); }, true, gamma, false, "fGamma: 1.5"},
        {"invert",
         [](auto &c) { return c.InvertSelectedMask(); },
         true,
         {65535, 65435, 35535, 0, 61535, 65535, 53190, 535},
         true,
         ""},
        {"clear", [](auto &c) { return c.ClearSelectedMask(); }, true, std::vector<quint16>(8, 0), false, ""},
        {"gradient 0", [](auto &c) { return c.AddGradientToSelectedMask(0); }, false, {}, false, "Gradient: 0"},
        {"gradient 57", [](auto &c) { return c.AddGradientToSelectedMask(57); }, false, {}, false, ""},
        {"gradient 56",
         [](auto &c) { return c.AddGradientToSelectedMask(56); },
         true,
         {56000, 56000, 56000, 65535, 56000, 56000, 56000, 65000},
         true,
         ""},
        {"smooth level 5", [](auto &c) { return c.SmoothSelectedMask(5); }, true, {}, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSePa_MaskBuffer &mask = SelectFilled(Desc(Desc::eColorize, 501), start);
        mask.GetParam()->bActive = true;
        mask.GetParam()->bOccupied = false;
        bool result = !c.result;
        const std::string log = Printed([&] { result = c.operation(m_Container); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(MaskPixels(mask), c.expected.empty() ? start : c.expected);
        EXPECT_EQ(mask.GetParam()->bOccupied, c.occupied);
        EXPECT_TRUE(mask.GetParam()->bActive);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // A successful operation ends with a complete display of the mask.
        if (c.result) {
            EXPECT_TRUE(m_Container.IsMaskImageValid());
        }
    }
    EXPECT_EQ(gradientCalls, 1);

    // A mask whose memory was never used counts as all 0.
    Printed([&] { m_Container.OnSelectMask(Desc(Desc::eColorize, 502)); });
    EXPECT_TRUE(m_Container.InvertSelectedMask());
    EXPECT_EQ(MaskPixels(m_Container.GetMask(Desc(Desc::eColorize, 502))), std::vector<quint16>(8, 65535));

    // Without a selected mask with memory, or without a gradient source, nothing runs.
    Printed([&] { m_Container.OnSelectMask(Desc(Desc::eStandard, 12)); });
    EXPECT_FALSE(m_Container.InvertSelectedMask());
    EXPECT_FALSE(m_Container.PerformOnSelectedMask(0, 1));
    EXPECT_FALSE(m_Container.SetSelectedMaskPainted(Dab(QPoint(1, 1), 2)));
    Printed([&] { m_Container.OnSelectMask(Desc(Desc::eColorize, 501)); });
    m_Container.SetGradientCombiner(nullptr);
    EXPECT_FALSE(Printed([&] { EXPECT_FALSE(m_Container.AddGradientToSelectedMask(3)); }).empty());

    // A gradient that cannot be made changes nothing and takes no undo point.
    m_Container.SetGradientCombiner([](int, quint16 *, int, int, int) { return false; });
    const std::vector<quint16> kept = MaskPixels(m_Container.GetMask(Desc(Desc::eColorize, 501)));
    const int undoSteps = m_Container.UndoCount();
    Printed([&] { EXPECT_FALSE(m_Container.AddGradientToSelectedMask(3, true)); });
    EXPECT_EQ(MaskPixels(m_Container.GetMask(Desc(Desc::eColorize, 501))), kept);
    EXPECT_EQ(m_Container.UndoCount(), undoSteps);
}

TEST_F(MaskContainer, PasteCombinesTheCopyIntoTheSelectedMask)
{
    Start(QSize(2, 2));
    const std::vector<quint16> copied = {1000, 5000, 0, 65535};
    const std::vector<quint16> held = {3000, 2000, 0, 100};
    const struct {
        int mode;
        std::vector<quint16> pasted;
    } cases[] = {
        {0, copied}, {1, {3000, 5000, 0, 65535}}, {2, {1000, 2000, 0, 100}}, {3, {2000, 3000, 0, 65435}}, {7, copied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        SelectFilled(Desc(Desc::eStandard, 1), copied);
        m_Container.CopySelectedMask();
        EXPECT_TRUE(m_Container.IsCopiedMaskSelected());
        TSePa_MaskBuffer &target = SelectFilled(Desc(Desc::eStandard, 2), held);
        EXPECT_TRUE(m_Container.HasCopiedMask());
        EXPECT_FALSE(m_Container.IsCopiedMaskSelected());
        bool done = false;
        const std::string log = Printed([&] { done = m_Container.PasteToSelectedMask(c.mode); });
        EXPECT_TRUE(done);
        EXPECT_EQ(MaskPixels(target), c.pasted);
        EXPECT_TRUE(target.GetParam()->bOccupied);
        EXPECT_TRUE(target.GetParam()->bActive);
        EXPECT_NE(log.find("TranslateCopyMode() -> Enum: " + std::to_string(c.mode)), std::string::npos);
    }

    // The difference of a mask with itself is empty.
    TSePa_MaskBuffer &same = SelectFilled(Desc(Desc::eStandard, 1), copied);
    m_Container.CopySelectedMask();
    Printed([&] { EXPECT_TRUE(m_Container.PasteToSelectedMask(3)); });
    EXPECT_EQ(MaskPixels(same), std::vector<quint16>(4, 0));

    // A transform forgets the copy: paste is refused.
    Printed([&] { m_Container.Crop(0, 0, 2, 1); });
    Printed([&] { m_Container.OnSelectMask(Desc(Desc::eStandard, 2)); });
    EXPECT_FALSE(m_Container.HasCopiedMask());
    Printed([&] { EXPECT_FALSE(m_Container.PasteToSelectedMask(0)); });
}

TEST_F(MaskContainer, TheDisplayIsRedrawnInFullOrRoundADab)
{
    Start(QSize(8, 6));
    QSignalSpy updates(&m_Container, &CSePa_MaskContainer::SigUpdate);
    std::vector<SSePa_BrushDab> recalculated;
    m_Container.SetRecalculateHook([&](const SSePa_BrushDab &dab) { recalculated.push_back(dab); });

    // Selecting an inactive mask shows nothing; the painter recalculates in full.
    TSePa_MaskBuffer &mask = SelectFilled(Desc(Desc::eTexture, 200), std::vector<quint16>(48, 0x4000));
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.takeFirst().at(0).value<quint32>(), 17u);
    ASSERT_EQ(recalculated.size(), 1u);
    EXPECT_FALSE(recalculated[0].IsValid());
    EXPECT_TRUE(m_Container.GetMaskImage().isNull());

    // Once painted the mask is active and drawn whole: alpha the high byte, white tint.
    const QRgb quarter = qRgba(0x40 * 255 / 256, 0x40 * 255 / 256, 0x40 * 255 / 256, 0x40);
    EXPECT_TRUE(m_Container.SetSelectedMaskPainted(SSePa_BrushDab()));
    EXPECT_TRUE(mask.GetParam()->bActive);
    const QImage &image = m_Container.GetMaskImage();
    ASSERT_EQ(image.size(), QSize(8, 6));
    EXPECT_EQ(ImagePixels(image), std::vector<QRgb>(48, quarter));

    // A dab of size 2 at the corner redraws the clamped square (0, 0) .. (2, 2) only.
    SetMaskPixels(mask, std::vector<quint16>(48, 0xFF00));
    EXPECT_TRUE(m_Container.SetSelectedMaskPainted(Dab(QPoint(0, 0), 2)));
    const QRgb full = qRgba(254, 254, 254, 255);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(m_Container.GetMaskImage().pixel(x, y), x <= 2 && y <= 2 ? full : quarter) << x << "," << y;

    // Selecting no mask clears the display and still tells the canvas and the controls.
    Printed([&] { m_Container.OnSelectMask(Desc()); });
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.takeFirst().at(0).value<quint32>(), 17u);
    EXPECT_TRUE(m_Container.GetMaskImage().isNull());
    const quint32 *display = m_Container.GetMaskImageBuffer().HandleClearPolicy();
    EXPECT_EQ(std::vector<quint32>(display, display + 48), std::vector<quint32>(48, 0u));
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
    EXPECT_FALSE(m_Container.SetOverlayMaskPainted());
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
    m_Container.UpdateOverlayMaskImage();
    EXPECT_EQ(m_Container.GetOverlayImage().pixel(2, 1), qRgba(254, 254, 254, 255));
}

TEST_F(MaskContainer, AnOverlayWithoutDataIsNeitherDrawnNorMarked)
{
    // Masks never created: nothing to draw, nothing marked.
    m_Container.UpdateOverlayMaskImage();
    EXPECT_FALSE(m_Container.IsOverlayImageValid());
    EXPECT_FALSE(m_Container.SetOverlayMaskPainted());
    EXPECT_FALSE(m_Container.GetOverlayMask().GetParam()->bOccupied);
    EXPECT_TRUE(m_Container.GetOverlayImage().isNull());

    // Masks created but not activated: no display buffer to draw into.
    Printed([&] { m_Container.tCreateMasks(QSize(2, 2)); });
    m_Container.UpdateOverlayMaskImage();
    EXPECT_FALSE(m_Container.IsOverlayImageValid());
    EXPECT_TRUE(m_Container.GetOverlayImage().isNull());
}

TEST_F(MaskContainer, ClearingEndsAnOccupiedPreviewOnce)
{
    Start(QSize(2, 1));
    TSePa_MaskBuffer &overlay = m_Container.GetOverlayMask();
    SetMaskPixels(overlay, {0x4000, 0xFF00});
    m_Container.SetOverlayMaskPainted();
    const std::vector<QRgb> shown = ImagePixels(m_Container.GetOverlayImage());

    // Holding data but not occupied: the pixels stay, the picture is not redrawn.
    overlay.GetParam()->bOccupied = false;
    SetMaskPixels(overlay, {0x1000, 0x2000});
    EXPECT_EQ(Printed([&] { m_Container.ClearOverlayMask(); }), "");
    EXPECT_EQ(MaskPixels(overlay), (std::vector<quint16>{0x1000, 0x2000}));
    EXPECT_EQ(ImagePixels(m_Container.GetOverlayImage()), shown);

    // Occupied: emptied and redrawn transparent; a second clear is silent.
    overlay.GetParam()->bOccupied = true;
    EXPECT_EQ(Printed([&] { m_Container.ClearOverlayMask(); }), "CSePa_MaskContainer::ClearOverlayMask() -> Done.\n");
    EXPECT_FALSE(overlay.GetParam()->bOccupied);
    EXPECT_EQ(MaskPixels(overlay), (std::vector<quint16>{0, 0}));
    EXPECT_EQ(ImagePixels(m_Container.GetOverlayImage()), (std::vector<QRgb>{0u, 0u}));
    EXPECT_EQ(Printed([&] { m_Container.ClearOverlayMask(); }), "");
}

TEST_F(MaskContainer, CopyModesBecomeTheEnginesPasteModes)
{
    for (const auto &[copyModeOfCase, engineMode] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 0}, {-1, 0}}) {
        const int copyMode = copyModeOfCase; // clang 14 lets no lambda capture a structured binding
        int mode = -2;
        const std::string log = Printed([&] { mode = CSePa_MaskContainer::TranslateCopyMode(copyMode); });
        EXPECT_EQ(mode, engineMode);
        EXPECT_EQ(log, "CSePa_MaskContainer::TranslateCopyMode() -> Enum: " + std::to_string(copyMode) +
                           "   Int: " + std::to_string(engineMode) + "\n");
    }
}

TEST_F(MaskContainer, TasksKeepEveryMaskAndTheDisplayAligned)
{
    // Two occupied masks of different types with the same picture must come out alike;
    // the display buffers, the overlay, the copy and the history follow.
    const std::vector<quint16> picture = {1, 2, 3, 4, 5, 6};
    auto prepare = [&] {
        for (TSePa_MaskBuffer *mask :
             {m_Container.GetMaskAt(Desc::eStandard, 0), m_Container.GetMaskAt(Desc::eColorFilter, 7)}) {
            SetMaskPixels(*mask, picture);
            mask->GetParam()->bOccupied = true;
        }
        SetMaskPixels(*m_Container.GetMaskAt(Desc::eTexture, 15), picture);
        SetMaskPixels(m_Container.GetOverlayMask(), picture);
        m_Container.SetOverlayMaskPainted();
        m_Container.OnSelectMask(Desc(Desc::eStandard, 0));
        m_Container.StoreUndo(true);
        m_Container.CopySelectedMask();
        m_Container.GetTypeParamAt(Desc::eComposite, 2)->iCOM_OriginalWidth = 640;
        m_Container.GetTypeParamAt(Desc::eComposite, 2)->iCOM_OriginalHeight = 480;
    };
    const struct {
        const char *name;
        std::function<void(CSePa_MaskContainer &)> task;
        QSize size;
        std::vector<quint16> expected;
        bool swapsPictureSize;
        const char *logged;
    } cases[] = {
        {"mirror",
         [](CSePa_MaskContainer &c) { c.Mirror(); },
         QSize(3, 2),
         {3, 2, 1, 6, 5, 4},
         false,
         "CSePa_MaskContainer::tPerformMirror()"},
        {"flip",
         [](CSePa_MaskContainer &c) { c.Flip(); },
         QSize(3, 2),
         {4, 5, 6, 1, 2, 3},
         false,
         "CSePa_MaskContainer::tPerformFlip()"},
        {"rotate left",
         [](CSePa_MaskContainer &c) { c.RotateLeft(); },
         QSize(2, 3),
         {3, 6, 2, 5, 1, 4},
         true,
         "CSePa_MaskContainer::tPerformRotateLeft()"},
        {"rotate right",
         [](CSePa_MaskContainer &c) { c.RotateRight(); },
         QSize(2, 3),
         {4, 1, 5, 2, 6, 3},
         true,
         "CSePa_MaskContainer::tPerformRotateRight()"},
        {"crop",
         [](CSePa_MaskContainer &c) { c.Crop(1, 0, 3, 2); },
         QSize(2, 2),
         {2, 3, 5, 6},
         false,
         "CSePa_MaskContainer::tPerformCrop()"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Start(QSize(3, 2));
        Printed(prepare);
        const std::string log = Printed([&] { c.task(m_Container); });
        EXPECT_NE(log.find(c.logged), std::string::npos);
        EXPECT_EQ(m_Container.Size(), c.size);
        for (TSePa_MaskBuffer *mask :
             {m_Container.GetMaskAt(Desc::eStandard, 0), m_Container.GetMaskAt(Desc::eColorFilter, 7)}) {
            EXPECT_EQ(mask->Size(), c.size);
            EXPECT_EQ(MaskPixels(*mask), c.expected);
        }
        // An unoccupied mask comes back zeroed at the new size, an unenabled one stays
        // without memory.
        EXPECT_EQ(MaskPixels(*m_Container.GetMaskAt(Desc::eTexture, 15)),
                  std::vector<quint16>(size_t(c.size.width() * c.size.height()), 0));
        EXPECT_FALSE(m_Container.GetMaskAt(Desc::eStandard, 7)->HasData());

        EXPECT_EQ(m_Container.GetOverlayMask().Size(), c.size);
        EXPECT_EQ(m_Container.GetCopyBuffer().Size(), c.size);
        EXPECT_EQ(m_Container.GetUndoBuffer(0).Size(), c.size);
        EXPECT_FALSE(m_Container.GetOverlayMask().GetParam()->bOccupied);
        EXPECT_FALSE(m_Container.IsOverlayImageValid());
        EXPECT_FALSE(m_Container.IsMaskImageValid());
        EXPECT_EQ(m_Container.GetMaskImageBuffer().Size(), c.size);
        EXPECT_EQ(m_Container.GetOverlayImageBuffer().Size(), c.size);
        EXPECT_EQ(m_Container.UndoCount(), 0);
        EXPECT_EQ(m_Container.GetHistoryMask(), Desc());
        EXPECT_EQ(m_Container.GetCopiedMask(), Desc());

        const SSePa_TypeParam *composite = m_Container.GetTypeParamAt(Desc::eComposite, 2);
        EXPECT_EQ(composite->iCOM_OriginalWidth, c.swapsPictureSize ? 480 : 640);
        EXPECT_EQ(composite->iCOM_OriginalHeight, c.swapsPictureSize ? 640 : 480);

        // The display can be drawn in the new size at once, in full and round a dab.
        Printed([&] { EXPECT_TRUE(m_Container.SetSelectedMaskPainted(SSePa_BrushDab())); });
        EXPECT_EQ(m_Container.GetMaskImage().size(), c.size);
        EXPECT_TRUE(m_Container.SetSelectedMaskPainted(Dab(QPoint(1, 1), 4)));
        SetMaskPixels(m_Container.GetOverlayMask(),
                      std::vector<quint16>(size_t(c.size.width() * c.size.height()), 0xFF00));
        m_Container.SetOverlayMaskPainted();
        EXPECT_TRUE(m_Container.IsOverlayImageValid());
        EXPECT_EQ(m_Container.GetOverlayImage().size(), c.size);
    }
}

} // namespace mask_container_test
