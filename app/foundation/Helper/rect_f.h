#pragma once
// A rectangle of four doubles (x, y, width, height) as the tool windows pass relative
// areas between their views. It is QRectF under the name the views' signals use; the
// selective painter registers the names "Helper::CRectF" and "CRectF" for queued signals.

#include <QRectF>

namespace Helper
{
using CRectF = QRectF;
} // namespace Helper
