#include "pipeline_hooks.h"

#include <QCoreApplication>
#include <QStringLiteral>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

IPostProcessingHost g_defaultHost;
IPostProcessingHost *g_host = nullptr;

const char *const kSpectrumKeys[13] = {
    "Red", "Orange", "Yellow", "YellowGreen", "Green", "GreenCyan", "Cyan",
    "CyanBlue", "Blue", "BluePurple", "Purple", "Magenta", "MagentaRed",
};

QString dockKey(const char *name)
{
    return QStringLiteral("PostProcessingDock/") + QLatin1String(name);
}

} // namespace

int IPostProcessingDockAccess::getGreyColorSpace() const
{
    for (int space = 4; space >= 2; --space)
        if (isOn(dockKey("m_pGreyColorSpace") + QString::number(space)))
            return space;
    return 1;
}

void IPostProcessingDockAccess::getColorSpectrumValues(float values[13]) const
{
    for (int i = 0; i < 13; ++i)
        values[i] = relativeValue(dockKey("m_pColorSpectrumSlider") + QLatin1String(kSpectrumKeys[i]), 0.5f);
}

int IPostProcessingDockAccess::getGrainColorSpace() const
{
    if (isOn(dockKey("m_pGrainSpaceButton3")))
        return 2;
    return isOn(dockKey("m_pGrainSpaceButton2")) ? 1 : 0;
}

int IPostProcessingDockAccess::getAnalogGrainForm() const
{
    int form = 0;
    for (int button = 2; button <= 6; ++button)
        if (isOn(dockKey("m_pGrainAnalogFormButton") + QString::number(button)))
            form = 3 * (button - 1);
    return form;
}

bool IPostProcessingDockAccess::isFocusPeakingOn() const
{
    return isOn(dockKey("m_pFocusPeakingButton"));
}

float IPostProcessingDockAccess::getFocusPeakingThreshold() const
{
    return relativeValue(dockKey("m_pFocusPeakingValueSlider"), 0.0f);
}

void IPostProcessingDockAccess::getVirtualDetailValues(float *strength, float colours[7]) const
{
    *strength = 0.0f;
    for (int i = 0; i < 7; ++i)
        colours[i] = 0.0f;
}

bool IPostProcessingDockAccess::getFilmType(int, float[25]) const
{
    return false;
}

void IPostProcessingHost::outOfMemory()
{
    const QByteArray text =
        QCoreApplication::translate("IExposure", "Es steht nicht genug Arbeitsspeicher zur Verfügung.").toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::exit(-1);
}

void PP_SetHost(IPostProcessingHost *host)
{
    g_host = host;
}

IPostProcessingHost &PP_Host()
{
    return g_host ? *g_host : g_defaultHost;
}

void PP_ColorTonesColor(float h, float *r, float *g, float *b)
{
    static const float circle[6][3] = {
        {1.0f, 0.1f, 0.1f}, {1.0f, 1.0f, 0.1f}, {0.1f, 1.0f, 0.1f},
        {0.1f, 1.0f, 1.0f}, {0.1f, 0.1f, 1.0f}, {1.0f, 0.1f, 1.0f},
    };
    const float s = 6.0f * h;
    const float whole = std::floor(s);
    int k = int(whole) % 6;
    if (k < 0)
        k += 6;
    const int next = (k + 1) % 6;
    const float t = s - whole;
    *r = (1.0f - t) * circle[k][0] + t * circle[next][0];
    *g = (1.0f - t) * circle[k][1] + t * circle[next][1];
    *b = (1.0f - t) * circle[k][2] + t * circle[next][2];
}

void PP_SaturateColorTone(float r, float g, float b, float exponent, float *outR, float *outG, float *outB)
{
    const float e = exponent + 0.01f;
    r = std::pow(r, e);
    g = std::pow(g, e);
    b = std::pow(b, e);
    float length = std::sqrt(r * r + g * g + b * b);
    if (length < 0.001f)
        length = 0.001f;
    *outR = r / length;
    *outG = g / length;
    *outB = b / length;
}
