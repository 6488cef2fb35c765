// The operator's side of saving and loading the client configuration (the
// client's database) from the System menu: the right check, the file
// choice, the refusal of the client's own database files, the worker behind
// a busy dialog, the result notice and the operation-log entry. The work
// itself is done by the database import and export threads. GUI thread.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ClientConfigTransfer
{

enum class ImportWay
{
    Archive,      // a ".zip" archive, unpacked by the worker
    DatabaseFile, // one database file
    Refused       // one of the client's own database files
};

struct ImportPlan
{
    ImportWay eWay;
    QString strBusyText;
};

// How a chosen file is imported. The ".zip" test is case-sensitive. The
// client's own files are recognised by their canonical paths, so a link or
// a path through "." or ".." reaches the same decision as the file itself.
ImportPlan PlanImport(const QString& strPath);
// True when the path is "VovUzo.db" or "ResourceSys.db" of the program or
// the database directory (after links and "." and ".." are resolved).
bool IsClientDatabase(const QString& strPath);
// The archive to write for a chosen export name: ".zip" appended unless the
// name already ends in it.
QString ExportTarget(const QString& strChosen);

// The file dialog: parent, caption, start directory, filter, whether it
// saves; returns the chosen path or "" when cancelled. Tests put their own
// in; null goes back to QFileDialog.
using FileChooser = std::function<QString(QWidget* pParent, const QString& strCaption, const QString& strDir,
                                          const QString& strFilter, bool bSave)>;
void SetFileChooser(FileChooser chooser);

// The two flows of the System menu. pTitle parents the dialogs and notices.
void ImportConfigFile(QWidget* pTitle);
void ExportConfigFile(QWidget* pTitle);

} // namespace ClientConfigTransfer
