/*
 * Keeps one plain process-wide flag that Begin raises, Clear lowers and IsEnding reads.
 */
#include "foundation/session_end.h"

namespace
{

bool s_bSessionEnding = false;

} // namespace

bool CSessionEnd::IsEnding()
{
    return s_bSessionEnding;
}

void CSessionEnd::Begin()
{
    s_bSessionEnding = true;
}

void CSessionEnd::Clear()
{
    s_bSessionEnding = false;
}
