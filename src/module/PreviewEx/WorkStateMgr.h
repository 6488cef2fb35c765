// Live-view work state: what the live view showed when the client closed
// (layout text, previews with their windows, group cycles), saved in the
// main database at shut-down and read back at start, and the in-use queries
// of the whole client.
#pragma once

#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/Public/Handle.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

#include <string>
#include <vector>

namespace Corvane {

class CPreviewWorkState
{
public:
    struct StreamWorkState {
        unsigned int uStreamLSH = 0;
        int iWindow = 0;           // 1000 x view + window index
    };
    struct GroupWorkState {
        unsigned int uGroupLSH = 0;
        std::vector<int> vecValues;   // cycle time, then the windows
    };

    // Registers the stream under Preview first; false (nothing changed) when
    // that is refused.
    bool AddStreamPreview(const CHandle<CStream>& hStream, int iWindow);
    void DelStreamPreview(unsigned int uStreamLSH);
    // An empty list of values is ignored.
    void AddGroupCycling(unsigned int uGroupLSH, const std::vector<int>& vecValues);
    void DelGroupCycling(unsigned int uGroupLSH);
    bool IsGroupCycling(unsigned int uGroupLSH);
    bool IsDeviceWorkingWithGroup(unsigned int uDeviceLSH);
    void SetParam(const std::string& strParam);
    // Clears both lists and their rows; the text and its row stay.
    void DelPreviewWorkState();
    // Drops the cycle of a deleted group and the previews of its streams.
    void ClearStreamsByGroup(unsigned int uGroupLSH);
    // One transaction; false (rolled back, nothing of it kept) on any failure.
    bool Save();
    void LoadFromDB();

    std::vector<StreamWorkState> GetStreams();
    std::vector<GroupWorkState> GetGroups();
    std::string GetParam();

private:
    Kivo_Mutex m_writeMutex; // orders the writers of the rows; outer to m_mutex
    Kivo_Mutex m_mutex;      // guards the copy below only
    std::vector<StreamWorkState> m_streams;
    std::vector<GroupWorkState> m_groups;
    std::string m_strParam;
};

class CWorkStateMgr : public CSingleton<CWorkStateMgr>
{
public:
    bool IsStreamWork(unsigned int uStreamLSH);
    bool IsDeviceWork(unsigned int uDeviceLSH);
    bool IsGroupWork(unsigned int uGroupLSH);
    bool IsSMSWork(unsigned int uSMSLSH);
    void ClearSpecifiedGroup(unsigned int uGroupLSH);

    void InitWorkStateMgr();
    void UninitWorkStateMgr();
    std::string Log();

    CPreviewWorkState& PreviewState() { return m_preview; }

private:
    CPreviewWorkState m_preview;
};

} // namespace Corvane
