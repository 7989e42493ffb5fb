#pragma once
// How many work buffers of one size the process can hold at once: as many as the memory
// the system reports as available holds, or, where it cannot tell, as trial allocations
// find. The callers start at most that many calculation threads and give each its
// own scratch block.

// The largest n in 2..64 for which one block of n x width x height x bytesPerPixel + 65536
// bytes fits the available memory (or could be allocated, each trial block freed at
// once); 1 when
// already two buffers cannot be had, or when the size of one buffer is not a valid byte
// count (negative, or beyond 64 bits).
int MP_GetMaxBufferCount(int width, int height, int bytesPerPixel);
