// Reading and writing "options.ini". The file is the only thing that carries options
// from one run to the next; a hand-edited or damaged file must never cost more than the
// values it got wrong.

#include "options/options_environment.h"
#include "options/options_model.h"
#include "options/own_program.h"

#include "core/types.h"
#include "foundation/Helper/atomic_files.h"
#include "pipeline/guarded_ini.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{

constexpr const char *kFolderKeys[OptionValues::kFolderCount] = {"paths/projects", "paths/series", "paths/single",
                                                                 "paths/results", "paths/presets"};

// Slots 1 to 3 carry the names of the host programs they send back to.
constexpr const char *kEditorPathKeys[OptionValues::kSlotCount] = {
    "external/editor",  "external/editor_cs6", "external/editor_lr4", "external/editor_ele11",
    "external/editor5", "external/editor6",    "external/editor7",    "external/editor8",
    "external/editor9", "external/editor10",   "external/editor11",   "external/editor12"};
constexpr const char *kEditorNameKeys[OptionValues::kSlotCount] = {
    "external/editorname",  "external/editorname_cs6", "external/editorname_lr4", "external/editorname_ele11",
    "external/editorname5", "external/editorname6",    "external/editorname7",    "external/editorname8",
    "external/editorname9", "external/editorname10",   "external/editorname11",   "external/editorname12"};

constexpr const char *kLuminanceKeys[3] = {"luminance/r", "luminance/g", "luminance/b"};

struct ChoiceKey {
    const char *key;
    int OptionValues::*member;
    int count;
};

struct FlagKey {
    const char *key;
    bool OptionValues::*member;
};

// Plain values at the end of the file: no hand-over, no neighbour to consult.
constexpr ChoiceKey kPlainChoices[] = {
    {"mask/vrmode", &OptionValues::vrMaskMode, 2},
    {"fileformat/m_pFFtifCompressionComboBox", &OptionValues::tifCompression, 4},
    {"fileformat/m_pFFpngCompressionComboBox", &OptionValues::pngCompression, 4},
    {"automatics/m_pAutoFirstImageComboBox", &OptionValues::autoFirstImage, 2},
};

constexpr FlagKey kPlainFlags[] = {
    {"fileformat/m_pFFjpgProgressiveCheckBox", &OptionValues::jpgProgressive},
    {"fileformat/m_pFFjpgOptimizeCheckBox", &OptionValues::jpgOptimize},
    {"fileformat/m_pFFpngInterlaceCheckBox", &OptionValues::pngInterlace},
    {"automatics/m_pResetPPOptimizerCheckBox", &OptionValues::resetPPOptimizer},
    {"automatics/m_pResetGrainEngineCheckBox", &OptionValues::resetGrainEngine},
    {"automatics/m_pResetVirtualDetailCheckBox", &OptionValues::resetVirtualDetail},
    {"automatics/m_pAutoSafeBoxCheckBox", &OptionValues::autoSafeBox},
    {"automatics/m_pAutoInfoBoxCheckBox", &OptionValues::autoInfoBox},
    {"automatics/m_pAutoUndoRAWCheckBox", &OptionValues::autoUndoRAW},
    {"automatics/m_pAutoUndoHDRpaintCheckBox", &OptionValues::autoUndoHDRpaint},
    {"automatics/m_pAutoUndoStencilCheckBox", &OptionValues::autoUndoStencil},
    {"automatics/m_pAutoUndoSelectivePaintCheckBox", &OptionValues::autoUndoSelectivePaint},
    {"automatics/m_pAutoUndoColorModuleCheckBox", &OptionValues::autoUndoColorModule},
    {"automatics/m_pAutoRawDevOnImportCheckBox", &OptionValues::autoRawDevOnImport},
    {"automatics/m_pAutoSaveImagePreviewModeCheckBox", &OptionValues::autoSaveImagePreviewMode},
    {"automatics/m_pAutoSaveImageCropWindowCheckBox", &OptionValues::autoSaveImageCropWindow},
    // The misspelling is part of the key that existing files carry.
    {"automatics/m_pBatchRecsursiveCheckBox", &OptionValues::batchRecursive},
    {"automatics/m_pBatchAutoLoadCheckBox", &OptionValues::batchAutoLoad},
    {"automatics/m_pVideoSettingsResetCheckBox", &OptionValues::videoSettingsReset},
    {"automatics/m_pVideoTimelineReducedCheckBox", &OptionValues::videoTimelineReduced},
};

// Check boxes stored as check states rather than booleans.
constexpr int kUnchecked = 0;
constexpr int kChecked = 2;

QString Key(const char *key)
{
    return QString::fromLatin1(key);
}

// Reads single keys; every reader returns whether the key was there at all, so the
// caller can tell "missing" (usually: keep the value) from a value that is there. A value
// that does not convert reads as its type's zero (0, 0.0, off, an empty text), and a
// choice outside its list as no choice at all (-1), which is written back as such.
class OptionsReader
{
public:
    explicit OptionsReader(const QSettings::SettingsMap &keys) : m_Keys(keys) {}

    bool Has(const char *key) const { return m_Keys.contains(Key(key)); }
    QVariant Value(const char *key) const { return m_Keys.value(Key(key)); }

    bool Text(const char *key, QString &target) const
    {
        if (!Has(key))
            return false;
        const QVariant value = Value(key);
        // An unquoted comma in a hand-edited file makes the text a list; join it again.
        const int type = value.metaType().id();
        target = type == QMetaType::QStringList || type == QMetaType::QVariantList
                     ? value.toStringList().join(QStringLiteral(", "))
                     : value.toString();
        return true;
    }

    // Any text but empty, "0" and "false" reads as on; so does the check state 2.
    bool Flag(const char *key, bool &target) const
    {
        if (!Has(key))
            return false;
        target = Value(key).toBool();
        return true;
    }

    bool Number(const char *key, int &target) const
    {
        if (!Has(key))
            return false;
        bool ok = false;
        const int number = Value(key).toInt(&ok);
        target = ok ? number : 0;
        return true;
    }

    // A list entry: -1, no entry chosen, outside 0..count-1.
    bool Choice(const char *key, int count, int &target) const
    {
        int index = 0;
        if (!Number(key, index))
            return false;
        target = index >= 0 && index < count ? index : -1;
        return true;
    }

    bool Float(const char *key, float &target) const
    {
        if (!Has(key))
            return false;
        bool ok = false;
        const float value = Value(key).toFloat(&ok);
        target = ok && std::isfinite(value) ? value : 0.0f;
        return true;
    }

    // A position that does not convert puts the slider at its minimum.
    bool Position(const char *key, OptionSlider &target) const
    {
        float position = 0.0f;
        if (!Float(key, position))
            return false;
        target.SetPosition(position);
        return true;
    }

    // Numbers outside the field's range, and the zero of one that does not convert, are
    // limited to it.
    bool Field(const char *key, OptionField &target, bool singlePrecision) const
    {
        if (!Has(key))
            return false;
        bool ok = false;
        double value = Value(key).toDouble(&ok);
        if (!ok || !std::isfinite(value))
            value = 0.0;
        target.SetValue(singlePrecision ? double(float(value)) : value);
        return true;
    }

private:
    const QSettings::SettingsMap &m_Keys;
};

} // namespace

void COptionsModel::LoadOptions()
{
    OptionValues &v = m_Values;
    OptionValues defaults = m_Values;
    ResetValues(defaults, true, true, true, true, true);

    // Users edit the file: it is read without Qt's own value decoding, which allocates
    // whatever a count inside a stored value says, and key by key, so that a damaged line
    // costs only its own key. A damaged file is kept beside the new one, so the hand edits
    // in it are not lost.
    const QString path = FilePath();
    QSettings::SettingsMap keys;
    QStringList damage;
    m_sFileProblem.clear();
    m_bDamagedFileKept = false;
    if (!ReadGuardedIniKeys(path, keys, damage) && QFileInfo(path).isFile())
        damage << QStringLiteral("cannot be read");
    if (!damage.isEmpty()) {
        m_sFileProblem = damage.join(QStringLiteral("; "));
        const QString keptPath = DamagedFilePath();
        QFile::remove(keptPath);
        m_bDamagedFileKept = QFile::copy(path, keptPath);
        std::printf("HDROptionsWindow::LoadOptions() -> options.ini is damaged (%s): the rest of the file is "
                    "read%s\n",
                    qPrintable(m_sFileProblem),
                    m_bDamagedFileKept ? qPrintable(QStringLiteral(", the file is kept as ") + keptPath) : "");
        std::fflush(stdout);
    }
    const OptionsReader in(keys);

    for (int folder = 0; folder < OptionValues::kFolderCount; ++folder)
        if (!in.Text(kFolderKeys[folder], v.folders[folder]))
            v.folders[folder].clear();

    in.Flag("external/useoriginalpath", v.useOriginalPath);
    in.Choice("external/saveformat", 3, v.saveFormat);

    v.selectedSlot = 0;
    if (!in.Text(kEditorPathKeys[0], v.editorPaths[0]))
        v.editorPaths[0].clear();
    for (int slot = 1; slot < OptionValues::kSlotCount; ++slot)
        in.Text(kEditorPathKeys[slot], v.editorPaths[slot]);
    for (int slot = 0; slot < OptionValues::kSlotCount; ++slot)
        in.Text(kEditorNameKeys[slot], v.editorNames[slot]);
    DropOwnPrograms("LoadOptions");
    // A slot outside the twelve is the first.
    if (in.Number("external/index", v.selectedSlot) &&
        (v.selectedSlot < 0 || v.selectedSlot >= OptionValues::kSlotCount))
        v.selectedSlot = 0;

    in.Text("external/exportprefix", v.exportPrefix);
    in.Text("external/exportsuffix", v.exportSuffix);

    in.Field("gamma/value", v.gamma, true);
    if (!in.Flag("gamma/view", v.gammaView))
        v.gammaView = false;

    SelectCurrentLanguage();

    // Whenever the engine may use OpenCL the box is on, whatever the file says: a file
    // written while OpenCL was missing must not keep it off once it works again.
    bool openCL = false;
    in.Flag("OpenCL/activated", openCL);
    v.openCL = v.openCLAvailable && openCL;
    if (v.openCLAvailable && m_pEnvironment->GetCalcForceMode() == MP_CALCMODE_NONE)
        v.openCL = true;

    if (in.Position("compression/level", v.compression)) {
        m_pEnvironment->SetCompressionLevel(int(v.compression.Position() * 5.0f));
        emit anythingChanged();
    }
    in.Flag("compression/multithreadcompression", v.multithreadCompression);
    if (in.Flag("compression/undosave", v.undoSave)) {
        m_pEnvironment->SetUndoSave(v.undoSave ? 1 : 0);
        emit anythingChanged();
    }
    in.Choice("compression/undoamountindex", 6, v.undoAmountIndex);
    in.Field("compression/undosafetymem", v.undoSafetyMem, false);

    in.Field("previewsize/value", v.previewSize, true);
    int mode = 0;
    if (in.Number("previewsize/mode", mode)) {
        // Any other number means "by size"; the engine gets the mode that is in effect.
        v.previewMode = mode == 1 || mode == 2 ? mode : 0;
        m_pEnvironment->SetPreviewSizeMode(v.previewMode);
    }

    in.Flag("ToolTips/enabled", v.toolTips);
    if (!in.Choice("ProgressBar/m_pProgressBarComboBox", 4, v.progressBar))
        v.progressBar = 3;

    in.Position("quality/quality", v.quality);
    in.Position("quality/kernelexp", v.kernelShape);
    float stored = 0.0f;
    if (in.Float("quality/samplerate", stored)) {
        v.sampleRateIndex = -1;
        for (int rate = 0; rate < OptionValues::kSampleRateCount; ++rate)
            if (std::fabs(stored - kSampleRates[rate]) < 0.01f)
                v.sampleRateIndex = rate;
        if (v.sampleRateIndex < 0)
            v.sampleRateIndex = 1; // 0.65
        emit qualityChanged();
    }

    // Stored weights only mean something next to the preset they were written with.
    int entry = -1;
    if (in.Choice("luminance/preset", int(std::size(kLuminancePresetNumbers)), entry)) {
        // Outside the list no preset is chosen, and no preset's weights are set.
        if (entry < 0)
            v.luminancePreset = -1;
        else
            SelectLuminancePreset(entry);
        for (int channel = 0; channel < 3; ++channel)
            in.Position(kLuminanceKeys[channel], v.luminance[channel]);
        // Three empty weights would turn every grey conversion black.
        if (v.luminance[0].value == 0 && v.luminance[1].value == 0 && v.luminance[2].value == 0)
            for (int channel = 0; channel < 3; ++channel)
                v.luminance[channel].value = defaults.luminance[channel].value;
        emit luminanceUpdated();
    }

    for (const ChoiceKey &choice : kPlainChoices)
        in.Choice(choice.key, choice.count, v.*choice.member);
    in.Position("fileformat/m_pFFjpgQualitySlider", v.jpgQuality);
    for (const FlagKey &flag : kPlainFlags)
        in.Flag(flag.key, v.*flag.member);
    if (!in.Has("automatics/m_pAutoInfoBoxCheckBox"))
        v.autoInfoBox = true;
}

bool COptionsModel::applyClicked()
{
    OptionValues &v = m_Values;
    COptionsEnvironment &engine = *m_pEnvironment;
    m_bApplied = true;

    // The file holds exactly the keys below whatever it held: they go into a new file that
    // takes the old one's place only when whole (Qt's writer would first read the old file
    // with its own value decoding, which a damaged file can make allocate without bound).
    // The keys are gathered first, as the engine takes its values on the way whether or not
    // the file can be written.
    QList<std::pair<QString, QVariant>> keys;
    const auto set = [&keys](const QString &key, const QVariant &value) { keys.append({key, value}); };

    DropOwnPrograms("applyClicked");
    for (int folder = 0; folder < OptionValues::kFolderCount; ++folder)
        set(Key(kFolderKeys[folder]), v.folders[folder]);
    set(QStringLiteral("external/useoriginalpath"), v.useOriginalPath);
    set(QStringLiteral("external/saveformat"), v.saveFormat);
    for (int slot = 0; slot < OptionValues::kSlotCount; ++slot)
        set(Key(kEditorPathKeys[slot]), v.editorPaths[slot]);
    for (int slot = 0; slot < OptionValues::kSlotCount; ++slot)
        set(Key(kEditorNameKeys[slot]), v.editorNames[slot]);
    if (v.selectedSlot < 0 || v.selectedSlot >= OptionValues::kSlotCount)
        v.selectedSlot = 0;
    set(QStringLiteral("external/index"), v.selectedSlot);
    set(QStringLiteral("external/exportprefix"), v.exportPrefix);
    set(QStringLiteral("external/exportsuffix"), v.exportSuffix);

    engine.SetGamma(float(v.gamma.value));
    set(QStringLiteral("gamma/value"), v.gamma.value);
    set(QStringLiteral("gamma/view"), v.gammaView);

    // The language is kept by the program state and takes effect at the next start.
    if (v.languageIndex >= 0 && v.languageIndex < v.languageLocales.size())
        engine.SetLocale(v.languageLocales.at(v.languageIndex));

    engine.SetCalcForceMode(v.openCL ? MP_CALCMODE_NONE : MP_CALCMODE_CPU);
    set(QStringLiteral("OpenCL/activated"), v.openCL ? kChecked : kUnchecked);

    engine.SetCompressionLevel(int(v.compression.Position() * 5.0f));
    set(QStringLiteral("compression/level"), v.compression.Position());
    set(QStringLiteral("compression/multithreadcompression"), v.multithreadCompression);
    set(QStringLiteral("compression/undosave"), v.undoSave);
    engine.SetUndoSave(v.undoSave ? 1 : 0);
    emit anythingChanged();
    set(QStringLiteral("compression/undoamountindex"), v.undoAmountIndex);
    set(QStringLiteral("compression/undosafetymem"), v.undoSafetyMem.value);

    if (v.previewMode != 1 && v.previewMode != 2)
        v.previewMode = 0;
    engine.SetPreviewSize(float(v.previewSize.value));
    engine.SetPreviewSizeMode(v.previewMode);
    set(QStringLiteral("previewsize/value"), v.previewSize.value);
    set(QStringLiteral("previewsize/mode"), v.previewMode);

    set(QStringLiteral("ToolTips/enabled"), v.toolTips ? kChecked : kUnchecked);
    set(QStringLiteral("ProgressBar/m_pProgressBarComboBox"), v.progressBar);

    // The default quality position gives a kernel multiplier of about 0.5.
    const float quality = v.quality.Position();
    engine.SetUnitKernelMultiplier(std::pow(quality * 0.75f + 0.25f, 1.464f));
    set(QStringLiteral("quality/quality"), quality);
    const float kernelShape = v.kernelShape.Position();
    engine.SetKernelExponent((1.0f - kernelShape) * 7.0f);
    set(QStringLiteral("quality/kernelexp"), kernelShape);
    const bool rateChosen = v.sampleRateIndex >= 0 && v.sampleRateIndex < OptionValues::kSampleRateCount;
    const float sampleRate = rateChosen ? kSampleRates[v.sampleRateIndex] : 0.65f;
    set(QStringLiteral("quality/samplerate"), sampleRate);
    engine.SetSampleRate(sampleRate);

    // The file gets the engine's normalised weights, the sliders their truncated form.
    set(QStringLiteral("luminance/preset"), v.luminancePreset);
    ApplyLuminanceWeights();
    float weights[3] = {LuminanceWeight(LuminanceRed), LuminanceWeight(LuminanceGreen), LuminanceWeight(LuminanceBlue)};
    engine.GetLuminanceWeights(&weights[0], &weights[1], &weights[2]);
    for (int channel = 0; channel < 3; ++channel) {
        v.luminance[channel].SetPosition(weights[channel]);
        set(Key(kLuminanceKeys[channel]), weights[channel]);
    }

    for (const ChoiceKey &choice : kPlainChoices)
        set(Key(choice.key), v.*choice.member);
    set(QStringLiteral("fileformat/m_pFFjpgQualitySlider"), v.jpgQuality.Position());
    for (const FlagKey &flag : kPlainFlags)
        set(Key(flag.key), v.*flag.member);

    const QString path = FilePath();
    const bool written = Helper::WriteIniFileAtomically(
        path,
        [&keys](QSettings &settings) {
            for (const auto &[key, value] : std::as_const(keys))
                settings.setValue(key, value);
        },
        &m_sWriteProblem, Helper::FileAccess::Private);
    if (written) {
        m_sWriteProblem.clear();
        return true;
    }
    std::printf("HDROptionsWindow::applyClicked() -> %s could not be written: %s\n", qPrintable(path),
                qPrintable(m_sWriteProblem));
    std::fflush(stdout);
    return false;
}

void COptionsModel::DropOwnPrograms(const char *step)
{
    for (int slot = 0; slot < OptionValues::kSlotCount; ++slot) {
        QString &program = m_Values.editorPaths[slot];
        if (!IsOwnProgram(program))
            continue;
        std::printf("HDROptionsWindow::%s() -> %s names this program itself: dropped\n", step, kEditorPathKeys[slot]);
        std::fflush(stdout);
        program.clear();
    }
}
