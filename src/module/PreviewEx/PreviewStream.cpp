/*
 * Supplies the base preview with the connection, snapshot and recording parameters of one stream,
 * read through its handle at each request. A CHandleException on the way is turned into false or
 * -1 by the getters. SetParem also observes the handle's link, so that UpdateOther can leave,
 * rejoin or disable the preview as the stream changes state.
 */
#include "module/PreviewEx/PreviewStream.h"
#include "module/Log/LogService.h"

#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/InfoMgr/NVRMgr/SMS.h"

#include <cstring>

namespace Corvane {

CPreviewStream::~CPreviewStream()
{
    // Stopped here because in the base destructor the overrides of this class and its stream
    // handle are already gone.
    StopPreview();
    if (m_bObserving)
        UnregisterWith(m_hStream.GetLink());
}

void CPreviewStream::SetParem(const CHandle<CStream>& hStream)
{
    // Setting the same stream again leaves a running preview untouched.
    if (hStream == m_hStream)
        return;
    Disable();
    if (m_bObserving)
        UnregisterWith(m_hStream.GetLink());
    m_bObserving = false;
    m_hStream = hStream.IsEmpty() ? CHandle<CStream>() : hStream;
    if (!m_hStream.IsEmpty()) {
        RegisterWith(m_hStream.GetLink());
        m_bObserving = true;
    }
    // Enabled even with an empty handle; BeforPreview then refuses the start.
    Enable();
}

bool CPreviewStream::BeforPreview()
{
    try {
        if (!m_hStream.IsEmpty() && m_hStream->GetChannel()->IsEnabled())
            return true;
    } catch (const CHandleException& e) {
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CPreviewStream::BeforPreview]Camera or channel went: %s", e.what());
    }
    // An empty handle, a disabled channel and a handle exception all end in this same error.
    return Fail(CErrorMgr::SUB_SELF, 24);
}

int CPreviewStream::GetUserID()
{
    try {
        return m_hStream->GetChannel()->GetHostDeviceUserID();
    } catch (const CHandleException&) {
        return -1;
    }
}

int CPreviewStream::GetChannelNo()
{
    try {
        return m_hStream->GetChannel()->GetChannelData().ChannelNo;
    } catch (const CHandleException&) {
        return -1;
    }
}

bool CPreviewStream::GetRealStreamParam(RealStreamParam& p)
{
    try {
        CHandle<CChannel> channel = m_hStream->GetChannel();
        const tagStreamData stream = m_hStream->GetStreamData();
        const tagChannelData ch = channel->GetChannelData();
        const tagDeviceData dev = channel->GetHostDeviceData();
        p = RealStreamParam();
        p.iUserID = channel->GetHostDeviceUserID();
        p.iChannel = ch.ChannelNo;
        p.strDeviceAddr = channel->GetHostDeviceIPAddr();
        p.wDevicePort = dev.Port;
        p.bZeroChannel = ch.ChannelType == 2;
        p.dwStreamType = static_cast<uint32_t>(stream.StreamType);
        CHandle<CSMS> sms = m_hStream->GetSMS();
        // Without a media server the device is reached directly, with the stream's own protocol as
        // link mode. Through one, the link mode is 0 and the server's data and the device login
        // are added.
        if (sms.IsEmpty()) {
            p.iMode = RealStreamParam::ModeDevice;
            p.dwLinkMode = static_cast<uint32_t>(stream.Protocol);
        } else {
            p.iMode = RealStreamParam::ModeMediaServer;
            p.dwLinkMode = 0;
            p.struSMS = sms->GetSMSData();
            // strnlen bounds the copy to the array, so a name that fills it without a closing zero
            // is still read correctly.
            p.strUserName.assign(dev.UserName, strnlen(dev.UserName, sizeof dev.UserName));
            p.strPassword.assign(dev.UserPwd, strnlen(dev.UserPwd, sizeof dev.UserPwd));
        }
        return true;
    } catch (const CHandleException&) {
        return false;
    }
}

bool CPreviewStream::GetSnapshotParam(PreviewSnapshotParam& p)
{
    try {
        CHandle<CChannel> channel = m_hStream->GetChannel();
        p.iUserID = channel->GetHostDeviceUserID();
        p.iChannel = channel->GetChannelData().ChannelNo;
        p.uiChannelLSH = channel->GetLSH();
        p.uiStreamLSH = m_hStream->GetLSH();
        p.strCameraName = m_hStream->GetName();
        p.strGroupName = m_hStream->GetHostGroupData().Name;
        return true;
    } catch (const CHandleException&) {
        return false;
    }
}

bool CPreviewStream::GetRecordParam(PreviewRecordParam& p)
{
    try {
        CHandle<CChannel> channel = m_hStream->GetChannel();
        const tagDeviceData dev = channel->GetHostDeviceData();
        const tagStreamData stream = m_hStream->GetStreamData();
        p.strDeviceAddr.assign(dev.Address, strnlen(dev.Address, sizeof dev.Address));
        p.wDevicePort = dev.Port;
        p.iChannel = channel->GetChannelData().ChannelNo;
        p.iStreamLSH = static_cast<int32_t>(stream.LSH);
        p.iSMSLSH = static_cast<int32_t>(stream.SMSLSH);
        p.uiChannelLSH = channel->GetLSH();
        return true;
    } catch (const CHandleException&) {
        return false;
    }
}

// Reached from Update for a notification that it could not match to the base's stream, player or
// recorder.
void CPreviewStream::UpdateOther()
{
    CObservableStream::StateType state = CObservableStream::StateNone;
    try {
        if (m_hStream.IsEmpty())
            return;
        state = m_hStream->GetState();
    } catch (const CHandleException&) {
        return;
    }
    switch (state) {
    case CObservableStream::StateEnabled: {
        // Held across leave and join so that StopPreview on another thread cannot take the
        // connection apart between them; the mutex is recursive, so both can lock it again.
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        if (IsPreviewing()) {
            // JoinConnection reads the parameters afresh, so changed stream settings take effect
            // here.
            LeaveConnection();
            if (!JoinConnection())
                Disable();
        }
        break;
    }
    // IsPreviewing stays true after the leave, which lets a later StateEnabled join again.
    case CObservableStream::StateDisabled: {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        // The player stays open with its last picture.
        if (IsPreviewing())
            LeaveConnection();
        break;
    }
    // Ends the preview and refuses further starts until SetParem is given another stream.
    case CObservableStream::StatePreDelete:
        Disable();
        break;
    default:
        break;
    }
}

} // namespace Corvane
