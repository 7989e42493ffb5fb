#include "selectivepainter/selective_painter.h"

CSelectivePainter *g_pSelectivePainter = nullptr;
