/*
 * Converts the keyboard driver's callback into a Qt event, which lets a call from any thread reach
 * the message processor on the thread it lives in. Numbers and text travel in slots 33 to 37 of
 * the event, and notices go out over the parent window.
 */
#include "ui/SerialKB/SerialKB.h"

#include <QCoreApplication>
#include <QDebug>

#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/MainFrame/CustomEvent.h"
#include "ui/Public/Common/TextCodec.h"

namespace
{
constexpr unsigned int kKeyboardMessageType = 1324;
}

CSerialKB::~CSerialKB()
{
    // The thread member must have ended before it is destroyed.
    m_msgProcessor.stop();
    m_msgProcessor.wait();
}

bool CSerialKB::OpenSerialKB(int nPort)
{
    return nPort == m_nPort;
}

void CSerialKB::ShowKBMsg(const QString& strText)
{
    if (strText.isEmpty())
        return;
    qCorvane::NoticeOnly(strText, m_pParentWnd.data());
}

int g_MsgCallBack_VELMORA(unsigned int uMsgType, unsigned int uAction, unsigned int uNumber, unsigned int uExtra,
                          char* pchCode, char* pchParam, void* pUser)
{
    if (uMsgType != kKeyboardMessageType)
        return 0;
    const QString strCode = qCorvane::ConvertToUnicode(pchCode, false);
    const QString strParam = qCorvane::ConvertToUnicode(pchParam, false);
    qDebug().noquote() << "Action:" << uAction << "Num:" << uNumber << "nExtra:" << uExtra << "pchCode:" << strCode
                       << "pchParam:" << strParam;

    auto* pEvent = new qCorvane::CCustomEvent(qCorvane::kEventKeyboardMessage);
    pEvent->SetData(QVariant::fromValue(uAction), 33);
    pEvent->SetData(QVariant::fromValue(uNumber), 34);
    pEvent->SetData(QVariant::fromValue(uExtra), 35);
    pEvent->SetData(strCode, 36);
    pEvent->SetData(strParam, 37);
    // postEvent takes ownership of the heap event, so it is freed here only when there is no
    // receiver; the result is 1 either way.
    if (pUser)
        QCoreApplication::postEvent(static_cast<QObject*>(pUser), pEvent);
    else
        delete pEvent;
    return 1;
}
