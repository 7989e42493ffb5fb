// The options file: a first start, a write and read of every value, hand-edited and
// damaged values, and what an apply hands to the engine.

#include "options_test_support.h"

#include "app/files/file_test_support.h"

#include <QSettings>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <functional>

namespace options_file_test {

// Every value of the model as one line per value, to compare two models at once.
QStringList Describe(const OptionValues &v)
{
    // The lines have a fixed order, so equal lists mean equal values, and a failed comparison
    // shows which line differs.
    QStringList lines;
    // QVariant turns numbers, switches and texts into one printable form, so a single helper
    // serves every type used below.
    auto add = [&lines](const char *name, const QVariant &value) {
        lines << QStringLiteral("%1=%2").arg(QLatin1String(name), value.toString());
    };
    // Entries of an array share one name and are told apart by their place in the list.
    for (int i = 0; i < OptionValues::kFolderCount; ++i)
        add("folder", v.folders[i]);
    add("gamma", v.gamma.value);
    add("gammaView", v.gammaView);
    add("openCL", v.openCL);
    add("compression", v.compression.value);
    add("multithreadCompression", v.multithreadCompression);
    add("undoSave", v.undoSave);
    add("undoAmountIndex", v.undoAmountIndex);
    add("undoSafetyMem", v.undoSafetyMem.value);
    add("previewSize", v.previewSize.value);
    add("previewMode", v.previewMode);
    add("toolTips", v.toolTips);
    add("progressBar", v.progressBar);
    add("saveFormat", v.saveFormat);
    add("useOriginalPath", v.useOriginalPath);
    for (int i = 0; i < OptionValues::kSlotCount; ++i) {
        add("editorPath", v.editorPaths[i]);
        add("editorName", v.editorNames[i]);
    }
    add("selectedSlot", v.selectedSlot);
    add("exportPrefix", v.exportPrefix);
    add("exportSuffix", v.exportSuffix);
    add("quality", v.quality.value);
    add("kernelShape", v.kernelShape.value);
    add("sampleRateIndex", v.sampleRateIndex);
    add("blurMode", v.blurMode);
    add("exposureCurve", v.exposureCurve.value);
    add("tm3d", v.tm3d.value);
    add("luminancePreset", v.luminancePreset);
    for (const OptionSlider &weight : v.luminance)
        add("luminance", weight.value);
    add("vrMaskMode", v.vrMaskMode);
    add("jpgQuality", v.jpgQuality.value);
    add("jpgProgressive", v.jpgProgressive);
    add("jpgOptimize", v.jpgOptimize);
    add("tifCompression", v.tifCompression);
    add("pngCompression", v.pngCompression);
    add("pngInterlace", v.pngInterlace);
    add("autoFirstImage", v.autoFirstImage);
    // The switches are copied into the list in a fixed order and share one name; when one differs,
    // count its position among the lines called automatic.
    for (bool flag : {v.resetPPOptimizer, v.resetGrainEngine, v.resetVirtualDetail, v.autoSafeBox, v.autoInfoBox,
                      v.autoUndoRAW, v.autoUndoHDRpaint, v.autoUndoStencil, v.autoUndoSelectivePaint,
                      v.autoUndoColorModule, v.autoRawDevOnImport, v.autoSaveImagePreviewMode,
                      v.autoSaveImageCropWindow, v.batchRecursive, v.batchAutoLoad, v.videoSettingsReset,
                      v.videoTimelineReduced})
        add("automatic", flag);
    return lines;
}

// Starts without an options file, so that both the defaults and the complete set of keys come from
// the program itself.
TEST_F(OptionsTest, FirstStartWritesEveryKeyWithItsDefault)
{
    auto model = MakeModel();
    model->InitializeFromFile();

    // The type of the expected value also chooses the comparison below, so a number that should be
    // compared as a whole number must be written without a decimal point.
    struct Expected {
        const char *key;
        QVariant value;
    };
    const QString empty;
    // Sliders are stored as a position from 0 to 1 between their ends, not as their value. Quality
    // 100 in 1 to 200 gives 99 / 199 = 0.4974874, JPG quality 95 in 10 to 100 gives 85 / 90 =
    // 0.9444444, and compression 1 in 0 to 5 gives 0.2. The undo amount and the other lists store
    // the index of the entry.
    const Expected expected[] = {
        {"paths/projects", empty}, {"paths/series", empty}, {"paths/single", empty}, {"paths/results", empty},
        {"paths/presets", empty}, {"external/useoriginalpath", true}, {"external/saveformat", 2},
        {"external/editor", empty}, {"external/editor_cs6", empty}, {"external/editor_lr4", empty},
        {"external/editor_ele11", empty}, {"external/editor5", empty}, {"external/editor6", empty},
        {"external/editor7", empty}, {"external/editor8", empty}, {"external/editor9", empty},
        {"external/editor10", empty}, {"external/editor11", empty}, {"external/editor12", empty},
        {"external/editorname", QStringLiteral("Bildbearbeiter")},
        {"external/editorname_cs6", QStringLiteral("Bildbearbeiter CS6")},
        {"external/editorname_lr4", QStringLiteral("Bildbearbeiter LR4")},
        {"external/editorname_ele11", QStringLiteral("Bildbearbeiter ELE11")},
        {"external/editorname5", QStringLiteral("---")}, {"external/editorname6", QStringLiteral("---")},
        {"external/editorname7", QStringLiteral("---")}, {"external/editorname8", QStringLiteral("---")},
        {"external/editorname9", QStringLiteral("---")}, {"external/editorname10", QStringLiteral("---")},
        {"external/editorname11", QStringLiteral("---")}, {"external/editorname12", QStringLiteral("---")},
        {"external/index", 0}, {"external/exportprefix", empty},
        {"external/exportsuffix", QStringLiteral("QUILLMERE")}, {"gamma/value", 2.2}, {"gamma/view", false},
        {"OpenCL/activated", 2}, {"compression/level", 0.2}, {"compression/multithreadcompression", true},
        {"compression/undosave", true}, {"compression/undoamountindex", 5},
        {"compression/undosafetymem", 93.0}, // a tenth of the 931.5 GB drive, whole GB
        {"previewsize/value", 1.0}, {"previewsize/mode", 0}, {"ToolTips/enabled", 2},
        {"ProgressBar/m_pProgressBarComboBox", 3}, {"quality/quality", 0.4974874},
        {"quality/kernelexp", 0.4949495}, {"quality/samplerate", 0.65}, {"luminance/preset", 1},
        {"luminance/r", 0.3333333}, {"luminance/g", 0.3333333}, {"luminance/b", 0.3333333}, {"mask/vrmode", 0},
        {"fileformat/m_pFFjpgQualitySlider", 0.9444444}, {"fileformat/m_pFFjpgProgressiveCheckBox", false},
        {"fileformat/m_pFFjpgOptimizeCheckBox", false}, {"fileformat/m_pFFtifCompressionComboBox", 0},
        {"fileformat/m_pFFpngCompressionComboBox", 2}, {"fileformat/m_pFFpngInterlaceCheckBox", false},
        {"automatics/m_pAutoFirstImageComboBox", 1}, {"automatics/m_pResetPPOptimizerCheckBox", false},
        {"automatics/m_pResetGrainEngineCheckBox", true}, {"automatics/m_pResetVirtualDetailCheckBox", true},
        {"automatics/m_pAutoSafeBoxCheckBox", true}, {"automatics/m_pAutoInfoBoxCheckBox", true},
        {"automatics/m_pAutoUndoRAWCheckBox", false}, {"automatics/m_pAutoUndoHDRpaintCheckBox", false},
        {"automatics/m_pAutoUndoStencilCheckBox", false}, {"automatics/m_pAutoUndoSelectivePaintCheckBox", false},
        {"automatics/m_pAutoUndoColorModuleCheckBox", false}, {"automatics/m_pAutoRawDevOnImportCheckBox", true},
        {"automatics/m_pAutoSaveImagePreviewModeCheckBox", true},
        {"automatics/m_pAutoSaveImageCropWindowCheckBox", true}, {"automatics/m_pBatchRecsursiveCheckBox", false},
        {"automatics/m_pBatchAutoLoadCheckBox", false}, {"automatics/m_pVideoSettingsResetCheckBox", true},
        {"automatics/m_pVideoTimelineReducedCheckBox", false},
    };
    // Checks the table itself. A key added to the options needs a line here and a new count in
    // both places.
    ASSERT_EQ(std::size(expected), 78u);

    const QSettings file(COptionsModel::FilePath(), QSettings::IniFormat);
    // The count together with the check for each key shows that the file holds these keys and no
    // others.
    EXPECT_EQ(file.allKeys().size(), 78);
    for (const Expected &entry : expected) {
        SCOPED_TRACE(entry.key);
        const QString key = QString::fromLatin1(entry.key);
        // A key that is not there would read as an invalid QVariant, which converts to false, 0 or
        // an empty text and would pass for many of these defaults.
        ASSERT_TRUE(file.contains(key));
        const QVariant stored = file.value(key);
        // An ini file holds text, so the stored value is converted to the expected type before the
        // two are compared.
        switch (entry.value.metaType().id()) {
        case QMetaType::Bool:
            EXPECT_EQ(stored.toBool(), entry.value.toBool());
            break;
        case QMetaType::Int:
            EXPECT_EQ(stored.toInt(), entry.value.toInt());
            break;
        case QMetaType::Double:
            EXPECT_NEAR(stored.toDouble(), entry.value.toDouble(), 1e-6);
            break;
        default:
            EXPECT_EQ(stored.toString(), entry.value.toString());
        }
    }
}

// Sets the values away from their first-start defaults, applies them, resets the model and reads
// the file back. A new option belongs in Describe and in this test, or its loss on the way through
// the file goes unnoticed.
TEST_F(OptionsTest, EveryValueSurvivesWriteAndRead)
{
    auto model = MakeModel();
    model->InitializeFromFile();

    OptionValues &v = model->Values();
    // Texts that the ini format has to escape or quote.
    const QString texts[] = {QStringLiteral("C:/My, Photos"), QStringLiteral("a=b;c"), QStringLiteral("ümlaut #1 \\x"),
                             QStringLiteral("@start"), QStringLiteral("\"quoted\" [x]")};
    // Each folder takes one of the five texts, so the count of texts must not fall below the count
    // of folders.
    for (int i = 0; i < OptionValues::kFolderCount; ++i)
        v.folders[i] = texts[i];
    v.gamma.SetValue(3.7);
    v.gammaView = true;
    // Applying this forces the fake's mode to 1, which is what lets the box stay off when the file
    // is read again.
    v.openCL = false;
    v.compression.SetValue(4);
    v.multithreadCompression = false;
    v.undoSave = false;
    v.undoAmountIndex = 2;
    // Has to lie below the limit of 931 GB that the fake drive sets, or reading would cut it down.
    v.undoSafetyMem.SetValue(500);
    // Two decimals are the finest step that reading keeps; 1.234 comes back as 1.23.
    v.previewSize.SetValue(2.47);
    v.previewMode = 2;
    v.toolTips = false;
    v.progressBar = 1;
    v.saveFormat = 0;
    v.useOriginalPath = false;
    for (int i = 0; i < OptionValues::kSlotCount; ++i) {
        v.editorPaths[i] = QStringLiteral("/opt/editor %1, \"x\"").arg(i);
        // Slot 4 gets an empty name, which must come back empty and not as the three dashes. The
        // others reuse the five texts with the slot number added, so slot 7 has the third text
        // followed by 7 and a mix-up of slots shows.
        v.editorNames[i] = i == 4 ? QString() : texts[i % 5] + QString::number(i);
    }
    v.selectedSlot = 7;
    // Blanks at the ends of a text are part of it; the reader must keep them.
    v.exportPrefix = QStringLiteral(" Bild");
    v.exportSuffix = QStringLiteral("V2\t ");
    v.quality.SetValue(173);
    v.kernelShape.SetValue(12);
    v.sampleRateIndex = 5; // 3.9, a rate the window never shows
    // With entry 0 the sliders count as the user's own. They add up to 100, so dividing by the sum
    // and reading back gives 20, 50 and 30 again.
    v.luminancePreset = 0;
    v.luminance[0].SetValue(20);
    v.luminance[1].SetValue(50);
    v.luminance[2].SetValue(30);
    v.vrMaskMode = 1;
    v.jpgQuality.SetValue(77);
    v.jpgProgressive = true;
    v.jpgOptimize = true;
    v.tifCompression = 3;
    v.pngCompression = 0;
    v.pngInterlace = true;
    v.autoFirstImage = 0;
    // The list holds pointers, so the loop inverts the members themselves. Inverting makes sure
    // each switch differs from the value it had after the first start.
    for (bool *flag : {&v.resetPPOptimizer, &v.resetGrainEngine, &v.resetVirtualDetail, &v.autoSafeBox,
                       &v.autoInfoBox, &v.autoUndoRAW, &v.autoUndoHDRpaint, &v.autoUndoStencil,
                       &v.autoUndoSelectivePaint, &v.autoUndoColorModule, &v.autoRawDevOnImport,
                       &v.autoSaveImagePreviewMode, &v.autoSaveImageCropWindow, &v.batchRecursive,
                       &v.batchAutoLoad, &v.videoSettingsReset, &v.videoTimelineReduced})
        *flag = !*flag;

    ASSERT_TRUE(model->applyClicked());
    // Taken after the apply, so the comparison is with what the model held once the file was
    // written.
    const QStringList written = Describe(model->Values());

    // Cancelling the window reads the file over whatever the controls hold.
    model->ResetPages(true, true, true, true, true);
    // Shows that the reset really changed the values; otherwise the last comparison could pass
    // without anything being read.
    ASSERT_NE(Describe(model->Values()), written);
    model->LoadOptions();
    EXPECT_EQ(Describe(model->Values()), written);
}

TEST_F(OptionsTest, EverySliderValueSurvivesItsPosition)
{
    // The ranges of the stored sliders; positions are floats, values must come back exact.
    const std::pair<int, int> ranges[] = {{0, 5}, {1, 200}, {1, 100}, {10, 100}, {0, 100}, {-100, 100}, {0, 20}};
    for (const auto &[minimum, maximum] : ranges) {
        // The slider starts at its minimum, which lies inside its range, before the loop walks
        // through each whole value up to the maximum.
        OptionSlider slider{minimum, maximum, minimum, minimum};
        for (int value = minimum; value <= maximum; ++value) {
            slider.SetValue(value);
            OptionSlider copy = slider;
            // The float position is seldom exact. For 100 in 1 to 200 it is 99 / 199, and
            // multiplying back may give slightly less than 99, so the conversion has to round;
            // cutting off would make it 99 instead of 100.
            copy.SetPosition(slider.Position());
            ASSERT_EQ(copy.value, value) << "range " << minimum << ".." << maximum;
        }
    }
}

// Each case writes a small file and reads it into a model whose controls may already hold other
// values. That separates three outcomes: a default, a value limited to its range, and a control
// left as it was because its key is absent.
TEST_F(OptionsTest, BadAndMissingValuesReadAsDefaultsOrLimits)
{
    struct Case {
        const char *file;
        // May be empty. It sets a value unlike the expected one, so that the result has to come
        // from the read.
        std::function<void(OptionValues &)> before; // values the controls held before the read
        // Gets the environment too, for the settings that a read hands on to the engine.
        std::function<void(const OptionValues &, const FakeOptionsEnvironment &)> check;
    };
    // Some results are easy to miss. A sample rate of 1.005 still selects entry 2, the entry of
    // the rate 1.0, but 0.8 is too far from any rate and gives entry 1, like a text that is no
    // number. In the last case QSettings would split the unquoted path at its comma into a list of
    // two texts, and the reader has to give back the one path.
    const Case cases[] = {
        {"[external]\nindex=12\n", [](OptionValues &v) { v.selectedSlot = 4; },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.selectedSlot, 0); }},
        {"[external]\nindex=-1\n", [](OptionValues &v) { v.selectedSlot = 4; },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.selectedSlot, 0); }},
        // A file holding only the slot: slot 0's program and the folders are emptied,
        // the other programs are kept.
        {"[external]\nindex=5\n",
         [](OptionValues &v) {
             // Slots 0 and 1 are both filled because an absent key affects them differently.
             v.editorPaths[0] = QStringLiteral("/a");
             v.editorPaths[1] = QStringLiteral("/b");
             v.folders[3] = QStringLiteral("/c");
         },
         [](const OptionValues &v, auto &) {
             EXPECT_EQ(v.selectedSlot, 5);
             EXPECT_EQ(v.editorPaths[0], QString());
             EXPECT_EQ(v.editorPaths[1], QStringLiteral("/b"));
             EXPECT_EQ(v.folders[3], QString());
         }},
        // A list entry outside the list is none; a value that is no number is 0.
        {"[external]\nsaveformat=3\n", [](OptionValues &v) { v.saveFormat = 0; },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.saveFormat, -1); }},
        {"[external]\nsaveformat=tiff\n", [](OptionValues &v) { v.saveFormat = 2; },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.saveFormat, 0); }},
        {"[gamma]\nvalue=20\n", nullptr, [](const OptionValues &v, auto &) { EXPECT_DOUBLE_EQ(v.gamma.value, 9.9); }},
        {"[gamma]\nvalue=0\n", nullptr, [](const OptionValues &v, auto &) { EXPECT_DOUBLE_EQ(v.gamma.value, 0.1); }},
        // A number that does not convert is 0, limited to the field's range.
        {"[gamma]\nvalue=bright\n", [](OptionValues &v) { v.gamma.SetValue(5); },
         [](const OptionValues &v, auto &) { EXPECT_DOUBLE_EQ(v.gamma.value, 0.1); }},
        {"[gamma]\nvalue=nan\n", [](OptionValues &v) { v.gamma.SetValue(5); },
         [](const OptionValues &v, auto &) { EXPECT_DOUBLE_EQ(v.gamma.value, 0.1); }},
        // The view switch is off unless the file says otherwise.
        {"[gamma]\nvalue=3\n", [](OptionValues &v) { v.gammaView = true; },
         [](const OptionValues &v, auto &) { EXPECT_FALSE(v.gammaView); }},
        {"[quality]\nsamplerate=1.005\n", nullptr,
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.sampleRateIndex, 2); }},
        {"[quality]\nsamplerate=0.8\n", [](OptionValues &v) { v.sampleRateIndex = 4; },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.sampleRateIndex, 1); }},
        {"[quality]\nsamplerate=fast\n", [](OptionValues &v) { v.sampleRateIndex = 4; },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.sampleRateIndex, 1); }},
        // Files of earlier versions keep floats in the serialised-variant form (here 1.0f).
        {"[quality]\nsamplerate=@Variant(\\0\\0\\0\\x87?\\x80\\0\\0)\n", nullptr,
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.sampleRateIndex, 2); }},
        {"[quality]\nquality=1.5\nkernelexp=-1\n", nullptr,
         [](const OptionValues &v, auto &) {
             // The positions are limited to 0 and 1 before they become values: 1.5 counts as 1 and
             // gives 200, -1 counts as 0 and gives 1.
             EXPECT_EQ(v.quality.value, 200);
             EXPECT_EQ(v.kernelShape.value, 1);
         }},
        // A position that does not convert puts the slider at its minimum.
        {"[quality]\nquality=best\nkernelexp=inf\n",
         [](OptionValues &v) {
             // Starts above the minimum, so a reader that left the sliders alone would show 5.
             v.quality.SetValue(5);
             v.kernelShape.SetValue(5);
         },
         [](const OptionValues &v, auto &) {
             // An infinite position counts as one that does not convert: it goes to the minimum,
             // not to the maximum as a large number would.
             EXPECT_EQ(v.quality.value, 1);
             EXPECT_EQ(v.kernelShape.value, 1);
         }},
        {"[compression]\nlevel=0.99\n", nullptr,
         [](const OptionValues &v, const FakeOptionsEnvironment &env) {
             // The position 0.99 in 0 to 5 is 4.95 and rounds to 5. The engine gets the value the
             // slider shows, not the stored fraction.
             EXPECT_EQ(v.compression.value, 5);
             EXPECT_EQ(env.Last("SetCompressionLevel"), 5);
         }},
        {"[compression]\nundoamountindex=6\nundosafetymem=1e9\n", [](OptionValues &v) { v.undoAmountIndex = 0; },
         [](const OptionValues &v, auto &) {
             // The list ends at entry 5, so 6 means no entry. The memory limit falls from 1e9 to
             // 931, the fake drive's 931.5 GB in whole GB.
             EXPECT_EQ(v.undoAmountIndex, -1);
             EXPECT_DOUBLE_EQ(v.undoSafetyMem.value, 931.0);
         }},
        {"[compression]\nundosafetymem=0\n", nullptr,
         [](const OptionValues &v, auto &) { EXPECT_DOUBLE_EQ(v.undoSafetyMem.value, 1.0); }},
        {"[previewsize]\nvalue=100\n", nullptr,
         [](const OptionValues &v, auto &) { EXPECT_DOUBLE_EQ(v.previewSize.value, 8.3); }},
        {"[previewsize]\nvalue=1.234\n", nullptr,
         [](const OptionValues &v, auto &) { EXPECT_DOUBLE_EQ(v.previewSize.value, 1.23); }},
        {"[previewsize]\nmode=2\n", nullptr,
         [](const OptionValues &v, const FakeOptionsEnvironment &env) {
             // Reading alone already tells the engine the mode; no apply is needed.
             EXPECT_EQ(v.previewMode, 2);
             EXPECT_EQ(env.Last("SetPreviewSizeMode"), 2);
         }},
        // An unknown mode is "by size", and the engine is told the mode in effect.
        {"[previewsize]\nmode=7\n", [](OptionValues &v) { v.previewMode = 2; },
         [](const OptionValues &v, const FakeOptionsEnvironment &env) {
             // Unlike the other lists, which show no entry for an unknown index, this one falls
             // back to entry 0.
             EXPECT_EQ(v.previewMode, 0);
             EXPECT_EQ(env.Last("SetPreviewSizeMode"), 0);
         }},
        {"[ProgressBar]\nm_pProgressBarComboBox=9\n", [](OptionValues &v) { v.progressBar = 0; },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.progressBar, -1); }},
        {"", [](OptionValues &v) { v.progressBar = 0; },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.progressBar, 3); }},
        {"[mask]\nvrmode=2\n", [](OptionValues &v) { v.vrMaskMode = 1; },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.vrMaskMode, -1); }},
        // No preset chosen: the stored weights stay the user's own.
        {"[luminance]\npreset=7\nr=0.5\ng=0.3\nb=0.2\n", nullptr,
         [](const OptionValues &v, auto &) {
             // An unknown preset becomes no entry, and the weights are still read: 0.5, 0.3 and
             // 0.2 give 50, 30 and 20.
             EXPECT_EQ(v.luminancePreset, -1);
             EXPECT_EQ(v.luminance[0].value, 50);
             EXPECT_EQ(v.luminance[1].value, 30);
             EXPECT_EQ(v.luminance[2].value, 20);
         }},
        {"[luminance]\npreset=2\n", nullptr,
         [](const OptionValues &v, auto &) {
             // The file names the preset but no weights, so the sliders come from the preset's own
             // values.
             EXPECT_EQ(v.luminancePreset, 2);
             EXPECT_EQ(v.luminance[0].value, 30);
             EXPECT_EQ(v.luminance[1].value, 59);
             EXPECT_EQ(v.luminance[2].value, 11);
         }},
        // Weights without their preset are not read.
        {"[luminance]\nr=0.9\n",
         [](OptionValues &v) {
             // The 10 set here differs from the 90 that the file's 0.9 would give, so the check
             // shows whether the weight was read.
             v.luminancePreset = 0;
             v.luminance[0].SetValue(10);
         },
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.luminance[0].value, 10); }},
        // Three empty weights would make every grey conversion black.
        {"[luminance]\npreset=0\nr=0\ng=0\nb=0\n", nullptr,
         [](const OptionValues &v, auto &) {
             // Entry 0 would normally keep the stored weights; a sum of zero is replaced by equal
             // ones, 33 each.
             for (const OptionSlider &weight : v.luminance)
                 EXPECT_EQ(weight.value, 33);
         }},
        // Only the information boxes come back on when their key is missing.
        {"[automatics]\nm_pAutoSafeBoxCheckBox=false\n",
         [](OptionValues &v) {
             // Both switches are set against their defaults, which separates the two rules: an
             // absent key turns the information boxes back on, while the batch switch keeps the
             // value it held.
             v.autoInfoBox = false;
             v.batchRecursive = true;
         },
         [](const OptionValues &v, auto &) {
             EXPECT_FALSE(v.autoSafeBox);
             EXPECT_TRUE(v.autoInfoBox);
             EXPECT_TRUE(v.batchRecursive);
         }},
        {"[fileformat]\nm_pFFjpgProgressiveCheckBox=0\nm_pFFpngInterlaceCheckBox=yes\n",
         [](OptionValues &v) { v.jpgProgressive = true; },
         [](const OptionValues &v, auto &) {
             // Switches accept more than true and false: 0 reads as off and yes as on. QVariant
             // likewise takes a text as false when it is empty, 0 or false, and as true otherwise.
             EXPECT_FALSE(v.jpgProgressive);
             EXPECT_TRUE(v.pngInterlace);
         }},
        {"[paths]\nprojects=C:/My, Photos\n", nullptr,
         [](const OptionValues &v, auto &) { EXPECT_EQ(v.folders[0], QStringLiteral("C:/My, Photos")); }},
    };

    // Each case gets a new model, so values from an earlier case cannot carry over into the next.
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.file);
        auto model = MakeModel();
        // Calling an empty std::function throws, and several cases give nullptr here.
        if (testCase.before)
            testCase.before(model->Values());
        WriteFile(testCase.file);
        // Reads without writing, so the short file is not completed with the other keys before the
        // check.
        model->LoadOptions();
        testCase.check(model->Values(), *env);
    }
}

TEST_F(OptionsTest, DamagedLinesCostOnlyTheirOwnKeys)
{
    // Each damaged line between good ones: the good keys are read, a value Qt's own
    // reading could not decode reads as its type's zero, and a section name cut short
    // runs to the end of its line.
    const QByteArray file = "[gamma]\nvalue=3.5\n"
                            "\x01garbage without a key\n"
                            "[external]\nsaveformat=1\nexportsuffix=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QDate)\n"
                            "[automatics\nm_pAutoSafeBoxCheckBox=false\n"
                            "[compression]\nundoamountindex=9\n";
    // The file has to exist before the model starts; otherwise this would be a first start with
    // defaults.
    WriteFile(file);
    auto model = MakeModel();
    // The report of the damage goes to standard output, so capturing has to begin before the model
    // reads the file.
    testing::internal::CaptureStdout();
    model->InitializeFromFile();
    // Ends the capture before the first expectation, so that messages of failed checks are printed
    // as usual.
    const QString log = QString::fromStdString(testing::internal::GetCapturedStdout());

    const OptionValues &v = model->Values();
    EXPECT_DOUBLE_EQ(v.gamma.value, 3.5);
    EXPECT_EQ(v.saveFormat, 1);
    // Empty and not the default suffix: the key is there, but its value cannot be decoded, which
    // is treated differently from an absent key.
    EXPECT_EQ(v.exportSuffix, QString());
    EXPECT_FALSE(v.autoSafeBox);
    EXPECT_EQ(v.undoAmountIndex, -1);
    // One mention for each of the three damaged lines: the one without a key, the undecodable
    // suffix and the section without its closing bracket. The index 9 is out of range but well
    // formed, so it is not counted.
    EXPECT_EQ(model->FileProblem().count(QStringLiteral("line ")), 3) << model->FileProblem().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("options.ini is damaged"))) << log.toStdString();

    // The damaged file is kept beside the new one, which holds every key, the list entry
    // that named none written back as none.
    EXPECT_TRUE(model->DamagedFileKept());
    QFile kept(COptionsModel::DamagedFilePath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy has to match byte for byte, since it is the one place where the user's damaged
    // lines survive.
    EXPECT_EQ(kept.readAll(), file);
    const QSettings written(COptionsModel::FilePath(), QSettings::IniFormat);
    EXPECT_EQ(written.allKeys().size(), 78);
    EXPECT_EQ(written.value(QStringLiteral("compression/undoamountindex")).toInt(), -1);
    EXPECT_EQ(written.value(QStringLiteral("external/saveformat")).toInt(), 1);

    // The file written reads without damage.
    auto again = MakeModel();
    // Loading is enough here; starting the model could write the file again and hide damage in the
    // first result.
    again->LoadOptions();
    EXPECT_TRUE(again->FileProblem().isEmpty());
    EXPECT_FALSE(again->DamagedFileKept());
    // The reference v still belongs to the first model, which lives until the end of the test.
    EXPECT_EQ(Describe(again->Values()), Describe(v));
    // Removes the kept copy, so that it does not lie there for whatever runs next in the same
    // place.
    QFile::remove(COptionsModel::DamagedFilePath());
}

TEST_F(OptionsTest, AFailedWriteLeavesTheFileAsItWas)
{
    auto model = MakeModel();
    model->InitializeFromFile();
    QFile file(COptionsModel::FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The file must be larger than the limit used below, or the write would fit and could not
    // fail.
    ASSERT_GT(before.size(), 1000);

    // No file may grow past 1000 bytes, as on a full disk: the new file cannot be whole,
    // and the old one stays in its place, whole.
    model->Values().gamma.SetValue(3.0);
    {
        // The limit holds for this block alone; the write at the end of the test needs it lifted
        // again.
        qm_test::ScopedFileSizeLimit limit(1000);
        EXPECT_FALSE(model->applyClicked());
    }
    // Opening by name again finds whatever file now stands at the path, so a replaced file would
    // show here.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // A write that broke off must not leave its partial file behind. Names that begin with a dot
    // are listed only with the Hidden filter, so both patterns need it.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath())
                  .entryList({QStringLiteral("options.ini.*"), QStringLiteral(".options.ini.*")},
                             QDir::Files | QDir::Hidden),
              QStringList());

    // With room again, the new values take the old file's place.
    EXPECT_TRUE(model->applyClicked());
    // A new QSettings object reads the value from the file, not from the model that wrote it.
    EXPECT_DOUBLE_EQ(QSettings(COptionsModel::FilePath(), QSettings::IniFormat).value("gamma/value").toDouble(), 3.0);
}

// The file holds the user's own settings: made for the user alone, whatever the umask, and
// a mode the user gave it stays; one the user made read-only is not replaced, and the window
// has the reason to tell.
TEST_F(OptionsTest, TheFileKeepsItsModeAndAReadOnlyFileIsRefused)
{
    const QString path = COptionsModel::FilePath();
    // Keeps the permission bits and drops the file type. The structure starts zeroed, so if stat
    // fails the result is 0 and matches none of the expected modes.
    const auto mode = [&] {
        struct stat info = {};
        stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    };
    // With this umask a file created in the usual way gets 0666 less 022, which is 0644. The 0600
    // expected below must therefore be asked for by the writer. The umask belongs to the whole
    // process, so the old one is put back at the end.
    const mode_t umaskBefore = umask(022);
    auto model = MakeModel();
    model->InitializeFromFile();
    EXPECT_EQ(mode(), 0600u);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
    // A changed value gives the apply something new to write before the mode is compared.
    model->Values().gamma.SetValue(3.0);
    EXPECT_TRUE(model->applyClicked());
    EXPECT_EQ(mode(), 0640u);

    // On POSIX systems, replacing a file by renaming another over it asks for write permission on
    // the folder, not on the file. The mode 0444 would not stop such a write by itself, so the
    // writer has to look at it.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    model->Values().gamma.SetValue(1.5);
    EXPECT_FALSE(model->applyClicked());
    // The reason is the system's own text for EACCES, converted from the local encoding.
    EXPECT_EQ(model->WriteProblem(), QString::fromLocal8Bit(strerror(EACCES)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A refused apply leaves both the content and the mode as they were.
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(mode(), 0444u);
    umask(umaskBefore);
}

TEST_F(OptionsTest, ApplyReportsAFileThatCannotBeWritten)
{
    // Creates the parent folders as well. A folder at the path cannot be opened for writing as a
    // file, whatever rights the test runs with.
    QDir().mkpath(COptionsModel::FilePath()); // a folder where the file should be
    auto model = MakeModel();
    model->Values().gamma.SetValue(3.0);

    EXPECT_FALSE(model->applyClicked());
    // The engine still gets the new values for the rest of the run.
    EXPECT_FLOAT_EQ(float(env->Last("SetGamma")), 3.0f);
    // Applied means that the engine has the values; that the file could not be written is told by
    // the return value alone.
    EXPECT_TRUE(model->IsApplied());
}

TEST_F(OptionsTest, ApplyHandsTheCalculationSettingsToTheEngineInOrder)
{
    auto model = MakeModel();
    // The list puts another language first, so the stored locale can be seen to come from the
    // environment's current one and not from the first entry.
    model->Values().languageLocales = QStringList{QStringLiteral("en_GB"), QStringLiteral("de_DE")};
    model->InitializeFromFile();
    // Starting the model already hands settings to the engine. Without clearing both lists, the
    // order below would begin with those calls.
    env->calls.clear();
    env->storedLocales.clear();

    model->applyClicked();

    // The comparison covers order and count, so an added, repeated or moved call fails here. The
    // locale is checked separately, because the fake keeps it out of this list.
    EXPECT_EQ(env->CallNames(), QStringList({"SetGamma", "SetCalcForceMode", "SetCompressionLevel", "SetUndoSave",
                                             "SetPreviewSize", "SetPreviewSizeMode", "SetUnitKernelMultiplier",
                                             "SetKernelExponent", "SetSampleRate", "SetLuminanceWeights"}));
    EXPECT_NEAR(env->Last("SetGamma"), 2.2, 1e-6);
    // Mode 0 leaves the calculation unforced, as the OpenCL box is on; with the box off it would
    // be 1.
    EXPECT_EQ(env->Last("SetCalcForceMode"), 0);
    EXPECT_EQ(env->Last("SetCompressionLevel"), 1);
    EXPECT_EQ(env->Last("SetUndoSave"), 1);
    EXPECT_NEAR(env->Last("SetPreviewSize"), 1.0, 1e-6);
    EXPECT_EQ(env->Last("SetPreviewSizeMode"), 0);
    EXPECT_NEAR(env->Last("SetUnitKernelMultiplier"), 0.5, 0.002);
    EXPECT_NEAR(env->Last("SetSampleRate"), 0.65, 1e-6);
    // The program state's current language is the one stored for the next start.
    EXPECT_EQ(env->storedLocales, QStringList{QStringLiteral("de_DE")});
}

TEST_F(OptionsTest, QualityAndKernelShapeEndsGiveTheirEngineValues)
{
    struct Case {
        int quality;
        int kernelShape;
        double multiplier;
        double exponent;
    };
    // The kernel shape runs against its exponent: the lowest position gives 7 and the highest
    // gives 0. Quality runs upwards, from 0.25 to the power of 1.464, about 0.131, at 1 to exactly
    // 1 at 200.
    const Case cases[] = {{200, 1, 1.0, 7.0}, {1, 100, std::pow(0.25, 1.464), 0.0}};
    for (const Case &testCase : cases) {
        auto model = MakeModel();
        // The model is not started from a file; applying works from the values in the controls,
        // whichever way they were set.
        model->Values().quality.SetValue(testCase.quality);
        model->Values().kernelShape.SetValue(testCase.kernelShape);
        model->applyClicked();
        EXPECT_NEAR(env->Last("SetUnitKernelMultiplier"), testCase.multiplier, 1e-5);
        EXPECT_NEAR(env->Last("SetKernelExponent"), testCase.exponent, 1e-5);
    }
}

TEST_F(OptionsTest, OpenCLBoxFollowsTheEngineAtStartAndForcesItWhenApplied)
{
    // OpenCL works: the box is on whatever the file says, and the file follows.
    WriteFile("[OpenCL]\nactivated=0\n");
    // The argument is the mode the engine reports at the start: 0 when OpenCL can be used, 1 when
    // it cannot.
    auto model = MakeModel(0);
    model->InitializeFromFile();
    EXPECT_TRUE(model->Values().openCL);
    // The box is stored as 2 for on and 0 for off, so the file's 0 has been replaced during the
    // start.
    EXPECT_EQ(QSettings(COptionsModel::FilePath(), QSettings::IniFormat).value("OpenCL/activated").toInt(), 2);

    // Switched off and applied, the engine is forced to the processor; a cancel
    // (reading the file again) keeps the box off.
    model->Values().openCL = false;
    model->applyClicked();
    // The fake keeps the mode 1 it was given here, so a later question about the mode gets the
    // answer a forced engine would give.
    EXPECT_EQ(env->Last("SetCalcForceMode"), 1);
    model->LoadOptions();
    EXPECT_FALSE(model->Values().openCL);
    // Switching on again lifts the force, which shows that the earlier 1 came from the user's
    // choice and is not final.
    model->Values().openCL = true;
    model->applyClicked();
    EXPECT_EQ(env->Last("SetCalcForceMode"), 0);

    // Without OpenCL at start the box stays off even when the file has it on.
    WriteFile("[OpenCL]\nactivated=2\n");
    // A second model in the same test, this time with an engine that reports the forced mode
    // before anything has been applied.
    auto withoutOpenCL = MakeModel(1);
    withoutOpenCL->InitializeFromFile();
    EXPECT_FALSE(withoutOpenCL->Values().openCL);
    // The engine is told the mode that matches the box, not the one the file asks for.
    EXPECT_EQ(env->Last("SetCalcForceMode"), 1);
}

} // namespace options_file_test
