/*
 * Receives posted keyboard events and turns them into calls on the main view container for the
 * selected play window. One action toggles between moving the window selection and PTZ control.
 * The mode and the last PTZ command persist between events, so that a stop can refer to the
 * movement before it. The work happens in customEvent; run is empty.
 */
#include "ui/SerialKB/KBMsgProcThread.h"

#include <QMutexLocker>

#include "ui/MainFrame/CustomEvent.h"
#include "ui/MainFrame/StandInPages.h"
#include "ui/SerialKB/KBCmdReceverMgr.h"
#include "ui/SerialKB/SerialKB.h"

namespace
{

enum EKeyboardAction
{
    kActionUp = 3021,
    kActionDown = 3022,
    kActionLeft = 3023,
    kActionRight = 3024,
    kActionStop = 3041,
    kActionToggleMode = 3044,
    kActionPreset = 5000
};

constexpr int kPtzGotoPreset = 39;

} // namespace

CKBMsgProcThread::CKBMsgProcThread(QObject* pParent) : QThread(pParent) {}

CKBMsgProcThread::~CKBMsgProcThread()
{
    stop();
    wait();
}

void CKBMsgProcThread::StartNow()
{
    QMutexLocker lock(&m_mutex);
    m_waitCondition.wakeOne();
}

void CKBMsgProcThread::stop()
{
    QMutexLocker lock(&m_mutex);
    m_bStop = true;
    m_waitCondition.wakeOne();
}

void CKBMsgProcThread::run() {}

// Mostly subtracts the group offset: 3021 gives 21 and 4021 gives the same 21, while 3029 and 3052
// both give 29.
int CKBMsgProcThread::MapActionToPtzCommand(int nAction)
{
    if (nAction == 3002 || nAction == 3003)
        return nAction - 3000;
    if ((nAction >= 3011 && nAction <= 3016) || (nAction >= 3021 && nAction <= 3024))
        return nAction - 3000;
    if (nAction == 3029 || nAction == 3052)
        return 29;
    if (nAction >= 4021 && nAction <= 4024)
        return nAction - 4000;
    if (nAction == kActionPreset)
        return kPtzGotoPreset;
    return -1;
}

void CKBMsgProcThread::customEvent(QEvent* pEvent)
{
    if (pEvent->type() != static_cast<QEvent::Type>(qCorvane::kEventKeyboardMessage))
        return;
    // Lock and selection are checked before the mode toggle, so 3044 has no effect either while
    // locked or without a receiving window.
    CKBCmdReceverMgr* pReceiver = CKBCmdReceverMgr::Instance();
    if (pReceiver->IsLocked())
        return;
    const int nIndex = pReceiver->GetCurPreviewWndIndex();
    if (nIndex < 0)
        return;

    // The type check above is what permits this cast; g_MsgCallBack_VELMORA fills slots 33 and 34.
    const auto* pKeyEvent = static_cast<qCorvane::CCustomEvent*>(pEvent);
    const int nAction = static_cast<int>(pKeyEvent->GetData(33).toUInt());
    const int nNumber = static_cast<int>(pKeyEvent->GetData(34).toUInt());
    const int nCommand = MapActionToPtzCommand(nAction);

    if (nAction == kActionToggleMode)
    {
        m_bWindowSwitchMode = !m_bWindowSwitchMode;
        CSerialKB::Instance()->ShowKBMsg(m_bWindowSwitchMode ? tr("The keyboard is currently switch window mode.")
                                                             : tr("The keyboard is currently PTZ control mode."));
    }

    CMainViewContainer* pContainer = CMainViewContainer::Instance();
    if (m_bWindowSwitchMode)
    {
        // Up to right become directions 0 to 3, for example 3023 gives 2.
        if (nAction >= kActionUp && nAction <= kActionRight)
            pContainer->MoveSelectPlayWndToNext(nIndex, nAction - kActionUp);
        return;
    }

    if (nAction == kActionStop)
    {
        // A stop names no movement of its own, so the remembered command is repeated with 1 where
        // a start passes 0.
        pContainer->SetPtzControl(nIndex, m_nLastPtzCmd, 1, nNumber);
    }
    else if (nAction == kActionPreset)
    {
        pContainer->SetPtzControl(nIndex, kPtzGotoPreset, nNumber, nNumber);
    }
    else
    {
        m_nCurPtzCmd = nCommand;
        m_nLastPtzCmd = nCommand;
        pContainer->SetPtzControl(nIndex, nCommand, 0, nNumber);
    }
}
