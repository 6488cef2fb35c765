#pragma once

#include <vector>

namespace Corvane {

// A camera shown in a region of a decoder output (row of TInfo_StreamOnWall).
struct tagStreamOnWall
{
    unsigned int LSH;
    unsigned int DecoderOutputLSH;
    unsigned int RegionNo;
    unsigned int GroupLSH;
    unsigned int StreamLSH;
    bool StreamEnable;

    tagStreamOnWall();
};

class CStreamOnWallDataProcess
{
public:
    // Rows of that output and region in table order.
    static void SelectByOutputAndRegNo(std::vector<tagStreamOnWall>& vecData, unsigned int uiOutputLSH,
                                       unsigned int uiRegionNo);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagStreamOnWall& data);
    static void DeleteByOutputAndRegNo(unsigned int uiOutputLSH, unsigned int uiRegionNo);
    static void Delete(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
