// Operation-log entries written after an operator action on a camera, its
// PTZ or an e-map: the translated description, the keys of the camera and
// its group and the current user, queued with the local log manager (which
// writes them on its own thread). GUI thread.
#pragma once

#include <QString>

#include "module/InfoMgr/DataProcess/OperationLogDataProcess.h"
#include "module/Public/Handle.h"

namespace Corvane {
class CStream;
class CGroup;
} // namespace Corvane

namespace qCorvane {

// The description of a log type written by g_WriteUserLog; empty for others.
QString GetUserLogText(int nType);
// The current user's key; -1 when nobody is logged in.
unsigned int GetCurrentUserLSH();

} // namespace qCorvane

using OperationLogType = Corvane::tagOperationLog::LogType;

bool g_WriteUserLog(OperationLogType eType, const Corvane::CHandle<Corvane::CStream>& hStream);
bool g_WriteUserLog_Emap(OperationLogType eType, const Corvane::CHandle<Corvane::CGroup>& hGroup);
bool g_WriteUserLog_Emap(OperationLogType eType, const Corvane::CHandle<Corvane::CStream>& hStream);
// Command 29 (auto turn) logs its start and stop; any other command only
// its start (false and no entry when the flag is clear).
bool g_WriteUserLog_PTZControl(const Corvane::CHandle<Corvane::CStream>& hStream, int nCommand, bool bStart);
bool g_WriteUserLog_PTZPreset(const Corvane::CHandle<Corvane::CStream>& hStream, int nPreset);
bool g_WriteUserLog_PTZTrack(const Corvane::CHandle<Corvane::CStream>& hStream, int nTrack);
bool g_WriteUserLog_PTZCruise(const Corvane::CHandle<Corvane::CStream>& hStream, int nCruise);
