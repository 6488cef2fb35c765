// Where the database maintenance finds its files and programs, and how long
// it waits for them. The defaults are those of an installed client; tests
// point them at a temporary program directory.
#pragma once

#include <QString>
#include <string>

namespace DBMaintain {

// The program directory, ending with "/": the folder of the executable, or
// the folder set by SetProgramDir. Existence tests, copies, deletions and
// mode changes of database files work here.
std::string ProgramDir();
// "" goes back to the folder of the executable.
void SetProgramDir(const std::string& strDir);

// The database directory, ending with "/": the database folder of the
// module's fixed texts (set by the application shell), or the program
// directory while that is empty. Version reads and the paths handed to
// external programs use it.
std::string DatabaseDir();

// The folder of the database tool, without a trailing "/": the
// application's directory, or the program directory set by SetProgramDir.
QString ToolDir();

// Longest wait for an external program to start and to finish; 30000 ms.
int ProcessTimeoutMs();
void SetProcessTimeoutMs(int iMs);

// Absolute path of the sqlite3 command-line shell used by the repair.
QString SQLiteShell();
void SetSQLiteShell(const QString& strPath);

} // namespace DBMaintain
