// The rows of the group panel that are more than one control: the white-balance colour
// picker, the rotate picker and the grid, and when the grid is to be seen.

#include "raw_module_panel_fixture.h"

#include "raw/raw_module_custom_controls.h"

#include <QLabel>

namespace raw_module_custom_controls_test
{

using qm_test::RawModulePanel;
using V = SRawModuleData;

using RawModuleCustomControls = RawModulePanel;

TEST_F(RawModuleCustomControls, ThePickersOwnTheirValueControls)
{
    Open();
    RecordUpdates();
    auto *picker = Item<CRawModuleColorPicker>(4);
    ASSERT_NE(picker, nullptr);
    CRawModuleSpinBox *channels[3] = {Item<CRawModuleSpinBox>(1), Item<CRawModuleSpinBox>(2),
                                      Item<CRawModuleSpinBox>(3)};
    for (auto *channel : channels) {
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->parentWidget(), picker);
        EXPECT_EQ(channel->value(), 255);
    }
    EXPECT_FALSE(picker->ResetButton()->isEnabled());

    // A colour picked in the preview reaches the block as value / 255, with one update.
    int spinSignals = 0;
    for (auto *channel : channels)
        QObject::connect(channel, &GUI::CSpinBoxExt::SigValueChanged, [&] { ++spinSignals; });
    Quietly([&] { emit Panel()->SigSetColor(QColor(255, 128, 0)); });
    EXPECT_EQ(spinSignals, 0);
    EXPECT_EQ(channels[0]->value(), 255);
    EXPECT_EQ(channels[1]->value(), 128);
    EXPECT_EQ(channels[2]->value(), 0);
    EXPECT_EQ(Block().GetFloat(V::eWHITEBALANCE_RED), 1.0f);
    EXPECT_EQ(Block().GetFloat(V::eWHITEBALANCE_GREEN), 128.0f / 255.0f);
    EXPECT_EQ(Block().GetFloat(V::eWHITEBALANCE_BLUE), 0.0f);
    EXPECT_EQ(m_Updates, std::vector<quint32>{7});
    EXPECT_EQ(picker->ShownColor(), QColor(255, 128, 0));
    const QImage swatch = picker->findChild<QLabel *>(QStringLiteral("raw_module_color_swatch"))->pixmap().toImage();
    EXPECT_EQ(swatch.pixelColor(1, 1), QColor(255, 128, 0));
    EXPECT_TRUE(picker->ResetButton()->isEnabled());
    EXPECT_TRUE(Panel()->Group(eGRP_WHITEBALANCE)->IsChanged());

    // The reset goes back to the values the window opened with.
    m_Updates.clear();
    Quietly([&] { picker->ResetButton()->click(); });
    for (auto *channel : channels)
        EXPECT_EQ(channel->value(), 255);
    EXPECT_EQ(Block().GetFloat(V::eWHITEBALANCE_BLUE), 1.0f);
    EXPECT_EQ(m_Updates, std::vector<quint32>{7});
    EXPECT_FALSE(picker->ResetButton()->isEnabled());

    // An angle drawn in the preview: the slider holds it to its range.
    auto *rotation = Item<CRawModuleSlider>(71);
    ASSERT_NE(rotation, nullptr);
    m_Updates.clear();
    Quietly([&] { emit Panel()->SigSetRotate(5000); });
    EXPECT_EQ(rotation->GetValue(), 1200);
    EXPECT_EQ(Block().GetFloat(V::eDISTORTION_ROTATE), 1.0f);
    EXPECT_EQ(m_Updates, std::vector<quint32>{7});
    // A finished move of the rotation slider itself counts once.
    m_Updates.clear();
    Quietly([&] { rotation->SetValue(-600, false); });
    EXPECT_EQ(Block().GetFloat(V::eDISTORTION_ROTATE), 0.25f);
    EXPECT_EQ(m_Updates, std::vector<quint32>{7});
}

TEST_F(RawModuleCustomControls, APickButtonAsksOnceAndFollowsThePanel)
{
    Open();
    auto *picker = Item<CRawModuleColorPicker>(4);
    std::vector<bool> asked;
    QObject::connect(picker, &CRawModuleColorPicker::SigPickColor, [&](bool on) { asked.push_back(on); });
    picker->PickButton()->click();
    EXPECT_EQ(asked, std::vector<bool>{true});
    // The panel's echo and its end of the pick move the button without asking again.
    Quietly([&] { emit Panel()->SigPickColor(true); });
    Quietly([&] { emit Panel()->SigPickColor(false); });
    EXPECT_FALSE(picker->PickButton()->isChecked());
    EXPECT_EQ(asked, std::vector<bool>{true});
    picker->PickButton()->click();
    picker->PickButton()->click();
    EXPECT_EQ(asked, (std::vector<bool>{true, true, false}));
}

TEST_F(RawModuleCustomControls, TheGridAndTheAngleCircleAreStateOfTheirOwn)
{
    Open();
    RecordUpdates();
    auto *grid = Item<CRawModuleGridControl>(68);
    auto *rotate = Item<CRawModuleRotatePicker>(72);
    ASSERT_TRUE(grid && rotate);
    EXPECT_FALSE(grid->GridButton()->isChecked());
    EXPECT_FALSE(grid->SizeSlider()->IsEnabled());
    EXPECT_EQ(grid->SizeSlider()->GetValue(), 50);
    EXPECT_TRUE(rotate->CircleButton()->isChecked());
    const V block = Block();

    Quietly([&] { grid->GridButton()->click(); });
    EXPECT_TRUE(grid->bGridEnabled);
    EXPECT_TRUE(grid->SizeSlider()->IsEnabled());
    // The sliders report while they are dragged.
    m_Updates.clear();
    Quietly([&] {
        grid->SizeSlider()->Slider()->setSliderDown(true);
        grid->SizeSlider()->Slider()->setValue(60);
        grid->SizeSlider()->Slider()->setValue(70);
        grid->SizeSlider()->Slider()->setSliderDown(false);
    });
    EXPECT_EQ(m_Updates, (std::vector<quint32>{4, 4}));
    EXPECT_FLOAT_EQ(grid->fGridSize, 0.7f);
    m_Updates.clear();
    Quietly([&] { rotate->CircleButton()->click(); });
    EXPECT_FALSE(rotate->bRotateCircle);
    EXPECT_EQ(m_Updates, std::vector<quint32>{4});
    // None of it is a value of the block.
    EXPECT_TRUE(Block().IsEqual(block));

    // The grid is seen when it is on and its box is shown.
    const struct {
        const char *what;
        int selected; // -1: all groups
        bool expanded, enabled, visible;
    } cases[] = {
        {"all, open, on", -1, true, true, true},
        {"all, folded, on", -1, false, true, false},
        {"all, open, off", -1, true, false, false},
        {"its group, on", eGRP_DISTORTION, false, true, true},
        {"another group, on", eGRP_EXPOSE, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        grid->bGridEnabled = c.enabled;
        Quietly([&] {
            Panel()->OnGroupSelected(c.selected);
            Panel()->Group(eGRP_DISTORTION)->SetExpanded(c.expanded);
        });
        EXPECT_EQ(Panel()->IsGridVisible(), c.visible);
    }

    // A fold that hides the grid asks for a redraw.
    Quietly([&] { Panel()->OnGroupSelected(-1); });
    grid->bGridEnabled = true;
    Quietly([&] { Panel()->Group(eGRP_DISTORTION)->SetExpanded(true); });
    m_Updates.clear();
    const std::string log = Quietly([&] { Panel()->Group(eGRP_DISTORTION)->SetExpanded(false); });
    EXPECT_EQ(m_Updates, std::vector<quint32>{0});
    EXPECT_NE(log.find("CRawModuleControls::OnCollapseGroup -> Redraw grid."), std::string::npos);

    // A new opening: the grid off, the circle on.
    Open();
    EXPECT_FALSE(grid->bGridEnabled);
    EXPECT_EQ(grid->fGridSize, 0.5f);
    EXPECT_TRUE(rotate->bRotateCircle);
    EXPECT_FALSE(grid->GridButton()->isChecked());
    EXPECT_TRUE(rotate->CircleButton()->isChecked());
}

} // namespace raw_module_custom_controls_test
