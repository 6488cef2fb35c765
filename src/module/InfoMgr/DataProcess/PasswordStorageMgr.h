#pragma once

#include <string>

#include "platform/kivo/Kivo.h"

namespace Corvane {

// The password store: a user name and a password held in memory and mirrored,
// in stored-secret form, in the protected-values table TSpecial1. Creating it
// makes sure the table exists and holds a row. Reached through
// CSingleton<CPasswordStorageMgr>::Instance(). Neither value is ever logged.
class CPasswordStorageMgr
{
public:
    // Creates TSpecial1 with one empty row when missing, otherwise loads its
    // first row (or adds an empty one). A database failure is thrown as CError.
    CPasswordStorageMgr();

    // Stores both values and writes them to the table, unless both are the
    // values already held.
    void SetUserAndPassword(const std::string& strUser, const std::string& strPassword);
    void GetUserAndPassword(std::string& strUser, std::string& strPassword);

private:
    std::string m_strUser;
    std::string m_strPassword;
    Kivo_Mutex m_mutex;
};

} // namespace Corvane
