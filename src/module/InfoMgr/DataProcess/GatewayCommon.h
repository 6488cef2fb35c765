// Helpers of the device, channel, group, stream, NVR, media server and e-map
// gateways.
#pragma once

#include <string>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/Public/Encrypt.h"

namespace Corvane {
namespace Gateway {

const unsigned int kNoKey = static_cast<unsigned int>(-1);

// Stored-secret form of a credential; the stored form is never the plain text.
inline std::string Encoded(const char* pszPlain)
{
    std::string out;
    Encrypt::Base64AESEncode(out, pszPlain);
    return out;
}

// Plain value of a stored credential; what the decoder yields (empty) for a
// text that does not decode.
inline std::string Decoded(const std::string& strStored)
{
    std::string out;
    Encrypt::AESBase64Decode(out, strStored);
    return out;
}

// First column of the first row as an integer; 0 without a row.
inline int ScalarInt(const std::string& strSql, const CSQLite3Params& params)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute(strSql, rs, params);
    return rs.m_bEOF ? 0 : rs.GetInt(0);
}

} // namespace Gateway
} // namespace Corvane
