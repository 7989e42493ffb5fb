// The colour module reached from the real main window: "Farbmodul..." in the Extras menu
// opens it over the current post-processing result (without one only a notice shows), a
// layer recolours what it selects in the module's own picture, and closing the module
// leaves the main window's result as it was.

#include "modal_script.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"

#include "colormodule/color_layer.h"
#include "colormodule/color_module.h"
#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"

#include "foundation/GUI/sliders.h"
#include "foundation/hdr_slider.h"
#include "foundation/options_access.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <vector>

namespace main_window_colour_module_test
{

using qm_test::ModalScript;

// Upper half strong red, lower half green, with a little texture.
std::vector<uint16_t> colourModuleWalkPicture(int width, int height)
{
    std::vector<uint16_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t texture = uint16_t(300 * ((x + y) % 4));
            if (y < height / 2)
                pixels.insert(pixels.end(), {uint16_t(60000 - texture), uint16_t(5000 + texture), 5000});
            else
                pixels.insert(pixels.end(), {8000, uint16_t(48000 - texture), uint16_t(9000 + texture)});
        }
    return pixels;
}

class MainWindowColourModule : public qm_test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_Window = Open();
        m_Window->show();
    }
    void TearDown() override
    {
        m_Window.reset();
        CPostProcessing::ReleaseResultBuffers();
    }

    QAction *ExtrasCommand(const char *text) const
    {
        for (QAction *menu : m_Window->menuBar()->actions())
            if (menu->text() == HDRMainWindow::tr("Extras"))
                for (QAction *action : menu->menu()->actions())
                    if (action->text() == HDRMainWindow::tr(text))
                        return action;
        return nullptr;
    }

    // The picture loaded (the program takes it to 500 pixels on the short side) and taken
    // to the post-processing stage with the first preset; the dock's luminance blending
    // brings its colours back into the grey result.
    void OpenPicture(int width, int height)
    {
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("IMG_0707.png"));
        qm_test::writePng16(path, colourModuleWalkPicture(width, height), width, height);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(m_Window->loadImage(path, true));
        dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
        auto *presets = m_Window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
        ASSERT_NE(presets, nullptr);
        QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton);
        auto *blend = m_Window->findChild<HDRSlider *>(QStringLiteral("m_pHSLBlendSlider"));
        ASSERT_NE(blend, nullptr);
        blend->InnerSlider()->setValue(100);
        testing::internal::GetCapturedStdout();
    }

    std::vector<uint16_t> ResultPixels(int *width, int *height) const
    {
        const uint16_t *result = m_Window->GetPostProcessingResult(width, height);
        if (!result)
            return {};
        return std::vector<uint16_t>(result, result + size_t(*width) * size_t(*height) * 3);
    }

    std::unique_ptr<HDRMainWindow> m_Window;
};

TEST_F(MainWindowColourModule, ExtrasOpensTheModuleOverTheResultAndClosingChangesNothing)
{
    QAction *command = ExtrasCommand("Farbmodul...");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());

    // Nothing calculated yet: a notice, and no module is made.
    {
        ModalScript script({[](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            box->buttons().first()->click();
        }});
        command->trigger();
        EXPECT_EQ(script.m_Seen,
                  QStringList{HDRMainWindow::tr("Das Farbmodul arbeitet auf dem Ergebnisbild: Bitte zuerst ein Bild "
                                                "laden und bearbeiten.")});
    }
    EXPECT_EQ(m_Window->findChild<CColorModule *>(), nullptr);

    OpenPicture(24, 16);
    int width = 0, height = 0;
    const std::vector<uint16_t> before = ResultPixels(&width, &height);
    ASSERT_EQ(QSize(width, height), QSize(750, 500));

    std::vector<uint16_t> recoloured;
    SColorLayerData layerData;
    ModalScript script({[&](QWidget *modal) {
        auto *module = qobject_cast<CColorModule *>(modal);
        ASSERT_NE(module, nullptr);
        QTest::mouseClick(module->findChild<QPushButton *>(QStringLiteral("CM_AddLayer")), Qt::LeftButton);
        ColorModule::CColorLayer *layer = module->ColorControls()->Layer(0);
        ASSERT_NE(layer, nullptr);
        auto *active = layer->findChild<QCheckBox *>(QStringLiteral("CM_Active"));
        QStyleOptionButton option;
        option.initFrom(active);
        QTest::mouseClick(active, Qt::LeftButton, {},
                          active->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, active).center());
        ASSERT_TRUE(layer->Data().m_bActive);
        // The destination hue to blue, entered as a finished value.
        layer->findChild<GUI::CSlider *>(QStringLiteral("CM_DstHue"))->SetValue(240, false);
        layerData = layer->Data();
        const ColorModule::SImageView shown = module->ModuleResult();
        ASSERT_EQ(QSize(shown.width, shown.height), QSize(width, height));
        recoloured.assign(shown.data, shown.data + size_t(width) * size_t(height) * 3);
        // The layers kept as a set: a name typed without the ending gets ".cml", which the
        // load dialog lists.
        {
            const auto name = qm_test::WhenModalShows([&](QWidget *dialog) {
                qm_test::AnswerFileDialogOrMessageBox(dialog, QDir::currentPath(), QStringLiteral("layers"), QString(),
                                                      nullptr);
            });
            QTest::mouseClick(module->ColorControls()->SaveButton(), Qt::LeftButton);
        }
        EXPECT_TRUE(QFile::exists(QStringLiteral("layers.cml")));
        EXPECT_FALSE(QFile::exists(QStringLiteral("layers")));
        QTest::mouseClick(module->findChild<QPushButton *>(QStringLiteral("CM_Close")), Qt::LeftButton);
    }});
    testing::internal::CaptureStdout();
    command->trigger();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(script.m_Seen, QStringList{QStringLiteral("CColorModule")});
    EXPECT_NE(output.find("GUI::CDialog::Show() -> Return value: eACCEPTED"), std::string::npos);
    ASSERT_EQ(recoloured.size(), before.size());

    // The module's picture differs from the result exactly where the layer selects.
    std::vector<uint16_t> selection(size_t(width) * size_t(height));
    ASSERT_EQ(MP_CM_CreateGrey16MaskBySelection(layerData.m_fSrcHueMin, layerData.m_fSrcHueMax, layerData.m_fSrcSatMin,
                                                layerData.m_fSrcSatMax, layerData.m_fSrcVal, layerData.m_fSrcSoftness,
                                                layerData.m_bInverted, before.data(), selection.data(), width, height),
              0);
    int selected = 0;
    for (size_t i = 0; i < selection.size(); ++i) {
        const bool differs = !std::equal(before.begin() + ptrdiff_t(3 * i), before.begin() + ptrdiff_t(3 * i + 3),
                                         recoloured.begin() + ptrdiff_t(3 * i));
        if (selection[i] == 0)
            EXPECT_FALSE(differs) << "pixel " << i;
        else if (selection[i] > 1000) {
            ++selected;
            EXPECT_TRUE(differs) << "pixel " << i;
        }
    }
    EXPECT_GT(selected, 0) << "the red half is selected";

    // The main window's result is as it was.
    int afterWidth = 0, afterHeight = 0;
    EXPECT_EQ(ResultPixels(&afterWidth, &afterHeight), before);
    EXPECT_FALSE(m_Window->findChild<CColorModule *>()->isVisible());
}

} // namespace main_window_colour_module_test
