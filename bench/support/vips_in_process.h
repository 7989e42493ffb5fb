#pragma once
// The vips peer timed inside the benchmark process, as the operators are: libvips (from
// libvips-dev, which tools/bench installs; linked into the benchmark program only) gets
// the picture already in memory, and each timed run builds the operation on it and
// computes every pixel into a buffer made beforehand, on as many threads as the engine
// has. Nothing of a process start or of file reading and writing is in these times,
// unlike the command-line peers of peer_bench.h. Without libvips the cases are skipped.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm_bench
{

// A picture the peer reads: interleaved RGB16 (a 16-bit RGB image, as the command-line
// peers get the fixture) or a float plane of one band, `width` x `height`, top row first.
struct VipsPicture {
    const void *pixels = nullptr;
    int width = 0;
    int height = 0;
    bool floatPlane = false;
};

// The fixture as the peer's RGB16 picture.
VipsPicture fixtureVipsPicture();

// Runs the vips operation `operation` (a name as on vips' command line: "sharpen",
// "gaussblur", "rank") on `picture` once per iteration, its arguments given by name as
// the command line takes them ({"sigma", "28"}, {"min_ampl", "0.005"}), and counts the
// fixture's pixels. Returns the fastest run in milliseconds, or -1 after skipping `state`
// when libvips is missing or the operation fails.
double runVipsInProcess(benchmark::State &state, const VipsPicture &picture, const char *operation,
                        const std::vector<std::pair<std::string, std::string>> &arguments = {});

} // namespace qm_bench
