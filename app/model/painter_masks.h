#pragma once

struct SPEffectParams;

// The selective painter's masks, which a RAW geometry correction moves along with the
// photographs. The painter, which lives above the series, names them here; while there is
// no painter the source gives null.
using PainterMasksSource = SPEffectParams *(*)();
extern PainterMasksSource g_PainterMasks;
