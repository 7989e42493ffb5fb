#include "foundation/document_work.h"

namespace
{

// Scopes nest: a load runs the texture loading, a playback recalculates.
int s_iDocumentWorkDepth = 0;

} // namespace

CDocumentWorkScope::CDocumentWorkScope()
{
    ++s_iDocumentWorkDepth;
}

CDocumentWorkScope::~CDocumentWorkScope()
{
    --s_iDocumentWorkDepth;
}

bool CDocumentWorkScope::IsAnyRunning()
{
    return s_iDocumentWorkDepth > 0;
}
