/*
 * Holds the option values in memory and moves them between defaults, options.ini, the engine and
 * the callers that ask for them. At start InitializeFromFile sets the defaults, reads the file
 * over them and applies the result. Later changes alter m_Values first; a few go to the engine at
 * once, the rest wait for applyClicked, which also writes the file. The getters check indexes and
 * paths when asked, because stored values may be out of range or name files that are gone.
 */
#include "options/options_model.h"

#include "platform/desktop_applications.h"

#include "foundation/Helper/user_folder.h"
#include "options/options_environment.h"
#include "options/own_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

float OptionSlider::Position() const
{
    // A slider without a span reads as 0, which also avoids dividing by zero.
    if (maximum <= minimum)
        return 0.0f;
    return float(value - minimum) / float(maximum - minimum);
}

void OptionSlider::SetPosition(float position)
{
    // The extra step in the span lets a position written from the maximum read back as
    // the maximum; every other position truncates down to the value it came from.
    const int span = maximum - minimum + 1;
    // With a range of 0 to 100 the span is 101: value 29 reads as 0.29, scales to 29.29 and
    // truncates back to 29. Position 1.0 scales to 101 and is caught below as the maximum.
    // Multiplying by 100 instead could land just under 29 and lose a step.
    const float scaled = position * float(span);
    if (!(scaled > 0.0f)) // also a NaN
        value = minimum;
    else if (scaled >= float(span))
        value = maximum;
    else
        value = std::clamp(minimum + int(scaled), minimum, maximum);
}

void OptionSlider::SetValue(int newValue)
{
    // std::clamp is undefined when the upper limit lies below the lower one; with the inner max
    // such a range gives the minimum.
    value = std::clamp(newValue, minimum, std::max(minimum, maximum));
}

void OptionField::SetValue(double newValue)
{
    // A NaN would pass through std::clamp unchanged, since it compares false with both limits. The
    // old value stays instead.
    if (!std::isfinite(newValue))
        return;
    // Rounded through the decimal text, as a number field shows it.
    const double rounded = QString::number(newValue, 'f', decimals).toDouble();
    // Limiting comes after rounding, so rounding can't carry the value past a limit.
    value = std::clamp(rounded, minimum, maximum);
}

void OptionField::SetRange(double newMinimum, double newMaximum)
{
    minimum = newMinimum;
    // Reversed limits shrink to the single value newMinimum, which keeps the clamp below valid.
    // The constructor relies on this for drives under 1 GB.
    maximum = std::max(newMinimum, newMaximum);
    value = std::clamp(value, minimum, maximum);
}

COptionsModel::COptionsModel(std::unique_ptr<COptionsEnvironment> environment, QObject *parent)
    : QObject(parent), m_pEnvironment(std::move(environment))
{
    // Must come first, as everything below asks the environment.
    if (!m_pEnvironment)
        m_pEnvironment = std::make_unique<COptionsEnvironment>();

    // OpenCL can only be chosen when the engine was not forced to the processor at start.
    m_Values.openCLAvailable = m_pEnvironment->GetCalcForceMode() == 0;

    const double driveSize = m_pEnvironment->GetDriveSizeGB(Helper::UserFolder());
    // The range has to be set before ResetValues, which limits its default to it. A drive of 500.7
    // GB gives 1 to 500; an unreadable one gives 1 to 1.
    m_Values.undoSafetyMem.SetRange(1.0, driveSize < 0.0 ? 1.0 : std::floor(driveSize));

    ResetValues(m_Values, true, true, true, true, true);
}

COptionsModel::~COptionsModel()
{
    // Another model may have registered itself since, and its pointer must survive this one.
    if (g_OptionSwitches == this)
        g_OptionSwitches = nullptr;
}

QString COptionsModel::FilePath()
{
    return Helper::UserFilePath(QStringLiteral("options.ini"));
}

QString COptionsModel::DamagedFilePath()
{
    return Helper::UserFilePath(QStringLiteral("options.ini.damaged"));
}

void COptionsModel::InitializeFromFile()
{
    // Questions asked while the defaults are set already find the options.
    g_OptionSwitches = this;
    // One call for each page; together the five cover every group of ResetValues, so a key the
    // file lacks can fall back on a default.
    ResetPages(true, false, false, false, false);
    ResetPages(false, true, false, false, false);
    ResetPages(false, false, true, false, false);
    ResetPages(false, false, false, true, false);
    ResetPages(false, false, false, false, true);
    if (!QFileInfo::exists(FilePath()))
        applyClicked();
    // LoadOptions must run before the second applyClicked, because it copies a damaged file aside
    // before the new one replaces it.
    LoadOptions();
    // LoadOptions hands only some settings to the engine. This call sends the others, such as
    // gamma and sample rate, and writes the file back with corrected values.
    applyClicked();
}

// Works on whichever value set it is given and emits nothing; callers changing m_Values send
// luminanceUpdated themselves. Entry 0, own weights, changes nothing.
void COptionsModel::SetPresetWeights(OptionValues &values, int entry) const
{
    if (entry <= 0 || entry >= int(std::size(kLuminancePresetNumbers)))
        return;
    // The engine writes nothing for a number it does not know; the sliders then stay.
    float weights[3] = {values.luminance[0].Position(), values.luminance[1].Position(), values.luminance[2].Position()};
    // The entry is a place in the list; the engine gets the preset number stored there.
    m_pEnvironment->GetLuminancePreset(kLuminancePresetNumbers[entry], &weights[0], &weights[1], &weights[2]);
    for (int channel = 0; channel < 3; ++channel)
        values.luminance[channel].SetPosition(weights[channel]);
}

// Fills only the given set and neither signals nor sets anything in the engine, so LoadOptions can
// use it on a copy to get the defaults. It reads openCLAvailable and the field ranges from that
// set, which must therefore be in place already.
void COptionsModel::ResetValues(OptionValues &values, bool program, bool exportPage, bool calculation, bool formats,
                                bool automatics) const
{
    if (program) {
        for (QString &folder : values.folders)
            folder.clear();
        values.openCL = values.openCLAvailable;
        values.gamma.SetValue(2.2);
        values.gammaView = false;
        values.compression.SetPosition(0.2f);
        values.multithreadCompression = true;
        values.undoSave = true;
        // A tenth of the drive, in whole GB; an unreadable drive keeps the value.
        const double driveSize = m_pEnvironment->GetDriveSizeGB(Helper::UserFolder());
        // 500.7 GB gives 50. For 8 GB the result is 0, which the field's lower limit of 1 raises
        // to 1.
        if (driveSize > 0.0)
            values.undoSafetyMem.SetValue(std::floor(std::floor(driveSize) / 10.0));
        // The last of the six entries LoadOptions accepts.
        values.undoAmountIndex = 5;
        values.previewSize.SetValue(1.0);
        values.previewMode = 0;
        values.toolTips = true;
        values.progressBar = 3;
    }
    if (exportPage) {
        values.saveFormat = 2;
        values.useOriginalPath = true;
        for (QString &path : values.editorPaths)
            path.clear();
        values.editorNames[0] = QCoreApplication::translate("HDROptionsWindow", "Bildbearbeiter");
        values.editorNames[1] = QCoreApplication::translate("HDROptionsWindow", "Bildbearbeiter CS6");
        values.editorNames[2] = QCoreApplication::translate("HDROptionsWindow", "Bildbearbeiter LR4");
        values.editorNames[3] = QCoreApplication::translate("HDROptionsWindow", "Bildbearbeiter ELE11");
        for (int slot = 4; slot < OptionValues::kSlotCount; ++slot)
            values.editorNames[slot] = QStringLiteral("---");
        const QString *firstSet = std::find_if(std::begin(values.editorPaths), std::end(values.editorPaths),
                                               [](const QString &path) { return !path.isEmpty(); });
        values.selectedSlot =
            firstSet == std::end(values.editorPaths) ? 0 : int(firstSet - std::begin(values.editorPaths));
        values.exportPrefix.clear();
        values.exportSuffix = QStringLiteral("QUILLMERE");
    }
    if (calculation) {
        values.quality.ResetToDefault();
        values.kernelShape.ResetToDefault();
        // Entry 1 is the rate 0.65, which LoadOptions and applyClicked also fall back to.
        values.sampleRateIndex = 1;
        values.blurMode = 1;
        values.exposureCurve.ResetToDefault();
        values.tm3d.SetPosition(0.0f);
        // The weights follow the preset even when the choice already showed it, so a
        // reset never leaves "equal weights" on screen over other weights.
        values.luminancePreset = 1;
        // Called directly because SelectLuminancePreset returns early for an entry already chosen
        // and works on m_Values only.
        SetPresetWeights(values, 1);
        values.vrMaskMode = 0;
    }
    if (formats) {
        values.jpgQuality.ResetToDefault();
        values.jpgOptimize = false;
        values.jpgProgressive = false;
        values.tifCompression = 0;
        values.pngCompression = 2;
        values.pngInterlace = false;
    }
    if (automatics) {
        values.autoFirstImage = 1;
        values.resetPPOptimizer = false;
        values.resetGrainEngine = true;
        values.resetVirtualDetail = true;
        values.autoSafeBox = true;
        values.autoInfoBox = true;
        values.autoUndoRAW = false;
        values.autoUndoHDRpaint = false;
        values.autoUndoStencil = false;
        values.autoUndoSelectivePaint = false;
        values.autoUndoColorModule = false;
        values.autoRawDevOnImport = true;
        values.autoSaveImagePreviewMode = true;
        values.autoSaveImageCropWindow = true;
        values.batchRecursive = false;
        values.batchAutoLoad = false;
        values.videoSettingsReset = true;
        values.videoTimelineReduced = false;
    }
}

void COptionsModel::ResetPages(bool program, bool exportPage, bool calculation, bool formats, bool automatics)
{
    ResetValues(m_Values, program, exportPage, calculation, formats, automatics);
    // Signals go out after all values are set, so a listener reading the model sees the finished
    // reset.
    if (calculation) {
        emit qualityChanged();
        emit optimizeChanged();
        emit luminanceUpdated();
    }
    emit anythingChanged();
}

// False means the file could not be written; the values in memory are reset and the engine has
// them even then.
bool COptionsModel::ResetPagesAndApply(bool program, bool exportPage, bool calculation, bool formats, bool automatics)
{
    ResetPages(program, exportPage, calculation, formats, automatics);
    return applyClicked();
}

void COptionsModel::SelectCurrentLanguage()
{
    const int entry = m_Values.languageLocales.indexOf(m_pEnvironment->GetCurrentLocale());
    // A locale missing from the list leaves the index as it was.
    if (entry >= 0)
        m_Values.languageIndex = entry;
}

void COptionsModel::SetLanguageChoices(const QStringList &locales)
{
    m_Values.languageLocales = locales;
    // The first entry stands in when the current locale isn't listed. With an empty list, -1 makes
    // applyClicked leave the stored language alone.
    m_Values.languageIndex = locales.isEmpty() ? -1 : 0;
    SelectCurrentLanguage();
}

QString COptionsModel::GetFolder(int folder) const
{
    if (folder < 0 || folder >= OptionValues::kFolderCount)
        return QString();
    const QString &text = m_Values.folders[folder];
    // Empty means no folder was set and stays empty; only a set folder that no longer exists is
    // replaced.
    if (text.isEmpty())
        return text;
    // The program folder is the current directory while the program runs.
    return QFileInfo(text).isDir() ? text : QDir::currentPath();
}

QString COptionsModel::GetEditorPath(int slot) const
{
    if (slot < 0 || slot >= OptionValues::kSlotCount)
        return QString();
    const QString &path = m_Values.editorPaths[slot];
    if (path.isEmpty())
        return QString();
    // The disk is asked on each call, so a program removed since gives an empty text while its
    // stored path stays.
    const QFileInfo program(path);
    if (!program.isFile())
        return QString();
    // Programs here carry no ".exe"; an executable file counts as a program as well, and
    // so does the desktop entry of an application.
    const bool startable = path.right(4).toLower() == QStringLiteral(".exe") || program.isExecutable() ||
                           qm::platform::isDesktopEntryPath(path);
    // Whatever route put it there, this program is never started on its own result.
    return startable && !IsOwnProgram(path) ? path : QString();
}

// On false the slot keeps its former path. Whether the file exists is not checked here;
// GetEditorPath does that on reading.
bool COptionsModel::SetEditorPath(int slot, const QString &program)
{
    if (slot < 0 || slot >= OptionValues::kSlotCount || IsOwnProgram(program))
        return false;
    m_Values.editorPaths[slot] = program;
    return true;
}

QString COptionsModel::GetSelectedEditorPath() const
{
    return GetEditorPath(m_Values.selectedSlot);
}

QString COptionsModel::GetEditorName(int slot) const
{
    if (slot < 0 || slot >= OptionValues::kSlotCount)
        return QString();
    return m_Values.editorNames[slot];
}

int COptionsModel::GetUndoAmount() const
{
    // Without a chosen entry (a file naming none of the list) no undo point is dropped.
    const int entry = m_Values.undoAmountIndex;
    // LoadOptions stores -1 for a number outside the list, so this case does occur.
    if (entry < 0 || entry >= int(std::size(kUndoAmounts)))
        return kUndoAmounts[std::size(kUndoAmounts) - 1];
    return kUndoAmounts[entry];
}

SSaveFormatOptions COptionsModel::SaveFormatOptions() const
{
    SSaveFormatOptions formats;
    // Both compression entries can be -1 after a file named one outside its list.
    formats.tifCompression = m_Values.tifCompression;
    formats.pngCompression = m_Values.pngCompression;
    formats.pngInterlace = m_Values.pngInterlace;
    // The slider's own step, not the 0 to 1 position that options.ini stores.
    formats.jpgQuality = m_Values.jpgQuality.value;
    formats.jpgOptimize = m_Values.jpgOptimize;
    formats.jpgProgressive = m_Values.jpgProgressive;
    return formats;
}

void COptionsModel::CompressionLevelChanged()
{
    // Truncates to levels 0 to 5: position 0.5 gives 2, and only the maximum gives 5. LoadOptions
    // and applyClicked use the same formula and must change with it.
    m_pEnvironment->SetCompressionLevel(int(m_Values.compression.Position() * 5.0f));
    emit anythingChanged();
}

void COptionsModel::UndoSaveChanged()
{
    // Reaches the engine at once, but the file only with the next applyClicked.
    m_pEnvironment->SetUndoSave(m_Values.undoSave ? 1 : 0);
    emit anythingChanged();
}

void COptionsModel::TM3dChanged()
{
    // Position 0.5 gives strength 10. applyClicked neither stores nor sends this value.
    m_pEnvironment->SetTM3d(int(m_Values.tm3d.Position() * 20.0f));
    emit anythingChanged();
}

void COptionsModel::SetSelectedExternalEditor(int slot)
{
    // As unsigned, a negative slot becomes a huge number, so one comparison rejects both ends; the
    // former selection then stays.
    if (unsigned(slot) < unsigned(OptionValues::kSlotCount))
        m_Values.selectedSlot = slot;
}
