// Gateway of the stream media servers (TInfo_SMS). Deleting a server makes
// the cameras it relayed take their streams from the device directly again
// (SMSLSH -1), in one transaction.
#pragma once

#include <vector>

namespace Corvane {

struct tagSMSData
{
    // The client creates every server with 0 and never changes it.
    // Fixed type: a stored code this build does not name is still a value.
    enum ProtocolType : int
    {
        DefaultProtocol = 0
    };

    unsigned int LSH;
    char Name[65];
    char Address[65];
    unsigned short Port;   // stream (RTSP) port
    ProtocolType Protocol;

    // Key -1, port 554, protocol 0, texts empty.
    tagSMSData();
};

class CSMSDataProcess
{
public:
    // Every media server row, in key order.
    static void SelectAll(std::vector<tagSMSData>& vecData);
    // Stores the new key in data.LSH; -1 when the insert failed.
    static void InsertInto(tagSMSData& data);
    static void Update(const tagSMSData& data);
    static void Delete(unsigned int uiLSH);
    static void DeleteAll();
};

} // namespace Corvane
