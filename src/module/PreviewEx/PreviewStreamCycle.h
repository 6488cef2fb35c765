// Group cycle: a list of camera streams shown page by page in a fixed set
// of windows, one preview per window; every dwell period the next page
// replaces the current one, and the operator may step back or forward.
// Page changes run on the cycle's thread.
#pragma once

#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/PreviewEx/PreviewStream.h"
#include "module/Public/BaseThread.h"
#include "module/Public/Error.h"
#include "module/Public/Handle.h"
#include "platform/kivo/Kivo.h"

#include <cstdint>
#include <vector>

namespace Corvane {

class CPreviewStreamCycle : public CBaseThread, public CBaseErrorCode
{
public:
    static const int kMinDwell = 20;   // seconds

    CPreviewStreamCycle() = default;
    ~CPreviewStreamCycle() override;

    // Refused while running; refused (and invalid) for no windows, previews
    // not matching the windows, no streams or a dwell below 20 s.
    bool SetParams(const std::vector<void*>& vecWnds, const std::vector<CPreviewStream*>& vecPreviews,
                   const std::vector<CHandle<CStream>>& vecStreams, int iDwell);
    bool StartCycle();
    void StopCycle();
    bool PrevCycle();
    bool NextCycle();
    std::vector<CHandle<CStream>> GetAllStreams();
    bool IsStreamInCycle(const CHandle<CStream>& hStream);
    // Shows the stream in that cycle window until the next page change.
    bool TemporaryPreview(const CHandle<CStream>& hStream, void* hWnd);
    bool InsertStream(const CHandle<CStream>& hStream, unsigned int uIndex);
    bool RemoveStream(const CHandle<CStream>& hStream);

protected:
    bool InitInstance() override;
    void ExitInstance() override;
    bool Run() override;

private:
    // m_listMutex held.
    void Cycle(int iSteps);
    void StopAll();

    std::vector<void*> m_vecWnds;
    std::vector<CPreviewStream*> m_vecPreviews;
    std::vector<CHandle<CStream>> m_vecStreams;
    int m_iDwell = kMinDwell;
    bool m_bValid = false;
    int64_t m_iPosition = 0;
    int64_t m_iLastStep = -1;
    int m_iPendingSteps = 0;
    Kivo_Mutex m_listMutex;
    Kivo_Mutex m_stepMutex;
};

} // namespace Corvane
