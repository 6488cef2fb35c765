// Gateway of the cameras placed in groups (TInfo_Stream, one "stream" per
// camera of a group).
//
// Cameras keep a display position within their group (Sequence, -1 for none
// yet); reads list the positioned ones by position and key, then the others
// by key. Deleting a camera deletes, in one transaction, its hot spots and
// camera rights.
#pragma once

#include <vector>

namespace Corvane {

struct tagStreamData
{
    enum StreamType
    {
        MainStream = 0,
        SubStream = 1
    };
    // Fixed type: a stored code this build does not name is still a value.
    enum ProtocolType : int
    {
        TCP = 0,
        UDP = 1,
        MCAST = 2,
        RTP = 3
    };

    unsigned int LSH;
    char Name[129];
    unsigned int GroupLSH;
    unsigned int ChannelLSH;
    StreamType StreamType;
    ProtocolType Protocol;
    unsigned int SMSLSH;
    char StreamIndex[65];
    bool IsInAlarm;
    int Sequence;

    // Keys -1, main stream over TCP, not in alarm, no position (-1).
    tagStreamData();
};

class CStreamDataProcess
{
public:
    static bool IsStreamIndexExist(const char* pszIndex);
    // The group's cameras: positioned ones by position and key, then the
    // others by key.
    static void SelectByGroupLSH(std::vector<tagStreamData>& vecData, unsigned int uiGroupLSH);
    // Keys of the cameras relayed by the media server.
    static void SelectBySMSLSH(std::vector<unsigned int>& vecLSH, unsigned int uiSMSLSH);
    static bool SelectByLSH(tagStreamData& data, unsigned int uiLSH);
    // Stores the nine non-key columns and the new key in data.LSH; -1 when
    // the insert failed.
    static void InsertInto(tagStreamData& data);
    static void Update(const tagStreamData& data);
    static void UpdateSequence(int iSequence, unsigned int uiLSH);
    static void DeleteByLSH(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
