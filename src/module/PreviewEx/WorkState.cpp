/*
 * Counts who is using which stream and group, with one entry for each pair of stream and module.
 * The stream entries live in a list, and two indexes file iterators to them under the stream's
 * group and device, so an entry must leave both indexes before it is erased from the list. Direct
 * group registrations are counted separately in a vector. One mutex covers all of it, and the
 * wrapper class at the end only fixes the module to Other.
 */
#include "module/PreviewEx/WorkState.h"

#include "module/InfoMgr/DeviceMgr/Channel.h"

#include <algorithm>
#include <mutex>
#include <sstream>

namespace Corvane {

const char* CWorkState::ModuleToString(int iModule)
{
    switch (iModule) {
    case Preview: return "Preview";
    case EventSearch: return "EventSearch";
    case Other: return "Other";
    default: return "Unknow";
    }
}

// The caller has just the iterator and not the key it was filed under, so the whole index is
// searched. Emptied keys are dropped because IsGroupWork and IsDeviceWork test only whether a key
// exists.
void CWorkState::Unfile(std::map<unsigned int, std::vector<Entry>>& index, Entry it)
{
    for (auto k = index.begin(); k != index.end();) {
        std::vector<Entry>& v = k->second;
        v.erase(std::remove(v.begin(), v.end(), it), v.end());
        if (v.empty())
            k = index.erase(k);
        else
            ++k;
    }
}

bool CWorkState::AddStreamWorkState(const CHandle<CStream>& hStream, Module eModule)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    try {
        if (hStream.IsEmpty())
            return false;
        const unsigned int uStream = hStream->GetLSH();
        // Two adds of stream 7 for Preview and one for Other give two entries, with counts 2 and
        // 1. A repeated add does not file the entry again.
        for (StreamWorkState& s : m_streams) {
            if (s.uStreamLSH == uStream && s.eModule == eModule) {
                ++s.iReferences;
                return true;
            }
        }
        // Both lookups can throw on a deleted object, so they come before the first change; a
        // failure then leaves the list and the indexes as they were.
        const unsigned int uGroup = hStream->GetStreamData().GroupLSH;
        const unsigned int uDevice = hStream->GetChannel()->GetHostDeviceData().LSH;
        StreamWorkState s;
        s.uStreamLSH = uStream;
        s.eModule = eModule;
        m_streams.push_back(s);
        // List iterators stay valid while other entries come and go, which is what allows the
        // indexes to store them.
        Entry it = std::prev(m_streams.end());
        m_byGroup[uGroup].push_back(it);
        m_byDevice[uDevice].push_back(it);
        return true;
    } catch (const CHandleException&) {
        return false;
    }
}

void CWorkState::DelStreamWorkState(unsigned int uStreamLSH, Module eModule)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (Entry it = m_streams.begin(); it != m_streams.end(); ++it) {
        if (it->uStreamLSH != uStreamLSH || it->eModule != eModule)
            continue;
        // With a count of 2, the first call leaves 1 and the entry stays; the second reaches 0 and
        // removes it. An unknown pair of stream and module is ignored.
        if (--it->iReferences <= 0) {
            Unfile(m_byGroup, it);
            Unfile(m_byDevice, it);
            m_streams.erase(it);
        }
        return;
    }
}

void CWorkState::AddGroupWorkState(unsigned int uGroupLSH, Module eModule)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (GroupWorkState& g : m_groups) {
        if (g.uGroupLSH == uGroupLSH && g.eModule == eModule) {
            ++g.iReferences;
            return;
        }
    }
    GroupWorkState g;
    g.uGroupLSH = uGroupLSH;
    g.eModule = eModule;
    m_groups.push_back(g);
}

void CWorkState::DelGroupWorkState(unsigned int uGroupLSH, Module eModule)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
        if (it->uGroupLSH != uGroupLSH || it->eModule != eModule)
            continue;
        if (it->iReferences <= 1)
            m_groups.erase(it);
        else
            --it->iReferences;
        // Leaving at once also matters for safety of the loop: after the erase, the iterator may
        // no longer be advanced.
        return;
    }
}

bool CWorkState::IsStreamWork(unsigned int uStreamLSH)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return std::any_of(m_streams.begin(), m_streams.end(),
                       [&](const StreamWorkState& s) { return s.uStreamLSH == uStreamLSH; });
}

bool CWorkState::IsGroupWork(unsigned int uGroupLSH)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // A group is in use through a stream filed under it or through its own registration, whatever
    // the module.
    return m_byGroup.count(uGroupLSH) != 0 ||
           std::any_of(m_groups.begin(), m_groups.end(),
                       [&](const GroupWorkState& g) { return g.uGroupLSH == uGroupLSH; });
}

bool CWorkState::IsDeviceWork(unsigned int uDeviceLSH)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // Only stream entries fill this index; registering a group alone does not make a device count
    // as in use.
    return m_byDevice.count(uDeviceLSH) != 0;
}

void CWorkState::ClearStreamGroupByGroup(unsigned int uGroupLSH)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(),
                                  [&](const GroupWorkState& g) { return g.uGroupLSH == uGroupLSH; }),
                   m_groups.end());
    auto k = m_byGroup.find(uGroupLSH);
    if (k == m_byGroup.end())
        return;
    // Copied because the vector is destroyed with its key. Erasing the key already clears the
    // group index, so only the device index is left to unfile. Reference counts are disregarded,
    // and a later DelStreamWorkState for such an entry finds nothing.
    const std::vector<Entry> entries = k->second;
    m_byGroup.erase(k);
    for (Entry it : entries) {
        Unfile(m_byDevice, it);
        m_streams.erase(it);
    }
}

std::string CWorkState::Log()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    std::ostringstream os;
    // Direct group registrations are not listed.
    for (const StreamWorkState& s : m_streams)
        os << "Stream LSH: " << s.uStreamLSH << ", " << ModuleToString(s.eModule) << ", reference: " << s.iReferences
           << "\n";
    return os.str();
}

bool COtherWorkState::AddStreamWorkState(const CHandle<CStream>& hStream)
{
    return CWorkState::Instance()->AddStreamWorkState(hStream, CWorkState::Other);
}

void COtherWorkState::DelStreamWorkState(unsigned int uStreamLSH)
{
    // Counts are kept per module, so this undoes only registrations made under Other and leaves a
    // preview of the same stream in use.
    CWorkState::Instance()->DelStreamWorkState(uStreamLSH, CWorkState::Other);
}

void COtherWorkState::AddGroupWorkState(unsigned int uGroupLSH)
{
    CWorkState::Instance()->AddGroupWorkState(uGroupLSH, CWorkState::Other);
}

void COtherWorkState::DelGroupWorkState(unsigned int uGroupLSH)
{
    CWorkState::Instance()->DelGroupWorkState(uGroupLSH, CWorkState::Other);
}

} // namespace Corvane
