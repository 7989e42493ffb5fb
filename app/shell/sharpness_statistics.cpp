/*
 * Turns the sharpness measures of a list of frames into limits, counts the frames that reach each
 * limit and writes both out as a text table. Measures are first made comparable by dividing by
 * luminance, then scaled to the largest; the statistics take the list as it is given and do not
 * scale it themselves. The percentile limits are values of actual frames, the sigma limit is
 * computed from average and spread. The report needs the same list the statistics came from, or
 * its marks would not match the counts.
 */
#include "shell/sharpness_statistics.h"

#include <algorithm>
#include <cmath>

namespace
{

int CountReaching(const std::vector<float> &norms, float limit)
{
    return int(std::count_if(norms.begin(), norms.end(), [limit](float norm) { return norm >= limit; }));
}

} // namespace

float SharpnessNorm(float sharpness, float luminance)
{
    // The small addend keeps a black frame (luminance 0) from dividing by zero.
    return sharpness / (luminance + 0.00001f);
}

void NormaliseToLargest(std::vector<float> &norms)
{
    // Starting just above zero leaves a list of zeros unchanged instead of dividing by zero.
    float largest = 1e-11f;
    for (const float norm : norms)
        largest = std::max(largest, norm);
    for (float &norm : norms)
        norm /= largest;
}

float SharpnessPercentile(const std::vector<float> &norms, float q)
{
    if (norms.empty())
        return 0.0f;
    // A limit stepped towards the share from the average can jump over frames of nearly
    // equal sharpness and end above all of them; a frame's own value cannot.
    std::vector<float> ascending = norms;
    std::sort(ascending.begin(), ascending.end());
    // At most the share q lies below; the small allowance keeps 0.9 x 10 from counting 8.
    const auto below = long(std::floor(q * float(ascending.size()) + 0.0001f));
    // Ten frames with q = 0.5 give index 5, the sixth smallest, so five or more frames reach it. A
    // share of 1 would give index 10 and is held at 9; the empty list has already returned.
    return ascending[size_t(std::clamp<long>(below, 0, long(ascending.size()) - 1))];
}

SSharpnessStatistics CalcSharpnessStatistics(const std::vector<float> &norms)
{
    SSharpnessStatistics s;
    // At least 1, so that an empty list gives average and sigma 0 rather than a division by zero.
    const float count = float(std::max<size_t>(1, norms.size()));
    float sum = 0.0f;
    for (const float norm : norms) {
        s.minimum = std::min(s.minimum, norm);
        s.maximum = std::max(s.maximum, norm);
        sum += norm;
    }
    s.average = sum / count;
    float squares = 0.0f;
    for (const float norm : norms)
        squares += (norm - s.average) * (norm - s.average);
    s.sigma = std::sqrt(squares / count);
    // Can fall below zero: norms 0 and 1 give average 0.5, sigma 0.5 and limit -0.5, which both
    // frames reach.
    s.sigmaLimit = s.average - 2.0f * s.sigma;
    // 1 - 0.9 in single precision, as the share of frames below the 90 % limit.
    s.t90 = SharpnessPercentile(norms, 1.0f - 0.9f);
    s.t50 = SharpnessPercentile(norms, 0.5f);
    s.t10 = SharpnessPercentile(norms, 0.9f);
    s.kSigma = CountReaching(norms, s.sigmaLimit);
    s.k90 = CountReaching(norms, s.t90);
    s.k50 = CountReaching(norms, s.t50);
    s.k10 = CountReaching(norms, s.t10);
    return s;
}

float SharpnessLimit(const SSharpnessStatistics &statistics, int choice)
{
    switch (choice) {
    case eSharpnessSigma:
        return statistics.sigmaLimit;
    case eSharpnessT90:
        return statistics.t90;
    case eSharpnessT50:
        return statistics.t50;
    case eSharpnessT10:
        return statistics.t10;
    // Any other choice, also one out of range, means the average.
    default:
        return statistics.average;
    }
}

QStringList SharpnessReportLines(const SSharpnessStatistics &s, const std::vector<float> &norms,
                                 const QStringList &paths)
{
    const QString rule(141, QLatin1Char('-'));
    QStringList lines{
        rule,
        QString::asprintf("Sharpness Minimum  : %9.7f", double(s.minimum)),
        QString::asprintf("Sharpness Average  : %9.7f", double(s.average)),
        QString::asprintf("Sharpness Maximum  : %9.7f", double(s.maximum)),
        QString::asprintf("Standard Derivation: %9.7f", double(s.sigma)),
        QString(),
        QString::asprintf("Sigma-percentil: %9.7f", double(s.sigmaLimit)),
        QString::asprintf("90-percentil   : %9.7f", double(s.t90)),
        QString::asprintf("50-percentil   : %9.7f", double(s.t50)),
        QString::asprintf("10-percentil   : %9.7f", double(s.t10)),
        rule,
        QStringLiteral("     | Sharpness | Sigma |  90%  |  50%  |  10%  | Filename"),
        rule,
    };
    for (size_t i = 0; i < norms.size(); ++i) {
        QString row = QString::asprintf("% 4d | %9.7f", int(i + 1), double(norms[i]));
        // The order of the limits must match the header's columns, and the comparison is the one
        // CountReaching uses, so a column's plus signs add up to its count.
        for (const float limit : {s.sigmaLimit, s.t90, s.t50, s.t10})
            row += norms[i] >= limit ? QStringLiteral(" |   +  ") : QStringLiteral(" |      ");
        // A frame without a path keeps its row, with the name left blank.
        row += QStringLiteral(" | ") + (qsizetype(i) < paths.size() ? paths[qsizetype(i)] : QString());
        lines << row;
    }
    lines << rule;
    return lines;
}
