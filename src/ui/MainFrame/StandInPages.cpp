/*
 * Stands in for pages with a centred name label and keeps one live view for each of the types 2,
 * 16, 17 and 18. Views are built on first request, and being open is tracked apart from them, so
 * closing a type does not delete its view.
 */
#include "ui/MainFrame/StandInPages.h"

#include <QLabel>
#include <QVBoxLayout>

CStandInPage::CStandInPage(int nType, QWidget* pParent) : CBaseFrame(pParent), m_nType(nType)
{
    auto* pLayout = new QVBoxLayout(this);
    auto* pLabel = new QLabel(CViewStoregeManager::Instance()->GetTabNameByType(nType), this);
    pLabel->setObjectName(QStringLiteral("pPageNameLabel"));
    pLabel->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(pLabel);
}

int CMainViewContainer::IndexOf(int nType)
{
    switch (nType) {
    case 2: return 0;
    case 16: return 1;
    case 17: return 2;
    case 18: return 3;
    default: return -1;
    }
}

CBaseFrame* CMainViewContainer::GetMainView(int nType)
{
    const int nIndex = IndexOf(nType);
    if (nIndex < 0)
        return nullptr;
    // The QPointer turns null when a view is deleted elsewhere, so the next request builds a new
    // one.
    if (!m_views[nIndex])
        m_views[nIndex] = new CMainViewMulit(nType);
    return m_views[nIndex];
}

void CMainViewContainer::OpenMainView(int nType)
{
    if (IndexOf(nType) >= 0)
        m_setOpen.insert(nType);
}

void CMainViewContainer::CloseMainView(int nType)
{
    m_setOpen.remove(nType);
}

bool CMainViewContainer::CanOpenMainView(int nType, bool& bFlag) const
{
    // An open view passes even during a cycle; bFlag is written only on refusal, so callers must
    // initialise it.
    if (m_setOpen.contains(nType))
        return true;
    if (m_bCycleRunning) {
        bFlag = true;
        return false;
    }
    return true;
}
