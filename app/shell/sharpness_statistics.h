#pragma once
// The statistics of the sharpness check of light frames: each frame's sharpness divided
// by its brightness (a brighter frame shows more contrast at the same focus), scaled so
// that the sharpest frame has 1.0, and four limits below which frames may be dropped.

#include <QString>
#include <QStringList>

#include <vector>

// The limit choices as the options file stores them; any other positive value takes the
// average as limit.
enum ESharpnessLimit : int {
    eSharpnessKeepAll = 0,
    eSharpnessT90 = 1, // about 90 % of the frames reach it
    eSharpnessT50 = 2,
    eSharpnessT10 = 3,
    eSharpnessSigma = 4, // average - 2 sigma
};

struct SSharpnessStatistics {
    float minimum = 1e9f;
    float average = 0.0f;
    float maximum = 0.0f;
    float sigma = 0.0f; // the standard deviation over all frames
    float sigmaLimit = 0.0f;
    float t90 = 0.0f;
    float t50 = 0.0f;
    float t10 = 0.0f;
    // The frames whose value reaches each limit.
    int kSigma = 0;
    int k90 = 0;
    int k50 = 0;
    int k10 = 0;
};

// sharpness / (luminance + 0.00001) of each frame.
float SharpnessNorm(float sharpness, float luminance);
// Divides every value by the largest (at least 1e-11).
void NormaliseToLargest(std::vector<float> &norms);

// The limit below which about the share q of the values lies, taken from the values' own
// order: the floor(q x count)-th value from the lowest (counted from 0, at most the
// largest), so that at most the share q lies below it and the limit is always one of the
// values. Equal values all reach it. 0 without values.
float SharpnessPercentile(const std::vector<float> &norms, float q);

SSharpnessStatistics CalcSharpnessStatistics(const std::vector<float> &norms);

// The limit of a stored choice (eSharpnessKeepAll is not a limit: it gives the average too).
float SharpnessLimit(const SSharpnessStatistics &statistics, int choice);

// The report of the check, one entry per line: the statistics, then one row per frame
// with its value, a "+" under each limit it reaches, and its path.
QStringList SharpnessReportLines(const SSharpnessStatistics &statistics, const std::vector<float> &norms,
                                 const QStringList &paths);
