/*
 * Hands the sheet to the main window's hooks, or returns it unchanged without them.
 */
#include "foundation/GUI/style_tags.h"

#include "foundation/main_window_hooks.h"

namespace GUI
{

QString ReplaceStyleTags(const QString &styleSheet)
{
    return g_MainWindowHooks ? g_MainWindowHooks->ReplaceStyleTags(styleSheet) : styleSheet;
}

} // namespace GUI
