#include "module/InfoMgr/DataProcess/DBVersion.h"

#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/SQLite3.h"

namespace Corvane {

// A successful read does not clear the text, so look at it only after a failed one.
thread_local std::string CVovUzoParser::m_strLastErrorMsg;

CVovUzoVersion::CVovUzoVersion(int32_t iVersion) : CVovUzoVersion()
{
    if (iVersion < 0)
        return;
    m_usMajor = static_cast<uint16_t>(iVersion / 100000000);
    m_usMinor = static_cast<uint16_t>((iVersion % 100000000) / 1000000);
    if (m_usMinor != 0)
    {
        m_usRevision = static_cast<uint16_t>((iVersion % 1000000) / 1000);
        m_usBuild = static_cast<uint16_t>(iVersion % 1000);
    }
    else
    {
        m_usRevision = static_cast<uint16_t>((iVersion % 1000000) / 10000);
        m_usBuild = static_cast<uint16_t>(iVersion % 10000);
    }
}

CVovUzoVersion::CVovUzoVersion(const std::string& strVersion) : CVovUzoVersion()
{
    std::vector<std::string> parts;
    StringToArray(parts, strVersion, '.');
    if (parts.size() < 4)
        return;
    // Parts are collected here first, so a return on a bad one leaves the object at 0.0.0.0.
    uint16_t v[4];
    for (int i = 0; i < 4; ++i)
    {
        v[i] = ConvertFromString<unsigned short>(parts[i]);
        bool ok = true;
        switch (i)
        {
        case 0: ok = v[0] <= 20; break;
        case 1: ok = v[1] <= 99; break;
        case 2: ok = v[2] <= (v[1] != 0 ? 999 : 99); break;
        case 3: ok = v[3] <= (v[1] != 0 ? 999 : 9999); break;
        }
        if (!ok)
            return;
    }
    m_usMajor = v[0];
    m_usMinor = v[1];
    m_usRevision = v[2];
    m_usBuild = v[3];
}

std::string CVovUzoVersion::ToString() const
{
    return std::to_string(m_usMajor) + "." + std::to_string(m_usMinor) + "." + std::to_string(m_usRevision) + "." +
           std::to_string(m_usBuild);
}

int CVovUzoVersion::Compare(const CVovUzoVersion& o) const
{
    const uint16_t a[4] = {m_usMajor, m_usMinor, m_usRevision, m_usBuild};
    const uint16_t b[4] = {o.m_usMajor, o.m_usMinor, o.m_usRevision, o.m_usBuild};
    for (int i = 0; i < 4; ++i)
    {
        // The first differing part decides, so 2.0.3.1234 is below 2.5.0.0.
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

CVovUzoVersion CVovUzoParser::GetVersion(CSQLite3Conn& conn)
{
    CSQLite3Recordset rs;
    conn.Execute("SELECT DatabaseVersion FROM TCfg_SystemParam WHERE ConfigType = 0", rs);
    if (rs.m_bEOF)
    {
        m_strLastErrorMsg = "no datas in TCfg_SystemParam table.";
        return CVovUzoVersion();
    }
    return CVovUzoVersion(static_cast<int32_t>(rs.GetInt(0)));
}

CVovUzoVersion CVovUzoParser::GetVersion(const std::string& strPath)
{
    CSQLite3Conn conn;
    try
    {
        conn.OpenReadOnly(strPath);
        CVovUzoVersion version = GetVersion(conn);
        conn.Close();
        return version;
    }
    catch (const CSQlite3Error& err)
    {
        conn.Close();
        m_strLastErrorMsg = err.what();
        return CVovUzoVersion();
    }
}

} // namespace Corvane
