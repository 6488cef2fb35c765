#pragma once

#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"
#include "module/Public/Observer.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

class CDevice;

// One alarm input of a logged-in device, local (0 to 31) or IP (32 and up).
class CAlarmIn : public CObservableAlarmIn
{
public:
    enum Type
    {
        LOCAL = 0,
        IP = 1
    };

    CAlarmIn(unsigned int uiNumber, const std::string& strName, Type eType, const CDevice* pHost,
             const std::vector<unsigned int>& vecChannels);
    ~CAlarmIn() override;

    CAlarmIn(const CAlarmIn&) = delete;
    CAlarmIn& operator=(const CAlarmIn&) = delete;

    tagDeviceData GetHostDeviceData() const;
    const CDevice* GetHostDevice() const { return m_pHost; }

    // Stores new linked channels; false (and no notification) when they
    // equal the stored ones element by element.
    bool TrySetChannelNos(const std::vector<unsigned int>& vecChannels);

    unsigned int GetNumber() const { return m_uiNumber; }
    Type GetType() const { return m_eType; }
    std::string GetName() const;
    std::vector<unsigned int> GetChannelNos() const;

private:
    friend class CDevice;
    // Only the device renames, under its exclusive channel lock.
    void SetName(const std::string& strName);

    const unsigned int m_uiNumber;
    std::string m_strName;
    const Type m_eType;
    const CDevice* m_pHost;
    std::vector<unsigned int> m_vecChannels;
    mutable Kivo_Mutex m_mutex;
};

} // namespace Corvane
