/*
 * Keeps a device's record, channel list and alarm inputs in step with the database and with what
 * the device reports over a login. The list is ordered analog, IP, zero; two counts mark the
 * borders, and whatever follows them is a zero channel. A change of the channel set is planned
 * under the channel lock, stored in one transaction and then applied to memory, so a failed store
 * leaves memory as it was. The device's own observers are notified with that lock open; functions
 * that receive the lock expect it held and hand it back held.
 */
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceDetail.h"

#include <arpa/inet.h>

#include <algorithm>
#include <exception>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <vector>

#include "module/InfoMgr/DeviceMgr/DeviceTypes.h"
#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/CloudDeviceLocator.h"
#include "module/InfoMgr/NVRMgr/ModelText.h"
#include "module/InfoMgr/NVRMgr/NVRMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"
#include "module/Public/StringResource.h"
#include "module/Public/Utility.h"

namespace Corvane {

namespace {

using namespace DeviceDetail;

std::string Prefix(int iType)
{
    switch (iType) {
    case CChannel::CHANNEL_ANALOG:
        return g_struStrResource.szCamera;
    case CChannel::CHANNEL_IP:
        return g_struStrResource.szIPCamera;
    default:
        return g_struStrResource.szZeroCamera;
    }
}

std::string ChannelName(int iType, unsigned int uiOrdinal)
{
    char szName[128];
    std::snprintf(szName, sizeof szName, "%s%02u", Prefix(iType).c_str(), uiOrdinal);
    return szName;
}

} // namespace

// Loads the device's rows with queries of its own. When loading throws, the destructor does not
// run for this half-built object, so the channels built so far are destroyed here before the
// exception goes on.
CDevice::CDevice(const tagDeviceData& data)
    : m_uiLSH(data.LSH),
      m_struDeviceData(data),
      m_lUserID(-1),
      m_bLogin(false),
      m_uiAnalogCount(0),
      m_uiIPCount(0),
      m_iChannelStartNo(1),
      m_iRefreshCount(0),
      m_bySupport(0)
{
    try {
        InitChannelsFromDB();
    } catch (...) {
        DestroyChannelsOnFailedBuild();
        throw;
    }
}

CDevice::CDevice(const tagDeviceData& data, const CDeviceRows& rows)
    : m_uiLSH(data.LSH),
      m_struDeviceData(data),
      m_lUserID(-1),
      m_bLogin(false),
      m_uiAnalogCount(0),
      m_uiIPCount(0),
      m_iChannelStartNo(1),
      m_iRefreshCount(0),
      m_bySupport(0)
{
    try {
        InitChannelsFromRows(rows);
    } catch (...) {
        DestroyChannelsOnFailedBuild();
        throw;
    }
}

// The list is swapped out under the lock and the channels are destroyed without it, so code that
// runs during their destruction can take the lock.
void CDevice::DestroyChannelsOnFailedBuild()
{
    ChannelLock lock(m_channelLock);
    std::vector<CRelinkableHandle<CChannel>> vecChannels;
    vecChannels.swap(m_vecChannels);
    lock.unlock();
    for (CRelinkableHandle<CChannel>& hChannel : vecChannels)
        UnlinkAndDestroy(hChannel);
}

// The order matters: the logout runs while the channels still exist, then the loop waits until no
// refresh is counted any more, and the channels go last. Standard exceptions are logged here
// because one that left the destructor would end the program.
CDevice::~CDevice()
{
    try {
        Logout();
    } catch (const std::exception& e) {
        CORVANE_LOG(1, "[qz][CDevice]An observer of device %u failed during its final logout: %s", m_uiLSH, e.what());
    }
    for (;;) {
        {
            std::lock_guard<Kivo_Mutex> guard(m_refreshMutex);
            if (m_iRefreshCount == 0)
                break;
        }
        Kivo_Sleep(1);
    }
    try {
        ChannelLock lock(m_channelLock);
        ClearWithoutDB(lock);
    } catch (const std::exception& e) {
        CORVANE_LOG(1, "[qz][CDevice]An observer of device %u failed while its channels were destroyed: %s", m_uiLSH,
                    e.what());
    }
}

// ---------------------------------------------------------------------------
// Record

tagDeviceData CDevice::GetDeviceData() const
{
    std::lock_guard<Kivo_Mutex> guard(m_recordMutex);
    return m_struDeviceData;
}

std::string CDevice::GetName() const
{
    std::lock_guard<Kivo_Mutex> guard(m_recordMutex);
    return m_struDeviceData.Name;
}

std::string CDevice::GetLoginAddress() const
{
    std::lock_guard<Kivo_Mutex> guard(m_recordMutex);
    return m_strLoginAddress;
}

void CDevice::SetRecord(const tagDeviceData& data)
{
    std::lock_guard<Kivo_Mutex> guard(m_recordMutex);
    m_struDeviceData = data;
}

// Writes the row first: if the update throws, the record in memory is still the old one.
void CDevice::WriteRecord(const tagDeviceData& data)
{
    CDeviceDataProcess::Update(data);
    SetRecord(data);
}

std::map<unsigned int, ORBNET_SINGLE_NET_DISK_INFO> CDevice::GetNetDiskInfo() const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    return m_mapNetDisk;
}

// ---------------------------------------------------------------------------
// Channel set

struct CDevice::ChannelPlan
{
    tagDeviceData record;  // the device row that goes with the new channel set
    bool bFirstTime = false;
    // Rows to add, per kind; their keys are set when the plan is stored.
    std::vector<tagChannelData> vecAnalog, vecIP, vecZero;
    // Analog channels that become IP channels, their new rows and their
    // write locks, held from before the transaction until memory follows.
    std::vector<CRelinkableHandle<CChannel>> vecRetyped;
    std::vector<tagChannelData> vecRetypedRows;
    std::vector<std::unique_lock<Kivo_Mutex>> vecRetypeLocks;
    // Channels that go, with their rows.
    std::vector<CRelinkableHandle<CChannel>> vecRemovedIP, vecRemovedZero;
    std::vector<unsigned int> vecRemovedKeys;
};

// Builds a row without a key; the insert supplies it. The copy of the name is given a limit of 64,
// and the NVR key of -1 means that the channel is linked to no NVR.
tagChannelData CDevice::NewChannelRow(int iType, unsigned int uiOrdinal, int iChannelNo) const
{
    tagChannelData data;
    ModelText::Copy(data.Name, ChannelName(iType, uiOrdinal), 64);
    data.DeviceLSH = m_uiLSH;
    data.ChannelType = iType;
    data.ChannelNo = iChannelNo;
    data.NVRLSH = static_cast<unsigned int>(-1);
    return data;
}

// Needs the lock held and returns with it held, also when an observer throws. The caller must
// expect that the list has changed in between, because other threads can take the lock during the
// notification.
void CDevice::NotifyUnlocked(StateType eState, ChannelLock& lock)
{
    lock.unlock();
    try {
        NotifyObservers(eState);
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
}

// ---------------------------------------------------------------------------
// Loading

namespace {

// The rows are accepted when they match either the pair of input counts or the pair of real
// counts, and the zero count in both cases. With input counts 2 and 3, real counts 4 and 0 and one
// zero channel, 4 analog, 0 IP and 1 zero rows pass, but 4, 3 and 1 do not.
bool CountsAccepted(const tagDeviceData& data, int iAnalog, int iIP, int iZero)
{
    return ((data.InputChanNum == iAnalog && data.InputIpChanNum == iIP) ||
            (data.RealChanNum == iAnalog && data.RealIpChanNum == iIP)) &&
           data.ZeroChanNum == iZero;
}

// Consecutive rows of one key in a vector ordered by that key.
template <class Row, class Key>
void IndexRuns(const std::vector<Row>& vecRows, Key key,
               std::unordered_map<unsigned int, std::pair<size_t, size_t>>& mapRuns)
{
    // Keys 5, 5, 7 give the ranges [0, 2) for 5 and [2, 3) for 7. The end test comes first so that
    // the last run is closed without reading past the vector. If a key came back after another
    // one, emplace would keep its first run and ignore the later rows, hence the required order.
    mapRuns.clear();
    size_t begin = 0;
    for (size_t i = 1; i <= vecRows.size(); ++i) {
        if (i == vecRows.size() || key(vecRows[i]) != key(vecRows[begin])) {
            mapRuns.emplace(key(vecRows[begin]), std::make_pair(begin, i));
            begin = i;
        }
    }
}

// The pointers lead into the vector and last until it is changed. A key without rows gives two
// null pointers, which form an empty range.
template <class Row>
std::pair<const Row*, const Row*> RowsOf(const std::vector<Row>& vecRows,
                                         const std::unordered_map<unsigned int, std::pair<size_t, size_t>>& mapRuns,
                                         unsigned int uiKey)
{
    auto it = mapRuns.find(uiKey);
    if (it == mapRuns.end())
        return std::pair<const Row*, const Row*>(nullptr, nullptr);
    return std::make_pair(vecRows.data() + it->second.first, vecRows.data() + it->second.second);
}

} // namespace

// Two selects replace the queries per device. Both results must arrive grouped by the key used
// below, since IndexRuns sees runs, not scattered rows.
void CDeviceRows::Read()
{
    CChannelDataProcess::SelectAllByDevice(m_vecChannels);
    CPresetDataProcess::SelectAllByChannel(m_vecPresets);
    IndexRuns(m_vecChannels, [](const tagChannelData& row) { return row.DeviceLSH; }, m_mapChannels);
    IndexRuns(m_vecPresets, [](const tagPresetData& row) { return row.ChannelLSH; }, m_mapPresets);
}

std::pair<const tagChannelData*, const tagChannelData*> CDeviceRows::ChannelsOf(unsigned int uiDeviceLSH) const
{
    return RowsOf(m_vecChannels, m_mapChannels, uiDeviceLSH);
}

std::vector<tagPresetData> CDeviceRows::PresetsOf(unsigned int uiChannelLSH) const
{
    const std::pair<const tagPresetData*, const tagPresetData*> range =
        RowsOf(m_vecPresets, m_mapPresets, uiChannelLSH);
    return std::vector<tagPresetData>(range.first, range.second);
}

void CDevice::InitChannelsFromDB()
{
    int iAnalog = 0, iIP = 0, iZero = 0;
    CChannelDataProcess::SelectChannelCount(iAnalog, iIP, iZero, m_uiLSH);
    std::vector<tagChannelData> vecRows;
    // The rows are fetched after the counts have been accepted; otherwise InitChannels gets an
    // empty range and takes its repair path.
    if (CountsAccepted(GetDeviceData(), iAnalog, iIP, iZero))
        CChannelDataProcess::SelectByDeviceLSH(vecRows, m_uiLSH);
    InitChannels(vecRows.data(), vecRows.data() + vecRows.size(), iAnalog, iIP, iZero, nullptr);
}

void CDevice::InitChannelsFromRows(const CDeviceRows& rows)
{
    // The counts per kind come from the rows themselves.
    const std::pair<const tagChannelData*, const tagChannelData*> range = rows.ChannelsOf(m_uiLSH);
    int iCount[3] = {0, 0, 0};
    for (const tagChannelData* pRow = range.first; pRow != range.second; ++pRow) {
        // Rows of an unknown type are left out of the counts, so they do not affect the comparison
        // with the record; InitChannels logs and skips them when it builds the list.
        if (pRow->ChannelType >= CChannel::CHANNEL_ANALOG && pRow->ChannelType <= CChannel::CHANNEL_ZERO)
            ++iCount[pRow->ChannelType];
    }
    InitChannels(range.first, range.second, iCount[0], iCount[1], iCount[2], &rows);
}

// Either builds the whole list from the rows or, when the counts do not fit the record, drops the
// stored channels and sets the counts to zero. pPresets is null when the caller has no presets at
// hand.
void CDevice::InitChannels(const tagChannelData* pRows, const tagChannelData* pEnd, int iAnalog, int iIP, int iZero,
                           const CDeviceRows* pPresets)
{
    ChannelLock lock(m_channelLock);
    tagDeviceData data = GetDeviceData();
    if (CountsAccepted(data, iAnalog, iIP, iZero)) {
        std::vector<const tagChannelData*> vecOrdered;
        vecOrdered.reserve(static_cast<size_t>(pEnd - pRows));
        // Three passes sort the rows by kind and keep their order within a kind, which gives the
        // analog, IP, zero order that the two counts rely on.
        for (int iType = CChannel::CHANNEL_ANALOG; iType <= CChannel::CHANNEL_ZERO; ++iType) {
            for (const tagChannelData* pRow = pRows; pRow != pEnd; ++pRow) {
                if (pRow->ChannelType == iType)
                    vecOrdered.push_back(pRow);
            }
        }
        for (const tagChannelData* pRow = pRows; pRow != pEnd; ++pRow) {
            if (pRow->ChannelType < CChannel::CHANNEL_ANALOG || pRow->ChannelType > CChannel::CHANNEL_ZERO)
                CORVANE_LOG(1, "[qz][CDevice]Channel %u of device '%s' has the unknown type %d and is skipped",
                            pRow->LSH, data.Name, pRow->ChannelType);
        }
        m_vecChannels.reserve(vecOrdered.size());
        for (const tagChannelData* pRow : vecOrdered) {
            // Must outlive the constructor call below, because pRow may point to it.
            tagChannelData repaired;
            if (pRow->NVRLSH != static_cast<unsigned int>(-1) &&
                CSingleton<CNVRMgr>::Instance()->FindNVR(pRow->NVRLSH).IsEmpty()) {
                // Keep the camera; only its link to a vanished NVR is dropped,
                // in the row too, so that the next start finds it clean.
                CORVANE_LOG(1,
                            "[qz][CDevice]Channel %u of device '%s' names NVR %u, which does not exist; the channel "
                            "is loaded without NVR",
                            pRow->LSH, data.Name, pRow->NVRLSH);
                repaired = *pRow;
                repaired.NVRLSH = static_cast<unsigned int>(-1);
                CChannelDataProcess::Update(repaired);
                pRow = &repaired;
            }
            CChannel* pChannel = pPresets ? new CChannel(*pRow, this, pPresets->PresetsOf(pRow->LSH))
                                          : new CChannel(*pRow, this, false);
            m_vecChannels.push_back(CRelinkableHandle<CChannel>(CHandle<CChannel>(pChannel, true)));
        }
        m_uiAnalogCount = static_cast<unsigned int>(iAnalog);
        m_uiIPCount = static_cast<unsigned int>(iIP);
        return;
    }

    CORVANE_LOG(1,
                "Device exception where reading the database , fault-tolerant database. InputChanNum = %d, "
                "InputIpChanNum = %d, RealChanNum = %d, RealIpChanNum = %d, ZeroChanNum = %d, DBAnalogCount = %d, "
                "DBDigitalCount = %d, DBZeroChanNum = %d, address = %s, port = %d",
                static_cast<int>(data.InputChanNum), static_cast<int>(data.InputIpChanNum),
                static_cast<int>(data.RealChanNum), static_cast<int>(data.RealIpChanNum),
                static_cast<int>(data.ZeroChanNum), iAnalog, iIP, iZero, data.Address, static_cast<int>(data.Port));
    data.InputChanNum = 0;
    data.InputIpChanNum = 0;
    data.RealChanNum = 0;
    data.RealIpChanNum = 0;
    data.ZeroChanNum = 0;
    bool bStored = false;
    {
        // The dropped channels take their presets, streams and rights with
        // them, together with the reset counts, or nothing changes.
        CTransactionGuard trans;
        CChannelDataProcess::DeleteByDeviceLSH(m_uiLSH);
        CDeviceDataProcess::Update(data);
        bStored = trans.Commit();
    }
    m_uiAnalogCount = 0;
    m_uiIPCount = 0;
    if (!bStored) {
        // The rows and the record stay as they are: the device keeps its
        // stored counts, without channels, and the next start repairs it.
        CORVANE_LOG(1,
                    "[qz][CDevice]The channel repair of device %u '%s' was not stored; it is tried again at the "
                    "next start",
                    m_uiLSH, data.Name);
        return;
    }
    SetRecord(data);
}

// Decides what has to be added, retyped or removed, without changing the device. The real counts
// stand in when both input counts are zero. Negative counts become 0 before the cast, as -1 would
// otherwise turn into a huge unsigned number.
void CDevice::PlanChannels(const tagDeviceData& record, ChannelPlan& plan) const
{
    plan.record = record;
    unsigned int uiAnalog = static_cast<unsigned int>(std::max(record.InputChanNum, 0));
    unsigned int uiIP = static_cast<unsigned int>(std::max(record.InputIpChanNum, 0));
    if (uiAnalog + uiIP == 0) {
        uiAnalog = static_cast<unsigned int>(std::max(record.RealChanNum, 0));
        uiIP = static_cast<unsigned int>(std::max(record.RealIpChanNum, 0));
    }
    if (m_uiAnalogCount + m_uiIPCount != 0)
        PlanAdjustedChannels(uiAnalog, uiIP, plan);
    else
        PlanFirstChannels(uiAnalog, uiIP, plan);
}

void CDevice::PlanFirstChannels(unsigned int uiAnalog, unsigned int uiIP, ChannelPlan& plan) const
{
    // No analog and no IP channels: no zero channels either.
    if (uiAnalog == 0 && uiIP == 0)
        return;
    plan.bFirstTime = true;
    // With start number 1, four analog channels get 1 to 4 and the first IP channel gets 1 +
    // kIPChannelBase. Zero channels count from 1 on their own, so their numbers can equal those of
    // analog channels.
    const int iStart = plan.record.StarChanNo;
    for (unsigned int i = 1; i <= uiAnalog; ++i)
        plan.vecAnalog.push_back(NewChannelRow(CChannel::CHANNEL_ANALOG, i, iStart + static_cast<int>(i) - 1));
    for (unsigned int j = 1; j <= uiIP; ++j)
        plan.vecIP.push_back(
            NewChannelRow(CChannel::CHANNEL_IP, j, iStart + kIPChannelBase + static_cast<int>(j) - 1));
    const unsigned int uiZero = static_cast<unsigned int>(std::max(plan.record.ZeroChanNum, 0));
    for (unsigned int k = 1; k <= uiZero; ++k)
        plan.vecZero.push_back(NewChannelRow(CChannel::CHANNEL_ZERO, k, static_cast<int>(k)));
}

// Works on the current counts of the list and takes the kinds in list order. Example: 4 analog, 1
// IP and 2 zero channels shall become 2, 2 and 1. Positions 2 and 3 are retyped, which makes 3 IP
// channels; the IP range now starts at 2, so position 2 + 2 = 4 is removed, and of the zero
// channels the one at position 6 goes.
void CDevice::PlanAdjustedChannels(unsigned int uiAnalog, unsigned int uiIP, ChannelPlan& plan) const
{
    // 1. Analog channels: new ones, or the surplus turned into IP channels.
    const unsigned int n = m_uiAnalogCount;
    // Counts the retyped channels as well, so new IP rows are planned just for what they do not
    // already cover.
    unsigned int m = m_uiIPCount;
    if (uiAnalog > n) {
        for (unsigned int ord = n + 1; ord <= uiAnalog; ++ord)
            plan.vecAnalog.push_back(NewChannelRow(CChannel::CHANNEL_ANALOG, ord, static_cast<int>(ord)));
    } else if (uiAnalog < n) {
        // The surplus is taken from the end of the analog range, next to the IP range, so the
        // channels can change kind without moving in the list.
        for (unsigned int pos = uiAnalog; pos < n; ++pos) {
            plan.vecRetyped.push_back(m_vecChannels[pos]);
            ++m;
        }
    }

    // 2. IP channels; the IP range now starts after min(n, analog) entries
    // of the current list.
    const size_t ipBase = std::min(n, uiAnalog);
    if (uiIP > m) {
        for (unsigned int ord = m + 1; ord <= uiIP; ++ord)
            plan.vecIP.push_back(NewChannelRow(CChannel::CHANNEL_IP, ord, kIPChannelBase + static_cast<int>(ord)));
    } else if (uiIP < m) {
        for (size_t k = uiIP; k < m; ++k)
            plan.vecRemovedIP.push_back(m_vecChannels[ipBase + k]);
    }

    // 3. Zero channels.
    const unsigned int uiZeroWanted = static_cast<unsigned int>(std::max(plan.record.ZeroChanNum, 0));
    const size_t size = m_vecChannels.size();
    const unsigned int z = static_cast<unsigned int>(size) - m_uiAnalogCount - m_uiIPCount;
    if (z < uiZeroWanted) {
        for (unsigned int ord = z + 1; ord <= uiZeroWanted; ++ord)
            plan.vecZero.push_back(NewChannelRow(CChannel::CHANNEL_ZERO, ord, static_cast<int>(ord)));
    } else if (z > uiZeroWanted) {
        for (size_t pos = size - (z - uiZeroWanted); pos < size; ++pos)
            plan.vecRemovedZero.push_back(m_vecChannels[pos]);
    }
}

// Returns false when a row gets no key or the commit fails; the plan is then not applied. On
// success the new rows carry their keys, which ApplyChannelPlan needs to build the channels.
bool CDevice::StoreChannelPlan(ChannelPlan& plan)
{
    // Everything the transaction needs is copied first: inside it only the
    // gateways run, so no lock is waited for while the database is held.
    for (CRelinkableHandle<CChannel>& hChannel : plan.vecRetyped) {
        // The write lock comes before the copy of the record. Otherwise a rename between the copy
        // and the commit would be overwritten by the older row.
        plan.vecRetypeLocks.push_back(hChannel->LockWrites());
        tagChannelData row = hChannel->GetChannelData();
        row.ChannelType = CChannel::CHANNEL_IP;
        plan.vecRetypedRows.push_back(row);
    }
    for (const auto* pRemoved : {&plan.vecRemovedIP, &plan.vecRemovedZero}) {
        for (const CRelinkableHandle<CChannel>& hChannel : *pRemoved)
            plan.vecRemovedKeys.push_back(hChannel->GetLSH());
    }

    CTransactionGuard trans;
    for (auto* pRows : {&plan.vecAnalog, &plan.vecIP, &plan.vecZero}) {
        for (tagChannelData& row : *pRows) {
            CChannelDataProcess::InsertInto(row);
            // Leaves without a commit, so the rows inserted before this one are not kept either.
            if (row.LSH == static_cast<unsigned int>(-1))
                return false;
        }
    }
    for (const tagChannelData& row : plan.vecRetypedRows)
        CChannelDataProcess::Update(row);
    // With their presets, cameras, hot spots and rights.
    for (unsigned int uiKey : plan.vecRemovedKeys)
        CChannelDataProcess::DeleteByLSH(uiKey);
    CDeviceDataProcess::Update(plan.record);
    return trans.Commit();
}

namespace {

CRelinkableHandle<CChannel> Own(CChannel* pChannel)
{
    return CRelinkableHandle<CChannel>(CHandle<CChannel>(pChannel, true));
}

} // namespace

void CDevice::ApplyChannelPlan(ChannelPlan& plan, ChannelLock& lock)
{
    // The rows are stored: memory follows completely even when an observer
    // fails; the first failure is raised at the end.
    SetRecord(plan.record);
    std::exception_ptr pError;
    // Wraps a notification so that a throwing observer does not stop the remaining steps; the
    // first exception is kept and later ones are dropped.
    auto notify = [&](StateType eState) {
        try {
            NotifyUnlocked(eState, lock);
        } catch (...) {
            if (!pError)
                pError = std::current_exception();
        }
    };
    auto build = [&](const std::vector<tagChannelData>& vecRows) {
        std::vector<CRelinkableHandle<CChannel>> vecNew;
        vecNew.reserve(vecRows.size());
        for (const tagChannelData& row : vecRows)
            vecNew.push_back(Own(new CChannel(row, this, CChannel::NewRow())));
        return vecNew;
    };
    // The channels of all kinds are built before the list is touched, so a constructor that throws
    // leaves the list and both counts as they were.
    std::vector<CRelinkableHandle<CChannel>> vecAnalog = build(plan.vecAnalog);
    std::vector<CRelinkableHandle<CChannel>> vecIP = build(plan.vecIP);
    std::vector<CRelinkableHandle<CChannel>> vecZero = build(plan.vecZero);

    if (plan.bFirstTime) {
        m_vecChannels.reserve(m_vecChannels.size() + vecAnalog.size() + vecIP.size() + vecZero.size());
        for (auto* pNew : {&vecAnalog, &vecIP, &vecZero})
            m_vecChannels.insert(m_vecChannels.end(), pNew->begin(), pNew->end());
        m_uiAnalogCount = static_cast<unsigned int>(vecAnalog.size());
        m_uiIPCount = static_cast<unsigned int>(vecIP.size());
        notify(StateChannelsCreated);
    } else {
        // 1. Analog.
        if (!vecAnalog.empty()) {
            // New analog channels go in at the end of the analog range, which shifts the IP and
            // zero channels behind them. With 4 analog channels and 2 new ones, these take
            // positions 4 and 5.
            m_vecChannels.insert(m_vecChannels.begin() + static_cast<std::ptrdiff_t>(m_uiAnalogCount),
                                 vecAnalog.begin(), vecAnalog.end());
            m_uiAnalogCount += static_cast<unsigned int>(vecAnalog.size());
            notify(StateChannelsCreated);
        } else if (!plan.vecRetyped.empty()) {
            // The channels stay where they are: taking the new rows and moving the border between
            // the two counts is enough to make them IP channels. Their write locks are released
            // afterwards, so a waiting writer starts from the new record.
            for (size_t i = 0; i < plan.vecRetyped.size(); ++i)
                plan.vecRetyped[i]->TakeRecord(plan.vecRetypedRows[i]);
            plan.vecRetypeLocks.clear();
            m_uiAnalogCount -= static_cast<unsigned int>(plan.vecRetyped.size());
            m_uiIPCount += static_cast<unsigned int>(plan.vecRetyped.size());
        }
        // 2. IP.
        if (!vecIP.empty()) {
            m_vecChannels.insert(m_vecChannels.begin() + static_cast<std::ptrdiff_t>(m_uiAnalogCount + m_uiIPCount),
                                 vecIP.begin(), vecIP.end());
            m_uiIPCount += static_cast<unsigned int>(vecIP.size());
            notify(StateChannelsCreated);
        } else if (!plan.vecRemovedIP.empty()) {
            m_uiIPCount -= static_cast<unsigned int>(plan.vecRemovedIP.size());
            RemoveChannels(plan.vecRemovedIP, lock, pError);
        }
        // 3. Zero.
        if (!vecZero.empty()) {
            m_vecChannels.insert(m_vecChannels.end(), vecZero.begin(), vecZero.end());
            notify(StateChannelsCreated);
        } else if (!plan.vecRemovedZero.empty()) {
            RemoveChannels(plan.vecRemovedZero, lock, pError);
        }
    }
    if (pError)
        std::rethrow_exception(pError);
}

// Needs the exclusive channel lock from planning to applying, because the plan rests on positions
// and counts of the current list. False means that the change was not stored and memory is
// unchanged. An exception from an observer can arrive after the change has been stored.
bool CDevice::ChangeChannels(const tagDeviceData& record, ChannelLock& lock)
{
    ChannelPlan plan;
    PlanChannels(record, plan);
    if (!StoreChannelPlan(plan))
        return false;
    ApplyChannelPlan(plan, lock);
    return true;
}

// Works in three phases around the lock: observers hear of the coming deletion while the channels
// are still in the list, the channels leave the list under the lock, and they are destroyed with
// it open. Failures are collected in pError, so the remaining channels are still handled. The
// database is not touched; the rows were deleted earlier or are meant to stay.
void CDevice::RemoveChannels(std::vector<CRelinkableHandle<CChannel>>& vecRemoved, ChannelLock& lock,
                             std::exception_ptr& pError)
{
    auto remember = [&]() {
        if (!pError)
            pError = std::current_exception();
    };
    lock.unlock();
    for (CRelinkableHandle<CChannel>& hChannel : vecRemoved) {
        try {
            hChannel->NotifyObservers(CObservableChannel::StatePreDelete);
        } catch (...) {
            remember();
        }
    }
    lock.lock();
    for (CRelinkableHandle<CChannel>& hChannel : vecRemoved) {
        // Searched by handle rather than by a remembered position, since the lock was open during
        // the notifications and the erasures shift the entries.
        auto it = std::find(m_vecChannels.begin(), m_vecChannels.end(), hChannel);
        if (it != m_vecChannels.end())
            m_vecChannels.erase(it);
    }
    lock.unlock();
    for (CRelinkableHandle<CChannel>& hChannel : vecRemoved) {
        try {
            UnlinkAndDestroy(hChannel);
        } catch (...) {
            remember();
        }
    }
    try {
        NotifyObservers(StateChannelsDeleted);
    } catch (...) {
        remember();
    }
    lock.lock();
}

// Empties the list but leaves the rows in the database, as the destructor needs. The list is
// copied, not swapped, so observers can still find the channels during StatePreDelete.
void CDevice::ClearWithoutDB(ChannelLock& lock)
{
    // The counts go first, so they never exceed the list while it empties.
    std::vector<CRelinkableHandle<CChannel>> vecAll = m_vecChannels;
    m_uiAnalogCount = 0;
    m_uiIPCount = 0;
    std::exception_ptr pError;
    RemoveChannels(vecAll, lock, pError);
    if (pError)
        std::rethrow_exception(pError);
}

// Alarm inputs are destroyed, while channels are merely disabled and stay in the list. Both steps
// work on local vectors with the lock open, so that code they reach can call back into the device.
void CDevice::DisableChannels(ChannelLock& lock)
{
    std::vector<CRelinkableHandle<CAlarmIn>> vecAlarmIns;
    vecAlarmIns.swap(m_vecAlarmIns);
    lock.unlock();
    for (CRelinkableHandle<CAlarmIn>& hAlarmIn : vecAlarmIns)
        UnlinkAndDestroy(hAlarmIn);
    lock.lock();
    std::vector<CRelinkableHandle<CChannel>> vecChannels = m_vecChannels;
    lock.unlock();
    for (CRelinkableHandle<CChannel>& hChannel : vecChannels) {
        try {
            hChannel->Disable();
        } catch (const CHandleException& e) {
            CORVANE_LOG(2, "[qz][CDevice]Channel of device %u went before it was disabled: %s", m_uiLSH, e.what());
        }
    }
    lock.lock();
}

// Changes the channel counts by hand while the device is logged out; the device lock is taken
// before the channel lock. The real counts in the record are kept, and they take effect again if
// both arguments are 0, since PlanChannels then falls back to them.
bool CDevice::SetOfflineChannels(unsigned int uiAnalog, unsigned int uiIP)
{
    std::unique_lock<std::shared_mutex> deviceLock(m_deviceLock);
    ChannelLock lock(m_channelLock);
    if (m_bLogin.load()) {
        SetLastErrorCode(OwnError(ERR_DEVICE_LOGGED_IN));
        return false;
    }
    tagDeviceData data = GetDeviceData();
    data.InputChanNum = static_cast<int>(uiAnalog);
    data.InputIpChanNum = static_cast<int>(uiIP);
    // The counts, the channels and the row change together or not at all.
    return ChangeChannels(data, lock);
}

CHandle<CAlarmIn> CDevice::NewAlarmIn(unsigned int uiNumber, const std::string& strName, CAlarmIn::Type eType,
                                      const std::vector<unsigned int>& vecChannels)
{
    return CHandle<CAlarmIn>(new CAlarmIn(uiNumber, strName, eType, this, vecChannels), true);
}

// Entered with the channel lock held and left with it held, though it is opened in between. Alarm
// inputs are read first, then analog and IP channels are renumbered and enabled, and zero channels
// come last. Channels are enabled but never disabled here, and alarm inputs are appended, so the
// state of an earlier login must have been cleared first, as DisableChannels does.
void CDevice::OnlineChannels(int lUserID, unsigned int uiAnalogNum, unsigned int uiIPNum, unsigned int uiStartChan,
                             ChannelLock& lock)
{
    const std::string strName = GetName();
    std::unique_ptr<ORBNET_IPPARACFG_V40> pIP(new ORBNET_IPPARACFG_V40());
    lock.unlock();
    // Decides the course below: without this record the IP alarm inputs are skipped and the IP
    // channels stay as they are.
    const bool bIPOk = GetRecord(lUserID, ORBNET_GET_IPPARACFG_V40, 0, *pIP);
    lock.lock();

    m_vecAlarmIns.reserve(uiAnalogNum + uiIPNum);
    const int iOldStart = m_iChannelStartNo.load();
    const bool bStartChanged = static_cast<int>(uiStartChan) != iOldStart;
    if (bStartChanged)
        m_iChannelStartNo = static_cast<int>(uiStartChan);
    const int iStart = static_cast<int>(uiStartChan);

    // Local alarm inputs.
    ORBNET_ALARMINCFG_V30 struCfg;
    // An input that cannot be read is left out and the next one is tried. Numbers start at 0 but
    // fallback names at 1: input 0 without a configured name becomes the device name followed by
    // "_A<-1".
    for (unsigned int n = 0; n < kLocalAlarmIns; ++n) {
        lock.unlock();
        const bool bOk = GetRecord(lUserID, ORBNET_GET_ALARMINCFG_V30, static_cast<int>(n), struCfg);
        lock.lock();
        if (!bOk)
            continue;
        std::string strAlarmName = ConfiguredAlarmInName(struCfg);
        if (strAlarmName.empty()) {
            char szSuffix[32];
            std::snprintf(szSuffix, sizeof szSuffix, "A<-%u", n + 1);
            strAlarmName = strName + "_" + szSuffix;
        }
        m_vecAlarmIns.push_back(NewAlarmIn(n, strAlarmName, CAlarmIn::LOCAL, LinkedChannels(struCfg, iStart)));
    }

    // IP alarm inputs.
    if (bIPOk) {
        std::unique_ptr<ORBNET_IPALARMINCFG> pTable(new ORBNET_IPALARMINCFG());
        lock.unlock();
        const bool bTableOk = GetRecord(lUserID, ORBNET_GET_IPALARMINCFG, 0, *pTable);
        lock.lock();
        if (!bTableOk) {
            // GBK: "[qz][CDevice::OnlineChannels]设备 %s 获取IP报警输入信息失败，：%s"
            CORVANE_LOG(1,
                        "[qz][CDevice::OnlineChannels]"
                        "\xc9\xe8\xb1\xb8"
                        " %s "
                        "\xbb\xf1\xc8\xa1"
                        "IP"
                        "\xb1\xa8\xbe\xaf\xca\xe4\xc8\xeb\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc\xa3\xac\xa3\xba"
                        "%s",
                        strName.c_str(), LastErrorText().c_str());
        } else {
            unsigned int k = 0;
            for (unsigned int e = 0; e < std::size(pTable->struIPAlarmInInfo); ++e) {
                const ORBNET_IPALARMININFO& entry = pTable->struIPAlarmInInfo[e];
                if (entry.byIPID == 0)
                    continue;
                if (!GetRecord(lUserID, ORBNET_GET_ALARMINCFG_V30, static_cast<int>(kLocalAlarmIns + k), struCfg)) {
                    // GBK: "[qz][CDevice::OnlineChannels]设备 %s 获取IP报警输入信息失败，：%s"
                    CORVANE_LOG(1,
                                "[qz][CDevice::OnlineChannels]"
                                "\xc9\xe8\xb1\xb8"
                                " %s "
                                "\xbb\xf1\xc8\xa1"
                                "IP"
                                "\xb1\xa8\xbe\xaf\xca\xe4\xc8\xeb\xd0\xc5\xcf\xa2\xca\xa7\xb0\xdc\xa3\xac\xa3\xba"
                                "%s",
                                strName.c_str(), LastErrorText().c_str());
                    break;
                }
                ++k;
                std::string strAlarmName = ConfiguredAlarmInName(struCfg);
                if (strAlarmName.empty())
                    strAlarmName = strName + "_" + GetIPAlarmInName(pIP.get(), entry);
                m_vecAlarmIns.push_back(NewAlarmIn(kLocalAlarmIns + e, strAlarmName, CAlarmIn::IP,
                                                   LinkedChannels(struCfg, m_iChannelStartNo.load())));
            }
        }
    }

    // Channel states. No transaction is held here: renumbering writes each
    // row on its own, and the enable notifications reach observers that
    // take their own locks and write their own rows.
    lock.unlock();
    {
        // The exclusive lock had to be released first, since std::shared_mutex is not recursive.
        // The shared lock keeps the list in place while raw channel pointers are used, and lookups
        // from other threads can go on.
        std::shared_lock<std::shared_mutex> shared(m_channelLock);
        const unsigned int uiAnalog = std::min(m_uiAnalogCount, uiAnalogNum);
        if (bIPOk) {
            const ORBNET_IPPARACFG_V40& struIP = *pIP;
            for (unsigned int i = 0; i < uiAnalog; ++i) {
                CChannel* pChannel = m_vecChannels[i].CurrentLink();
                if (bStartChanged)
                    pChannel->SetChannelNo(uiStartChan + i);
                if (i < std::size(struIP.byAnalogChanEnable) && struIP.byAnalogChanEnable[i] == 1)
                    pChannel->Enable();
            }
            // IP channels are numbered from the start the device reports: with dwStartDChan 33 the
            // third IP channel gets 35. SetChannelNo is called when the number differs, which
            // spares a write at a login without changes.
            const unsigned int uiIPStart = struIP.dwStartDChan;
            const unsigned int uiIPCount = std::min(
                {m_uiIPCount, uiIPNum, kMaxIPChannels, static_cast<unsigned int>(std::size(struIP.struStreamMode))});
            for (unsigned int i = 0; i < uiIPCount; ++i) {
                CChannel* pChannel = m_vecChannels[m_uiAnalogCount + i].CurrentLink();
                if (static_cast<unsigned int>(pChannel->GetChannelData().ChannelNo) != uiIPStart + i)
                    pChannel->SetChannelNo(uiIPStart + i);
                if (struIP.struStreamMode[i].byEnable == 1)
                    pChannel->Enable();
            }
        } else {
            // No enable flags are available on this path, so each analog channel in range is
            // enabled; IP channels keep their state.
            for (unsigned int i = 0; i < uiAnalog; ++i) {
                CChannel* pChannel = m_vecChannels[i].CurrentLink();
                if (static_cast<unsigned int>(pChannel->GetChannelData().ChannelNo) != uiStartChan + i)
                    pChannel->SetChannelNo(uiStartChan + i);
                pChannel->Enable();
            }
        }
    }
    lock.lock();

    // Zero channels.
    lock.unlock();
    {
        std::shared_lock<std::shared_mutex> shared(m_channelLock);
        ORBNET_ZEROCHANCFG struZero;
        // Starts behind both ranges: with 4 analog and 2 IP channels, the zero channels begin at
        // index 6. A failed query skips that channel and goes on with the next.
        for (size_t i = m_uiAnalogCount + m_uiIPCount; i < m_vecChannels.size(); ++i) {
            CChannel* pChannel = m_vecChannels[i].CurrentLink();
            if (!GetRecord(lUserID, ORBNET_GET_ZEROCHANCFG, pChannel->GetChannelData().ChannelNo, struZero)) {
                // GBK: "[qz][CDevice]OnlineChannels-零通道[%s]"
                CORVANE_LOG(1,
                            "[qz][CDevice]OnlineChannels-"
                            "\xc1\xe3\xcd\xa8\xb5\xc0"
                            "[%s]",
                            LastErrorText().c_str());
                continue;
            }
            if (struZero.byEnable == 1)
                pChannel->Enable();
        }
    }
    lock.lock();
}

// ---------------------------------------------------------------------------
// Lookups

CHandle<CChannel> CDevice::FindChannel(unsigned int uiLSH) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    for (const CRelinkableHandle<CChannel>& hChannel : m_vecChannels) {
        if (hChannel->GetLSH() == uiLSH)
            return hChannel;
    }
    return CHandle<CChannel>();
}

// The index follows the list order analog, IP, zero, so with 4 analog channels index 4 is the
// first IP channel if there is one. An index past the end gives an empty handle.
CHandle<CChannel> CDevice::GetChannel(unsigned long ulIndex) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    if (ulIndex < m_vecChannels.size())
        return m_vecChannels[ulIndex];
    return CHandle<CChannel>();
}

// Numbers need not be unique across the kinds. The first match in list order wins, so an analog
// channel 1 is found before a zero channel 1.
CHandle<CChannel> CDevice::GetChannelByChanNo(int iChannelNo) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    for (const CRelinkableHandle<CChannel>& hChannel : m_vecChannels) {
        if (hChannel->GetChannelData().ChannelNo == iChannelNo)
            return hChannel;
    }
    return CHandle<CChannel>();
}

unsigned int CDevice::FindChannelIndex(const CHandle<CChannel>& hChannel) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    for (size_t i = 0; i < m_vecChannels.size(); ++i) {
        if (m_vecChannels[i] == hChannel)
            return static_cast<unsigned int>(i);
    }
    return s_uNPOS;
}

// The result is a snapshot: a channel can be enabled or disabled right after it was tested, as
// IsEnabled reads an atomic flag that this lock does not guard.
void CDevice::GetEnableChannels(std::vector<CHandle<CChannel>>& vecChannels) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    vecChannels.clear();
    vecChannels.reserve(m_vecChannels.size());
    for (const CRelinkableHandle<CChannel>& hChannel : m_vecChannels) {
        if (hChannel->IsEnabled())
            vecChannels.push_back(hChannel);
    }
}

void CDevice::GetAllChannels(std::vector<CHandle<CChannel>>& vecChannels) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    vecChannels.assign(m_vecChannels.begin(), m_vecChannels.end());
}

void CDevice::GetAlarmIns(std::vector<CHandle<CAlarmIn>>& vecAlarmIns) const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    vecAlarmIns.assign(m_vecAlarmIns.begin(), m_vecAlarmIns.end());
}

void CDevice::GetAlarmOuts(std::vector<unsigned int>& vecAlarmOuts) const
{
    vecAlarmOuts.clear();
    vecAlarmOuts.reserve(16);
}

bool CDevice::HasInputChannels() const
{
    const tagDeviceData data = GetDeviceData();
    return data.InputChanNum + data.InputIpChanNum != 0;
}

unsigned int CDevice::GetAnalogCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    return m_uiAnalogCount;
}

unsigned int CDevice::GetIPCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_channelLock);
    return m_uiIPCount;
}

} // namespace Corvane
