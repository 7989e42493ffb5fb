#pragma once
// The program options: every value the options window shows, with its default and its
// range, read from and written to "options.ini" in the user folder, and handed to the
// engine when applied. The window puts its controls on top of this model; everybody
// else asks the window, which forwards to the accessors below.

#include "foundation/options_access.h"
#include "options/options_environment.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// A value slider's whole-number value within its range. Files keep it as a position
// (value - minimum) / (maximum - minimum); reading a position back quantises it to a
// whole value, so write and read are exact for every value of the range.
struct OptionSlider {
    int minimum = 0;
    int maximum = 100;
    int resetValue = 0;
    int value = 0;

    float Position() const;
    // minimum + integer part of position x (maximum - minimum + 1), limited to the range.
    void SetPosition(float position);
    void SetValue(int newValue);
    void ResetToDefault() { value = resetValue; }
};

// A number field with a range and a fixed number of decimals; a value set is rounded to
// the decimals and limited to the range.
struct OptionField {
    double minimum = 0.0;
    double maximum = 1.0;
    int decimals = 0;
    double value = 0.0;

    void SetValue(double newValue);
    // A maximum below the minimum is taken as the minimum.
    void SetRange(double newMinimum, double newMaximum);
};

// Every option value, grouped by the window's pages. Choice values are list indices.
struct OptionValues {
    static constexpr int kFolderCount = 5;
    static constexpr int kSlotCount = 12;
    static constexpr int kSampleRateCount = 6;

    // "Programm"
    QString folders[kFolderCount]; // projects, series, single images, results, presets
    OptionField gamma{0.1, 9.9, 1, 2.2};
    bool gammaView = false;
    QStringList languageLocales; // item data of the language choice, such as "de_DE"
    int languageIndex = -1;
    bool openCLAvailable = false; // the OpenCL box can only be switched on when set
    bool openCL = false;
    OptionSlider compression{0, 5, 2, 1};
    bool multithreadCompression = true;
    bool undoSave = true;
    int undoAmountIndex = 5;                     // 1, 5, 10, 20, 50, any number
    OptionField undoSafetyMem{1.0, 1.0, 0, 1.0}; // whole GB; the range follows the drive
    OptionField previewSize{0.3, 8.3, 2, 1.0};   // megapixels
    int previewMode = 0;                         // 0 by size, 1 one to one, 2 fast
    bool toolTips = true;
    int progressBar = 3; // progress window: never, after 0.5 s, after 1 s, always

    // "Export"
    int saveFormat = 2; // ".tif", ".jpg", ".tiff"
    bool useOriginalPath = true;
    QString editorPaths[kSlotCount];
    QString editorNames[kSlotCount];
    int selectedSlot = 0;
    QString exportPrefix;
    QString exportSuffix;

    // "Berechnung"
    OptionSlider quality{1, 200, 100, 100};
    OptionSlider kernelShape{1, 100, 50, 50};
    int sampleRateIndex = 1;                     // into kSampleRates; -1 when no rate is chosen
    int blurMode = 1;                            // not stored
    OptionSlider exposureCurve{-100, 100, 0, 0}; // not stored
    OptionSlider tm3d{0, 20, 0, 0};              // not stored
    int luminancePreset = 1;                     // list entry: own weights, equal, SDTV, HDTV
    OptionSlider luminance[3] = {{0, 100, 50, 33}, {0, 100, 50, 33}, {0, 100, 50, 33}};
    int vrMaskMode = 0;

    // "Speicherformate"
    OptionSlider jpgQuality{10, 100, 95, 95};
    bool jpgProgressive = false;
    bool jpgOptimize = false;
    int tifCompression = 0; // none, PackBits, Deflate, LZW
    int pngCompression = 2; // none, fast, normal, maximal
    bool pngInterlace = false;

    // "Automatiken"
    int autoFirstImage = 1; // HDR image, tone-mapped image
    bool resetPPOptimizer = false;
    bool resetGrainEngine = true;
    bool resetVirtualDetail = true;
    bool autoSafeBox = true;
    bool autoInfoBox = true;
    bool autoUndoRAW = false;
    bool autoUndoHDRpaint = false;
    bool autoUndoStencil = false;
    bool autoUndoSelectivePaint = false;
    bool autoUndoColorModule = false;
    bool autoRawDevOnImport = true;
    bool autoSaveImagePreviewMode = true;
    bool autoSaveImageCropWindow = true;
    bool batchRecursive = false;
    bool batchAutoLoad = false;
    bool videoSettingsReset = true;
    bool videoTimelineReduced = false;
};

class COptionsModel : public QObject, public IOptionSwitches
{
    Q_OBJECT

public:
    enum Folder { FolderProjects = 0, FolderSeries, FolderSingle, FolderResults, FolderPresets };
    enum LuminanceChannel { LuminanceRed = 0, LuminanceGreen, LuminanceBlue };

    static constexpr float kSampleRates[OptionValues::kSampleRateCount] = {0.45f, 0.65f, 1.0f, 1.7f, 2.5f, 3.9f};
    // Engine preset number of each entry of the luminance choice; entry 0 is the user's own.
    static constexpr int kLuminancePresetNumbers[4] = {-1, 1, 3, 2};
    static constexpr int kUndoAmounts[6] = {1, 5, 10, 20, 50, 0x7FFFFFF};

    // Takes the environment over; without one the model talks to the engine itself.
    // The values start at their factory defaults; nothing is read or written yet.
    explicit COptionsModel(std::unique_ptr<COptionsEnvironment> environment = {}, QObject *parent = nullptr);
    // Unregisters itself when it is the program's options.
    ~COptionsModel() override;

    // The start of a run: the model becomes the program's options (g_OptionSwitches),
    // then factory defaults on every page, a complete file created when there is none,
    // the file read and then applied, so that the engine holds every calculation setting
    // and the file is rewritten in full.
    void InitializeFromFile();

    // "options.ini" in the user folder.
    static QString FilePath();
    // Where a damaged "options.ini" is kept when the defaults take its place.
    static QString DamagedFilePath();

    const OptionValues &Values() const { return m_Values; }
    // For the window's controls; values set here reach the engine at the next apply.
    OptionValues &Values() { return m_Values; }

    // ---- File

    // Reads the file into the values, key by key. Missing keys keep their values (a few
    // fall back to a fixed value); a value that does not convert reads as its type's zero
    // (a slider at its minimum), a list entry outside its list as none (-1, written back
    // so); numbers outside a range are limited to it. Lines the bounded reader would
    // refuse (a section name cut short, a serialised value of an unknown kind) cost only
    // themselves: the file is then kept as DamagedFilePath(), with a log line.
    void LoadOptions();
    // The damaged lines of the last read, one after the other; empty when there were none.
    QString FileProblem() const { return m_sFileProblem; }
    // Whether the last read kept a damaged file as DamagedFilePath().
    bool DamagedFileKept() const { return m_bDamagedFileKept; }
    // Clears the file and writes every key, handing the calculation settings to the
    // engine on the way. Returns false when the file could not be written (WriteProblem()
    // tells why); the old file then stays as it was, and the values and the engine keep
    // the new settings either way. A slot naming this program itself is cleared first.
    bool applyClicked();
    // Why the last write failed, in the system's words; empty after a write that worked.
    QString WriteProblem() const { return m_sWriteProblem; }
    // Factory defaults for each chosen page; writes nothing.
    void ResetPages(bool program, bool exportPage, bool calculation, bool formats, bool automatics);
    bool ResetPagesAndApply(bool program, bool exportPage, bool calculation, bool formats, bool automatics);
    // Selects the language entry of the program's current locale; no match changes nothing.
    void SelectCurrentLanguage();
    // The language choice's entries by their locales, the first chosen unless the program's
    // current locale is among them.
    void SetLanguageChoices(const QStringList &locales);

    // Set by applyClicked; the window clears it each time it is shown.
    bool IsApplied() const { return m_bApplied; }
    void ClearApplied() { m_bApplied = false; }

    // ---- Accessors

    // The folder's text; a text naming a folder that does not exist gives the current
    // directory, an empty text stays empty.
    QString GetFolder(int folder) const;
    QString GetProjectFolder() const override { return GetFolder(FolderProjects); }
    QString GetSeriesFolder() const override { return GetFolder(FolderSeries); }
    QString GetSingleFolder() const override { return GetFolder(FolderSingle); }
    QString GetResultsFolder() const override { return GetFolder(FolderResults); }
    QString GetPresetsPath() const override { return GetFolder(FolderPresets); }
    // The slot's program when it names an existing program file (an executable, a name
    // ending in ".exe" or an application's desktop entry) other than this program, else
    // an empty text.
    QString GetEditorPath(int slot) const;
    // Puts the program into slot 0..11, unless it is this program itself: then the slot
    // keeps what it had and the result is false.
    bool SetEditorPath(int slot, const QString &program);
    QString GetSelectedEditorPath() const;
    QString GetEditorName(int slot) const;
    QString GetExportPrefix() const { return m_Values.exportPrefix; }
    QString GetExportSuffix() const { return m_Values.exportSuffix; }
    bool AlwaysShowSecurityQueries() const override { return m_Values.autoSafeBox; }
    bool AlwaysShowInformation() const override { return m_Values.autoInfoBox; }
    int ProgressDisplayChoice() const override { return m_Values.progressBar; }
    bool DisplayGammaOnView() const override { return m_Values.gammaView; }
    bool OptimizersOnAtStart() const override { return m_Values.resetPPOptimizer; }
    bool MultiThreadCompression() const override { return m_Values.multithreadCompression; }
    SSaveFormatOptions SaveFormatOptions() const override;
    // Most undo points kept; 0x7FFFFFF stands for any number.
    int GetUndoAmount() const;
    // Slots outside 0..11 change nothing.
    void SetSelectedExternalEditor(int slot);

    // ---- Values the engine takes at once, while the window is still open

    // The compression level (integer part of its position x 5), then anythingChanged.
    void CompressionLevelChanged();
    // Undo saving 1 or 0, then anythingChanged.
    void UndoSaveChanged();
    // The 3D tone-mapping strength (integer part of its position x 20), then anythingChanged.
    void TM3dChanged();

    // ---- Luminance weights

    // The chosen preset's weights onto the sliders; entry 0 (own weights) changes nothing.
    void luminancePresetSelected();
    // Selects the luminance preset entry as the window's choice does: a change of entry
    // runs luminancePresetSelected.
    void SelectLuminancePreset(int entry);
    // After the user moved one weight slider: the two others share the rest in their
    // ratio, so the weights keep summing to one; the choice switches to own weights.
    void luminanceSliderUpdated(int movedChannel);
    // Moves one weight slider as the user would, then rebalances.
    void MoveLuminanceSlider(int channel, int value);
    // The sliders' weights to the engine; nothing else changes.
    void ApplyLuminanceWeights() override;
    // Sets the sliders (quantised) and hands them to the engine; the preset choice stays.
    void SetLuminanceWeights(float red, float green, float blue);

Q_SIGNALS:
    // Raised where the window's own handlers must run: a change it should mark, the
    // quality and exposure-curve pictures, the luminance pictures.
    void anythingChanged();
    void qualityChanged();
    void optimizeChanged();
    void luminanceUpdated();

private:
    // Factory defaults of the chosen pages on the given values; emits nothing.
    void ResetValues(OptionValues &values, bool program, bool exportPage, bool calculation, bool formats,
                     bool automatics) const;
    // The preset's weights onto the sliders of the given values.
    void SetPresetWeights(OptionValues &values, int entry) const;
    float LuminanceWeight(int channel) const { return m_Values.luminance[channel].Position(); }
    // Clears every slot that names this program itself, each with a log line naming the
    // step (a stored path read back, a write).
    void DropOwnPrograms(const char *step);

    std::unique_ptr<COptionsEnvironment> m_pEnvironment;
    OptionValues m_Values;
    bool m_bApplied = false;
    QString m_sFileProblem;
    QString m_sWriteProblem;
    bool m_bDamagedFileKept = false;
};
