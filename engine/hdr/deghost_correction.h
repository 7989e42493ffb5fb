#pragma once
// The de-ghost correction table: how strongly a signed correction value of an exposure's
// de-ghost plane moves its weight. The exposure's weight-map picture and the sequence
// player's blend read it.

#include <cstdint>

// Indexed by the signed correction value + 32768.
extern int16_t MP_DeGhostCorrectionTable[65536];

// Fills the table for a strength 0..1 in slices on the workers. With k = 2 x strength
// and b = (i - 32768) / 32768: entry i = trunc(|b|^(0.5 k + 0.5) x sign(b) x k x 32767)
// for k < 1, otherwise trunc(clamp(b x k, -1, 1) x 32767).
void MP_CalcDeGhostCorrectionTable(float strength);
