// Gateway of the electronic maps (TInfo_Emap): one map picture per camera
// group with its view position and zoom. Deleting a map deletes, in one
// transaction, its hot spots, the hot regions on it and the hot regions of
// other maps that lead to it.
#pragma once

#include <vector>

namespace Corvane {

struct tagEmapData
{
    unsigned int LSH;
    char Name[65];
    unsigned int GroupLSH;
    char MapFilePath[257];
    int ViewXPos;
    int ViewYPos;
    bool IsLockScale;
    double Scale;

    // Keys -1, view 0, 0, zoom unlocked, scale 1.0, texts empty.
    tagEmapData();
};

class CEmapDataProcess
{
public:
    // Every map, in key order.
    static void SelectAll(std::vector<tagEmapData>& vecData);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagEmapData& data);
    static void Update(const tagEmapData& data);
    static void Delete(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
