// The remote-configuration gateway: start-up sequence, language folding,
// device record, and failures shown through the notice handler.
#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <string>
#include <vector>

#include "module/InfoMgr/config/RemoteConfigMgr.h"
#include "platform/qorm/QORM.h"
#include "platform/qorm/QormSim.h"

namespace {

// Drives CRemoteConfigMgr against QormSim, which journals the QORM calls, can refuse a chosen one
// and keeps the last device record. The fixture resets the simulator before and after each test
// and installs a notice handler that stores text and parent. A test can therefore judge a failure
// three ways: by the return value, by the calls made up to that point and by what the user was
// shown.
class RemoteConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QormSim::Reset();
        m_mgr.SetNoticeHandler([this](const QString& strText, QWidget* pParent) {
            m_vecNotices.push_back(strText.toStdString());
            m_vecParents.push_back(pParent);
        });
    }
    void TearDown() override { QormSim::Reset(); }

    CRemoteConfigMgr m_mgr;
    std::vector<std::string> m_vecNotices;
    std::vector<QWidget*> m_vecParents;
};

} // namespace

TEST_F(RemoteConfig, StartUpSequenceAndLanguageFolding)
{
    // Each pair is the requested language and the one QORM must receive: 1 stays 1, while 5, -1
    // and 13 fall back to 0.
    const std::pair<int, int> languages[] = {{0, 0}, {1, 1}, {5, 0}, {-1, 0}, {13, 0}};
    for (const auto& l : languages) {
        QormSim::Reset();
        ASSERT_TRUE(m_mgr.InitRemoteConfig(l.first, "/tmp/cfg"));
        // The whole journal is compared, so order counts: the library is initialised, cleaned up
        // and initialised again, and the window size is set only after the second QORM_Init.
        const std::vector<std::string> expected = {
            "QORM_Init()", "QORM_SetLanguageType(" + std::to_string(l.second) + ")",
            "QORM_SetDefaultFilePath(/tmp/cfg,-1)", "QORM_Cleanup()", "QORM_Init()", "QORM_SetWndProperty(850x650)"};
        EXPECT_EQ(expected, QormSim::Journal()) << l.first;
    }
    EXPECT_TRUE(m_vecNotices.empty());
    EXPECT_TRUE(m_mgr.SetLanguageType(7));
    EXPECT_EQ("QORM_SetLanguageType(0)", QormSim::Journal().back());
    EXPECT_TRUE(m_mgr.UninitRemoteConfig());
    EXPECT_FALSE(m_mgr.UninitRemoteConfig()) << "released twice";
}

TEST_F(RemoteConfig, StartUpFailures)
{
    // iSkip lets that many matching calls through first: QORM_Init with 1 fails the second one,
    // which is the fifth call of the sequence. A refused init or cleanup ends the start-up, while
    // a refused language, path or window size is shown but all six calls are still made.
    struct Case {
        const char* pszCall;
        int iSkip;
        bool bResult;
        size_t uCalls; // calls made before giving up
    } cases[] = {
        {"QORM_Init", 0, false, 1},
        {"QORM_SetLanguageType", 0, true, 6},
        {"QORM_SetDefaultFilePath", 0, true, 6},
        {"QORM_Cleanup", 0, false, 4},
        {"QORM_Init", 1, false, 5},
        {"QORM_SetWndProperty", 0, true, 6},
    };
    for (const Case& c : cases) {
        QormSim::Reset();
        m_vecNotices.clear();
        QormSim::FailNext(c.pszCall, std::string("refused: ") + c.pszCall, c.iSkip);
        EXPECT_EQ(c.bResult, m_mgr.InitRemoteConfig(0, "/tmp/cfg")) << c.pszCall;
        EXPECT_EQ(c.uCalls, QormSim::Journal().size()) << c.pszCall;
        // Exactly one notice per case, also where the start-up goes on and returns true.
        EXPECT_EQ(std::vector<std::string>({std::string("refused: ") + c.pszCall}), m_vecNotices) << c.pszCall;
    }
}

TEST_F(RemoteConfig, DeviceRecordCutsTheNameAndHoldsTheParentWhole)
{
    ASSERT_TRUE(m_mgr.InitRemoteConfig(0, "/tmp/cfg"));
    // No application object: the window cannot open, the record is built.
    QWidget* pParent = reinterpret_cast<QWidget*>(static_cast<uintptr_t>(0x7f12345678ab));
    // 40 characters against a 32-byte name field: the first 32 are kept and leave no room for a
    // terminator.
    const std::string strLong(40, 'n');
    EXPECT_FALSE(m_mgr.ShowEncodeDeviceRemoteConfig(3, strLong + "", pParent));
    std::vector<unsigned char> record = QormSim::LastDeviceRecord();
    ASSERT_EQ(164u, record.size());
    EXPECT_EQ(std::string(32, 'n'), std::string(record.begin(), record.begin() + 32));
    // The parent value needs more than 32 bits, so a pointer narrowed on its way into the record
    // would not compare equal.
    void* pHeld = nullptr;
    std::memcpy(&pHeld, record.data() + 32, sizeof pHeld);
    EXPECT_EQ(static_cast<void*>(pParent), pHeld);
    EXPECT_EQ(std::vector<unsigned char>(record.size() - 32 - sizeof(void*), 0),
              std::vector<unsigned char>(record.begin() + 32 + sizeof(void*), record.end()));
    ASSERT_EQ(1u, m_vecNotices.size()) << "the failure is shown with its parent";
    EXPECT_EQ(pParent, m_vecParents.back());

    // Ten characters leave 22 of the 32 name bytes, which must be zero; reading the name as a C
    // string below relies on that.
    EXPECT_FALSE(m_mgr.ShowEncodeDeviceRemoteConfig(3, "ten chars!", nullptr));
    record = QormSim::LastDeviceRecord();
    EXPECT_EQ("ten chars!", std::string(reinterpret_cast<const char*>(record.data())));
    EXPECT_EQ(std::vector<unsigned char>(22, 0), std::vector<unsigned char>(record.begin() + 10, record.begin() + 32));

    // Called directly, a refused path gives false, although InitRemoteConfig carries on after the
    // same refusal.
    QormSim::FailNext("QORM_SetDefaultFilePath", "no folder");
    EXPECT_FALSE(m_mgr.SetDefaultPath("/x"));
    EXPECT_EQ("no folder", m_vecNotices.back());
}
