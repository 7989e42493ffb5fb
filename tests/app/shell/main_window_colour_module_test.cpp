// The colour module reached from the real main window: "Farbmodul..." in the Extras menu
// opens it over the current post-processing result (without one only a notice shows), a
// layer recolours what it selects in the module's own picture, and closing the module
// leaves the main window's result as it was.

#include "modal_script.h"
#include "window_fixture.h"

#include "app/files/file_test_support.h"
#include "app/foundation/modal_helpers.h"
#include "support/build_paths.h"
#include "support/window_input.h"

#include "colormodule/color_layer.h"
#include "colormodule/color_module.h"
#include "colormodule/overview_pictures.h"
#include "colormodule/zoom_image.h"
#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"

#include "foundation/GUI/sliders.h"
#include "foundation/hdr_slider.h"
#include "foundation/options_access.h"
#include "pipeline/post_processing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <linux/capability.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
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

// While alive, the calling thread opens files only as their permissions allow, also when
// the tests run as root: the capabilities that override file permissions leave the
// thread's effective set (they stay permitted and come back at the end). Holds() tells
// whether they did.
class ScopedFilePermissions
{
public:
    ScopedFilePermissions()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_Saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_Saved[0], m_Saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_bChanged = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~ScopedFilePermissions()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (m_bChanged)
            syscall(SYS_capset, &header, m_Saved);
    }
    ScopedFilePermissions(const ScopedFilePermissions &) = delete;
    ScopedFilePermissions &operator=(const ScopedFilePermissions &) = delete;

private:
    __user_cap_data_struct m_Saved[2] = {};
    bool m_bChanged = false;
};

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

    // Runs the command with the program's lines captured; they are printed when the test
    // failed, as failures inside the module's window were written among them.
    void Run(QAction *command)
    {
        testing::internal::CaptureStdout();
        command->trigger();
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(log.c_str(), stderr);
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

// A pick under way when the window closes ends with it: no pipette over the program, no
// loupe, no pick in the next opening; and the pictures of the result's size are not kept.
TEST_F(MainWindowColourModule, ClosingEndsThePickAndKeepsNoPictures)
{
    OpenPicture(24, 16);
    ColorModule::CImage *view = nullptr;
    bool pickedOver = false;
    QAction *command = ExtrasCommand("Farbmodul...");
    {
        ModalScript script({[&](QWidget *modal) {
            auto *module = qobject_cast<CColorModule *>(modal);
            ASSERT_NE(module, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(module));
            view = module->Image();
            qm_test::ClickInWindow(module->findChild<QPushButton *>(QStringLiteral("CM_AddLayer")));
            ColorModule::CColorLayer *layer = module->ColorControls()->Layer(0);
            ASSERT_NE(layer, nullptr);
            qm_test::ClickInWindow(layer->findChild<QPushButton *>(QStringLiteral("CM_PickSrc")));
            ASSERT_TRUE(layer->IsPickingSrc());
            // Over the red half of the picture the pipette and the loupe show.
            const QRectF shown = view->DisplayedRect();
            qm_test::PointAt(view, QPointF(shown.center().x(), shown.top() + shown.height() / 4).toPoint());
            pickedOver = QApplication::overrideCursor() != nullptr && view->Loupe()->isVisible();
            // The window's close box, as the window system reports it.
            module->windowHandle()->close();
        }});
        Run(command);
        EXPECT_EQ(script.Answered(), 1u);
    }
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(pickedOver);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(view->Loupe()->isVisible());
    auto *module = m_Window->findChild<CColorModule *>();
    EXPECT_FALSE(module->IsPicking());
    // Nothing of the result's size stays while the module is closed.
    EXPECT_FALSE(module->ModuleResult().IsValid());
    EXPECT_FALSE(module->MaskSource().IsValid());
    EXPECT_TRUE(view->ViewPicture().isNull());
    EXPECT_TRUE(view->OverlayPicture().isNull());
    EXPECT_EQ(view->MaskBuffer().ElementCount(), 0u);

    ModalScript again({[&](QWidget *modal) {
        auto *reopened = qobject_cast<CColorModule *>(modal);
        ASSERT_NE(reopened, nullptr);
        EXPECT_FALSE(reopened->IsPicking());
        EXPECT_FALSE(reopened->AbortShortcut()->isEnabled());
        EXPECT_TRUE(reopened->ColorControls()->isEnabled());
        EXPECT_FALSE(view->ViewPicture().isNull()) << "the picture is made anew";
        qm_test::ClickInWindow(reopened->findChild<QPushButton *>(QStringLiteral("CM_Close")));
    }});
    Run(command);
    EXPECT_EQ(again.Answered(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A result hundreds of times wider than high has no overview picture; the module opens on
// it all the same, with its picture in the view and its histogram.
TEST_F(MainWindowColourModule, AThinResultOpensWithoutAnError)
{
    OpenPicture(1200, 2);
    int width = 0, height = 0;
    ASSERT_FALSE(ResultPixels(&width, &height).empty());
    ASSERT_GT(width, 300 * height) << width << " x " << height;
    ModalScript script({[&](QWidget *modal) {
        auto *module = qobject_cast<CColorModule *>(modal);
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(module));
        EXPECT_EQ(module->Image()->ViewPicture().size(), QSize(width, height));
        EXPECT_FALSE(module->Image()->DisplayedRect().isEmpty());
        EXPECT_TRUE(module->RadarControls()->Radar()->Picture().isNull()) << "too thin for an overview";
        EXPECT_FALSE(module->HistogrammControls()->Histogram()->Picture().isNull());
        qm_test::ClickInWindow(module->findChild<QPushButton *>(QStringLiteral("CM_Close")));
    }});
    Run(ExtrasCommand("Farbmodul..."));
    EXPECT_EQ(script.m_Seen.join(QStringLiteral(" | ")).toStdString(), "CColorModule") << "no error box";
}

// The layer list's commands on the keys of the installation's shortcut file, pressed in
// the module's window.
TEST_F(MainWindowColourModule, TheLayerListAnswersTheKeysOfTheShortcutFile)
{
    // The keys are read as the window starts.
    m_Window.reset();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("settings")));
    QFile::remove(QStringLiteral("settings/shortcuts.ini"));
    ASSERT_TRUE(QFile::copy(TestSourceDir() + QStringLiteral("/resources/settings/shortcuts.ini"),
                            QStringLiteral("settings/shortcuts.ini")));
    m_Window = Open();
    m_Window->show();
    OpenPicture(24, 16);

    struct SStep {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int layers;   // afterwards
        int open;     // the open layer's index
        bool picking; // a source colour is picked
    };
    const SStep steps[] = {
        {Qt::Key_Insert, Qt::NoModifier, 1, 0, false},    // a new layer, opened
        {Qt::Key_Insert, Qt::NoModifier, 2, 1, false},    // another
        {Qt::Key_1, Qt::NoModifier, 2, 0, false},         // the first opened, the second closed
        {Qt::Key_Down, Qt::ControlModifier, 2, 1, false}, // the open layer moved down
        {Qt::Key_S, Qt::NoModifier, 2, 1, true},          // its source colour picked ...
        {Qt::Key_Escape, Qt::NoModifier, 2, 1, false},    // ... until Escape
        {Qt::Key_Delete, Qt::NoModifier, 1, -1, false},   // the open layer removed
    };
    std::vector<SStep> seen;
    ModalScript script({[&](QWidget *modal) {
        auto *module = qobject_cast<CColorModule *>(modal);
        ASSERT_NE(module, nullptr);
        module->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(module));
        ColorModule::CColorControls *list = module->ColorControls();
        for (const SStep &step : steps) {
            QTest::keyClick(module->windowHandle(), step.key, step.modifiers);
            seen.push_back({step.key, step.modifiers, list->LayerCount(), list->OpenLayerIndex(), module->IsPicking()});
        }
        qm_test::ClickInWindow(module->findChild<QPushButton *>(QStringLiteral("CM_Close")));
    }});
    Run(ExtrasCommand("Farbmodul..."));
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].layers, steps[i].layers) << "step " << i;
        EXPECT_EQ(seen[i].open, steps[i].open) << "step " << i;
        EXPECT_EQ(seen[i].picking, steps[i].picking) << "step " << i;
    }
}

// Each refused layer set is refused for its own reason: one that cannot be opened does not
// carry the reason of the damaged one before it.
TEST_F(MainWindowColourModule, ALayerSetIsRefusedForItsOwnReason)
{
    OpenPicture(24, 16);
    const auto write = [](const char *name, const QByteArray &contents) {
        QFile file(QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    };
    write("damaged.cml", "[General]\nVersionMajor=1\nLayer=1\n[Layer0]\nm_fSrcHue=@Variant("
                         "\\0\\0\\0\\x7f\\0\\0\\0\\x5QList\\xff\\xff\\xff\\xff)\n");
    write("locked.cml", "[General]\nVersionMajor=1\nLayer=1\n");
    ASSERT_TRUE(QFile::setPermissions(QStringLiteral("locked.cml"), QFileDevice::Permissions()));
    const ScopedFilePermissions permissions;
    if (QFile(QStringLiteral("locked.cml")).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this process reads files whatever their permissions say";

    QStringList messages;
    int layers = -1;
    ModalScript script({[&](QWidget *modal) {
        auto *module = qobject_cast<CColorModule *>(modal);
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(module));
        qm_test::ClickInWindow(module->ColorControls()->AddButton());
        for (const char *name : {"damaged.cml", "locked.cml"}) {
            const auto answer = qm_test::WhenEachModalShows([&](QWidget *dialog) {
                if (dialog != module)
                    qm_test::AnswerFileDialogOrMessageBox(dialog, QDir::currentPath(), QString::fromLatin1(name),
                                                          QStringLiteral("Ja"), &messages);
            });
            qm_test::ClickInWindow(module->ColorControls()->LoadButton());
        }
        layers = module->ColorControls()->LayerCount();
        qm_test::ClickInWindow(module->findChild<QPushButton *>(QStringLiteral("CM_Close")));
    }});
    Run(ExtrasCommand("Farbmodul..."));
    EXPECT_EQ(layers, 1) << "both refused: the layer stays";
    ASSERT_EQ(messages.size(), 2) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].contains(QLatin1String("damaged.cml"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QLatin1String("unreadable value of key m_fSrcHue")));
    EXPECT_TRUE(messages[1].contains(QLatin1String("locked.cml"))) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QLatin1String("cannot be read")));
    EXPECT_FALSE(messages[1].contains(QLatin1String("m_fSrcHue"))) << "not the reason of the file before";
}

} // namespace main_window_colour_module_test
