#pragma once
// The de-ghost weight corrections of the HDR fusion: entry c + 32768 is the weight change
// for a correction-plane value c (negative values make an exposure count less). The HDR
// calculation of a series fills it from the de-ghosting strength before it fuses; all
// zero until then.

#include <cstdint>

extern int16_t MP_DeGhostTable[65536];

// With b = (i - 32768) / 32768 and base = 2 strength: for base < 1 entry i is
// trunc(|b|^(base / 2 + 0.5) sign(b) base 32767), else trunc(clamp(b base, -1, 1) 32767).
// Filled in table slices on the engine's threads.
void MP_CalcDeGhostTable(float strength);
