#pragma once

#include <string>

#include "module/InfoMgr/DataProcess/SMSDataProcess.h"
#include "module/Public/Error.h"
#include "module/Public/Observer.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

// One stream media server, built from one row of TInfo_SMS. Observers get
// CObservableSMS::StateAddressChanged after a change of name, address or
// port and StateProtocolChanged after a change of the protocol.
class CSMS : public CObservableSMS, public CBaseErrorCode
{
public:
    enum
    {
        ERR_SMS_INVALID_PARAM = 0x60101,
        ERR_SMS_EXISTS = 0x60102,
        // Detail of main module 3, source 3: no management connection.
        ERR_SMS_INIT = 60
    };

    // Management port of every media server.
    static constexpr unsigned short s_usManagePort = 11119;

    explicit CSMS(const tagSMSData& data);
    ~CSMS();

    CSMS(const CSMS&) = delete;
    CSMS& operator=(const CSMS&) = delete;

    bool SetName(const std::string& strName);
    bool SetAddrAndPort(const std::string& strAddress, unsigned short usPort);
    void SetProtocolType(tagSMSData::ProtocolType eType);

    // Writes the server's port settings over its management connection and,
    // on success, takes the listen port as the server's RTSP port. False
    // when the server refused or the local update failed.
    bool SetRemoteConfig(unsigned short usListenPort, unsigned short usLowPort, unsigned short usHighPort,
                         unsigned short usManagePort);
    bool GetRemoteConfig(unsigned short& usLowPort, unsigned short& usHighPort, unsigned short& usListenPort);

    tagSMSData GetSMSData() const;
    unsigned int GetLSH() const { return m_uiLSH; }

private:
    const unsigned int m_uiLSH;
    tagSMSData m_struSMSData;
    mutable Kivo_Mutex m_mutex;
};

bool IsNameExist(const tagSMSData& data, const std::string& strName);
bool IsAddressPortExist(const tagSMSData& data, const std::string& strAddress, unsigned short usPort);
bool IsNameAddressPortExist(const tagSMSData& data, const std::string& strName, const std::string& strAddress,
                            unsigned short usPort);

} // namespace Corvane
