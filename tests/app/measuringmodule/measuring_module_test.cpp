// The measuring module: the result and the reference image each keep their own zoom, the
// reference image is loaded beside the earlier one and replaces it only when complete,
// the profile choice ignores indexes outside its list, and the saved layer-set file is
// one the colour module reads as a set without layers.

#include "measuringmodule/measuring_module.h"
#include "measuringmodule/measuring_sections.h"
#include "measuringmodule/measuring_views.h"

#include "colormodule/color_layer_data.h"
#include "colormodule/color_layer_set_file.h"
#include "foundation/GUI/check_box.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/sliders.h"

#include "app/files/file_test_support.h"
#include "app/foundation/fake_main_window.h"
#include "app/foundation/modal_helpers.h"
#include "support/quietly.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace measuring_module_test
{

// The main window around the module, with a post-processing result of its own.
class ResultWindow : public qm_test::FakeMainWindow
{
public:
    // The size is written even when there is no result; only the null pointer tells the caller
    // that. The pointer leads into the vector itself, so assigning a new picture to it can leave
    // earlier pointers dangling.
    uint16_t *GetPostProcessingResult(int *width, int *height) const override
    {
        *width = resultWidth;
        *height = resultHeight;
        return result.empty() ? nullptr : result.data();
    }
    // Mutable because the const getter hands out a writable pointer into it.
    mutable std::vector<uint16_t> result;
    int resultWidth = 0;
    int resultHeight = 0;
};

// Three interleaved 16-bit values per pixel, rows without padding: 160 by 120 pixels give 57600
// values.
std::vector<uint16_t> uniformPicture(int width, int height, uint16_t r, uint16_t g, uint16_t b)
{
    std::vector<uint16_t> pixels;
    pixels.reserve(size_t(width) * size_t(height) * 3);
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    return pixels;
}

// Result and reference differ in both colour and shape, so a test can tell from the view picture's
// size or its middle pixel which of the two is shown.
class MeasuringModuleWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engine, the folder and the result have to be ready before the module is built and
        // shown, because the tests expect the result in the view right after set-up.
        qm_test::StartEngineWithScreenWidth(1920);
        // A fatal failure here ends SetUp and GoogleTest skips the test body, so no test runs with
        // a null module.
        ASSERT_TRUE(m_Folder.isValid());
        // A blue landscape result.
        m_Window.resultWidth = 160;
        m_Window.resultHeight = 120;
        m_Window.result = uniformPicture(160, 120, 0, 0, 60000);
        m_pModule = std::make_unique<CMeasuringModule>();
        qm_test::Quietly([&] { m_pModule->show(); });
    }

    // A red portrait picture as a 16-bit PNG in the test folder.
    QString WriteReference(const QString &name, int width = 90, int height = 160)
    {
        const QString path = m_Folder.filePath(name);
        qm_test::writePng16(path, uniformPicture(width, height, 60000, 0, 0), width, height);
        return path;
    }

    // Loads without a progress window; the texts of the messages that came.
    QStringList LoadReference(const QString &path, bool *loaded)
    {
        // The named handler object must live until the load returns, since a message box would
        // otherwise wait for an answer. Each message's text lands in the list, so an empty list
        // means that no message came.
        QStringList messages;
        const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            qm_test::AnswerFileDialogOrMessageBox(modal, QString(), QString(), QString(), &messages);
        });
        *loaded = qm_test::Quietly([&] { return View()->LoadReferenceImage(path, true); });
        return messages;
    }

    // Clicks the "show reference image" box on its indicator, as a user does.
    void ClickShowReference()
    {
        // The click position comes from the style, because a plain QTest click goes to the middle
        // of the widget, which need not be on the indicator. Each call toggles the box, so callers
        // must keep track of its state.
        GUI::CCheckBox *box = m_pModule->TopControls()->ShowReferenceBox();
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        qm_test::Quietly([&] { QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center()); });
    }

    MeasuringModule::CImage *View() const { return m_pModule->Image(); }

    // The colour in the middle of the view picture.
    QColor MiddleColour() const
    {
        // QColor's components run from 0 to 255, so a 16-bit value of 60000 comes out near 233;
        // the tests therefore take more than 200 as full colour.
        const QImage &picture = View()->ViewPicture();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    }

    // Members are destroyed in reverse order: the module goes first, while the window, the folder
    // and the options still exist.
    qm_test::ScopedOptions m_Options;
    ResultWindow m_Window;
    QTemporaryDir m_Folder;
    std::unique_ptr<CMeasuringModule> m_pModule;
};

TEST_F(MeasuringModuleWindow, ResultAndReferenceEachKeepTheirOwnZoom)
{
    ASSERT_EQ(View()->ViewPicture().size(), QSize(160, 120));
    EXPECT_GT(MiddleColour().blue(), 200);
    ASSERT_GT(View()->GetMaxZoom(), 1.5f) << "the view must be small enough to zoom in";
    bool loaded = false;
    EXPECT_TRUE(LoadReference(WriteReference(QStringLiteral("reference.png")), &loaded).isEmpty());
    ASSERT_TRUE(loaded);
    // Loading through the view alone leaves the picture as it was; here the click on the box
    // brings the change.
    EXPECT_EQ(View()->ViewPicture().size(), QSize(160, 120)) << "the picture follows at the next update";

    // The result zoomed in, away from the centre.
    qm_test::Quietly([&] {
        for (int i = 0; i < 5; ++i)
            View()->OnZoomIn();
        View()->OnSetZoomCenter(QPointF(0.35, 0.6));
    });
    // Zoom and centre are read back from the view instead of being taken from the requested
    // values, so the later comparisons hold whatever the view made of the request.
    const float resultZoom = View()->Zoom();
    const QPointF resultCentre = View()->ZoomCentre();
    ASSERT_GT(resultZoom, 1.5f);
    ASSERT_NE(resultCentre, QPointF(0.5, 0.5));

    // The reference starts at zoom 1 and is zoomed elsewhere.
    ClickShowReference();
    EXPECT_EQ(View()->ViewState(), MeasuringModule::eSTATE_REFERENCE);
    EXPECT_EQ(View()->ViewPicture().size(), QSize(90, 160));
    EXPECT_GT(MiddleColour().red(), 200);
    EXPECT_LT(MiddleColour().blue(), 20);
    const QImage &overview = m_pModule->RadarControls()->Radar()->Picture();
    EXPECT_GT(overview.height(), overview.width()) << "the overview shows the portrait reference";
    EXPECT_FLOAT_EQ(View()->Zoom(), 1.0f);
    EXPECT_EQ(View()->ZoomCentre(), QPointF(0.5, 0.5));
    qm_test::Quietly([&] {
        // Three steps of 120, one wheel notch each in Qt's units, against five zoom steps for the
        // result, and another centre as well.
        for (int i = 0; i < 3; ++i)
            View()->OnWheel(120);
        View()->OnSetZoomCenter(QPointF(0.45, 0.3));
    });
    const float referenceZoom = View()->Zoom();
    const QPointF referenceCentre = View()->ZoomCentre();
    // With equal factors the loop below could not notice a zoom shared by both pictures.
    ASSERT_NE(referenceZoom, resultZoom);

    // Back and forth: each picture comes back at its own factor and centre, and the
    // overview's area and the zoom slider follow.
    for (const bool reference : {false, true, false}) {
        SCOPED_TRACE(reference ? "reference" : "result");
        // The box is ticked on entry, so three clicks leave it off, on and off; the list of
        // expected states has to alternate in the same way.
        ClickShowReference();
        EXPECT_EQ(m_pModule->TopControls()->ShowReferenceBox()->isChecked(), reference);
        EXPECT_EQ(View()->ViewPicture().size(), reference ? QSize(90, 160) : QSize(160, 120));
        EXPECT_FLOAT_EQ(View()->Zoom(), reference ? referenceZoom : resultZoom);
        EXPECT_EQ(View()->ZoomCentre(), reference ? referenceCentre : resultCentre);
        EXPECT_EQ(m_pModule->RadarControls()->Radar()->ZoomArea(), View()->ZoomArea());
        EXPECT_NEAR(m_pModule->RadarControls()->ZoomSlider()->GetRelativeValue(), View()->GetRelativeZoom(), 0.01);
        EXPECT_TRUE(m_pModule->RadarControls()->OneToOneButton()->isEnabled());
    }
}

TEST_F(MeasuringModuleWindow, AReferenceThatCannotBeLoadedIsReportedAndTheEarlierOneStays)
{
    const QString broken = m_Folder.filePath(QStringLiteral("broken.png"));
    {
        // The block closes the file, so its bytes are on disk before the load reads them.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no picture at all");
    }
    const QString empty = m_Folder.filePath(QStringLiteral("empty.png"));
    {
        // Opening for writing is enough to create a file of zero length.
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString paths[] = {m_Folder.filePath(QStringLiteral("missing.png")), broken, empty};
    const auto message = [](const QString &path) {
        // The text is looked up with its translation context, so the comparison also holds with a
        // translator installed, and the path is written with the platform's separators.
        return QCoreApplication::translate("MeasuringModule::CImage",
                                           "Die Datei %1 konnte nicht als Referenzbild geladen werden.")
            .arg(QDir::toNativeSeparators(path));
    };

    // Without any reference image, showing it rebuilds nothing.
    bool loaded = true;
    // Comparing whole lists also checks that exactly one message came.
    EXPECT_EQ(LoadReference(broken, &loaded), QStringList{message(broken)});
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(View()->ReferenceImage().IsValid());
    ClickShowReference();
    EXPECT_EQ(View()->ViewPicture().size(), QSize(160, 120));
    // The second click unticks the box again, so that the single click after the failed loads
    // turns the reference on.
    ClickShowReference();

    LoadReference(WriteReference(QStringLiteral("first.png")), &loaded);
    ASSERT_TRUE(loaded);
    const ColorModule::SImageView first = View()->ReferenceImage();
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(LoadReference(path, &loaded), QStringList{message(path)});
        EXPECT_FALSE(loaded);
        const ColorModule::SImageView kept = View()->ReferenceImage();
        // The same address, not just equal pixels: a failed load must leave the earlier buffer in
        // place.
        EXPECT_EQ(kept.data, first.data);
        EXPECT_EQ(QSize(kept.width, kept.height), QSize(90, 160));
    }
    ClickShowReference();
    EXPECT_EQ(View()->ViewPicture().size(), QSize(90, 160));
    EXPECT_GT(MiddleColour().red(), 200);

    // A reference of another size loaded through the button replaces the shown one at once.
    const QString second = WriteReference(QStringLiteral("second.png"), 30, 20);
    {
        // The button opens a modal file dialog, so the handler that picks the file has to be in
        // place before the click and stay until it returns.
        const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            qm_test::AnswerFileDialogOrMessageBox(modal, m_Folder.path(), QStringLiteral("second.png"), QString(),
                                                  nullptr);
        });
        qm_test::Quietly([&] { QTest::mouseClick(m_pModule->TopControls()->LoadButton(), Qt::LeftButton); });
    }
    // No update is requested here, unlike after a direct load: loading through the button has to
    // refresh the view itself.
    EXPECT_EQ(View()->ViewPicture().size(), QSize(30, 20));

    // A picture too narrow for an overview of its own: the view shows it, the overview
    // keeps its last picture.
    LoadReference(WriteReference(QStringLiteral("line.png"), 2000, 1), &loaded);
    ASSERT_TRUE(loaded);
    // A copy, not a reference, so that a change of the radar's picture during the update would
    // show in the comparison.
    const QImage overview = m_pModule->RadarControls()->Radar()->Picture();
    qm_test::Quietly([&] { m_pModule->OnUpdate(MeasuringModule::eUPDATE_ALL); });
    EXPECT_EQ(View()->ViewPicture().size(), QSize(2000, 1));
    EXPECT_EQ(m_pModule->RadarControls()->Radar()->Picture(), overview);
}

TEST_F(MeasuringModuleWindow, ProfileIndexesOutsideTheListChangeNothing)
{
    MeasuringModule::CTopControls *top = m_pModule->TopControls();
    // With a single entry only index 0 is valid: -1 is Qt's index for no selection and 1 lies just
    // past the end.
    ASSERT_EQ(top->ProfileBox()->count(), 1);
    QSignalSpy updates(top, &MeasuringModule::CTopControls::SigUpdate);
    const struct {
        int index;
        bool taken;
    } cases[] = {{-1, false}, {1, false}, {0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        // The profile is 0 before and after each call, so only the printed line tells an accepted
        // index from an ignored one. The capture ends before the checks, so that their failure
        // messages are not swallowed.
        testing::internal::CaptureStdout();
        top->OnProfileSelected(c.index);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("OnProfileSelected() -> Index: ") != std::string::npos, c.taken);
        EXPECT_EQ(top->Profile(), 0);
    }
    // Even the accepted index 0 sends no update, as it is already the current profile.
    EXPECT_EQ(updates.count(), 0);
}

TEST_F(MeasuringModuleWindow, SavedLayerSetHoldsOnlyTheVersionAndReadsAsAnEmptyColourSet)
{
    // An older colour layer set under one of the names.
    {
        // QSettings writes its file at the latest when destroyed, so the block has to end before
        // the module saves over it.
        QSettings old(m_Folder.filePath(QStringLiteral("old.cml")), QSettings::IniFormat);
        old.setValue(QStringLiteral("VersionMajor"), 1);
        ColorModule::WriteColorLayerSet(old, std::vector<SColorLayerData>(3));
    }
    for (const QString &name : {QStringLiteral("new.cml"), QStringLiteral("old.cml")}) {
        SCOPED_TRACE(name.toStdString());
        {
            const qm_test::FileDialogOverwriteYes overwrite;
            const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
                // A modal owned by the file dialog, such as its question about overwriting, is
                // passed over, so this handler answers only the dialog itself.
                if (!qobject_cast<QFileDialog *>(modal->parent()))
                    qm_test::AnswerFileDialogOrMessageBox(modal, m_Folder.path(), name, QString(), nullptr);
            });
            qm_test::Quietly([&] { QTest::mouseClick(m_pModule->MeasuringControls()->SaveButton(), Qt::LeftButton); });
        }
        const QString path = m_Folder.filePath(name);
        QSettings saved(path, QSettings::IniFormat);
        // Keys inside groups are listed too, so anything left of the three old layers would show
        // up here. Sorting makes the comparison independent of their order.
        QStringList keys = saved.allKeys();
        keys.sort();
        EXPECT_EQ(keys, (QStringList{QStringLiteral("VersionMajor"), QStringLiteral("VersionMinor")}));
        EXPECT_EQ(saved.value(QStringLiteral("VersionMajor")).toInt(), 1);
        EXPECT_EQ(saved.value(QStringLiteral("VersionMinor")).toInt(), 0);
        // Starting with two layers shows that the reader empties the vector; an empty one would
        // pass even if it were never touched.
        std::vector<SColorLayerData> layers(2);
        EXPECT_EQ(ColorModule::ReadColorLayerSetFile(path, layers), ColorModule::EColorLayerSetRead::eLoaded);
        EXPECT_TRUE(layers.empty());
    }
}

} // namespace measuring_module_test
