#include "ui/MainFrame/WindowTitle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QStyle>

#include "ui/MainFrame/CustomEvent.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Public/Common/ScreenAdapter.h"
#include "ui/Public/Common/UiUtility.h"
#include "ui/Public/Controls/Buttons.h"

CWindowTitle::CWindowTitle(QWidget* pTarget, bool bWithMenus)
    : CTitleWidget(pTarget), m_pTarget(pTarget), m_bWithMenus(bWithMenus)
{
    setFixedHeight(30);
    SetBackgroundPixmap(QPixmap(QStringLiteral(":/images/title/title_bg.png")));
    SetTitle(qCorvane::GetWindowTitle());
    SetTitlePixmap(QPixmap(QStringLiteral(":/images/title/Eye.png")));
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(38, 1, 4, 1);
    pLayout->setSpacing(1);

    auto* pGroup = new QActionGroup(this);
    const char* const kTexts[] = {"1024*768", "1280*1024", "Maximum Screen"};
    for (int i = 0; i < 3; ++i) {
        m_pSizeActions[i] = new QAction(tr(kTexts[i]), pGroup);
        m_pSizeActions[i]->setCheckable(true);
        m_pSizeActions[i]->setData(kSize1024 + i);
    }
    connect(m_pSizeActions[0], &QAction::triggered, this, &CWindowTitle::ChangSizeTo1024);
    connect(m_pSizeActions[1], &QAction::triggered, this, &CWindowTitle::ChangSizeTo1280);
    connect(m_pSizeActions[2], &QAction::triggered, this, &CWindowTitle::ChangSizeToFull);

    pLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* pLockBtn = new CPushButton(this);
    pLockBtn->setObjectName(QStringLiteral("m_pLockBtn"));
    pLockBtn->setFixedSize(20, 20);
    m_pMinimizeBtn = new CPushButton(this);
    m_pMinimizeBtn->setObjectName(QStringLiteral("m_pMinimizeBtn"));
    m_pMinimizeBtn->setFixedSize(20, 20);
    m_pFullSizeBtn = new CPushButton(this);
    m_pFullSizeBtn->setFixedSize(18, 20);
    auto* pCloseBtn = new CPushButton(this);
    pCloseBtn->setObjectName(QStringLiteral("m_pCloseBtn"));
    pCloseBtn->setFixedSize(20, 20);
    for (CPushButton* pBtn : {m_pMinimizeBtn, m_pFullSizeBtn, pCloseBtn})
        pBtn->setFocusPolicy(Qt::ClickFocus);
    for (CPushButton* pBtn : {pLockBtn, m_pMinimizeBtn, m_pFullSizeBtn, pCloseBtn})
        pLayout->addWidget(pBtn);

    connect(pCloseBtn, &QPushButton::clicked, this, &CWindowTitle::OnCloseWindow);
    connect(m_pMinimizeBtn, &QPushButton::clicked, this, &CWindowTitle::showSmall);
    if (m_bWithMenus) {
        connect(m_pFullSizeBtn, &QPushButton::clicked, this, &CWindowTitle::ChaneMaxSizeOrRestore);
    } else {
        m_pSizeMenu = new QMenu(this);
        for (QAction* pAction : m_pSizeActions)
            m_pSizeMenu->addAction(pAction);
        m_pFullSizeBtn->setMenu(m_pSizeMenu);
    }
    m_pFullSizeBtn->setObjectName(QStringLiteral("m_pFullSizeBtn"));
    RefreshSizeButton();
}

void CWindowTitle::SetSmallBtnVisible(bool bVisible)
{
    m_pMinimizeBtn->setVisible(bVisible);
}

void CWindowTitle::RefreshSizeButton()
{
    if (!m_pTarget)
        return;
    m_pFullSizeBtn->setObjectName(QStringLiteral("m_pFullSizeBtn"));
    style()->unpolish(m_pFullSizeBtn);
    style()->polish(m_pFullSizeBtn);
    m_pFullSizeBtn->update();
}

bool CWindowTitle::ScreenTooSmall() const
{
    qCorvane::CScreenAdapter& screens = qCorvane::Screens();
    const QRect rcScreen = screens.Geometry(screens.ScreenOf(m_pTarget));
    return rcScreen.width() < 1024 || rcScreen.height() < 768;
}

void CWindowTitle::ApplyFixedSize(int nId)
{
    if (!m_pTarget)
        return;
    ShowNormal(m_pTarget);
    if (nId == kSize1280)
        m_pTarget->resize(1280, 1024);
    else
        m_pTarget->resize(1024, 768);
    CheckSizeAction(nId == kSize1280 ? 1 : 0);
    RefreshSizeButton();
    m_nCurrentNormalSize = nId;
}

void CWindowTitle::ChangSizeTo1024()
{
    ApplyFixedSize(kSize1024);
}

void CWindowTitle::ChangSizeTo1280()
{
    ApplyFixedSize(kSize1280);
}

void CWindowTitle::ChangSizeToFull()
{
    if (!m_pTarget || ScreenTooSmall()) {
        // Triggering a checkable action checks it before this runs.
        if (m_nCheckedAction >= 0)
            m_pSizeActions[m_nCheckedAction]->setChecked(true);
        else
            m_pSizeActions[2]->setChecked(false);
        return;
    }
    CheckSizeAction(2);
    ShowMaximized(m_pTarget);
    RefreshSizeButton();
}

void CWindowTitle::ChaneMaxSizeOrRestore()
{
    if (!m_pTarget || ScreenTooSmall())
        return;
    if (!IsMaximized(m_pTarget)) {
        ChangSizeToFull();
        return;
    }
    if (m_nCurrentNormalSize == kSize1024 || m_nCurrentNormalSize == kSize1280)
        ApplyFixedSize(m_nCurrentNormalSize);
}

void CWindowTitle::OnShowSize(int nWidth, int nHeight)
{
    if (nWidth == 1024 && nHeight == 768) {
        ChangSizeTo1024();
    } else if (nWidth == 1280 && nHeight == 1024) {
        ChangSizeTo1280();
    } else if (nWidth == -1 && nHeight == -1) {
        ChangSizeToFull();
    } else if (m_pTarget) {
        m_pTarget->resize(nWidth, nHeight);
        RefreshSizeButton();
        CheckSizeAction(2);
    }
}

void CWindowTitle::CheckSizeAction(int nIndex)
{
    m_pSizeActions[nIndex]->setChecked(true);
    m_nCheckedAction = nIndex;
}

void CWindowTitle::showSmall()
{
    if (!m_pTarget)
        return;
    qCorvane::CCustomEvent event(qCorvane::kEventAboutToMinimise);
    QApplication::sendEvent(m_pTarget, &event);
    m_pTarget->showMinimized();
}

void CWindowTitle::OnCloseWindow()
{
    if (m_pTarget)
        m_pTarget->close();
}

void CWindowTitle::OnOpenSystemOption(int)
{
    // The local options dialog arrives with its own page set.
}

void CWindowTitle::mousePressEvent(QMouseEvent* pEvent)
{
    if (!m_pTarget || m_pTarget->isFullScreen())
        return;
    m_nDragging = 1;
    m_pressPos = parentWidget() ? mapTo(parentWidget(), pEvent->pos()) : pEvent->pos();
}

void CWindowTitle::mouseMoveEvent(QMouseEvent*)
{
    if (!m_nDragging || !m_pTarget)
        return;
    const QPoint point = qCorvane::GetAvailablePoint(QCursor::pos());
    m_pTarget->move(point - m_pressPos);
}

void CWindowTitle::mouseReleaseEvent(QMouseEvent*)
{
    m_nDragging = 0;
}

void CWindowTitle::mouseDoubleClickEvent(QMouseEvent*)
{
    showSmall();
}
