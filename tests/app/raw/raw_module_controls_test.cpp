// The group panel of the RAW module: rows built once from the group layouts, a user change
// written into the current block with a full update, the controls set from the block, the
// boxes shown by category and marked when they hold changes, the group reset, the abort of
// a pick; and, on the real main window, a slider moved in the opened module that the
// series is developed with on "Anwenden".

#include "raw_module_panel_fixture.h"

#include "raw/raw_module_custom_controls.h"

#include "app/model/model_test_support.h"
#include "app/shell/modal_script.h"
#include "app/shell/window_fixture.h"

#include "model/exposure.h"
#include "model/exposure_series.h"
#include "options/options_model.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/options_access.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <numeric>

namespace raw_module_controls_test
{

using qm_test::RawModulePanel;
using V = SRawModuleData;

using RawModuleControls = RawModulePanel;

TEST_F(RawModuleControls, EveryRowIsBuiltOnceInLayoutOrder)
{
    CRawModuleControls *panel = Panel();
    EXPECT_EQ(panel->width(), 430);
    EXPECT_EQ(panel->Sliders().size(), 98);
    EXPECT_EQ(panel->SpinBoxes().size(), 3);
    EXPECT_EQ(panel->CheckBoxes().size(), 2);
    EXPECT_EQ(panel->CustomControls().size(), 3);
    EXPECT_EQ(panel->Seperators().size(), 32);
    EXPECT_EQ(panel->Headlines().size(), 25);

    // Ids follow the build order: within each box in row order, the pickers before the
    // value controls they make.
    for (int group = 0; group < eGRP_COUNT; ++group) {
        const auto &ids = panel->Group(group)->m_ControlIds;
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << group;
        if (group > 0) {
            EXPECT_LT(panel->Group(group - 1)->m_ControlIds.back(), ids.front()) << group;
        }
    }
    const auto *colorPicker = Item<CRawModuleColorPicker>(4);
    const auto *red = Item<CRawModuleSpinBox>(1);
    ASSERT_TRUE(colorPicker && red);
    EXPECT_EQ(red->iControlId, colorPicker->iControlId + 1);
    EXPECT_EQ(red->iGroup, eGRP_WHITEBALANCE);
    const auto *rotation = Item<CRawModuleSlider>(71);
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->iGroup, eGRP_DISTORTION);
    EXPECT_EQ(rotation->parentWidget(), Item<CRawModuleRotatePicker>(72));
    EXPECT_NE(Item<CRawModuleGridControl>(68), nullptr);
    EXPECT_NE(Item<CRawModuleCheckBox>(97), nullptr);
    EXPECT_EQ(panel->FindControlByItem(eITEM_SEPERATOR), panel->Seperators().front());
    EXPECT_EQ(panel->FindControlByItem(eITEM_HEADLINE), panel->Headlines().front());
    EXPECT_EQ(panel->FindControlByItem(106), nullptr);
    EXPECT_EQ(panel->FindControlById(red->iControlId), red);

    // Separator heights: a line adds 7 pixels.
    const auto *top = panel->Seperators()[0];    // line 0
    const auto *line30 = panel->Seperators()[3]; // group 1: line 0, then line 30
    const auto *space10 = panel->Seperators()[1];
    EXPECT_EQ(top->height(), 7);
    EXPECT_EQ(line30->height(), 37);
    EXPECT_EQ(space10->height(), 10);

    // A row lists the controls that follow it up to the next row of its kind: in
    // "Bildrauschen" the line above the headline lists 6 .. 11 and the space 7 .. 11.
    const auto idsOf = [&](std::initializer_list<int> items) {
        QVarLengthArray<int, 256> ids;
        for (int item : items)
            ids.append(panel->FindControlByItem(item)->iControlId);
        return ids;
    };
    const CRawModuleLayoutControlSeperator *noiseLine = panel->Seperators()[3];
    const CRawModuleLayoutControlSeperator *noiseSpace = panel->Seperators()[4];
    const CRawModuleLayoutControlHeadline *noise = panel->Headlines()[2];
    EXPECT_EQ(noiseLine->m_ControlIds, idsOf({6}));
    EXPECT_EQ(noiseSpace->m_ControlIds, idsOf({7, 8, 9, 10, 11}));
    EXPECT_EQ(noise->m_ControlIds, idsOf({6, 7, 8, 9, 10, 11}));

    // Ten groups have a defaults button; "Allgemein" has none.
    for (int group = 0; group < eGRP_COUNT; ++group)
        EXPECT_EQ(Child<GUI::CPushButton>(QStringLiteral("raw_module_group_defaults_%1").arg(group)) != nullptr,
                  group != eGRP_GENERAL)
            << group;
}

TEST_F(RawModuleControls, AnInactiveRowStaysHiddenWhateverShowsIt)
{
    m_Host.series = QSize(64, 48); // "Klarheit" (item 37) needs 500 pixels
    Open();
    auto *clarity = Item<CRawModuleSlider>(37);
    ASSERT_NE(clarity, nullptr);
    EXPECT_FALSE(clarity->bActive);
    const std::string log = Quietly([&] { clarity->setVisible(true); });
    EXPECT_FALSE(clarity->isVisibleTo(m_pModule));
    EXPECT_EQ(log, "CRawModuleControl::setVisible() -> Hide control " + std::to_string(clarity->iControlId) +
                       " since it's not active.\n");
    // A headline whose every control is inactive stays hidden too; "Detail" has no box.
    EXPECT_FALSE(Panel()->Headlines()[10]->bActive);
    EXPECT_FALSE(Panel()->Group(eGRP_DETAIL)->isVisibleTo(m_pModule));
    auto *ev = Item<CRawModuleSlider>(24);
    EXPECT_TRUE(ev->bActive);
}

TEST_F(RawModuleControls, AControlChangeIsStoredAndAsksForAFullUpdate)
{
    Open();
    RecordUpdates();
    auto *ev = Item<CRawModuleSlider>(24);
    auto *fine = Item<CRawModuleSlider>(25);
    auto *red = Item<CRawModuleSpinBox>(1);
    auto *autofit = Item<CRawModuleCheckBox>(83);
    ASSERT_TRUE(ev && fine && red && autofit);
    const V defaults = m_pModule->DefaultData();

    // A key step on the slider: one update at the end of the change.
    ev->Slider()->setFocus();
    Quietly([&] { QTest::keyClick(ev->Slider(), Qt::Key_Right); });
    EXPECT_EQ(ev->GetValue(), 1);
    EXPECT_FLOAT_EQ(Block().GetFloat(V::eEXPOSE_EV), 11.0f / 20.0f);
    EXPECT_EQ(m_Updates, (std::vector<quint32>{7}));

    // A value that a refresh already holds stores nothing and asks for nothing.
    m_Updates.clear();
    Quietly([&] { Panel()->OnControlUpdated(); });
    EXPECT_TRUE(m_Updates.empty());

    const struct {
        const char *what;
        std::function<void()> change;
        std::function<bool()> stored;
    } cases[] = {
        {"spin box", [&] { red->setValue(51); }, [&] { return Block().GetFloat(V::eWHITEBALANCE_RED) == 0.2f; }},
        {"check box", [&] { autofit->click(); },
         [&] { return Block().GetBool(V::eDISTORTION_AUTOFIT) != defaults.GetBool(V::eDISTORTION_AUTOFIT); }},
        {"spin box of a slider", [&] { fine->SpinBox()->setValue(50); },
         [&] { return Block().GetFloat(V::eEXPOSE_EV_FINE) == 0.75f; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_Updates.clear();
        Quietly(c.change);
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(m_Updates, (std::vector<quint32>{7}));
    }
    // The update set every control from the block again, silently.
    EXPECT_EQ(red->value(), 51);
    EXPECT_FALSE(Panel()->ControlsChanged());

    // Values set into the block reach the controls at the next update with the controls flag.
    Block().SetFloat(V::eEXPOSE_EV, 0.0f);
    Block().SetFloat(V::eWHITEBALANCE_GREEN, 1.5f); // beyond the range: shown as the maximum
    m_Updates.clear();
    Quietly([&] { m_pModule->OnUpdate(0); });
    EXPECT_EQ(ev->GetValue(), 1);
    Quietly([&] { m_pModule->OnUpdate(CRawModule::eUPDATE_CONTROLS); });
    EXPECT_EQ(ev->GetValue(), -10);
    EXPECT_EQ(Item<CRawModuleSpinBox>(2)->value(), 255);
    EXPECT_TRUE(m_Updates.empty());
}

// Values that change while the window is closed (a project reset clears them) are what
// the controls show at the next opening, so a later change of another control does not
// write the old positions back.
TEST_F(RawModuleControls, AnOpeningShowsTheBlockAsItIsNow)
{
    Open();
    auto *ev = Item<CRawModuleSlider>(24);
    auto *hue = Item<CRawModuleSlider>(59);
    Quietly([&] { ev->SetValue(5, false); });
    m_pModule->hide();
    Quietly([&] { m_pModule->Clear(); });
    Open();
    EXPECT_EQ(ev->GetValue(), 0);
    Quietly([&] { hue->SetValue(hue->Minimum(), false); });
    EXPECT_EQ(Block().GetFloat(V::eEXPOSE_EV), m_pModule->DefaultData().GetFloat(V::eEXPOSE_EV));
    EXPECT_EQ(Block().GetFloat(V::eCOLOR_HUE), 0.0f);
}

TEST_F(RawModuleControls, CategoriesShowOneBoxOrAllAndChangedBoxesAreMarked)
{
    Open();
    const auto box = [&](int group) { return Panel()->Group(group); };
    const auto shownBoxes = [&] {
        std::vector<int> shown;
        for (int group = 0; group < eGRP_COUNT; ++group)
            if (box(group)->isVisibleTo(m_pModule))
                shown.push_back(group);
        return shown;
    };
    // The image is small: "Detail" does not apply. Every box starts folded.
    EXPECT_EQ(shownBoxes(), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10}));
    for (int group : shownBoxes())
        EXPECT_FALSE(box(group)->IsExpanded()) << group;
    auto *defaultsButton = Child<QPushButton>(QStringLiteral("raw_module_group_defaults_3"));
    auto *category = Child<QPushButton>(QStringLiteral("raw_module_category_3"));
    ASSERT_TRUE(defaultsButton && category);
    EXPECT_FALSE(defaultsButton->isEnabled());

    // A change in "Belichtung" marks its box, its defaults button and its category.
    auto *ev = Item<CRawModuleSlider>(24);
    Quietly([&] { ev->SetValue(3, false); });
    EXPECT_TRUE(box(eGRP_EXPOSE)->IsChanged());
    EXPECT_FALSE(box(eGRP_COLOR)->IsChanged());
    EXPECT_TRUE(defaultsButton->isEnabled());
    EXPECT_TRUE(category->styleSheet().contains(QStringLiteral("border: 2px solid")));
    EXPECT_TRUE(Child<QPushButton>(QStringLiteral("raw_module_category_all"))->styleSheet().isEmpty());

    // One category: that box alone, forced open.
    Quietly([&] { QTest::mouseClick(category, Qt::LeftButton); });
    EXPECT_EQ(Panel()->SelectedGroup(), eGRP_EXPOSE);
    EXPECT_EQ(shownBoxes(), std::vector<int>{eGRP_EXPOSE});
    EXPECT_TRUE(box(eGRP_EXPOSE)->IsExpanded());
    EXPECT_FALSE(box(eGRP_EXPOSE)->IsCollapsible());

    // All categories again: every active box, and exactly the changed one open.
    Quietly([&] { QTest::mouseClick(Child<QPushButton>(QStringLiteral("raw_module_category_all")), Qt::LeftButton); });
    EXPECT_LT(Panel()->SelectedGroup(), 0);
    EXPECT_EQ(shownBoxes().size(), 10u);
    for (int group : shownBoxes()) {
        EXPECT_EQ(box(group)->IsExpanded(), group == eGRP_EXPOSE) << group;
        EXPECT_TRUE(box(group)->IsCollapsible()) << group;
    }
}

TEST_F(RawModuleControls, AGroupIsResetToItsDefaultsOnlyWhenTheUserAgrees)
{
    Open();
    RecordUpdates();
    auto *ev = Item<CRawModuleSlider>(24);
    auto *hue = Item<CRawModuleSlider>(59); // "Farbwinkel", another group
    Quietly([&] {
        ev->SetValue(4, false);
        hue->SetValue(hue->Minimum(), false);
    });
    const float changedHue = Block().GetFloat(V::eCOLOR_HUE);
    const float defaultEv = m_pModule->DefaultData().GetFloat(V::eEXPOSE_EV);
    QPushButton *reset = Child<QPushButton>(QStringLiteral("raw_module_group_defaults_3"));
    ASSERT_NE(reset, nullptr);

    for (const char *answer : {"Nein", "Ja"}) {
        SCOPED_TRACE(answer);
        m_Updates.clear();
        qm_test::ModalScript script({[&](QWidget *modal) {
            qm_test::ClickButton(modal, QCoreApplication::translate("CRawModuleControls", answer));
        }});
        Quietly([&] { reset->click(); });
        ASSERT_EQ(script.m_Seen.size(), 1);
        const bool yes = std::string(answer) == "Ja";
        EXPECT_EQ(Block().GetFloat(V::eEXPOSE_EV) == defaultEv, yes);
        EXPECT_EQ(Block().GetFloat(V::eCOLOR_HUE), changedHue);
        EXPECT_EQ(m_Updates, yes ? std::vector<quint32>{7} : std::vector<quint32>{});
    }
    EXPECT_EQ(ev->GetValue(), 0);
    EXPECT_FALSE(Panel()->Group(eGRP_EXPOSE)->IsChanged());
    EXPECT_FALSE(reset->isEnabled());
    // The reset made the current values every control's double-click default.
    Quietly([&] {
        hue->SetValue(0, false);
        QTest::mouseDClick(hue->Slider(), Qt::LeftButton);
    });
    EXPECT_EQ(hue->GetValue(), hue->Minimum());

    // Outside 0..10 nothing is asked and nothing changes.
    EXPECT_FALSE(Quietly([&] { Panel()->OnGroupDefaults(11); }).empty());
    EXPECT_FALSE(Panel()->SetGroupData(11, Block(), m_pModule->DefaultData(), false));
}

TEST_F(RawModuleControls, EscapeEndsTheRunningPickOnly)
{
    Open();
    std::vector<std::pair<char, bool>> picks;
    QObject::connect(Panel(), &CRawModuleControls::SigPickColor, [&](bool on) { picks.push_back({'c', on}); });
    QObject::connect(Panel(), &CRawModuleControls::SigPickRotate, [&](bool on) { picks.push_back({'r', on}); });
    auto *colorPicker = Item<CRawModuleColorPicker>(4);
    auto *rotatePicker = Item<CRawModuleRotatePicker>(72);
    // While nothing is picked Escape is the window's own.
    auto *abort = Panel()->findChild<QShortcut *>();
    ASSERT_NE(abort, nullptr);
    EXPECT_FALSE(abort->isEnabled());
    m_pModule->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pModule));

    const struct {
        char kind;
        QPushButton *button;
    } cases[] = {{'c', colorPicker->PickButton()}, {'r', rotatePicker->PickButton()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        picks.clear();
        c.button->click();
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_TRUE(abort->isEnabled());
        Quietly([&] { QTest::keyClick(Panel(), Qt::Key_Escape); });
        EXPECT_FALSE(c.button->isChecked());
        EXPECT_FALSE(abort->isEnabled());
        EXPECT_TRUE(m_pModule->isVisible());
        EXPECT_EQ(picks, (std::vector<std::pair<char, bool>>{{c.kind, true}, {c.kind, false}}));
    }
}

// ---- The opened module on the real main window ----------------------------------------------

class RawModuleControlsOnTheMainWindow : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_Window = Open();
        dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
    }
    void TearDown() override { m_Window.reset(); }

    std::unique_ptr<HDRMainWindow> m_Window;
    qm_test::NeutralRawSettings m_Settings;
};

TEST_F(RawModuleControlsOnTheMainWindow, AMovedSliderIsMarkedAndDevelopsTheSeriesOnAnwenden)
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("sensor.dng"));
    qm_test::writeDng(path, 32, 24, 20000, 16000, 12000);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(m_Window->loadExposureLatitude(QStringList{path}, true));
    testing::internal::GetCapturedStdout();
    auto *module = m_Window->RawModule();
    ASSERT_NE(module, nullptr);
    const CExposure *master = m_Window->GetExposureSeries()->m_pMaster;
    const auto brightness = [&] {
        const size_t count = size_t(master->m_iWidth) * master->m_iHeight * 3;
        return std::accumulate(master->m_pImage, master->m_pImage + count, 0.0) / double(count);
    };
    const double before = brightness();

    float handed = -1.0f;
    qm_test::ModalScript script({[&](QWidget *modal) {
        ASSERT_EQ(modal, module);
        // The opening applies the camera's profile, whose preview holds the input first.
        for (int wait = 0; wait < 6000 && module->IsCapturing(); ++wait)
            QTest::qWait(10);
        // "Belichtung" alone, then one step up on "EV".
        QTest::mouseClick(module->findChild<QPushButton *>(QStringLiteral("raw_module_category_3")), Qt::LeftButton);
        auto *ev = module->findChild<CRawModuleSlider *>(QStringLiteral("raw_module_item_24"));
        ASSERT_NE(ev, nullptr);
        ASSERT_TRUE(ev->isVisible());
        const int start = ev->GetValue();
        ev->Slider()->setFocus();
        QTest::keyClick(ev->Slider(), Qt::Key_Right);
        EXPECT_EQ(ev->GetValue(), start + 1);
        handed = module->CurrentData().GetFloat(V::eEXPOSE_EV);
        EXPECT_FLOAT_EQ(handed, float(start + 1 + 10) / 20.0f);
        EXPECT_TRUE(module->Controls()->Group(eGRP_EXPOSE)->IsChanged());
        QPushButton *apply = module->findChild<QPushButton *>(QStringLiteral("m_pApplyButton"));
        ASSERT_TRUE(apply->isEnabled());
        apply->click();
    }});
    testing::internal::CaptureStdout();
    m_Window->rawModule();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(script.m_Seen, QStringList{"CRawModule"});
    EXPECT_EQ(module->CurrentData().GetFloat(V::eEXPOSE_EV), handed);
    // One EV brighter.
    EXPECT_GT(brightness(), before * 1.3);
}

} // namespace raw_module_controls_test
