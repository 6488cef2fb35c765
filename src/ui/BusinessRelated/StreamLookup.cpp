/*
 * Finds the objects and keys around a camera by walking from its stream handle to the channel,
 * from there to the device, and through the group manager to the group. Most lookups start with
 * GetHChannelByHStream, which turns an empty stream or a vanished camera into an empty channel
 * handle, so callers need one test. Handle access that may throw is wrapped, and the exception is
 * logged and answered with false or an empty value. The questions about use in live view go to the
 * work state manager by key, and the PTZ questions share one guarded reader.
 */
#include "ui/BusinessRelated/StreamLookup.h"

#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/GroupMgr.h"
#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/Log/LogService.h"
#include "module/PreviewEx/PreviewStream.h"
#include "module/PreviewEx/WorkStateMgr.h"
#include "module/Public/Singleton.h"
#include "ui/Public/Common/TextCodec.h"

using namespace Corvane;

namespace {

constexpr int kZeroChannel = 2;

// Only logs; the caller still has to return its own neutral value.
void Swallowed(const CHandleException& e)
{
    CORVANE_LOG(LOG_LEVEL_DBG, "camera gone during a lookup: %s", e.what());
}

} // namespace

// The outputs are written step by step. With an empty handle none is touched, while a stream
// without a channel returns false with the group and stream keys already set, so the channel key
// must not be read after false.
bool GetLSHByStream(unsigned int& uGroupLSH, unsigned int& uStreamLSH, unsigned int& uChannelLSH,
                    const CHandle<CStream>& hStream)
{
    if (hStream.IsEmpty())
        return false;
    try
    {
        // Both keys come from this one local copy and so belong to the same reading of the stream.
        const tagStreamData data = hStream->GetStreamData();
        uGroupLSH = data.GroupLSH;
        uStreamLSH = data.LSH;
        const CHandle<CChannel> hChannel = hStream->GetChannel();
        if (hChannel.IsEmpty())
            return false;
        uChannelLSH = hChannel->GetLSH();
        return true;
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

// Starts from a bare key, so the group manager has to find both handles first. They are used
// without an IsEmpty test, which relies on a true result meaning that both were filled. The device
// key is left untouched on false.
bool GetLSHByStream(unsigned int& uGroupLSH, unsigned int& uDeviceLSH, unsigned int uStreamLSH)
{
    CHandle<CGroup> hGroup;
    CHandle<CStream> hStream;
    if (!CSingleton<CGroupMgr>::Instance()->FindGroupAndStream(hGroup, hStream, uStreamLSH))
        return false;
    try
    {
        uGroupLSH = hGroup->GetLSH();
        const CHandle<CChannel> hChannel = hStream->GetChannel();
        if (hChannel.IsEmpty())
            return false;
        const CHandle<CDevice> hDevice = CSingleton<CDeviceMgr>::Instance()->FindDevice(hChannel);
        if (hDevice.IsEmpty())
            return false;
        uDeviceLSH = hDevice->GetLSH();
        return true;
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

// Presets both keys to 0xFFFFFFFF, so they are defined on failure too. If the channel is found but
// its device is not, the result is false while the channel key is already valid.
bool GetDeviceInfoByHStream(unsigned int& uDeviceLSH, unsigned int& uChannelLSH, const CHandle<CStream>& hStream)
{
    uDeviceLSH = 0xFFFFFFFFu;
    uChannelLSH = 0xFFFFFFFFu;
    const CHandle<CChannel> hChannel = GetHChannelByHStream(hStream);
    if (hChannel.IsEmpty())
        return false;
    try
    {
        uChannelLSH = hChannel->GetLSH();
        const CHandle<CDevice> hDevice = CSingleton<CDeviceMgr>::Instance()->FindDevice(hChannel);
        if (hDevice.IsEmpty())
            return false;
        uDeviceLSH = hDevice->GetLSH();
        return true;
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

// The empty result covers three cases alike: an empty stream handle, a camera that vanished during
// the call, and a stream that has no channel.
CHandle<CChannel> GetHChannelByHStream(const CHandle<CStream>& hStream)
{
    if (hStream.IsEmpty())
        return CHandle<CChannel>();
    try
    {
        return hStream->GetChannel();
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return CHandle<CChannel>();
    }
}

CHandle<CDevice> GetHDeviceByHStream(const CHandle<CStream>& hStream)
{
    const CHandle<CChannel> hChannel = GetHChannelByHStream(hStream);
    if (hChannel.IsEmpty())
        return CHandle<CDevice>();
    return CSingleton<CDeviceMgr>::Instance()->FindDevice(hChannel);
}

// Asks the group manager for the group that holds the stream instead of going by the group key in
// the stream's own data.
CHandle<CGroup> GetHGroupByHStream(const CHandle<CStream>& hStream)
{
    if (hStream.IsEmpty())
        return CHandle<CGroup>();
    return CSingleton<CGroupMgr>::Instance()->FindGroup(hStream);
}

QString GetGroupStreamName(const CHandle<CStream>& hStream, const QString& strSeparator)
{
    const CHandle<CGroup> hGroup = GetHGroupByHStream(hStream);
    if (hGroup.IsEmpty())
        return QString();
    try
    {
        // hStream needs no test of its own here: for an empty stream GetHGroupByHStream gives an
        // empty group, which has already returned. Group "Hall", separator "/" and camera "Door"
        // give "Hall/Door".
        return qCorvane::ConvertToUnicode(hGroup->GetName().c_str(), false) + strSeparator +
               qCorvane::ConvertToUnicode(hStream->GetName().c_str(), false);
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return QString();
    }
}

// False can also mean that the channel could not be read, so it does not prove an ordinary camera.
bool StreamIsZeroChannel(const CHandle<CStream>& hStream)
{
    const CHandle<CChannel> hChannel = GetHChannelByHStream(hStream);
    if (hChannel.IsEmpty())
        return false;
    try
    {
        return hChannel->GetChannelData().ChannelType == kZeroChannel;
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

bool ZeroIsFullScreen(const CHandle<CStream>& hStream)
{
    const CHandle<CChannel> hChannel = GetHChannelByHStream(hStream);
    if (hChannel.IsEmpty())
        return false;
    try
    {
        // GetZeroState fills the position together with the zoom flag; just the flag counts here.
        // When the state cannot be read, the answer is not full screen.
        float fX = 0, fY = 0;
        bool bZoom = false;
        return hChannel->GetZeroState(fX, fY, bZoom) && bZoom;
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

// False covers both a channel that cannot be reached and a SetZeroState that declined.
bool ZeroZoom(const CHandle<CStream>& hStream, float fX, float fY, bool bZoom)
{
    const CHandle<CChannel> hChannel = GetHChannelByHStream(hStream);
    if (hChannel.IsEmpty())
        return false;
    try
    {
        return hChannel->SetZeroState(fX, fY, bZoom);
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

// Despite its name this also writes: a successful call overwrites the stream's name, including one
// given by hand. A false result from the empty tests leaves the group unchanged.
bool IsContainChannel(const CHandle<CGroup>& hGroup, const CHandle<CChannel>& hChannel)
{
    if (hGroup.IsEmpty() || hChannel.IsEmpty())
        return false;
    try
    {
        const CHandle<CStream> hStream = hGroup->FindStreamByChannelLSH(hChannel->GetLSH());
        if (hStream.IsEmpty())
            return false;
        const CHandle<CDevice> hDevice = CSingleton<CDeviceMgr>::Instance()->FindDevice(hChannel);
        // Device "DVR1" and channel "Camera 01" give "DVR1_Camera 01". When no device is found the
        // underscore stays and the name becomes "_Camera 01".
        const std::string strDevice = hDevice.IsEmpty() ? std::string() : hDevice->GetName();
        hStream->SetName(strDevice + "_" + hChannel->GetChannelData().Name);
        return true;
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

bool IsBestPictureQuality()
{
    const CSystemCfg* pCfg = CSingleton<CSystemCfgMgr>::Instance()->GetSystemCfg();
    // Without a system configuration the answer is false.
    return pCfg && pCfg->GetSystemParam().PictureQuality == 0;
}

bool IsShowPlayWndToolsBar()
{
    return false;
}

bool g_IsGroupCyclePreview(const CHandle<CGroup>& hGroup)
{
    if (hGroup.IsEmpty())
        return false;
    try
    {
        return CSingleton<CWorkStateMgr>::Instance()->PreviewState().IsGroupCycling(hGroup->GetLSH());
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

bool g_IsUsingGroup(const CHandle<CGroup>& hGroup)
{
    if (hGroup.IsEmpty())
        return false;
    try
    {
        // A working stream settles the question; the cycle test below runs just when there is
        // none. If the group vanishes during this query, the function ends without the second one.
        if (CSingleton<CWorkStateMgr>::Instance()->IsGroupWork(hGroup->GetLSH()))
            return true;
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
    return g_IsGroupCyclePreview(hGroup);
}

bool g_IsUsingStream(const CHandle<CStream>& hStream)
{
    if (hStream.IsEmpty())
        return false;
    try
    {
        // Both keys are needed: the stream may be working itself, or a cycle of its group may be
        // about to bring it up.
        const tagStreamData data = hStream->GetStreamData();
        CWorkStateMgr* pMgr = CSingleton<CWorkStateMgr>::Instance();
        return pMgr->IsStreamWork(data.LSH) || pMgr->PreviewState().IsGroupCycling(data.GroupLSH);
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

namespace {

// Runs read on the channel behind a preview. The callable gets a channel handle that is not empty
// and may throw CHandleException, because it is called inside the try block. A null preview, a
// missing channel and a vanished one give false.
template <typename Read>
bool ReadPreviewChannel(CPreviewStream* pPreview, Read read)
{
    if (pPreview == nullptr)
        return false;
    const CHandle<CChannel> hChannel = GetHChannelByHStream(pPreview->GetHStream());
    if (hChannel.IsEmpty())
        return false;
    try
    {
        return read(hChannel);
    }
    catch (const CHandleException& e)
    {
        Swallowed(e);
        return false;
    }
}

} // namespace

bool PTZ_IsAutoTurn(CPreviewStream* pPreview)
{
    return ReadPreviewChannel(pPreview, [](const CHandle<CChannel>& h) { return h->m_bAutoTurn.load(); });
}

bool PTZ_Is3DPosition(CPreviewStream* pPreview)
{
    // The member is compared with 0, so any other value counts as the mode being on.
    return ReadPreviewChannel(pPreview, [](const CHandle<CChannel>& h) { return h->m_b3DPosition.load() != 0; });
}
