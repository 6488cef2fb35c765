/*
 * Keeps an in-memory picture of the live view (streams with windows, cycling groups, layout text)
 * and moves it to and from the database. Adding or deleting a preview also updates the registry in
 * CWorkState, which holds the in-use marks that CWorkStateMgr queries. InitWorkStateMgr fills the
 * picture through LoadFromDB, and UninitWorkStateMgr writes it back through Save. m_mutex guards
 * the picture for short copies and edits, while m_writeMutex, taken before it, keeps Save and
 * DelPreviewWorkState from mixing their rows.
 */
#include "module/PreviewEx/WorkStateMgr.h"

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"
#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DeviceMgr/Channel.h"
#include "module/InfoMgr/DeviceMgr/Group.h"
#include "module/InfoMgr/DeviceMgr/GroupMgr.h"
#include "module/Log/LogService.h"
#include "module/PreviewEx/PrevWorkStateProcess.h"
#include "module/PreviewEx/RealStream.h"
#include "module/PreviewEx/WorkState.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <sstream>

namespace Corvane {

// ---- CPreviewWorkState -------------------------------------------------------

bool CPreviewWorkState::AddStreamPreview(const CHandle<CStream>& hStream, int iWindow)
{
    if (!CWorkState::Instance()->AddStreamWorkState(hStream, CWorkState::Preview))
        return false;
    StreamWorkState s;
    try {
        s.uStreamLSH = hStream->GetLSH();
    } catch (const CHandleException&) {
        return false;
    }
    // The window number carries the view as well: 2003 is window 3 of view 2.
    s.iWindow = iWindow;
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // There is no search for an existing entry, so a stream shown in two windows has two entries
    // here, told apart by iWindow.
    m_streams.push_back(s);
    return true;
}

// Removes the first entry with this LSH, not all of them. With entries for windows 1000 and 1001
// added in that order, one call drops 1000 and leaves 1001. A stream that is not in the list
// leaves the registry untouched.
void CPreviewWorkState::DelStreamPreview(unsigned int uStreamLSH)
{
    bool bRemoved = false;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        auto it = std::find_if(m_streams.begin(), m_streams.end(),
                               [&](const StreamWorkState& s) { return s.uStreamLSH == uStreamLSH; });
        if (it != m_streams.end()) {
            m_streams.erase(it);
            bRemoved = true;
        }
    }
    // bRemoved carries the result out of the locked block, so CWorkState is called without m_mutex
    // held.
    if (bRemoved)
        CWorkState::Instance()->DelStreamWorkState(uStreamLSH, CWorkState::Preview);
}

void CPreviewWorkState::AddGroupCycling(unsigned int uGroupLSH, const std::vector<int>& vecValues)
{
    if (vecValues.empty())
        return;
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // A group added twice has two entries. DelGroupCycling erases one per call, so IsGroupCycling
    // stays true until both are gone.
    m_groups.push_back(GroupWorkState{uGroupLSH, vecValues});
}

void CPreviewWorkState::DelGroupCycling(unsigned int uGroupLSH)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    auto it = std::find_if(m_groups.begin(), m_groups.end(),
                           [&](const GroupWorkState& g) { return g.uGroupLSH == uGroupLSH; });
    if (it != m_groups.end())
        m_groups.erase(it);
}

bool CPreviewWorkState::IsGroupCycling(unsigned int uGroupLSH)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return std::any_of(m_groups.begin(), m_groups.end(),
                       [&](const GroupWorkState& g) { return g.uGroupLSH == uGroupLSH; });
}

// Finds devices that are busy only through a cycle: it copies the cycling group numbers, then
// looks through the streams of each group for one whose channel is hosted by the device. The first
// match ends the search.
bool CPreviewWorkState::IsDeviceWorkingWithGroup(unsigned int uDeviceLSH)
{
    std::vector<unsigned int> groups;
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        for (const GroupWorkState& g : m_groups)
            groups.push_back(g.uGroupLSH);
    }
    // The group model is asked outside our lock.
    for (unsigned int uGroup : groups) {
        try {
            CHandle<CGroup> hGroup = CSingleton<CGroupMgr>::Instance()->FindGroup(uGroup);
            // The group may have gone since its number was copied; an empty handle moves on to the
            // next group.
            if (hGroup.IsEmpty())
                continue;
            std::vector<CHandle<CStream>> streams;
            hGroup->GetAllStreams(streams);
            for (const CHandle<CStream>& h : streams) {
                // This inner try limits a lost camera to its own stream. Without it the outer
                // catch would skip the remaining streams of the group, and a match among them
                // would be missed.
                try {
                    if (h->GetChannel()->GetHostDeviceData().LSH == uDeviceLSH)
                        return true;
                }
                catch (const CHandleException& e)
                {
                    CORVANE_LOG(LOG_LEVEL_DBG,
                                "[qz][CPreviewWorkState::IsDeviceWorkingWithGroup]Camera went during the check: %s",
                                e.what());
                }
            }
        }
        catch (const CHandleException& e)
        {
            CORVANE_LOG(LOG_LEVEL_DBG,
                        "[qz][CPreviewWorkState::IsDeviceWorkingWithGroup]Group went during the check: %s", e.what());
        }
    }
    return false;
}

void CPreviewWorkState::SetParam(const std::string& strParam)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_strParam != strParam)
        m_strParam = strParam;
}

void CPreviewWorkState::DelPreviewWorkState()
{
    // The stream numbers are kept aside because the list is emptied before the registry is told.
    std::vector<unsigned int> streams;
    {
        // Taken before m_mutex, in the same order as in Save; the reverse order in one of them
        // could deadlock both. It stays held over the row deletes, so a Save runs wholly before or
        // wholly after this clear.
        std::lock_guard<Kivo_Mutex> write(m_writeMutex);
        {
            std::lock_guard<Kivo_Mutex> lock(m_mutex);
            for (const StreamWorkState& s : m_streams)
                streams.push_back(s.uStreamLSH);
            m_streams.clear();
            m_groups.clear();
        }
        CPrevWorkStateProcess::DeleteStreamState();
        CPrevWorkStateProcess::DeleteGroupState();
    }
    // Runs with both mutexes released. There is one call per former entry, so a stream that was
    // added twice is also released twice.
    for (unsigned int uStream : streams)
        CWorkState::Instance()->DelStreamWorkState(uStream, CWorkState::Preview);
}

// Acts only on a group that has a cycle entry; for any other group it returns before looking at
// the previews. CWorkState is not called from here: ClearSpecifiedGroup does that afterwards.
void CPreviewWorkState::ClearStreamsByGroup(unsigned int uGroupLSH)
{
    {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        auto it = std::find_if(m_groups.begin(), m_groups.end(),
                               [&](const GroupWorkState& g) { return g.uGroupLSH == uGroupLSH; });
        if (it == m_groups.end())
            return;
        m_groups.erase(it);
    }
    std::vector<CHandle<CStream>> streams;
    try {
        CHandle<CGroup> hGroup = CSingleton<CGroupMgr>::Instance()->FindGroup(uGroupLSH);
        if (hGroup.IsEmpty())
            return;
        // If the group has gone or throws, the method ends with the cycle already erased and the
        // previews as they were.
        hGroup->GetAllStreams(streams);
    } catch (const CHandleException&) {
        return;
    }
    for (const CHandle<CStream>& h : streams) {
        unsigned int uStream = 0;
        try {
            uStream = h->GetLSH();
        } catch (const CHandleException&) {
            continue;
        }
        // Locked anew for each stream, after GetLSH, so that no call on a handle is made under
        // m_mutex.
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        auto it = std::find_if(m_streams.begin(), m_streams.end(),
                               [&](const StreamWorkState& s) { return s.uStreamLSH == uStream; });
        if (it != m_streams.end())
            m_streams.erase(it);
    }
}

bool CPreviewWorkState::Save()
{
    // The rows follow one copy, taken before the transaction: the database
    // mutex is innermost. The write mutex keeps a clear's rows from being
    // overwritten by an older copy.
    std::lock_guard<Kivo_Mutex> write(m_writeMutex);
    std::string strParam;
    std::vector<unsigned int> vecStreams;
    std::vector<int> vecWindows;
    std::vector<unsigned int> vecGroups;
    std::vector<std::vector<int>> vecValues;
    {
        // One lock covers the text and both lists, so the saved rows describe a single moment. The
        // paired vectors match by index: vecWindows[i] belongs to vecStreams[i], and vecValues[i]
        // to vecGroups[i].
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        strParam = m_strParam;
        for (const StreamWorkState& s : m_streams) {
            vecStreams.push_back(s.uStreamLSH);
            vecWindows.push_back(s.iWindow);
        }
        for (const GroupWorkState& g : m_groups) {
            vecGroups.push_back(g.uGroupLSH);
            vecValues.push_back(g.vecValues);
        }
    }
    // The guard rolls back on every failure, a thrown one included, so the
    // shared connection is never left inside the transaction.
    CTransactionGuard trans;
    // The && chain stops at the first failure, and with no active transaction none of the
    // statements run. The deletes must come before the inserts, or the next LoadFromDB would read
    // old rows along with the new ones.
    bool bOk = trans.IsActive();
    bOk = bOk && CPrevWorkStateProcess::DeleteStreamState();
    bOk = bOk && CPrevWorkStateProcess::DeleteGroupState();
    bOk = bOk && CPrevWorkStateProcess::UpdatePrevState(strParam);
    bOk = bOk && CPrevWorkStateProcess::InsertStreamState(vecStreams, vecWindows);
    bOk = bOk && CPrevWorkStateProcess::InsertGroupState(vecGroups, vecValues);
    if (!bOk) {
        trans.Rollback();
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CPreviewWorkState::Save]The live-view state was not saved.");
        return false;
    }
    if (!trans.Commit()) {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CPreviewWorkState::Save]Commit of the live-view state failed.");
        return false;
    }
    return true;
}

// Appends to the lists without emptying them, so it belongs at start, before previews are added; a
// second call would double the entries. The database is read without m_mutex held.
void CPreviewWorkState::LoadFromDB()
{
    std::string strParam;
    if (CPrevWorkStateProcess::SelectPrevState(strParam)) {
        std::lock_guard<Kivo_Mutex> lock(m_mutex);
        m_strParam = strParam;
    } else {
        // Save only updates the text and never inserts it, so the row is created here when the
        // read does not find one.
        CPrevWorkStateProcess::InsertPrevState("");
    }
    std::vector<unsigned int> vecStreams;
    std::vector<int> vecWindows;
    CPrevWorkStateProcess::SelectStreamState(vecStreams, vecWindows);
    std::vector<unsigned int> vecGroups;
    std::vector<std::vector<int>> vecValues;
    CPrevWorkStateProcess::SelectGroupState(vecGroups, vecValues);
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Stops at the shorter of the two vectors: three streams with two windows give two entries.
    for (size_t i = 0; i < vecStreams.size() && i < vecWindows.size(); ++i)
        m_streams.push_back(StreamWorkState{vecStreams[i], vecWindows[i]});
    for (size_t i = 0; i < vecGroups.size() && i < vecValues.size(); ++i)
        m_groups.push_back(GroupWorkState{vecGroups[i], vecValues[i]});
}

// Returns a copy made under the lock, which the caller can walk while other threads change the
// list. GetStreams and GetGroups lock separately, so two calls may show different moments.
std::vector<CPreviewWorkState::StreamWorkState> CPreviewWorkState::GetStreams()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_streams;
}

std::vector<CPreviewWorkState::GroupWorkState> CPreviewWorkState::GetGroups()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_groups;
}

std::string CPreviewWorkState::GetParam()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_strParam;
}

// ---- CWorkStateMgr -----------------------------------------------------------

bool CWorkStateMgr::IsStreamWork(unsigned int uStreamLSH)
{
    return CWorkState::Instance()->IsStreamWork(uStreamLSH);
}

bool CWorkStateMgr::IsDeviceWork(unsigned int uDeviceLSH)
{
    // The registry is asked first; the slower walk through the cycling groups happens only when it
    // answers no.
    return CWorkState::Instance()->IsDeviceWork(uDeviceLSH) || m_preview.IsDeviceWorkingWithGroup(uDeviceLSH);
}

bool CWorkStateMgr::IsGroupWork(unsigned int uGroupLSH)
{
    return CWorkState::Instance()->IsGroupWork(uGroupLSH);
}

bool CWorkStateMgr::IsSMSWork(unsigned int uSMSLSH)
{
    // The value 4294967295 (-1 as unsigned) is answered here, without asking CRealStreamMgr.
    if (uSMSLSH == static_cast<unsigned int>(-1))
        return false;
    return CRealStreamMgr::Instance()->IsSMSWork(uSMSLSH);
}

void CWorkStateMgr::ClearSpecifiedGroup(unsigned int uGroupLSH)
{
    m_preview.ClearStreamsByGroup(uGroupLSH);
    CWorkState::Instance()->ClearStreamGroupByGroup(uGroupLSH);
}

void CWorkStateMgr::InitWorkStateMgr()
{
    m_preview.LoadFromDB();
}

void CWorkStateMgr::UninitWorkStateMgr()
{
    m_preview.Save();
}

std::string CWorkStateMgr::Log()
{
    std::ostringstream os;
    os << "Group cycling: \n";
    // The loop runs over a copy, so m_mutex is not held while the text is built.
    for (const CPreviewWorkState::GroupWorkState& g : m_preview.GetGroups()) {
        std::string strValues;
        ArrayToString(strValues, g.vecValues, ',');
        os << "Group LSH: " << g.uGroupLSH << "\n"
           << "Cycline time and windows: " << strValues << "\n";
    }
    os << "Stream work state: \n" << CWorkState::Instance()->Log();
    return os.str();
}

} // namespace Corvane
