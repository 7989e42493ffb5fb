#pragma once
// The engine's random generators: one process-wide linear congruential stream and eight
// indexed streams for operators that need reproducible noise of their own. The
// sequences are part of stored results (grain, effects), so the generator is fixed:
// state = state * 214013 + 2531011 on a wrapping 32-bit state, output bits 16..30.
// Not locked: one thread at a time seeds and draws.

#include <cstdint>

constexpr int MP_RANDOM_STREAMS = 8;

void MP_SetRandomSeed(int32_t seed);
// Next value 0..32767 of the process-wide stream.
int MP_Random();

// The same on stream index 0..7; an index outside that range is ignored (seeding stores
// nothing, drawing returns 0).
void MP_SetRandomSeedIndexed(int index, int32_t seed);
int MP_RandomIndexed(int index);

// Replaces the process-wide state by its next output value (0..32767), so that each
// image of a batch starts from a different but reproducible seed.
void MP_UI_AdvanceRandomSeed();

// The state of the generator's stream after `steps` further steps from `state`, in about
// log2(steps) steps: work that draws from one stream can be split among tasks, each
// starting where the draws before its own would have left the stream.
uint32_t MP_RandomStateAfter(uint32_t state, uint64_t steps);
