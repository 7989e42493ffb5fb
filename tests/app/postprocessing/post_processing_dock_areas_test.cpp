// The special areas of the post-processing dock, driven offscreen: the lists of blend
// modes and protection masks, the optimizer assistant with its learned trends, film
// grain, colour tones and virtual detail. Each control is checked where the pipeline
// reads it: in the result of a run, or, where the kernel it feeds is missing from the
// engine, in the parameter rows the pipeline hands that kernel.

#include "app/postprocessing/post_processing_dock_fixture.h"
#include "support/build_paths.h"

#include "core/engine_buffers.h"
#include "core/image_conversion.h"
#include "core/random.h"
#include "foundation/desktop_queries.h"
#include "model/exposure_series.h"
#include "pipeline/run_stamp.h"

#include <QSettings>
#include <QTranslator>

#include <cmath>

namespace post_processing_dock_areas_test
{

// Test fixture for the areas of the dock below. The helpers look widgets up by object name, so a
// test acts on the same controls as the user, and ExpectSameRuns compares what those settings send
// to the kernels with what a hand-filled FakeDock sends. Each test states the expected settings
// itself instead of reading them back from the dock.
class PostProcessingDockAreasTest : public PostProcessingDockTest
{
protected:
    HDRSlider *Slider(const char *name) const { return Find<HDRSlider>(name); }
    // As the user moves the handle and lets go.
    void Move(const char *name, int value) { Slider(name)->InnerSlider()->setValue(value); }
    // isHidden tells whether the widget itself was hidden, not whether it is on screen at this
    // moment. A control inside a closed or covered parent therefore still counts as shown, which
    // is the state the dock's switches decide.
    bool Shown(const char *name) const { return !Find<QWidget>(name)->isHidden(); }
    bool Checked(const char *name) const { return Find<QAbstractButton>(name)->isChecked(); }
    bool Enabled(const char *name) const { return Find<QWidget>(name)->isEnabled(); }
    // The row counts the separators too, because they are ordinary rows of the combo box. Choosing
    // the row that is already current emits no change signal.
    void ChooseRow(const char *combo, int row) { Find<QComboBox>(combo)->setCurrentIndex(row); }

    // Kernel runs of the current settings with the real dock and with the expected
    // answers, side by side.
    void ExpectSameRuns(FakeDock &expected, const std::vector<std::string> &kernels)
    {
        // Both runs go through one recorder. The first list is copied out before the clear, and
        // the second run differs only in its host, which answers from the FakeDock, so any
        // difference in the rows comes from the dock's answers.
        FakeHost host;
        host.dockAccess = &expected;
        KernelRecorder recorder;
        recorder.passAll = true;
        Run();
        const std::vector<KernelRun> real = recorder.runs;
        recorder.runs.clear();
        Run(&host);
        const std::vector<KernelRun> fake = recorder.runs;
        for (const std::string &kernel : kernels) {
            SCOPED_TRACE(kernel);
            // The pointers refer to elements of the two lists above, which are not changed any
            // more and live until the function ends. Filtering by name keeps the order of the
            // runs, so run i of one list is compared with run i of the other.
            std::vector<const KernelRun *> a, b;
            for (const KernelRun &r : real)
                if (r.name == kernel)
                    a.push_back(&r);
            for (const KernelRun &r : fake)
                if (r.name == kernel)
                    b.push_back(&r);
            // The counts must agree before the loops index both lists. The check for an empty list
            // catches a kernel that never ran or whose name is misspelt, which would otherwise
            // pass without one comparison. A failed ASSERT leaves only this helper, and the
            // calling test goes on.
            ASSERT_EQ(a.size(), b.size());
            ASSERT_FALSE(a.empty());
            for (size_t i = 0; i < a.size(); ++i)
                for (int row = 0; row < 10; ++row)
                    for (int v = 0; v < 12; ++v)
                        EXPECT_EQ(a[i]->params->p[row][v], b[i]->params->p[row][v]) << "row " << row << " value " << v;
        }
    }
};

// A host that asks the real dock and answers the protection masks: it records the code
// and makes a mask of one weight, as the document model builds masks into the engine's
// buffers.
struct MaskingHost : IPostProcessingHost {
    // Not owned. It has to be set before the first run, since dock() hands it out as it is.
    IPostProcessingDockAccess *realDock = nullptr;
    uint16_t weight = 0; // 0 protects everything
    std::vector<int> codes;
    IPostProcessingDockAccess *dock() override { return realDock; }
    void calcPresetMask(CExposureSeries *, uint16_t *image, int width, int height, int, int, int code) override
    {
        // The code is recorded before the early return, so a request with code 0 also appears in
        // the list although no mask is built for it. Readers of the list have to filter such
        // entries out.
        codes.push_back(code);
        if (code < 1)
            return;
        // The buffers are allocated for this size before anything is written to them. The unmasked
        // picture is then copied next to the mask, and each pixel of the mask gets the same
        // weight, so the whole picture is either protected or open.
        MP_UI_AllocMaskBuffers(width, height, 1);
        MP_MT_CopyRGB16(image, MP_UI_GetMaskOriginalBuffer(), width, height);
        std::fill_n(MP_UI_GetMaskBuffer(), size_t(width) * size_t(height), weight);
    }
    // The masks depend on more than the picture.
    void feedRunStamp(PP_RunStamp &stamp, bool, bool) override { stamp.value(weight); }
};

// "optimizer.ini" in the user folder, written as the dock writes it.
void WriteTrendEntries(const QString &name, const std::vector<std::pair<int, uint32_t>> &entries, int firstIndex = 0)
{
    // The settings object lives until the end of the function, and its destructor writes the file.
    // A reader opened after the call sees all the entries.
    QSettings file(Helper::UserFilePath(QStringLiteral("optimizer.ini")), QSettings::IniFormat);
    for (size_t k = 0; k < entries.size(); ++k) {
        const QString stem = name + QStringLiteral("/%1/").arg(firstIndex + int(k));
        file.setValue(stem + QStringLiteral("trend"), entries[k].first);
        file.setValue(stem + QStringLiteral("timestamp"), entries[k].second);
    }
    // The count is one more than the highest index written: three entries from index 0 on are
    // stored as 0, 1 and 2 with an amount of 3.
    file.setValue(name + QStringLiteral("/amount"), firstIndex + int(entries.size()));
}

// ---- The two choice lists

TEST_F(PostProcessingDockAreasTest, ProtectionMaskAndBlendModeLists)
{
    // Counts how often each code occurs. Rows without valid data are left out, because toInt would
    // turn them into 0 and they would be mistaken for the real code 0.
    const auto codes = [](const QComboBox &combo) {
        std::map<int, int> count;
        for (int row = 0; row < combo.count(); ++row)
            if (combo.itemData(row).isValid())
                ++count[combo.itemData(row).toInt()];
        return count;
    };

    // The combo already holds one row, so a fill that cleared it first would be noticed. Row n of
    // the list is therefore row 1 + n here. The call with a null combo must return without harm
    // and leave this one alone.
    QComboBox masks;
    masks.addItem(QStringLiteral("kept"));
    HDRPostProcessingDockWidget::fillSharpenProtectComboBox(&masks);
    HDRPostProcessingDockWidget::fillSharpenProtectComboBox(nullptr);
    ASSERT_EQ(masks.count(), 1 + 146) << "appended after the rows it held";
    EXPECT_EQ(masks.itemText(0), QStringLiteral("kept"));
    EXPECT_EQ(masks.maxVisibleItems(), 80);
    const struct {
        int row;
        const char *text;
        int code;
    } maskRows[] = {{0, "ShProt: None", 0},
                    {2, "ShProt: Hauttöne leicht schützen", 1},
                    {6, "ShProt: nur Hauttöne zulassen", 20},
                    {145, "ShProt: Himmelblau + Oben stark schützen", 100}};
    for (const auto &r : maskRows) {
        EXPECT_EQ(masks.itemText(1 + r.row), HDRPostProcessingDockWidget::tr(r.text));
        EXPECT_EQ(masks.itemData(1 + r.row).toInt(), r.code);
    }
    EXPECT_TRUE(masks.itemText(2).isEmpty() && !masks.itemData(2).isValid()) << "row 1 is a separator";
    std::map<int, int> maskCodes = codes(masks);
    // The size is checked before the loop below, because operator[] adds a missing code with count
    // 0 and the map would grow while being read. Of the 146 rows 109 carry a code, which leaves 37
    // rows without one.
    EXPECT_EQ(maskCodes.size(), 109u);
    for (int code = 0; code <= 108; ++code)
        EXPECT_EQ(maskCodes[code], 1) << code;
    for (int row = 1; row < masks.count(); ++row)
        EXPECT_EQ(masks.itemIcon(row).isNull(), !masks.itemData(row).isValid()) << "icons on mask rows only, " << row;
    // A stored code finds its row past the separators, as the RAW module finds it.
    EXPECT_EQ(GUI::FindComboBoxIndexByData(&masks, 20), 1 + 6);
    EXPECT_EQ(GUI::FindComboBoxIndexByData(&masks, 109), -1);

    QComboBox modes;
    HDRPostProcessingDockWidget::fillBlendModeComboBox(&modes);
    ASSERT_EQ(modes.count(), 92);
    EXPECT_EQ(modes.itemText(0), HDRPostProcessingDockWidget::tr("Blendmode Normal"));
    EXPECT_EQ(modes.itemData(0).toInt(), 0);
    EXPECT_TRUE(modes.itemText(4).isEmpty() && !modes.itemData(4).isValid());
    EXPECT_EQ(modes.itemText(91), HDRPostProcessingDockWidget::tr("Blendmode Nur Organisches Grün"));
    EXPECT_EQ(modes.itemData(91).toInt(), 81);
    std::map<int, int> modeCodes = codes(modes);
    // Of the 92 rows 75 carry a mode, and none is listed twice. The numbers have gaps, so a row
    // cannot be worked out from a mode or the other way round; the item data is the only link
    // between them.
    EXPECT_EQ(modeCodes.size(), 75u);
    for (const auto &[mode, count] : modeCodes)
        EXPECT_EQ(count, 1) << mode;
    for (int missing : {14, 15, 28, 29, 35, 36, 48, 49, 59, 84})
        EXPECT_EQ(modeCodes.count(missing), 0u) << missing;
    // From deep shadows to bright lights, whatever the numbers.
    for (int row = 39, i = 0; row <= 45; ++row, ++i)
        EXPECT_EQ(modes.itemData(row).toInt(), (std::vector<int>{43, 32, 82, 33, 83, 34, 44})[size_t(i)]);
    EXPECT_EQ(GUI::FindComboBoxIndexByData(&modes, 0), 0);

    // The dock's five protection combos hold the list, at "ShProt: None".
    for (const char *name :
         {"m_pColorTonesProtectComboBox", "m_pGrainAnalogProtectComboBox", "m_pGrainFraktalProtectComboBox",
          "m_pVirtualDetailProtectComboBox", "m_pOptimizeProtectComboBox"}) {
        auto *combo = Find<QComboBox>(name);
        EXPECT_EQ(combo->count(), 146) << name;
        EXPECT_EQ(combo->currentIndex(), 0) << name;
    }
}

// A protection row hands its code to the pass, which keeps the picture as it was where
// the mask protects it; "ShProt: None" asks for no mask at all.
TEST_F(PostProcessingDockAreasTest, ProtectionCodesReachThePasses)
{
    // The settings get the address of this local object, so they have to let go of it before the
    // function ends. That is what the last line of the test does.
    CExposureSeries series;
    m_Set.SetExposureSeries(&series);
    MaskingHost host;
    host.realDock = m_Dock;
    const std::vector<uint16_t> plain = Run(&host);
    Click("ColorTonesTyp2");
    const std::vector<uint16_t> toned = Run(&host);
    // An ASSERT, because the mask checks below mean something only if the toning changes the
    // picture. If both results were equal, full protection and no protection could not be told
    // apart.
    ASSERT_NE(toned, plain);
    // Returns the codes above 0 that were asked for since the last call and empties the host's
    // list, so each check sees only the runs made after the previous one.
    const auto masked = [&] {
        std::vector<int> codes;
        for (int code : host.codes)
            if (code > 0)
                codes.push_back(code);
        host.codes.clear();
        return codes;
    };
    EXPECT_TRUE(masked().empty()) << "no mask for code 0";

    ChooseRow("m_pColorTonesProtectComboBox", 6);
    EXPECT_EQ(m_Dock->getColorTonesProtectCode(), 20);
    EXPECT_EQ(Run(&host), plain) << "a mask that protects everything";
    EXPECT_EQ(masked(), std::vector<int>({20}));
    // Only the weight changes between this run and the one before: 0 gave back the plain picture,
    // 65535 has to give the toned one. The host feeds the weight into the run stamp, so the two
    // runs carry different stamps although the dock's settings are the same.
    host.weight = 0xffff;
    EXPECT_EQ(Run(&host), toned) << "a mask that protects nothing";

    // Every protection combo reaches the pass of its area.
    const struct {
        const char *combo;
        int row;
        std::function<int()> code;
    } combos[] = {
        {"m_pGrainAnalogProtectComboBox", 8, [&] { return m_Dock->getGrainProtectCode(FakeDock::eGrainAnalog); }},
        {"m_pGrainFraktalProtectComboBox", 9, [&] { return m_Dock->getGrainProtectCode(FakeDock::eGrainFractal); }},
        {"m_pVirtualDetailProtectComboBox", 14, [&] { return m_Dock->getVirtualDetailProtectCode(); }},
        {"m_pOptimizeProtectComboBox", 145, [&] { return m_Dock->getOptimizerProtectCode(); }},
        {"m_pOptimizeProtectComboBox", 1, [&] { return m_Dock->getOptimizerProtectCode(); }},
    };
    // A freshly filled list serves as the reference for the codes. At a separator its item data is
    // invalid and toInt gives 0, the same value that the getter has to return there.
    QComboBox list;
    HDRPostProcessingDockWidget::fillSharpenProtectComboBox(&list);
    for (const auto &c : combos) {
        ChooseRow(c.combo, c.row);
        EXPECT_EQ(c.code(), list.itemData(c.row).toInt()) << c.combo << " row " << c.row << " (a separator reads 0)";
    }
    m_Set.SetExposureSeries(nullptr);
}

// ---- Optimizer assistant

TEST_F(PostProcessingDockAreasTest, LearnedTrendIsTheTimeWeightedMeanOfTheNewestEntries)
{
    // The two weights that occur in the expected values: an entry as old as the whole span weighs
    // e^-1, one halfway through it e^-0.5, and the newest 1.
    const double e1 = std::exp(-1.0), eHalf = std::exp(-0.5);
    std::vector<std::pair<int, uint32_t>> many;
    // The oldest 15 entries hold 99 and the newest 30 hold 10. If even one of the old ones were
    // counted, the mean would rise above 0.1.
    for (int k = 0; k < 45; ++k)
        many.emplace_back(k < 15 ? 99 : 10, 1000 + k);
    // Trends are stored in hundredths, and an entry weighs e^(-age / span), where the span reaches
    // from the oldest entry to the newest. In the case "three" the ages 2000, 1000 and 0 over a
    // span of 2000 give the weights 0.368, 0.607 and 1, so the trend is (0.037 + 0.121 + 0.3) /
    // 1.974, about 0.232.
    const struct {
        const char *name;
        std::vector<std::pair<int, uint32_t>> entries; // oldest first
        // An entry with time stamp 0 adds nothing to the mean. If it is the oldest it still
        // stretches the span back to 0: the other two, one second apart, then weigh almost 1 each,
        // which gives (0.1 + 0.3) / 2 = 0.2. If it is the newest, the last stamped entry takes its
        // place as the reference.
        double expected;
    } cases[] = {
        {"one entry", {{23, 5000}}, 0.23},
        {"newest weighs 1, oldest e^-1", {{10, 1000}, {20, 1100}}, (0.2 + 0.1 * e1) / (1 + e1)},
        {"whatever the span", {{10, 1000}, {20, 1000 + 864000}}, (0.2 + 0.1 * e1) / (1 + e1)},
        {"three", {{10, 1000}, {20, 2000}, {30, 3000}}, (0.1 * e1 + 0.2 * eHalf + 0.3) / (e1 + eHalf + 1)},
        {"only the newest 30 of 45", many, 0.1},
        {"no time stamps", {{10, 0}, {20, 0}}, 0.0},
        {"oldest without a time stamp", {{90, 0}, {10, 1000000000}, {30, 1000000001}}, 0.2},
        // Mended: the newest entry without a time stamp used to make every weight e^age.
        {"newest without a time stamp", {{10, 1000}, {20, 2000}, {50, 0}}, (0.1 * e1 + 0.2) / (e1 + 1)},
        // Mended: an entry stamped after the newest (clock put back) weighs at most 1.
        {"clock put back", {{40, 2000000000}, {20, 1000}}, (0.4 + 0.2) / 2},
    };
    const QString file = Helper::UserFilePath(QStringLiteral("optimizer.ini"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so no entry of a longer earlier case can remain behind
        // the ones written now.
        QFile::remove(file);
        WriteTrendEntries(QStringLiteral("Gamma"), c.entries);
        const float trend = HDRPostProcessingDockWidget::ReadOptimizerTrend(QStringLiteral("Gamma"));
        EXPECT_NEAR(trend, c.expected, 1e-5);
        // Each optimizer has a group of its own in the file. A name without entries reads as
        // exactly 0, even while another group is filled.
        EXPECT_EQ(HDRPostProcessingDockWidget::ReadOptimizerTrend(QStringLiteral("Sharpen")), 0.0f);
    }
    QFile::remove(file);
    EXPECT_EQ(HDRPostProcessingDockWidget::ReadOptimizerTrend(QStringLiteral("Gamma")), 0.0f) << "no file";
    {
        QSettings broken(file, QSettings::IniFormat);
        broken.setValue(QStringLiteral("Gamma/amount"), QStringLiteral("many"));
    }
    // A count that is not a number reads as no entries, so the trend is 0. The block above closes
    // the settings object first, which puts the broken value on disk before it is read here.
    EXPECT_EQ(HDRPostProcessingDockWidget::ReadOptimizerTrend(QStringLiteral("Gamma")), 0.0f);
}

// A count in the trend file at either end of its range: recording never writes a
// negative count, and the trend read back is the recorded one.
TEST_F(PostProcessingDockAreasTest, RecordingATrendOnACountAtTheEndOfItsRange)
{
    const QString path = Helper::UserFilePath(QStringLiteral("optimizer.ini"));
    // Recording covers only optimizers that are switched on, so the click is needed. The estimate
    // has to be known before the slider moves, because the offset is the slider's position minus
    // the estimate: 0.73 - 0.5 = 0.23.
    Click("OptimizerGammaButton");
    m_Dock->SetGammaOptimizerEstimate(0.5f);
    Move("OptimizerGammaSlider", 73); // offset 0.23
    // Normally a new entry gets the index "count" and the count grows by one. At 2147483647, the
    // largest int, there is no next count, so the entry goes to index 2147483646 and the count
    // stays. A count of -5 is taken as 0, which gives entry 0 and a count of 1.
    const struct {
        const char *amount;
        int expected;    // the count written
        const char *key; // the entry recorded
    } cases[] = {
        {"2147483647", 2147483647, "Gamma/2147483646/trend"}, // full: the newest is replaced
        {"9999999999", 2147483647, "Gamma/2147483646/trend"}, // beyond: as full
        {"-5", 1, "Gamma/0/trend"},                           // nothing before it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        QFile::remove(path);
        // The settings object is a temporary that is destroyed at the end of the statement, so the
        // prepared count is on disk before the dock opens the same file. The count is written as
        // text, because 9999999999 does not fit into an int.
        QSettings(path, QSettings::IniFormat).setValue(QStringLiteral("Gamma/amount"), QLatin1String(c.amount));
        m_Dock->SaveOptimizerTrends();
        const QSettings file(path, QSettings::IniFormat);
        // Read as a 64-bit number, so a count outside the range of int would show as it stands in
        // the file.
        EXPECT_EQ(file.value(QStringLiteral("Gamma/amount")).toLongLong(), c.expected);
        EXPECT_EQ(file.value(QLatin1String(c.key)).toInt(), 23);
        // With a full count the newest 30 indices are 2147483617 to 2147483646, and only the last
        // of them exists in the file. The missing ones must not pull the mean towards 0, so the
        // result is the recorded 0.23.
        EXPECT_NEAR(HDRPostProcessingDockWidget::ReadOptimizerTrend(QStringLiteral("Gamma")), 0.23f, 1e-6);
    }
    QFile::remove(path);
}

// Saving a result appends the offsets of the optimizers that are on; a new program run
// starts every optimizer at its learned trend.
TEST_F(PostProcessingDockAreasTest, SavingAResultTeachesTheTrendsThatSurviveARestart)
{
    const QString path = Helper::UserFilePath(QStringLiteral("optimizer.ini"));
    Click("OptimizerGammaButton");
    Click("OptimizerSharpenButton");
    Click("OptimizerContrastButton");
    // The estimates stand in for a run. Each one gives its slider a reference point, and the moves
    // below turn into offsets from it: 0.73 - 0.5 = 0.23 for gamma and 0.07 - 0.3 = -0.23 for
    // sharpening.
    m_Dock->SetGammaOptimizerEstimate(0.5f);
    m_Dock->SetSharpenOptimizerEstimate(0.3f);
    m_Dock->SetContrastOptimizerEstimate(0.504f);
    Move("OptimizerGammaSlider", 73);  // offset 0.23
    Move("OptimizerSharpenSlider", 7); // offset -0.23
    // The estimate 0.504 has already put the slider on 50, and setting the value it holds emits no
    // signal. The detour over 51 makes the second move a real change, so the offset becomes 0.5 -
    // 0.504 = -0.004, or -0.4 hundredths, which is stored as 0.
    Move("OptimizerContrastSlider", 51);
    Move("OptimizerContrastSlider", 50); // offset -0.004
    EXPECT_NEAR(m_Dock->getOptimizerOffset(FakeDock::eOptimizerGamma), 0.23f, 1e-6);
    // The save records before it asks for anything (without a picture it stops there).
    m_Window->saveResultImage(QString(), false);
    {
        const QSettings file(path, QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("Gamma/amount")).toInt(), 1);
        EXPECT_EQ(file.value(QStringLiteral("Gamma/0/trend")).toInt(), 23);
        EXPECT_EQ(file.value(QStringLiteral("Sharpen/0/trend")).toInt(), -23);
        EXPECT_EQ(file.value(QStringLiteral("Contrast/0/trend")).toInt(), 0) << "truncated toward zero";
        EXPECT_NEAR(double(file.value(QStringLiteral("Gamma/0/timestamp")).toUInt()), double(Helper::GetUtcTimeStamp()),
                    5.0);
        EXPECT_FALSE(file.contains(QStringLiteral("DeNoise/amount"))) << "off: no entry";
    }
    // "Alle aktivieren" switches the hidden colour optimizer on too: it is recorded.
    Click("m_pOptimizeAllActiveButton");
    // Switching all optimizers on starts them at what was just learned. The file holds a single
    // gamma entry of 23, so its mean is 0.23, the same as the offset set by hand before.
    EXPECT_NEAR(m_Dock->getOptimizerOffset(FakeDock::eOptimizerGamma), 0.23f, 1e-6) << "the learned trend";
    // Records a second time. Optimizers that were on at the first save now have two entries, while
    // the colour optimizer gets its first one, with offset 0.
    m_Dock->SaveOptimizerTrends();
    {
        const QSettings file(path, QSettings::IniFormat);
        EXPECT_EQ(file.value(QStringLiteral("Gamma/amount")).toInt(), 2);
        EXPECT_EQ(file.value(QStringLiteral("Color/amount")).toInt(), 1);
        EXPECT_EQ(file.value(QStringLiteral("Color/0/trend")).toInt(), 0);
        EXPECT_EQ(file.value(QStringLiteral("Contrast/1/trend")).toInt(), 0);
        // Mended: the learned trend 23 x 0.01 lies just below 0.23 in single precision;
        // recorded again unchanged it stays 23 instead of sinking to 22.
        EXPECT_EQ(file.value(QStringLiteral("Gamma/1/trend")).toInt(), 23);
        EXPECT_EQ(file.value(QStringLiteral("Sharpen/1/trend")).toInt(), -23);
    }

    // A new run of the program (the same HOME), with the optimizers on from the start.
    m_Window.reset();
    // The option is written while no main window exists, so the new window finds it when it
    // starts. The trend file stays untouched and is the only thing that carries the offsets over.
    QSettings(Helper::UserFilePath(QStringLiteral("options.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("automatics/m_pResetPPOptimizerCheckBox"), true);
    m_Window = std::make_unique<HDRMainWindow>(false, QString(), QStringLiteral("Linux"));
    // The old dock went away with the old window, and the fixture's helpers work on m_Dock. It has
    // to be looked up again before a control is used.
    m_Dock = m_Window->findChild<HDRPostProcessingDockWidget *>(QStringLiteral("m_pPostProcessingDockWidget"));
    ASSERT_NE(m_Dock, nullptr);
    EXPECT_NEAR(m_Dock->getOptimizerOffset(FakeDock::eOptimizerGamma), 0.23f, 1e-5);
    EXPECT_NEAR(m_Dock->getOptimizerOffset(FakeDock::eOptimizerSharpen), -0.23f, 1e-5);
    EXPECT_TRUE(Enabled("m_pOptimizeResetButton")) << "learned trends can be deleted";
    for (auto o : {FakeDock::eOptimizerDeNoise, FakeDock::eOptimizerGamma, FakeDock::eOptimizerContrast,
                   FakeDock::eOptimizerColor, FakeDock::eOptimizerSharpen})
        EXPECT_TRUE(m_Dock->isOptimizerOn(o)) << o;
    EXPECT_TRUE(Checked("m_pOptimizeAllActiveButton"));
    // The new dock knows the offset 0.23 but has no estimate yet. Once the estimate arrives, the
    // slider goes to 0.5 + 0.23, which is 73.
    m_Dock->SetGammaOptimizerEstimate(0.5f);
    EXPECT_EQ(Slider("OptimizerGammaSlider")->GetValue(), 73);

    // Deleting the trends asks first; "Nein" keeps everything.
    m_Options = dynamic_cast<COptionsModel *>(g_OptionSwitches);
    // With autoSafeBox on, deleting asks for confirmation; with it off, as further down, the same
    // click deletes at once.
    m_Options->Values().autoSafeBox = true;
    QString question;
    {
        // The answer has to be arranged before the click, because the click does not return while
        // the message box is open. The text is copied into a variable outside the block, since the
        // box is gone by the time it is compared.
        auto answer = qm_test::WhenModalShows([&](QWidget *box) {
            question = static_cast<QMessageBox *>(box)->text();
            static_cast<QDialog *>(box)->reject();
        });
        Click("m_pOptimizeResetButton");
    }
    EXPECT_EQ(question, HDRPostProcessingDockWidget::tr("Sollen alle Trends gelöscht werden?"));
    EXPECT_TRUE(QFile::exists(path));
    m_Options->Values().autoSafeBox = false;
    // Deleting removes the whole file and also resets the offsets in use. The gamma slider
    // therefore falls back from 73 to its estimate of 50, and with nothing left to delete the
    // button turns itself off.
    Click("m_pOptimizeResetButton");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(m_Dock->getOptimizerOffset(FakeDock::eOptimizerGamma), 0.0f);
    EXPECT_EQ(Slider("OptimizerGammaSlider")->GetValue(), 50) << "back on its estimate";
    EXPECT_FALSE(Enabled("m_pOptimizeResetButton"));
}

// Covers how estimate, offset and slider depend on each other: a move by the user sets the offset,
// a new estimate keeps the offset and moves the slider, and the groove shows the stretch between
// the two.
TEST_F(PostProcessingDockAreasTest, EstimatesMoveTheSliderAndDrawTheBandToIt)
{
    // The first argument is the estimate, the second the slider's position. The band between them
    // is set off from the dark groove by hard edges, made of two stops 0.001 apart. If both values
    // are equal, a single light stop marks the spot.
    EXPECT_EQ(HDRPostProcessingDockWidget::MakeOptimizerGrooveGradient(0.5f, 0.6f),
              QStringLiteral("stop:0 #5f5f5f, stop:0.499000 #5f5f5f, stop:0.500000 #bfbfbf, stop:0.600000 #bfbfbf, "
                             "stop:0.601000 #5f5f5f, stop:1 #5f5f5f"));
    EXPECT_EQ(HDRPostProcessingDockWidget::MakeOptimizerGrooveGradient(0.5f, 0.5f),
              QStringLiteral("stop:0 #5f5f5f, stop:0.499000 #5f5f5f, stop:0.500000 #bfbfbf, stop:0.501000 #5f5f5f, "
                             "stop:1 #5f5f5f"));

    Click("OptimizerDeNoiseButton");
    HDRSlider *slider = Slider("OptimizerDeNoiseSlider");
    EXPECT_TRUE(Shown("OptimizerDeNoiseSlider"));
    m_Dock->SetDenoiseOptimizerEstimate(0.98f);
    Move("OptimizerDeNoiseSlider", 100);
    EXPECT_NEAR(m_Dock->getOptimizerOffset(FakeDock::eOptimizerDeNoise), 0.02f, 1e-6);
    // The estimate comes in again with the offset of 0.02 in place: 0.98 + 0.02 puts the slider on
    // 100, while its reset value becomes 98. In the groove the band ends at 0.99 and not at 1,
    // which leaves room for the closing edge at 0.991.
    m_Dock->SetDenoiseOptimizerEstimate(0.98f);
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(slider->GetDefaultValue(), 98) << "a reset goes back to the estimate";
    EXPECT_TRUE(slider->InnerSlider()->styleSheet().contains(
        QStringLiteral("stop:0.979000 #5f5f5f, stop:0.980000 #bfbfbf, stop:0.990000 #bfbfbf, stop:0.991000 #5f5f5f")));

    // Left of the estimate: a negative offset and a mid-grey band up to the mark.
    Move("OptimizerDeNoiseSlider", 30);
    EXPECT_NEAR(m_Dock->getOptimizerOffset(FakeDock::eOptimizerDeNoise), -0.68f, 1e-6);
    // The offset of -0.68 stays in force while the estimate drops to 0.6. The sum is -0.08, below
    // the slider's range, so the slider stops at 0. The band starts at 0.01 for the same reason
    // that it ended at 0.99 on the other side.
    m_Dock->SetDenoiseOptimizerEstimate(0.6f);
    EXPECT_EQ(slider->GetValue(), 0) << "clamped at the minimum";
    EXPECT_TRUE(slider->InnerSlider()->styleSheet().contains(
        QStringLiteral("stop:0.009000 #5f5f5f, stop:0.010000 #9f9f9f, stop:0.600000 #9f9f9f, stop:0.601000 #5f5f5f")));
    EXPECT_TRUE(Enabled("m_pOptimizeResetButton"));
}

// Follows the switches through their states: none on, one on, all off again, and the colour
// optimizer alone. Only the last state separates "some optimizer is active" from "the shared
// controls are shown".
TEST_F(PostProcessingDockAreasTest, OptimizerSwitchesShowTheirControls)
{
    const char *const shared[] = {"m_pOptimizeOpacitySlider", "m_pOptimizeProtectComboBox"};
    // Each control clears one of the two flags: a shown one rules out "none", a hidden one rules
    // out "all". If both flags end up false the controls disagree, and the check in the lambda
    // fails.
    const auto sharedShown = [&] {
        bool all = true, none = true;
        for (const char *name : shared)
            (Shown(name) ? none : all) = false;
        EXPECT_TRUE(all || none);
        return all;
    };
    EXPECT_FALSE(sharedShown());
    EXPECT_FALSE(Shown("OptimizerColorButton"));
    EXPECT_TRUE(Checked("m_pOptimizeAllInActiveButton"));
    EXPECT_FALSE(Enabled("m_pOptimizeResetButton"));

    // The count is never cleared in this test, so it adds up: 1 after the switch, and 3 after the
    // opacity slider and the type combo have changed as well.
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    Click("OptimizerSharpenButton");
    EXPECT_TRUE(sharedShown());
    EXPECT_TRUE(Checked("m_pOptimizeAllActiveButton"));
    EXPECT_FALSE(Checked("m_pOptimizeAllInActiveButton"));
    EXPECT_EQ(recalculations.count(), 1);
    EXPECT_EQ(m_Presets.stops, 0) << "the optimizer slots do not pause the previews";
    EXPECT_TRUE(m_Dock->isOtherOptimizerActive());
    EXPECT_FALSE(m_Dock->isDenoiseOptimizerActive());

    Move("m_pOptimizeOpacitySlider", 80);
    EXPECT_NEAR(m_Dock->getOptimizerOpacity(), 0.8f, 1e-6);
    EXPECT_TRUE(Enabled("m_pOptimizeResetButton"));
    ChooseRow("m_pOptimizeTypComboBox", 9);
    EXPECT_EQ(m_Dock->getOptimizerType(), 9);
    EXPECT_EQ(recalculations.count(), 3);

    // The colour optimizer alone keeps the shared controls hidden.
    Click("m_pOptimizeAllInActiveButton");
    EXPECT_FALSE(sharedShown());
    EXPECT_TRUE(Checked("m_pOptimizeAllInActiveButton"));
    // The state with everything off is kept here and put back at the end. In between the colour
    // button is checked by setChecked, which emits no clicked signal, so the two update methods
    // are called directly to bring the controls into line.
    m_Dock->SaveOptimizerState();
    Find<QAbstractButton>("OptimizerColorButton")->setChecked(true);
    m_Dock->updateOptimizerSliders();
    m_Dock->updateOptimizeAllButtons();
    EXPECT_FALSE(sharedShown());
    EXPECT_TRUE(m_Dock->isOtherOptimizerActive());
    EXPECT_TRUE(Checked("m_pOptimizeAllActiveButton"));
    m_Dock->restoreOptimizerState();
    EXPECT_FALSE(m_Dock->isOtherOptimizerActive());
}

// The optimizers run with the dock's switches, offsets, opacity and type, and report
// their estimates back to the sliders.
TEST_F(PostProcessingDockAreasTest, OptimizersWorkWithTheDocksSettings)
{
    const std::vector<uint16_t> plain = Run();
    Click("OptimizerGammaButton");
    Click("OptimizerContrastButton");
    const std::vector<uint16_t> optimized = Run();
    EXPECT_NE(optimized, plain);
    // The run reported its estimate, which the slider's reset now stands for.
    HDRSlider *gamma = Slider("OptimizerGammaSlider");
    // Read from the slider, so it is rounded to a whole slider step. The dock counts the offset
    // from the exact estimate, and for that reason the comparison below allows a little more than
    // one step of 0.01.
    const float estimate = gamma->GetDefaultValueRel();

    // Moves 30 steps towards the side with more room. From above 50 it goes down and otherwise up,
    // so the target stays between 21 and 80 and is not cut off at an end of the slider, which
    // would shrink the offset.
    Move("OptimizerGammaSlider", gamma->GetValue() > 50 ? gamma->GetValue() - 30 : gamma->GetValue() + 30);
    EXPECT_NEAR(m_Dock->getOptimizerOffset(FakeDock::eOptimizerGamma), gamma->GetRelativeValue() - estimate, 0.011);
    Move("m_pOptimizeOpacitySlider", 60);
    ChooseRow("m_pOptimizeTypComboBox", 5);
    FakeDock expected;
    FakeHost host;
    host.dockAccess = &expected;
    expected.optimizersOn = {FakeDock::eOptimizerGamma, FakeDock::eOptimizerContrast};
    // The offset is taken from the dock, because the exact estimate behind it is not known here.
    // The contrast slider was not moved, so no offset is entered for it.
    expected.optimizerOffsets[FakeDock::eOptimizerGamma] = m_Dock->getOptimizerOffset(FakeDock::eOptimizerGamma);
    expected.optimizerOpacity = 0.6f;
    expected.optimizerType = 5;
    const std::vector<uint16_t> shifted = Run();
    // First the moved controls must have an effect at all, then the real dock and the hand-filled
    // one must give the same picture. Without the first check, two runs that both ignored the
    // settings would pass.
    EXPECT_NE(shifted, optimized);
    EXPECT_EQ(shifted, Run(&host));
}

// ---- Film grain

TEST_F(PostProcessingDockAreasTest, GrainControlsReachTheGrainPasses)
{
    // The fake starts with the values that the untouched controls stand for: two passes, variation
    // 0.5, ISO 100 and 200 on a scale up to 6400, and size 10 of 100. The cases change only what
    // they name, so a wrong default shows in the first one.
    FakeDock expected;
    expected.grainPasses = 2;
    expected.grainRandom[FakeDock::eGrainAnalog] = 0.5f;
    expected.grainRandom[FakeDock::eGrainFractal] = 0.5f;
    expected.grainISO[FakeDock::eGrainAnalog] = Relative(100, 0, 6400);
    expected.grainISO[FakeDock::eGrainFractal] = Relative(200, 0, 6400);
    expected.analogSize = Relative(10, 0, 100);
    expected.fractalIterations = 0.5f;
    // "change" works the real controls and "meaning" enters the same settings in the fake. Both
    // sides carry over from case to case, so the order counts: the new pattern, for example, is
    // derived from a variation value that is still 0.5.
    const struct {
        const char *name;
        std::function<void()> change;
        std::function<void()> meaning;
        std::vector<std::string> kernels;
    } cases[] = {
        {"analog grain",
         [&] { Click("m_pGrainAnalogButton"); },
         [&] { expected.grainOn = {FakeDock::eGrainAnalog}; },
         {"MP_calcPixelAnalogGrain"}},
        {"form 4, highlights, ISO 400, size 30",
         [&] {
             Click("m_pGrainAnalogFormButton4"), Click("m_pGrainAnalogMaskButton2");
             Move("m_pGrainAnalogISOSlider", 400), Move("m_pGrainAnalogSizeSlider", 30);
         },
         [&] {
             // The button numbers are not the values handed on: form button 4 stands for form 9,
             // and mask button 2 for mask 1.
             expected.analogForm = 9, expected.analogMask = 1;
             expected.grainISO[FakeDock::eGrainAnalog] = Relative(400, 0, 6400);
             expected.analogSize = Relative(30, 0, 100);
         },
         {"MP_calcPixelAnalogGrain"}},
        {"new pattern",
         [&] { Click("m_pGrainAnalogRandomButton"); },
         [&] {
             // The next value is derived from the current one. With 0.5, s is 8192 + 11111 =
             // 19303, and the seed is about 19303 x 65537, or 1.27 billion. With 1, the largest
             // value, s is 27495 and the seed about 1.8 billion, which still fits into int32_t.
             // The arithmetic has to stay in float, since its rounding decides the seed.
             const float s = 0.5f * 16384.0f + 11111.0f;
             MP_SetRandomSeed(int32_t(s * 65536.0f + s));
             // The generator was seeded just before, so earlier draws elsewhere do not matter. The
             // low 15 bits divided by 32767 give a value from 0 to 1, both ends included.
             expected.grainRandom[FakeDock::eGrainAnalog] = float(MP_Random() & 0x7FFF) / 32767.0f;
         },
         {"MP_calcPixelAnalogGrain"}},
        {"fine quality in HSL",
         [&] { ChooseRow("m_pGrainQualityComboBox", 2), Click("m_pGrainSpaceButton3"); },
         [&] { expected.grainPasses = 3, expected.grainSpace = 2; },
         {"MP_calcPixelAnalogHSLGrain"}},
        {"fractal grain at ISO 800, quality 70",
         [&] {
             Click("m_pGrainFraktalButton"), Move("m_pGrainFraktalISOSlider", 800);
             Move("m_pGrainFraktalIterationSlider", 70);
         },
         [&] {
             // Inserted next to the analog grain, not instead of it, so both kernels have to run
             // and both are compared. The colour space and the three passes of the previous case
             // still apply.
             expected.grainOn.insert(FakeDock::eGrainFractal);
             expected.grainISO[FakeDock::eGrainFractal] = Relative(800, 0, 6400);
             expected.fractalIterations = Relative(70, 0, 100);
         },
         {"MP_calcPixelAnalogHSLGrain", "MP_calcPixelFractalHSLGrain"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        c.meaning();
        ExpectSameRuns(expected, c.kernels);
    }
    KernelRecorder recorder;
    Run();
    EXPECT_EQ(recorder.named("MP_calcPixelFractalHSLGrain").size(), 3u) << "one run per pass";
}

// Buttons that differ only in what they do show different pictures: the eight colour
// tonings and the six grain forms (which share one tooltip), as the dock draws them.
TEST_F(PostProcessingDockAreasTest, ToningsAndGrainFormsShowPicturesOfTheirOwn)
{
    Click("m_pGrainAnalogButton"); // the forms show while natural grain is on
    // Lets the pending show and layout events run, so that the buttons are visible and have their
    // final size before they are drawn.
    QApplication::processEvents();
    const struct {
        const char *name;
        int count;
    } groups[] = {{"ColorTonesTyp%1", 8}, {"m_pGrainAnalogFormButton%1", 6}};
    for (const auto &group : groups) {
        std::vector<QImage> pictures;
        for (int k = 1; k <= group.count; ++k) {
            const QString name = QString::fromLatin1(group.name).arg(k);
            SCOPED_TRACE(name.toStdString());
            auto *button = Find<QAbstractButton>(name.toLatin1().constData());
            ASSERT_TRUE(button->isVisible());
            EXPECT_FALSE(button->icon().isNull());
            // Draws the button as the user sees it, not just its icon. Each picture is compared
            // with all earlier ones of its group, which makes 28 pairs for the tonings and 15 for
            // the grain forms.
            const QImage picture = button->grab().toImage();
            for (size_t other = 0; other < pictures.size(); ++other)
                EXPECT_NE(picture, pictures[other]) << "same picture as button " << other + 1;
            pictures.push_back(picture);
        }
    }
}

// Covers what the grain controls do to each other: which are enabled or shown, when a click counts
// as a change, what the two resets restore, and how the variation values repeat. Each step builds
// on the state left by the one before.
TEST_F(PostProcessingDockAreasTest, GrainButtonGroupsAndResets)
{
    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    // Returns the number of recalculations since the last call and starts again at 0. A bare call,
    // without using the result, drops the signals of preparing steps.
    const auto calculated = [&] {
        const int n = int(recalculations.count());
        recalculations.clear();
        return n;
    };
    // Both kinds off: quality and colour space wait, keeping their values.
    EXPECT_FALSE(Enabled("m_pGrainQualityComboBox"));
    EXPECT_FALSE(Enabled("m_pGrainSpaceButton2"));
    EXPECT_FALSE(Shown("m_pGrainAnalogISOSlider"));
    EXPECT_EQ(m_Dock->getGrainPasses(), 2);
    Click("m_pGrainAnalogButton");
    EXPECT_TRUE(Enabled("m_pGrainSpaceButton2"));
    EXPECT_TRUE(Shown("m_pGrainAnalogISOSlider"));
    EXPECT_EQ(calculated(), 1);
    EXPECT_EQ(m_Presets.stops, 0) << "the grain slots do not pause the previews";

    Click("m_pGrainSpaceButton1");
    EXPECT_TRUE(Checked("m_pGrainSpaceButton1"));
    EXPECT_EQ(calculated(), 0) << "the chosen space again";
    Click("m_pGrainSpaceButton2");
    EXPECT_FALSE(Checked("m_pGrainSpaceButton1") || Checked("m_pGrainSpaceButton3"));
    EXPECT_EQ(m_Dock->getGrainSpace(), 1);
    EXPECT_EQ(calculated(), 1);

    // The analog reset: enabled while the grain is on, even at the defaults.
    EXPECT_TRUE(Enabled("m_pGrainAnalogResetButton"));
    Click("m_pGrainAnalogMaskButton3");
    // Switches the grain off again. The reset button is enabled while the grain is on or a value
    // such as the ISO differs from its default, so the changed mask alone leaves it disabled, and
    // the move to ISO 300 enables it.
    Click("m_pGrainAnalogButton");
    EXPECT_FALSE(Enabled("m_pGrainAnalogResetButton")) << "mask and protection do not count";
    EXPECT_TRUE(Checked("m_pGrainAnalogMaskButton3"));
    EXPECT_FALSE(Shown("m_pGrainAnalogMaskButton3"));
    Move("m_pGrainAnalogISOSlider", 300);
    EXPECT_TRUE(Enabled("m_pGrainAnalogResetButton"));
    calculated();
    // The reset restores the mask too, although the mask does not enable the button. With the
    // grain off the picture cannot change, so no recalculation is asked for.
    Click("m_pGrainAnalogResetButton");
    EXPECT_EQ(calculated(), 0) << "a reset of grain that was off";
    EXPECT_EQ(Slider("m_pGrainAnalogISOSlider")->GetValue(), 100);
    EXPECT_TRUE(Checked("m_pGrainAnalogMaskButton1"));
    EXPECT_FALSE(Enabled("m_pGrainAnalogResetButton"));
    Click("m_pGrainFraktalButton");
    Click("m_pGrainFraktalRandomButton");
    // The first value after 0.5 for the fractal kind. It is kept for comparison with the analog
    // kind, whose value is also back at 0.5 after its reset.
    const float drawn = m_Dock->getGrainRandomValue(FakeDock::eGrainFractal);
    calculated();
    Click("m_pGrainFraktalResetButton");
    EXPECT_EQ(calculated(), 1) << "a reset of grain that was on";
    EXPECT_EQ(m_Dock->getGrainRandomValue(FakeDock::eGrainFractal), 0.5f);

    // The variation values follow one fixed sequence from 0.5 on.
    Click("m_pGrainAnalogButton");
    std::vector<float> values;
    for (int i = 0; i < 3; ++i) {
        Click("m_pGrainAnalogRandomButton");
        values.push_back(m_Dock->getGrainRandomValue(FakeDock::eGrainAnalog));
    }
    EXPECT_EQ(values[0], drawn) << "both kinds draw the same way";
    // The reset puts the variation back to 0.5 and switches the grain off, hence the click that
    // follows. From the same start the same three values must come again, so that a pattern can be
    // repeated.
    m_Dock->resetGrainAnalog();
    Click("m_pGrainAnalogButton");
    for (int i = 0; i < 3; ++i) {
        Click("m_pGrainAnalogRandomButton");
        EXPECT_EQ(m_Dock->getGrainRandomValue(FakeDock::eGrainAnalog), values[size_t(i)]);
        EXPECT_GE(values[size_t(i)], 0.0f);
        EXPECT_LE(values[size_t(i)], 1.0f);
    }
    EXPECT_EQ(Find<QWidget>("m_pGrainFraktalRandomButton")->toolTip(),
              Find<QWidget>("m_pGrainAnalogRandomButton")->toolTip());
}

// ---- Colour tones

TEST_F(PostProcessingDockAreasTest, ColourTonesPresetsResetAndColours)
{
    const char *const hidden[] = {"ColorTonesSlider1", "ColorTonesSlider2", "ColorTonesSlider3",
                                  "m_pColorTonesProtectComboBox"};
    for (const char *name : hidden)
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_FALSE(Enabled("m_pColorTonesResetButton"));
    EXPECT_EQ(m_Dock->getColorTonesType(), 0);

    const struct {
        int preset;
        int opacity, saturation, hue;
    } presets[] = {{1, 50, 50, 24},  {2, 75, 75, 222}, {3, 50, 35, 90}, {4, 50, 60, 180},
                   {5, 40, 60, 144}, {6, 60, 25, 270}, {7, 50, 40, 57}, {8, 50, 35, 10}};
    for (const auto &p : presets) {
        SCOPED_TRACE(p.preset);
        // A fresh recorder for each preset, so the single stop counted below belongs to this click
        // alone.
        m_Presets = RecordingPresets();
        Click(QStringLiteral("ColorTonesTyp%1").arg(p.preset).toLatin1().constData());
        EXPECT_EQ(m_Dock->getColorTonesType(), p.preset);
        EXPECT_EQ(Slider("ColorTonesSlider1")->GetValue(), p.opacity);
        EXPECT_EQ(Slider("ColorTonesSlider2")->GetValue(), p.saturation);
        EXPECT_EQ(Slider("ColorTonesSlider3")->GetValue(), p.hue);
        // The preset's values are the sliders' reset values.
        for (const char *name : {"ColorTonesSlider1", "ColorTonesSlider2", "ColorTonesSlider3"})
            EXPECT_EQ(Slider(name)->GetDefaultValue(), Slider(name)->GetValue()) << name;
        EXPECT_EQ(m_Presets.stops, 1) << "paused";
        for (const char *name : hidden)
            EXPECT_TRUE(Shown(name)) << name;
    }
    // The button is already on from the last round. A second click must not switch it off, because
    // the reset is the way back to no toning.
    Click("ColorTonesTyp8");
    EXPECT_TRUE(Checked("ColorTonesTyp8")) << "the chosen preset stays on";
    ChooseRow("m_pColorTonesProtectComboBox", 3);
    Click("m_pColorTonesResetButton");
    EXPECT_EQ(m_Dock->getColorTonesType(), 0);
    EXPECT_EQ(m_Dock->getColorTonesProtectCode(), 0);
    // The preset had made its own values the reset values of the sliders. The reset has to clear
    // these as well, or a slider would go back to the values of a preset that is no longer chosen.
    for (const char *name : {"ColorTonesSlider1", "ColorTonesSlider2", "ColorTonesSlider3"}) {
        EXPECT_EQ(Slider(name)->GetValue(), 0) << name;
        EXPECT_EQ(Slider(name)->GetDefaultValue(), 0) << name;
    }
    for (const char *name : hidden)
        EXPECT_FALSE(Shown(name)) << name;

    // The toning colour and its opposite by the hue slider.
    const struct {
        int hue;
        float colour[3];
        float opposite[3];
    } colours[] = {{0, {1, 0.1f, 0.1f}, {0.1f, 1, 1}},
                   {90, {0.55f, 1, 0.1f}, {0.55f, 0.1f, 1}},
                   {180, {0.1f, 1, 1}, {1, 0.1f, 0.1f}},
                   {360, {1, 0.1f, 0.1f}, {0.1f, 1, 1}}};
    for (const auto &c : colours) {
        SCOPED_TRACE(c.hue);
        Slider("ColorTonesSlider3")->SetValueQuiet(c.hue);
        float out[6];
        m_Dock->getColorTonesColors(&out[0], &out[1], &out[2], &out[3], &out[4], &out[5]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(out[i], c.colour[i], 1e-6);
            EXPECT_NEAR(out[3 + i], c.opposite[i], 1e-6);
        }
        // Callers may leave out any component by passing null. The start value of -1 lies outside
        // the range of colours, so an output that was not written would be noticed.
        float onlyOpposite = -1.0f;
        m_Dock->getColorTonesColors(nullptr, nullptr, nullptr, &onlyOpposite, nullptr, nullptr);
        EXPECT_EQ(onlyOpposite, out[3]);
    }
    // Black has no largest component to scale by, so it must come out as 0 and not as the result
    // of a division by zero. The third output is passed as null, and its array element keeps the
    // -1.
    float black[3] = {-1, -1, -1};
    HDRPostProcessingDockWidget::normalizeToneColor(0, 0, 0, 0.5f, &black[0], &black[1], nullptr);
    EXPECT_EQ(black[0], 0.0f);
    EXPECT_EQ(black[1], 0.0f);
    EXPECT_EQ(black[2], -1.0f);

    // The saturation groove runs from a pale to a saturated toning colour.
    Slider("ColorTonesSlider3")->SetValueQuiet(180);
    m_Dock->updateColorTonesGradient();
    float r = 0, g = 0, b = 0;
    // The strongest end of the groove is the toning colour for 180 degrees at full saturation. The
    // components are cut to whole numbers, not rounded, when they become hex digits, and the
    // expected text has to do the same.
    HDRPostProcessingDockWidget::normalizeToneColor(0.1f, 1.0f, 1.0f, 1.0f, &r, &g, &b);
    EXPECT_TRUE(Slider("ColorTonesSlider2")
                    ->InnerSlider()
                    ->styleSheet()
                    .contains(QStringLiteral(", stop:1.0 #") +
                              QString::asprintf("%02x%02x%02x", int(r * 255.0f), int(g * 255.0f), int(b * 255.0f))));
}

// Compares finished pictures instead of kernel rows. The dock and the fake are changed in step,
// and the changes add up from one case to the next.
TEST_F(PostProcessingDockAreasTest, ColourTonesToneTheResult)
{
    const std::vector<uint16_t> plain = Run();
    // Whatever the sliders and the protection hold, no preset tones nothing.
    Slider("ColorTonesSlider1")->SetValueQuiet(80);
    EXPECT_EQ(Run(), plain);

    FakeDock expected;
    FakeHost host;
    host.dockAccess = &expected;
    const struct {
        const char *name;
        std::function<void()> change;
        std::function<void()> meaning;
    } cases[] = {
        {"preset 3", [&] { Click("ColorTonesTyp3"); },
         [&] {
             expected.toneType = 3, expected.toneOpacity = 0.5f, expected.toneSaturation = 0.35f,
             expected.toneHue = Relative(90, 0, 360);
         }},
        {"preset 6, two colours", [&] { Click("ColorTonesTyp6"); },
         [&] {
             expected.toneType = 6, expected.toneOpacity = 0.6f, expected.toneSaturation = 0.25f,
             expected.toneHue = Relative(270, 0, 360);
         }},
        {"hue 200", [&] { Move("ColorTonesSlider3", 200); }, [&] { expected.toneHue = Relative(200, 0, 360); }},
        {"opacity 100", [&] { Move("ColorTonesSlider1", 100); }, [&] { expected.toneOpacity = 1.0f; }},
    };
    std::vector<uint16_t> previous = plain;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        c.meaning();
        const std::vector<uint16_t> result = Run();
        // The result must also differ from the previous case. Otherwise a control that neither
        // side passes on would go unnoticed, because both pictures would still be equal.
        EXPECT_NE(result, previous);
        EXPECT_EQ(result, Run(&host));
        previous = result;
    }
}

// Each one-colour toning tells in its tooltip the part of the tonal range it tints, and
// that is where its colour lands on a grey ramp from black (left) to white (right).
TEST_F(PostProcessingDockAreasTest, OneColourTooltipsNameWhereTheTintLands)
{
    // The test looks for English words in the tooltips, so the English texts have to be installed
    // first. The translator is a local object and is removed again at the end, before it goes out
    // of scope.
    QTranslator english;
    ASSERT_TRUE(english.load(TestProgramDir() + QStringLiteral("/translations/translation_en_GB.qm")));
    QCoreApplication::installTranslator(&english);
    // Column x gets the grey x * 65535 / (W - 1) in each row, so the first column is black and the
    // last one white. All rows are alike, and the first row of the result is enough for the
    // measurement.
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            std::fill_n(&m_Image[(size_t(y) * W + x) * 3], 3, uint16_t(x * 65535 / (W - 1)));
    // How far each column of the toned ramp is from grey.
    const auto spreads = [&] {
        const std::vector<uint16_t> toned = Run();
        std::vector<double> spread(W);
        for (int x = 0; x < W; ++x) {
            const uint16_t *pixel = &toned[size_t(x) * 3];
            // The distance between the largest and the smallest channel is 0 for grey and grows
            // with the tint, whatever its hue.
            spread[x] = std::max({pixel[0], pixel[1], pixel[2]}) - std::min({pixel[0], pixel[1], pixel[2]});
        }
        return spread;
    };
    for (int preset = 1; preset <= 4; ++preset) {
        SCOPED_TRACE(preset);
        Click(QStringLiteral("ColorTonesTyp%1").arg(preset).toLatin1().constData());
        const std::vector<double> toned = spreads();
        // The same colour and strength over the whole range (the first toning), to tell the
        // toning's weight at each tone from what a colour can show there at all.
        int values[3];
        // The values are saved before the next click, because choosing the first toning sets the
        // sliders to its own values. They are put back afterwards, so that only the type differs
        // between the two measurements.
        for (int k = 0; k < 3; ++k)
            values[k] = Slider(QStringLiteral("ColorTonesSlider%1").arg(k + 1).toLatin1().constData())->GetValue();
        Click("ColorTonesTyp1");
        for (int k = 0; k < 3; ++k)
            Slider(QStringLiteral("ColorTonesSlider%1").arg(k + 1).toLatin1().constData())->SetValueQuiet(values[k]);
        const std::vector<double> whole = spreads();
        double weight[3] = {0, 0, 0}; // shadows, midtones, lights, from the columns between black and white
        // Six columns lie between black and white in a ramp of 8: 1 and 2 count as shadows, 3 and
        // 4 as midtones, 5 and 6 as lights. The index stays within the three weights only while W
        // is at most 8. A column that cannot show the colour at all adds 0 instead of dividing by
        // 0.
        for (int x = 1; x < W - 1; ++x)
            weight[(x - 1) / 2] += whole[x] > 0 ? toned[x] / whole[x] : 0.0;
        const double most = std::max({weight[0], weight[1], weight[2]});
        const double least = std::min({weight[0], weight[1], weight[2]});
        // If the weakest part gets more than 80 percent of the strongest, the tint counts as even.
        // For preset 1 both measurements use the same settings, so each ratio is 1 and the answer
        // is "whole picture". Otherwise the strongest part names the place.
        const QString where = least > 0.8 * most  ? QStringLiteral("whole picture")
                              : most == weight[0] ? QStringLiteral("shadows")
                              : most == weight[1] ? QStringLiteral("midtones")
                                                  : QStringLiteral("lights");
        const QString toolTip = QCoreApplication::translate(
            "HDRPostProcessingDockWidget", QStringLiteral("Tooltip Colortones %1").arg(preset).toLatin1().constData());
        EXPECT_TRUE(toolTip.contains(where)) << toolTip.toStdString() << " / tinted: " << where.toStdString();
    }
    QCoreApplication::removeTranslator(&english);
}

// ---- Virtual detail

TEST_F(PostProcessingDockAreasTest, VirtualDetailPresetsSetCategoriesAndSliders)
{
    // The order matters: the expected lists below name strength first, then grey and the six
    // colours in this sequence.
    const char *const sliders[8] = {"m_pVirtualDetailStrengthSlider", "m_pVirtualDetailGreySlider",
                                    "m_pVirtualDetailRedSlider",      "m_pVirtualDetailYellowSlider",
                                    "m_pVirtualDetailGreenSlider",    "m_pVirtualDetailCyanSlider",
                                    "m_pVirtualDetailBlueSlider",     "m_pVirtualDetailPurpleSlider"};
    auto *combo = Find<QComboBox>("m_pVirtualDetailComboBox");
    ASSERT_EQ(combo->count(), 30);
    const auto values = [&] {
        std::vector<int> v;
        for (const char *name : sliders)
            v.push_back(Slider(name)->GetValue());
        return v;
    };
    EXPECT_EQ(values(), std::vector<int>({100, 50, 50, 50, 50, 50, 50, 50}));
    EXPECT_FALSE(m_Dock->isVirtualDetailActive());
    EXPECT_FALSE(Shown("m_pVirtualDetailStrengthSlider"));
    EXPECT_FALSE(Enabled("m_pVirtualDetailResetButton"));

    QSignalSpy recalculations(m_Dock, &HDRPostProcessingDockWidget::updateCurrentPostProcessing);
    // The categories are a bit set in which button n stands for bit n - 1. The tropical
    // landscape's 0x22 has bits 1 and 5 set, which are buttons 2 and 6.
    const struct {
        const char *text;
        unsigned categories;
        std::vector<int> values;
    } cases[] = {
        {"VD Preset: Landschaft - Tropisch", 0x22, {90, 20, 40, 60, 60, 10, 10, 25}},
        {"VD Preset: Landschaft - Berge", 0x40, {120, 50, 50, 40, 35, 25, 25, 50}},
        {"VD Preset: Portrait - Wildtiere", 0x08, {100, 50, 65, 50, 5, 10, 10, 15}},
        {"VD Preset: Dokumente - vergilbtes Papier", 0x80, {100, 65, 15, 90, 0, 10, 10, 15}},
        {"VD Preset: Architektur - vorwiegend Holz", 0x10, {100, 20, 60, 60, 10, 10, 10, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        recalculations.clear();
        // The row is found by its translated text, so the separators between the presets do not
        // matter. One choice sets the categories and all eight sliders, yet must ask for a single
        // recalculation and not one per slider.
        combo->setCurrentIndex(combo->findText(HDRPostProcessingDockWidget::tr(c.text)));
        EXPECT_EQ(m_Dock->getVirtualDetailCategories(), c.categories);
        EXPECT_EQ(values(), c.values);
        EXPECT_EQ(recalculations.count(), 1) << "one calculation per preset";
        EXPECT_TRUE(Shown("m_pVirtualDetailStrengthSlider"));
        EXPECT_TRUE(Enabled("m_pVirtualDetailResetButton"));
    }
    // "Benutzer" changes nothing but still recalculates; moving a slider goes back to it.
    recalculations.clear();
    combo->setCurrentIndex(0);
    EXPECT_EQ(values(), cases[4].values);
    EXPECT_EQ(recalculations.count(), 1);
    combo->setCurrentIndex(combo->findText(HDRPostProcessingDockWidget::tr(cases[0].text)));
    // A move by hand means the values no longer match the preset, so the combo goes back to row 0.
    // The categories chosen by the preset stay as they are.
    Move("m_pVirtualDetailCyanSlider", 70);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(m_Dock->getVirtualDetailCategories(), 0x22u);

    // Unchecking the last material hides the sliders, which keep their positions.
    Click("m_pVirtualDetailCat2Button");
    Click("m_pVirtualDetailCat6Button");
    EXPECT_FALSE(m_Dock->isVirtualDetailActive());
    EXPECT_FALSE(Shown("m_pVirtualDetailCyanSlider"));
    EXPECT_FALSE(Enabled("m_pVirtualDetailResetButton"));
    Click("m_pVirtualDetailCat6Button");
    EXPECT_EQ(Slider("m_pVirtualDetailCyanSlider")->GetValue(), 70);

    // A separator made current reads as preset 0: everything off.
    combo->setCurrentIndex(8);
    EXPECT_EQ(m_Dock->getVirtualDetailCategories(), 0u);
    EXPECT_EQ(values(), std::vector<int>(8, 0));

    // The reset emits nothing and calculates nothing; its button does both.
    combo->setCurrentIndex(2);
    recalculations.clear();
    m_Dock->resetVirtualDetail();
    EXPECT_EQ(recalculations.count(), 0);
    EXPECT_EQ(values(), std::vector<int>({100, 50, 50, 50, 50, 50, 50, 50}));
    EXPECT_EQ(combo->currentIndex(), 0);
    // The reset has put the combo back on row 0, so choosing row 2 is a real change again and
    // switches the categories on for the check of the button.
    combo->setCurrentIndex(2);
    recalculations.clear();
    Click("m_pVirtualDetailResetButton");
    EXPECT_EQ(recalculations.count(), 1);
    EXPECT_FALSE(m_Dock->isVirtualDetailActive());
}

// Follows one preset with a changed strength all the way to the kernel: first through the dock's
// getter, then as parameter rows compared with the fake, and last as the number and order of the
// runs.
TEST_F(PostProcessingDockAreasTest, VirtualDetailReachesTheMicroStructurePass)
{
    auto *combo = Find<QComboBox>("m_pVirtualDetailComboBox");
    combo->setCurrentIndex(combo->findText(HDRPostProcessingDockWidget::tr("VD Preset: Landschaft - Tropisch")));
    Move("m_pVirtualDetailStrengthSlider", 150);
    float strength = 0, grey = 0, purple = 0;
    // Outputs that are not wanted may be null. Asking for the first two and the last one checks
    // that the skipped ones do not shift the rest.
    m_Dock->getVirtualDetailValues(&strength, &grey, nullptr, nullptr, nullptr, nullptr, nullptr, &purple);
    EXPECT_FLOAT_EQ(strength, Relative(150, 0, 200));
    EXPECT_FLOAT_EQ(grey, 0.2f);
    EXPECT_FLOAT_EQ(purple, 0.25f);

    FakeDock expected;
    expected.virtualDetail = 0x22;
    expected.virtualDetailStrength = Relative(150, 0, 200);
    // The tropical preset's slider values divided by 100, in the order grey, red, yellow, green,
    // cyan, blue, purple. The strength is kept apart, because its slider runs to 200 and not to
    // 100.
    const float colours[7] = {0.2f, 0.4f, 0.6f, 0.6f, 0.1f, 0.1f, 0.25f};
    std::copy(std::begin(colours), std::end(colours), expected.virtualDetailColours);
    ExpectSameRuns(expected, {"MP_calcPixelAddMicroStructure"});
    KernelRecorder recorder;
    Run();
    const auto runs = recorder.named("MP_calcPixelAddMicroStructure");
    // One run for each category that is set, the lower bit first. The count is an ASSERT because
    // the next two lines index the list.
    ASSERT_EQ(runs.size(), 2u) << "landscape (bit 1) and flower (bit 5)";
    EXPECT_FLOAT_EQ(runs[0]->params->p[0][0], 7.0f / 55.0f);
    EXPECT_FLOAT_EQ(runs[1]->params->p[0][0], 35.0f / 55.0f);
}

} // namespace post_processing_dock_areas_test
