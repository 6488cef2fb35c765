// Preview of a camera placed in a group: directly from its device or through
// its stream media server. It follows its camera: when the channel goes
// offline the preview leaves the connection (keeping its last picture), when
// it comes back the preview joins anew with the device's new login, and when
// it is removed the preview disables.
#pragma once

#include "module/InfoMgr/DeviceMgr/Stream.h"
#include "module/PreviewEx/Preview.h"
#include "module/Public/Handle.h"

namespace Corvane {

class CPreviewStream : public CBasePreview
{
public:
    CPreviewStream() = default;
    ~CPreviewStream() override;

    // A handle that is not a copy of the one held: disable, observe the new
    // stream (an empty or deleted one is kept as empty), enable.
    void SetParem(const CHandle<CStream>& hStream);
    int GetUserID() override;
    int GetChannelNo() override;
    // The stream bound by SetParem (empty before).
    CHandle<CStream> GetHStream() const { return m_hStream; }

protected:
    bool BeforPreview() override;
    bool GetRealStreamParam(RealStreamParam& param) override;
    bool GetSnapshotParam(PreviewSnapshotParam& param) override;
    bool GetRecordParam(PreviewRecordParam& param) override;
    void UpdateOther() override;

private:
    CHandle<CStream> m_hStream;
    bool m_bObserving = false;
};

} // namespace Corvane
