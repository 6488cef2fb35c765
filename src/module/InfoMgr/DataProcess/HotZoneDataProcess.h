// Gateway of the hot regions placed on a map that lead to another map
// (TInfo_HotZone).
#pragma once

#include <vector>

namespace Corvane {

struct tagHotZoneData
{
    unsigned int LSH;
    char Name[65];
    int XPos;
    int YPos;
    unsigned int Color; // ARGB, alpha in the top byte
    int PicIndex;
    unsigned int LocationEMapLSH;   // map the region lies on
    unsigned int AssociatedEMapLSH; // map the region leads to

    // Keys -1, position 0, 0, colour all bits set, icon 0, empty label.
    tagHotZoneData();
};

class CHotZoneDataProcess
{
public:
    // The hot regions lying on the map (not those leading to it), in table
    // order.
    static void SelectByLocationEMapLSH(std::vector<tagHotZoneData>& vecData, unsigned int uiEmapLSH);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagHotZoneData& data);
    static void Update(const tagHotZoneData& data);
    static void Delete(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
