// The selective painter's side panels offscreen: their width per screen class, the
// navigator panel's overview and zoom controls driving a real canvas, the mask display's
// opacity overwrite and colour buttons, and its two stored settings.

#include "selectivepainter/side_panels.h"

#include "selectivepainter/navigator.h"
#include "selectivepainter/painter_canvas.h"

#include "../foundation/fake_main_window.h"

#include "foundation/GUI/sliders.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/collapsible.h"
#include "foundation/collapsible_state.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace side_panels_test
{

// The main window's current result, as the overview draws it.
class ResultWindow : public qm_test::FakeMainWindow
{
public:
    // Three values per pixel; an empty vector stands for a window without a result.
    std::vector<uint16_t> result;
    int width = 0, height = 0;
    // The size is written even when null is returned, so callers have to test the pointer and not
    // the size. The cast is needed because the interface hands out a writable pointer from a const
    // method.
    uint16_t *GetCurrentImage(int *w, int *h) const override
    {
        *w = width;
        *h = height;
        return result.empty() ? nullptr : const_cast<uint16_t *>(result.data());
    }
    // Size and values are set together so that they agree; 800 x 600 makes 1440000 values, all
    // 0x8000. A pointer obtained earlier may be invalid afterwards, as assign() can move the
    // storage.
    void SetResult(int w, int h)
    {
        width = w;
        height = h;
        result.assign(size_t(w) * size_t(h) * 3, 0x8000);
    }
};

// Composite and current image are the same result here. The host does not own the window, and the
// pointer must be set before a canvas asks for an image, because it is used without a null check.
struct PanelHost : ISePa_ImageHost {
    const ResultWindow *window = nullptr;
    const uint16_t *CompositeResult(int *w, int *h) const override { return window->GetCurrentImage(w, h); }
    const uint16_t *CurrentImage(int *w, int *h) const override { return window->GetCurrentImage(w, h); }
};

class SidePanels : public testing::Test
{
protected:
    // The screen width belongs to the engine and is shared by the tests, so the suite begins with
    // 1920 and leaves 1920 behind.
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }
    static void TearDownTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    // A message-free run of what prints.
    template <typename F> static void Quietly(F &&action)
    {
        // The action must not capture stdout itself, since gtest allows one capture at a time.
        testing::internal::CaptureStdout();
        action();
        testing::internal::GetCapturedStdout();
    }

    // The latest flags of each SigUpdate since the spy started.
    static std::vector<quint32> Flags(const QSignalSpy &spy)
    {
        // Each spy entry is the argument list of one signal, and its first argument holds the
        // flags. The order of the signals is kept, so a comparison checks their number as well as
        // their values.
        std::vector<quint32> flags;
        for (const QList<QVariant> &update : spy)
            flags.push_back(update.at(0).toUInt());
        return flags;
    }
};

// The widths change at 2560 and 3840. Each limit is tested together with the value just below it,
// so a comparison that is off by one would show.
TEST_F(SidePanels, EveryPanelGrowsWithTheScreen)
{
    const struct {
        int screen, width;
    } cases[] = {{1920, 360}, {2559, 360}, {2560, 440}, {3839, 440}, {3840, 550}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        // The engine is restarted before the panels are built, and their width is checked without
        // Init() or show(), so it has to be settled by the constructor.
        qm_test::StartEngineWithScreenWidth(c.screen);
        CSePa_MainControls main(nullptr, nullptr, nullptr);
        CSePa_MaskDisplayControls display(nullptr);
        CSePa_PageControls page(nullptr, nullptr);
        for (QWidget *panel :
             {static_cast<QWidget *>(&main), static_cast<QWidget *>(&display), static_cast<QWidget *>(&page)}) {
            // The same minimum and maximum make the width fixed.
            EXPECT_EQ(panel->minimumWidth(), c.width) << panel->objectName().toStdString();
            EXPECT_EQ(panel->maximumWidth(), c.width) << panel->objectName().toStdString();
        }
    }
    // The suite's set-up runs once and not before each test, so the last case's 3840 has to be
    // undone here.
    qm_test::StartEngineWithScreenWidth(1920);
}

TEST_F(SidePanels, TheNavigatorPanelsZoomControlsMoveTheCanvas)
{
    // The objects are declared in the order they depend on each other: window, host, canvas,
    // panel. They are destroyed in reverse, so none is left pointing to one that is already gone.
    ResultWindow window;
    window.SetResult(800, 600);
    PanelHost host;
    host.window = &window;
    CSePa_Image canvas(nullptr, &host);
    canvas.resize(400, 300);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    // The canvas gets its picture from the host here, before any zooming, and OnZoomMin() then
    // gives the key checks a known start at the fitted view.
    Quietly([&] { canvas.UpdateImage(); });
    canvas.OnZoomMin();
    CSePa_MainControls panel(nullptr, nullptr, &canvas);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    Quietly([&] { panel.Init(); });

    // The slider's far end is the canvas's maximum zoom, its near end the fitted view.
    auto *slider = panel.findChild<GUI::CSlider *>(QStringLiteral("SePa_ZoomSlider"));
    ASSERT_NE(slider, nullptr);
    slider->Slider()->setFocus();
    // The keys go to the inner slider and not to the wrapper around it, and the canvas must follow
    // without an Update() of the panel.
    QTest::keyClick(slider->Slider(), Qt::Key_End);
    EXPECT_FLOAT_EQ(canvas.GetZoom(), canvas.GetMaxZoom());
    // The slider takes one key step per 100 ms. Its timer is only seen by a look at the
    // event queue after it ran out: on a loaded machine qWait's last look may come before.
    QTest::qWait(150);
    QCoreApplication::processEvents();
    QTest::keyClick(slider->Slider(), Qt::Key_Home);
    EXPECT_FLOAT_EQ(canvas.GetZoom(), 1.0f);

    // The 1:1 button shows one image pixel per screen pixel; the slider follows the canvas.
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("SePa_Zoom1To1Button")), Qt::LeftButton);
    EXPECT_NEAR(canvas.GetDisplayScale(), 1.0f, 0.01f);
    // Without any flag set, Update() still brings the canvas's zoom into the slider, which the
    // button's click has changed from outside.
    Quietly([&] { panel.Update(0); });
    EXPECT_NEAR(slider->GetRelativeValue(), canvas.GetRelativeZoom(), 0.01f);
    // The picture is twice the canvas's size in both directions, so 1:1 lies above the fitted
    // view. This rules out that both values agree merely by being 0.
    EXPECT_GT(slider->GetRelativeValue(), 0.0f);
}

TEST_F(SidePanels, TheOverviewFitsTheResultIntoTheNavigator)
{
    // The panel is given no pointer to this window and still draws its result, so the window has
    // to exist for as long as the panel updates.
    ResultWindow window;
    CSePa_MainControls panel(nullptr, nullptr, nullptr);
    CSePa_Radar *radar = panel.GetRadar();
    Quietly([&] { panel.Init(); });
    // The tighter side decides and the other one is rounded. For 640 x 480 in 330 x 247 the height
    // binds, and 247 * 640 / 480 = 329.3 gives 329. For 300 x 600 the width is 247 / 2 = 123.5,
    // which gives 124.
    const struct {
        QSize radar, image, picture;
    } cases[] = {
        {{200, 100}, {400, 300}, {133, 100}}, // keeps 4:3 at the navigator's height
        {{330, 247}, {640, 480}, {329, 247}},
        {{330, 247}, {300, 600}, {124, 247}},
    };
    for (const auto &c : cases) {
        radar->setFixedSize(c.radar);
        window.SetResult(c.image.width(), c.image.height());
        // Flag 2 asks for the overview, which has to be drawn again after both the navigator and
        // the result changed size.
        Quietly([&] { panel.Update(2); });
        EXPECT_EQ(radar->pixmap().size(), c.picture) << c.image.width() << "x" << c.image.height();
    }

    // Without a result the overview is left as it was.
    window.result.clear();
    Quietly([&] { panel.Update(2); });
    // The picture of the last case must still be there: a missing result is skipped and does not
    // clear the overview.
    EXPECT_FALSE(radar->pixmap().isNull());

    // A result too thin to show a row is refused; the window's update carries on without an
    // overview.
    window.SetResult(4000, 1);
    testing::internal::CaptureStdout();
    // Fitted to a width of 330, a 4000 x 1 result would be 330 / 4000 = 0.08 rows high, which
    // leaves no row to draw. The direct call lets the exception out.
    EXPECT_THROW(panel.RenderRadarImage(), Helper::CExceptionInvalidParameter);
    testing::internal::GetCapturedStdout();
    // Update() keeps the same exception to itself and leaves the overview empty, unlike the case
    // without a result, where the old picture stays.
    Quietly([&] { EXPECT_NO_THROW(panel.Update(2)); });
    EXPECT_TRUE(radar->pixmap().isNull());
}

TEST_F(SidePanels, TheNavigatorSectionOpensAsTheUserLeftIt)
{
    CSePa_MainControls panel(nullptr, nullptr, nullptr);
    HDRCollapsible *section = panel.GetRadarSection();
    Quietly([&] { panel.Init(); });
    EXPECT_TRUE(section->IsExpanded()) << "expanded when nothing is stored";
    // The click on the header both collapses the section and stores the state, as the next two
    // checks show; no separate save is called.
    QTest::mouseClick(section->Header(), Qt::LeftButton);
    EXPECT_FALSE(section->IsExpanded());
    EXPECT_FALSE(LoadCollapsibleState(QStringLiteral("SelectivePainter/Radar")));

    // A second panel knows nothing of the first one's section, so it can only have the collapsed
    // state from the settings, which are read by the time Init() returns.
    CSePa_MainControls next(nullptr, nullptr, nullptr);
    Quietly([&] { next.Init(); });
    EXPECT_FALSE(next.GetRadarSection()->IsExpanded());
    // The stored state outlives this test, so it is set back to expanded for whatever opens the
    // section next.
    SaveCollapsibleState(QStringLiteral("SelectivePainter/Radar"), true);
}

TEST_F(SidePanels, TheOpacityKeysOverwriteTheOpacityAndReturnToTheSlider)
{
    // Each step: the slot (false Min, true Max), then overwrite on and its value.
    const struct {
        const char *name;
        std::vector<bool> keys;
        std::vector<std::pair<bool, float>> states;
    } cases[] = {
        {"Min Min", {false, false}, {{true, 0.0f}, {false, 0.0f}}},
        {"Min Max", {false, true}, {{true, 0.0f}, {true, 1.0f}}},
        {"Max Max Max", {true, true, true}, {{true, 1.0f}, {false, 1.0f}, {true, 1.0f}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CSePa_MaskDisplayControls display(nullptr);
        auto *slider = display.findChild<GUI::CSlider *>(QStringLiteral("SePa_MaskOpacitySlider"));
        ASSERT_NE(slider, nullptr);
        // A key emits SigUpdate, and it is Update() that refreshes the slider. This connection
        // closes that circle, so the slider's enabled state can be checked after each key.
        QObject::connect(&display, &CSePa_MaskDisplayControls::SigUpdate, &display,
                         [&display](quint32 flags) { display.Update(flags); });
        QSignalSpy updates(&display, &CSePa_MaskDisplayControls::SigUpdate);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            Quietly([&] { c.keys[i] ? display.OnOpacityOverwriteMax() : display.OnOpacityOverwriteMin(); });
            EXPECT_EQ(display.IsOpacityOverwriteOn(), c.states[i].first) << i;
            EXPECT_FLOAT_EQ(display.GetOpacityOverwrite(), c.states[i].second) << i;
            // While the overwrite is on, the overlay uses its value; otherwise it falls back to
            // the mask opacity of 0.5, which the keys have not changed.
            EXPECT_FLOAT_EQ(display.GetOverlayOpacity(), c.states[i].first ? c.states[i].second : 0.5f) << i;
            EXPECT_EQ(slider->IsEnabled(), !c.states[i].first) << "the slider rests while overwritten";
        }
        // Each key must send exactly one update, and its flags are 0 because neither the canvas
        // picture nor the overview has to be redrawn.
        EXPECT_EQ(Flags(updates), std::vector<quint32>(c.keys.size(), 0u));
    }
}

TEST_F(SidePanels, TheOpacitySliderSetsTheMaskOpacity)
{
    CSePa_MaskDisplayControls display(nullptr);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    auto *slider = display.findChild<GUI::CSlider *>(QStringLiteral("SePa_MaskOpacitySlider"));
    EXPECT_NEAR(slider->GetRelativeValue(), 0.5f, 1e-6f);
    QSignalSpy updates(&display, &CSePa_MaskDisplayControls::SigUpdate);
    slider->Slider()->setFocus();
    QTest::keyClick(slider->Slider(), Qt::Key_End);
    EXPECT_FLOAT_EQ(display.GetMaskOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(display.GetOverlayOpacity(), 1.0f);
    ASSERT_FALSE(updates.isEmpty());
    // The key may lead to more than one signal, so only the last one is looked at.
    EXPECT_EQ(updates.last().at(0).toUInt(), 0u);
}

TEST_F(SidePanels, AColourButtonRecoloursTheMaskOnceAndItsGrooveWithIt)
{
    CSePa_MaskDisplayControls display(nullptr);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    auto *slider = display.findChild<GUI::CSlider *>(QStringLiteral("SePa_MaskOpacitySlider"));
    // Finds a colour button by its index, which is part of the object name.
    auto button = [&display](int index) {
        return display.findChild<QPushButton *>(QStringLiteral("SePa_MaskColorButton%1").arg(index));
    };
    EXPECT_EQ(display.GetMaskColorIndex(), 3);
    EXPECT_TRUE(button(3)->isChecked());
    EXPECT_EQ(display.GetMaskColor(), QColor(224, 224, 32));

    // Index 3 is left out because it is checked from the start, and clicking a checked button
    // sends no signal.
    const struct {
        int index;
        QColor color;
        const char *grooveEnd; // three quarters of the colour
    } cases[] = {
        {0, QColor(255, 255, 255), "#bfbfbf"},
        {1, QColor(255, 32, 32), "#bf1818"},
        {4, QColor(32, 192, 32), "#189018"},
        {7, QColor(192, 32, 192), "#901890"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        // The spies are made anew for each colour, so their counts start at 0 and the expected
        // count is 1 in each round.
        QSignalSpy updates(&display, &CSePa_MaskDisplayControls::SigUpdate);
        QSignalSpy recoloured(&display, &CSePa_MaskDisplayControls::SigMaskColorChanged);
        QTest::mouseClick(button(c.index), Qt::LeftButton);
        EXPECT_EQ(display.GetMaskColorIndex(), c.index);
        EXPECT_TRUE(button(c.index)->isChecked());
        EXPECT_EQ(display.GetMaskColor(), c.color);
        ASSERT_EQ(recoloured.count(), 1);
        EXPECT_EQ(recoloured.first().at(0).value<QColor>(), c.color);
        EXPECT_EQ(Flags(updates), std::vector<quint32>{0u});
        // The groove's end takes three quarters of each channel, cut to an integer: 255 gives 191
        // (bf), 192 gives 144 (90) and 32 gives 24 (18). Thus (255, 32, 32) becomes #bf1818.
        EXPECT_TRUE(slider->Slider()->styleSheet().contains(QStringLiteral("stop:0 #3f3f3f, stop:1 ") +
                                                            QString::fromLatin1(c.grooveEnd)))
            << slider->Slider()->styleSheet().toStdString();
        // The checked button again changes nothing.
        QTest::mouseClick(button(c.index), Qt::LeftButton);
        EXPECT_EQ(updates.count(), 1);
        EXPECT_EQ(recoloured.count(), 1);
        EXPECT_TRUE(button(c.index)->isChecked());
    }
}

TEST_F(SidePanels, ColourIndicesWithoutAButtonDrawWhite)
{
    // The buttons run from 0 to 7, so -1 and 8 are the nearest indices outside on either side.
    for (int index : {-1, 8, 1000})
        EXPECT_EQ(CSePa_MaskDisplayControls::sGetMaskColor(index), QColor(255, 255, 255)) << index;
    EXPECT_EQ(CSePa_MaskDisplayControls::sGetMaskColor(0), QColor(255, 255, 255));
    // Together with the colours checked through the buttons, these cover all eight indices.
    EXPECT_EQ(CSePa_MaskDisplayControls::sGetMaskColor(2), QColor(255, 165, 32));
    EXPECT_EQ(CSePa_MaskDisplayControls::sGetMaskColor(5), QColor(48, 224, 224));
    EXPECT_EQ(CSePa_MaskDisplayControls::sGetMaskColor(6), QColor(64, 64, 255));
}

TEST_F(SidePanels, TheDisplaySettingsAreStoredAndReadBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("SelectivePainter.ini"));
    {
        // The block ends the settings object before the file is opened again, and QSettings writes
        // pending values when it is destroyed.
        CSePa_MaskDisplayControls display(nullptr);
        QTest::mouseClick(display.findChild<QPushButton *>(QStringLiteral("SePa_MaskColorButton6")), Qt::LeftButton);
        QSettings settings(path, QSettings::IniFormat);
        testing::internal::CaptureStdout();
        display.tSave(&settings);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "CSePa_MaskDisplayControls::tSave()\n");
    }
    {
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("MaskDisplayControls/m_iMaskColor")).toInt(), 6);
        EXPECT_FLOAT_EQ(settings.value(QStringLiteral("MaskDisplayControls/m_fMaskOpacity")).toFloat(), 0.5f);
        // Only the file gets this opacity, so the last block can tell a loaded 0.3 from the 0.5
        // that a new display starts with.
        settings.setValue(QStringLiteral("MaskDisplayControls/m_fMaskOpacity"), 0.3f);
    }

    // Each row: what the file holds (absent when empty), then the values read.
    const struct {
        const char *opacity;
        const char *color;
        float readOpacity;
        int readColor;
    } cases[] = {
        {"0.3", "6", 0.3f, 6},   // as stored
        {"", "", 0.5f, 3},       // no group: the current values stay
        {"1.5", "9", 1.0f, 7},   // held to their ranges
        {"-2", "-4", 0.0f, 0},   // held to their ranges
        {"nan", "3", 0.0f, 3},   // no number: the low end
        {"abc", "xyz", 0.5f, 3}, // unreadable: the current values stay
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.opacity << " / " << c.color);
        const QString file = folder.filePath(QStringLiteral("case.ini"));
        // The rows share one file name, so the file is removed first. A value left from the
        // previous row would otherwise appear where the row expects none.
        QFile::remove(file);
        {
            QSettings settings(file, QSettings::IniFormat);
            // An empty string means that the key is not written at all, which differs from a key
            // with unreadable text.
            if (*c.opacity)
                settings.setValue(QStringLiteral("MaskDisplayControls/m_fMaskOpacity"), QString::fromLatin1(c.opacity));
            if (*c.color)
                settings.setValue(QStringLiteral("MaskDisplayControls/m_iMaskColor"), QString::fromLatin1(c.color));
            // The same key name in another group must be ignored: a load that looked outside its
            // own group would read colour 1, which no row expects.
            settings.setValue(QStringLiteral("Other/m_iMaskColor"), 1);
        }
        CSePa_MaskDisplayControls display(nullptr);
        QSettings settings(file, QSettings::IniFormat);
        testing::internal::CaptureStdout();
        display.tLoad(&settings);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "CSePa_MaskDisplayControls::tLoad()\n");
        EXPECT_FLOAT_EQ(display.GetMaskOpacity(), c.readOpacity);
        EXPECT_EQ(display.GetMaskColorIndex(), c.readColor);
        EXPECT_FALSE(display.IsOpacityOverwriteOn());
        // A group left open would be put in front of the keys of whoever uses the same settings
        // object next.
        EXPECT_EQ(settings.group(), QString()) << "the group is closed again";
    }
    {
        CSePa_MaskDisplayControls display(nullptr);
        QSettings settings(path, QSettings::IniFormat);
        testing::internal::CaptureStdout();
        display.tLoad(&settings);
        testing::internal::GetCapturedStdout();
        // Loading sets the values, and the slider is checked after a refresh with no flags, the
        // same call that follows a SigUpdate.
        Quietly([&] { display.Update(0); });
        EXPECT_NEAR(display.findChild<GUI::CSlider *>(QStringLiteral("SePa_MaskOpacitySlider"))->GetRelativeValue(),
                    0.3f, 1e-6f)
            << "the refresh after loading sets the slider";
    }
}

} // namespace side_panels_test
