/*
 * Holds the record of one stream with its links to a channel and, optionally, a media server, and
 * passes their state changes on to the stream's own observers. Setters change a copy of the
 * record, write it to the database and only then replace the one in memory. The writer mutex keeps
 * changes in sequence across the database call, while the shared lock covers just the short copies
 * that readers and writers make. Notifications and registrations happen with both released.
 */
#include "module/InfoMgr/DeviceMgr/Stream.h"

#include <cstring>
#include <mutex>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/NVRMgr/SMSMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"

namespace Corvane {

namespace {

// As SMSLSH it means that the stream uses no media server.
const unsigned int kNone = static_cast<unsigned int>(-1);

// Compares only what fits in the field beside its terminator. With a field of 8 bytes, 7
// characters count, so a stored "entranc" equals the text "entrance" and the setters see no
// change.
bool TextEquals(const char* pField, size_t uSize, const std::string& strText) {
    return strncmp(pField, strText.c_str(), uSize - 1) == 0;
}

}  // namespace

// The channel handle must not be empty. The media server is resolved before anything is
// registered: the destructor does not run when a constructor throws, so a later throw here would
// leave the channel with a pointer to a dead stream.
CStream::CStream(const tagStreamData& data, const CHandle<CChannel>& hChannel, CGroup* pGroup)
    : m_uLSH(data.LSH), m_data(data), m_hChannel(hChannel), m_pGroup(pGroup) {
    if (m_data.SMSLSH != kNone) {
        m_hSMS = CSingleton<CSMSMgr>::Instance()->FindSMS(m_data.SMSLSH);
        if (m_hSMS.IsEmpty()) throw CError(4, "Database exception, the channel's SMS is not existed.", 0);
    }
    RegisterWith(m_hChannel.GetLink());
    m_hChannel->AddStream(this);
    if (!m_hSMS.IsEmpty()) RegisterWith(m_hSMS.GetLink());
}

CStream::~CStream() {
    try {
        if (!m_hChannel.IsEmpty()) {
            // Observers of a stream whose channel is enabled are told that it stops before the
            // object goes.
            if (m_hChannel->IsEnabled()) NotifyObservers(StateDisabled);
        }
    } catch (const std::exception& e) {
        // An observer's failure must not stop the destruction.
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CStream::~CStream]Observer of stream %u failed: %s", m_uLSH, e.what());
    }
    // Separate from the block above, so that a failing observer does not prevent this clean-up.
    // The channel was given this object's bare pointer and has to drop it now.
    try {
        if (!m_hChannel.IsEmpty()) {
            UnregisterWith(m_hChannel.GetLink());
            m_hChannel->RemoveStream(this);
        }
    } catch (const CHandleException& e) {
        // The channel went away meanwhile.
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CStream::~CStream]Channel of stream %u already gone: %s", m_uLSH, e.what());
    }
}

void CStream::NotifyObservers(StateType eState) { CObservableStream::NotifyObservers(eState); }

// Returns false, with nothing written, when the change function declines. If the database update
// throws, m_data keeps its old content. Readers are blocked only for the final assignment, not
// during the database call. The writer mutex is recursive because Update and SetSMS call this
// while they already hold it.
template <class Change>
bool CStream::ChangeRecord(Change change) {
    std::lock_guard<std::recursive_mutex> writer(m_writeMutex);
    tagStreamData data = GetStreamData();
    if (!change(data)) return false;
    CStreamDataProcess::Update(data);
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_data = data;
    return true;
}

// Called for the channel and for the media server alike, without saying which. The channel's state
// is therefore tried first; a state not listed leads to the check whether the server has gone.
void CStream::Update() {
    CChannel* pChannel = nullptr;
    try {
        pChannel = m_hChannel.CurrentLink();
    } catch (const CHandleException&) {
        return;
    }
    switch (pChannel->GetState()) {
        case CObservableChannel::StateEnabled: NotifyObservers(StateEnabled); return;
        case CObservableChannel::StateDisabled: NotifyObservers(StateDisabled); return;
        case CObservableChannel::StatePreDelete: NotifyObservers(StatePreDelete); return;
        case CObservableChannel::StateNVRLinked: NotifyObservers(StateNVRLinked); return;
        case CObservableChannel::StateNVRUnlinked: NotifyObservers(StateNVRUnlinked); return;
        case CObservableChannel::StateNVRLoggedOut: NotifyObservers(StateNVRLoggedOut); return;
        default: break;
    }
    {
        std::lock_guard<std::recursive_mutex> writer(m_writeMutex);
        // An existing server means there is nothing to clear. The writer mutex is held over this
        // check and the write, so SetSMS cannot link a new server in between and have its key
        // overwritten.
        if (!GetSMS().IsEmpty()) return;
        ChangeRecord([](tagStreamData& data) {
            data.SMSLSH = kNone;
            return true;
        });
    }
    NotifyObservers(StateSMSUnlinked);
}

// False only for an empty name. An unchanged name returns true but causes neither a database write
// nor a notification.
bool CStream::SetName(const std::string& strName) {
    if (strName.empty()) return false;
    const bool bChanged = ChangeRecord([&](tagStreamData& data) {
        if (TextEquals(data.Name, sizeof(data.Name), strName)) return false;
        CopyToField(data.Name, strName);
        return true;
    });
    if (bChanged) NotifyObservers(StateNameChanged);
    return true;
}

// Setting the current type again writes nothing and notifies nobody.
void CStream::SetStreamType(enum tagStreamData::StreamType eType) {
    const bool bChanged = ChangeRecord([&](tagStreamData& data) {
        if (data.StreamType == eType) return false;
        data.StreamType = eType;
        return true;
    });
    if (bChanged) NotifyObservers(StateStreamTypeChanged);
}

void CStream::SetProtocolType(tagStreamData::ProtocolType eType) {
    const bool bChanged = ChangeRecord([&](tagStreamData& data) {
        if (data.Protocol == eType) return false;
        data.Protocol = eType;
        return true;
    });
    if (bChanged) NotifyObservers(StateProtocolChanged);
}

// Registrations are changed with the stream lock released: a notification of
// the server's link holds that link's lock while Update takes the stream lock.
void CStream::SetSMS(const CHandle<CSMS>& hSMS) {
    // Stays at the no-server value when an empty handle is passed, which is how a stream is
    // detached from its server.
    unsigned int uSMSLSH = kNone;
    if (!hSMS.IsEmpty()) {
        try {
            uSMSLSH = hSMS->GetLSH();
        } catch (const CHandleException& e) {
            CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CStream::SetSMS]Media server went meanwhile: %s", e.what());
        }
    }
    CHandle<CSMS> hOld;
    bool bDropped = false;
    {
        // Held until the handle is replaced, so other writers see the stored key and m_hSMS change
        // together. ChangeRecord takes it a second time.
        std::lock_guard<std::recursive_mutex> writer(m_writeMutex);
        hOld = GetSMS();
        if (hSMS == hOld) return;
        bDropped = !hOld.IsEmpty();
        ChangeRecord([&](tagStreamData& data) {
            data.SMSLSH = uSMSLSH;
            return true;
        });
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_hSMS = hSMS;
    }
    // A switch from one server to another sends two notifications: StateSMSUnlinked after leaving
    // the old one, then StateSMSLinked after registering with the new one. Detaching sends only
    // the first, linking a stream that had none only the second.
    if (bDropped) {
        UnregisterWith(hOld.GetLink());
        NotifyObservers(StateSMSUnlinked);
    }
    if (!hSMS.IsEmpty()) {
        RegisterWith(hSMS.GetLink());
        NotifyObservers(StateSMSLinked);
    }
}

// Returns true also when the index is unchanged; unlike SetName it sends no notification.
bool CStream::SetStreamIndex(const std::string& strIndex) {
    if (strIndex.empty()) return false;
    ChangeRecord([&](tagStreamData& data) {
        if (TextEquals(data.StreamIndex, sizeof(data.StreamIndex), strIndex)) return false;
        CopyToField(data.StreamIndex, strIndex);
        return true;
    });
    return true;
}

void CStream::PreDelete() { NotifyObservers(StatePreDelete); }

// Returns a copy, so the caller can read it after the lock is released while a setter replaces the
// record.
tagStreamData CStream::GetStreamData() const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_data;
}

std::string CStream::GetName() const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_data.Name;
}

CHandle<CSMS> CStream::GetSMS() const {
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_hSMS;
}

// Gives a reference into the group that owns this stream, without taking a lock; it must not be
// kept longer than the group lives.
const tagGroupData& CStream::GetHostGroupData() const { return m_pGroup->GetGroupData(); }

}  // namespace Corvane
