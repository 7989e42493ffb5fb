#pragma once
// The shared benchmark image: 6000 x 4000 interleaved RGB16 with photo-like content
// (smooth gradients, hard edges, fine texture and sensor-like noise), made in code so
// every run measures the same pixels.

#include <cstdint>
#include <vector>

namespace qm_bench {

constexpr int kFixtureWidth = 6000;
constexpr int kFixtureHeight = 4000;

// The fixture, built once per process and shared read-only.
const std::vector<uint16_t> &fixtureRGB16();

// A writable copy of the fixture for benchmarks that work in place.
std::vector<uint16_t> fixtureCopy();

} // namespace qm_bench
