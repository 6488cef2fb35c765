/*
 * Holds one user name and password in memory under a mutex and writes changes through to
 * CSpencialTablePassword. The constructor leaves the table with a row on each path, so one exists
 * before SetUserAndPassword calls Update. Reads are answered from the members and don't touch the
 * database.
 */
#include "module/InfoMgr/DataProcess/PasswordStorageMgr.h"

#include <mutex>

#include "module/InfoMgr/DataProcess/SpencialTablePassword.h"

namespace Corvane {

CPasswordStorageMgr::CPasswordStorageMgr()
{
    std::lock_guard<Kivo_Mutex> guard(m_mutex);
    if (!CSpencialTablePassword::IsTableCreate())
    {
        CSpencialTablePassword::CreateTable();
        CSpencialTablePassword::InsertInto(std::string(), std::string());
    }
    else if (CSpencialTablePassword::HasValues())
    {
        CSpencialTablePassword::Select(m_strUser, m_strPassword);
    }
    else
    {
        CSpencialTablePassword::InsertInto(std::string(), std::string());
    }
}

void CPasswordStorageMgr::SetUserAndPassword(const std::string& strUser, const std::string& strPassword)
{
    std::lock_guard<Kivo_Mutex> guard(m_mutex);
    // Both values must match to skip the write; a new password for the same user still goes
    // through.
    if (strUser == m_strUser && strPassword == m_strPassword)
        return;
    m_strUser = strUser;
    m_strPassword = strPassword;
    CSpencialTablePassword::Update(m_strUser, m_strPassword);
}

void CPasswordStorageMgr::GetUserAndPassword(std::string& strUser, std::string& strPassword)
{
    std::lock_guard<Kivo_Mutex> guard(m_mutex);
    strUser = m_strUser;
    strPassword = m_strPassword;
}

} // namespace Corvane
