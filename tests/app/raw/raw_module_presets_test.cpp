// Group presets of the RAW module: every group but "Allgemein" lists its fixed presets in a
// box of its button row; a chosen preset sets exactly that group's values, asking first
// when it would overwrite the user's own settings; and the box follows the values.

#include "raw_module_panel_fixture.h"

#include "app/shell/modal_script.h"

#include "foundation/GUI/combo_box.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTimer>

namespace raw_module_presets_test
{

using V = SRawModuleData;

// Answers the overwrite questions while alive and records their texts. The module itself
// is window-modal while shown and is passed over; a question nobody expects is answered
// "Nein", so that a test fails instead of hanging.
class RawPresetQuestions : public QObject
{
public:
    RawPresetQuestions(const QWidget *module, const char *answer = "Nein") : m_pModule(module), m_pszAnswer(answer)
    {
        connect(&m_Timer, &QTimer::timeout, this, [this] { Poll(); });
        m_Timer.start(10);
    }
    QStringList m_Seen;

private:
    void Poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_pModule || !box->isVisible() || m_Answered.contains(box))
            return;
        m_Answered.append(box);
        m_Seen << box->text();
        qm_test::ClickButton(box, QCoreApplication::translate("CRawModuleControls", m_pszAnswer));
    }

    const QWidget *m_pModule;
    const char *m_pszAnswer;
    QList<QMessageBox *> m_Answered;
    QTimer m_Timer;
};

class RawModulePresets : public qm_test::RawModulePanel
{
protected:
    GUI::CComboBox *Box(int group) const
    {
        return Child<GUI::CComboBox>(QStringLiteral("raw_module_group_presets_%1").arg(group));
    }
    static QString PresetName(const char *key) { return QCoreApplication::translate("CRawModuleGroupData", key); }

    // Picks the item in the opened list and confirms it with Return, as a user does.
    void Choose(int group, const QString &text)
    {
        GUI::CComboBox *box = Box(group);
        ASSERT_NE(box, nullptr);
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        Quietly([&] {
            box->showPopup();
            QAbstractItemView *view = box->view();
            view->setCurrentIndex(view->model()->index(index, box->modelColumn()));
            QTest::keyClick(view, Qt::Key_Return);
            QCoreApplication::processEvents();
        });
        EXPECT_FALSE(box->view()->isVisible());
    }
};

TEST_F(RawModulePresets, EveryGroupButGeneralListsItsPresetsBehindTwoStateEntries)
{
    const CRawModuleGroupData *groups = m_pModule->GroupData();
    ASSERT_EQ(Panel()->PresetBoxes().size(), 10);
    EXPECT_EQ(Box(eGRP_GENERAL), nullptr);
    EXPECT_TRUE(groups->GetPresets(eGRP_GENERAL).isEmpty());
    EXPECT_TRUE(groups->GetPresets(eGRP_COUNT).isEmpty());
    EXPECT_TRUE(groups->GetPresets(-1).isEmpty());

    // "Defaults", "User", a separator, then the list with its own separators.
    GUI::CComboBox *whiteBalance = Box(eGRP_WHITEBALANCE);
    ASSERT_NE(whiteBalance, nullptr);
    EXPECT_EQ(whiteBalance->count(), 14);
    EXPECT_EQ(whiteBalance->currentIndex(), 0);
    EXPECT_EQ(whiteBalance->itemText(0), CRawModuleGroupData::GetDefaultsText());
    EXPECT_EQ(whiteBalance->itemText(1), CRawModuleGroupData::GetUserText());
    EXPECT_EQ(whiteBalance->itemText(3), PresetName("RAWPreset eGRP_WHITEBALANCE warm"));
    EXPECT_EQ(whiteBalance->itemText(13), PresetName("RAWPreset eGRP_WHITEBALANCE Blaustich korrigieren"));
    EXPECT_EQ(FindComboBoxIndexByPreset(whiteBalance, CRawModuleGroupData::EGroupPreset(5)), 8);
    EXPECT_EQ(FindComboBoxIndexByPreset(whiteBalance, CRawModuleGroupData::EGroupPreset(4)), -1); // a separator
    auto *model = qobject_cast<QStandardItemModel *>(whiteBalance->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(0)->isSelectable());
    EXPECT_FALSE(model->item(1)->isSelectable());
    EXPECT_TRUE(model->item(3)->isSelectable());

    // Presets per group and how many entries each list holds.
    const int presets[10] = {10, 13, 10, 13, 9, 12, 12, 6, 16, 13};
    const int entries[10] = {11, 16, 12, 16, 11, 12, 16, 6, 20, 17};
    for (int group = 0; group < eGRP_GENERAL; ++group) {
        SCOPED_TRACE(group);
        const QList<SRawModuleGroupPreset> &list = groups->GetPresets(group);
        EXPECT_EQ(list.size(), entries[group]);
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const auto &p) { return !p.bSeparator; }), presets[group]);
        EXPECT_EQ(Box(group)->count(), 3 + entries[group]);
    }

    // Each preset starts from the default block: it differs from the defaults in its own
    // group and nowhere else.
    Block() = m_pModule->DefaultData();
    for (int group = 0; group < eGRP_GENERAL; ++group) {
        for (const SRawModuleGroupPreset &preset : groups->GetPresets(group)) {
            if (preset.bSeparator)
                continue;
            SCOPED_TRACE(preset.strPresetName.toStdString());
            EXPECT_FALSE(Panel()->IsGroupEqual(group, preset.Data));
            for (int other = 0; other < eGRP_COUNT; ++other) {
                if (other != group) {
                    EXPECT_TRUE(Panel()->IsGroupEqual(other, preset.Data)) << other;
                }
            }
            if (group == eGRP_DISTORTION) {
                EXPECT_TRUE(preset.Data.GetBool(V::eDISTORTION_AUTOFIT));
            }
        }
    }
}

TEST_F(RawModulePresets, AChosenPresetSetsExactlyItsGroupsValues)
{
    Open();
    RecordUpdates();
    auto *ev = Item<CRawModuleSlider>(24);
    ASSERT_NE(ev, nullptr);
    Quietly([&] { ev->SetValue(3, false); });
    const float evValue = Block().GetFloat(V::eEXPOSE_EV);
    RawPresetQuestions script(m_pModule); // the box showed "Defaults": nothing is asked

    m_Updates.clear();
    Choose(eGRP_WHITEBALANCE, PresetName("RAWPreset eGRP_WHITEBALANCE sehr warm"));
    EXPECT_FLOAT_EQ(Block().GetFloat(V::eWHITEBALANCE_TEMPERATURE), 12000.0f / 13500.0f);
    for (int value : {V::eWHITEBALANCE_RED, V::eWHITEBALANCE_GREEN, V::eWHITEBALANCE_BLUE})
        EXPECT_EQ(Block().GetFloat(value), 1.0f) << value;
    EXPECT_EQ(Block().GetFloat(V::eEXPOSE_EV), evValue);
    ASSERT_FALSE(m_Updates.empty());
    EXPECT_EQ(m_Updates.front(), 7u);
    EXPECT_EQ(Box(eGRP_WHITEBALANCE)->currentIndex(), 4);
    EXPECT_EQ(Panel()->PresetState(eGRP_WHITEBALANCE), 1);
    EXPECT_EQ(Item<CRawModuleSlider>(0)->GetValue(), 13000);

    // A distortion preset: its own values and the autofit switch, white balance untouched.
    const V before = Block();
    Choose(eGRP_DISTORTION, PresetName("RAWPreset eGRP_DISTORTION 10% breiter"));
    EXPECT_NE(Block().GetFloat(V::eDISTORTION_ASPECT), before.GetFloat(V::eDISTORTION_ASPECT));
    EXPECT_TRUE(Block().GetBool(V::eDISTORTION_AUTOFIT));
    for (int group = 0; group < eGRP_COUNT; ++group) {
        if (group != eGRP_DISTORTION) {
            EXPECT_TRUE(Panel()->IsGroupEqual(group, before)) << group;
        }
    }
    EXPECT_EQ(Box(eGRP_DISTORTION)->currentText(), PresetName("RAWPreset eGRP_DISTORTION 10% breiter"));
    EXPECT_TRUE(script.m_Seen.isEmpty()) << script.m_Seen.join("|").toStdString();
}

// The box follows the values: a slider moved onto a preset's values shows that preset,
// other values "User", the reference values "Defaults". Over own settings a preset is
// applied only when the user agrees.
TEST_F(RawModulePresets, TheBoxFollowsTheValuesAndOwnSettingsAreAskedFor)
{
    Open();
    RecordUpdates();
    auto *temperature = Item<CRawModuleSlider>(0);
    GUI::CComboBox *box = Box(eGRP_WHITEBALANCE);
    ASSERT_TRUE(temperature && box);
    {
        RawPresetQuestions script(m_pModule);
        m_Updates.clear();
        Quietly([&] { temperature->SetValue(8000, false); });
        EXPECT_EQ(box->currentText(), PresetName("RAWPreset eGRP_WHITEBALANCE warm"));
        EXPECT_EQ(Panel()->PresetState(eGRP_WHITEBALANCE), 0);
        // The selection applied the same values once more and asked for one more update.
        EXPECT_EQ(m_Updates, (std::vector<quint32>{7, 7}));

        Quietly([&] { temperature->SetValue(7000, false); });
        EXPECT_EQ(box->currentText(), CRawModuleGroupData::GetUserText());
        EXPECT_EQ(Panel()->PresetState(eGRP_WHITEBALANCE), CRawModuleGroupData::ePRESET_USER);
        EXPECT_TRUE(script.m_Seen.isEmpty());
    }
    const float own = Block().GetFloat(V::eWHITEBALANCE_TEMPERATURE);

    for (const char *answer : {"Nein", "Ja"}) {
        SCOPED_TRACE(answer);
        RawPresetQuestions script(m_pModule, answer);
        m_Updates.clear();
        Choose(eGRP_WHITEBALANCE, PresetName("RAWPreset eGRP_WHITEBALANCE kühl"));
        ASSERT_EQ(script.m_Seen.size(), 1) << script.m_Seen.join("|").toStdString();
        if (std::string(answer) == "Nein") {
            EXPECT_EQ(Block().GetFloat(V::eWHITEBALANCE_TEMPERATURE), own);
            EXPECT_EQ(box->currentText(), CRawModuleGroupData::GetUserText());
            EXPECT_EQ(m_Updates.front(), 4u);
        } else {
            EXPECT_FLOAT_EQ(Block().GetFloat(V::eWHITEBALANCE_TEMPERATURE), 3000.0f / 13500.0f);
            EXPECT_EQ(box->currentText(), PresetName("RAWPreset eGRP_WHITEBALANCE kühl"));
            EXPECT_EQ(m_Updates.front(), 7u);
        }
    }

    // Back at the reference value: "Defaults", and a preset is taken without a question.
    {
        RawPresetQuestions script(m_pModule);
        Quietly([&] { temperature->SetValue(temperature->GetDesc().iDefault, false); });
        EXPECT_EQ(box->currentIndex(), 0);
        Choose(eGRP_WHITEBALANCE, PresetName("RAWPreset eGRP_WHITEBALANCE warm"));
        EXPECT_EQ(box->currentText(), PresetName("RAWPreset eGRP_WHITEBALANCE warm"));
        EXPECT_TRUE(script.m_Seen.isEmpty());
    }

    // Own settings kept over a closing of the window are still asked for: the box shows
    // "User" again at the next opening.
    Quietly([&] { temperature->SetValue(7000, false); });
    m_pModule->hide();
    Open();
    EXPECT_EQ(box->currentText(), CRawModuleGroupData::GetUserText());
    RawPresetQuestions script(m_pModule, "Nein");
    Choose(eGRP_WHITEBALANCE, PresetName("RAWPreset eGRP_WHITEBALANCE warm"));
    EXPECT_EQ(script.m_Seen.size(), 1) << script.m_Seen.join("|").toStdString();
    EXPECT_EQ(Block().GetFloat(V::eWHITEBALANCE_TEMPERATURE), own);
}

} // namespace raw_module_presets_test
