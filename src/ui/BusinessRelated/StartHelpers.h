// Start and stop of live preview and instant remote playback for the play
// windows, with the chores around the engine calls in one place: the rights
// check, the operation-log entry, the failure notice with the engine's last
// error, the developer log lines and, for a playback snapshot, the free-space
// check and the entry that links the new picture. GUI thread.
//
// Written over the engine types so that the play windows call them with the
// live preview object (CPreviewStream) and the remote playback session
// (CPlaybackRemote) of the engines. What the helpers use of them:
//   Preview:  SetParem(const CHandle<CStream>&), bool StartPreview(WId),
//             GetLastModuleCode(), GetLastDetailCode()
//   Playback: CHandle<CStream> GetStreamHandle(), bool StartPlayback(WId, long),
//             bool SetPlaybackTime(long), StopPlayback(), bool Snapshot(),
//             GetLastModuleCode(), GetLastDetailCode(),
//             GetSnapshotFileData() (LSH, StreamLSH, CreateTime), GetSnapshotFilePath()
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <string>

#include "module/InfoMgr/DataProcess/OperationLogDataProcess.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Handle.h"
#include "module/Public/Singleton.h"
#include "ui/BusinessRelated/DiskSpace.h"
#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/BusinessRelated/OperationLog.h"
#include "ui/BusinessRelated/Permission.h"
#include "ui/Public/Common/ErrorInfoMgr.h"
#include "ui/Public/Common/TextCodec.h"

enum UI_Exception_Type
{
    UI_PLAYBACK_EXCEPTION = 0,
    UI_DOWNLOAD_EXCEPTION = 1
};

namespace qCorvane {

// The detail number of the playback table "Cannot find the file at this time."
constexpr uint32_t kPlaybackNoFileNow = 16;

inline unsigned int StreamLSHOrZero(const Corvane::CHandle<Corvane::CStream>& hStream)
{
    if (hStream.IsEmpty())
        return 0;
    try
    {
        return hStream->GetLSH();
    }
    catch (const Corvane::CHandleException& e)
    {
        CORVANE_LOG(LOG_LEVEL_DBG, "camera gone before its key was read: %s", e.what());
        return 0;
    }
}

} // namespace qCorvane

template <class Preview>
bool g_StartPreview(Preview* pPreview, const Corvane::CHandle<Corvane::CStream>& hStream, WId hWnd,
                    QWidget* pWidget)
{
    if (!pPreview || hStream.IsEmpty())
        return false;
    pPreview->SetParem(hStream);
    if (pPreview->StartPreview(hWnd))
    {
        g_WriteUserLog(Corvane::tagOperationLog::StartPreview, hStream);
        return true;
    }
    const QString strName = qCorvane::GetStreamName(hStream);
    if (!hStream.IsEmpty())
        qCorvane::NoticeLastError(pPreview->GetLastModuleCode(), pPreview->GetLastDetailCode(), strName,
                                  QObject::tr("starts preview failed."), pWidget);
    return false;
}

template <class Playback>
bool g_StartRemotePlayback(Playback* pPlayback, WId hWnd, long lStartTime, QWidget* pWidget)
{
    if (!pPlayback)
        return false;
    const Corvane::CHandle<Corvane::CStream> hStream = pPlayback->GetStreamHandle();
    if (hStream.IsEmpty())
        return false;
    const unsigned int uLSH = qCorvane::StreamLSHOrZero(hStream);
    if (!g_VerifyPrivilege(Corvane::tagPermissionData::PlaybackRemoteFile, hStream, pWidget,
                           qCorvane::NoPrivilegeNoticeAndEvent))
        return false;
    CORVANE_LOG(LOG_LEVEL_INF, "[wej][g_StartRemotePlayback]Start Remote Playback [In] %u", uLSH);
    if (pPlayback->StartPlayback(hWnd, lStartTime))
    {
        CORVANE_LOG(LOG_LEVEL_INF, "[wej][g_StartRemotePlayback]Start Remote Playback [Out] Success %u", uLSH);
        return true;
    }
    qCorvane::NoticeLastError(pPlayback->GetLastModuleCode(), pPlayback->GetLastDetailCode(), QString(),
                              QObject::tr("Start remote playback failed!"), pWidget);
    CORVANE_LOG(LOG_LEVEL_INF, "[wej][g_StartRemotePlayback]Start Remote Playback [Out] Fail %u", uLSH);
    return false;
}

template <class Playback>
bool g_RemotePlaybackByTime(Playback* pPlayback, long lTime, QWidget* pWidget)
{
    if (!pPlayback)
        return false;
    const Corvane::CHandle<Corvane::CStream> hStream = pPlayback->GetStreamHandle();
    if (hStream.IsEmpty())
        return false;
    const unsigned int uLSH = qCorvane::StreamLSHOrZero(hStream);
    if (!g_VerifyPrivilege(Corvane::tagPermissionData::PlaybackRemoteFile, hStream, pWidget,
                           qCorvane::NoPrivilegeNoticeAndEvent))
        return false;
    CORVANE_LOG(LOG_LEVEL_INF, "[wej][g_RemotePlaybackByTime]Remote Playback by time[In] %u", uLSH);
    if (pPlayback->SetPlaybackTime(lTime))
    {
        CORVANE_LOG(LOG_LEVEL_INF, "[wej][g_RemotePlaybackByTime]Remote Playback by time[Out] Success %u", uLSH);
        return true;
    }
    // A gap without records is not worth a notice.
    if (pPlayback->GetLastDetailCode() == qCorvane::kPlaybackNoFileNow)
        return false;
    qCorvane::NoticeLastError(pPlayback->GetLastModuleCode(), pPlayback->GetLastDetailCode(), QString(),
                              QObject::tr("Start remote playback failed!"), pWidget);
    CORVANE_LOG(LOG_LEVEL_INF, "[wej][g_RemotePlaybackByTime]Remote Playback by time[Out] Fail %u", uLSH);
    return false;
}

template <class Playback>
bool g_StopRemotePlayback(Playback* pPlayback)
{
    if (!pPlayback)
        return false;
    pPlayback->StopPlayback();
    return true;
}

template <class Playback>
bool g_RemotePlayback_Snapshot(Playback* pPlayback, QString& strPicturePath, QWidget* pWidget)
{
    if (!pPlayback)
        return false;
    const int nSpace = CheckSnapshotSpace(QString());
    if (nSpace != qCorvane::DiskSpaceEnough)
    {
        qCorvane::NoticeAndEvent(CErrorInfoMgr().GetUiErrorInfo(static_cast<uint32_t>(nSpace)), pWidget);
        return false;
    }
    const Corvane::CHandle<Corvane::CStream> hStream = pPlayback->GetStreamHandle();
    if (hStream.IsEmpty())
        return false;
    if (!g_VerifyPrivilege(Corvane::tagPermissionData::Snapshot, hStream, pWidget,
                           qCorvane::NoPrivilegeNoticeAndEvent))
        return false;
    if (pPlayback->Snapshot())
    {
        const auto file = pPlayback->GetSnapshotFileData();
        unsigned int uGroupLSH = 0xFFFFFFFFu;
        try
        {
            uGroupLSH = hStream->GetStreamData().GroupLSH;
        }
        catch (const Corvane::CHandleException& e)
        {
            CORVANE_LOG(LOG_LEVEL_DBG, "camera gone after its snapshot: %s", e.what());
        }
        Corvane::CSingleton<Corvane::CLocalLogMgr>::Instance()->AddOperationLog(
            0xFFFFFFFFu, uGroupLSH, file.StreamLSH, static_cast<long>(file.CreateTime),
            Corvane::tagOperationLog::PlaybackSnapshot,
            qCorvane::ConvertFromUnicodeQString(QObject::tr("Remote Playback Snapshot"), false),
            qCorvane::GetCurrentUserLSH(), true, file.LSH, false, 0xFFFFFFFFu);
        strPicturePath = qCorvane::ConvertToUnicode(pPlayback->GetSnapshotFilePath().c_str(), false);
        return true;
    }
    const QString strName = qCorvane::GetStreamName(hStream);
    if (!hStream.IsEmpty())
        qCorvane::NoticeLastError(pPlayback->GetLastModuleCode(), pPlayback->GetLastDetailCode(), strName,
                                  QObject::tr("Snapshot failed."), pWidget);
    return false;
}

// The exception notice of a play window's camera; nothing for a vanished
// camera or an unknown type.
void g_EventInfoException(const Corvane::CHandle<Corvane::CStream>& hStream, UI_Exception_Type eType,
                          QWidget* pWidget);
