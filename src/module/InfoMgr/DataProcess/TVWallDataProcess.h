#pragma once

namespace Corvane {

// The TV wall's current output configuration (row of TInfo_TVWall).
struct tagTVWallData
{
    unsigned int LSH;
    int CurOutputCfg;

    tagTVWallData();
};

class CTVWallDataProcess
{
public:
    // The row with the smallest key; false with key -1 and 0 when there is none.
    static bool Select(tagTVWallData& data);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagTVWallData& data);
    static void Update(const tagTVWallData& data);
    static void DeleteByLSH(unsigned int uiLSH);
};

} // namespace Corvane
