// The protect section of the RAW module on a stand-in main window that has a
// post-processing dock (so the mask list is filled): a fresh section, choosing a mask and
// "ShProt: None" again, the show switch and the softening, the reset question, and a type
// the list does not carry; and in the module of the real main window, what the mask, its
// showing and its softening do to the master preview's pixels.

#include "raw/raw_module_protect.h"

#include "app/raw/raw_module_panel_fixture.h"
#include "app/raw/raw_module_window_fixture.h"
#include "app/shell/modal_script.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/dock_style_interfaces.h"
#include "raw/raw_module_preview_image.h"

#include <QCoreApplication>
#include <QTest>

namespace raw_module_protect_test
{

struct ProtectHost : qm_test::RawPanelHost {
    struct Dock : IPostProcessingDockStyle {
        void RefreshButtonStyles() override {}
        bool IsDockVisible() const override { return true; }
        void RepaintDock() override {}
    } dock;
    IPostProcessingDockStyle *PostProcessingDockStyle() override { return &dock; }
};

class RawModuleProtect : public testing::Test
{
protected:
    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        Quietly([&] { m_pModule = new CRawModule(&m_Host); });
        m_pAera = m_pModule->ProtectAera();
        ASSERT_NE(m_pAera, nullptr);
        Quietly([&] { m_pModule->OnUpdate(0); });
        m_pModule->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pModule));
        m_pAera->SetExpanded(true);
        QObject::connect(m_pAera, &CRawModuleProtectAera::SigUpdate, m_pModule,
                         [this](quint32 flags) { m_Updates.push_back(flags); });
    }
    void TearDown() override
    {
        Quietly([&] { delete m_pModule; });
    }

    template <typename Call> void Quietly(Call call)
    {
        testing::internal::CaptureStdout();
        call();
        testing::internal::GetCapturedStdout();
    }

    // The row of a mask code in the list.
    int Row(int type) const { return GUI::FindComboBoxIndexByData(m_pAera->EffectBox(), type); }
    // Chosen as a user does: the list's focus and arrow keys, one row at a time.
    void Choose(int type)
    {
        GUI::CComboBox *box = m_pAera->EffectBox();
        box->setFocus();
        const int target = Row(type);
        ASSERT_GE(target, 0);
        Quietly([&] {
            while (box->currentIndex() != target)
                QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        });
    }
    void ClickShow() { Quietly([&] { QTest::mouseClick(m_pAera->ShowButton(), Qt::LeftButton); }); }
    const SRawModuleData::SValues &Fields() const { return m_pModule->CurrentData().values; }

    qm_test::ScopedOptions m_Options;
    ProtectHost m_Host;
    CRawModule *m_pModule = nullptr;
    CRawModuleProtectAera *m_pAera = nullptr;
    std::vector<quint32> m_Updates;
};

TEST_F(RawModuleProtect, AMaskIsChosenShownAndDroppedAgain)
{
    // Fresh: "ShProt: None", show and soften off, nothing to reset.
    GUI::CComboBox *box = m_pAera->EffectBox();
    ASSERT_GT(box->count(), 109);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->currentData().toInt(), 0);
    EXPECT_TRUE(box->currentText().startsWith(QStringLiteral("ShProt: ")));
    EXPECT_FALSE(m_pAera->ShowButton()->isChecked());
    EXPECT_FALSE(m_pAera->ShowButton()->isEnabled());
    EXPECT_FALSE(m_pAera->SoftenSlider()->Slider()->isEnabled());
    EXPECT_FALSE(m_pAera->ResetButton()->isEnabled());
    EXPECT_EQ(Fields().iProtectEffect, 0);
    EXPECT_FLOAT_EQ(Fields().fProtectSoften, 0.05f);

    // Skin tones (1): the block carries the type and the section its controls.
    Choose(1);
    EXPECT_EQ(m_pAera->Settings().iType, 1);
    EXPECT_EQ(Fields().iProtectEffect, 1);
    EXPECT_EQ(Fields().iProtectShow, 0);
    EXPECT_TRUE(m_pAera->ShowButton()->isEnabled());
    EXPECT_TRUE(m_pAera->SoftenSlider()->Slider()->isEnabled());
    EXPECT_TRUE(m_pAera->ResetButton()->isEnabled());
    ClickShow();
    EXPECT_TRUE(m_pAera->Settings().bShow);
    EXPECT_EQ(Fields().iProtectShow, 1);
    for (quint32 flags : m_Updates)
        EXPECT_EQ(flags, 7u);

    // Back to none: the block reads 0, 0, 0.05 although show is still on, which keeps
    // the reset button enabled.
    Choose(0);
    EXPECT_EQ(m_pAera->Settings().iType, 0);
    EXPECT_TRUE(m_pAera->Settings().bShow);
    EXPECT_EQ(Fields().iProtectEffect, 0);
    EXPECT_EQ(Fields().iProtectShow, 0);
    EXPECT_FLOAT_EQ(Fields().fProtectSoften, 0.05f);
    EXPECT_FALSE(m_pAera->ShowButton()->isEnabled());
    EXPECT_FALSE(m_pAera->SoftenSlider()->Slider()->isEnabled());
    EXPECT_TRUE(m_pAera->ResetButton()->isEnabled());
    // The protect fields alone do not make the values worth applying.
    EXPECT_FALSE(m_pModule->LowerControls()->ApplyButton()->isEnabled());
}

TEST_F(RawModuleProtect, SofteningAtPositionFiveIsTheDefault)
{
    Choose(3);
    GUI::CSlider *soften = m_pAera->SoftenSlider();
    const struct {
        int position;
        float soften;
    } cases[] = {{30, 0.3f}, {6, 0.06f}, {5, 0.05f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        Quietly([&] { soften->SetValue(c.position); });
        EXPECT_FLOAT_EQ(m_pAera->Settings().fSoften, c.soften);
        EXPECT_FLOAT_EQ(Fields().fProtectSoften, c.soften);
    }
    // With no mask chosen again, softening 0.05 from the slider counts as the default.
    Choose(0);
    EXPECT_FALSE(m_pAera->ResetButton()->isEnabled());
}

TEST_F(RawModuleProtect, TheResetAsksFirst)
{
    Choose(2);
    ClickShow();
    const struct {
        const char *answer;
        bool reset;
    } cases[] = {{"Nein", false}, {"Ja", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        m_Options.options.securityQueries = true;
        m_Updates.clear();
        qm_test::ModalScript script({[&](QWidget *modal) {
            qm_test::ClickButton(modal, QCoreApplication::translate("CRawModuleProtectAera", c.answer));
        }});
        Quietly([&] { QTest::mouseClick(m_pAera->ResetButton(), Qt::LeftButton); });
        EXPECT_EQ(script.m_Seen.size(), 1);
        // Yes: the reset's update, and one more from the list moving back to "ShProt: None".
        EXPECT_EQ(m_Updates.size(), c.reset ? 2u : 0u);
        EXPECT_EQ(m_pAera->Settings().iType, c.reset ? 0 : 2);
        EXPECT_EQ(m_pAera->Settings().bShow, !c.reset);
        EXPECT_EQ(m_pAera->EffectBox()->currentIndex(), c.reset ? 0 : Row(2));
        EXPECT_EQ(Fields().iProtectEffect, c.reset ? 0 : 2);
    }
    EXPECT_FALSE(m_pAera->ResetButton()->isEnabled());
}

TEST_F(RawModuleProtect, ATypeTheListDoesNotCarryStaysInForce)
{
    Choose(4);
    const int row = m_pAera->EffectBox()->currentIndex();
    m_pAera->Settings().iType = 4711;
    Quietly([&] { m_pModule->OnUpdate(4); });
    EXPECT_EQ(m_pAera->EffectBox()->currentIndex(), row);
    EXPECT_EQ(Fields().iProtectEffect, 4711);
    // A list that was emptied reports no row and changes nothing.
    Quietly([&] { m_pAera->EffectBox()->clear(); });
    EXPECT_EQ(m_pAera->Settings().iType, 4711);
}

// Every photograph of the series turned into a saturated red left half beside a grey
// right half: the mask of saturated colours is full over the red half and 0 over the grey.
class RawModuleProtectOnWindow : public qm_test::RawModuleOnWindow
{
protected:
    static constexpr int kSaturatedColours = 26;

    static void PaintHalves(uint16_t *image, int width, int height)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint16_t *pixel = image + (size_t(y) * size_t(width) + size_t(x)) * 3;
                if (x < width / 2)
                    pixel[0] = 50000, pixel[1] = 8000, pixel[2] = 8000;
                else
                    pixel[0] = pixel[1] = pixel[2] = 30000;
            }
    }
    void LoadHalves()
    {
        LoadSeries();
        for (CExposure *exposure : Series()->m_Exposures) {
            PaintHalves(exposure->m_pImage, int(exposure->m_iWidth), int(exposure->m_iHeight));
            PaintHalves(exposure->m_pImagePrev, int(exposure->m_iWidthPrev), int(exposure->m_iHeightPrev));
        }
    }
    // The master preview once every calculation that is due has ended.
    QImage Preview() const
    {
        WaitForCalculation();
        return Module()->PreviewImage()->pixmap().toImage();
    }
};

TEST_F(RawModuleProtectOnWindow, TheMaskItsShowingAndItsSofteningReachThePreview)
{
    LoadHalves();
    RunModule([&] {
        CRawModuleProtectAera *aera = Module()->ProtectAera();
        aera->SetExpanded(true);
        const QImage undeveloped = Preview();
        ASSERT_FALSE(undeveloped.isNull());
        const int row = undeveloped.height() / 2;
        const int red = undeveloped.width() / 4;
        const int grey = undeveloped.width() * 3 / 4;
        const int besideEdge = undeveloped.width() * 11 / 20; // in the grey half, near the red
        const auto level = [row](const QImage &image, int x) { return qRed(image.pixel(x, row)); };

        // Brighter, as the exposure slider leaves it: both halves change.
        Module()->CurrentData().SetFloat(SRawModuleData::eEXPOSE_EV, 0.6f);
        Module()->OnUpdate(CRawModule::eUPDATE_IMAGE | CRawModule::eUPDATE_EXPOSURES | CRawModule::eUPDATE_CONTROLS);
        const QImage developed = Preview();
        ASSERT_GT(level(developed, grey), level(undeveloped, grey));
        ASSERT_GT(level(developed, besideEdge), level(undeveloped, besideEdge));

        // The mask of saturated colours, chosen in the list: the grey half is protected.
        GUI::CComboBox *box = aera->EffectBox();
        const int target = GUI::FindComboBoxIndexByData(box, kSaturatedColours);
        ASSERT_GT(target, 0);
        // One row at a time; the module takes no key while it develops a preview.
        box->setFocus();
        for (int step = 0; step < 2 * target && box->currentIndex() < target; ++step) {
            QTest::keyClick(box, Qt::Key_Down);
            WaitForCalculation();
        }
        ASSERT_EQ(box->currentIndex(), target);
        const QImage sharp = Preview();
        EXPECT_NEAR(level(sharp, red), level(developed, red), 1);
        EXPECT_EQ(sharp.pixel(grey, row), undeveloped.pixel(grey, row));
        EXPECT_EQ(sharp.pixel(besideEdge, row), undeveloped.pixel(besideEdge, row));

        // "Show": the mask itself, white where the picture is developed, black where not.
        QTest::mouseClick(aera->ShowButton(), Qt::LeftButton);
        ASSERT_TRUE(aera->ShowButton()->isChecked());
        const QImage mask = Preview();
        EXPECT_EQ(mask.pixel(red, row), qRgb(255, 255, 255));
        EXPECT_EQ(mask.pixel(grey, row), qRgb(0, 0, 0));
        EXPECT_EQ(mask.pixel(besideEdge, row), qRgb(0, 0, 0));

        // "Soften" pushed to its end: the mask's edge spreads into the grey half ...
        GUI::CSlider *soften = aera->SoftenSlider();
        soften->Slider()->setFocus();
        QTest::keyClick(soften->Slider(), Qt::Key_End);
        EXPECT_FLOAT_EQ(aera->Settings().fSoften, 1.0f);
        const QImage softMask = Preview();
        EXPECT_GT(qRed(softMask.pixel(besideEdge, row)), 0);
        EXPECT_LT(qRed(softMask.pixel(besideEdge, row)), 255);

        // ... and, shown no more, lets part of the development in there.
        QTest::mouseClick(aera->ShowButton(), Qt::LeftButton);
        const QImage soft = Preview();
        EXPECT_GT(level(soft, besideEdge), level(undeveloped, besideEdge));
        EXPECT_LT(level(soft, besideEdge), level(developed, besideEdge));
    });
}

} // namespace raw_module_protect_test
