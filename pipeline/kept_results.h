#pragma once
// The results kept beside the result buffers: the last full-size result and the last
// result of any other size (the preview), each with the stamp of the run that made it.
// A run whose stamp matches copies the kept pixels instead of calculating them again.
// The painters, the saves, send-to and printing all want the same full-size result, and
// the preview wants its own back once they are done.

#include "run_settings.h"
#include "run_stamp.h"

#include <cstdint>

// The kept result of the size class, when its stamp and size match: copied into image
// (width x height RGB48) with the estimates its run handed to the dock.
bool PP_TakeKeptResult(const PP_RunStamp &stamp, bool fullSize, uint16_t *image, int width, int height,
                       PP_DockEstimates *estimates);
// Keeps a copy of the run's result in its size class, replacing what the class held. Nothing
// is kept (and the class is emptied) when the memory for it would leave the machine short.
void PP_KeepResult(const PP_RunStamp &stamp, bool fullSize, const uint16_t *image, int width, int height,
                   const PP_DockEstimates &estimates);
// Another real calculation of a whole full-size result.
void PP_CountFullSizeCalculation();
