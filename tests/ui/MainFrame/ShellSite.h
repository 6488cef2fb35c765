// A small site for the shell's dialogs: a fresh database with the system
// settings and the users "root" (super user) and "otto" (operator without
// rights), a notice recorder in place of the notification facade, and the
// operation log read back from the database. For Qt Test binaries.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "support/TempDb.h"
#include "ui/BusinessRelated/NoticeSink.h"

namespace ShellTest
{

struct Notice
{
    QString strKind; // "event" (notice and event) or "notice"
    QString strText;
    QWidget* pParent;
};

class NoticeRecorder : public CBusinessNoticeSink
{
public:
    void ShowInfoAtRightBottomANDAddEvent(const QString& strText, QWidget* pWidget) override
    {
        m_vNotices.push_back({QStringLiteral("event"), strText, pWidget});
    }
    void ShowInformationAtScreenRightBottom(const QString& strText, QWidget* pWidget, bool) override
    {
        m_vNotices.push_back({QStringLiteral("notice"), strText, pWidget});
    }
    void ShowLastErrorInfo(uint32_t, uint32_t, const QString&, const QString&, QWidget*) override {}
    std::vector<Notice> m_vNotices;
};

struct LogRow
{
    int nType;
    QString strContent;
    unsigned int uUser;
};

class ShellSite
{
public:
    ShellSite() : m_pDb(new Corvane::TempDb)
    {
        Corvane::CSingleton<Corvane::CSystemCfgMgr>::Instance()->InitSystemMgr();
        Users()->InitUserMgr();
        m_pRoot = Users()->RegisterSuperAdmin("root", "rootpw");
        m_pOperator = Users()->RegisterUser("otto", "ottopw", Corvane::tagUserData::Operator);
        qCorvane::SetBusinessNoticeSink(&m_notices);
    }
    ~ShellSite()
    {
        qCorvane::SetBusinessNoticeSink(nullptr);
        Corvane::CSingleton<Corvane::CLocalLogMgr>::Instance()->ExecuteCmd();
        Users()->UninitUserMgr();
        Corvane::CSingleton<Corvane::CSystemCfgMgr>::Instance()->UninitSystemMgr();
        m_pDb.reset();
    }

    static Corvane::CUserMgr* Users() { return Corvane::CSingleton<Corvane::CUserMgr>::Instance(); }
    bool LoginRoot() { return Users()->Login("root", "rootpw"); }
    bool LoginOperator() { return Users()->Login("otto", "ottopw"); }

    // Writes what is queued and reads every operation-log row in order.
    static std::vector<LogRow> Logs()
    {
        Corvane::CSingleton<Corvane::CLocalLogMgr>::Instance()->ExecuteCmd();
        Corvane::CSQLite3Recordset rs;
        Corvane::CBaseProcess::Execute("SELECT LogType, Content, CurrentUserLSH FROM TLog_Operation ORDER BY LSH;", rs);
        std::vector<LogRow> v;
        for (; !rs.m_bEOF; rs.Next())
            v.push_back(
                {rs.GetInt(0), QString::fromStdString(rs.GetString(1)), static_cast<unsigned int>(rs.GetInt64(2))});
        return v;
    }

    std::string DbDir() const { return m_pDb->Dir(); }
    std::string DbPath() const { return m_pDb->Path(); }

    std::unique_ptr<Corvane::TempDb> m_pDb;
    Corvane::CUser* m_pRoot = nullptr;
    Corvane::CUser* m_pOperator = nullptr;
    NoticeRecorder m_notices;
};

} // namespace ShellTest
