/*
 * Answers whether the current user holds a right for one camera, for no camera, or for a whole
 * group of cameras, and tells the operator when the answer is no. A camera check first reads the
 * stream's key from its handle and then asks the user manager with right and key. A camera whose
 * key cannot be read is refused without a notice, since there is nothing left to name. The
 * variants share these two steps and differ in what they show: the NoInfo ones stay silent, the
 * others send a text through NoticeAndEvent under their own conditions.
 */
#include "ui/BusinessRelated/Permission.h"

#include <QObject>

#include <vector>

#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"
#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/Public/Common/TextCodec.h"

using namespace Corvane;

namespace {

constexpr unsigned int kNoTarget = 0xFFFFFFFFu;

bool Verify(PermissionType eType, unsigned int uTarget)
{
    // Without a user manager the answer is a refusal.
    const CUserMgr* pUsers = CSingleton<CUserMgr>::Instance();
    return pUsers && pUsers->VerifyCurUserPermis(eType, uTarget);
}

// The stream's key, or false when the stream is gone.
bool StreamKey(const CHandle<CStream>& hStream, unsigned int& uLSH)
{
    if (hStream.IsEmpty())
        return false;
    // A handle that is not empty can still throw on access when its object has gone, so the
    // IsEmpty test above does not replace the catch.
    try
    {
        uLSH = hStream->GetLSH();
        return true;
    }
    catch (const CHandleException& e)
    {
        CORVANE_LOG(LOG_LEVEL_DBG, "camera or group gone during the rights check: %s", e.what());
        return false;
    }
}

} // namespace

namespace qCorvane {

// The numbers are the values of the permission type, which callers pass straight in. The list has
// gaps, for example 6 and 11, and those fall through to the empty default.
QString GetNoPrivilegeText(int nType)
{
    switch (nType)
    {
    case 1:
        return QObject::tr("No preview privilege.");
    case 2:
        return QObject::tr("No PTZ control privilege.");
    case 3:
        return QObject::tr("No snapshot privilege.");
    case 4:
        return QObject::tr("No record privilege.");
    case 5:
        return QObject::tr("No camera configure privilege.");
    case 7:
        return QObject::tr("No remote playback privilege.");
    case 8:
        return QObject::tr("No remote download privilege.");
    case 9:
        return QObject::tr("No playback video file privilege.");
    case 10:
        return QObject::tr("No voice talk privilege.");
    case 12:
        return QObject::tr("No synchronize time privilege.");
    case 13:
        return QObject::tr("No local snapshot file backup privilege.");
    case 14:
        return QObject::tr("No local record file backup privilege.");
    case 101:
        return QObject::tr("No audio broadcast privilege.");
    case 402:
        return QObject::tr("No Emap config privilege.");
    default:
        return QString();
    }
}

QString GetStreamName(const CHandle<CStream>& hStream)
{
    if (hStream.IsEmpty())
        return QString();
    try
    {
        return ConvertToUnicode(hStream->GetName().c_str(), false);
    }
    catch (const CHandleException& e)
    {
        CORVANE_LOG(LOG_LEVEL_DBG, "camera or group gone during the rights check: %s", e.what());
        return QString();
    }
}

} // namespace qCorvane

bool g_VerifyPrivilege(PermissionType eType, const CHandle<CStream>& hStream, QWidget* pWidget, int nShowWay)
{
    unsigned int uLSH = 0;
    if (!StreamKey(hStream, uLSH))
        return false;
    if (Verify(eType, uLSH))
        return true;
    QString strText = qCorvane::GetNoPrivilegeText(eType);
    // The camera can vanish between the rights check and this read; the name is then empty and the
    // refusal goes out without a prefix. Otherwise the text becomes, for example, "Door No PTZ
    // control privilege."
    const QString strName = qCorvane::GetStreamName(hStream);
    if (!hStream.IsEmpty() && !strName.isEmpty())
        strText = strName + QLatin1Char(' ') + strText;
    // Other values of nShowWay refuse silently; the result is false either way.
    if (nShowWay == qCorvane::NoPrivilegeNoticeAndEvent)
        qCorvane::NoticeAndEvent(strText, pWidget);
    return false;
}

bool g_VerifyPrivilege_NoInfo(PermissionType eType, const CHandle<CStream>& hStream)
{
    unsigned int uLSH = 0;
    // The key is read first and Verify is skipped when that fails, so uLSH is not used with its
    // placeholder 0.
    return StreamKey(hStream, uLSH) && Verify(eType, uLSH);
}

bool g_VerifyPrivilege(PermissionType eType, QWidget* pWidget)
{
    if (Verify(eType, kNoTarget))
        return true;
    if (eType == tagPermissionData::EmapParameterConfiguration)
        qCorvane::NoticeAndEvent(qCorvane::GetNoPrivilegeText(eType), pWidget);
    return false;
}

bool g_VerifyPrivilege_NoInfo(PermissionType eType)
{
    return Verify(eType, kNoTarget);
}

bool g_VerifyPrivilege_StreamPreview(const CHandle<CStream>& hStream, QWidget* pWidget)
{
    unsigned int uLSH = 0;
    if (!StreamKey(hStream, uLSH))
        return false;
    if (Verify(tagPermissionData::Preview, uLSH))
        return true;
    // This text does not name the camera, and unlike the general check the caller cannot turn it
    // off.
    qCorvane::NoticeAndEvent(QObject::tr("Camera don't have preview privilege."), pWidget);
    return false;
}

bool g_VerifyPrivilege_GroupPreview(const CHandle<CGroup>& hGroup, QWidget* pWidget)
{
    if (hGroup.IsEmpty())
        return false;
    // The handles are collected first and checked afterwards, so a camera can disappear in
    // between.
    std::vector<CHandle<CStream>> vStreams;
    try
    {
        hGroup->GetAllStreams(vStreams);
    }
    catch (const CHandleException& e)
    {
        CORVANE_LOG(LOG_LEVEL_DBG, "camera or group gone during the rights check: %s", e.what());
        return false;
    }
    for (const CHandle<CStream>& hStream : vStreams)
    {
        unsigned int uLSH = 0;
        // A camera deleted since the listing is passed over and does not count as a refusal.
        if (!StreamKey(hStream, uLSH))
            continue;
        if (!Verify(tagPermissionData::Preview, uLSH))
        {
            // Returning here keeps it to one notice per group: with cameras A allowed, B refused
            // and C refused, C is not asked about.
            qCorvane::NoticeAndEvent(QObject::tr("Some camera don't have preview privilege."), pWidget);
            return false;
        }
    }
    // Also reached for a group without cameras, or one whose cameras have all gone meanwhile:
    // nothing was refused.
    return true;
}
