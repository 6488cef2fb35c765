// Live-view work state on a real database: the in-use registry with its
// reference counts per module, and the saved state round trip.
#include "module/PreviewEx/WorkStateMgr.h"
#include "module/PreviewEx/WorkState.h"

#include "module/InfoMgr/DataProcess/GatewayCommon.h"
#include "module/InfoMgr/DeviceMgr/GroupFixture.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane;
using namespace Corvane::TestSite;

namespace {

// The names and channel counts correspond to the AddDevice calls in SetUp: two channels for Lobby,
// one for Gate.
const char* kSite = R"({
  "devices": [
    { "serial": "LOB-0001", "name": "Lobby", "typeCode": 2201, "address": "10.0.0.1", "port": 8000,
      "user": "admin", "password": "Passw0rd", "analog": ["Camera01", "Camera02"] },
    { "serial": "GAT-0001", "name": "Gate", "typeCode": 2201, "address": "10.0.0.2", "port": 8000,
      "user": "admin", "password": "Passw0rd", "analog": ["Camera01"] }
  ]
})";

int Count(const std::string& sql)
{
    return Gateway::ScalarInt(sql, {});
}

class WorkStateTest : public ::testing::Test {
protected:
    // Hall holds both Lobby streams and Yard holds the Gate stream. Each group therefore stands
    // for one device, and a test can tell by group or by device whose use was released.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(OrbNetSim::LoadSite(kSite, &error)) << error;
        ASSERT_TRUE(ORBNET_Init());
        m_uLobby = m_site.AddDevice("Lobby", 2);
        m_uGate = m_site.AddDevice("Gate", 1);
        m_site.Start();
        m_hHall = ResourceSite::Groups()->CreateGroup("Hall");
        m_hYard = ResourceSite::Groups()->CreateGroup("Yard");
        m_hLobby1 = m_hHall->CreateStream(ResourceSite::Channel(m_uLobby, 0), 0);
        m_hLobby2 = m_hHall->CreateStream(ResourceSite::Channel(m_uLobby, 1), 1);
        m_hGate = m_hYard->CreateStream(ResourceSite::Channel(m_uGate, 0), 0);
        ASSERT_FALSE(m_hGate.IsEmpty());
    }
    // Releasing an unregistered use does nothing, so four rounds per module clear up to four
    // leftover references without knowing the real count. This has to come first, while the
    // handles can still give their LSH; the handles in turn are dropped before the site stops.
    void TearDown() override
    {
        // The registry is process-wide: release what a test left.
        for (const CHandle<CStream>* h : {&m_hLobby1, &m_hLobby2, &m_hGate})
            for (CWorkState::Module m : {CWorkState::Preview, CWorkState::Other})
                for (int i = 0; i < 4; ++i)
                    CWorkState::Instance()->DelStreamWorkState((*h)->GetLSH(), m);
        m_hLobby1 = m_hLobby2 = m_hGate = CHandle<CStream>();
        m_hHall = m_hYard = CHandle<CGroup>();
        m_site.Stop();
        ORBNET_Cleanup();
    }
    unsigned int DeviceLSH(const CHandle<CStream>& h) { return h->GetChannel()->GetHostDeviceData().LSH; }

    ResourceSite m_site;
    unsigned int m_uLobby = 0;
    unsigned int m_uGate = 0;
    CHandle<CGroup> m_hHall;
    CHandle<CGroup> m_hYard;
    CHandle<CStream> m_hLobby1;
    CHandle<CStream> m_hLobby2;
    CHandle<CStream> m_hGate;
};

} // namespace

TEST_F(WorkStateTest, ReferencesCountPerModule)
{
    CWorkState& ws = *CWorkState::Instance();
    const unsigned int s = m_hLobby1->GetLSH();
    EXPECT_FALSE(ws.AddStreamWorkState(CHandle<CStream>(), CWorkState::Preview));

    ASSERT_TRUE(ws.AddStreamWorkState(m_hLobby1, CWorkState::Preview));
    ASSERT_TRUE(ws.AddStreamWorkState(m_hLobby1, CWorkState::Preview));
    // Goes into the same registry under the module Other, so the stream now has two separate
    // counts, 2 and 1, as the log shows.
    ASSERT_TRUE(COtherWorkState::AddStreamWorkState(m_hLobby1));
    EXPECT_EQ("Stream LSH: " + std::to_string(s) + ", Preview, reference: 2\nStream LSH: " + std::to_string(s) +
                  ", Other, reference: 1\n",
              ws.Log());
    // Device and group were never registered themselves. They count as in use through the stream
    // that belongs to them.
    EXPECT_TRUE(ws.IsDeviceWork(m_uLobby));
    EXPECT_TRUE(ws.IsGroupWork(m_hHall->GetLSH()));
    EXPECT_FALSE(ws.IsDeviceWork(m_uGate));

    // Two releases for the two Preview uses. The count of Other is untouched, and the stream stays
    // in use until that reaches zero as well.
    ws.DelStreamWorkState(s, CWorkState::Preview);
    ws.DelStreamWorkState(s, CWorkState::Preview);
    EXPECT_TRUE(ws.IsStreamWork(s));   // still used by Other
    COtherWorkState::DelStreamWorkState(s);
    EXPECT_FALSE(ws.IsStreamWork(s));
    EXPECT_FALSE(ws.IsDeviceWork(m_uLobby));
    EXPECT_FALSE(ws.IsGroupWork(m_hHall->GetLSH()));
    // Releasing what was never registered does nothing.
    ws.DelStreamWorkState(s, CWorkState::Other);
    EXPECT_EQ("", ws.Log());

    // Groups count the same way; a deleted group forgets its streams.
    ws.AddGroupWorkState(m_hYard->GetLSH(), CWorkState::Other);
    ws.AddGroupWorkState(m_hYard->GetLSH(), CWorkState::Other);
    // Two uses less one leaves one, so the group is still in use.
    ws.DelGroupWorkState(m_hYard->GetLSH(), CWorkState::Other);
    EXPECT_TRUE(ws.IsGroupWork(m_hYard->GetLSH()));
    ASSERT_TRUE(ws.AddStreamWorkState(m_hGate, CWorkState::Preview));
    ASSERT_TRUE(ws.AddStreamWorkState(m_hLobby2, CWorkState::Preview));
    // Drops the group's remaining use and the uses of its streams in one step, without matching
    // releases. Lobby2 belongs to Hall and keeps its use.
    ws.ClearStreamGroupByGroup(m_hYard->GetLSH());
    EXPECT_FALSE(ws.IsGroupWork(m_hYard->GetLSH()));
    EXPECT_FALSE(ws.IsStreamWork(m_hGate->GetLSH()));
    EXPECT_FALSE(ws.IsDeviceWork(m_uGate));
    EXPECT_TRUE(ws.IsStreamWork(m_hLobby2->GetLSH()));
}

TEST_F(WorkStateTest, SaveAndLoadRoundTrip)
{
    // The row counts below are absolute, so the test needs a database without a module row.
    ASSERT_EQ(0, Count("SELECT COUNT(*) FROM TState_Module;"));
    {
        // Loading without a module row creates one with an empty text.
        CPreviewWorkState empty;
        empty.LoadFromDB();
        EXPECT_EQ("", empty.GetParam());
        EXPECT_EQ(1, Count("SELECT COUNT(*) FROM TState_Module WHERE ModuleNo = 1 AND Param2 = '';"));
    }
    CPreviewWorkState state;
    // Adds the preview to this state and also registers the stream in the process-wide registry,
    // which is why the state has to be cleared further down.
    ASSERT_TRUE(state.AddStreamPreview(m_hLobby1, 1000));
    ASSERT_TRUE(state.AddStreamPreview(m_hGate, 3002));
    EXPECT_FALSE(state.AddStreamPreview(CHandle<CStream>(), 5));
    // The first value is the cycle time, the others are windows. They are saved as one
    // comma-separated text.
    state.AddGroupCycling(m_hHall->GetLSH(), {20, 1000, 1001});
    // An empty list sets up no cycle, so only the Hall group is found after loading.
    state.AddGroupCycling(m_hYard->GetLSH(), {});
    EXPECT_FALSE(state.IsGroupCycling(m_hYard->GetLSH()));
    state.SetParam("0-4_1-1_2-1_3-9_");
    ASSERT_TRUE(state.Save());
    EXPECT_EQ(1, Count("SELECT COUNT(*) FROM TState_Group WHERE Param2 = '20,1000,1001';"));

    // A second object, so that everything checked on it must come from the database and not from
    // memory.
    CPreviewWorkState loaded;
    loaded.LoadFromDB();
    EXPECT_EQ("0-4_1-1_2-1_3-9_", loaded.GetParam());
    const auto streams = loaded.GetStreams();
    ASSERT_EQ(2u, streams.size());
    EXPECT_EQ(m_hLobby1->GetLSH(), streams[0].uStreamLSH);
    EXPECT_EQ(1000, streams[0].iWindow);
    EXPECT_EQ(3002, streams[1].iWindow);
    ASSERT_EQ(1u, loaded.GetGroups().size());
    EXPECT_EQ((std::vector<int>{20, 1000, 1001}), loaded.GetGroups()[0].vecValues);

    // Clearing drops the rows and the uses, but keeps the text.
    state.DelPreviewWorkState();
    // The first object registered each stream once and has now released it. Had the loaded object
    // registered them too, a reference would be left here.
    EXPECT_FALSE(CWorkState::Instance()->IsStreamWork(m_hLobby1->GetLSH()));
    // Loaded previews are not registered.
    EXPECT_FALSE(CWorkState::Instance()->IsStreamWork(m_hGate->GetLSH()));
    EXPECT_EQ(0, Count("SELECT COUNT(*) FROM TState_Stream;"));
    EXPECT_EQ(0, Count("SELECT COUNT(*) FROM TState_Group;"));
    // Saving again shows that the lists in memory were emptied too; otherwise the rows would come
    // back.
    ASSERT_TRUE(state.Save());
    EXPECT_EQ(0, Count("SELECT COUNT(*) FROM TState_Stream;"));
    EXPECT_EQ(1, Count("SELECT COUNT(*) FROM TState_Module WHERE Param2 = '0-4_1-1_2-1_3-9_';"));
}

TEST_F(WorkStateTest, GroupValuesSkipEmptyPieces)
{
    const unsigned int g = m_hHall->GetLSH();
    // The empty piece is skipped and not read as 0, so '20,,5' gives {20, 5}.
    TempDb::Exec("INSERT INTO TState_Group (ModuleNo, GroupLSH, Param2) VALUES (1, " + std::to_string(g) +
                 ", '20,,5');");
    // An empty text still yields a group, one with no values.
    TempDb::Exec("INSERT INTO TState_Group (ModuleNo, GroupLSH, Param2) VALUES (1, 77, '');");
    // Belongs to module 2 and must not be loaded, which leaves two groups out of three rows.
    TempDb::Exec("INSERT INTO TState_Group (ModuleNo, GroupLSH, Param2) VALUES (2, 78, '1,2');");
    CPreviewWorkState state;
    state.LoadFromDB();
    const auto groups = state.GetGroups();
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ((std::vector<int>{20, 5}), groups[0].vecValues);
    EXPECT_TRUE(groups[1].vecValues.empty());
}

TEST_F(WorkStateTest, FailedSaveRollsBackAndLeavesNoTransaction)
{
    CPreviewWorkState state;
    // Loading creates the module row if there is none, so it exists before the first save.
    state.LoadFromDB();
    ASSERT_TRUE(state.AddStreamPreview(m_hLobby1, 1000));
    state.SetParam("old");
    ASSERT_TRUE(state.Save());

    state.SetParam("new");
    state.AddGroupCycling(m_hHall->GetLSH(), {20, 1000});
    // Makes the next save fail, since it has a cycling group to write and no table for it.
    TempDb::Exec("DROP TABLE TState_Group;");
    bool bSaved = true;
    // The failure may show as a false result or as an exception, and the test accepts either.
    try {
        bSaved = state.Save();
    } catch (const std::exception&) {
        bSaved = false;
    }
    EXPECT_FALSE(bSaved);
    // Nothing of the failed save is kept and the connection takes new work.
    EXPECT_EQ(1, Count("SELECT COUNT(*) FROM TState_Module WHERE Param2 = 'old';"));
    EXPECT_EQ(1, Count("SELECT COUNT(*) FROM TState_Stream;"));
    TempDb::Exec("CREATE TABLE TState_Group (ModuleNo INTEGER, GroupLSH INTEGER, Param2 TEXT);");
    // Works only if the failed save left no transaction open. The text "new" was not set again, so
    // the object kept its values through the failure.
    EXPECT_TRUE(state.Save());
    EXPECT_EQ(1, Count("SELECT COUNT(*) FROM TState_Module WHERE Param2 = 'new';"));
    state.DelPreviewWorkState();
}

TEST_F(WorkStateTest, ManagerQueries)
{
    CWorkStateMgr& mgr = *CWorkStateMgr::Instance();
    EXPECT_FALSE(mgr.IsSMSWork(static_cast<unsigned int>(-1)));
    EXPECT_FALSE(mgr.IsDeviceWork(m_uGate));
    // A device in a cycling group counts as in use without a registered stream.
    mgr.PreviewState().AddGroupCycling(m_hYard->GetLSH(), {20, 1000});
    EXPECT_TRUE(mgr.IsDeviceWork(m_uGate));
    EXPECT_FALSE(mgr.IsDeviceWork(m_uLobby));
    ASSERT_TRUE(mgr.PreviewState().AddStreamPreview(m_hGate, 1000));
    EXPECT_EQ("Group cycling: \nGroup LSH: " + std::to_string(m_hYard->GetLSH()) +
                  "\nCycline time and windows: 20,1000\nStream work state: \nStream LSH: " +
                  std::to_string(m_hGate->GetLSH()) + ", Preview, reference: 1\n",
              mgr.Log());
    // A group without a cycle keeps the previews of its streams.
    mgr.PreviewState().ClearStreamsByGroup(m_hHall->GetLSH());
    EXPECT_EQ(1u, mgr.PreviewState().GetStreams().size());
    // Removes the group's cycle, the previews of its streams and their registered uses together,
    // so neither the group nor the Gate device has anything left that keeps it in use.
    mgr.ClearSpecifiedGroup(m_hYard->GetLSH());
    EXPECT_TRUE(mgr.PreviewState().GetStreams().empty());
    EXPECT_FALSE(mgr.IsGroupWork(m_hYard->GetLSH()));
    EXPECT_FALSE(mgr.IsDeviceWork(m_uGate));
}
