// The notification facade: any code on any thread tells the operator
// something through it (a bottom-right notice, an event-list entry, a
// snapshot notice, an information box, an error text). Widget work is handed
// to the GUI thread by the facade's own signals; the widget travels as a
// guarded pointer, so one destroyed meanwhile counts as none. Lives on the
// GUI thread; its operations may be called from any thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "ui/BusinessRelated/NoticeSink.h"
#include "ui/Shell/ObjectSingleton.h"

// Where event-list entries go: the event model registers its add call here.
// Any thread may add; the target itself must be safe from any thread.
namespace qCorvane {
using EventListTarget = std::function<void(const QString& strText, const QDateTime& time)>;
void SetEventListTarget(EventListTarget target);
} // namespace qCorvane

class CBusinessInterfaceMgr : public QObject,
                              public CObjectSingleton<CBusinessInterfaceMgr>,
                              public CBusinessNoticeSink
{
    Q_OBJECT
public:
    explicit CBusinessInterfaceMgr(QObject* pParent = nullptr);
    ~CBusinessInterfaceMgr() override;

    void ShowInformationAtScreenRightBottom(const QString& strText, QWidget* pWidget, bool bOpenLinks) override;
    void ShowInfoAtRightBottomANDAddEvent(const QString& strText, QWidget* pWidget) override;
    static void ShowEventInformation(const QString& strText);
    void HideInformation();
    void ShowSnapshotAtScreenRightBottom(const QString& strPath, QWidget* pWidget);
    void ShowMessageInfo(const QString& strTitle, const QString& strText, QWidget* pWidget);
    static QString GetLastErrorInfo(unsigned int uModuleCode, unsigned int uNumber, QString strPrefix,
                                    QString strSuffix);
    void ShowLastErrorInfo(uint32_t uModuleCode, uint32_t uNumber, const QString& strPrefix,
                           const QString& strSuffix, QWidget* pWidget) override;

    // For a module object that keeps its last error as one full code.
    template <class T>
    void ShowLastErrorInfo(const T& object, QString strPrefix, QString strSuffix, QWidget* pWidget)
    {
        ShowLastErrorInfo(object.GetLastModuleCode(), object.GetLastDetailCode(), strPrefix, strSuffix, pWidget);
    }

signals:
    void SignalShowInformationAtScreenRightBottom(const QString& strText, QPointer<QWidget> pWidget,
                                                  bool bOpenLinks);
    void SignalHideInformation();
    void SignalShowSnapshotAtScreenRightBottom(const QString& strPath, QPointer<QWidget> pWidget);
    void SignalShowMessageInfo(const QString& strTitle, const QString& strText, QPointer<QWidget> pWidget);

private slots:
    void OnShowInformationAtScreenRightBottom(const QString& strText, QPointer<QWidget> pWidget, bool bOpenLinks);
    void OnHideInformation();
    void OnShowSnapshotAtScreenRightBottom(const QString& strPath, QPointer<QWidget> pWidget);
    void OnSignalShowMessageInfo(const QString& strTitle, const QString& strText, QPointer<QWidget> pWidget);
};

Q_DECLARE_METATYPE(QPointer<QWidget>)
