#pragma once

#include <vector>

namespace Corvane {

// One row of TInfo_User. Name and password are plain in memory and stored
// encoded.
struct tagUserData
{
    // Fixed type: a stored code this build does not name is still a value.
    enum UserLevel : int
    {
        SuperAdmin = 0,
        Administrator = 1,
        Operator = 2
    };

    unsigned int LSH;
    char Name[65];
    char Password[65];
    UserLevel Level;
    int LoginTimes;
    int LastLoginTime;

    tagUserData();
};

class CUserDataProcess
{
public:
    // Every user row in key order.
    static void SelectAll(std::vector<tagUserData>& vecData);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagUserData& data);
    static void Update(const tagUserData& data);
    // Deletes the user and every right of the user in one transaction.
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
