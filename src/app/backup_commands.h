// The headless commands backup, restore and compare: a whole controller to a file, a file back into a
// controller (verified), and a file against a controller, with no window and no display.
#pragma once

#include <QStringList>

namespace krv {

struct AppOptions;

int RunBackupCommand(const QStringList& arguments, const AppOptions& options);
int RunRestoreCommand(const QStringList& arguments, const AppOptions& options);
int RunCompareCommand(const QStringList& arguments, const AppOptions& options);

}  // namespace krv
