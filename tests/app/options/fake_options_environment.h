/*
 * Stands in for the engine so that a test can see what the options told it. Most setters append
 * their name and value to one list in call order, which CallNames and Last read back; SetLocale
 * fills a list of its own and so does not show up among the calls. The getters answer from public
 * fields, which a test may set before it starts a model and which the setters for the mode and the
 * weights also update.
 */
#pragma once
// An options environment that records what the options hand over instead of changing
// the engine's process-wide state, with the engine's own luminance rules.

#include "options/options_environment.h"

#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

class FakeOptionsEnvironment : public COptionsEnvironment
{
public:
    struct Call {
        QString name;
        double value;
    };

    int forceMode = 0;
    double driveSizeGB = 931.5;
    QString currentLocale = QStringLiteral("de_DE");
    QStringList storedLocales;
    float weights[3] = {0.2125f, 0.7154f, 0.0721f};
    std::vector<Call> calls;

    int GetCalcForceMode() override { return forceMode; }
    // The mode is kept as well as recorded, so a later GetCalcForceMode returns what the options
    // forced.
    void SetCalcForceMode(int mode) override
    {
        forceMode = mode;
        record("SetCalcForceMode", mode);
    }
    void SetGamma(float gamma) override { record("SetGamma", gamma); }
    void SetCompressionLevel(int level) override { record("SetCompressionLevel", level); }
    void SetUndoSave(int save) override { record("SetUndoSave", save); }
    void SetPreviewSize(float megapixels) override { record("SetPreviewSize", megapixels); }
    void SetPreviewSizeMode(int mode) override { record("SetPreviewSizeMode", mode); }
    void SetUnitKernelMultiplier(float multiplier) override { record("SetUnitKernelMultiplier", multiplier); }
    void SetKernelExponent(float exponent) override { record("SetKernelExponent", exponent); }
    void SetSampleRate(float rate) override { record("SetSampleRate", rate); }
    void SetTM3d(int strength) override { record("SetTM3d", strength); }
    void SetLuminanceWeights(float red, float green, float blue) override
    {
        const float sum = red + green + blue;
        // Weights whose sum is zero or negative are stored undivided, which avoids a division by
        // zero; 0, 0, 0 stays 0, 0, 0.
        const float divisor = sum > 0.0f ? sum : 1.0f;
        weights[0] = red / divisor;
        weights[1] = green / divisor;
        weights[2] = blue / divisor;
        // The recorded value is the sum before dividing; the single weights are read from the
        // weights field.
        record("SetLuminanceWeights", sum);
    }
    void GetLuminanceWeights(float *red, float *green, float *blue) override
    {
        *red = weights[0];
        *green = weights[1];
        *blue = weights[2];
    }
    // GetLuminancePreset stays the engine's: it only reads constants.
    double GetDriveSizeGB(const QString &) override { return driveSizeGB; }
    QString GetCurrentLocale() override { return currentLocale; }
    void SetLocale(const QString &locale) override { storedLocales << locale; }

    QStringList CallNames() const
    {
        QStringList names;
        for (const Call &call : calls)
            names << call.name;
        return names;
    }
    // The value of the last call of that name; NaN when there was none.
    double Last(const char *name) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == QLatin1String(name))
                return it->value;
        return std::numeric_limits<double>::quiet_NaN();
    }

private:
    // A float widens to double here, so 2.2f is recorded as about 2.20000005 and needs a
    // comparison with tolerance.
    void record(const char *name, double value) { calls.push_back({QString::fromLatin1(name), value}); }
};
