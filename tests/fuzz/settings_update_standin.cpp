// Stands in for the widget kit's update of a settings file in the fuzz targets, which show
// no windows: the same whole-or-nothing update, a failure left to the caller's result.

#include "foundation/GUI/message_helpers.h"
#include "foundation/Helper/atomic_files.h"

namespace GUI
{

bool UpdateSettingsFile(const QString &path, const std::function<void(QSettings &)> &fill, QWidget *)
{
    return Helper::UpdateIniFileAtomically(path, fill, nullptr);
}

} // namespace GUI
