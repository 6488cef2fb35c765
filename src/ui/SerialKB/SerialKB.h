// The control keyboard on its serial port. No keyboard driver is attached
// on this platform: opening and closing have no effect and nothing registers
// the message callback, but a driver that calls it is fully served. The
// object is created at start-up on the GUI thread and kept until exit.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "module/Public/Singleton.h"
#include "ui/SerialKB/KBMsgProcThread.h"

class CSerialKB : public Corvane::CSingleton<CSerialKB>
{
    friend class Corvane::CSingleton<CSerialKB>;

public:
    // True when the port is the one already stored; opens nothing.
    bool OpenSerialKB(int nPort);
    void CloseSerialKB() {}
    void SetParentWnd(QWidget* pParent) { m_pParentWnd = pParent; }
    // A bottom-right notice over the parent window; empty text shows nothing.
    void ShowKBMsg(const QString& strText);

    // Receiver of the keyboard events (the callback's user pointer).
    CKBMsgProcThread* GetMsgProcessor() { return &m_msgProcessor; }

private:
    CSerialKB() = default;
    ~CSerialKB();

    bool m_bOpen = false;
    int m_nPort = -1;
    CKBMsgProcThread m_msgProcessor;
    QPointer<QWidget> m_pParentWnd;
};

// The keyboard driver's message callback. Any thread: for message type 1324
// it posts one keyboard event to pUser (the message processor) and returns
// 1; any other type returns 0 and posts nothing.
int g_MsgCallBack_VELMORA(unsigned int uMsgType, unsigned int uAction, unsigned int uNumber, unsigned int uExtra,
                          char* pchCode, char* pchParam, void* pUser);
