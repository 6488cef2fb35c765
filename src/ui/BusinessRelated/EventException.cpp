/*
 * Tells the operator, by a notice and an event entry, that a camera's download or playback broke
 * off.
 */
#include "ui/BusinessRelated/StartHelpers.h"

void g_EventInfoException(const Corvane::CHandle<Corvane::CStream>& hStream, UI_Exception_Type eType,
                          QWidget* pWidget)
{
    if (hStream.IsEmpty())
        return;
    const QString strName = qCorvane::GetStreamName(hStream);
    // The camera may go while its name is looked up; no notice is shown then.
    if (hStream.IsEmpty())
        return;
    QString strText;
    if (eType == UI_DOWNLOAD_EXCEPTION)
        strText = QObject::tr("Exception occurs while camera %1 download, stop download!").arg(strName);
    else if (eType == UI_PLAYBACK_EXCEPTION)
        strText = QObject::tr("Exception occurs while camera %1 playback, stop playback!").arg(strName);
    // Other exception types leave the text empty.
    if (!strText.isEmpty())
        qCorvane::NoticeAndEvent(strText, pWidget);
}
