#pragma once
// The findings of the exposure-series analysis: which measured exposures are too dark,
// too bright or less sharp than their neighbours in the series. The measuring (planes,
// progress, the report box) is the main window's; the judging is kept apart here so that
// its thresholds can be held against exact values.

#include <vector>

// One measured (loaded, not synthetic) exposure, in series order.
struct SExposureAnalysis {
    int index = 0;          // place in the series
    bool active = false;    // only active exposures are judged
    double sharpness = 0.0; // detail-weighted relative local contrast; 0 when not measured
    double luminance = 0.0; // mean luminance 0..1
    int luminanceFlag = 0;  // -2 very dark, -1 dark, 0 none, 1 bright, 2 very bright
    int sharpnessFlag = 0;  // 0 none, 1 slightly blurred, 2 blurred
};

// The three thresholds: sharpness s, dark d and bright b.
struct SAnalysisThresholds {
    float sharpness = 0.25f;
    float dark = 0.02f;
    float bright = 0.9f;
};

struct SAnalysisCounts {
    int luminance = 0; // dark, very dark, bright and very bright findings
    int sharpness = 0; // blurred and slightly blurred findings
};

// Judges every active record (flags of inactive ones stay 0). Luminance: below d / 2 very
// dark, else below d dark; independently above (b + 1) / 2 very bright, else above b
// bright. Sharpness, against the neighbouring records (inactive ones count; a record
// whose measure is 0.001 or less takes no part): blurred when each counting neighbour is
// sharper by more than s (previous) and 0.75 s (next), else slightly blurred by more than
// 0.5 s and 0.25 s.
SAnalysisCounts ClassifyExposureAnalysis(std::vector<SExposureAnalysis> &records, const SAnalysisThresholds &limits);
