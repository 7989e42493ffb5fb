#pragma once
// One stencil correction as the painter, its files and the projects keep it: a disk of
// the image copied from the source centre onto the destination centre. Positions are
// fractions of the image width and height, the radius a fraction of the shorter side.

#include "core/stencils.h"

#include <QPointF>

struct SStencil {
    bool bFindBestMatch = true; // the source is chosen by the best-match search
    float fRadiusRel = 0.025f;  // held in 0.009..0.05 when the painter refreshes
    float fOpacity = 1.0f;      // kept in projects and files; the copy itself is always full
    QPointF fPntDstPosRel{0.5, 0.5};
    QPointF fPntSrcPosRel{0.5, 0.5};

    // Exact: any difference is one a project keeps.
    bool operator==(const SStencil &other) const
    {
        return bFindBestMatch == other.bFindBestMatch && fRadiusRel == other.fRadiusRel && fOpacity == other.fOpacity &&
               fPntDstPosRel.x() == other.fPntDstPosRel.x() && fPntDstPosRel.y() == other.fPntDstPosRel.y() &&
               fPntSrcPosRel.x() == other.fPntSrcPosRel.x() && fPntSrcPosRel.y() == other.fPntSrcPosRel.y();
    }
};

// The corrections in use as the engine takes them.
using SStencilList = MP_StencilTable;

constexpr unsigned eMAX_STENCILS = unsigned(MP_MAX_STENCILS);
constexpr float kStencilMinRadius = 0.009f;
constexpr float kStencilMaxRadius = 0.05f;

// The size sliders' relative position of a radius: (r - 0.009) / 0.041, clamped to 0..1.
float StencilRadiusToSlider(float radius);
// The radius of a size slider's relative position, held in 0.009..0.05.
float StencilSliderToRadius(float t);
