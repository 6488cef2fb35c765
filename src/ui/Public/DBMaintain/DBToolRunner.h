// Runs the database tool beside the client: the program named by the client
// setting "DBToolName" in the application's directory, with every path as
// an argument of its own (no command shell).
#pragma once

#include <QString>
#include <QStringList>

namespace DBMaintain {

// The tool's exit code; 1 is success. A tool that cannot be started (also a
// name that is not a plain file name), that crashes or that is still running
// after the time-out reads as 0; a tool still running is killed.
int RunDBTool(const QStringList& args);

// Full path of the tool, or "" when the configured name is not a plain file
// name.
QString DBToolPath();

} // namespace DBMaintain
