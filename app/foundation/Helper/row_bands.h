#pragma once
// Rows of a picture worked in bands on the engine's threads. Every band writes only its
// own rows, so the result does not depend on the number of threads; the call returns when
// all bands have ended. While the engine's abort flag is set no task is queued and the
// rows are done on the calling thread, so that a half-written picture never goes on.

#include <functional>

namespace Helper
{

// rows(first, end) for row ranges covering 0..height-1 (end exclusive).
void RunRowsInBands(int height, const std::function<void(int, int)> &rows);

} // namespace Helper
