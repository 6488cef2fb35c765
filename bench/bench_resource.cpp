// Resource model on a generated site of 500 recorders with 16 channels each
// (8,000 channels): the module start (devices and channels loaded from the
// database) and full background login passes.
//
// A pass logs in every device on the worker's pool of three threads, so it
// is bounded below by devices / 3 x the simulated login latency; the figures
// printed show how close the client comes to that bound. Beside the module
// start: the bare figure (plain SQLite C API in the same process, one query
// per table the start reads) and the ratio.
#include <json/json.h>

#include <chrono>
#include <sstream>
#include <cstdio>
#include <string>
#include <vector>

#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/DeviceMgr/LoginDevice.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/InfoMgr/NVRMgr/SMSMgr.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "support/TempDb.h"
#include "BareSqlite.h"

using namespace Corvane;
using Clock = std::chrono::steady_clock;

namespace {

const int kDevices = 500;
const int kChannels = 16;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

CDeviceMgr& Devices()
{
    return *CSingleton<CDeviceMgr>::Instance();
}

// Module start of the resource managers that this site fills.
double ModuleStart()
{
    const auto start = Clock::now();
    CSingleton<CNVRMgr>::Instance()->InitNVRMgr();
    Devices().InitDeviceMgr();
    CSingleton<CSMSMgr>::Instance()->InitSMSMgr();
    return Ms(Clock::now() - start);
}

void ModuleStop()
{
    CSingleton<CSMSMgr>::Instance()->UninitSMSMgr();
    Devices().UninitDeviceMgr();
    CSingleton<CNVRMgr>::Instance()->UninitNVRMgr();
}

int LoggedIn()
{
    std::vector<CHandle<CDevice>> vecAll;
    Devices().GetAllDevices(vecAll);
    int n = 0;
    for (const CHandle<CDevice>& h : vecAll)
        n += h->IsLogin() ? 1 : 0;
    return n;
}

// One background pass of the encoding-device worker, from its start until
// all its visits are done.
double OnePass()
{
    CLoginDevice::Periods periods;
    periods.uiFirstWaitMs = 1;
    periods.uiPollMs = 1;
    periods.uiPauseMs = 60000;
    CLoginDevice worker(periods);
    const auto start = Clock::now();
    worker.LoginAll(CLoginDevice::DVR);
    while (worker.GetFinishedPasses() == 0)
        Kivo_Sleep(1);
    const double ms = Ms(Clock::now() - start);
    worker.StopLoginAll();
    return ms;
}

} // namespace

int main()
{
    Test::TempDb db;
    OrbNetSim::GeneratorOptions options;
    options.devices = kDevices;
    options.channelsPerDevice = kChannels;
    std::string error;
    const std::string strSite = OrbNetSim::GenerateSiteJson(options);
    if (!OrbNetSim::LoadSite(strSite, &error) || !ORBNET_Init()) {
        std::fprintf(stderr, "site: %s\n", error.c_str());
        return 1;
    }

    // Fill the database: every device once created and logged in.
    const auto fill = Clock::now();
    std::vector<CHandle<CDevice>> vecDevices;
    Json::Value root;
    std::istringstream in(strSite);
    Json::CharReaderBuilder builder;
    std::string errs;
    Json::parseFromStream(builder, in, &root, &errs);
    for (const Json::Value& d : root["devices"]) {
        vecDevices.push_back(Devices().CreateDeviceByIP(d["name"].asString(), d["address"].asString(),
                                                        static_cast<unsigned short>(d["port"].asUInt()),
                                                        d["user"].asString(), d["password"].asString(), ""));
    }
    const bool bAll = Devices().LoginAll();
    std::printf("fill: %d devices created and logged in (all: %s) in %.0f ms\n", kDevices, bAll ? "yes" : "no",
                Ms(Clock::now() - fill));
    std::vector<CHandle<CChannel>> vecChannels;
    size_t channels = 0;
    for (const CHandle<CDevice>& h : vecDevices) {
        h->GetAllChannels(vecChannels);
        channels += vecChannels.size();
    }
    std::printf("channels: %zu\n", channels);
    vecDevices.clear();
    ModuleStop();

    const std::vector<std::string> vecTables = {"TInfo_NVR", "TInfo_Device", "TInfo_Channel", "TInfo_Preset",
                                                "TInfo_SMS"};
    sqlite3* pDB = CBaseProcess::GetSQLite3Conn()->m_pDB;
    for (int run = 0; run < 3; ++run) {
        const double ms = ModuleStart();
        const auto bareStart = Clock::now();
        const size_t bareRows = Bare::ReadTables(pDB, vecTables);
        const double bareMs = Ms(Clock::now() - bareStart);
        std::printf("module start (load %d devices, %zu channels from the database): %s (bare %zu rows)\n",
                    Devices().GetDeviceNum(), channels, Bare::Figures(ms, bareMs).c_str(), bareRows);
        if (run < 2)
            ModuleStop();
    }

    for (int latency : {0, 10, 30}) {
        OrbNetSim::SetLatency("ORBNET_Login_V30", latency);
        Devices().LogoutAll();
        const double ms = OnePass();
        const double bound = (kDevices + 2) / 3 * static_cast<double>(latency);
        std::printf("login pass, login latency %d ms: %.0f ms for %d logins (pool bound %.0f ms, overhead %.0f ms)\n",
                    latency, ms, LoggedIn(), bound, ms - bound);
    }
    OrbNetSim::SetLatency("ORBNET_Login_V30", 0);
    const double refresh = OnePass();
    std::printf("refresh pass of %d logged-in devices: %.0f ms\n", LoggedIn(), refresh);

    ModuleStop();
    ORBNET_Cleanup();
    return 0;
}
