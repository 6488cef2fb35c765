// Gateway of the camera icons placed on a map (TInfo_HotSpot).
#pragma once

#include <vector>

namespace Corvane {

struct tagHotSpotData
{
    unsigned int LSH;
    char Name[65];
    unsigned int EmapLSH;
    unsigned int StreamLSH;
    int XPos;
    int YPos;
    unsigned int Color; // ARGB, alpha in the top byte
    int PicIndex;

    // Keys -1, position 0, 0, colour all bits set, icon 0, empty label.
    tagHotSpotData();
};

class CHotSpotDataProcess
{
public:
    // The hot spots on the map, in table order.
    static void SelectByEMapLSH(std::vector<tagHotSpotData>& vecData, unsigned int uiEmapLSH);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagHotSpotData& data);
    static void Update(const tagHotSpotData& data);
    static void Delete(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
