// Voice talk and broadcast against the simulated devices: one talk in the
// client, rebinding between streams with its state relays, and one library
// start for a running broadcast.
#include "module/PreviewEx/VoiceIntercom.h"

#include "module/ExceptionMgr/ExceptionMgr.h"

#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"
#include "platform/orbnet/OrbNetSimVoice.h"
#include "platform/orbnet/OrbNetVoice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

const char* kSite = R"({
  "devices": [
    { "serial": "LOB-0001", "name": "Lobby", "typeCode": 2201, "address": "10.0.0.1", "port": 8000,
      "user": "admin", "password": "Passw0rd", "analog": ["Camera01", "Camera02"] },
    { "serial": "GAT-0001", "name": "Gate", "typeCode": 2201, "address": "10.0.0.2", "port": 8000,
      "user": "admin", "password": "Passw0rd", "analog": ["Camera01"] }
  ]
})";

class VoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        m_uLobby = m_site.AddDevice("Lobby", 2);
        m_uGate = m_site.AddDevice("Gate", 1);
        m_site.Start();
        for (unsigned int d : {m_uLobby, m_uGate}) {
            CHandle<CDevice> h = ResourceSite::Device(d);
            if (!h->IsLogin())
                h->Login();
            ASSERT_TRUE(h->IsLogin());
        }
        m_hGroup = ResourceSite::Groups()->CreateGroup("Hall");
        m_hLobby1 = m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, 0), 0);
        m_hLobby2 = m_hGroup->CreateStream(ResourceSite::Channel(m_uLobby, 1), 1);
        m_hGate = m_hGroup->CreateStream(ResourceSite::Channel(m_uGate, 0), 2);
        ASSERT_FALSE(m_hGate.IsEmpty());
        OrbNetSim::ClearJournal();
    }
    void TearDown() override
    {
        CVoiceIntercom* v = CVoiceIntercom::Instance();
        v->StopVoice(v->GetTalkingUserID(), false);
        CBroadcastCtrl::Instance()->StopBroadcast();
        m_hLobby1 = m_hLobby2 = m_hGate = CHandle<CStream>();
        m_hGroup = CHandle<CGroup>();
        m_site.Stop();
        ORBNET_Cleanup();
    }
    int Login(unsigned int uDevice) { return ResourceSite::Device(uDevice)->GetUserID(); }

    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    unsigned int m_uGate = 0;
    CHandle<CGroup> m_hGroup;
    CHandle<CStream> m_hLobby1;
    CHandle<CStream> m_hLobby2;
    CHandle<CStream> m_hGate;
};

} // namespace

TEST_F(VoiceTest, OneTalkInTheClient)
{
    CVoiceIntercom& v = *CVoiceIntercom::Instance();
    CodeRecorder<CVoiceIntercom> codes(&v);
    EXPECT_FALSE(v.StartVoice(-1));
    ASSERT_TRUE(v.StartVoice(Login(m_uLobby)));
    EXPECT_TRUE(ResourceSite::Device(m_uLobby)->IsVoice());
    // The same login again: no call, no notification.
    EXPECT_TRUE(v.StartVoice(Login(m_uLobby)));
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_StartVoiceCom_V30"));
    // Another device: the first talk is closed first.
    ASSERT_TRUE(ResourceSite::Device(m_uGate)->StartVoice());
    EXPECT_EQ((std::vector<std::string>{"GAT-0001"}), OrbNetSim::OpenTalks());
    EXPECT_EQ((std::vector<int>{1, 2, 1}), codes.m_vCodes);
    EXPECT_FALSE(ResourceSite::Device(m_uLobby)->IsVoice());
    // A stop for another login is a no-op; the exception stop sends 3 then 2.
    v.StopVoice(Login(m_uLobby), true);
    EXPECT_TRUE(v.IsTalking());
    v.StopVoice(Login(m_uGate), true);
    EXPECT_EQ((std::vector<int>{1, 2, 1, 3, 2}), codes.m_vCodes);
    EXPECT_TRUE(OrbNetSim::OpenTalks().empty());
    EXPECT_EQ(Login(m_uGate), v.GetTalkingUserID());

    // A refused start leaves no talk and the library's error (module 10).
    OrbNetSim::FailCall("ORBNET_StartVoiceCom_V30", 1, ORBNET_OPERNOPERMIT);
    EXPECT_FALSE(ResourceSite::Device(m_uLobby)->StartVoice());
    EXPECT_FALSE(v.IsTalking());
    EXPECT_EQ(CErrorMgr::CreateErrorCode(10, 1, ORBNET_OPERNOPERMIT), v.GetLastErrorCode());
    EXPECT_EQ(v.GetLastErrorCode(), ResourceSite::Device(m_uLobby)->GetLastErrorCode());
}

TEST_F(VoiceTest, StreamTalkRebindsAndRelays)
{
    CStreamVoiceIntercom& sv = *CStreamVoiceIntercom::Instance();
    CodeRecorder<CStreamVoiceIntercom> codes(&sv);
    ASSERT_TRUE(sv.StartVoice(m_hLobby1));
    EXPECT_TRUE(sv.IsVoice(m_hLobby1));
    EXPECT_EQ((std::vector<int>{1}), codes.m_vCodes);

    // A second stream of the same device takes the talk over without
    // closing it.
    ASSERT_TRUE(sv.StartVoice(m_hLobby2));
    EXPECT_EQ((std::vector<int>{1, 2, 1}), codes.m_vCodes);
    EXPECT_FALSE(sv.IsVoice(m_hLobby1));
    EXPECT_TRUE(sv.IsVoice(m_hLobby2));
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_StartVoiceCom_V30"));
    EXPECT_EQ(0, OrbNetSim::CountCalls("ORBNET_StopVoiceCom"));

    // A stream of another device: the old talk closes (2, relayed) and the
    // new one binds (1).
    ASSERT_TRUE(sv.StartVoice(m_hGate));
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 1}), codes.m_vCodes);
    EXPECT_EQ((std::vector<std::string>{"GAT-0001"}), OrbNetSim::OpenTalks());

    // Stopping from a stream that is not bound does nothing.
    sv.StopVoice(m_hLobby1, false);
    EXPECT_TRUE(sv.IsVoice(m_hGate));
    // A voice exception of the talking login, raised by the library on its
    // own thread, reaches the stream as 3 then 2.
    {
        CExceptionMgr exceptions;
        ASSERT_TRUE(exceptions.InitExceptionMgr());
        OrbNetSim::RaiseException(Login(m_uGate), ORBNET_EXCEPTION_VOICE, CVoiceIntercom::Instance()->GetVoiceHandle());
        ASSERT_TRUE(OrbNetSim::WaitForCallbacks());
        exceptions.UninitExceptionMgr();
    }
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 1, 3, 2}), codes.m_vCodes);
    EXPECT_FALSE(sv.IsVoice(m_hGate));

    // Restarting from the same stream binds again; a stop from it closes.
    ASSERT_TRUE(sv.StartVoice(m_hGate));
    sv.StopVoice(m_hGate, false);
    EXPECT_FALSE(CVoiceIntercom::Instance()->IsTalking());
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 1, 3, 2, 1, 2}), codes.m_vCodes);

    // A logged-out device: the start fails without a library call.
    ResourceSite::Device(m_uLobby)->Logout();
    OrbNetSim::ClearJournal();
    EXPECT_FALSE(sv.StartVoice(m_hLobby1));
    EXPECT_EQ(0, OrbNetSim::CountCalls("ORBNET_StartVoiceCom_V30"));
}

TEST_F(VoiceTest, BroadcastStartsOnceAndLogsMembersIn)
{
    CBroadcastCtrl& b = *CBroadcastCtrl::Instance();
    EXPECT_EQ(-1, b.BroadcastAddDevice(CHandle<CDevice>(), 1));
    ASSERT_TRUE(b.StartBroadcast());
    ASSERT_TRUE(b.StartBroadcast());
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_ClientAudioStart_V30"));

    ResourceSite::Device(m_uGate)->Logout();
    const int lobby = b.BroadcastAddDevice(ResourceSite::Device(m_uLobby), 1);
    const int gate = b.BroadcastAddDevice(ResourceSite::Device(m_uGate), 1);
    ASSERT_GE(lobby, 0);
    ASSERT_GE(gate, 0);
    EXPECT_TRUE(ResourceSite::Device(m_uGate)->IsLogin());
    EXPECT_EQ((std::vector<std::string>{"LOB-0001", "GAT-0001"}), OrbNetSim::BroadcastMembers());

    EXPECT_TRUE(b.BroadcastDelDevice(lobby));
    EXPECT_FALSE(b.BroadcastDelDevice(lobby));
    EXPECT_EQ(CErrorMgr::CreateErrorCode(8, 1, ORBNET_PARAMETER_ERROR), b.GetLastErrorCode());
    b.StopBroadcast();
    EXPECT_FALSE(OrbNetSim::BroadcastRunning());
    EXPECT_EQ(-1, b.BroadcastAddDevice(ResourceSite::Device(m_uLobby), 1));
    EXPECT_EQ(CErrorMgr::CreateErrorCode(8, 1, ORBNET_OPERATION_FAILED), b.GetLastErrorCode());
}

namespace {

// On each talk notification, asks the device for a change that needs its
// channel lock exclusively, and waits for it a bounded time.
class WriterDuringNotify : public CObserver {
public:
    explicit WriterDuringNotify(const CHandle<CDevice>& hDevice) : m_hDevice(hDevice)
    {
        RegisterWith(CVoiceIntercom::Instance());
    }
    void Update() override
    {
        if (CVoiceIntercom::Instance()->GetState() != CVoiceIntercom::StateTalkStarted)
            return;
        m_bVoice = m_hDevice->IsVoice();
        m_writer = std::async(std::launch::async, [this] { return m_hDevice->SetOfflineChannels(0, 0); });
        m_bWriterDone = m_writer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }
    CHandle<CDevice> m_hDevice;
    std::future<bool> m_writer;
    bool m_bVoice = false;
    bool m_bWriterDone = false;
};

} // namespace

TEST_F(VoiceTest, DeviceStartNotifiesWithoutHoldingItsChannels)
{
    CHandle<CDevice> hLobby = ResourceSite::Device(m_uLobby);
    WriterDuringNotify observer(hLobby);
    ASSERT_TRUE(hLobby->StartVoice());
    // A writer on the device's channels is not held up by the notification
    // (with the lock held a waiting writer would block the observer's own
    // read of the device for good).
    EXPECT_TRUE(observer.m_bVoice);
    EXPECT_TRUE(observer.m_bWriterDone);
    ASSERT_TRUE(observer.m_writer.valid());
    EXPECT_FALSE(observer.m_writer.get());   // refused: the device is logged in
    hLobby->StopVoice();
    EXPECT_FALSE(CVoiceIntercom::Instance()->IsTalking());
}

namespace {

// When the talk stops, reads the device from another thread and waits for
// the answer a bounded time.
class ReaderOnStop : public CObserver {
public:
    explicit ReaderOnStop(const CHandle<CDevice>& hDevice) : m_hDevice(hDevice)
    {
        RegisterWith(CVoiceIntercom::Instance());
    }
    ~ReaderOnStop() override { UnregisterWith(CVoiceIntercom::Instance()); }
    void Update() override
    {
        if (CVoiceIntercom::Instance()->GetState() != CVoiceIntercom::StateTalkStopped)
            return;
        m_bStopped = true;
        m_reader = std::async(std::launch::async, [this] { return m_hDevice->IsVoice(); });
        m_bReadDone = m_reader.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }
    CHandle<CDevice> m_hDevice;
    std::future<bool> m_reader;
    bool m_bStopped = false;
    bool m_bReadDone = false;
};

} // namespace

TEST_F(VoiceTest, LogoutStopsTheTalkBeforeItLocksTheDevice)
{
    CHandle<CDevice> hLobby = ResourceSite::Device(m_uLobby);
    ASSERT_TRUE(hLobby->StartVoice());
    ReaderOnStop observer(hLobby);
    hLobby->Logout();
    EXPECT_TRUE(observer.m_bStopped);
    EXPECT_TRUE(observer.m_bReadDone) << "the device's channels were locked while the talk notified";
    EXPECT_FALSE(CVoiceIntercom::Instance()->IsTalking());
    EXPECT_FALSE(hLobby->IsLogin());
}
