// Rights checks before an operator action, with the refusal shown as a
// notice and event-list entry when asked for. The user model decides; these
// only choose the key to ask with and the words to show. GUI thread.
#pragma once

#include <QString>

#include "module/InfoMgr/DataProcess/PermissionDataProcess.h"
#include "module/Public/Handle.h"

class QWidget;

namespace Corvane {
class CStream;
class CGroup;
} // namespace Corvane

namespace qCorvane {

enum ShowNoPrivilegeWay
{
    NoPrivilegeSilent = 0,
    NoPrivilegeNoticeAndEvent = 2
};

// The refusal text of a right; empty for codes without one.
QString GetNoPrivilegeText(int nType);
// The camera name (locale codec) of a stream; empty when it is gone.
QString GetStreamName(const Corvane::CHandle<Corvane::CStream>& hStream);

} // namespace qCorvane

using PermissionType = Corvane::tagPermissionData::PermissionType;

bool g_VerifyPrivilege(PermissionType eType, const Corvane::CHandle<Corvane::CStream>& hStream, QWidget* pWidget,
                       int nShowWay);
bool g_VerifyPrivilege_NoInfo(PermissionType eType, const Corvane::CHandle<Corvane::CStream>& hStream);
// Without a camera (key -1); only a refused 402 is shown.
bool g_VerifyPrivilege(PermissionType eType, QWidget* pWidget);
bool g_VerifyPrivilege_NoInfo(PermissionType eType);
bool g_VerifyPrivilege_StreamPreview(const Corvane::CHandle<Corvane::CStream>& hStream, QWidget* pWidget);
// Every camera of the group, in display order, up to the first refusal.
bool g_VerifyPrivilege_GroupPreview(const Corvane::CHandle<Corvane::CGroup>& hGroup, QWidget* pWidget);
