// Alarm engine under load: 100,000 alarm messages from 500 simulated
// recorders through the factory, the builders, the centre and three
// listeners. Prints messages per second and the median and 99th-percentile
// latency from the library callback to the first listener, and how many
// messages each listener missed.
//
// Every message is a disk-full alarm whose disk flags carry its sequence
// number, so no two are repeats and the listener can tell them apart.
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "module/Alarm/Core/AlarmCenter.h"
#include "module/Alarm/Core/AlarmFactory.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetAlarm.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimAlarm.h"
#include "support/TempDb.h"

using namespace Corvane;
using Clock = std::chrono::steady_clock;

namespace {

// Message i goes to recorder i % 500, so 100,000 messages give 200 to a recorder. The generated
// site must hold at least this many devices, because the serial list is indexed with that
// remainder.
const int kDevices = 500;
const int kMessages = 100000;
// 17 bits count up to 131,071, which covers the highest sequence number, 99,999. Raising kMessages
// past 131,072 needs more bits here and as many entries in byDiskNumber.
const int kSeqBits = 17;

// Both time tables are indexed by sequence number, and main takes a zero as "never stamped".
std::vector<std::atomic<int64_t>> g_callbackNs(kMessages);
std::vector<int64_t> g_receiveNs(kMessages, 0);

// Both ends of a latency must come from this one steady clock, so that a change of the wall clock
// can't bend the difference.
int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Turns the disk flags back into the number main spread over them: flags 0 and 2 set give 1 + 4 =
// 5.
int SeqOfPayload(const ORBNET_ALARMINFO_V30* p)
{
    int seq = 0;
    for (int b = 0; b < kSeqBits; ++b)
        seq |= (p->byDiskNumber[b] == 1 ? 1 : 0) << b;
    return seq;
}

// " HDD1 HDD3" -> bits 0 and 2.
int SeqOfDetails(const std::string& s)
{
    int seq = 0;
    // The disk numbers in the text start at 1, hence the minus 1. The 4 skips " HDD", and atoi
    // stops at the next blank, so " HDD1 HDD3" gives 1 | 4 = 5, the same number SeqOfPayload
    // reads.
    for (size_t pos = s.find(" HDD"); pos != std::string::npos; pos = s.find(" HDD", pos + 1))
        seq |= 1 << (std::atoi(s.c_str() + pos + 4) - 1);
    return seq;
}

// The library callback: notes the time, then hands over to the factory.
void TimedCallback(int type, ORBNET_ALARMER* h, char* payload, uint32_t len, void* user)
{
    // Type and length are checked before the cast. The stamp is taken ahead of the factory call,
    // so the latency includes the factory's own work.
    if (type == ORBNET_COMM_ALARM_V30 && len == sizeof(ORBNET_ALARMINFO_V30))
        g_callbackNs[static_cast<size_t>(SeqOfPayload(reinterpret_cast<ORBNET_ALARMINFO_V30*>(payload)))] = NowNs();
    CAlarmFactoryV30::SDKCallback(type, h, payload, len, user);
}

// Counts what it receives. The destructor unregisters it, so the centre isn't left holding a
// pointer to a listener that has gone out of scope.
class CCounter : public CAlarmListener
{
public:
    explicit CCounter(bool bTime) : CAlarmListener(0xFFFFFFFFu, 0xFFFFFFFFu), m_bTime(bTime) {}
    ~CCounter() override { CAlarmCenter::Instance()->UnregisterListener(this); }
    void Receive(const CAlarmInfo* p) override
    {
        // Only the timed listener parses the details; for the other two a message costs one
        // increment.
        if (m_bTime)
            g_receiveNs[static_cast<size_t>(SeqOfDetails(p->GetDetails()))] = NowNs();
        ++m_n;
    }
    // Atomic because main polls the count while messages are still arriving.
    std::atomic<int> m_n{0};

private:
    bool m_bTime;
};

} // namespace

int main()
{
    // Declared first in main, so it is destroyed last, after the listeners and the factory.
    Test::TempDb db;
    OrbNetSim::GeneratorOptions options;
    options.devices = kDevices;
    options.channelsPerDevice = 4;
    std::string error;
    const std::string strSite = OrbNetSim::GenerateSiteJson(options);
    if (!OrbNetSim::LoadSite(strSite, &error) || !ORBNET_Init()) {
        std::fprintf(stderr, "site: %s\n", error.c_str());
        return 1;
    }
    CDeviceMgr& devices = *CSingleton<CDeviceMgr>::Instance();
    Json::Value root;
    std::istringstream in(strSite);
    Json::CharReaderBuilder builder;
    std::string errs;
    Json::parseFromStream(builder, in, &root, &errs);
    std::vector<std::string> vecSerials;
    for (const Json::Value& d : root["devices"]) {
        devices.CreateDeviceByIP(d["name"].asString(), d["address"].asString(),
                                 static_cast<unsigned short>(d["port"].asUInt()), d["user"].asString(),
                                 d["password"].asString(), "");
        vecSerials.push_back(d["serial"].asString());
    }
    devices.LoginAll();
    std::vector<CHandle<CDevice>> vecAll;
    devices.GetAllDevices(vecAll);
    // Needs the user id of a login, so it has to follow LoginAll.
    for (const CHandle<CDevice>& h : vecAll)
        ORBNET_SetupAlarmChan_V30(h->GetUserID());
    std::printf("site: %d devices, %d alarm channels open\n", kDevices, OrbNetSim::OpenAlarmChannels());

    CCounter timed(true), second(false), third(false);
    CAlarmCenter::Instance()->RegisterListener(&timed);
    CAlarmCenter::Instance()->RegisterListener(&second);
    CAlarmCenter::Instance()->RegisterListener(&third);
    CAlarmFactoryV30 factory;
    factory.ProductAlarms();
    ORBNET_SetDVRMessageCallBack_V30(&TimedCallback, &factory);

    // Built before the clock starts, so that making the payloads doesn't count towards the
    // throughput. Message 5 (binary 101) gets disks 0 and 2; message 0 gets none, which both
    // decoders read as 0.
    std::vector<std::vector<uint8_t>> payloads;
    payloads.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        std::vector<int> disks;
        for (int b = 0; b < kSeqBits; ++b)
            if (i & (1 << b))
                disks.push_back(b);
        payloads.push_back(OrbNetSim::AlarmV30(1, 0, {}, {}, disks));
    }

    const auto start = Clock::now();
    for (int i = 0; i < kMessages; ++i)
        OrbNetSim::RaiseAlarm(vecSerials[static_cast<size_t>(i % kDevices)], ORBNET_COMM_ALARM_V30,
                              payloads[static_cast<size_t>(i)].data(), sizeof(ORBNET_ALARMINFO_V30));
    const auto deadline = start + std::chrono::seconds(120);
    // Only the third listener ends the wait. If it misses one message the loop runs to the
    // deadline, and the seconds below then include that idle time.
    while (third.m_n.load() < kMessages && Clock::now() < deadline)
        Kivo_Sleep(1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    OrbNetSim::WaitForAlarms(10000);
    factory.StopAlarms();

    std::vector<double> latMs;
    latMs.reserve(kMessages);
    // A message lacking either stamp is left out, so a lost one shows up in the counts and not as
    // a false latency.
    for (int i = 0; i < kMessages; ++i)
        if (g_receiveNs[static_cast<size_t>(i)] != 0 && g_callbackNs[static_cast<size_t>(i)] != 0)
            latMs.push_back(static_cast<double>(g_receiveNs[static_cast<size_t>(i)] -
                                                g_callbackNs[static_cast<size_t>(i)]) / 1e6);
    std::sort(latMs.begin(), latMs.end());
    const double median = latMs.empty() ? 0 : latMs[latMs.size() / 2];
    // With 100,000 samples this is index 99,000 and the median index 50,000; the index stays below
    // the size for any non-empty list.
    const double p99 = latMs.empty() ? 0 : latMs[latMs.size() * 99 / 100];
    std::printf("messages: %d sent, delivered to the library callback %llu\n", kMessages,
                static_cast<unsigned long long>(OrbNetSim::DeliveredAlarms()));
    std::printf("listeners received: %d, %d, %d (lost: %d)\n", timed.m_n.load(), second.m_n.load(),
                third.m_n.load(), kMessages - third.m_n.load());
    std::printf("throughput: %.0f messages/s (%.2f s)\n", kMessages / seconds, seconds);
    std::printf("latency callback -> listener: median %.2f ms, p99 %.2f ms\n", median, p99);

    CAlarmCenter::Instance()->ClearAlarms();
    devices.UninitDeviceMgr();
    CSingleton<CNVRMgr>::Instance()->UninitNVRMgr();
    ORBNET_Cleanup();
    // Exit code 0 means the third listener got every message, 2 that some were missing, and 1
    // above that the setup failed.
    return third.m_n.load() == kMessages ? 0 : 2;
}
