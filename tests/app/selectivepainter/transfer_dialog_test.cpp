// The transfer dialog on the painter's real masks, from the real main window: the dock's
// mask transfer pastes into a mask (which then reaches the result), each combine mode, the
// undo step of a paste in the painter opened at the mask, an image pasted into a composite
// image, the groups and buttons each mode shows, the composite picture a hover shows (and
// no full-size picture left after closing), and pictures that are refused.

#include "painter_window_fixture.h"

#include "app/foundation/modal_helpers.h"
#include "support/window_input.h"

#include "core/engine_buffers.h"
#include "foundation/hdr_slider.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_types.h"
#include "selectivepainter/painter_buffers.h"
#include "selectivepainter/selective_painter.h"
#include "selectivepainter/transfer_dialog.h"
#include "selectivepainter/transfer_widgets.h"
#include "selectivepainter/type_param.h"
#include "views/focus_peaking.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace transfer_dialog_test
{

using Desc = CSePa_MaskDescription;
using SelectivePainterTransfer::CElement;
using SelectivePainterTransfer::CTransfer;

// Fixture for tests that drive the transfer dialog through its real buttons. A test opens a
// picture, fills masks directly with SetPixels, shows the dialog with actions that run while it is
// modal, then compares mask copies taken with Pixels. The asserts in the helpers leave only the
// helper itself, so a failed Press still lets the calling action go on to whatever follows it,
// such as Close.
class SePaTransferDialog : public qm_test::PainterWindowFixture
{
protected:
    // The global is dereferenced unchecked, so a test has to open an image and check the window's
    // painter before it uses Masks() or Transfer().
    static CSelectivePainter &Painter() { return *g_pSelectivePainter; }
    static CSePa_MaskContainer &Masks() { return Painter().GetMaskContainer(); }
    static CTransfer &Transfer() { return Painter().GetTransfer(); }

    // Returns a copy, so a state taken before a paste or an undo can be compared after the buffer
    // has changed. A mask without data gives an empty vector, which would equal another empty one;
    // tests therefore check that what they compare is not empty or invalid.
    static std::vector<quint16> Pixels(const Desc &mask)
    {
        TSePa_MaskBuffer &buffer = Masks().GetMask(mask);
        const quint16 *data = buffer.GetDataAccess();
        return data ? std::vector<quint16>(data, data + size_t(buffer.Width()) * size_t(buffer.Height()))
                    : std::vector<quint16>();
    }
    // Writes straight into the buffer, past the dialog and its flags: a mask filled this way does
    // not become active. The copy is not bounded, so values must hold no more than width times
    // height entries.
    static void SetPixels(const Desc &mask, const std::vector<quint16> &values)
    {
        quint16 *data = Masks().GetMask(mask).GetDataAccess();
        ASSERT_NE(data, nullptr);
        std::copy(values.begin(), values.end(), data);
    }
    // Three values per pixel, row after row: a 48 x 32 picture gives 4608 values. The result is a
    // copy, so one taken before a paste stays comparable afterwards.
    std::vector<uint16_t> CurrentResult() const
    {
        int width = 0, height = 0;
        const uint16_t *image = m_Window->GetCurrentImage(&width, &height);
        return image ? std::vector<uint16_t>(image, image + size_t(width) * size_t(height) * 3)
                     : std::vector<uint16_t>();
    }
    static QSize MaskSize() { return Masks().Size(); }
    HDRPostProcessingDockWidget *PostDock() const
    {
        return m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    }

    // The picture, the masks and composite images at the size of the current image.
    void Start(int width = 48, int height = 32)
    {
        // The image comes first because the masks take their size from it. The tests that go in
        // through a dock button without first preparing the painter call OpenImage alone instead.
        OpenImage(width, height);
        ASSERT_NE(m_Window->SelectivePainter(), nullptr);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Painter().InitOnly(CSelectivePainter::eAllMaskTypes));
        testing::internal::GetCapturedStdout();
    }

    // Runs the dialog on a picture with the user's actions inside it.
    Desc Run(int mode, const std::vector<quint16> &picture, const QSize &size, bool direct,
             std::function<void(QWidget *)> actions)
    {
        // The action has to be in place before Show, which returns only once the dialog has been
        // left. For the same reason the actions must end the dialog themselves, with Close, the
        // open button or Escape. The picture needs one value per pixel in mode 2 and three in mode
        // 1; a longer vector does no harm.
        const auto act = qm_test::WhenModalShows(std::move(actions));
        testing::internal::CaptureStdout();
        const Desc result = Transfer().Show(mode, picture.data(), size, CSelectivePainter::eAllMaskTypes, direct);
        m_Log = testing::internal::GetCapturedStdout();
        return result;
    }

    // Finds an element by its object name, so type 1 at position 0 is "transferElement_1_0". The
    // position is the place in the type's list, which differs from the sub type's own slot once
    // the list has been reordered. Returns null if there is no such element.
    static CElement *Element(QWidget *dialog, int type, int position)
    {
        return dialog->findChild<CElement *>(QStringLiteral("transferElement_%1_%2").arg(type).arg(position));
    }
    // The click is sent to the button object itself, so visibility is checked first; otherwise a
    // button that the mode hides could be pressed here although no user could reach it.
    static void Press(QWidget *dialog, int type, int position, const char *button)
    {
        CElement *element = Element(dialog, type, position);
        ASSERT_NE(element, nullptr);
        ASSERT_TRUE(element->isVisible());
        auto *pushButton = element->findChild<QPushButton *>(QLatin1String(button));
        ASSERT_NE(pushButton, nullptr);
        ASSERT_TRUE(pushButton->isVisible()) << button;
        QTest::mouseClick(pushButton, Qt::LeftButton);
    }
    // Leaves the dialog without choosing a mask, so Show returns an invalid description.
    static void Close(QWidget *dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("transferClose")), Qt::LeftButton);
    }

    // The pointer moved from the dialog's bottom bar onto an element's picture, as the window
    // system sends it, and the colour the element then shows in the middle of its picture.
    static QColor HoveredColour(QWidget *dialog, int type, int position)
    {
        // Any missing widget, or a dialog that is not exposed in time, gives an invalid colour.
        // Callers have to tell that apart from black, as both have a lightness of 0.
        CElement *element = Element(dialog, type, position);
        auto *area = dialog->findChild<SelectivePainterTransfer::CMainControls *>(QStringLiteral("transferMain"));
        auto *bar = dialog->findChild<QWidget *>(QStringLiteral("transferPageBar"));
        if (!element || !area || !bar || !QTest::qWaitForWindowExposed(dialog))
            return QColor();
        area->ensureWidgetVisible(element); // the user scrolls to it
        auto *stack = element->findChild<QWidget *>(QStringLiteral("transferStack"));
        const QPoint middle = stack->rect().center();
        // Starting on the bar makes the next move enter the picture from outside, even if the
        // pointer was already at that spot from an earlier showing.
        qm_test::PointAt(bar, QPoint(5, 5));
        qm_test::PointAt(stack, middle);
        // The grabbed picture uses the stack's own coordinates, so the point that was hovered is
        // also the one read back.
        return stack->grab().toImage().pixelColor(middle);
    }
};

// Follows one paste along its whole way: the dock button fills the transfer buffer, the dialog
// pastes it into an exposure mask, the parameter block points to that mask and the result picture
// changes.
TEST_F(SePaTransferDialog, TheDocksMaskLandsInTheMaskAndReachesTheResult)
{
    OpenImage(48, 32);
    ASSERT_NE(m_Window->SelectivePainter(), nullptr);
    const std::vector<uint16_t> before = CurrentResult();
    ASSERT_FALSE(before.empty());
    std::vector<quint16> transferred;
    Desc target;
    bool shown = false;
    const auto act = qm_test::WhenModalShows([&](QWidget *dialog) {
        ASSERT_EQ(dialog->objectName(), QStringLiteral("selective_painter_transfer"));
        shown = true;
        const MP_TransferBufferRecord &buffer = MP_TransferBuffer;
        ASSERT_EQ(buffer.bitsPerPixel, 16);
        // With 16 bits per pixel the buffer holds one value per pixel, so width times height
        // values are the whole mask. It is copied while the dialog shows, to compare with the mask
        // after closing.
        transferred.assign(buffer.data, buffer.data + size_t(buffer.width) * size_t(buffer.height));
        // Asked for inside the dialog because this test does not initialise the painter itself;
        // the click on the dock button does that on the way here.
        target = Transfer().Describe(Desc::eStandard, 2); // an exposure mask
        Press(dialog, Desc::eStandard, 2, "transferPaste");
        Close(dialog);
    });
    testing::internal::CaptureStdout();
    QTest::mouseClick(PostDock()->findChild<QPushButton *>(QStringLiteral("m_pTransferMaskButton")), Qt::LeftButton);
    m_Log = testing::internal::GetCapturedStdout();
    // Without this check an action that never ran would leave both the target and the copy unset,
    // and the comparisons below would say nothing.
    ASSERT_TRUE(shown);
    ASSERT_TRUE(target.IsValid());
    EXPECT_EQ(Pixels(target), transferred);
    EXPECT_TRUE(Masks().GetMask(target).GetParam()->bActive);
    EXPECT_TRUE(Masks().GetMask(target).GetParam()->bOccupied);
    // The block hands the mask to the pipeline, and the result was calculated with it.
    const SPEffectParams &block = *Painter().GetCalcParameters();
    // The block's masks are indexed by sub type, not by list position. One pixel is enough here,
    // as the full content has already been compared above.
    ASSERT_NE(block.effect_mask[target.iSubType], nullptr);
    EXPECT_EQ(block.effect_mask[target.iSubType][0], transferred[0]);
    EXPECT_NE(CurrentResult(), before);
    EXPECT_NE(m_Log.find("SelectivePainterTransfer::CTransfer::OnPaste()"), std::string::npos);
    // The tests that enter through the dock's buttons end with this call; those that show the
    // dialog through Run or Show do not need it.
    MP_UI_SetSelectivePainterActive(0);
}

// Focus peaking's mask button hands the sharpness mask of the shown result to the painter's
// transfer dialog, clicked as the user clicks it in the dock.
TEST_F(SePaTransferDialog, FocusPeakingHandsItsSharpnessMaskToThePainter)
{
    OpenImage(48, 32);
    ASSERT_NE(m_Window->SelectivePainter(), nullptr);
    HDRPostProcessingDockWidget *dock = PostDock();
    // Events are processed between scrolling and clicking so that the button has reached its new
    // place before the click is aimed at it in the window.
    const auto clickInDock = [dock](const char *name) {
        auto *button = dock->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        dock->ScrollArea()->ensureWidgetVisible(button); // the user scrolls to it
        QApplication::processEvents();
        qm_test::ClickInWindow(button);
    };
    testing::internal::CaptureStdout();
    clickInDock("m_pFocusPeakingButton");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dock->isFocusPeakingActive());
    auto *transfer = dock->findChild<QPushButton *>(QStringLiteral("m_pFocusPeakingTransferMaskButton"));
    ASSERT_NE(transfer, nullptr);
    EXPECT_TRUE(transfer->isVisible());
    EXPECT_TRUE(transfer->isEnabled());

    // The mask the dialog should get: the sharpness of the full-size result, one grey channel.
    const auto *threshold = dock->findChild<HDRSlider *>(QStringLiteral("m_pFocusPeakingValueSlider"));
    // Recomputes the mask independently of the dock, with the same threshold slider. The slider's
    // relative value is scaled to 16 bits, so 0.5 becomes 32767 after truncation. Size is an
    // output, set even when there is no picture and the returned mask is empty.
    const auto sharpness = [&](QSize &size) {
        int width = 0, height = 0;
        const uint16_t *shown = m_Window->GetCurrentImage(&width, &height);
        size = QSize(width, height);
        std::vector<quint16> mask;
        if (!shown)
            return mask;
        // The calculation writes three channels per pixel, while the transfer buffer carries one.
        // The loop below keeps the first channel: mask pixel 5 comes from grey[15].
        std::vector<uint16_t> grey(size_t(width) * size_t(height) * 3);
        MP_UI_CalcFocusPeakingMask(width, height, shown, grey.data(), int(threshold->GetRelativeValue() * 65535.0f));
        mask.resize(size_t(width) * size_t(height));
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = grey[i * 3];
        return mask;
    };

    // Taken while the dialog shows: the dock has left the preview mode for it, and the shown
    // result is the full-size one (with the peaking marks of its last run).
    std::vector<quint16> handed, expected;
    QSize size, handedSize;
    const auto act = qm_test::WhenModalShows([&](QWidget *dialog) {
        ASSERT_EQ(dialog->objectName(), QStringLiteral("selective_painter_transfer"));
        // Calculated before the buffer is read and the dialog closed, as closing brings the
        // preview mode back and with it possibly another shown picture.
        expected = sharpness(size);
        const MP_TransferBufferRecord &buffer = MP_TransferBuffer;
        ASSERT_EQ(buffer.bitsPerPixel, 16);
        handedSize = QSize(buffer.width, buffer.height);
        handed.assign(buffer.data, buffer.data + size_t(buffer.width) * size_t(buffer.height));
        Close(dialog);
    });
    testing::internal::CaptureStdout();
    clickInDock("m_pFocusPeakingTransferMaskButton");
    m_Log = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(expected.empty());
    // A mask of one constant value would match too easily, so the comparison counts only if the
    // expected mask varies.
    ASSERT_NE(*std::min_element(expected.begin(), expected.end()), *std::max_element(expected.begin(), expected.end()))
        << "the test picture has sharp and smooth parts";
    EXPECT_EQ(handedSize, size);
    EXPECT_EQ(handed, expected);
    // Showing the dialog leaves the preview mode for a while; afterwards both focus peaking and
    // the preview mode have to be on as before.
    EXPECT_TRUE(dock->isFocusPeakingActive());
    EXPECT_TRUE(CProgramState::Instance()->m_bPreviewMode) << "the preview mode comes back";
    MP_UI_SetSelectivePainterActive(0);
}

// Pastes the same incoming picture into the same held mask once per button and compares each
// result with a plain calculation on copies.
TEST_F(SePaTransferDialog, EachCombineModeMatchesTheSameComputationOnCopies)
{
    Start();
    const QSize size = MaskSize();
    const size_t count = size_t(size.width()) * size_t(size.height());
    std::vector<quint16> held(count), incoming(count), picture(count * 3);
    // The two patterns give both orders of size, so minimum and maximum each pick from either
    // side. At i = 1 held is 40503 and incoming 40510, a difference of 7; at i = 17 they are 33199
    // and 33198, a difference of 1.
    for (size_t i = 0; i < count; ++i) {
        held[i] = quint16((i * 2654435761u) >> 16);
        incoming[i] = quint16((i * 40503u + 7u) & 0xFFFF);
    }
    incoming[0] = held[0]; // equal values: maximum minus minimum gives 0
    const struct {
        const char *button;
        std::function<quint16(quint16, quint16)> combine;
    } cases[] = {
        {"transferPaste", [](quint16, quint16 s) { return s; }},
        {"transferPasteMax", [](quint16 d, quint16 s) { return std::max(d, s); }},
        {"transferPasteMin", [](quint16 d, quint16 s) { return std::min(d, s); }},
        {"transferPasteMaxSubMin", [](quint16 d, quint16 s) { return quint16(std::max(d, s) - std::min(d, s)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        const Desc target = Transfer().Describe(Desc::eTexture, 1);
        ASSERT_TRUE(target.IsValid());
        // Filled again for each case, since the paste of the previous case has overwritten the
        // mask.
        SetPixels(target, held);
        std::vector<quint16> expected(count);
        // The first argument is what the mask holds and the second what arrives; only the plain
        // paste ignores the first.
        for (size_t i = 0; i < count; ++i)
            expected[i] = c.combine(held[i], incoming[i]);
        const Desc result = Run(2, incoming, size, false, [&](QWidget *dialog) {
            Press(dialog, Desc::eTexture, 1, c.button);
            Close(dialog);
        });
        EXPECT_FALSE(result.IsValid()) << "the close button names no mask";
        EXPECT_EQ(Pixels(target), expected);
        EXPECT_EQ(Pixels(target)[0], c.button == std::string("transferPasteMaxSubMin") ? 0 : expected[0]);
    }
}

// Two modal windows follow one dock click: the transfer dialog, left through its open button, and
// then the painter, which must stand at the pasted mask with the paste as an undoable step.
TEST_F(SePaTransferDialog, ThePainterOpensAtThePastedMaskAndUndoTakesThePasteBack)
{
    OpenImage(48, 32);
    ASSERT_NE(m_Window->SelectivePainter(), nullptr);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Painter().InitOnly(CSelectivePainter::eAllMaskTypes));
    testing::internal::GetCapturedStdout();
    const Desc target = Transfer().Describe(Desc::eStandard, 3);
    ASSERT_TRUE(target.IsValid());
    std::vector<quint16> held(size_t(MaskSize().width()) * size_t(MaskSize().height()));
    // The values differ from pixel to pixel and wrap at 16 bits (676 * 97 = 65572 becomes 36), so
    // an undo that restored only part of the mask, or shifted it, would show.
    for (size_t i = 0; i < held.size(); ++i)
        held[i] = quint16(i * 97u);
    SetPixels(target, held);

    std::vector<quint16> pasted, afterUndo, afterRedo;
    Desc selected;
    int selectorRow = -1;
    bool undoEnabled = false;
    // Called once per modal window, in order of appearance, and tells them apart by object name.
    // The dialog branch returns without Close because the open button already ends the dialog.
    qm_test::EachModalAction act([&](QWidget *modal) {
        if (modal->objectName() == QStringLiteral("selective_painter_transfer")) {
            Press(modal, Desc::eStandard, 3, "transferPasteMax");
            pasted = Pixels(target);
            Press(modal, Desc::eStandard, 3, "transferOpen");
            return;
        }
        ASSERT_EQ(modal->objectName(), QStringLiteral("selective_painter_window"));
        // Read while the painter is open and before undo is pressed, so it is the mask the painter
        // opened at, not one chosen later.
        selected = Masks().GetSelectedMask();
        if (auto *selector = modal->findChild<QComboBox *>(QStringLiteral("SePaSubTypeSelector")))
            selectorRow = selector->currentIndex();
        auto *undo = modal->findChild<QAbstractButton *>(QStringLiteral("SP_Undo"));
        ASSERT_NE(undo, nullptr);
        undoEnabled = undo->isEnabled();
        QTest::mouseClick(undo, Qt::LeftButton);
        // Each state is copied right after its click, since redo overwrites what undo restored.
        afterUndo = Pixels(target);
        QTest::mouseClick(modal->findChild<QAbstractButton *>(QStringLiteral("SP_Redo")), Qt::LeftButton);
        afterRedo = Pixels(target);
        // Ends the painter's modal loop; until then the click on the dock button below does not
        // return.
        static_cast<QDialog *>(modal)->accept();
    });
    testing::internal::CaptureStdout();
    QTest::mouseClick(PostDock()->findChild<QPushButton *>(QStringLiteral("m_pTransferMaskButton")), Qt::LeftButton);
    m_Log = testing::internal::GetCapturedStdout();
    // Exactly two windows: a message box or a painter that failed to open would change the count.
    EXPECT_EQ(act.Count(), 2);
    ASSERT_FALSE(pasted.empty());
    // If the maximum had left the mask as it was, the undo comparison below would pass without any
    // undo.
    EXPECT_NE(pasted, held);
    EXPECT_EQ(selected, target);
    EXPECT_EQ(selectorRow, 3);
    EXPECT_TRUE(undoEnabled);
    EXPECT_EQ(afterUndo, held) << "undo restores the mask byte for byte";
    EXPECT_EQ(afterRedo, pasted);
    MP_UI_SetSelectivePainterActive(0);
}

// Once a list is reordered, position and slot differ. The element at position 0 now stands for
// slot 3, so the picture must go into composite image 3 and leave image 0 empty.
TEST_F(SePaTransferDialog, AnImageFillsTheCompositeImageOfTheMaskAtTheTopOfItsList)
{
    Start();
    // The user moved the fourth composite mask to the top of its list.
    ASSERT_TRUE(Painter().GetSubTypeLists().MoveSubType(Desc::eComposite, 3, CSePa_SubTypeLists::eMoveToTop));
    const unsigned slot = Painter().GetSubTypeLists().GetSubTypeAt(Desc::eComposite, 0);
    ASSERT_EQ(slot, 3u);
    const QSize size = MaskSize();
    std::vector<quint16> image(size_t(size.width()) * size_t(size.height()) * 3);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = quint16(i * 31u);
    // Mode 1 takes three values per pixel. Direct showing offers the open button, which ends the
    // dialog and makes Show return the chosen mask.
    const Desc result = Run(1, image, size, true, [&](QWidget *dialog) {
        Press(dialog, Desc::eComposite, 0, "transferPaste");
        Press(dialog, Desc::eComposite, 0, "transferOpen");
    });
    // Built from slot 3 rather than position 0, so it names the mask independently of the list
    // order.
    const Desc target(Desc::eComposite, Desc::sGetSubType(Desc::eComposite, 3));
    EXPECT_EQ(result, target);
    TSePa_ImageBuffer &composite = Painter().GetImageContainer().GetImage(3);
    ASSERT_EQ(composite.Size(), size);
    EXPECT_TRUE(composite.GetParam()->bOccupied);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), composite.GetDataAccess()));
    EXPECT_TRUE(Masks().GetMask(target).GetParam()->bActive);
    const SSePa_TypeParam &param = Masks().GetTypeParam(target);
    // A pasted picture has no file, so the path holds this fixed name; the comparison depends on
    // its exact spelling.
    EXPECT_EQ(param.strCOM_ImagePath, QStringLiteral("TransferedImage"));
    EXPECT_EQ(param.iCOM_OriginalWidth, size.width());
    EXPECT_EQ(param.iCOM_OriginalHeight, size.height());
    EXPECT_FALSE(Painter().GetImageContainer().GetImage(0).GetParam()->bOccupied);
}

// Gathers everything visible while the dialog is open and checks it after closing. Mode 2 shows
// the mask groups with the combine buttons, mode 1 only the composite group with a plain paste;
// direct showing adds the open button to either.
TEST_F(SePaTransferDialog, EachModeShowsItsGroupsAndButtons)
{
    Start();
    const QSize size = MaskSize();
    // Three values per pixel serve both modes: mode 1 needs them all, mode 2 reads only the first
    // third.
    const std::vector<quint16> picture(size_t(size.width()) * size_t(size.height()) * 3, 30000);
    const char *const all[] = {"transferPaste", "transferPasteMax", "transferPasteMin", "transferPasteMaxSubMin",
                               "transferOpen"};
    const std::set<std::string> combine = {"transferPaste", "transferPasteMax", "transferPasteMin",
                                           "transferPasteMaxSubMin"};
    const struct {
        int mode;
        bool direct;
        std::set<int> groups; // the types with visible elements
        std::set<std::string> buttons;
    } cases[] = {
        {2,
         true,
         {0, 1, 2, 4, 5},
         {"transferPaste", "transferPasteMax", "transferPasteMin", "transferPasteMaxSubMin", "transferOpen"}},
        {2, false, {0, 1, 2, 4, 5}, combine},
        {1, true, {1}, {"transferPaste", "transferOpen"}},
        {1, false, {1}, {"transferPaste"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " direct " << c.direct);
        std::set<int> groups;
        std::set<int> gaps;
        std::vector<std::set<std::string>> buttons;
        int standardShown = 0;
        std::vector<int> groupTops;
        Run(c.mode, picture, size, c.direct, [&](QWidget *dialog) {
            // Runs over every type and well past the listed positions, so that a group or element
            // that should be hidden is noticed too. Positions without an element are skipped.
            for (int type = 0; type < CSePa_MaskDescription::eTypeCount; ++type) {
                for (int position = 0; position < 32; ++position) {
                    CElement *element = Element(dialog, type, position);
                    if (!element || !element->isVisible())
                        continue;
                    groups.insert(type);
                    standardShown += type == 0;
                    std::set<std::string> shown;
                    // Each element is expected to own all five buttons whatever the mode; a mode
                    // hides the ones it does not offer, and only the visible names are collected.
                    for (const char *name : all)
                        if (element->findChild<QPushButton *>(QLatin1String(name))->isVisible())
                            shown.insert(name);
                    buttons.push_back(shown);
                }
                if (QWidget *gap = dialog->findChild<QWidget *>(QStringLiteral("transferGap%1").arg(type)))
                    if (gap->isVisible())
                        gaps.insert(type);
            }
            // Element tops in group order: standard, composite, texture, colour filter, colorize.
            for (int type : {0, 1, 2, 4, 5})
                if (CElement *first = Element(dialog, type, 0); first && first->isVisible())
                    groupTops.push_back(first->mapTo(dialog, QPoint(0, 0)).y());
            Close(dialog);
        });
        EXPECT_EQ(groups, c.groups);
        // No gap above the first group shown.
        const std::set<int> expectedGaps = c.mode == 2 ? std::set<int>{1, 2, 4, 5} : std::set<int>();
        EXPECT_EQ(gaps, expectedGaps);
        EXPECT_TRUE(std::is_sorted(groupTops.begin(), groupTops.end()));
        if (c.mode == 2) {
            EXPECT_EQ(standardShown, 12) << "the listed standard masks";
        }
        for (const auto &shown : buttons)
            EXPECT_EQ(shown, c.buttons);
    }
}

// The composite element shows its mask normally and its composite picture under the pointer, but
// only while the painter holds one. The same hover is done before and after the painter is
// cleared.
TEST_F(SePaTransferDialog, AHoverShowsOnlyACompositePictureThePainterHoldsAndNothingLargeStays)
{
    Start();
    const QSize size = MaskSize();
    const size_t pixels = size_t(size.width()) * size_t(size.height());
    // A bright picture into the first composite mask's image, through an image transfer.
    Run(1, std::vector<quint16>(pixels * 3, 60000), size, false, [&](QWidget *dialog) {
        Press(dialog, Desc::eComposite, 0, "transferPaste");
        Close(dialog);
    });
    // Scaled to 8 bits, 30000 is about 117 and the composite's 60000 about 233. The transferred
    // grey therefore lies between the limits of 30 and 200 below, and showing it by mistake would
    // fail either check.
    const std::vector<quint16> grey(pixels, 30000);
    // Shows the dialog, hovers and closes without pasting, so calling it does not change the masks
    // and it can be used twice.
    const auto hovered = [&] {
        QColor shown;
        Run(2, grey, size, false, [&](QWidget *dialog) {
            shown = HoveredColour(dialog, Desc::eComposite, 0);
            Close(dialog);
        });
        // The full-size pictures the dialog worked with are gone once it is closed.
        EXPECT_EQ(Transfer().MainControls()->WorkImage().ElementCount(), 0u);
        return shown;
    };
    // The mask is black; hovering it shows its composite picture.
    EXPECT_GT(hovered().lightness(), 200);

    // Emptied as a project reset empties it: the composite picture is gone, and hovering
    // shows the black mask, not the picture from before.
    testing::internal::CaptureStdout();
    Painter().Clear();
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(Painter().GetImageContainer().GetImage(0).GetParam()->bOccupied);
    const QColor afterClear = hovered();
    // An invalid colour also has a lightness of 0 and would pass the next check, so a hover that
    // never took place is ruled out here.
    EXPECT_TRUE(afterClear.isValid());
    EXPECT_LT(afterClear.lightness(), 30) << afterClear.name().toStdString();
}

// A picture one pixel wider than the masks, 49 x 32 against 48 x 32, must be refused by each paste
// button with a message, leaving pixels and flags alone.
TEST_F(SePaTransferDialog, APictureOfAnotherSizeIsRefusedAndNothingChanges)
{
    Start();
    const QSize size = MaskSize();
    const Desc target = Transfer().Describe(Desc::eStandard, 0);
    const std::vector<quint16> held(size_t(size.width()) * size_t(size.height()), 1234);
    SetPixels(target, held);
    const QSize wider(size.width() + 1, size.height());
    const std::vector<quint16> picture(size_t(wider.width()) * size_t(wider.height()), 60000);
    int messages = 0;
    // Handles both the dialog and the message boxes that open on top of it: a box is counted and
    // accepted, which lets the press that caused it return.
    qm_test::EachModalAction act([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++messages;
            box->accept();
            return;
        }
        // The presses run after this action has returned, so that it can answer the messages.
        QTimer::singleShot(0, modal, [modal] {
            Press(modal, Desc::eStandard, 0, "transferPaste");
            Press(modal, Desc::eStandard, 0, "transferPasteMax");
            Close(modal);
        });
    });
    testing::internal::CaptureStdout();
    // Shown directly instead of through Run, as the action above already handles every modal
    // window of this test.
    Transfer().Show(2, picture.data(), wider, CSelectivePainter::eAllMaskTypes, false);
    m_Log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(Pixels(target), held);
    // SetPixels does not touch the flags, so an active mask here could only come from a refused
    // paste.
    EXPECT_FALSE(Masks().GetMask(target).GetParam()->bActive);
    EXPECT_NE(m_Log.find("SelectivePainterTransfer::CTransfer::Paste() -> Size differs"), std::string::npos);
}

// Two things about the returned mask and the input: a mask chosen in one showing must not be
// returned by the next, and a picture with an empty size or no data never gets as far as the
// dialog.
TEST_F(SePaTransferDialog, EmptyPicturesShowNothingAndEscapeNamesNoMask)
{
    Start();
    const QSize size = MaskSize();
    const std::vector<quint16> picture(size_t(size.width()) * size_t(size.height()) * 3, 30000);
    // The painter opened at a mask in one showing ...
    EXPECT_TRUE(Run(2, picture, size, true, [&](QWidget *dialog) {
                    Press(dialog, Desc::eStandard, 1, "transferOpen");
                }).IsValid());
    // ... does not open there again when a later one is left with Escape.
    EXPECT_FALSE(
        Run(2, picture, size, true, [](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }).IsValid());
    // Zero width, negative height and missing data, each with the other inputs valid, so that
    // every case tests one condition alone.
    const struct {
        QSize size;
        bool data;
    } cases[] = {{QSize(0, size.height()), true}, {QSize(size.width(), -1), true}, {size, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " data " << c.data);
        int shown = 0;
        // Closes whatever appears, even a dialog that should not be there, so a wrong showing ends
        // as a wrong count instead of a test that hangs.
        qm_test::EachModalAction act([&](QWidget *modal) {
            ++shown;
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->accept();
            else
                Close(modal);
        });
        testing::internal::CaptureStdout();
        const Desc result =
            Transfer().Show(2, c.data ? picture.data() : nullptr, c.size, CSelectivePainter::eAllMaskTypes, true);
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(result.IsValid());
        // Missing data is reported (one message box); an empty size shows nothing at all.
        EXPECT_EQ(shown, c.data ? 0 : 1);
    }
}

} // namespace transfer_dialog_test
