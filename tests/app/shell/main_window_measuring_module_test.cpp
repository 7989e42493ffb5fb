// The measuring module from the real main window: "Messmodul..." in the Extras menu says
// so while there is no result, and opens the module over the post-processing result,
// where a reference image is loaded and shown.

#include "modal_script.h"
#include "window_fixture.h"

#include "app/foundation/modal_helpers.h"

#include "app/files/file_test_support.h"

#include "measuringmodule/measuring_module.h"
#include "measuringmodule/measuring_sections.h"
#include "measuringmodule/measuring_views.h"

#include "foundation/GUI/check_box.h"
#include "foundation/options_access.h"
#include "hdr/exposure_label.h"
#include "options/options_model.h"
#include "postprocessing/preset_group_box.h"
#include "postprocessing/presets_dock.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace main_window_measuring_module_test
{

using qm_test::ModalScript;

// Drives the measuring module through the main window's own menu, mouse clicks and modal dialogs.
// The single test runs in a fixed order: the command is refused while no result exists, then a
// picture is loaded and a preset clicked to produce one, then the same command opens the module.
// Because an opened modal window holds the triggering call, each answer is prepared as a script
// before the trigger and runs inside it. The checks on the module therefore sit in a lambda that
// executes later than its place in the text suggests.
class MainWindowMeasuringModule : public qm_test::MainWindowFixture
{
protected:
    template <typename Call> void Quietly(Call call)
    {
        // GoogleTest allows one stdout capture at a time, so calls to Quietly must not be nested.
        // An ASSERT failing inside the call leaves only the lambda, so the capture is still ended
        // below.
        testing::internal::CaptureStdout();
        call();
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(MainWindowMeasuringModule, OpensFromTheExtrasMenuOverTheResultAndShowsAReference)
{
    auto window = Open();
    window->show();
    auto *command = window->findChild<QAction *>(QStringLiteral("measuringModuleAct"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), HDRMainWindow::tr("Messmodul..."));
    // In the Extras menu, right after the colour module.
    const QMenu *extras = nullptr;
    for (const QAction *entry : window->menuBar()->actions())
        if (entry->text() == HDRMainWindow::tr("Extras"))
            extras = entry->menu();
    ASSERT_NE(extras, nullptr);
    const QList<QAction *> entries = extras->actions();
    const qsizetype at = entries.indexOf(command);
    // indexOf gives -1 for a missing command, so this one check covers absence and keeps the index
    // at - 1 below valid.
    ASSERT_GT(at, 0);
    EXPECT_EQ(entries[at - 1]->text(), HDRMainWindow::tr("Farbmodul..."));

    // Without a result: a message, and nothing opens.
    {
        ModalScript script({[](QWidget *modal) { qm_test::ClickButton(modal, HDRMainWindow::tr("Ok")); }});
        Quietly([&] { command->trigger(); });
        EXPECT_EQ(script.m_Seen, QStringList{HDRMainWindow::tr(
                                     "Das Messmodul zeigt das Ergebnis der Nachbearbeitung; es gibt noch keines.")});
    }
    EXPECT_EQ(window->MeasuringModuleWindow(), nullptr);

    // A small picture, its result calculated by the first preset.
    const QString picture = QDir::current().absoluteFilePath(QStringLiteral("IMG_0309.png"));
    qm_test::writePng16(picture, qm_test::gradientImage(64, 48), 64, 48);
    Quietly([&] { ASSERT_TRUE(window->loadImage(picture, true)); });
    dynamic_cast<COptionsModel *>(g_OptionSwitches)->Values().autoSafeBox = false;
    auto *presets = window->findChild<HDRPresetsDockWidget *>(QStringLiteral("m_pPresetsDockWidget"));
    ASSERT_NE(presets, nullptr);
    Quietly([&] { QTest::mouseClick(presets->boxAt(0)->previewLabel, Qt::LeftButton); });
    int width = 0, height = 0;
    // The size filled in here is compared with the module's first picture further down.
    ASSERT_NE(window->GetPostProcessingResult(&width, &height), nullptr);

    // A red reference image of another size.
    const QString reference = QDir::current().absoluteFilePath(QStringLiteral("reference.png"));
    // 24 * 40 = 960 pixels of three 16-bit values each. The full red of 65535 must come back as
    // 255 in the 8-bit view, and the upright format cannot be mistaken for the 64 x 48 result.
    std::vector<uint16_t> red;
    for (int i = 0; i < 24 * 40; ++i)
        red.insert(red.end(), {65535, 0, 0});
    qm_test::writePng16(reference, red, 24, 40);

    ModalScript script({[&](QWidget *modal) {
        auto *module = qobject_cast<CMeasuringModule *>(modal);
        ASSERT_NE(module, nullptr);
        MeasuringModule::CImage *view = module->Image();
        EXPECT_EQ(view->ViewPicture().size(), QSize(width, height)) << "the result first";
        ASSERT_TRUE(view->LoadReferenceImage(reference, true));

        GUI::CCheckBox *box = module->TopControls()->ShowReferenceBox();
        // The style works out where the indicator sits, so the click hits it whatever the width of
        // the box.
        QStyleOptionButton option;
        option.initFrom(box);
        QTest::mouseClick(box, Qt::LeftButton, {},
                          box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
        const QImage &shown = view->ViewPicture();
        EXPECT_EQ(shown.size(), QSize(24, 40));
        // Both opposite corners and the middle; (23, 39) is the last pixel of a 24 x 40 picture.
        for (const QPoint at : {QPoint(0, 0), QPoint(12, 20), QPoint(23, 39)})
            EXPECT_EQ(shown.pixelColor(at), QColor(255, 0, 0)) << at.x() << "," << at.y();
        // Its layer set, saved under a name typed without the ending, gets ".cml".
        {
            // Armed before the click, and kept alive until the dialog has been answered.
            const auto name = qm_test::WhenModalShows([&](QWidget *dialog) {
                qm_test::AnswerFileDialogOrMessageBox(dialog, QDir::currentPath(), QStringLiteral("measured"),
                                                      QString(), nullptr);
            });
            QTest::mouseClick(module->MeasuringControls()->SaveButton(), Qt::LeftButton);
        }
        EXPECT_TRUE(QFile::exists(QStringLiteral("measured.cml")));
        // Closing the module ends its modal run and lets the trigger below return.
        QTest::mouseClick(module->PageControls()->CloseButton(), Qt::LeftButton);
    }});
    Quietly([&] { command->trigger(); });
    EXPECT_EQ(script.m_Seen, QStringList{QStringLiteral("CMeasuringModule")});
    // Closing only hides the module: the window still holds it afterwards, unlike after the
    // refused attempt, when there was none.
    ASSERT_NE(window->MeasuringModuleWindow(), nullptr);
    EXPECT_FALSE(window->MeasuringModuleWindow()->isVisible());
}

} // namespace main_window_measuring_module_test
