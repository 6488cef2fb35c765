// The shut-down of the application object: the logout of the current user
// is in the database as soon as the object is gone, whether or not the
// module layer's stop would still write the log queue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/User.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "support/TempDb.h"
#include "ui/CorvaneApplication/CorvaneApplication.h"
#include "ui/Public/Common/ProgramPath.h"

namespace fs = std::filesystem;

// Registers a super administrator in a temporary database, creates and deletes the application
// object, and then looks for that user's logout entry. The managers start before the object and
// stop only after the checks, because the logout and the search both depend on them. No event loop
// runs, so the destructor alone has to get the entry written.
TEST(Shutdown, LogoutIsCommittedWhenTheApplicationGoes)
{
    // Set before the application object exists, since Qt picks its platform on construction; no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string strRun = fs::temp_directory_path().string() + "/corvane-shutdown-XXXXXX";
    ASSERT_NE(mkdtemp(&strRun[0]), nullptr);
    chmod(strRun.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(strRun));
    qCorvane::SetTargetPathForTest(QString::fromStdString(strRun + "/"));

    Corvane::TempDb db;
    Corvane::CSystemCfgMgr::Instance()->InitSystemMgr();
    Corvane::CUserMgr* pUsers = Corvane::CUserMgr::Instance();
    pUsers->InitUserMgr();
    Corvane::CUser* pRoot = pUsers->RegisterSuperAdmin("root", "rootpw");
    ASSERT_NE(pRoot, nullptr);
    // The key selects this user's entries in the search below.
    const unsigned int uRoot = pRoot->GetLSH();

    static int s_argc = 1;
    static char s_arg0[] = "corvane-shutdown-test";
    static char* s_argv[] = {s_arg0, nullptr};
    auto* pApp = new CCorvaneApplication(QStringLiteral("Corvane Application"), s_argc, s_argv);
    delete pApp;

    Corvane::CLocalLogMgr* pLogs = Corvane::CLocalLogMgr::Instance();
    // Checked before the search, so an entry still waiting in the queue cannot go unnoticed.
    EXPECT_EQ(pLogs->GetQueuedCount(), 0u) << "nothing left for the module stop to write";
    std::vector<Corvane::tagSystemLog> vLogs;
    pLogs->FindSystemLogs(vLogs, Corvane::tagSystemLog::UserLogout, {uRoot}, 0, 0x7FFFFFFF);
    ASSERT_EQ(vLogs.size(), 1u);
    EXPECT_STREQ(vLogs[0].Content, "User Logout");

    pUsers->UninitUserMgr();
    Corvane::CSystemCfgMgr::Instance()->UninitSystemMgr();
    std::error_code ec;
    fs::remove_all(strRun, ec);
}
