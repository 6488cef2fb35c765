#pragma once

// Small helpers shared by the table gateways of the settings, user, decoder,
// log and media file tables.

#include <algorithm>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"

namespace Corvane {

// Runs an "INSERT ... RETURNING LSH" and gives the new key, -1 (all bits set)
// when no row was inserted and an error sink took the failure. A thrown
// failure leaves the caller's record as it was.
inline unsigned int InsertReturningKey(const std::string& strSql, const CSQLite3Params& params)
{
    unsigned int uiKey = 0xFFFFFFFFu;
    CBaseProcess::ExecuteInsert(strSql, params, uiKey);
    return uiKey;
}

// Room for the rows of a search up to its limit, at most a few thousand:
// the count is known only once every row is read.
template <class T>
void ReserveRows(std::vector<T>& vecRows, unsigned int uiLimit)
{
    vecRows.reserve(std::min<size_t>(uiLimit, 2048));
}

// A key list as one JSON array text, bound as a single parameter and read in
// the statement with "IN (SELECT value FROM json_each(?))": a list may be
// longer than the number of parameters a statement can take. The keys are
// written unsigned, so a key of all ones never matches a stored -1.
inline std::string KeyListParam(const std::vector<unsigned int>& vecKeys)
{
    std::string s;
    s.reserve(vecKeys.size() * 6 + 2);
    s += '[';
    for (size_t i = 0; i < vecKeys.size(); ++i)
    {
        if (i)
            s += ',';
        s += std::to_string(vecKeys[i]);
    }
    s += ']';
    return s;
}

} // namespace Corvane
