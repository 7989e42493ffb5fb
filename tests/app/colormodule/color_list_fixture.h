#pragma once
// The colour module around a layer list, as its window would hold it: it counts the abort
// shortcut and the zoom view's colour-wheel display, records every update the list emits
// and refreshes the controls on each, as the module does.

#include "colormodule/color_controls.h"
#include "colormodule/color_layer.h"

#include "../foundation/fake_main_window.h"
#include "../foundation/modal_helpers.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>
#include <vector>

namespace qm_test
{

class FakeColorModule : public ColorModule::IColorControlsOwner
{
public:
    void SetAbortShortcutEnabled(bool on) override { abortShortcut = on; }
    bool IsAbortShortcutEnabled() const override { return abortShortcut; }
    void SetShowColorWheel(bool show) override { showColorWheel = show; }
    void SaveModifiedMask() override { ++maskSaves; }
    bool IsPicking() const override { return list && (list->IsPickingSrc() || list->IsPickingDst()); }
    bool Realtime() const override { return false; }

    ColorModule::CColorControls *list = nullptr;
    bool abortShortcut = false;
    bool showColorWheel = false;
    int maskSaves = 0;
};

class ColorListFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_pList = std::make_unique<ColorModule::CColorControls>(&m_Module);
        m_Module.list = m_pList.get();
        m_pList->resize(520, 700);
        QObject::connect(m_pList.get(), &ColorModule::CColorControls::SigUpdate, [this](uint flags) {
            m_Flags.push_back(flags);
            m_pList->UpdateControls(flags);
        });
        m_pList->show();
    }

    ColorModule::CColorLayer *Layer(int index) const { return m_pList->Layer(index); }
    SColorLayerData &Data(int index) const { return m_pList->Layer(index)->Data(); }

    template <class T> T *Child(int layer, const char *name) const
    {
        T *child = Layer(layer)->findChild<T *>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Clicks a button of a layer; a question is answered with `answer` (empty: no question
    // expected). The texts of the questions that came.
    QStringList Click(int layer, const char *name, const QString &answer = QString())
    {
        QStringList seen;
        {
            const auto act = WhenEachModalShows([&](QWidget *modal) {
                seen << MessageBoxText(modal);
                AnswerFileDialogOrMessageBox(modal, QString(), QString(), answer, nullptr);
            });
            QTest::mouseClick(Child<QPushButton>(layer, name), Qt::LeftButton);
        }
        return seen;
    }

    // Clicks a layer's active box on its indicator.
    void ClickActive(int layer)
    {
        auto *box = Child<QCheckBox>(layer, "CM_Active");
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
    }

    void AddLayers(int count)
    {
        for (int i = 0; i < count; ++i)
            QTest::mouseClick(m_pList->AddButton(), Qt::LeftButton);
    }

    ScopedOptions m_Options;
    FakeColorModule m_Module;
    std::unique_ptr<ColorModule::CColorControls> m_pList;
    std::vector<uint> m_Flags;
};

} // namespace qm_test
