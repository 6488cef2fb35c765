#pragma once

#include <string>

namespace Corvane {

// Gateway of TSpecial1, the protected-values table that the client creates
// itself. Both values are stored as Base64 (line-breaking, trailing '='
// removed) of their stored-secret form, with the byte length of that form.
class CSpencialTablePassword
{
public:
    static void CreateTable();
    static bool IsTableCreate();
    static bool HasValues();
    // Always 0.
    static int InsertInto(const std::string& strFirst, const std::string& strSecond);
    // Rewrites every row.
    static void Update(const std::string& strFirst, const std::string& strSecond);
    // False and both outputs unchanged when the table holds no row.
    static bool Select(std::string& strFirst, std::string& strSecond);

    // Stored text and size of one value (empty text, size 0 for the empty value).
    static void EncryptAndGetSql(const std::string& strValue, std::string& strStored, int& iSize);
    // Inverse of EncryptAndGetSql; a size below 1 gives the empty value.
    static std::string DecryptStored(const std::string& strStored, int iSize);
};

} // namespace Corvane
