// The mask panel offscreen, driven as a user would: the type row offers only the types the
// painter may show, the sub-type selector follows the type, activating and the intensity
// reach the selected mask's records, the operation buttons reach the host (and the
// painter's masks change and come back with undo), the gradient dialog pours a gradient, the
// selector's context menu moves and renames sub-types, a page's defaults button restores
// the record, the perspective buttons signal the canvas, and the sub-type lists survive a
// save and load. No translator is installed, so the sub-types show their keys.

#include "painter_window_fixture.h"

#include "selectivepainter/container_mask_host.h"
#include "selectivepainter/mask_container.h"
#include "selectivepainter/mask_controls.h"
#include "selectivepainter/selective_painter.h"

#include "../foundation/fake_main_window.h"
#include "../foundation/modal_helpers.h"

#include "foundation/GUI/check_box.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mask_controls_test
{

// The painter's masks at 16 x 8, available, with a plain ramp as every gradient.
struct SMaskControlsTestMasks {
    // Every plane holds 16 * 8 = 128 values, the count the fill loops of the panel tests and
    // PlaneValues() repeat. Changing the size here means changing all of them.
    SMaskControlsTestMasks()
    {
        masks.tCreateMasks(QSize(16, 8));
        masks.SetAvailable();
        masks.SetGradientCombiner([](int, quint16 *mask, int width, int height, int) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    mask[y * width + x] = quint16(width > 1 ? (65535 * x) / (width - 1) : 65535);
            return true;
        });
    }
    CSePa_MaskContainer masks;
    CSePa_SubTypeLists subTypes;
};

// The host over the painter's masks, recording every operation the panel asks for.
class CRecordingHost : public SMaskControlsTestMasks, public CSePa_ContainerMaskHost
{
public:
    // SMaskControlsTestMasks is the first base, so masks and subTypes are constructed before the
    // host base receives them. Swapping the two bases would hand over members that do not exist
    // yet.
    CRecordingHost() : CSePa_ContainerMaskHost(masks, subTypes, nullptr)
    {
        m_OnRecalculate = [this] { ++recalculations; };
    }
    // The request is noted before it is forwarded, so an operation the user cancels still counts
    // as asked for. Forwarding to the real host then lets a test check the effect on the plane as
    // well as the request.
    bool RunMaskOperation(ESePa_MaskOperation operation, int argument) override
    {
        operations.emplace_back(operation, argument);
        return CSePa_ContainerMaskHost::RunMaskOperation(operation, argument);
    }
    int Recalculations() const { return recalculations; }
    // The plane is looked up through the current selection at each call. A pointer kept from here
    // still belongs to the earlier mask once another row or type is picked.
    quint16 *Plane() { return masks.GetMask(SelectedMask()).GetDataAccess(); }
    // Returns a copy, so a test can hold a state and compare it after later operations have
    // written into the plane.
    std::vector<uint16_t> PlaneValues()
    {
        const quint16 *plane = Plane();
        return std::vector<uint16_t>(plane, plane + 16 * 8);
    }
    std::vector<std::pair<ESePa_MaskOperation, int>> operations;
    int recalculations = 0;
};

// Opens the selector's context menu on a row and chooses the action with that object name;
// an empty name closes the menu. Returns the object names of the visible actions, a
// disabled one behind "-".
QStringList maskControlsTestMenu(GUI::CComboBox *selector, int row, const QString &choose)
{
    // The list is filled by the timer while the emit below is still running, because the handler
    // of the signal blocks in the menu's own event loop. The lambda's references to locals hold
    // for the same reason.
    QStringList offered;
    QTimer timer;
    // The menu does not exist yet when the timer starts, so each tick looks for an active popup
    // and simply waits for the next tick while there is none.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopping comes before any choice: Rename opens a dialog with an event loop of its own,
        // in which this timer would otherwise fire again.
        timer.stop();
        // The states are gathered before an action is triggered, so they describe the menu as it
        // was offered. A visible but disabled MoveUp is reported as "-MoveUp", a hidden action is
        // left out.
        for (QAction *action : menu->actions())
            if (action->isVisible())
                offered << (action->isEnabled() ? QString() : QStringLiteral("-")) + action->objectName();
        // The action is made current and confirmed with Return, so it runs through the menu's own
        // key handling. The early return skips close(), which serves the empty name and a name
        // that is not in the menu.
        for (QAction *action : menu->actions())
            if (!choose.isEmpty() && action->objectName() == choose) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    });
    timer.start(10);
    // The signal is emitted directly in place of a right click, which lets the test name the row
    // without opening the selector's list.
    emit selector->SigContextMenu(row, selector->mapToGlobal(QPoint(2, 2)));
    return offered;
}

// The engine is started once for the suite, while googletest builds a new fixture object for each
// test. Host, masks and panel therefore begin fresh, and no test depends on the sub-type order or
// the records another one left behind.
class SePaMaskControls : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }
    void SetUp() override
    {
        // Output is held back from before the panel is built, and TearDown prints it only when the
        // test failed.
        testing::internal::CaptureStdout();
        MakePanel();
    }
    void TearDown() override
    {
        // The panel goes first so that whatever it prints while being destroyed still lands in the
        // captured log.
        m_pPanel.reset();
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(log.c_str(), stdout);
    }

    // A test calls this again to get a second panel over the same host. The explicit reset
    // matters: make_unique alone would build the new panel while the old one is still attached to
    // the host, since the assignment destroys the old one last.
    void MakePanel(const CSePa_MaskControls::FillLayerFX &fill = {})
    {
        m_pPanel.reset();
        m_pPanel = std::make_unique<CSePa_MaskControls>(&m_Host, nullptr, fill);
        // 0x3F sets the bits of all six types, 0 to 5. The panel itself leaves out type 3, as the
        // first test checks.
        m_pPanel->SetOfferedTypes(0x3F);
        m_pPanel->show();
    }

    // A wrong object name is reported as a failure with that name, which is more telling than the
    // null pointer the caller gets back.
    template <class T = QWidget> T *Child(const char *name) const
    {
        T *child = m_pPanel->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Unlike the window fixture's Click, this one does not check that the button is enabled. A
    // click that was not accepted shows up in the expectations after it.
    void Click(const char *name) const { QTest::mouseClick(Child<QPushButton>(name), Qt::LeftButton); }
    // The handle moves with the value, so its rectangle is read at the moment of the double-click
    // and not kept from an earlier one.
    static void DoubleClickHandle(GUI::CSlider *slider)
    {
        QTest::mouseDClick(slider->Slider(), Qt::LeftButton, {}, slider->Slider()->HandleRect().center());
    }
    GUI::CComboBox *Selector() const { return Child<GUI::CComboBox>("SePaSubTypeSelector"); }
    QStringList SelectorTexts() const
    {
        QStringList texts;
        for (int i = 0; i < Selector()->count(); ++i)
            texts << Selector()->itemText(i);
        return texts;
    }
    // Chooses a sub-type the way a user does: through the selector.
    void PickRow(int row) const { Selector()->setCurrentIndex(row); }
    // The position in the table is the type number used in the masks' descriptions, so the order
    // of the names must follow the types. SP_Mode3D stays in as a placeholder for type 3, although
    // its button is not offered.
    void PickType(int type) const
    {
        static const char *const buttons[6] = {"SP_ModeEffects", "SP_ModeComposite",   "SP_ModeTexture",
                                               "SP_Mode3D",      "SP_ModeColorFilter", "SP_ModeColorize"};
        Click(buttons[type]);
    }
    // Resolves the selected mask anew on each call. After PickRow or PickType the same expression
    // speaks about another mask, so tests call it again instead of holding the reference.
    SSePa_MaskBufferParam &Buffer() { return *m_Host.MaskBufferParam(m_Host.SelectedMask()); }
    CSePa_MaskParam &Record() { return *m_Host.MaskParam(m_Host.SelectedMask()); }

    QStringList ContextMenu(int row, const QString &choose) { return maskControlsTestMenu(Selector(), row, choose); }

    // Declared before the panel because the panel works on this host by pointer: members are
    // destroyed in reverse order, so the host outlives it.
    CRecordingHost m_Host;
    std::unique_ptr<CSePa_MaskControls> m_pPanel;
};

TEST_F(SePaMaskControls, OffersOnlyTheOpenedTypesAndHidesTheRowForOne)
{
    const auto flag = CSePa_SubTypeLists::GetTypeFlag;
    // The last case opens types 3 and 4. As 3 is not offered, just type 4 remains, and the row
    // hides exactly as it does for a single flag.
    const struct {
        quint32 flags;
        std::vector<int> shown;
        bool row;
        int selected;
    } cases[] = {
        // 3D has no enabled mask and is never offered.
        {0x3F, {0, 1, 2, 4, 5}, true, 0},
        {flag(0), {0}, false, 0},
        {flag(2) | flag(5), {2, 5}, true, 2},
        {flag(3) | flag(4), {4}, false, 4},
    };
    const char *const buttons[6] = {"SP_ModeEffects", "SP_ModeComposite",   "SP_ModeTexture",
                                    "SP_Mode3D",      "SP_ModeColorFilter", "SP_ModeColorize"};
    // One panel goes through all the cases, so the selected type must also move when the current
    // one is withdrawn: type 0 is current when only 2 and 5 are opened, and the panel falls to 2.
    for (const auto &c : cases) {
        m_pPanel->SetOfferedTypes(c.flags);
        for (int type = 0; type < 6; ++type) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), type) != c.shown.end();
            // isVisible() also depends on the row being shown, whereas isVisibleTo(row) asks for
            // the button's own state below it. With flag(0) alone, the first is false for the
            // Effects button and the second is true.
            EXPECT_EQ(Child(buttons[type])->isVisible(), expected && c.row) << c.flags << " type " << type;
            EXPECT_EQ(Child(buttons[type])->isVisibleTo(Child("SePaMaskTypeRow")), expected);
        }
        EXPECT_EQ(Child("SePaMaskTypeRow")->isVisible(), c.row) << c.flags;
        EXPECT_EQ(m_pPanel->CurrentType(), c.selected);
    }
}

TEST_F(SePaMaskControls, TypeButtonsSwitchTheSelectorAndTheSelectedMask)
{
    QSignalSpy updates(m_pPanel.get(), &CSePa_MaskControls::SigUpdate);
    // The panel starts on type 0, so the cases begin with another type and come back to 0 at the
    // end. That way each of them is a real switch, and type 0 is current for the repeated click
    // that follows.
    const struct {
        int type;
        QString first, last;
        int count;
        int firstMaskKey;
    } cases[] = {
        {5, "mask_colorize_1", "mask_colorize_8", 8, 500},
        {1, "mask_composite_1", "mask_composite_8", 8, 100},
        {4, "mask_colorfilter_red", "mask_colorfilter_purple", 8, 400},
        {0, "mask_standard_originalblend", "mask_standard_sharpen", 12, 0},
    };
    for (const auto &c : cases) {
        // Emptying the spy ties the last recorded update to this switch and not to the one before.
        updates.clear();
        PickType(c.type);
        EXPECT_EQ(m_pPanel->CurrentType(), c.type);
        const QStringList texts = SelectorTexts();
        ASSERT_EQ(texts.size(), c.count) << c.type;
        EXPECT_EQ(texts.front(), c.first);
        EXPECT_EQ(texts.back(), c.last);
        // Switching the type also selects a mask: the first row of type 5 has key 500, the first
        // row of type 1 has key 100.
        EXPECT_EQ(m_Host.SelectedMask(), CSePa_MaskDescription(c.type, c.firstMaskKey));
        ASSERT_FALSE(updates.isEmpty());
        EXPECT_EQ(updates.back().at(0).toUInt(), 16u);
    }
    // The same type again changes nothing.
    updates.clear();
    PickType(0);
    EXPECT_TRUE(updates.isEmpty());

    // The third standard row is the brightening exposure (mask key 2); another type starts
    // at its first row, and so does the way back.
    PickRow(2);
    EXPECT_EQ(m_Host.SelectedMask(), CSePa_MaskDescription(0, 2));
    PickType(2);
    // Row 5 of the texture type is key 205. The selection is moved off the first row here so that
    // the return to type 0 cannot pass merely because an old row number was kept.
    PickRow(5);
    EXPECT_EQ(m_Host.SelectedMask(), CSePa_MaskDescription(2, 205));
    PickType(0);
    EXPECT_EQ(Selector()->currentIndex(), 0);
    EXPECT_EQ(m_Host.SelectedMask(), CSePa_MaskDescription(0, 0));
}

TEST_F(SePaMaskControls, ActivateAndIntensityEditTheSelectedMask)
{
    // Row 3 of the colorize type is a mask nobody has switched on, with key 503. The checks before
    // the click fix the inactive state that the activation is measured against.
    PickType(5);
    PickRow(3);
    auto *stack = Child<QStackedWidget>("SePaTypeControlStack");
    auto *intensity = Child<GUI::CSlider>("SePaMaskIntensity");
    EXPECT_FALSE(Buffer().bActive);
    EXPECT_EQ(stack->currentIndex(), 0); // an inactive mask shows no page
    EXPECT_FALSE(intensity->IsEnabled());

    QSignalSpy updates(m_pPanel.get(), &CSePa_MaskControls::SigUpdate);
    // Building the panel and changing type or row may already have asked for recalculations, so
    // the count is compared with this baseline and not with zero.
    const int recalculations = m_Host.Recalculations();
    Click("SP_MaskActivate");
    EXPECT_TRUE(Buffer().bActive);
    EXPECT_EQ(m_Host.Recalculations(), recalculations + 1);
    // Index 0 is the page shown for an inactive mask. Activating moves the stack to index 6, the
    // colorize page.
    EXPECT_EQ(stack->currentIndex(), 6);
    EXPECT_TRUE(intensity->IsEnabled());
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.at(0).at(0).toUInt(), 1u);

    // The slider counts in whole percent and the record holds a fraction, so 30 must arrive as
    // 0.3.
    intensity->SetValue(30);
    EXPECT_FLOAT_EQ(Buffer().fIntensityRel, 0.3f);
    // A double-click puts the intensity at its default, the right end.
    DoubleClickHandle(intensity);
    EXPECT_EQ(intensity->GetValue(), 100);
    EXPECT_FLOAT_EQ(Buffer().fIntensityRel, 1.0f);

    // Another mask shows its own state; coming back shows this one's.
    PickRow(4);
    EXPECT_FALSE(Child<QPushButton>("SP_MaskActivate")->isChecked());
    // The state lives in each mask's record, not in the button. Row 4 showed it unchecked, and
    // returning to row 3 must read it back as checked before the next click switches it off.
    PickRow(3);
    EXPECT_TRUE(Child<QPushButton>("SP_MaskActivate")->isChecked());
    Click("SP_MaskActivate");
    EXPECT_FALSE(Buffer().bActive);
    EXPECT_EQ(stack->currentIndex(), 0);
}

TEST_F(SePaMaskControls, LayerEffectSelectorTakesTheBlendModesItemData)
{
    EXPECT_EQ(Child<QComboBox>("SePaLayerFX")->count(), 0); // nobody gave a list
    // The third entry carries 4 although it sits at index 2. Finding 4 in the record later proves
    // that the item data is stored and not the row.
    MakePanel([](QComboBox *combo) {
        combo->addItem(QStringLiteral("Normal"), 0);
        combo->addItem(QStringLiteral("Lighten"), 1);
        combo->addItem(QStringLiteral("Average"), 4);
    });
    auto *layerFX = Child<QComboBox>("SePaLayerFX");
    ASSERT_EQ(layerFX->count(), 3);
    EXPECT_EQ(layerFX->maxVisibleItems(), 50);
    Click("SP_MaskActivate");
    layerFX->setCurrentIndex(2);
    EXPECT_EQ(Buffer().iLayerFX, 4);
    // The mask of row 1 still has its initial effect, so the list shows its first entry. Going
    // back must turn the stored 4 into index 2 again, which tests the mapping in the other
    // direction.
    PickRow(1);
    EXPECT_EQ(layerFX->currentIndex(), 0);
    PickRow(0);
    EXPECT_EQ(layerFX->currentIndex(), 2);
}

TEST_F(SePaMaskControls, OperationButtonsReachTheHost)
{
    using Op = ESePa_MaskOperation;
    struct SCase {
        const char *button;
        Op operation;
        int argument;
    };
    // Clears the record before each click and expects exactly one entry after it, so a button that
    // triggers two operations fails as well. The ASSERT leaves only this lambda: the rest of that
    // list is skipped while the test goes on.
    const auto run = [this](const std::vector<SCase> &cases) {
        for (const SCase &c : cases) {
            m_Host.operations.clear();
            {
                // Loading a mask asks for the file first; the user cancels here.
                const auto cancel =
                    qm_test::WhenModalShows([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
                Click(c.button);
            }
            ASSERT_EQ(m_Host.operations.size(), 1u) << c.button;
            EXPECT_EQ(m_Host.operations[0].first, c.operation) << c.button;
            EXPECT_EQ(m_Host.operations[0].second, c.argument) << c.button;
        }
    };
    // An active mask with content enables every operation.
    Buffer().bActive = true;
    // Content and flags are written straight into the mask, which the panel does not notice by
    // itself. Update(0) afterwards makes it work out again which buttons are enabled.
    std::fill_n(m_Host.Plane(), 16 * 8, quint16(30000));
    Buffer().bOccupied = true;
    m_pPanel->Update(0);
    // The order matters. Undo follows operations that changed the mask, and Redo follows Undo
    // directly so there is a step to repeat. Copy comes before Clear, because an emptied mask
    // cannot be copied and the pastes further down need the copy. Note that decreasing the
    // intensity passes the larger number, 1160, and increasing it 840.
    run({
        {"SP_ErodeSmall", Op::eErode, 1},
        {"SP_ErodeLarge", Op::eErode, 5},
        {"SP_DilateSmall", Op::eDilate, 1},
        {"SP_DilateLarge", Op::eDilate, 5},
        {"SP_IntensityDecrease", Op::eIntensity, 1160},
        {"SP_IntensityIncrease", Op::eIntensity, 840},
        {"SP_SmoothLight", Op::eSmooth, 0},
        {"SP_SmoothStrong", Op::eSmooth, 1},
        {"SP_SmoothVeryStrong", Op::eSmooth, 2},
        {"SP_MaskInvert", Op::eInvert, 0},
        {"SP_MaskCopy", Op::eCopy, 0},
        {"SP_save_mask", Op::eSave, 0},
        {"SP_Undo", Op::eUndo, 0},
        {"SP_Redo", Op::eRedo, 0},
        {"SP_MaskClear", Op::eClear, 0},
        {"SP_load_mask", Op::eLoad, 0},
    });
    // The combining pastes need another active mask with content than the copied one.
    PickRow(1);
    Buffer().bActive = true;
    // Plane() now leads to the mask of row 1, so the copied mask of row 0 keeps its own pixels.
    std::fill_n(m_Host.Plane(), 16 * 8, quint16(1000));
    Buffer().bOccupied = true;
    m_pPanel->Update(0);
    run({
        {"SP_MaskPaste_Max", Op::ePaste, 1},
        {"SP_MaskPaste_Min", Op::ePaste, 2},
        {"SP_MaskPaste_MaxSubMin", Op::ePaste, 3},
        {"SP_MaskPaste", Op::ePaste, 0},
    });
}

TEST_F(SePaMaskControls, MaskOperationsChangeThePlaneAndUndoBringsItBack)
{
    quint16 *plane = m_Host.Plane();
    // The largest value is 127 * 500 = 63500, which fits into 16 bits, so all 128 values differ.
    // Element 3 is 1500, the one the inversion is checked on.
    for (size_t i = 0; i < 16 * 8; ++i)
        plane[i] = uint16_t(i * 500);
    // Taken before the first operation, as the state two undo steps must lead back to.
    const std::vector<uint16_t> original = m_Host.PlaneValues();
    Click("SP_MaskActivate");
    m_pPanel->Update(0);
    EXPECT_TRUE(Child<QPushButton>("SP_RemoveMask")->isEnabled());
    // The active mask's row is marked.
    EXPECT_NE(Selector()->itemIcon(0).cacheKey(), Selector()->itemIcon(1).cacheKey());

    // Created after the activation, which sends an update of its own, so the inversion is expected
    // to account for the single one counted.
    QSignalSpy updates(m_pPanel.get(), &CSePa_MaskControls::SigUpdate);
    Click("SP_MaskInvert");
    EXPECT_EQ(plane[3], 65535 - 1500);
    // The test has not set this flag itself. An operation that leaves content in the plane has to
    // mark the mask as occupied.
    EXPECT_TRUE(Buffer().bOccupied);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.at(0).at(0).toUInt(), 1u);

    // Two steps now lie on the history, the inversion and the erosion. Both undos together give
    // the original back, and a single redo brings the inversion but not the erosion: element 3 is
    // 65535 - 1500 = 64035 again.
    Click("SP_ErodeLarge");
    Click("SP_Undo");
    Click("SP_Undo");
    EXPECT_EQ(m_Host.PlaneValues(), original);
    Click("SP_Redo");
    EXPECT_EQ(plane[3], 65535 - 1500);

    // Copy, clear, paste: the copy comes back. An empty mask, or the copied one, offers
    // only the plain paste.
    const std::vector<uint16_t> inverted = m_Host.PlaneValues();
    Click("SP_MaskCopy");
    // The selected mask is the copied one here, and combining a mask with itself is not offered.
    EXPECT_FALSE(Child<QPushButton>("SP_MaskPaste_Max")->isEnabled());
    Click("SP_MaskClear");
    EXPECT_EQ(m_Host.PlaneValues(), std::vector<uint16_t>(16 * 8, 0));
    // Copy goes off with the content, but the copy taken before is kept apart from the mask, so
    // the plain paste still works on the emptied plane.
    EXPECT_FALSE(Child<QPushButton>("SP_MaskCopy")->isEnabled());
    Click("SP_MaskPaste");
    EXPECT_EQ(m_Host.PlaneValues(), inverted);

    // Undo keeps the last four changes.
    for (int i = 0; i < 6; ++i)
        Click("SP_MaskInvert");
    // Six further inversions are two more than the history holds, so the oldest steps must have
    // been dropped for the count to be 4.
    EXPECT_EQ(m_Host.masks.UndoCount(), 4);

    {
        // The helper's result is kept in its own block so that the refusal is finished with before
        // the next block prepares the opposite answer.
        const auto no = qm_test::ClickMessageBoxButton(QStringLiteral("Nein"));
        Click("SP_RemoveMask");
    }
    // Declining leaves both the content and the undo history as they were, which the second
    // attempt then needs as its starting point.
    EXPECT_TRUE(Buffer().bOccupied);
    EXPECT_EQ(m_Host.masks.UndoCount(), 4);
    {
        const auto yes = qm_test::ClickMessageBoxButton(QStringLiteral("Ja"));
        Click("SP_RemoveMask");
    }
    EXPECT_FALSE(Buffer().bOccupied);
    EXPECT_FALSE(Buffer().bActive);
    EXPECT_FALSE(Child<QPushButton>("SP_RemoveMask")->isEnabled());
    // A removal is no undo step: the history is gone.
    EXPECT_EQ(m_Host.masks.UndoCount(), 0);
    EXPECT_FALSE(Child<QPushButton>("SP_Undo")->isEnabled());
}

TEST_F(SePaMaskControls, AddGradientRunsOnlyWhenTheDialogIsAccepted)
{
    PickType(1);
    {
        // The dialog is modal and blocks the click below, so the reaction has to be prepared
        // before the button is pressed.
        const auto close = qm_test::WhenModalShows([](QWidget *dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("GradientDialogClose")), Qt::LeftButton);
        });
        Click("SP_AddGradient");
    }
    EXPECT_TRUE(m_Host.operations.empty());
    EXPECT_FALSE(Buffer().bOccupied);

    // Starts after the cancelled attempt, so the updates seen belong to the accepted gradient.
    QSignalSpy updates(m_pPanel.get(), &CSePa_MaskControls::SigUpdate);
    {
        const auto choose = qm_test::WhenModalShows([](QWidget *dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Gradient05")), Qt::LeftButton);
        });
        Click("SP_AddGradient");
    }
    ASSERT_EQ(m_Host.operations.size(), 1u);
    // The button named Gradient05 must arrive as argument 5.
    EXPECT_EQ(m_Host.operations[0], std::make_pair(ESePa_MaskOperation::eAddGradient, 5));
    EXPECT_TRUE(Buffer().bOccupied);
    // Pouring a gradient switches the mask on by itself: nothing in this test clicked the activate
    // button.
    EXPECT_TRUE(Buffer().bActive);
    EXPECT_TRUE(Child<QPushButton>("SP_MaskActivate")->isChecked());
    // The last value is row 7, column 15, where the ramp gives 65535 * 15 / 15 = 65535.
    EXPECT_EQ(m_Host.PlaneValues().back(), 65535);
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_EQ(updates.back().at(0).toUInt(), 1u);
}

TEST_F(SePaMaskControls, ContextMenuMovesAndRenamesEditableSubTypes)
{
    // Standard sub-types can only be activated from the menu; empty masks offer neither.
    EXPECT_EQ(ContextMenu(3, QString()), QStringList({"-ActivateOnlyThis", "-ActivateAllOccupied"}));

    PickType(1);
    // Written behind the panel's back and without an Update(0): the menu has to read the records
    // when it opens.
    m_Host.MaskBufferParam(CSePa_MaskDescription(1, 103))->bOccupied = true;
    // Only row 3 has content, so "only this" is enabled there and disabled on rows 0 and 7, while
    // "all occupied" is enabled on every row tested. The first row cannot move up and the last
    // cannot move down.
    const struct {
        int row;
        QStringList offered;
    } offers[] = {
        {0, {"-ActivateOnlyThis", "ActivateAllOccupied", "-MoveToTop", "-MoveUp", "MoveDown", "MoveToEnd", "Rename"}},
        {3, {"ActivateOnlyThis", "ActivateAllOccupied", "MoveToTop", "MoveUp", "MoveDown", "MoveToEnd", "Rename"}},
        {7, {"-ActivateOnlyThis", "ActivateAllOccupied", "MoveToTop", "MoveUp", "-MoveDown", "-MoveToEnd", "Rename"}},
    };
    for (const auto &o : offers)
        EXPECT_EQ(ContextMenu(o.row, QString()), o.offered) << o.row;

    // Traced by number: row 5 is sub-type 6, so the order becomes 6 1 2 3 4 5 7 8. Moving row 0
    // down gives 1 6 2 and so on, and moving row 0 to the end leaves 6 first and 1 last.
    ContextMenu(5, QStringLiteral("MoveToTop"));
    EXPECT_EQ(SelectorTexts().front(), QStringLiteral("mask_composite_6"));
    ContextMenu(0, QStringLiteral("MoveDown"));
    EXPECT_EQ(SelectorTexts().mid(0, 2), QStringList({"mask_composite_1", "mask_composite_6"}));
    ContextMenu(0, QStringLiteral("MoveToEnd"));
    EXPECT_EQ(SelectorTexts().back(), QStringLiteral("mask_composite_1"));

    {
        const auto rename = qm_test::WhenModalShows([](QWidget *modal) {
            auto *dialog = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            // The blanks around the name must be gone when it is stored, as the plain "Sky" below
            // shows.
            dialog->setTextValue(QStringLiteral("  Sky  "));
            dialog->accept();
        });
        ContextMenu(0, QStringLiteral("Rename"));
    }
    EXPECT_EQ(SelectorTexts().front(), QStringLiteral("Sky"));
    // The name is asked for by the sub-type's own index, 5 for mask_composite_6, although it now
    // stands in row 0. A name belongs to the sub-type and travels with it when the order changes.
    EXPECT_EQ(m_pPanel->SubTypes().GetSubTypeName(1, 5), QStringLiteral("Sky"));
}

TEST_F(SePaMaskControls, ContextMenuActivatesThisOrEveryOccupiedMask)
{
    PickType(5);
    const auto mask = [](int key) { return CSePa_MaskDescription(5, key); };
    for (int key : {500, 502, 503})
        m_Host.MaskBufferParam(mask(key))->bOccupied = true;
    // Mask 501 is active but has no content. Activating all occupied masks must therefore switch
    // it off as well as switching 500, 502 and 503 on.
    m_Host.MaskBufferParam(mask(501))->bActive = true;

    ContextMenu(2, QStringLiteral("ActivateAllOccupied"));
    for (int key = 500; key < 508; ++key)
        EXPECT_EQ(m_Host.MaskBufferParam(mask(key))->bActive, key == 500 || key == 502 || key == 503) << key;

    // Row 3 stands for key 503, as the order of this type has not been changed. The two masks
    // switched on a moment ago have to go off again.
    ContextMenu(3, QStringLiteral("ActivateOnlyThis"));
    for (int key = 500; key < 508; ++key)
        EXPECT_EQ(m_Host.MaskBufferParam(mask(key))->bActive, key == 503) << key;
    // The list is built anew and its first row selected.
    EXPECT_EQ(m_Host.SelectedMask(), mask(500));
    EXPECT_EQ(Selector()->currentIndex(), 0);
    // Only this one is on now; the other occupied masks can still be switched on.
    EXPECT_EQ(ContextMenu(3, QString()).mid(0, 2), QStringList({"-ActivateOnlyThis", "ActivateAllOccupied"}));
}

TEST_F(SePaMaskControls, DefaultsButtonOnlyWhileThePageDiffers)
{
    PickType(5);
    Click("SP_MaskActivate");
    // The button is searched for below the current page because its object name is not unique: the
    // standard page holds an SP_ToDefault of its own, and a search from the panel could return
    // that one.
    auto *page = Child<QStackedWidget>("SePaTypeControlStack")->currentWidget();
    auto *defaults = page->findChild<QPushButton *>(QStringLiteral("SP_ToDefault"));
    ASSERT_NE(defaults, nullptr);
    EXPECT_FALSE(defaults->isEnabled());

    // Pairs each slider with the field it writes, by pointer to member, and with the position a
    // double-click returns to. That is 100 for the first and the middle, 50, for the other two.
    const struct {
        const char *slider;
        float CSePa_MaskParam::*field;
        int doubleClickValue;
    } sliders[] = {
        {"Opakness", &CSePa_MaskParam::fCOLORIZE_Luminance, 100},
        {"Helligkeit", &CSePa_MaskParam::fCOLORIZE_Brightness, 50},
        {"Kontrast", &CSePa_MaskParam::fCOLORIZE_Contrast, 50},
    };
    for (const auto &s : sliders) {
        auto *slider = Child<GUI::CSlider>(s.slider);
        // 20 must arrive in the record as 0.2, which differs from the default of all three fields,
        // so the defaults button has to come on.
        slider->SetValue(20);
        EXPECT_FLOAT_EQ(Record().*s.field, 0.2f) << s.slider;
        EXPECT_TRUE(defaults->isEnabled()) << s.slider;
        // With this field back at its default, the whole record equals the defaults again and the
        // button must go off. Each pass therefore leaves the next slider a clean start.
        DoubleClickHandle(slider);
        EXPECT_EQ(slider->GetValue(), s.doubleClickValue) << s.slider;
        EXPECT_FALSE(defaults->isEnabled()) << s.slider;
    }

    // Resetting the colours of a record that is already at its defaults must not make it count as
    // changed.
    QTest::mouseClick(Child<QPushButton>("SePaColorizeReset"), Qt::LeftButton);
    EXPECT_FALSE(defaults->isEnabled());
    // The colour is set directly in the record and the contrast through its slider. The reset then
    // has to restore a value the panel did not write as well as one it did.
    Record().ColCOLORIZE_DstColor = QColor(10, 20, 30);
    Child<GUI::CSlider>("Kontrast")->SetValue(90);
    EXPECT_TRUE(defaults->isEnabled());
    {
        // The reset asks first; "Ja" resets.
        const auto yes = qm_test::WhenModalShows([](QWidget *modal) {
            for (QAbstractButton *button : qobject_cast<QMessageBox *>(modal)->buttons())
                if (button->text() == QStringLiteral("Ja"))
                    button->click();
        });
        QTest::mouseClick(defaults, Qt::LeftButton);
    }
    // The expectation is the record's own Reset() applied to a copy. Comparing with a copy and not
    // with a new object means that fields Reset() leaves alone cannot cause a difference.
    CSePa_MaskParam reset = Record();
    reset.Reset();
    EXPECT_TRUE(Record() == reset);
    // A fixed value in addition, since the comparison above would also hold if Reset() forgot the
    // colour.
    EXPECT_EQ(Record().ColCOLORIZE_DstColor, QColor(128, 128, 128));
    EXPECT_EQ(Child<GUI::CSlider>("Kontrast")->GetValue(), 50);
    EXPECT_FALSE(defaults->isEnabled());
}

TEST_F(SePaMaskControls, SmartModeOnlyForSmartStandardSubTypes)
{
    Click("SP_MaskActivate");
    auto *nested = Child("SePaStandardNested");
    auto *smart = Child<GUI::CCheckBox>("SePaSmartMode");
    // Row 0 is the original blend (no smart mode), row 2 the positive exposure.
    EXPECT_FALSE(nested->isVisible());
    PickRow(2);
    // Activation belongs to the single mask, so the exposure has to be switched on too, although
    // row 0 already is.
    Click("SP_MaskActivate");
    EXPECT_TRUE(nested->isVisible());
    EXPECT_TRUE(smart->isChecked());
    smart->click();
    EXPECT_FALSE(Record().bSTD_SmartMode);
    // Looked up inside the nested part for the same reason as on the colorize page: several pages
    // use this object name.
    auto *defaults = nested->findChild<QPushButton *>(QStringLiteral("SP_ToDefault"));
    ASSERT_NE(defaults, nullptr);
    // Switching smart mode off made the record differ from its defaults, so the button is usable
    // as well as visible.
    EXPECT_TRUE(defaults->isVisible() && defaults->isEnabled());
    PickRow(0);
    EXPECT_FALSE(defaults->isVisible());
}

TEST_F(SePaMaskControls, PerspectiveButtonsSignalTheCanvas)
{
    // The buttons act on a chosen texture; the help lines need a picture shown large.
    m_Host.m_CanvasShortSide = [] { return 400; };
    PickType(2);
    Click("SP_MaskActivate");
    // The index goes straight into the record, so the panel needs the Update(0) that follows
    // before it enables the perspective buttons.
    Record().iTXT_TextureIdx = 3;
    m_pPanel->Update(0);
    QSignalSpy picks(m_pPanel.get(), &CSePa_MaskControls::SigPickPerspective);
    QSignalSpy updates(m_pPanel.get(), &CSePa_MaskControls::SigUpdate);
    // Both helper lines start out shown. Each show button is clicked once further down, which is
    // why both must be hidden at the end.
    EXPECT_TRUE(m_pPanel->IsPerspectiveHelperHShown());
    EXPECT_TRUE(m_pPanel->IsPerspectiveHelperVShown());

    // The picks depend on each other and run in this order: the first click on the vertical button
    // asks for 1, the second takes the request back with 0, and the horizontal button then asks
    // for 2. The show buttons send no pick at all.
    const struct {
        const char *button;
        int pick; // -1 none
    } cases[] = {{"SP_PickVerHorizon", 1},
                 {"SP_PickVerHorizon", 0},
                 {"SP_PickHorHorizon", 2},
                 {"SP_ShowVerHorizon", -1},
                 {"SP_ShowHorHorizon", -1}};
    for (const auto &c : cases) {
        picks.clear();
        updates.clear();
        Click(c.button);
        ASSERT_EQ(picks.size(), c.pick < 0 ? 0 : 1) << c.button;
        if (c.pick >= 0) {
            EXPECT_EQ(picks.at(0).at(0).toInt(), c.pick);
        }
        // Each click sends exactly one update, and it carries 0, where activating or changing a
        // mask sends 1.
        ASSERT_EQ(updates.size(), 1);
        EXPECT_EQ(updates.at(0).at(0).toUInt(), 0u);
    }
    EXPECT_FALSE(m_pPanel->IsPerspectiveHelperHShown());
    EXPECT_FALSE(m_pPanel->IsPerspectiveHelperVShown());
}

TEST_F(SePaMaskControls, PageSlidersAndTextureSelectorEditTheRecord)
{
    PickType(2);
    PickRow(1);
    Click("SP_MaskActivate");
    // Set without an Update(0), so the signal must take the index from the record at the moment of
    // the click.
    Record().iTXT_TextureIdx = 42;
    QSignalSpy selects(m_pPanel.get(), &CSePa_MaskControls::SigSelectTexture);
    Click("SePaTextureSelector");
    ASSERT_EQ(selects.size(), 1);
    EXPECT_EQ(selects.at(0).at(0).toInt(), 42);

    // The quality is stored as the row of the list, unlike the layer effect, which stores the
    // row's item data.
    Child<QComboBox>("SePaTextureQuality")->setCurrentIndex(3);
    EXPECT_EQ(Record().iTXT_TextureQuality, 3);

    // The texture mask was active, but the composite mask now selected is another one and has to
    // be activated itself.
    PickType(1);
    Click("SP_MaskActivate");
    Record().strCOM_ImagePath = QStringLiteral("sky.png"); // the page acts on a picture
    m_pPanel->Update(0);
    Click("SP_Tiling");
    EXPECT_TRUE(Record().bCOM_Tiling);
}

TEST_F(SePaMaskControls, SubTypeListsSurviveSaveAndLoad)
{
    PickType(2);
    // Row 4 is the fifth texture sub-type. Moved to the top and then renamed, it gives the list
    // both a changed order and a changed name to carry through the file.
    ContextMenu(4, QStringLiteral("MoveToTop"));
    {
        const auto rename = qm_test::WhenModalShows([](QWidget *modal) {
            auto *dialog = qobject_cast<QInputDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setTextValue(QStringLiteral("Stone wall"));
            dialog->accept();
        });
        ContextMenu(0, QStringLiteral("Rename"));
    }
    const QStringList saved = SelectorTexts();
    EXPECT_EQ(saved.front(), QStringLiteral("Stone wall"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("SelectivePainter.ini"));
    {
        // The block ends the life of this QSettings, whose destructor writes pending changes, so
        // the reader further down finds a complete file.
        QSettings settings(file, QSettings::IniFormat);
        m_pPanel->tSave(settings);
    }
    MakePanel();
    PickType(2);
    // The new panel over the same host starts with other lists than the saved ones. Without this
    // check the comparison after the load could pass with nothing having been read.
    EXPECT_NE(SelectorTexts(), saved);
    {
        QSettings settings(file, QSettings::IniFormat);
        EXPECT_TRUE(settings.childGroups().contains(QStringLiteral("SubTypes")));
        m_pPanel->tLoad(settings);
    }
    EXPECT_EQ(SelectorTexts(), saved);
    // Resetting must discard the loaded order and name and also refresh the selector, since the
    // test reads the row's text directly afterwards.
    m_pPanel->ResetTypes();
    EXPECT_EQ(SelectorTexts().front(), QStringLiteral("mask_texture_1"));
}

TEST_F(SePaMaskControls, DisablingKeepsTheScrollPosition)
{
    // A height of 200 makes the content taller than the view. The events have to be processed
    // before the scroll bar's range follows the new size.
    m_pPanel->resize(m_pPanel->width(), 200);
    QApplication::processEvents();
    QScrollBar *bar = m_pPanel->verticalScrollBar();
    // A bar clamps its value to the range, so with a smaller maximum the 40 set next would not be
    // kept and the test would prove nothing.
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(40);
    m_pPanel->SetPanelEnabled(false);
    EXPECT_FALSE(m_pPanel->isEnabled());
    EXPECT_EQ(m_pPanel->RememberedPosition(), 40);
    // Moved away while the panel is disabled, so that finding 40 afterwards shows a real restore
    // and not a bar nobody touched.
    bar->setValue(0);
    m_pPanel->SetPanelEnabled(true);
    EXPECT_TRUE(m_pPanel->isEnabled());
    EXPECT_EQ(bar->value(), 40);
}

// Inside the painter window the window itself is the modal one: acts once on the first
// modal dialog of class T that shows over it while the returned timer lives.
template <class T> std::unique_ptr<QTimer> maskControlsTestOnDialog(std::function<void(T *)> action)
{
    auto timer = std::make_unique<QTimer>();
    // The lambda keeps the raw pointer because the unique_ptr is moved out to the caller. The
    // connection ends with the timer, so the pointer is not used after the caller drops it.
    QTimer *poll = timer.get();
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        // The cast decides which dialog is meant: while the painter window is the active modal
        // widget it fails for T, and the poll simply waits for the next tick.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            // Stopped first because the action may start another event loop, in which a further
            // tick would act on the same dialog again.
            poll->stop();
            action(dialog);
        }
    });
    poll->start(10);
    return timer;
}

// Clicks the button with that caption of the next message box.
std::unique_ptr<QTimer> maskControlsTestAnswer(const QString &caption)
{
    // The caption must match the button's text exactly, as the poll has already stopped when this
    // runs and does not try a second time.
    return maskControlsTestOnDialog<QMessageBox>([caption](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons())
            if (button->text() == caption)
                button->click();
    });
}

// The panel in the painter opened from the main window's post-processing dock.
class SePaMaskControlsWindow : public qm_test::PainterWindowFixture
{
protected:
    void InPainter(const std::function<void(CSePa_MaskControls *)> &body)
    {
        OpenImage(64, 48);
        // The body runs inside a callback, so a painter that did not open would leave its checks
        // unexecuted and the test green. The flag turns that into a failure.
        bool ran = false;
        const auto act = qm_test::WhenModalShows([&](QWidget *modal) {
            auto *panel = modal->findChild<CSePa_MaskControls *>(QStringLiteral("SePaMaskControls"));
            ASSERT_NE(panel, nullptr);
            // Child, Click and Fill read this member, so it has to be set before the body runs. It
            // points into the painter's window and is of use only while that is open.
            m_pPanel = panel;
            body(panel);
            ran = true;
            // Accepting closes the painter, which lets the mouse click that opened it return and
            // the checks after it run.
            static_cast<QDialog *>(modal)->accept();
        });
        testing::internal::CaptureStdout();
        QTest::mouseClick(m_Window->findChild<QPushButton *>(QStringLiteral("m_pSelectivePainterOpenButton")),
                          Qt::LeftButton);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ran);
        if (HasFailure())
            std::printf("%s", log.c_str());
    }

    static CSePa_MaskContainer &Masks() { return g_pSelectivePainter->GetMaskContainer(); }
    // Goes through the container's current selection on each call, so the result follows the
    // panel's type and row.
    static TSePa_MaskBuffer &Selected() { return Masks().GetMask(Masks().GetSelectedMask()); }
    // The copy is independent of the mask, which later operations overwrite. The factors are
    // widened before the multiplication so the product is not computed as an int.
    static std::vector<quint16> Pixels(TSePa_MaskBuffer &mask)
    {
        const quint16 *data = mask.GetDataAccess();
        return std::vector<quint16>(data, data + size_t(mask.Size().width()) * size_t(mask.Size().height()));
    }
    // Gives the selected mask content and switches it on, then lets the window refresh.
    void Fill(quint16 seed)
    {
        TSePa_MaskBuffer &mask = Selected();
        quint16 *data = mask.GetDataAccess();
        const int width = mask.Size().width();
        // A varied pattern with holes: the last factor is 0 or 1 and blanks the 4 x 4 blocks whose
        // block numbers add up to a multiple of 3. With seed 777, x = 4, y = 0 gives 4 * 997 + 777
        // = 4765, while x = 0, y = 0 falls into a blank block. The edges give erosion, dilation
        // and smoothing something to change.
        for (int y = 0; y < mask.Size().height(); ++y)
            for (int x = 0; x < width; ++x)
                data[y * width + x] = quint16((x * 997 + y * 4099 + seed) % 65536 * ((x / 4 + y / 4) % 3 != 0));
        mask.GetParam()->bOccupied = true;
        mask.GetParam()->bActive = true;
        m_pPanel->Update(0);
    }
    template <class T = QPushButton> T *Child(const char *name) const
    {
        T *child = m_pPanel->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Checks that the button is enabled before clicking, so a button that is off is reported by
    // name. The ASSERT leaves only this function, and the caller continues.
    void Click(const char *name) const
    {
        QPushButton *button = Child(name);
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    GUI::CComboBox *Selector() const { return Child<GUI::CComboBox>("SePaSubTypeSelector"); }

    CSePa_MaskControls *m_pPanel = nullptr;
};

TEST_F(SePaMaskControlsWindow, TypeAndRowSelectTheContainersMaskAndTheRefreshShowsItsRecord)
{
    InPainter([this](CSePa_MaskControls *panel) {
        // The colorize type, its third row: the container selects that mask.
        Click("SP_ModeColorize");
        EXPECT_EQ(panel->CurrentType(), 5);
        // sGetSubType turns the position within a type into the mask key, so the window tests need
        // not spell out the numbers.
        EXPECT_EQ(Masks().GetSelectedMask(), CSePa_MaskDescription(5, CSePa_MaskDescription::sGetSubType(5, 0)));
        Selector()->setCurrentIndex(2);
        const CSePa_MaskDescription third(5, CSePa_MaskDescription::sGetSubType(5, 2));
        EXPECT_EQ(Masks().GetSelectedMask(), third);

        // Records changed behind the panel show after a selection elsewhere and back.
        SSePa_MaskBufferParam &param = Masks().GetMaskParam(third);
        // param refers to the container's own record. The checks further down read through it what
        // the panel has written there.
        param.bActive = true;
        param.fIntensityRel = 0.25f;
        Selector()->setCurrentIndex(0);
        EXPECT_FALSE(Child("SP_MaskActivate")->isChecked());
        EXPECT_FALSE(Child("SP_RemoveMask")->isEnabled());
        EXPECT_FALSE(Child<GUI::CSlider>("SePaMaskIntensity")->IsEnabled());
        Selector()->setCurrentIndex(2);
        EXPECT_TRUE(Child("SP_MaskActivate")->isChecked());
        EXPECT_TRUE(Child("SP_RemoveMask")->isEnabled());
        EXPECT_TRUE(Child<GUI::CSlider>("SePaMaskIntensity")->IsEnabled());
        // The slider shows the fraction written directly into the record, so returning to the row
        // must have loaded it.
        EXPECT_FLOAT_EQ(Child<GUI::CSlider>("SePaMaskIntensity")->GetRelativeValue(), 0.25f);
        // The layer effect list holds the blend modes; the choice goes into the record.
        auto *layerFX = Child<QComboBox>("SePaLayerFX");
        // Looks for the first entry after row 0 that carries item data, since entries without data
        // name no mode. The ASSERT after the loop catches a list that has none.
        int modeRow = 1;
        while (modeRow < layerFX->count() && !layerFX->itemData(modeRow).isValid())
            ++modeRow;
        ASSERT_LT(modeRow, layerFX->count());
        layerFX->setCurrentIndex(modeRow);
        EXPECT_EQ(param.iLayerFX, layerFX->itemData(modeRow).toInt());
        // Only the active mask's row is marked.
        EXPECT_NE(Selector()->itemIcon(2).cacheKey(), Selector()->itemIcon(1).cacheKey());
        // Rows 0 and 1 are both inactive and share one icon, so the difference to row 2 really
        // comes from the mark.
        EXPECT_EQ(Selector()->itemIcon(0).cacheKey(), Selector()->itemIcon(1).cacheKey());

        // The activate button switches the mask off again, without an undo step.
        Click("SP_MaskActivate");
        EXPECT_FALSE(param.bActive);
        EXPECT_EQ(Masks().UndoCount(), 0);
    });
}

TEST_F(SePaMaskControlsWindow, ContextMenuMovesRenamesAndActivatesSubTypes)
{
    InPainter([this](CSePa_MaskControls *panel) {
        Click("SP_ModeComposite");
        maskControlsTestMenu(Selector(), 2, QStringLiteral("MoveToTop"));
        // GetSubTypeIndex(type, row) tells which sub-type stands in a row. After the move, row 0
        // holds sub-type 2, the third one, and after the step down it is found in row 1.
        EXPECT_EQ(panel->GetSubTypeIndex(1, 0), 2);
        EXPECT_EQ(Selector()->itemText(0), QStringLiteral("mask_composite_3"));
        maskControlsTestMenu(Selector(), 0, QStringLiteral("MoveDown"));
        EXPECT_EQ(panel->GetSubTypeIndex(1, 1), 2);
        {
            const auto rename = maskControlsTestOnDialog<QInputDialog>([](QInputDialog *dialog) {
                // The dialog must open with the present name, which is still the key because
                // nobody has renamed the sub-type.
                EXPECT_EQ(dialog->textValue(), QStringLiteral("mask_composite_3"));
                dialog->setTextValue(QStringLiteral("Sky"));
                dialog->accept();
            });
            maskControlsTestMenu(Selector(), 1, QStringLiteral("Rename"));
        }
        {
            // An empty name keeps the old one.
            const auto rename = maskControlsTestOnDialog<QInputDialog>([](QInputDialog *dialog) {
                dialog->setTextValue(QString());
                dialog->accept();
            });
            maskControlsTestMenu(Selector(), 1, QStringLiteral("Rename"));
        }
        EXPECT_EQ(Selector()->itemText(1), QStringLiteral("Sky"));
        // Each row carries its sub-type's index as item data. It stays 2 after the move and the
        // renaming, which is how a row still finds its mask.
        EXPECT_EQ(Selector()->itemData(1).toUInt(), 2u);
        // The painter keeps the order for its layers.
        EXPECT_EQ(g_pSelectivePainter->GetSubTypeLists().GetOrder(1).at(1), 2u);

        // "Nur diese Maske aktivieren" on the standard beauty mask (slot 13, second row).
        Click("SP_ModeEffects");
        // Three masks are made active so that the choice has something to switch off on both sides
        // of the wanted row. The row is first turned into the sub-type's index and that into the
        // mask key, since rows and keys do not run in step here.
        for (int row : {0, 1, 2}) {
            const CSePa_MaskDescription mask(0, CSePa_MaskDescription::sGetSubType(0, panel->GetSubTypeIndex(0, row)));
            Masks().GetMaskParam(mask).bOccupied = true;
            Masks().GetMaskParam(mask).bActive = true;
        }
        maskControlsTestMenu(Selector(), 1, QStringLiteral("ActivateOnlyThis"));
        // Walks every row of the type, so a mask wrongly left on or switched on anywhere in the
        // list is found.
        for (int row = 0; row < Selector()->count(); ++row) {
            const int slot = panel->GetSubTypeIndex(0, row);
            EXPECT_EQ(
                Masks().GetMaskParam(CSePa_MaskDescription(0, CSePa_MaskDescription::sGetSubType(0, slot))).bActive,
                slot == 13)
                << row;
        }
        EXPECT_EQ(Selector()->currentIndex(), 0);
    });
}

TEST_F(SePaMaskControlsWindow, OperationButtonsChangeTheMaskAsTheContainerDoesAndUndoRestoresIt)
{
    InPainter([this](CSePa_MaskControls *) {
        // The reference: the same operation on a container of the same size.
        const QSize size = Selected().Size();
        ASSERT_FALSE(size.isEmpty());
        // A second container, independent of the painter, on which the operations are called
        // directly. Equal pixels then show that a button passes the right operation and argument,
        // without any expected pixels written down.
        CSePa_MaskContainer reference;
        reference.tCreateMasks(size);
        reference.SetAvailable();
        const CSePa_MaskDescription first(0, CSePa_MaskDescription::sGetSubType(0, 0));
        const CSePa_MaskDescription second(0, CSePa_MaskDescription::sGetSubType(0, 13));

        // The second standard row gets content to copy from.
        Selector()->setCurrentIndex(1);
        ASSERT_EQ(Masks().GetSelectedMask(), second);
        // The two masks are filled from different seeds, 12345 here and 777 for the first row, so
        // that a paste changes the pixels in a visible way.
        Fill(12345);
        const std::vector<quint16> copied = Pixels(Selected());
        // Done once, ahead of all the cases: none of the buttons in the table copies, so the
        // painter's copy serves all four pastes.
        Click("SP_MaskCopy");
        Selector()->setCurrentIndex(0);
        ASSERT_EQ(Masks().GetSelectedMask(), first);
        Fill(777);
        const std::vector<quint16> original = Pixels(Selected());

        using Operation = std::function<void(CSePa_MaskContainer &)>;
        // In PerformOnSelectedMask the first number chooses erosion (0), dilation (1) or intensity
        // (2), and the second is the same argument the panel's buttons send to the host.
        const struct {
            const char *button;
            Operation operation;
        } cases[] = {
            {"SP_ErodeSmall", [](CSePa_MaskContainer &m) { m.PerformOnSelectedMask(0, 1); }},
            {"SP_ErodeLarge", [](CSePa_MaskContainer &m) { m.PerformOnSelectedMask(0, 5); }},
            {"SP_DilateSmall", [](CSePa_MaskContainer &m) { m.PerformOnSelectedMask(1, 1); }},
            {"SP_DilateLarge", [](CSePa_MaskContainer &m) { m.PerformOnSelectedMask(1, 5); }},
            {"SP_IntensityDecrease", [](CSePa_MaskContainer &m) { m.PerformOnSelectedMask(2, 1160); }},
            {"SP_IntensityIncrease", [](CSePa_MaskContainer &m) { m.PerformOnSelectedMask(2, 840); }},
            {"SP_SmoothLight", [](CSePa_MaskContainer &m) { m.SmoothSelectedMask(0); }},
            {"SP_SmoothStrong", [](CSePa_MaskContainer &m) { m.SmoothSelectedMask(1); }},
            {"SP_SmoothVeryStrong", [](CSePa_MaskContainer &m) { m.SmoothSelectedMask(2); }},
            {"SP_MaskInvert", [](CSePa_MaskContainer &m) { m.InvertSelectedMask(); }},
            {"SP_MaskClear", [](CSePa_MaskContainer &m) { m.ClearSelectedMask(); }},
            {"SP_MaskPaste", [](CSePa_MaskContainer &m) { m.PasteToSelectedMask(0); }},
            {"SP_MaskPaste_Max", [](CSePa_MaskContainer &m) { m.PasteToSelectedMask(1); }},
            {"SP_MaskPaste_Min", [](CSePa_MaskContainer &m) { m.PasteToSelectedMask(2); }},
            {"SP_MaskPaste_MaxSubMin", [](CSePa_MaskContainer &m) { m.PasteToSelectedMask(3); }},
        };
        for (const auto &c : cases) {
            // The reference copies the second mask and works on the first.
            reference.OnSelectMask(second);
            // The pixels are written directly, so the occupied flag has to be set by hand before
            // the mask is copied. The whole setup is repeated in each pass because the previous
            // operation altered the reference.
            std::copy(copied.begin(), copied.end(), reference.GetMask(second).GetDataAccess());
            reference.GetMaskParam(second).bOccupied = true;
            reference.CopySelectedMask();
            reference.OnSelectMask(first);
            std::copy(original.begin(), original.end(), reference.GetMask(first).GetDataAccess());
            reference.GetMaskParam(first).bOccupied = true;
            c.operation(reference);

            Click(c.button);
            EXPECT_EQ(Pixels(Selected()), Pixels(reference.GetMask(first))) << c.button;
            // Guards against an operation that does nothing: both sides would then agree and the
            // comparison above would pass.
            EXPECT_NE(Pixels(Selected()), original) << c.button;
            // Checks the undo and at the same time puts the painter's mask back for the next case,
            // as the reference is refilled from the same original.
            Click("SP_Undo");
            EXPECT_EQ(Pixels(Selected()), original) << c.button;
        }

        // A removal asks, empties the slot and the history, and cannot be undone.
        Click("SP_ErodeSmall");
        // Proves that a step is waiting, so the button going off after the removal means
        // something.
        EXPECT_TRUE(Child("SP_Undo")->isEnabled());
        {
            const auto yes = maskControlsTestAnswer(QStringLiteral("Ja"));
            Click("SP_RemoveMask");
        }
        EXPECT_EQ(Pixels(Selected()), std::vector<quint16>(original.size(), 0));
        EXPECT_FALSE(Selected().GetParam()->bActive);
        EXPECT_FALSE(Selected().GetParam()->bOccupied);
        EXPECT_EQ(Masks().UndoCount(), 0);
        EXPECT_FALSE(Child("SP_Undo")->isEnabled());
        EXPECT_FALSE(Child("SP_RemoveMask")->isEnabled());
        EXPECT_FALSE(Child("SP_MaskCopy")->isEnabled());
        // An empty mask can still be filled, from a file or with a gradient, so these two stay
        // available while copying and removing are off.
        EXPECT_TRUE(Child("SP_load_mask")->isEnabled());
        EXPECT_TRUE(Child("SP_AddGradient")->isEnabled());
    });
}

} // namespace mask_controls_test
