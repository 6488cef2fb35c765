#pragma once

#include <vector>

namespace Corvane {

// One video output of a decoder (row of TInfo_DecoderOutput).
struct tagDecoderOutputData
{
    // Window-division code of an output.
    // Fixed type: a stored code this build does not name is still a value.
    enum DivideType : int
    {
        Divide1 = 1,
        Divide4 = 4,
        Divide9 = 9,
        Divide16 = 16
    };

    unsigned int LSH;
    char Name[65];
    unsigned int DecoderLSH;
    int OutputNo;
    int OutputType;
    bool IsEnable;
    DivideType eDivideType;
    int XPos;
    int YPos;
    int Width;
    int Height;
    int Reserved1;  // not stored
    int Reserved2;  // not stored

    tagDecoderOutputData();
};

class CDecoderOutputDataProcess
{
public:
    // The decoder's outputs in ascending output number.
    static void SelectAll(std::vector<tagDecoderOutputData>& vecData, unsigned int uiDecoderLSH);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagDecoderOutputData& data);
    static void Update(const tagDecoderOutputData& data);
    static void Delete(unsigned int uiLSH);
    static void DeleteByDecoderLSH(unsigned int uiDecoderLSH);
};

} // namespace Corvane
