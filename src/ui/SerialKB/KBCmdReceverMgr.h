// Which play window receives the control keyboard's commands, and whether
// the client is locked (commands are then ignored). Created on first use and
// kept until exit. GUI thread only.
#pragma once

#include "module/Public/Singleton.h"

class CKBCmdReceverMgr : public Corvane::CSingleton<CKBCmdReceverMgr>
{
    friend class Corvane::CSingleton<CKBCmdReceverMgr>;

public:
    // A different index makes a live-view play window the receiver.
    void SetCurPreviewWndIndex(int nIndex);
    // The selected play window, or -1 while none receives.
    int GetCurPreviewWndIndex() const;

    // Set by the lock dialog while it is open.
    void SetLocked(bool bLocked) { m_bLocked = bLocked; }
    bool IsLocked() const { return m_bLocked; }

private:
    CKBCmdReceverMgr() = default;
    ~CKBCmdReceverMgr() = default;

    int m_nReceiverKind = -1; // -1 none yet, 0 a live-view play window
    int m_nCurIndex = -1;
    bool m_bLocked = false;
};
