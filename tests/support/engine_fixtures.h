#pragma once
// Engine inputs shared by the engine and pipeline suites: an operator record and a
// deterministic test picture.

#include "core/params.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace qm_test {

// A zeroed record (too large for the stack of a test body) with loop step 1 and the usual
// luminance weights.
inline std::unique_ptr<MP_Params> zeroedParams()
{
    auto params = std::make_unique<MP_Params>();
    std::memset(params.get(), 0, sizeof(MP_Params));
    params->loopstep = 1;
    params->lumr = 0.3f;
    params->lumg = 0.59f;
    params->lumb = 0.11f;
    return params;
}

// Interleaved RGB16 of scattered values over the whole range, with every kind of channel
// relation.
inline std::vector<uint16_t> patternImage(int width, int height)
{
    std::vector<uint16_t> image(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint16_t((i * 7919u + (i / 3) * 104729u + 13u) % 65536u);
    return image;
}

} // namespace qm_test
