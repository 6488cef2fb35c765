// Gateway of the camera groups (TInfo_Group).
//
// Groups keep a display position (Sequence, -1 for none yet); reads list the
// positioned groups by position and key, then the others by key. Deleting a
// group deletes, in one transaction, its cameras (with their hot spots and
// camera rights) and its map (with the map's hot spots and hot regions, and
// the hot regions that lead to it).
#pragma once

#include <vector>

namespace Corvane {

struct tagGroupData
{
    unsigned int LSH;
    char Name[65];
    char GroupIndex[65];
    int Sequence;

    // Key -1, texts empty, no position (-1).
    tagGroupData();
};

class CGroupDataProcess
{
public:
    // Whether a group has this index text.
    static bool IsGroupIndexExist(const char* pszIndex);
    // All groups: positioned ones by position and key, then the others.
    static void SelectAll(std::vector<tagGroupData>& vecData);
    // False and a record of zeros when no row has the key.
    static bool SelectByLSH(tagGroupData& data, unsigned int uiLSH);
    // Stores Name and GroupIndex (no position) and the new key in data.LSH;
    // -1 when the insert failed.
    static void InsertInto(tagGroupData& data);
    // Rewrites Name and GroupIndex; the position stays.
    static void Update(const tagGroupData& data);
    static void UpdateSequence(int iSequence, unsigned int uiLSH);
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
