// The selective painter's paint bar offscreen: a user picks paint modes and sees their
// controls (the bar's buttons keeping their places), moves sliders and presses the brush
// buttons into the selected mask's brush, stops painting with Escape, and saves and loads
// brush settings through the file dialogs.

#include "selectivepainter/paint_controls.h"

#include "../foundation/fake_main_window.h"
#include "app/foundation/modal_helpers.h"

#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/spin_boxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace paint_controls_test
{

// Answers the bar's questions about its surroundings from plain fields, so a test changes the
// situation by assigning to them. The bar asks again on each edit: a test can change selected and
// move a slider with no UpdateControls() between, and the edit lands in the newly selected mask's
// brush.
struct FakePaintHost : ISePa_PaintControlsHost {
    CSePa_MaskDescription selected{CSePa_MaskDescription::eStandard, 0};
    bool paintingPage = true;
    int width = 0, height = 0;
    CSePa_MaskDescription GetSelectedMask() const override { return selected; }
    bool IsPaintingPageShown() const override { return paintingPage; }
    // Both sizes are written even when the answer is false. With the initial 0 x 0 this reports
    // that there is no image.
    bool GetCurrentImageSize(int *w, int *h) const override
    {
        *w = width;
        *h = height;
        return width > 0 && height > 0;
    }
};

// Holds a shown, active window with the bar in it and records each SigUpdate. Tests clear m_Flags
// before an action and compare the whole vector afterwards, so a missing, additional or different
// signal fails alike.
class PaintControls : public testing::Test
{
protected:
    static void SetUpTestSuite() { qm_test::StartEngineWithScreenWidth(1920); }

    void SetUp() override
    {
        // Ends with GetCapturedStdout() in TearDown(). Google Test allows one stdout capture at a
        // time, so the two calls must stay paired.
        testing::internal::CaptureStdout();
        m_Window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_Window.get());
        // The window owns the bar as its Qt parent, so m_Bar is a plain pointer. The bar gets the
        // address of m_Host, which therefore has to outlive it.
        m_Bar = new CSePa_PaintControls(m_Window.get(), &m_Host);
        layout->addWidget(m_Bar);
        // As the painter window does: every update reaches the bar's controls.
        QObject::connect(m_Bar, &CSePa_PaintControls::SigUpdate, m_Bar, [this](quint32 flags) {
            // Recorded before the refresh, so the order is that of the signals. UpdateControls()
            // must not send SigUpdate itself: it would come straight back here, and the tests that
            // expect a single entry would see more.
            m_Flags.push_back(flags);
            m_Bar->UpdateControls();
        });
        m_Window->show();
        m_Window->activateWindow();
        // Key presses reach the Escape shortcut, and hasFocus() is true, only in the active
        // window, so showing it is not enough.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_Window.get()));
    }
    void TearDown() override
    {
        // Destroying the window first keeps whatever the bar prints while closing inside the
        // capture. From here on m_Bar points to nothing valid. The captured text is printed only
        // for a failed test.
        m_Window.reset();
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::fputs(log.c_str(), stdout);
    }

    // Looks a control up by object name and class together; a control of another class under the
    // same name counts as not found. The failure message carries the name.
    template <typename T> T *Find(const QString &name) const
    {
        T *child = m_Bar->findChild<T *>(name);
        EXPECT_NE(child, nullptr) << name.toStdString();
        return child;
    }
    // Sends real mouse events to the middle of the button, so a disabled button does not react,
    // just as for a user.
    void Click(const QString &name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
    // As a user types a value into a slider's number field.
    void SetSlider(const QString &name, int value) { Find<GUI::CSlider>(name)->SpinBox()->setValue(value); }
    // The object name of the control a capsule shows; empty for its placeholder.
    QString Shown(const QString &capsule) const
    {
        // Page 0 of a capsule is its placeholder. The comparison with 0 also covers a stack
        // without pages, whose current index is -1.
        auto *stack = m_Bar->findChild<QStackedWidget *>(capsule);
        return stack && stack->currentIndex() > 0 ? stack->currentWidget()->objectName() : QString();
    }
    QShortcut *Escape() const { return m_Bar->findChild<QShortcut *>(QStringLiteral("PaintControlsEscape")); }
    int CheckedModeButtons() const
    {
        // Adds up the seven buttons' states, each 0 or 1. Comparing the sum with 1 proves both
        // that a button is checked and that the previous one was released.
        int checked = 0;
        for (int id = 0; id < 7; ++id)
            checked += m_Bar->findChild<QPushButton *>(QStringLiteral("PaintMode%1").arg(id))->isChecked();
        return checked;
    }
    // Finds a brush by type and index, not by the key a mask description carries: texture key 203
    // is type 9, index 3, and standard key 12 is type 7, index 12. Type 0 with index -1 is the
    // spare brush used when no mask is selected.
    const CSePa_PaintParam *Param(int type, int index) const
    {
        for (const CSePa_PaintParam &param : m_Bar->GetPaintParams())
            if (param.iType == type && param.iIndex == index)
                return &param;
        return nullptr;
    }

    // Declared before m_Window so that it is destroyed after it, since the bar inside the window
    // keeps a pointer to it.
    FakePaintHost m_Host;
    std::unique_ptr<QWidget> m_Window;
    CSePa_PaintControls *m_Bar = nullptr;
    std::vector<quint32> m_Flags;
};

TEST_F(PaintControls, ModeButtonsSwitchThePainterAndShowTheControlsOfTheMode)
{
    // The button id is not the painter mode: ids 0 to 5 give modes 1 to 6, but id 6 gives 8. An
    // empty name stands for a capsule that shows its placeholder.
    const struct {
        int id;
        int mode;
        quint32 flags;
        const char *capsules[4]; // the slider capsules' shown controls
        const char *buttons;     // what the first brush capsule shows
    } cases[] = {
        {0, 1, 4, {"BrushSize", "Opacity", "EdgeDetect", "Softness"}, "BrushType0"},
        {1, 2, 4, {"BrushSize", "Opacity", "EdgeDetect", "Softness"}, "BrushType0"},
        {2, 3, 4, {"BrushSize", "Opacity", "EdgeDetect", "Softness"}, "BrushType0"},
        {3, 4, 4, {"BrushSize", "Opacity", "EdgeDetect", "Softness"}, "BrushType0"},
        {4, 5, 4, {"BrushSize", "Opacity", "EdgeDetect", "Softness"}, "BrushType0"},
        {5, 6, 8, {"Tolerance", "", "", ""}, "PickMode0"},
        {6, 8, 0, {"", "Opacity", "", ""}, ""},
    };
    // At the painter window's width (nine tenths of 1920 pixels) the bar has room to spare,
    // which its controls share: the mode and file buttons keep their places in every mode.
    m_Window->resize(1728, m_Window->height());
    // Pending events are processed first because Qt applies layout changes through posted events;
    // without that the old positions would be measured. Mapping to the window makes a shift of any
    // enclosing widget count as well.
    const auto placesOfTheButtons = [this] {
        QApplication::processEvents();
        return std::make_pair(Find<QWidget>(QStringLiteral("PaintMode0"))->mapTo(m_Window.get(), QPoint()),
                              Find<QWidget>(QStringLiteral("SaveBrushSettings"))->mapTo(m_Window.get(), QPoint()));
    };
    // Taken before any mode is chosen, so the loop compares each mode with the resting bar and not
    // just with its predecessor.
    const auto places = placesOfTheButtons();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        m_Flags.clear();
        // Goes straight from one mode to the next without leaving painting in between. The switch
        // has to arrive as one signal, not as a stop followed by a start.
        Click(QStringLiteral("PaintMode%1").arg(c.id));
        EXPECT_EQ(m_Bar->GetPainterMode(), c.mode);
        EXPECT_EQ(m_Bar->GetPainterDataId(), -1);
        EXPECT_EQ(m_Flags, std::vector<quint32>{c.flags});
        EXPECT_EQ(CheckedModeButtons(), 1);
        EXPECT_TRUE(Escape()->isEnabled());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Shown(QStringLiteral("SliderCapsule%1").arg(i + 1)), QLatin1String(c.capsules[i])) << i;
        EXPECT_EQ(Shown(QStringLiteral("BrushCapsule0")), QLatin1String(c.buttons));
        EXPECT_EQ(placesOfTheButtons(), places);
        // A shown slider takes input.
        for (int i = 0; i < 4; ++i) {
            // Tests the first character, which skips the capsules expected to be empty.
            if (*c.capsules[i]) {
                EXPECT_TRUE(Find<GUI::CSlider>(QLatin1String(c.capsules[i]))->IsEnabled());
            }
        }
    }
    // The brush capsule's third place holds only a pick button: in brush modes it stays unseen.
    Click(QStringLiteral("PaintMode0"));
    // Opacity 0 alone would leave a button that can still be chosen, so the test also requires
    // that it cannot be checked.
    auto *spare = Find<GUI::COpacityPushButton>(QStringLiteral("BrushType2"));
    EXPECT_FALSE(spare->isCheckable());
    EXPECT_EQ(spare->Opacity(), 0.0f);

    // A second click on the checked button leaves painting.
    m_Flags.clear();
    // The flag value cannot tell this from entering mode 8, which also sends 0. The mode, the
    // checked buttons and the shortcut are what show that painting has ended.
    Click(QStringLiteral("PaintMode0"));
    EXPECT_EQ(m_Bar->GetPainterMode(), 0);
    EXPECT_EQ(m_Flags, std::vector<quint32>{0u});
    EXPECT_EQ(CheckedModeButtons(), 0);
    EXPECT_FALSE(Escape()->isEnabled());
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(Shown(QStringLiteral("SliderCapsule%1").arg(i)), QString());
    EXPECT_FALSE(Find<GUI::CSlider>(QStringLiteral("Opacity"))->IsEnabled());

    // While another centre page is shown, the capsules show nothing in any mode.
    Click(QStringLiteral("PaintMode5"));
    m_Host.paintingPage = false;
    m_Bar->UpdateControls();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(Shown(QStringLiteral("SliderCapsule%1").arg(i)), QString());
    EXPECT_EQ(Shown(QStringLiteral("BrushCapsule1")), QString());
    // Showing another page only empties the capsules; the chosen mode survives it.
    EXPECT_EQ(m_Bar->GetPainterMode(), 6);

    // The mode buttons take input only on the canvas page with a mask selected.
    const struct {
        // Page and mask are each taken away once while the other is present. The last row gives
        // both back, so the buttons must also become enabled again. A default mask description
        // means that nothing is selected.
        bool page;
        CSePa_MaskDescription mask;
        bool enabled;
    } enabling[] = {{false, {CSePa_MaskDescription::eStandard, 0}, false},
                    {true, CSePa_MaskDescription(), false},
                    {true, {CSePa_MaskDescription::eStandard, 0}, true}};
    for (const auto &e : enabling) {
        m_Host.paintingPage = e.page;
        m_Host.selected = e.mask;
        m_Bar->UpdateControls();
        for (int id = 0; id < 7; ++id)
            EXPECT_EQ(Find<QPushButton>(QStringLiteral("PaintMode%1").arg(id))->isEnabled(), e.enabled)
                << e.page << " " << id;
    }
}

TEST_F(PaintControls, EscapeStopsPaintingAndRestoreFocusGoesToTheCheckedMode)
{
    // Escape does nothing before painting starts.
    QTest::keyClick(m_Window.get(), Qt::Key_Escape);
    EXPECT_TRUE(m_Flags.empty());

    Click(QStringLiteral("PaintMode6"));
    ASSERT_EQ(m_Bar->GetPainterMode(), 8);
    auto *fill = Find<QPushButton>(QStringLiteral("PaintMode6"));
    // The focus is first moved away from the mode button, otherwise the check below would pass
    // even if OnRestoreEditFocus() did nothing.
    Find<GUI::CSlider>(QStringLiteral("Opacity"))->setFocus();
    m_Bar->OnRestoreEditFocus();
    EXPECT_TRUE(fill->hasFocus());

    m_Flags.clear();
    QTest::keyClick(m_Window.get(), Qt::Key_Escape);
    EXPECT_EQ(m_Bar->GetPainterMode(), 0);
    EXPECT_EQ(m_Flags, std::vector<quint32>{0u});
    EXPECT_EQ(CheckedModeButtons(), 0);
    EXPECT_FALSE(Escape()->isEnabled());

    // With no mode checked the focus stays where it is.
    auto *save = Find<QPushButton>(QStringLiteral("SaveBrushSettings"));
    save->setFocus();
    m_Bar->OnRestoreEditFocus();
    EXPECT_TRUE(save->hasFocus());
}

TEST_F(PaintControls, SlidersAndBrushButtonsEditTheSelectedMasksBrush)
{
    m_Host.width = 6000;
    m_Host.height = 4000;
    // Reads the image size from the host, so width and height have to be set before it.
    m_Bar->AdaptPaintParams();
    m_Host.selected = CSePa_MaskDescription(CSePa_MaskDescription::eTexture, 203); // texture slot 3
    Click(QStringLiteral("PaintMode0"));

    // Each row needs a value its slider does not already show, because a spin box reports only
    // changes. The sizes used in this suite fit (value - 10) / 990: 505 gives 495 / 990 = 0.5 and
    // 1000 gives 1.0. The other sliders are plain percentages, so 30 gives 0.3.
    const struct {
        const char *slider;
        int value;
        float SSePa_PaintValues::*field;
        float expected;
        quint32 flags;
    } cases[] = {
        {"BrushSize", 505, &SSePa_PaintValues::m_fBrushSizeRel, 0.5f, 36},
        {"Opacity", 30, &SSePa_PaintValues::m_fOpacityRel, 0.3f, 36},
        {"EdgeDetect", 80, &SSePa_PaintValues::m_fEdgeDetectRel, 0.8f, 36},
        {"Softness", 0, &SSePa_PaintValues::m_fSoftnessRel, 0.0f, 36},
        {"BrushSize", 1000, &SSePa_PaintValues::m_fBrushSizeRel, 1.0f, 36},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.slider);
        m_Flags.clear();
        SetSlider(QLatin1String(c.slider), c.value);
        EXPECT_FLOAT_EQ(Param(9, 3)->Values().*c.field, c.expected);
        EXPECT_EQ(m_Flags, std::vector<quint32>{c.flags});
    }
    // Depends on the last row above having left the relative size at 1.0: the absolute size is
    // then the brush's maximum, 1414 for a 6000 x 4000 image.
    EXPECT_EQ(Param(9, 3)->GetSettings().iBrushSize, 1414);
    // Brush types: ray cast and back to region grow.
    m_Flags.clear();
    Click(QStringLiteral("BrushType1"));
    EXPECT_TRUE(Param(9, 3)->Values().m_bRayCastEnabled);
    Click(QStringLiteral("BrushType0"));
    EXPECT_FALSE(Param(9, 3)->Values().m_bRayCastEnabled);
    EXPECT_EQ(m_Flags, (std::vector<quint32>{4u, 4u}));

    // The pick mode shows the tolerance and the pick buttons.
    Click(QStringLiteral("PaintMode5"));
    m_Flags.clear();
    SetSlider(QStringLiteral("Tolerance"), 25);
    EXPECT_FLOAT_EQ(Param(9, 3)->Values().m_fToleranceRel, 0.25f);
    // Pick modes count from 1 while the button names count from 0, so PickMode2 stores 3.
    Click(QStringLiteral("PickMode2"));
    EXPECT_EQ(Param(9, 3)->Values().m_iPickMode, 3);
    EXPECT_EQ(m_Flags, (std::vector<quint32>{44u, 0u}));

    // Other brushes kept their defaults.
    EXPECT_EQ(Param(9, 2)->Values(), Param(9, 2)->Defaults());
    EXPECT_EQ(Param(0, -1)->Values(), Param(0, -1)->Defaults());

    // Selecting another mask shows its brush; coming back shows the edited one.
    m_Host.selected = CSePa_MaskDescription(CSePa_MaskDescription::eStandard, 12); // red eyes
    // The red eye brush's default size of 0.14151515 lies between two slider steps: 150 stands for
    // 0.14141414 and 151 for 0.14242424. If refreshing the controls stored the slider's value, the
    // size would change, which the comparison further down would catch.
    m_Bar->UpdateControls();
    EXPECT_EQ(Find<GUI::CSlider>(QStringLiteral("Tolerance"))->GetValue(), 50);
    EXPECT_TRUE(Find<QPushButton>(QStringLiteral("PickMode0"))->isChecked());
    // The sliders of the brush modes are read only after leaving the pick mode, which shows the
    // tolerance instead.
    Click(QStringLiteral("PaintMode0"));
    EXPECT_EQ(Find<GUI::CSlider>(QStringLiteral("Opacity"))->GetValue(), 75);
    EXPECT_EQ(Find<GUI::CSlider>(QStringLiteral("EdgeDetect"))->GetValue(), 0);
    m_Host.selected = CSePa_MaskDescription(CSePa_MaskDescription::eTexture, 203);
    m_Bar->UpdateControls();
    EXPECT_EQ(Find<GUI::CSlider>(QStringLiteral("BrushSize"))->GetValue(), 1000);
    EXPECT_EQ(Find<GUI::CSlider>(QStringLiteral("Opacity"))->GetValue(), 30);
    EXPECT_TRUE(Find<QPushButton>(QStringLiteral("BrushType0"))->isChecked());
    // Showing the brush wrote nothing back.
    EXPECT_FLOAT_EQ(Param(7, 12)->Values().m_fBrushSizeRel, 0.14151515f);

    // Without a selected mask the sliders edit the spare brush, never a mask's.
    m_Host.selected = CSePa_MaskDescription();
    // No UpdateControls() comes before this edit, so the bar has to ask the host for the selected
    // mask when the slider moves.
    SetSlider(QStringLiteral("Opacity"), 90);
    EXPECT_FLOAT_EQ(Param(0, -1)->Values().m_fOpacityRel, 0.9f);
    EXPECT_FLOAT_EQ(Param(9, 3)->Values().m_fOpacityRel, 0.3f);
}

TEST_F(PaintControls, AdaptFitsTheBrushesToTheImageSilentlyAndResetReturnsToDefaults)
{
    // Without an image the maximum is the same 707 as for 3000 x 2000. It stops growing at 1414:
    // 9000 x 6000 gets no more than 6000 x 4000.
    const struct {
        int width, height, maximum;
    } cases[] = {{0, 0, 707}, {6000, 4000, 1414}, {9000, 6000, 1414}, {3000, 2000, 707}, {640, 480, 160}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Starts painting in every round so that AdaptPaintParams() has a mode to end. It must
        // release the button, since a click on a button still checked would leave painting instead
        // of starting it.
        Click(QStringLiteral("PaintMode2"));
        m_Flags.clear();
        m_Host.width = c.width;
        m_Host.height = c.height;
        m_Bar->AdaptPaintParams();
        EXPECT_TRUE(m_Flags.empty());
        EXPECT_EQ(CheckedModeButtons(), 0);
        for (const CSePa_PaintParam &param : m_Bar->GetPaintParams()) {
            // The spare brush belongs to no mask. It is never adapted and keeps a maximum of 2,
            // equal to its minimum.
            const bool ofMask = param.iType != 0;
            EXPECT_EQ(param.IsAdapted(), ofMask);
            EXPECT_EQ(param.GetBrushSizeMax(), ofMask ? c.maximum : 2) << param.iType << " " << param.iIndex;
            EXPECT_EQ(param.GetBrushSizeMin(), 2);
        }
    }
    ASSERT_EQ(m_Bar->GetPaintParams().size(), 57u);

    m_Host.selected = CSePa_MaskDescription(CSePa_MaskDescription::eComposite, 104);
    Click(QStringLiteral("PaintMode0"));
    // Gives one brush an edited value, so the comparison with the defaults below has something to
    // find if the reset misses it.
    SetSlider(QStringLiteral("Softness"), 10);
    m_Bar->ResetPaintParams();
    for (const CSePa_PaintParam &param : m_Bar->GetPaintParams()) {
        if (param.iType == 0)
            continue;
        EXPECT_FALSE(param.IsAdapted());
        EXPECT_EQ(param.GetBrushSizeMax(), 2);
        EXPECT_EQ(param.Values(), param.Defaults()) << param.iType << " " << param.iIndex;
    }
}

TEST_F(PaintControls, ProjectDataHoldsTheAdaptedBrushesOfEnabledMasks)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("SelectivePainter.ini"));
    m_Host.width = 6000;
    m_Host.height = 4000;
    m_Bar->AdaptPaintParams();
    Click(QStringLiteral("PaintMode0"));
    // A group name holds the key's place within its type as two digits: texture key 215 becomes 15
    // and colorize key 500 becomes 00.
    const struct {
        int type, key, opacity;
        const char *group;
    } edits[] = {
        {CSePa_MaskDescription::eStandard, 5, 20, "PaintParam_Standard_05"},
        {CSePa_MaskDescription::eTexture, 215, 40, "PaintParam_Texture_15"},
        {CSePa_MaskDescription::eColorize, 500, 60, "PaintParam_Colorize_00"},
    };
    // The three opacities differ on purpose. The slider still shows the previous mask's value when
    // the next is selected, and setting the same number again would report no change and edit
    // nothing.
    for (const auto &e : edits) {
        m_Host.selected = CSePa_MaskDescription(e.type, e.key);
        SetSlider(QStringLiteral("Opacity"), e.opacity);
    }
    {
        // The inner block matters: the settings object writes its file when it is destroyed,
        // before the file is opened for reading below.
        QSettings settings(path, QSettings::IniFormat);
        m_Bar->tSave(settings);
    }
    QSettings stored(path, QSettings::IniFormat);
    const QStringList groups = stored.childGroups();
    for (const auto &e : edits)
        EXPECT_TRUE(groups.contains(QLatin1String(e.group))) << e.group;
    // Enabled masks only: the standard blur slot (7) and the 3D mask have none.
    EXPECT_FALSE(groups.contains(QStringLiteral("PaintParam_Standard_07")));
    EXPECT_FALSE(groups.contains(QStringLiteral("PaintParam_3D_00")));
    // One term per mask type, 52 groups in all, out of the bar's 57 brushes.
    EXPECT_EQ(groups.size(), 12 + 8 + 16 + 8 + 8);

    // A fresh bar reads them back; unadapted brushes of another bar are not written.
    CSePa_PaintControls fresh(nullptr, &m_Host);
    // Loading fills in the values but does not adapt the brushes to an image. That is why the save
    // further down writes no group at all, although the opacities have just been read.
    fresh.tLoad(stored, SSePa_Version{2, 1});
    for (const auto &e : edits) {
        const CSePa_PaintParam *param = fresh.GetPaintParam(e.type, e.key);
        ASSERT_NE(param, nullptr);
        EXPECT_FLOAT_EQ(param->Values().m_fOpacityRel, float(e.opacity) / 100.0f) << e.group;
    }
    const QString unadaptedPath = folder.filePath(QStringLiteral("unadapted.ini"));
    {
        QSettings settings(unadaptedPath, QSettings::IniFormat);
        fresh.tSave(settings);
    }
    EXPECT_TRUE(QSettings(unadaptedPath, QSettings::IniFormat).childGroups().isEmpty());
}

class PaintControlsFiles : public PaintControls
{
protected:
    void SetUp() override
    {
        PaintControls::SetUp();
        m_Host.width = 6000;
        m_Host.height = 4000;
        // AdaptPaintParams() ends painting, so the click that starts it has to come last.
        m_Bar->AdaptPaintParams();
        m_Host.selected = CSePa_MaskDescription(CSePa_MaskDescription::eStandard, 5);
        Click(QStringLiteral("PaintMode0"));
    }

    // Runs a click on the button with the file dialog answered by a file name typed into
    // the folder, then each further window answered in turn. The titles seen, in order.
    QStringList Run(const QString &button, const QString &fileName, std::vector<QString> answers)
    {
        QStringList seen;
        size_t next = 0;
        // Set up before the click because the dialogs open and close while Click() is still
        // running. The handler uses seen and next by reference, so both must live until the click
        // returns.
        const auto act = qm_test::WhenEachModalShows([&](QWidget *modal) {
            seen << modal->windowTitle();
            // A file dialog adds two entries, its title and the name it suggests, while a message
            // box adds only its title. The expected sizes in the tests count on that.
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                seen << dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                dialog->setDirectory(m_Folder.path());
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(fileName);
                // QFileDialog makes accept() protected, but it is public in QDialog. The call is
                // virtual, so the file dialog's own handling of the typed name still runs.
                static_cast<QDialog *>(dialog)->accept();
                return;
            }
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            // Only message boxes use up answers, one each. Once they run out the caption is empty,
            // no button matches and the box is rejected, so an unexpected box cannot keep the test
            // waiting.
            const QString caption = next < answers.size() ? answers[next++] : QString();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == caption)
                    return b->click();
            box->reject();
        });
        Click(button);
        return seen;
    }
    const CSePa_PaintParam &Current() const { return *Param(7, 5); }

    QTemporaryDir m_Folder;
};

TEST_F(PaintControlsFiles, SavedBrushSettingsComeBackAfterTheSecurityQuery)
{
    // (208 - 10) / 990 is exactly 0.2, so the slider returns to 208 after loading without a
    // rounding step.
    SetSlider(QStringLiteral("BrushSize"), 208); // relative 0.2
    SetSlider(QStringLiteral("Softness"), 70);
    Click(QStringLiteral("BrushType1"));
    const SSePa_PaintValues saved = Current().Values();

    const QStringList seen = Run(QStringLiteral("SaveBrushSettings"), QStringLiteral("mein"), {});
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen[0], QStringLiteral("Pinsel Einstellungen speichern"));
    EXPECT_EQ(seen[1], QStringLiteral("Meine Pinsel Einstellungen"));
    const QString file = m_Folder.filePath(QStringLiteral("mein.spb"));
    ASSERT_TRUE(QFile::exists(file)) << "the extension is added to a name typed without it";
    QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("VersionMajor")).toInt(), 2);
    EXPECT_EQ(written.value(QStringLiteral("VersionMinor")).toInt(), 1);
    EXPECT_FLOAT_EQ(written.value(QStringLiteral("PaintParam_User/m_fSoftnessRel")).toFloat(), 0.7f);

    // The user changes the brush, then thinks better of loading...
    SetSlider(QStringLiteral("Softness"), 5);
    Click(QStringLiteral("BrushType0"));
    const SSePa_PaintValues changed = Current().Values();
    // The file name goes unused here, since answering Nein must end the action before a file
    // dialog opens.
    const QStringList asked =
        Run(QStringLiteral("LoadBrushSettings"), QStringLiteral("mein.spb"), {QStringLiteral("Nein")});
    ASSERT_EQ(asked.size(), 1) << "the question comes before the file dialog: " << asked.join(" | ").toStdString();
    EXPECT_EQ(asked[0], QStringLiteral("Pinsel Einstellungen"));
    EXPECT_EQ(Current().Values(), changed);

    // ...then loads it after all: the brush and the controls show the saved values.
    m_Flags.clear();
    const QStringList loading =
        Run(QStringLiteral("LoadBrushSettings"), QStringLiteral("mein.spb"), {QStringLiteral("Ja")});
    // Three entries: the question's title, the file dialog's title and the name it suggests.
    ASSERT_EQ(loading.size(), 3) << loading.join(" | ").toStdString();
    EXPECT_EQ(loading[1], QStringLiteral("Pinsel Einstellungen einladen"));
    EXPECT_EQ(Current().Values(), saved);
    EXPECT_EQ(Find<GUI::CSlider>(QStringLiteral("Softness"))->GetValue(), 70);
    EXPECT_EQ(Find<GUI::CSlider>(QStringLiteral("BrushSize"))->GetValue(), 208);
    EXPECT_TRUE(Find<QPushButton>(QStringLiteral("BrushType1"))->isChecked());
    EXPECT_FALSE(m_Flags.empty());
}

TEST_F(PaintControlsFiles, ABrokenFileChangesNothingAndSaysSo)
{
    // Each file fails for one reason. The first is no settings text at all; its length of 9 is
    // given because it begins with a zero byte, where a plain string would end. The second holds a
    // usable brush under another version, and the third has the right version but no brush group.
    const struct {
        const char *name;
        QByteArray contents;
    } cases[] = {
        {"garbage.spb", QByteArray("\x00\xff\x13[[[\n=\n", 9)},
        {"other_version.spb", "[General]\nVersionMajor=3\nVersionMinor=0\n[PaintParam_User]\nm_fOpacityRel=0.1\n"},
        {"no_brush.spb", "[General]\nVersionMajor=2\nVersionMinor=1\n"},
    };
    // Differs from the 0.1 in the second file, so a brush taken from it in spite of its version
    // would show up.
    SetSlider(QStringLiteral("Opacity"), 35);
    const SSePa_PaintValues before = Current().Values();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_Folder.filePath(QLatin1String(c.name));
        {
            // The block closes the file, and so writes it out, before the bar reads it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        // Ja answers the question and Ok the notice; the file dialog between them takes no answer.
        const QStringList seen = Run(QStringLiteral("LoadBrushSettings"), QLatin1String(c.name),
                                     {QStringLiteral("Ja"), QStringLiteral("Ok")});
        EXPECT_EQ(Current().Values(), before);
        EXPECT_EQ(Find<GUI::CSlider>(QStringLiteral("Opacity"))->GetValue(), 35);
        EXPECT_EQ(seen.size(), 4) << "file dialog, question and the notice: " << seen.join(" | ").toStdString();
    }
}

TEST_F(PaintControlsFiles, NothingIsSavedForABrushNotFittedToAnImage)
{
    // Leaves the mask selected but its brush no longer adapted. The click must then open no window
    // at all, which is why the list of titles is expected to be empty.
    m_Bar->ResetPaintParams();
    EXPECT_TRUE(Run(QStringLiteral("SaveBrushSettings"), QStringLiteral("leer"), {}).isEmpty());
    EXPECT_TRUE(QDir(m_Folder.path()).isEmpty());
}

} // namespace paint_controls_test
