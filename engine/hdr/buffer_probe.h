#pragma once
// How many work buffers of one size the process can hold at once, found by trial
// allocations. The callers start at most that many calculation threads and give each its
// own scratch block.

// The largest n in 2..64 for which one block of n x width x height x bytesPerPixel + 65536
// bytes could be allocated (each block is freed at once; nothing stays allocated); 1 when
// already two buffers cannot be had, or when the size of one buffer is not a valid byte
// count (negative, or beyond 64 bits).
int MP_GetMaxBufferCount(int width, int height, int bytesPerPixel);
