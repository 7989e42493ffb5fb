/*
 * Resolves which host answers the pipeline's requests and supplies the colour arithmetic for
 * toning. Both registrations only store a pointer, so the caller keeps ownership and the host must
 * outlive its use. PP_Host looks the host up afresh at each call.
 */
#include "pipeline_hooks.h"

#include <QCoreApplication>
#include <QStringLiteral>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

IPostProcessingHost g_defaultHost;
IPostProcessingHost *g_host = nullptr;
thread_local IPostProcessingHost *t_threadHost = nullptr;

} // namespace

void IPostProcessingDockAccess::getVirtualDetailValues(float *strength, float colours[7]) const
{
    *strength = 0.0f;
    for (int i = 0; i < 7; ++i)
        colours[i] = 0.0f;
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

void PP_SetThreadHost(IPostProcessingHost *host)
{
    t_threadHost = host;
}

IPostProcessingHost &PP_Host()
{
    // The thread's own host goes first, so a worker never reaches the registered one while its own
    // is set.
    if (t_threadHost)
        return *t_threadHost;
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
    // The remainder keeps the sign: h = -0.1 gives s = -0.6, k = -1, wrapped to 5, and t = 0.4
    // from magenta towards red.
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
    // With exponent 0 the offset keeps a zero channel at 0, where pow(0, 0) would give 1.
    const float e = exponent + 0.01f;
    r = std::pow(r, e);
    g = std::pow(g, e);
    b = std::pow(b, e);
    float length = std::sqrt(r * r + g * g + b * b);
    // Black has length 0; the floor avoids dividing by it.
    if (length < 0.001f)
        length = 0.001f;
    *outR = r / length;
    *outG = g / length;
    *outB = b / length;
}
