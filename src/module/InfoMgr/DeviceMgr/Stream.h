#pragma once

// One channel of an encoding device placed in a camera group. Owned by its
// group; everyone else holds handles. Observes its channel and its stream
// media server. State codes: CObservableStream::StateType.

#include <mutex>
#include <shared_mutex>
#include <string>

#include "module/InfoMgr/DataProcess/StreamDataProcess.h"
#include "module/InfoMgr/DataProcess/GroupDataProcess.h"
#include "module/InfoMgr/NVRMgr/SMS.h"
#include "module/Public/Handle.h"
#include "module/Public/Observer.h"

namespace Corvane {

class CChannel;
class CGroup;

class CStream : public CObservableStream, public CObserver {
public:
    // Throws CError 4 when the record names a media server that does not exist.
    CStream(const tagStreamData& data, const CHandle<CChannel>& hChannel, CGroup* pGroup);
    ~CStream() override;

    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    void NotifyObservers(StateType eState) override;
    void Update() override;

    bool SetName(const std::string& strName);
    void SetStreamType(enum tagStreamData::StreamType eType);
    void SetProtocolType(tagStreamData::ProtocolType eType);
    void SetSMS(const CHandle<CSMS>& hSMS);
    bool SetStreamIndex(const std::string& strIndex);
    // Sent by the group before it removes the stream.
    void PreDelete();

    // A copy of the record, read under the stream lock.
    tagStreamData GetStreamData() const;
    unsigned int GetLSH() const { return m_uLSH; }
    std::string GetName() const;
    CHandle<CChannel> GetChannel() const { return m_hChannel; }
    CHandle<CSMS> GetSMS() const;
    const tagGroupData& GetHostGroupData() const;
    CGroup* GetHostGroup() const { return m_pGroup; }

private:
    // Runs change on a copy of the record under the write mutex; when it
    // reports a change, writes the row with the stream lock released and then
    // takes the copy into memory (see module/LOCKING.md).
    template <class Change>
    bool ChangeRecord(Change change);

    const unsigned int m_uLSH;
    tagStreamData m_data;
    const CHandle<CChannel> m_hChannel;
    CHandle<CSMS> m_hSMS;
    CGroup* const m_pGroup;
    std::recursive_mutex m_writeMutex;
    mutable std::shared_mutex m_lock;
};

}  // namespace Corvane
