// A temporary program directory for the database maintenance: the template
// database in "maintain/", the database tool (a link to the built one, or a
// small script), and the maintenance pointed at it. The folder name holds a
// blank and double quotes, so every path handed to another program must be
// passed whole.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "module/Public/Singleton.h"
#include "module/Public/StringResource.h"
#include "support/TempDb.h"
#include "ui/Public/DBMaintain/ClientConfigMgr.h"
#include "ui/Public/DBMaintain/DBMaintainEnv.h"

namespace fs = std::filesystem;

class ProgramDirFixture : public ::testing::Test
{
public:
    static const int kBenchVersion = 100020000;

    void SetUp() override
    {
        std::string templ = fs::temp_directory_path().string() + "/corvane prog \"q\" XXXXXX";
        ASSERT_NE(mkdtemp(&templ[0]), nullptr);
        m_dir = templ;
        fs::create_directory(m_dir / "maintain");
        Corvane::TempDb::BuildFromSchema(Bench());
        fs::create_symlink(fs::path(CORVANE_BIN_DIR) / "VovUzoApp", m_dir / "VovUzoApp");
        DBMaintain::SetProgramDir(m_dir.string() + "/");
        Corvane::g_struStrResource.strDBDir = m_dir.string() + "/";
        DBMaintain::SetProcessTimeoutMs(30000);
        DBMaintain::SetSQLiteShell(CORVANE_SQLITE3_SHELL);
        UseTool("VovUzoApp");
    }
    void TearDown() override
    {
        DBMaintain::SetProgramDir("");
        Corvane::g_struStrResource.strDBDir.clear();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    std::string Main() const { return P("VovUzo.db"); }
    std::string Bench() const { return P("maintain/VovUzo.db.benchmark"); }
    std::string Prepared() const { return P("maintain/VovUzo.db"); }

    // Names the database tool in "Setup.xml" and loads it.
    void UseTool(const std::string& name)
    {
        std::ofstream(P("Setup.xml")) << "<?xml version=\"1.0\"?>\n<Setup><Translator><Value>0</Value></Translator>"
                                         "<DBToolName><Value>"
                                      << name << "</Value></DBToolName></Setup>\n";
        // Loading appends and the first entry wins, so the earlier file goes first.
        Corvane::CSingleton<ClientConfigMgr>::Instance()->Clear();
        ASSERT_TRUE(Corvane::CSingleton<ClientConfigMgr>::Instance()->LoadConfigXml(QString::fromStdString(P("Setup.xml"))));
    }
    // A tool script in the program directory.
    void FakeTool(const std::string& name, const std::string& body)
    {
        const std::string path = P(name);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        UseTool(name);
    }

    static void Exec(const std::string& path, const std::string& sql)
    {
        sqlite3* pDB = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &pDB), SQLITE_OK);
        char* err = nullptr;
        int rc = sqlite3_exec(pDB, sql.c_str(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql;
        sqlite3_free(err);
        sqlite3_close(pDB);
    }
    // A client database of that version with a group named by the marker.
    static void MakeDB(const std::string& path, int version, const std::string& marker)
    {
        Corvane::TempDb::BuildFromSchema(path);
        Exec(path, "UPDATE TCfg_SystemParam SET DatabaseVersion = " + std::to_string(version) +
                       " WHERE ConfigType = 0; INSERT INTO TInfo_Group (Name) VALUES ('" + marker + "');");
    }
    static std::string Query(const std::string& path, const std::string& sql)
    {
        sqlite3* pDB = nullptr;
        std::string out = "<none>";
        if (sqlite3_open_v2(path.c_str(), &pDB, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        {
            sqlite3_stmt* pStmt = nullptr;
            if (sqlite3_prepare_v2(pDB, sql.c_str(), -1, &pStmt, nullptr) == SQLITE_OK &&
                sqlite3_step(pStmt) == SQLITE_ROW && sqlite3_column_text(pStmt, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0));
            sqlite3_finalize(pStmt);
        }
        sqlite3_close(pDB);
        return out;
    }
    static std::string Marker(const std::string& path) { return Query(path, "SELECT Name FROM TInfo_Group"); }
    static std::string Version(const std::string& path)
    {
        return Query(path, "SELECT DatabaseVersion FROM TCfg_SystemParam WHERE ConfigType = 0");
    }
    static void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static unsigned Mode(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
    }
    // Names in the program directory that begin with the prefix.
    std::vector<std::string> Files(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(m_dir))
        {
            const std::string name = e.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) == 0)
                out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path m_dir;
};
