// Feeds arbitrary bytes as "options.ini" to the options reader; users edit the file by
// hand. Beyond not crashing: every value read lies in its control's range, and what was
// read comes back unchanged after the file has been written anew and read again.

#include "settings_files_fuzz.h"

#include "options/options_environment.h"
#include "options/options_model.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

// The options' engine side as the engine keeps it, without the engine: the fuzzer
// watches the file, not the hand-over.
int COptionsEnvironment::GetCalcForceMode()
{
    return 1; // no graphics card: the OpenCL box stays off whatever the file says
}
// This setter and the empty ones below drop what they are given, so nothing passed to them can
// come back by way of the environment. The luminance weights further down are the exception: they
// are kept and can be read again.
void COptionsEnvironment::SetCalcForceMode(int) {}
void COptionsEnvironment::SetGamma(float) {}
void COptionsEnvironment::SetCompressionLevel(int) {}
void COptionsEnvironment::SetUndoSave(int) {}
void COptionsEnvironment::SetPreviewSize(float) {}
void COptionsEnvironment::SetPreviewSizeMode(int) {}
void COptionsEnvironment::SetUnitKernelMultiplier(float) {}
void COptionsEnvironment::SetKernelExponent(float) {}
void COptionsEnvironment::SetSampleRate(float) {}
void COptionsEnvironment::SetTM3d(int) {}

namespace
{

// Shared by SetLuminanceWeights and GetLuminanceWeights and never reset between inputs: a call to
// the setter for one input is still in force when the next one starts. The thirds hold until the
// first such call.
float g_OptionsFuzzWeights[3] = {1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f};

[[noreturn]] void optionsFuzzFail(const char *what)
{
    std::fprintf(stderr, "options file: %s\n", what);
    std::abort();
}

// Both bounds are allowed values. Slider values are whole numbers, so unlike the fields below they
// need no test for NaN.
void optionsFuzzCheckSlider(const OptionSlider &slider, const char *what)
{
    if (slider.value < slider.minimum || slider.value > slider.maximum)
        optionsFuzzFail(what);
}

void optionsFuzzCheckField(const OptionField &field, const char *what)
{
    // NaN compares false with both bounds and would pass the two range tests, hence the separate
    // test for a finite value.
    if (!std::isfinite(field.value) || field.value < field.minimum || field.value > field.maximum)
        optionsFuzzFail(what);
}

// For choices that must always name an entry: a count of 3 admits 0, 1 and 2, and -1 fails, unlike
// in optionsFuzzCheckEntry.
void optionsFuzzCheckIndex(int index, int count, const char *what)
{
    if (index < 0 || index >= count)
        optionsFuzzFail(what);
}

// A list entry: one of the list, or none (-1) where the file named none of it.
void optionsFuzzCheckEntry(int index, int count, const char *what)
{
    if (index < -1 || index >= count)
        optionsFuzzFail(what);
}

// Run twice per input, on the values as loaded and again after they have been applied. The first
// value out of range ends the process, so a report names one fault even if there are more.
void optionsFuzzCheckRanges(const OptionValues &v)
{
    optionsFuzzCheckField(v.gamma, "gamma out of range");
    optionsFuzzCheckField(v.undoSafetyMem, "free space out of range");
    optionsFuzzCheckField(v.previewSize, "preview size out of range");
    optionsFuzzCheckSlider(v.compression, "compression out of range");
    optionsFuzzCheckSlider(v.quality, "quality out of range");
    optionsFuzzCheckSlider(v.kernelShape, "kernel shape out of range");
    optionsFuzzCheckSlider(v.jpgQuality, "JPEG quality out of range");
    for (const OptionSlider &weight : v.luminance)
        optionsFuzzCheckSlider(weight, "luminance weight out of range");
    // Each weight may be in range on its own while all three are zero. SetLuminanceWeights would
    // then divide by 1 and keep 0, 0, 0, which leaves no brightness at all.
    if (v.luminance[0].value + v.luminance[1].value + v.luminance[2].value == 0)
        optionsFuzzFail("three empty luminance weights");
    optionsFuzzCheckEntry(v.saveFormat, 3, "export format out of range");
    optionsFuzzCheckIndex(v.selectedSlot, OptionValues::kSlotCount, "selected slot out of range");
    optionsFuzzCheckEntry(v.undoAmountIndex, 6, "undo amount out of range");
    optionsFuzzCheckIndex(v.previewMode, 3, "preview mode out of range");
    optionsFuzzCheckEntry(v.progressBar, 4, "progress choice out of range");
    optionsFuzzCheckIndex(v.sampleRateIndex, OptionValues::kSampleRateCount, "sample rate out of range");
    optionsFuzzCheckEntry(v.luminancePreset, 4, "luminance preset out of range");
    optionsFuzzCheckEntry(v.vrMaskMode, 2, "mask mode out of range");
    optionsFuzzCheckEntry(v.tifCompression, 4, "TIFF compression out of range");
    optionsFuzzCheckEntry(v.pngCompression, 4, "PNG compression out of range");
    optionsFuzzCheckEntry(v.autoFirstImage, 2, "first image out of range");
    if (v.openCL)
        optionsFuzzFail("OpenCL on without a graphics card");
}

// Every stored value, for comparing two reads.
QStringList optionsFuzzDescribe(const OptionValues &v)
{
    // The lists of two reads are compared position by position, so the order here is fixed and a
    // value left out would go uncompared.
    QStringList lines;
    for (const QString &folder : v.folders)
        lines << folder;
    for (int slot = 0; slot < OptionValues::kSlotCount; ++slot)
        lines << v.editorPaths[slot] << v.editorNames[slot];
    lines << v.exportPrefix << v.exportSuffix;
    // Seventeen significant digits tell any two different doubles apart, so even a change in the
    // last bit shows up as a different text.
    for (double number : {v.gamma.value, v.undoSafetyMem.value, v.previewSize.value})
        lines << QString::number(number, 'g', 17);
    for (int number : {v.compression.value, v.quality.value, v.kernelShape.value, v.jpgQuality.value,
                       v.luminance[0].value, v.luminance[1].value, v.luminance[2].value, v.saveFormat, v.selectedSlot,
                       v.undoAmountIndex, v.previewMode, v.progressBar, v.sampleRateIndex, v.luminancePreset,
                       v.vrMaskMode, v.tifCompression, v.pngCompression, v.autoFirstImage})
        lines << QString::number(number);
    for (bool flag : {v.gammaView,
                      v.useOriginalPath,
                      v.multithreadCompression,
                      v.undoSave,
                      v.toolTips,
                      v.jpgProgressive,
                      v.jpgOptimize,
                      v.pngInterlace,
                      v.resetPPOptimizer,
                      v.resetGrainEngine,
                      v.resetVirtualDetail,
                      v.autoSafeBox,
                      v.autoInfoBox,
                      v.autoUndoRAW,
                      v.autoUndoHDRpaint,
                      v.autoUndoStencil,
                      v.autoUndoSelectivePaint,
                      v.autoUndoColorModule,
                      v.autoRawDevOnImport,
                      v.autoSaveImagePreviewMode,
                      v.autoSaveImageCropWindow,
                      v.batchRecursive,
                      v.batchAutoLoad,
                      v.videoSettingsReset,
                      v.videoTimelineReduced})
        lines << QString::number(int(flag));
    return lines;
}

} // namespace

void COptionsEnvironment::SetLuminanceWeights(float red, float green, float blue)
{
    // Scales the weights to a sum of 1: 1, 2, 1 has the sum 4 and becomes 0.25, 0.5, 0.25. A sum
    // that is zero, negative or NaN gives the divisor 1, which avoids a division by zero and keeps
    // the weights as passed.
    const float sum = red + green + blue;
    const float divisor = sum > 0.0f ? sum : 1.0f;
    g_OptionsFuzzWeights[0] = red / divisor;
    g_OptionsFuzzWeights[1] = green / divisor;
    g_OptionsFuzzWeights[2] = blue / divisor;
}

void COptionsEnvironment::GetLuminanceWeights(float *red, float *green, float *blue)
{
    *red = g_OptionsFuzzWeights[0];
    *green = g_OptionsFuzzWeights[1];
    *blue = g_OptionsFuzzWeights[2];
}

void COptionsEnvironment::GetLuminancePreset(int preset, float *red, float *green, float *blue)
{
    // Any preset other than 1 to 3 leaves the three outputs untouched, so the caller must have set
    // them beforehand. Presets 2 and 3 add up to 1, preset 1 to 0.9999.
    switch (preset) {
    case 1:
        *red = *green = *blue = 0.3333f;
        break;
    case 2:
        *red = 0.2125f, *green = 0.7154f, *blue = 0.0721f;
        break;
    case 3:
        *red = 0.299f, *green = 0.587f, *blue = 0.114f;
        break;
    default:
        break;
    }
}

// A fixed size whatever the path, so that an input gives the same result on every machine, however
// large its disks are.
double COptionsEnvironment::GetDriveSizeGB(const QString &)
{
    return 931.0;
}

QString COptionsEnvironment::GetCurrentLocale()
{
    // Fixed as well, so the language of the machine has no influence; SetLocale below does not
    // change it.
    return QStringLiteral("de_DE");
}

void COptionsEnvironment::SetLocale(const QString &) {}

int FuzzOptionsFile(const uint8_t *data, size_t size)
{
    // The user folder lies in the fuzzer's own folder.
    static const bool homeSet = [] {
        // Runs once per process, on the first input. HOME has to be set before the path of the
        // options file is asked for below, or the run could overwrite the real options of whoever
        // starts the fuzzer.
        const QString home = SettingsFuzzPath(QStringLiteral("home"));
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(home));
        return true;
    }();
    (void)homeSet;

    const QString path = COptionsModel::FilePath();
    // Clears away what the previous input left at this path, including the file its applyClicked
    // wrote.
    QFile::remove(path);
    {
        // The inner block closes the file at its end, which flushes the buffered bytes before
        // LoadOptions reads them.
        QFile file(path);
        // A file that cannot be opened or is written short says nothing about the reader, so the
        // input is skipped rather than reported.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            return 0;
    }

    COptionsModel first;
    // Whether this read reports a problem is not looked at, since arbitrary bytes may well be
    // refused. The values must be in range either way.
    first.LoadOptions();
    optionsFuzzCheckRanges(first.Values());
    if (!first.applyClicked())
        optionsFuzzFail("the file could not be written");
    // Checked again because applying may alter values, and it is these values, not those first
    // loaded, that the second read is compared with.
    optionsFuzzCheckRanges(first.Values());

    // A fresh model, so that its values come from the file just written and not from members of
    // the first one. Here a refusal is a failure, as the program wrote the file itself.
    COptionsModel second;
    second.LoadOptions();
    if (!second.FileProblem().isEmpty())
        optionsFuzzFail("the file written was refused");
    if (optionsFuzzDescribe(second.Values()) != optionsFuzzDescribe(first.Values()))
        optionsFuzzFail("values changed on the way through a file");
    return 0;
}
