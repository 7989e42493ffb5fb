// The colour module's window around its calculation: the engine record made from the
// layers, the cache per calculation target, a size mismatch shown without losing the
// picture, the overlay colours that report only changes, and a pick that disables the
// flagged sections until Escape ends it.

#include "colormodule/color_layer.h"
#include "colormodule/color_module.h"

#include "../foundation/fake_main_window.h"
#include "../foundation/modal_helpers.h"

#include "foundation/Helper/exceptions.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace color_module_test
{

// The main window's post-processing result, as the module reads it.
class ResultWindow : public qm_test::FakeMainWindow
{
public:
    // The size is written even when there is no picture, so a caller has to test the returned
    // pointer as well. The pointer refers to m_Pixels and holds only until SetPicture replaces the
    // vector.
    uint16_t *GetPostProcessingResult(int *width, int *height) const override
    {
        *width = m_iWidth;
        *height = m_iHeight;
        // data() of an empty vector need not be null, so the missing result is reported
        // explicitly.
        return m_Pixels.empty() ? nullptr : m_Pixels.data();
    }
    void SetPicture(int width, int height, std::vector<uint16_t> pixels)
    {
        m_iWidth = width;
        m_iHeight = height;
        m_Pixels = std::move(pixels);
    }
    // Mutable because the const getter hands out a writable pointer to the pixels.
    mutable std::vector<uint16_t> m_Pixels;
    int m_iWidth = 0;
    int m_iHeight = 0;
};

// Left half pure red, right half green.
std::vector<uint16_t> redGreenPicture(int width, int height)
{
    // Three 16-bit values per pixel, row after row without padding, which is the layout
    // ModulePixels also reads.
    std::vector<uint16_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), x < width / 2 ? std::initializer_list<uint16_t>{65535, 0, 0}
                                                      : std::initializer_list<uint16_t>{6000, 50000, 6000});
    return pixels;
}

// The tests run a real CColorModule against a stand-alone main window whose result they can swap
// at any time. SetUp starts the engine, sets the 8 x 4 picture and only then creates and prepares
// the module, so its buffers have that size. Tests that swap in another size afterwards rely on
// this.
class ColorModuleWindow : public testing::Test
{
protected:
    static constexpr int kWidth = 8;
    static constexpr int kHeight = 4;

    void SetUp() override
    {
        qm_test::StartEngineWithScreenWidth(1920);
        m_Main.SetPicture(kWidth, kHeight, redGreenPicture(kWidth, kHeight));
        m_pModule = std::make_unique<CColorModule>();
        // A fatal check, since without prepared buffers no test body could give a meaningful
        // result.
        ASSERT_TRUE(m_pModule->PrepareForResult());
    }

    // A new layer that moves the red of the picture to blue.
    SColorLayerData &AddBlueingLayer()
    {
        ColorModule::CColorControls *list = m_pModule->ColorControls();
        // EXPECT rather than ASSERT, because gtest's fatal checks return without a value and so
        // can't be used in a function that returns one.
        EXPECT_TRUE(list->AddLayer());
        SColorLayerData &d = list->Layer(list->LayerCount() - 1)->Data();
        d.m_bActive = true;
        // Hue is stored as a fraction of the circle: 0.66 * 360 is about 238 degrees, a blue.
        d.m_fDstHue = 0.66f;
        return d;
    }

    // Returns a copy, so a picture taken before a step can still be compared after the module has
    // rewritten its buffer.
    std::vector<uint16_t> ModulePixels()
    {
        const ColorModule::SImageView view = m_pModule->ModuleResult();
        return std::vector<uint16_t>(view.data, view.data + size_t(view.width) * size_t(view.height) * 3);
    }

    // CalcImage with its printout; `skipped` tells whether it printed the skip line.
    bool Calc(CMEffectParams &params, bool *skipped)
    {
        testing::internal::CaptureStdout();
        // CalcImage returns true both when it calculates and when it skips, so the printed line is
        // what tells the two apart.
        const bool done = m_pModule->CalcImage(params);
        const std::string output = testing::internal::GetCapturedStdout();
        *skipped = output.find("Calculation skipped since data haven't changed.") != std::string::npos;
        return done;
    }

    qm_test::ScopedOptions m_Options;
    ResultWindow m_Main;
    // Declared after m_Main and therefore destroyed before it, so the module never outlives the
    // window it reads from.
    std::unique_ptr<CColorModule> m_pModule;
};

TEST_F(ColorModuleWindow, EachTargetSkipsARecordEqualToItsLastCalculation)
{
    AddBlueingLayer();
    bool skipped = false;
    // PrepareCalcData returns a reference; the copy keeps this record unchanged for the later
    // runs, whatever further calls fill in.
    CMEffectParams first = m_pModule->PrepareCalcData(-1, false);
    ASSERT_TRUE(Calc(first, &skipped));
    EXPECT_FALSE(skipped);
    EXPECT_TRUE(m_pModule->IsCacheValid(ColorModule::eRESULT));
    EXPECT_FALSE(m_pModule->IsCacheValid(ColorModule::eMASK));
    const std::vector<uint16_t> blued = ModulePixels();
    EXPECT_NE(blued, m_Main.m_Pixels) << "the red half moved";

    // Pixels changed behind the same pointer and size: the record is the same, nothing runs.
    std::fill(m_Main.m_Pixels.begin(), m_Main.m_Pixels.end(), uint16_t(30000));
    ASSERT_TRUE(Calc(m_pModule->PrepareCalcData(-1, false), &skipped));
    EXPECT_TRUE(skipped);
    // The source is grey by now, so a run that was not skipped would have replaced the blue
    // picture.
    EXPECT_EQ(ModulePixels(), blued);

    // The same record for the other target has a cache of its own.
    CMEffectParams asMask = first;
    asMask.target = ColorModule::eMASK;
    ASSERT_TRUE(Calc(asMask, &skipped));
    EXPECT_FALSE(skipped);
    EXPECT_TRUE(m_pModule->IsCacheValid(ColorModule::eMASK));
    // Only the target was changed in the copied record. Its destination is still the module's
    // result buffer, so the output of this run is what ModulePixels reads.
    EXPECT_EQ(ModulePixels(), m_Main.m_Pixels) << "grey stays grey";

    // A failed run keeps the cache as it was and is tried again the next time.
    CMEffectParams broken = first;
    broken.source = nullptr;
    // The second run is the real test: had the first failure been stored as a calculation, this
    // one would be skipped.
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(Calc(broken, &skipped));
        EXPECT_FALSE(skipped);
    }
    ASSERT_TRUE(Calc(first, &skipped));
    EXPECT_TRUE(skipped);

    // Every layer switched off still differs from the record with the active layer.
    m_pModule->ColorControls()->Layer(0)->Data().m_bActive = false;
    ASSERT_TRUE(Calc(m_pModule->PrepareCalcData(-1, false), &skipped));
    EXPECT_FALSE(skipped);

    // Opening the window again starts without caches.
    ASSERT_TRUE(m_pModule->PrepareForResult());
    EXPECT_FALSE(m_pModule->IsCacheValid(ColorModule::eRESULT));
    EXPECT_FALSE(m_pModule->IsCacheValid(ColorModule::eMASK));
}

TEST_F(ColorModuleWindow, PrepareCalcDataFillsTheActiveLayersBeforeTheLimit)
{
    for (int i = 0; i < 3; ++i) {
        SColorLayerData &d = AddBlueingLayer();
        // The inactive layer sits in the middle, which shows that entries keep their layer's index
        // and are not packed together.
        d.m_bActive = i != 1;
        // Each field has its own factor and each layer its own multiple, so a value written to the
        // wrong field or layer shows up in the comparison below.
        d.m_fSrcHueMin = 0.01f * float(i + 1);
        d.m_fSrcHueMax = 0.02f * float(i + 1);
        d.m_fSrcSatMin = 0.03f * float(i + 1);
        d.m_fSrcSatMax = 0.04f * float(i + 1);
        d.m_fSrcVal = 0.05f * float(i + 1);
        d.m_fSrcSoftness = 0.06f * float(i + 1);
        d.m_bInverted = i == 2;
        d.m_fDstHue = 0.07f * float(i + 1);
        d.m_fDstSat = 0.08f * float(i + 1);
        d.m_fDstVal = 0.09f * float(i + 1);
        d.m_fDstSatContrast = 0.1f * float(i + 1);
        d.m_fDstValContrast = 0.11f * float(i + 1);
    }
    const struct {
        // The number of layers taken from the front, with -1 for no limit. With 2, layers 0 and 1
        // are considered and only layer 0 is active; 10 is more than the three layers present and
        // gives the same as -1.
        int n;
        bool mask;
        std::vector<int> active; // of the ten entries
    } cases[] = {
        {0, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  {-1, false, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {2, true, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},   {1, true, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {10, false, {1, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " mask " << c.mask);
        const CMEffectParams &p = m_pModule->PrepareCalcData(c.n, c.mask);
        EXPECT_EQ(std::vector<int>(p.active, p.active + MP_CM_LAYERS), c.active);
        EXPECT_EQ(p.target, c.mask ? 3 : 2);
        EXPECT_EQ(p.source, m_Main.m_Pixels.data());
        // The two targets write to separate buffers, so preparing a mask doesn't aim at the
        // picture on show.
        EXPECT_EQ(p.destination, (c.mask ? m_pModule->MaskSource() : m_pModule->ModuleResult()).data);
        EXPECT_EQ(p.width, uint32_t(kWidth));
        EXPECT_EQ(p.height, uint32_t(kHeight));
        for (int i = 0; i < MP_CM_LAYERS; ++i) {
            // Entries not in use must read zero. This covers layer 1, whose own record holds a
            // destination hue of 0.14, and layer 2 in the limited cases, although the case before
            // had filled its entry.
            if (p.active[i])
                continue;
            EXPECT_EQ(p.srcHueMax[i], 0.0f) << i;
            EXPECT_EQ(p.dstHue[i], 0.0f) << i;
            EXPECT_EQ(p.inverted[i], 0) << i;
        }
    }
    const CMEffectParams &all = m_pModule->PrepareCalcData(-1, false);
    const float written[] = {all.srcHueMin[2], all.srcHueMax[2],      all.srcSatMin[2],     all.srcSatMax[2],
                             all.srcValue[2],  all.srcSoftness[2],    all.dstHue[2],        all.dstSat[2],
                             all.dstValue[2],  all.dstSatContrast[2], all.dstValContrast[2]};
    // Layer 2 has the multiple 3, so the values run from 0.01 * 3 = 0.03 to 0.11 * 3 = 0.33, in
    // the order in which the fields were set, without the inverted flag.
    const float expected[] = {0.03f, 0.06f, 0.09f, 0.12f, 0.15f, 0.18f, 0.21f, 0.24f, 0.27f, 0.3f, 0.33f};
    for (size_t k = 0; k < std::size(expected); ++k)
        EXPECT_FLOAT_EQ(written[k], expected[k]) << k;
    EXPECT_EQ(all.inverted[2], 1);
    EXPECT_EQ(all.inverted[0], 0);

    // Without a result the record has no pictures, and the engine refuses it.
    m_Main.SetPicture(0, 0, {});
    // A non-const reference, since CalcImage takes its record that way.
    CMEffectParams &none = m_pModule->PrepareCalcData(-1, false);
    EXPECT_EQ(none.source, nullptr);
    EXPECT_EQ(none.destination, nullptr);
    EXPECT_EQ(none.width, 0u);
    // The layer entries are filled even without a picture; only the image part stays empty.
    EXPECT_EQ(none.active[0], 1);
    EXPECT_FALSE(m_pModule->CalcImage(none));
    // This test has only prepared records up to here, so a valid cache could come only from the
    // refused run.
    EXPECT_FALSE(m_pModule->IsCacheValid(ColorModule::eRESULT));

    // A result of another size than the module's buffers.
    m_Main.SetPicture(kWidth + 2, kHeight, redGreenPicture(kWidth + 2, kHeight));
    // The result is now 10 x 4 against buffers of 8 x 4. The mask and the result target both have
    // to refuse it.
    EXPECT_THROW(m_pModule->PrepareCalcData(-1, false), Helper::CExceptionInvalidImageMetric);
    EXPECT_THROW(m_pModule->PrepareCalcData(-1, true), Helper::CExceptionInvalidImageMetric);
}

// The view's recalculation runs in a slot: a size mismatch is shown to the user, and the
// module keeps the picture it had.
TEST_F(ColorModuleWindow, ASizeMismatchInAnUpdateIsShownAndKeepsThePicture)
{
    AddBlueingLayer();
    testing::internal::CaptureStdout();
    m_pModule->OnUpdate(ColorModule::kUpdateResult);
    testing::internal::GetCapturedStdout();
    const std::vector<uint16_t> blued = ModulePixels();
    ASSERT_NE(blued, m_Main.m_Pixels);

    m_Main.SetPicture(kWidth, kHeight + 1, redGreenPicture(kWidth, kHeight + 1));
    // If the wrong size were let through, the new hue would change the pixels and the last
    // comparison would notice.
    m_pModule->ColorControls()->Layer(0)->Data().m_fDstHue = 0.33f;
    QStringList messages;
    {
        // The handler has to be in place before OnUpdate, because the modal box blocks inside that
        // call until it is answered.
        const auto answer = qm_test::WhenEachModalShows([&](QWidget *modal) {
            qm_test::AnswerFileDialogOrMessageBox(modal, QString(), QString(), QString(), &messages);
        });
        testing::internal::CaptureStdout();
        m_pModule->OnUpdate(ColorModule::kUpdateResult);
        testing::internal::GetCapturedStdout();
    }
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Invalid image metric detected"))) << messages[0].toStdString();
    EXPECT_EQ(ModulePixels(), blued);
}

TEST_F(ColorModuleWindow, OverlayColoursReportOnlyChanges)
{
    using ColorModule::CDisplayControls;
    const struct {
        // Ids 1 to 7 have colours of their own; -1, 0 and 8 lie outside and fall back to white.
        int id;
        QColor colour;
    } modified[] = {{-1, QColor(255, 255, 255)}, {0, QColor(255, 255, 255)}, {1, QColor(255, 32, 32)},
                    {2, QColor(255, 165, 32)},   {3, QColor(224, 224, 32)},  {4, QColor(32, 192, 32)},
                    {5, QColor(48, 224, 224)},   {6, QColor(64, 64, 255)},   {7, QColor(192, 32, 192)},
                    {8, QColor(255, 255, 255)}};
    for (const auto &c : modified)
        EXPECT_EQ(CDisplayControls::GetModifiedMaskColor(c.id), c.colour) << c.id;
    EXPECT_EQ(CDisplayControls::GetPickableMaskColor(0), QColor(0, 0, 0));
    EXPECT_EQ(CDisplayControls::GetPickableMaskColor(1), QColor(255, 255, 255));
    EXPECT_EQ(CDisplayControls::GetPickableMaskColor(2), QColor(0, 0, 0));

    testing::internal::CaptureStdout();
    m_pModule->show();
    testing::internal::GetCapturedStdout();
    CDisplayControls *display = m_pModule->DisplayControls();
    QSignalSpy updates(display, &CDisplayControls::SigUpdate);
    const int stored = display->ModifiedMaskColorId();
    // Sends back the choice already stored. The slot has to compare before it emits, or each such
    // call would cost a needless update.
    display->OnMMColorChanged(stored);
    display->OnPMColorChanged(false);
    EXPECT_EQ(updates.count(), 0);

    // The user picks another overlay colour, then the light pickable mask.
    QTest::mouseClick(display->ModifiedMaskButton(6), Qt::LeftButton);
    ASSERT_EQ(updates.count(), 1);
    // takeFirst also empties the spy, so the next count starts from zero again.
    EXPECT_EQ(updates.takeFirst().at(0).toUInt(), 64u);
    EXPECT_EQ(m_pModule->ModifiedMaskColor(), QColor(64, 64, 255));
    display->OnMMColorChanged(6);
    EXPECT_EQ(updates.count(), 0);
    QTest::mouseClick(display->PickableMaskButton(), Qt::LeftButton);
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.takeFirst().at(0).toUInt(), 64u);
    EXPECT_EQ(m_pModule->PickableMaskColor(), QColor(255, 255, 255));
    display->OnPMColorChanged(true);
    EXPECT_EQ(updates.count(), 0);
}

TEST_F(ColorModuleWindow, APickDisablesTheFlaggedSectionsUntilEscapeEndsIt)
{
    testing::internal::CaptureStdout();
    m_pModule->show();
    QTest::mouseClick(m_pModule->ColorControls()->AddButton(), Qt::LeftButton);
    ColorModule::CColorLayer *layer = m_pModule->ColorControls()->Layer(0);
    ASSERT_NE(layer, nullptr);
    // Called inside the capture so that its line can be found in the output below, and before the
    // pick, which it would otherwise end.
    m_pModule->OnAbort(); // no pick: only its line
    QTest::mouseClick(layer->findChild<QPushButton *>(QStringLiteral("CM_PickSrc")), Qt::LeftButton);
    const std::string output = testing::internal::GetCapturedStdout();
    // The text is matched character by character, punctuation included, so it has to change
    // together with the module's output.
    EXPECT_NE(output.find("CColorModule;:OnAbort()"), std::string::npos);

    ASSERT_TRUE(layer->IsPickingSrc());
    EXPECT_TRUE(m_pModule->IsPicking());
    EXPECT_TRUE(m_pModule->AbortShortcut()->isEnabled());
    // A lambda, so that the states are read afresh at each call: once during the pick and once
    // after it.
    const auto enabled = [this] {
        return std::vector<bool>{
            m_pModule->ImageControls()->isEnabled(),      m_pModule->RadarControls()->isEnabled(),
            m_pModule->HistogrammControls()->isEnabled(), m_pModule->DisplayControls()->isEnabled(),
            m_pModule->ColorControls()->isEnabled(),      m_pModule->PageControls()->isEnabled()};
    };
    // In the order of the list above, the image and histogram sections stay usable during a source
    // pick, while radar, display, colour and page controls are locked.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, true, false, false, false}));

    // Escape ends the pick and leaves the window open; a second one closes it.
    m_pModule->activateWindow();
    // Qt fires a window's shortcuts only while that window is active, so the key press has to wait
    // for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pModule.get()));
    testing::internal::CaptureStdout();
    QTest::keyClick(m_pModule.get(), Qt::Key_Escape);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(layer->IsPickingSrc());
    EXPECT_FALSE(m_pModule->AbortShortcut()->isEnabled());
    EXPECT_EQ(enabled(), std::vector<bool>(6, true));
    EXPECT_TRUE(m_pModule->isVisible());
    // The shortcut is disabled again, so this key press reaches the window itself.
    QTest::keyClick(m_pModule.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_pModule->isVisible());
}

} // namespace color_module_test
