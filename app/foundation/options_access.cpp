/*
 * Defines the one shared options pointer, which starts out null.
 */
#include "foundation/options_access.h"

IOptionSwitches *g_OptionSwitches = nullptr;
