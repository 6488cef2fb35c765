// Placeholder of the client settings of "Setup.xml", holding only what the
// database maintenance reads: the name of the database tool. The application
// shell's full settings manager replaces this file.
#pragma once

#include <QString>

class ClientConfigMgr
{
public:
    ClientConfigMgr();

    // Reads the "DBToolName" setting of a "Setup.xml" file: the first text
    // inside the first "Value" element below the root's "DBToolName" child.
    // False when the file cannot be read or parsed (nothing changes then).
    bool LoadConfigXml(const QString& strPath);

    // The tool name: the loaded setting (empty when its "Value" is empty or
    // missing), or "VovUzoApp" when the file has no such setting. Read-only
    // after loading, so any thread may ask.
    const QString& GetDBToolName() const;

private:
    QString m_strDBToolName;
};
