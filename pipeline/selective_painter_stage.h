#pragma once
// The pipeline's selective-painter stage: every layer of the painter's calculation block
// applied to the whole result in place, against the unprocessed picture of the series.

#include <cstdint>

class PP_RunStamp;
struct SPEffectParams;

// Works on a copy of painterBlock (the painter's own block is not changed): the whole
// image of width x height, image as source and destination, seriesImage as the
// unprocessed picture, all five layer groups. A series image of another size is scaled to
// the image's size for the call; without one (or without memory for the scaled copy) the
// image stays as it is. Nothing happens without a block, an image or a size. A scaled copy
// or a layer without its memory marks the calling thread's failure watches (kernel_call.h),
// as the picture then lacks those layers. The time is printed as "SelectivePainter()" while
// the engine's log output is on.
void PP_RunSelectivePainter(const SPEffectParams *painterBlock, uint16_t *image, int width, int height,
                            const uint16_t *seriesImage, int seriesWidth, int seriesHeight);

// Adds to a run's stamp what the stage above reads of the block and the series image: the
// settings and the pixels of every layer that will run. A block with no such layer adds
// only that, as its stage leaves the picture as it is.
void PP_FeedSelectivePainterStamp(PP_RunStamp &stamp, const SPEffectParams *painterBlock, const uint16_t *seriesImage,
                                  int seriesWidth, int seriesHeight);
