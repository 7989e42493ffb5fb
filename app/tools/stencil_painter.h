#pragma once
// The stencil painter's corrections as the rest of the program sees them: the table of
// destination and source disks that every calculation applies to its result, and the
// painter window that shows the full-size result it works on.

#include "core/stencils.h"

#include <QPointF>
#include <QString>

#include <array>

#include <cstdint>

class QWidget;

// One correction: a disk of the image copied from the source centre onto the destination
// centre. Positions are fractions of the width and height, the radius a fraction of the
// shorter side.
struct SStencil {
    bool bFindBestMatch = true; // the source is chosen by the best-match search
    float fRadiusRel = 0.025f;
    float fOpacity = 1.0f; // kept in projects; the copy itself is always full
    QPointF fPntDstPosRel{0.5, 0.5};
    QPointF fPntSrcPosRel{0.5, 0.5};
};

class CStencilPainter
{
public:
    enum { eMAX_STENCILS = MP_MAX_STENCILS };

    explicit CStencilPainter(QWidget *parent = nullptr) : m_pParent(parent) {}

    // The corrections in use occupy slots 0 to count-1.
    unsigned GetStencilCount() const { return m_uiCount; }
    // The correction of a slot in use; the defaults for any other index.
    SStencil GetStencil(int index) const;
    // Writes a slot and puts it in use (slots below it count as in use too); an index of
    // eMAX_STENCILS or more is ignored.
    void SetStencil(unsigned index, const SStencil &stencil);
    // The corrections in use as the engine takes them, rebuilt on every call.
    const MP_StencilTable &GetStencilList();
    const MP_StencilTable &GetStencilTable() { return GetStencilList(); }

    // Copies every correction of the table onto the image in place, as the pipeline's
    // stencil stage does with the result.
    void ApplyStencils(uint16_t *image, int width, int height);

    // Runs the painter window modally on the RGB48 image. False without an image or
    // with a size of 0; true when the window was accepted or cancelled.
    bool Show(const uint16_t *image, int width, int height);
    // No corrections.
    void Reset();

private:
    QWidget *m_pParent = nullptr;
    std::array<SStencil, eMAX_STENCILS> m_aStencils{};
    unsigned m_uiCount = 0;
    MP_StencilTable m_Table;
};
