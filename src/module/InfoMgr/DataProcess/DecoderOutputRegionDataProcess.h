#pragma once

#include <string>
#include <vector>

namespace Corvane {

// One region of a decoder output (row of TInfo_DecoderOutputRegion, no key).
struct tagDecoderOutputRegionData
{
    // Fixed type: a stored code this build does not name is still a value.
    enum UsageType : int
    {
        UsageNone = 0
    };

    unsigned int DecoderOutputLSH;
    unsigned int RegionNo;
    char RegionIndex[65];
    UsageType Usage;

    tagDecoderOutputRegionData();
};

class CDecoderOutputRegionDataProcess
{
public:
    // The output's regions in table order.
    static void SelectByOutputLSH(std::vector<tagDecoderOutputRegionData>& vecData, unsigned int uiOutputLSH);
    static void InsertInto(const tagDecoderOutputRegionData& data);
    static void UpdateByOutputAndRegNo(const std::string& strRegionIndex, tagDecoderOutputRegionData::UsageType eUsage,
                                       unsigned int uiOutputLSH, unsigned int uiRegionNo);
    static void DeleteByOutputAndRegNo(unsigned int uiOutputLSH, unsigned int uiRegionNo);
    static void DeleteAllOutputRegions();
};

} // namespace Corvane
