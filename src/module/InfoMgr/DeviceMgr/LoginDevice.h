#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/kivo/Kivo.h"

// Background login of every encoding device and NVR: one worker per kind of
// equipment, each with its own thread and pool, in passes (log in what is
// logged out; refresh and re-arm what is logged in), 60 s apart.
class CLoginDevice
{
public:
    enum CDeviceType
    {
        DVR = 0,
        NVR = 1,
        DECODER = 2
    };

    // Waits of a pass, in milliseconds; tests shorten them.
    struct Periods
    {
        unsigned int uiFirstWaitMs = 500;
        unsigned int uiPollMs = 300;
        unsigned int uiPauseMs = 60000;
    };

    CLoginDevice();
    explicit CLoginDevice(const Periods& periods);
    ~CLoginDevice();

    CLoginDevice(const CLoginDevice&) = delete;
    CLoginDevice& operator=(const CLoginDevice&) = delete;

    bool LoginAll(CDeviceType eType);
    // Stops the thread, after the tasks already queued have finished.
    void StopLoginAll();
    bool IsRunning() const { return m_bRunning; }

    void Login(int iDeviceIndex);
    int GetDeviceNum() const;
    bool IsEmpty(int iDeviceIndex) const;
    std::string ThreadType() const;

    // Passes whose tasks have all finished since the start.
    unsigned int GetFinishedPasses() const;

private:
    struct Task
    {
        int iMarkIndex;
        int iDeviceIndex;
        CLoginDevice* pWorker;
    };

    friend void* DevicesLoginProc(void* pArg);
    friend void* DeviceLoginPoolProc(void* pArg);

    void RunPasses();
    void SetMark(int iMarkIndex);
    bool AllMarksSet();
    // 0 when the stop signal was taken within the wait.
    int WaitStop(unsigned int uiMs);

    CDeviceType m_eType;
    KIVO_HANDLE m_hThread;
    KIVO_SEM_T m_semStop;
    std::vector<bool> m_vecMarks;
    mutable Kivo_Mutex m_marksMutex;
    bool m_bRunning;
    std::atomic<bool> m_bStopping;
    Periods m_periods;
    unsigned int m_uiFinishedPasses;
};

void* DevicesLoginProc(void* pArg);
void* DeviceLoginPoolProc(void* pArg);

// Owner of the three workers (encoding devices, NVRs, decoders).
class CLoginAllDevice
{
public:
    CLoginAllDevice();
    explicit CLoginAllDevice(const CLoginDevice::Periods& periods);
    ~CLoginAllDevice();

    CLoginAllDevice(const CLoginAllDevice&) = delete;
    CLoginAllDevice& operator=(const CLoginAllDevice&) = delete;

    void LoginAll();
    void StopAll();
    const std::vector<CLoginDevice*>& Workers() const { return m_lstWorkers; }

private:
    std::vector<CLoginDevice*> m_lstWorkers;
    CLoginDevice::Periods m_periods;
};
