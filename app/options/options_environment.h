#pragma once
// What the options model asks of the rest of the program: the engine setters that
// receive the calculation settings, the engine's luminance presets, the size of the
// drive holding the user folder and the program state's interface language. The
// default implementation talks to the real engine and program state; tests derive from
// it to watch the hand-over without touching engine-wide state.

#include <QString>

class COptionsEnvironment
{
public:
    virtual ~COptionsEnvironment() = default;

    // Forced calculation mode: 0 none, 1 every calculation on the processor.
    virtual int GetCalcForceMode();
    virtual void SetCalcForceMode(int mode);

    virtual void SetGamma(float gamma);
    virtual void SetCompressionLevel(int level);
    virtual void SetUndoSave(int save);
    virtual void SetPreviewSize(float megapixels);
    virtual void SetPreviewSizeMode(int mode);
    virtual void SetUnitKernelMultiplier(float multiplier);
    virtual void SetKernelExponent(float exponent);
    virtual void SetSampleRate(float rate);
    // Strength of the 3D tone mapping, 0..20.
    virtual void SetTM3d(int strength);

    // The engine normalises the weights to a sum of 1 when their sum is above 0.
    virtual void SetLuminanceWeights(float red, float green, float blue);
    virtual void GetLuminanceWeights(float *red, float *green, float *blue);
    // Writes nothing for a preset number the engine does not know.
    virtual void GetLuminancePreset(int preset, float *red, float *green, float *blue);

    // Total size in GB (2^30 bytes) of the drive holding path; -1 when it cannot be read.
    virtual double GetDriveSizeGB(const QString &path);

    // Locale text of the running interface language, such as "de_DE".
    virtual QString GetCurrentLocale();
    // Stores the language for the next start; unsupported texts change nothing.
    virtual void SetLocale(const QString &locale);
};
