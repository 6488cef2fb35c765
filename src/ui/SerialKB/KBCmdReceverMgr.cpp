/*
 * Records the selected play window; repeating the current index, initially -1, changes nothing.
 */
#include "ui/SerialKB/KBCmdReceverMgr.h"

void CKBCmdReceverMgr::SetCurPreviewWndIndex(int nIndex)
{
    if (nIndex == m_nCurIndex)
        return;
    m_nReceiverKind = 0;
    m_nCurIndex = nIndex;
}

int CKBCmdReceverMgr::GetCurPreviewWndIndex() const
{
    return m_nReceiverKind == 0 ? m_nCurIndex : -1;
}
