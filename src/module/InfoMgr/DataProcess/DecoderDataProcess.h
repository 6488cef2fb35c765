#pragma once

#include <string>
#include <vector>

namespace Corvane {

// One row of TInfo_Decoder. The fields marked "not stored" have no column.
struct tagDecoderData
{
    unsigned int LSH;
    char Name[65];
    char Address[65];
    char UserName[65];
    char UserPwd[65];
    unsigned short Port;
    char Identifier[257];
    char Reserved[257];         // not stored
    char IPServerAddr[65];
    int LoginType;
    int BNCOutputNum;
    int VGAOutputNum;
    int HDMIOutputNum;
    int DVIOutputNum;
    int DivideNum[4];           // not stored
    int DecodingResolution;
    int ReservedKey[2];         // not stored
    unsigned short ReservedPort; // not stored
    int ReservedValue[4];       // not stored
    int ReservedFlag[3];        // not stored

    tagDecoderData();
};

class CDecoderDataProcess
{
public:
    static void SelectAll(std::vector<tagDecoderData>& vecData);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagDecoderData& data);
    // True when another row (other key) has this identifier.
    static bool IsIdentifierExistWithoutLSH(const std::string& strIdentifier, unsigned int uiLSH);
    static void Update(const tagDecoderData& data);
    static void Delete(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
