#include "foundation/view_only_work.h"

namespace
{

// Scopes nest: a save switches the preview, a painter's opening does too.
int s_iViewOnlyDepth = 0;

} // namespace

CViewOnlyScope::CViewOnlyScope()
{
    ++s_iViewOnlyDepth;
}

CViewOnlyScope::~CViewOnlyScope()
{
    --s_iViewOnlyDepth;
}

bool CViewOnlyScope::IsAnyHeld()
{
    return s_iViewOnlyDepth > 0;
}
