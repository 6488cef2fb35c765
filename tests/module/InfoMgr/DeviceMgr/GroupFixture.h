// A small site for the tests of groups, streams, e-maps and their users: a
// fresh database with devices and their channel rows, and the managers
// started and stopped the way the module start and stop do.
//
//     ResourceSite site;
//     unsigned int uLobby = site.AddDevice("Lobby", 4);   // channels Camera01..04
//     site.Start();
//     CHandle<CChannel> hChannel = site.Channel(uLobby, 0);
//     ...
//     site.Restart();                                     // stop, load again
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"
#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/DeviceMgr/EmapMgr.h"
#include "module/InfoMgr/DeviceMgr/GroupMgr.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/InfoMgr/NVRMgr/SMSMgr.h"
#include "module/Public/Singleton.h"
#include "support/TempDb.h"

namespace Corvane {
namespace TestSite {

class ResourceSite {
public:
    ResourceSite() = default;
    ~ResourceSite() {
        if (m_bStarted) Stop();
    }
    ResourceSite(const ResourceSite&) = delete;
    ResourceSite& operator=(const ResourceSite&) = delete;

    // A device row with uChannels analog channel rows "Camera01".. ; its key.
    unsigned int AddDevice(const std::string& strName, unsigned int uChannels) {
        tagDeviceData device;
        CopyToField(device.Name, strName);
        CopyToField(device.Address, "10.0.0." + std::to_string(++m_uDevices));
        device.Port = 8000;
        CopyToField(device.UserName, "admin");
        CopyToField(device.UserPwd, "Passw0rd");
        device.InputChanNum = static_cast<int>(uChannels);
        device.InputIpChanNum = 0;
        device.RealChanNum = static_cast<int>(uChannels);
        device.RealIpChanNum = 0;
        device.ZeroChanNum = 0;
        CDeviceDataProcess::InsertInto(device);
        for (unsigned int i = 0; i < uChannels; ++i) {
            tagChannelData channel;
            char szName[32];
            snprintf(szName, sizeof(szName), "Camera%02u", i + 1);
            CopyToField(channel.Name, szName);
            channel.DeviceLSH = device.LSH;
            channel.ChannelType = 0;
            channel.ChannelNo = static_cast<int>(i + 1);
            channel.NVRLSH = 0xFFFFFFFFu;
            CChannelDataProcess::InsertInto(channel);
        }
        return device.LSH;
    }

    void Start() {
        CSingleton<CNVRMgr>::Instance()->InitNVRMgr();
        CSingleton<CDeviceMgr>::Instance()->InitDeviceMgr();
        CSingleton<CSMSMgr>::Instance()->InitSMSMgr();
        CSingleton<CGroupMgr>::Instance()->InitGroupMgr();
        CSingleton<CEmapMgr>::Instance()->InitEmapMgr();
        m_bStarted = true;
    }

    void Stop() {
        m_bStarted = false;
        CSingleton<CEmapMgr>::Instance()->UninitEmapMgr();
        CSingleton<CGroupMgr>::Instance()->UninitGroupMgr();
        CSingleton<CSMSMgr>::Instance()->UninitSMSMgr();
        CSingleton<CDeviceMgr>::Instance()->UninitDeviceMgr();
        CSingleton<CNVRMgr>::Instance()->UninitNVRMgr();
    }

    void Restart() {
        Stop();
        Start();
    }

    static CHandle<CDevice> Device(unsigned int uDeviceLSH) {
        return CSingleton<CDeviceMgr>::Instance()->FindDevice(uDeviceLSH);
    }

    static CHandle<CChannel> Channel(unsigned int uDeviceLSH, unsigned long ulIndex) {
        CHandle<CDevice> hDevice = Device(uDeviceLSH);
        if (hDevice.IsEmpty()) return CHandle<CChannel>();
        return hDevice->GetChannel(ulIndex);
    }

    static CGroupMgr* Groups() { return CSingleton<CGroupMgr>::Instance(); }
    static CEmapMgr* Emaps() { return CSingleton<CEmapMgr>::Instance(); }

    // Names of the group's streams in list order.
    static std::vector<std::string> StreamNames(const CHandle<CGroup>& hGroup) {
        std::vector<CHandle<CStream>> vStreams;
        hGroup->GetAllStreams(vStreams);
        std::vector<std::string> vNames;
        for (auto& h : vStreams) vNames.push_back(h->GetName());
        return vNames;
    }

    // Rows of a table that match a condition without parameters.
    static int CountRows(const std::string& strTableAndWhere) {
        CSQLite3Recordset rs;
        CBaseProcess::Execute("SELECT COUNT(*) FROM " + strTableAndWhere + ";", rs);
        return rs.m_bEOF ? -1 : rs.GetInt(0);
    }

    TempDb& Db() { return m_db; }

private:
    TempDb m_db;
    unsigned int m_uDevices = 0;
    bool m_bStarted = false;
};

// Counts the notifications of one subject and records their state codes.
template <class Subject>
class CodeRecorder : public CObserver {
public:
    explicit CodeRecorder(Subject* pSubject) : m_pSubject(pSubject) { RegisterWith(pSubject); }
    void Update() override { m_vCodes.push_back(static_cast<int>(m_pSubject->GetState())); }
    std::vector<int> m_vCodes;

private:
    Subject* m_pSubject;
};

}  // namespace TestSite
}  // namespace Corvane
