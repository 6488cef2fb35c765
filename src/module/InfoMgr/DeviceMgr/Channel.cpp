/*
 * Keeps a channel's record, preset names and NVR link in memory in step with their database rows,
 * and tells observers when the channel or its link changes state. Record edits go through
 * ChangeRecord, which writes the row first and the memory copy second, under m_writeMutex. That
 * mutex is taken before the data, link and preset locks, which are held only for short copies, and
 * observers are notified after these locks are released. Names and zero-channel zoom are read from
 * the device with the host's login, and only while the channel is enabled. The alarm inputs at the
 * end follow the same pattern of copying under a lock and notifying outside it.
 */
#include "module/InfoMgr/DeviceMgr/Channel.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/NVRMgr/ModelText.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"

namespace Corvane {

namespace {

const unsigned int kZeroChanCfgSize = 48;
const unsigned int kPicCfgSize = 7752;
const unsigned int kZeroZoomSize = 76;

unsigned long long LibraryError(unsigned int number)
{
    return CErrorMgr::CreateErrorCode(2, 1, number);
}

// The size of vecBuffer is the length given to the library, so the caller must size it for the
// command. It is zeroed first so that bytes the call leaves unwritten read as 0.
bool GetConfig(int lUserID, unsigned int uiCommand, int lChannel, std::vector<unsigned char>& vecBuffer)
{
    std::fill(vecBuffer.begin(), vecBuffer.end(), 0);
    uint32_t uiReturned = 0;
    return ORBNET_GetDVRConfig(lUserID, uiCommand, lChannel, vecBuffer.data(),
                               static_cast<uint32_t>(vecBuffer.size()), &uiReturned) != 0;
}

// GB2312 text of the device to UTF-8; false when no converter exists.
bool Gb2312ToUtf8(const std::string& strIn, std::string& strOut)
{
    // iconv_open takes the target encoding first and the source second, and reports failure as
    // (iconv_t)-1 rather than null.
    iconv_t cd = iconv_open("UTF-8", "GB2312");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // iconv wants a non-const input pointer and moves it along, so it works on a copy of the text.
    std::vector<char> vecIn(strIn.begin(), strIn.end());
    char szOut[1024];
    std::memset(szOut, 0, sizeof szOut);
    char* pIn = vecIn.data();
    size_t inLeft = vecIn.size();
    char* pOut = szOut;
    size_t outLeft = sizeof szOut - 1;
    iconv(cd, &pIn, &inLeft, &pOut, &outLeft);
    iconv_close(cd);
    // iconv advances pOut past what it wrote, so the distance from szOut is the output length. Two
    // Chinese characters, 4 bytes in GB2312, leave pOut 6 bytes on, at 3 bytes each in UTF-8.
    strOut.assign(szOut, static_cast<size_t>(pOut - szOut));
    return true;
}

} // namespace

// Reads this channel's presets with a query of its own and takes the enabled state as given,
// without notifying anyone.
CChannel::CChannel(const tagChannelData& data, const CDevice* pHost, bool bEnabled)
    : m_b3DPosition(0),
      m_bRecordingPattern(false),
      m_bRunningPattern(false),
      m_uiLSH(data.LSH),
      m_struChannelData(data),
      m_pHost(pHost),
      m_bEnabled(bEnabled),
      m_iPTZSpeed(1)
{
    LoadPresets();
    LinkStoredNVR();
}

// Takes over presets the caller has already loaded, so no preset query runs here. The channel
// starts disabled.
CChannel::CChannel(const tagChannelData& data, const CDevice* pHost, std::vector<tagPresetData>&& vecPresets)
    : m_b3DPosition(0),
      m_bRecordingPattern(false),
      m_bRunningPattern(false),
      m_uiLSH(data.LSH),
      m_struChannelData(data),
      m_pHost(pHost),
      m_bEnabled(false),
      m_iPTZSpeed(1),
      m_vecPresets(std::move(vecPresets))
{
    LinkStoredNVR();
}

// Turns the stored NVR number into a live handle; -1 means that no NVR is linked. A number that
// cannot be found throws out of the constructor, so the object never comes to exist and its
// destructor does not run.
void CChannel::LinkStoredNVR()
{
    if (m_struChannelData.NVRLSH == static_cast<unsigned int>(-1))
        return;
    m_hNVR = CSingleton<CNVRMgr>::Instance()->FindNVR(m_struChannelData.NVRLSH);
    if (m_hNVR.IsEmpty())
        throw CError(4, "Datebase exception, channel's NVR is not existed.", 0);
    // Registration is what makes the NVR's notifications arrive in Update.
    RegisterWith(m_hNVR.GetLink());
}

// The NewRow tag selects a constructor that touches neither presets nor the NVR: a link number in
// data stays in the record but gets no handle and no registration.
CChannel::CChannel(const tagChannelData& data, const CDevice* pHost, NewRow)
    : m_b3DPosition(0),
      m_bRecordingPattern(false),
      m_bRunningPattern(false),
      m_uiLSH(data.LSH),
      m_struChannelData(data),
      m_pHost(pHost),
      m_bEnabled(false),
      m_iPTZSpeed(1)
{
}

// Replaces the memory copy only: no row is written, no observer is told, and m_uiLSH stays as the
// constructor set it.
void CChannel::TakeRecord(const tagChannelData& data)
{
    std::unique_lock<std::shared_mutex> lock(m_dataLock);
    m_struChannelData = data;
}

CChannel::~CChannel()
{
    // The last notification goes out in the destructor body, while the members still exist for
    // observers to read. Exceptions are caught here because one that leaves a destructor ends the
    // program.
    if (m_bEnabled.exchange(false)) {
        try {
            NotifyObservers(StateDisabled);
        } catch (const std::exception& e) {
            CORVANE_LOG(LOG_LEVEL_ERR,
                        "[qz][CChannel::~CChannel]An observer of channel %u failed on its last notification: %s",
                        m_uiLSH, e.what());
        }
    }
    m_pHost = nullptr;
}

void CChannel::LoadPresets()
{
    // Read before the preset mutex is taken: the database mutex is innermost.
    std::vector<tagPresetData> vecPresets;
    CPresetDataProcess::SeletByChannelLSH(vecPresets, m_uiLSH);
    std::lock_guard<Kivo_Mutex> lock(m_presetMutex);
    m_vecPresets.swap(vecPresets);
}

void CChannel::Enable()
{
    // exchange returns the previous value, so of two threads enabling at once only the one that
    // saw false notifies.
    if (!m_bEnabled.exchange(true))
        NotifyObservers(StateEnabled);
}

void CChannel::Disable()
{
    if (m_bEnabled.exchange(false))
        NotifyObservers(StateDisabled);
}

tagChannelData CChannel::GetChannelData() const
{
    std::shared_lock<std::shared_mutex> lock(m_dataLock);
    return m_struChannelData;
}

// Runs change on a copy of the record; a false result means nothing differs, and neither row nor
// memory is touched. If the row update throws, the memory copy keeps its old value. m_writeMutex
// spans the whole sequence, so two edits of different fields cannot overwrite each other with
// stale copies.
template <class Change>
bool CChannel::ChangeRecord(Change change)
{
    std::lock_guard<Kivo_Mutex> writer(m_writeMutex);
    tagChannelData data = GetChannelData();
    if (!change(data))
        return false;
    // Readers keep the old record until the row holds the new one.
    CChannelDataProcess::Update(data);
    std::unique_lock<std::shared_mutex> lock(m_dataLock);
    m_struChannelData = data;
    return true;
}

void CChannel::SetChannelNo(unsigned int uiChannelNo)
{
    ChangeRecord([&](tagChannelData& data) {
        if (static_cast<unsigned int>(data.ChannelNo) == uiChannelNo)
            return false;
        data.ChannelNo = static_cast<int>(uiChannelNo);
        return true;
    });
}

void CChannel::SetChannelType(int iChannelType)
{
    ChangeRecord([&](tagChannelData& data) {
        if (data.ChannelType == iChannelType)
            return false;
        data.ChannelType = iChannelType;
        return true;
    });
}

bool CChannel::SetChannelName(const std::string& strName)
{
    // An empty name is refused, whereas a name equal to the stored one skips the write and still
    // returns true.
    if (strName.empty())
        return false;
    ChangeRecord([&](tagChannelData& data) {
        // The new name is cut to 64, the limit also given to Copy, before it is compared. A longer
        // name with the same first 64 bytes therefore counts as unchanged and causes no write.
        if (ModelText::EqualPrefix(data.Name, strName.substr(0, 64), 65))
            return false;
        ModelText::Copy(data.Name, strName, 64);
        return true;
    });
    return true;
}

void CChannel::SetPicturePath(const std::string& strPath)
{
    ChangeRecord([&](tagChannelData& data) {
        if (ModelText::EqualPrefix(data.PicturePath, strPath.substr(0, 256), 257))
            return false;
        ModelText::Copy(data.PicturePath, strPath, 256);
        return true;
    });
}

bool CChannel::RefreshChannelName()
{
    if (!m_bEnabled.load())
        return false;
    const tagChannelData current = GetChannelData();
    const int lUserID = GetHostDeviceUserID();
    if (current.ChannelType == CHANNEL_ZERO) {
        std::vector<unsigned char> vecZero(kZeroChanCfgSize);
        if (GetConfig(lUserID, ORBNET_GET_ZEROCHANCFG, current.ChannelNo, vecZero))
            return true;
        SetLastErrorCode(LibraryError(ORBNET_GetLastError()));
        return false;
    }
    std::vector<unsigned char> vecPic(kPicCfgSize);
    if (!GetConfig(lUserID, ORBNET_GET_PICCFG_V30, current.ChannelNo, vecPic)) {
        // The library's error number is fetched straight after the failed call, before another
        // library call can replace it.
        SetLastErrorCode(LibraryError(ORBNET_GetLastError()));
        return false;
    }
    std::string strName;
    // The name sits in bytes 4 to 35 of the reply. Those 32 bytes hold at most 16 two-byte
    // characters, or 48 bytes in UTF-8, which fits the limit of 64 below.
    if (!Gb2312ToUtf8(ModelText::FromBytes(vecPic.data() + 4, 32), strName))
        return false;
    // An empty name on the device leaves the stored one in place and still counts as a successful
    // refresh.
    if (!strName.empty()) {
        ChangeRecord([&](tagChannelData& data) {
            if (ModelText::EqualPrefix(data.Name, strName.substr(0, 64), 65))
                return false;
            ModelText::Copy(data.Name, strName, 64);
            return true;
        });
    }
    return true;
}

// Swaps the handle and stores the new number under the locks, then moves the registration and
// notifies without them. Replacing one NVR by another sends StateNVRUnlinked and then
// StateNVRLinked; GetNVR already returns the new handle during the first.
void CChannel::SetNVR(const CHandle<CNVR>& hNVR)
{
    CHandle<CNVR> hOld;
    bool bHadLink = false;
    const bool bHasLink = !hNVR.IsEmpty();
    // -1 is the value LinkStoredNVR reads as no link. It also stays if the NVR goes before its
    // number can be read.
    unsigned int uiNVRLSH = static_cast<unsigned int>(-1);
    if (bHasLink) {
        try {
            uiNVRLSH = hNVR->GetLSH();
        } catch (const CHandleException& e) {
            CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CChannel::SetNVR]NVR for channel %u went meanwhile: %s", m_uiLSH,
                        e.what());
        }
    }
    {
        // Keeps handle and row changing as one step as seen by Update. ChangeRecord locks
        // m_writeMutex again on this thread, so the mutex must allow nested locking.
        std::lock_guard<Kivo_Mutex> writer(m_writeMutex);
        {
            std::lock_guard<Kivo_Mutex> lock(m_nvrMutex);
            if (hNVR == m_hNVR)
                return;
            hOld = m_hNVR;
            bHadLink = !m_hNVR.IsEmpty();
            m_hNVR = hNVR;
        }
        ChangeRecord([&](tagChannelData& data) {
            data.NVRLSH = uiNVRLSH;
            return true;
        });
    }
    // Registrations change outside the link mutex: an NVR notifying this
    // channel holds its own list lock while Update waits for that mutex.
    if (bHadLink) {
        UnregisterWith(hOld.GetLink());
        NotifyObservers(StateNVRUnlinked);
    }
    if (bHasLink) {
        RegisterWith(hNVR.GetLink());
        NotifyObservers(StateNVRLinked);
    }
}

CHandle<CNVR> CChannel::GetNVR() const
{
    std::lock_guard<Kivo_Mutex> lock(m_nvrMutex);
    return m_hNVR;
}

// Called when the linked NVR notifies. An empty handle means the NVR is gone, so the stored number
// is cleared; otherwise only a logout is passed on and other states are ignored.
void CChannel::Update()
{
    const CHandle<CNVR> hNVR = GetNVR();
    if (hNVR.IsEmpty()) {
        bool bUnlinked = false;
        {
            std::lock_guard<Kivo_Mutex> writer(m_writeMutex);
            // A link set meanwhile by SetNVR wins.
            if (GetNVR().IsEmpty()) {
                // Reports a change only if a number was still stored, so a repeated call with an
                // empty handle does not notify again.
                bUnlinked = ChangeRecord([](tagChannelData& data) {
                    if (data.NVRLSH == static_cast<unsigned int>(-1))
                        return false;
                    data.NVRLSH = static_cast<unsigned int>(-1);
                    return true;
                });
            }
        }
        if (bUnlinked)
            NotifyObservers(StateNVRUnlinked);
        return;
    }
    try {
        // The NVR can vanish between the copy of the handle and this call, which then throws; that
        // is logged and not treated as an error.
        if (hNVR->GetState() == CObservableNVR::StateLoggedOut)
            NotifyObservers(StateNVRLoggedOut);
    } catch (const CHandleException& e) {
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz][CChannel::Update]NVR of channel %u went during its notification: %s", m_uiLSH,
                    e.what());
    }
}

bool CChannel::SetPTZSpeed(int iSpeed)
{
    if (iSpeed < 1 || iSpeed > 7)
        return false;
    m_iPTZSpeed = iSpeed;
    return true;
}

// The caller must hold m_presetMutex or pass through a constructorless path of its own, as the
// returned pointer goes into m_vecPresets and dies when the vector is replaced. For number 0 the
// unsigned subtraction wraps to a huge index, so the size check fails before any element is read.
const tagPresetData* CChannel::FindPreset(unsigned int uiNumber) const
{
    // Rows are ordered by number; a complete table has preset n at n - 1.
    if (uiNumber - 1 < m_vecPresets.size() && m_vecPresets[uiNumber - 1].PresetNo == static_cast<int>(uiNumber))
        return &m_vecPresets[uiNumber - 1];
    for (const tagPresetData& preset : m_vecPresets) {
        if (preset.PresetNo == static_cast<int>(uiNumber))
            return &preset;
    }
    return nullptr;
}

// An empty string can mean a number out of range, a missing row or a preset without a name; the
// caller cannot tell which.
std::string CChannel::GetPresetName(unsigned int uiNumber) const
{
    if (uiNumber < 1 || uiNumber > s_uPresetCount)
        return std::string();
    std::lock_guard<Kivo_Mutex> lock(m_presetMutex);
    const tagPresetData* pPreset = FindPreset(uiNumber);
    return pPreset ? std::string(pPreset->Name) : std::string();
}

bool CChannel::SetPresetName(const std::string& strName, unsigned int uiNumber)
{
    if (uiNumber < 1 || uiNumber > s_uPresetCount)
        return false;
    // The write mutex keeps two namings from both adding the missing rows;
    // the preset mutex is held only to copy, never across the database.
    std::lock_guard<Kivo_Mutex> writer(m_writeMutex);
    std::vector<tagPresetData> vecStored;
    {
        std::lock_guard<Kivo_Mutex> lock(m_presetMutex);
        vecStored = m_vecPresets;
    }
    // One extra element lets preset numbers 1 to 256 index directly; element 0 is unused.
    std::vector<bool> vecHave(s_uPresetCount + 1, false);
    std::vector<tagPresetData> vecPresets;
    vecPresets.reserve(s_uPresetCount);
    for (const tagPresetData& preset : vecStored) {
        // Keep one row per number in range; rows edited in from outside
        // with other numbers stay in the table but are not used.
        if (preset.PresetNo >= 1 && preset.PresetNo <= static_cast<int>(s_uPresetCount) &&
            !vecHave[static_cast<size_t>(preset.PresetNo)]) {
            vecHave[static_cast<size_t>(preset.PresetNo)] = true;
            vecPresets.push_back(preset);
        }
    }
    if (vecPresets.size() < s_uPresetCount) {
        // All 256 rows at the first named preset; a table cut short
        // elsewhere gets its missing rows.
        CTransactionGuard trans;
        // With rows 1, 2 and 5 stored, this adds 3, 4 and 6 to 256 behind them, giving the order
        // 1, 2, 5, 3, 4, 6. The sort below restores number order.
        for (unsigned int no = 1; no <= s_uPresetCount; ++no) {
            if (vecHave[no])
                continue;
            tagPresetData preset;
            preset.ChannelLSH = m_uiLSH;
            preset.PresetNo = static_cast<int>(no);
            CPresetDataProcess::InsertInto(preset);
            vecPresets.push_back(preset);
        }
        // A failed commit returns before m_vecPresets is replaced, so memory does not show rows
        // the table lacks.
        if (!trans.Commit())
            return false;
    }
    std::sort(vecPresets.begin(), vecPresets.end(),
              [](const tagPresetData& a, const tagPresetData& b) { return a.PresetNo < b.PresetNo; });
    {
        // The added rows are kept even when the naming below fails.
        std::lock_guard<Kivo_Mutex> lock(m_presetMutex);
        m_vecPresets = vecPresets;
    }

    // Each number from 1 to 256 now has exactly one row in order, so preset 5 is at index 4. The
    // name reaches memory only after its row is updated.
    tagPresetData preset = vecPresets[uiNumber - 1];
    ModelText::Copy(preset.Name, strName, 64);
    CPresetDataProcess::Update(preset);
    std::lock_guard<Kivo_Mutex> lock(m_presetMutex);
    m_vecPresets[uiNumber - 1] = preset;
    return true;
}

// Entry i holds the name of preset i + 1. An empty vector passed in comes back with 256 entries,
// all blank if no presets are stored.
void CChannel::GetPresetName(std::vector<std::string>& vecNames) const
{
    vecNames.resize(s_uPresetCount);
    std::lock_guard<Kivo_Mutex> lock(m_presetMutex);
    if (m_vecPresets.empty())
        return;
    for (unsigned int i = 0; i < s_uPresetCount; ++i) {
        const tagPresetData* pPreset = FindPreset(i + 1);
        vecNames[i] = pPreset ? std::string(pPreset->Name) : std::string();
    }
}

bool CChannel::SetZeroState(float fX, float fY, bool bZoom)
{
    if (!m_bEnabled.load())
        return false;
    const tagChannelData data = GetChannelData();
    if (data.ChannelType != CHANNEL_ZERO)
        return false;
    const int lUserID = GetHostDeviceUserID();
    std::vector<unsigned char> vecZoom(kZeroZoomSize);
    // The current block is read first because the set call sends all 76 bytes; fields not changed
    // here go back as the device reported them.
    if (!GetConfig(lUserID, ORBNET_GET_ZERO_ZOOM, data.ChannelNo, vecZoom))
        return false;
    // memcpy puts the floats into the byte buffer without alignment or aliasing trouble: X fills
    // bytes 4 to 7 and Y bytes 8 to 11.
    std::memcpy(vecZoom.data() + 4, &fX, sizeof fX);
    std::memcpy(vecZoom.data() + 8, &fY, sizeof fY);
    vecZoom[12] = bZoom ? 1 : 0;
    return ORBNET_SetDVRConfig(lUserID, ORBNET_SET_ZERO_ZOOM, data.ChannelNo, vecZoom.data(), kZeroZoomSize) != 0;
}

// On a false return the three outputs keep the values the caller gave them.
bool CChannel::GetZeroState(float& fX, float& fY, bool& bZoom)
{
    if (!m_bEnabled.load())
        return false;
    const tagChannelData data = GetChannelData();
    if (data.ChannelType != CHANNEL_ZERO)
        return false;
    std::vector<unsigned char> vecZoom(kZeroZoomSize);
    if (!GetConfig(GetHostDeviceUserID(), ORBNET_GET_ZERO_ZOOM, data.ChannelNo, vecZoom))
        return false;
    std::memcpy(&fX, vecZoom.data() + 4, sizeof fX);
    std::memcpy(&fY, vecZoom.data() + 8, sizeof fY);
    bZoom = vecZoom[12] == 1 || vecZoom[13] == 0;
    return true;
}

tagDeviceData CChannel::GetHostDeviceData() const
{
    // m_pHost is a plain pointer that this and the following getters follow unchecked, so the
    // device must outlive the channel.
    return m_pHost->GetDeviceData();
}

int CChannel::GetHostDeviceUserID() const
{
    return m_pHost->GetUserID();
}

std::string CChannel::GetHostDeviceIPAddr() const
{
    return m_pHost->GetLoginAddress();
}

unsigned char CChannel::GetHostDeviceSupport() const
{
    return m_pHost->GetSupport();
}

std::map<unsigned int, ORBNET_SINGLE_NET_DISK_INFO> CChannel::GetHostDeviceNetDiskInfo() const
{
    return m_pHost->GetNetDiskInfo();
}

void CChannel::AddStream(CStream* pStream)
{
    std::lock_guard<Kivo_Mutex> lock(m_streamMutex);
    // Only the pointer is kept. Adding a stream twice makes two entries, and RemoveStream takes
    // out one per call.
    m_lstStreams.push_back(pStream);
}

void CChannel::RemoveStream(CStream* pStream)
{
    std::lock_guard<Kivo_Mutex> lock(m_streamMutex);
    auto it = std::find(m_lstStreams.begin(), m_lstStreams.end(), pStream);
    if (it != m_lstStreams.end())
        m_lstStreams.erase(it);
}

std::list<CStream*> CChannel::GetStreams() const
{
    std::lock_guard<Kivo_Mutex> lock(m_streamMutex);
    // The caller gets its own list and can walk it without the mutex, but the copy does not keep
    // the streams alive.
    return m_lstStreams;
}

// ---------------------------------------------------------------------------

CAlarmIn::CAlarmIn(unsigned int uiNumber, const std::string& strName, Type eType, const CDevice* pHost,
                   const std::vector<unsigned int>& vecChannels)
    : m_uiNumber(uiNumber), m_strName(strName), m_eType(eType), m_pHost(pHost), m_vecChannels(vecChannels)
{
}

CAlarmIn::~CAlarmIn()
{
    m_pHost = nullptr;
}

tagDeviceData CAlarmIn::GetHostDeviceData() const
{
    return m_pHost->GetDeviceData();
}

bool CAlarmIn::TrySetChannelNos(const std::vector<unsigned int>& vecChannels)
{
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        // Order counts in this comparison: 2, 1 after 1, 2 is a change and notifies.
        if (vecChannels == m_vecChannels)
            return false;
        m_vecChannels = vecChannels;
    }
    // Sent after the mutex is released, so an observer can call GetChannelNos from any thread and
    // see the new list.
    NotifyObservers(StateChannelsChanged);
    return true;
}

std::string CAlarmIn::GetName() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_strName;
}

// Renaming sends no notification; a reader sees the new name at its next GetName.
void CAlarmIn::SetName(const std::string& strName)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_strName = strName;
}

std::vector<unsigned int> CAlarmIn::GetChannelNos() const
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_vecChannels;
}

} // namespace Corvane
