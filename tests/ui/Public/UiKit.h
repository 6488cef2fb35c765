// Shared set-up of the dialog and control tests: the client's style and
// style sheet, faked screens, and helpers for modal dialogs.
#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "ui/Public/Common/ScreenAdapter.h"
#include "ui/Public/Controls/CorvaneStyle.h"
#include "ui/Public/Controls/UiResources.h"

namespace UiKit {

inline void InstallClientStyle()
{
    qCorvane::InitUiResources();
    QApplication::setStyle(new CCorvaneStyle);
    qApp->setStyleSheet(qCorvane::ApplicationStyleSheet());
}

inline QList<qCorvane::CScreenInfo> TwoSmallScreens()
{
    return {{QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)}, {QRect(800, 0, 800, 600), QRect(800, 0, 800, 600)}};
}

inline QList<qCorvane::CScreenInfo> OneLargeScreen()
{
    return {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}};
}

// Screens for the lifetime of the object.
class ScopedScreens
{
public:
    explicit ScopedScreens(QList<qCorvane::CScreenInfo> list) : m_screens(std::move(list))
    {
        qCorvane::SetScreenAdapter(&m_screens);
    }
    ~ScopedScreens() { qCorvane::SetScreenAdapter(nullptr); }

private:
    qCorvane::CFixedScreens m_screens;
};

// Runs the action on the next modal dialog once the event loop turns.
inline void OnNextModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, qApp, [action]() {
        if (QWidget* pModal = QApplication::activeModalWidget())
            action(pModal);
    });
}

// A key press sent straight to the widget (QTest cannot type Key_Select).
inline void SendKey(QWidget* pWidget, int nKey)
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
}

inline QString GalleryPath(const QString& strName)
{
    QDir().mkpath(QStringLiteral(CORVANE_GALLERY_DIR));
    return QStringLiteral(CORVANE_GALLERY_DIR "/") + strName + QStringLiteral(".png");
}

} // namespace UiKit
