#pragma once
// Set-up shared by the engine benchmarks: one engine start per process, the usual
// "operator in place on a copy of the fixture" loop and the pixel counter.

#include "core/params.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

class OpenCLManager;
class QString;

namespace qm_bench {

// Starts the engine once per process with the machine's thread count. Engine logging is
// switched off so its timing lines stay out of the benchmark table.
void startEngine();

// The signature every per-pixel operator entry shares.
using OperatorEntry = int32_t (*)(int32_t, int32_t, uint16_t *, uint16_t *, int32_t, int32_t, MP_Params *);

enum class Target {
    InPlace,             // source and destination are the same copy of the fixture, as the pipeline runs
    SeparateDestination, // the fixture is read, a second buffer written
};

// Runs `entry` on the fixture once per iteration with a fresh copy of `params` (operators
// may write into their record) and counts the fixture's pixels as items processed.
void runOperator(benchmark::State &state, OperatorEntry entry, const MP_Params &params,
                 Target target = Target::InPlace);

// runOperator for a machine that may be shared with other work: a one-thread memcpy of
// the fixture is timed right before the iterations, and the counter x_copy gives the
// fastest iteration over the fastest copy (ratios of one run compare, absolute times of
// different runs do not). Returns the fastest iteration in milliseconds.
double runOperatorAgainstCopy(benchmark::State &state, OperatorEntry entry, const MP_Params &params);

// The fastest of a few one-thread copies of the fixture, in milliseconds.
double oneThreadCopyMilliseconds();

// A zeroed record with the usual luminance weights (0.3, 0.59, 0.11), kept off the stack.
std::unique_ptr<MP_Params> toneParams();

// toneParams completed as the kernel runner completes them at full size for the kernel
// `kernelName` with the engine's quality settings: loop step 1, the loop-step divisor,
// unit multiplier and kernel exponent. Starts the engine.
std::unique_ptr<MP_Params> kernelParams(const char *kernelName);

// toneParams at full size with the quality fixed rather than taken from the engine: loop
// step 1, loop-step divisor 11, kernel exponent 4 and `unitKernelMultiplier`, so the
// reach these benchmarks walk does not move with the engine's settings.
std::unique_ptr<MP_Params> fixedQualityParams(float unitKernelMultiplier);

// The kernel rows for the reach `kernelName` takes from the record's radius slider, as
// the kernel runner sets them; call once the sliders are set.
void setKernelRows(MP_Params &params, const char *kernelName);

// A six-point curve in parameter row `row`: x = 0, 0.2, .., 1 and y = first + i x step.
void setCurve(MP_Params &params, int row, float first, float step);

// The machine's OpenCL processor device with a program built from `source`, set up with
// the engine and its diagnostics kept off the benchmark table; null when there is none or
// the source does not build. The kernel runner does not choose the device by itself (the
// program never gives it a processor device either): a case that sets it up would
// otherwise send every later case's runs through it, and the chains of operators measured
// after the device cases would time the device instead of the processor (the RAW
// development of the fixture took 300 s instead of 20). A case that goes through the
// runner to the device opens it with ProcessorDeviceOpen; direct device runs need nothing.
OpenCLManager *startProcessorDevice(const QString &source);

// While it lives, the kernel runner may choose the processor device set up by
// startProcessorDevice, as the program may choose its graphics card.
class ProcessorDeviceOpen {
public:
    ProcessorDeviceOpen();
    ~ProcessorDeviceOpen();
    ProcessorDeviceOpen(const ProcessorDeviceOpen &) = delete;
    ProcessorDeviceOpen &operator=(const ProcessorDeviceOpen &) = delete;
};

// Items processed: the fixture's pixel count per iteration.
void setFixturePixelsProcessed(benchmark::State &state);

// Sends standard output to /dev/null while it lives, for set-up code that prints.
class QuietStdout {
public:
    QuietStdout();
    ~QuietStdout();
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;

private:
    int m_saved = -1;
};

} // namespace qm_bench
