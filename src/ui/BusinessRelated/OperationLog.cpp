/*
 * Builds operation-log entries for operator actions and hands them to the local log manager. The
 * public functions choose a translated text, then go through WriteForStream for a camera or
 * directly to Queue for a group, and Queue adds the time and the current user. An empty handle
 * gives false and no entry. A camera or group that disappears in between costs the entry but
 * raises no error to the caller. No state is kept here.
 */
#include "ui/BusinessRelated/OperationLog.h"

#include <QObject>

#include <ctime>

#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"
#include "ui/Public/Common/TextCodec.h"

using namespace Corvane;

namespace {

// Stands for a key that does not apply or is not known; read as a signed int it is -1.
constexpr unsigned int kNone = 0xFFFFFFFFu;
constexpr int kPTZAutoTurn = 29;

// The time is taken here, at the action, because the log manager writes the entry later on its own
// thread.
void Queue(unsigned int uGroupLSH, unsigned int uStreamLSH, OperationLogType eType, const QString& strText)
{
    CSingleton<CLocalLogMgr>::Instance()->AddOperationLog(
        kNone, uGroupLSH, uStreamLSH, static_cast<long>(time(nullptr)), eType,
        qCorvane::ConvertFromUnicodeQString(strText, false), qCorvane::GetCurrentUserLSH(), false, kNone, false,
        kNone);
}

// A camera entry; a camera deleted after the first test writes nothing.
bool WriteForStream(OperationLogType eType, const CHandle<CStream>& hStream, const QString& strText)
{
    if (hStream.IsEmpty())
        return false;
    try
    {
        // Throws when the camera went after the test above. Both keys come from this one copy, and
        // Queue is not reached after a throw.
        const tagStreamData data = hStream->GetStreamData();
        Queue(data.GroupLSH, data.LSH, eType, strText);
    }
    catch (const CHandleException& e)
    {
        CORVANE_LOG(LOG_LEVEL_DBG, "camera or group gone before the log entry: %s", e.what());
    }
    // Also true after a caught exception: the result says that the handle was set on entry, not
    // that an entry was queued.
    return true;
}

// A type not listed gives an empty text; the callers do not test for it, so the entry is queued
// without a description.
QString EmapText(int nType)
{
    switch (nType)
    {
    case tagOperationLog::AddMap:
        return QObject::tr("Add Map");
    case tagOperationLog::ModifyMap:
        return QObject::tr("Modify Map");
    case tagOperationLog::RemoveMap:
        return QObject::tr("Remove Map");
    case tagOperationLog::AddHotSpot:
        return QObject::tr("Add hotspot");
    case tagOperationLog::ModifyHotSpot:
        return QObject::tr("Modify hotspot");
    case tagOperationLog::RemoveHotSpot:
        return QObject::tr("Remove hotspot");
    case tagOperationLog::AddHotZone:
        return QObject::tr("Add HotZone");
    case tagOperationLog::ModifyHotZone:
        return QObject::tr("Modify HotZone");
    case tagOperationLog::RemoveHotZone:
        return QObject::tr("Remove HotZone");
    default:
        return QString();
    }
}

} // namespace

namespace qCorvane {

// E-map types are not listed here and would get an empty text, so they have to go through
// g_WriteUserLog_Emap, which uses EmapText.
QString GetUserLogText(int nType)
{
    switch (nType)
    {
    case tagOperationLog::StartPreview:
        return QObject::tr("Start Preview");
    case tagOperationLog::StopPreview:
        return QObject::tr("Stop Preview");
    case tagOperationLog::PreviewSnapshot:
        return QObject::tr("Preview Snapshot");
    case tagOperationLog::StartPreviewRecord:
        return QObject::tr("Start Preview Record");
    case tagOperationLog::StopPreviewRecord:
        return QObject::tr("Stop Preview Record");
    case tagOperationLog::PTZControl:
        return QObject::tr("PTZ Control");
    case tagOperationLog::StartVoiceTalk:
        return QObject::tr("Start Voice Talk");
    case tagOperationLog::StopVoiceTalk:
        return QObject::tr("Stop Voice Talk");
    case tagOperationLog::SynchronizeTime:
        return QObject::tr("Synchronize Time");
    case tagOperationLog::StartRemotePlayback:
        return QObject::tr("Start Remote Playback");
    case tagOperationLog::StopRemotePlayback:
        return QObject::tr("Stop Remote Playback");
    case tagOperationLog::StartPlayback:
        return QObject::tr("Start Playback");
    case tagOperationLog::StopPlayback:
        return QObject::tr("Stop Playback");
    case tagOperationLog::StartPlaybackDownload:
        return QObject::tr("Start Playback Download");
    case tagOperationLog::StopPlaybackDownload:
        return QObject::tr("Stop Playback Download");
    case tagOperationLog::PlaybackSnapshot:
        return QObject::tr("Playback Snapshot");
    default:
        return QString();
    }
}

unsigned int GetCurrentUserLSH()
{
    tagUserData user = {};
    // Set beforehand so that kNone is the answer when there is no user manager or the call below
    // leaves the record untouched.
    user.LSH = kNone;
    const CUserMgr* pUsers = CSingleton<CUserMgr>::Instance();
    if (pUsers)
        pUsers->GetCurrentUserData(user);
    return user.LSH;
}

} // namespace qCorvane

bool g_WriteUserLog(OperationLogType eType, const CHandle<CStream>& hStream)
{
    return WriteForStream(eType, hStream, qCorvane::GetUserLogText(eType));
}

// The entry names the group only, with kNone as the camera key. The overload for a camera records
// the camera's key and that of its group.
bool g_WriteUserLog_Emap(OperationLogType eType, const CHandle<CGroup>& hGroup)
{
    if (hGroup.IsEmpty())
        return false;
    try
    {
        // GetLSH can throw if the group was deleted after the test; the entry is then dropped, and
        // the result is still true.
        Queue(hGroup->GetLSH(), kNone, eType, EmapText(eType));
    }
    catch (const CHandleException& e)
    {
        CORVANE_LOG(LOG_LEVEL_DBG, "camera or group gone before the log entry: %s", e.what());
    }
    return true;
}

bool g_WriteUserLog_Emap(OperationLogType eType, const CHandle<CStream>& hStream)
{
    return WriteForStream(eType, hStream, EmapText(eType));
}

bool g_WriteUserLog_PTZControl(const CHandle<CStream>& hStream, int nCommand, bool bStart)
{
    if (hStream.IsEmpty())
        return false;
    QString strText;
    // Command 29 with a clear flag logs "Stop auto turn". Command 21 logs "PTZ Control" when the
    // flag is set, and with a clear flag returns false, so one movement leaves one entry and not
    // two.
    if (nCommand == kPTZAutoTurn)
        strText = bStart ? QObject::tr("Start auto turn") : QObject::tr("Stop auto turn");
    else if (bStart)
        strText = QObject::tr("PTZ Control");
    else
        return false;
    return WriteForStream(tagOperationLog::PTZControl, hStream, strText);
}

// The preset number is not recorded, and neither are the track and cruise numbers in the two
// functions below; the entry tells only the kind of operation.
bool g_WriteUserLog_PTZPreset(const CHandle<CStream>& hStream, int /*nPreset*/)
{
    return WriteForStream(tagOperationLog::PTZControl, hStream, QObject::tr("PTZ Preset Operation"));
}

bool g_WriteUserLog_PTZTrack(const CHandle<CStream>& hStream, int /*nTrack*/)
{
    return WriteForStream(tagOperationLog::PTZControl, hStream, QObject::tr("PTZ Track Operation"));
}

bool g_WriteUserLog_PTZCruise(const CHandle<CStream>& hStream, int /*nCruise*/)
{
    // Preset, track, cruise and plain PTZ entries share the type PTZControl, so only the text
    // tells them apart.
    return WriteForStream(tagOperationLog::PTZControl, hStream, QObject::tr("PTZ Cruise Operation"));
}
