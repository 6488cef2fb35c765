/*
 * Each setter stores its text and repaints at once; drawContents then paints both lines from the
 * stored members.
 */
#include "ui/CorvaneApplication/SplashScreen.h"

#include <QCoreApplication>
#include <QPainter>

CSplashScreen::CSplashScreen(const QPixmap& pixmap) : QSplashScreen(pixmap)
{
}

QRect CSplashScreen::MessageRect() const
{
    // QRect built from two points includes both corners, hence the -1: 235 + 40 - 1 gives a last
    // row of 274.
    return QRect(QPoint(kMarginX, kMessageTop), QPoint(width() - kMarginX - 1, kMessageTop + kMessageHeight - 1));
}

QRect CSplashScreen::VersionRect() const
{
    return QRect(QPoint(kMarginX, kVersionTop), QPoint(width() - kMarginX - 1, kVersionTop + kVersionHeight - 1));
}

void CSplashScreen::SetMessageInfo(const QString& strText, int nAlignment, const QColor& color)
{
    m_strMessage = strText;
    m_nAlignment = nAlignment;
    m_color = color;
    RepaintNow();
}

void CSplashScreen::SetVersionInfo(const QString& strText)
{
    m_strVersion = strText;
    RepaintNow();
}

void CSplashScreen::RepaintNow()
{
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CSplashScreen::drawContents(QPainter* pPainter)
{
    pPainter->save();
    pPainter->setPen(m_color);
    pPainter->drawText(MessageRect(), m_nAlignment, m_strMessage);
    // Puts back the painter's own pen, so m_color tints the status line but not the version.
    pPainter->restore();
    pPainter->drawText(VersionRect(), Qt::AlignLeft | Qt::AlignVCenter, m_strVersion);
}

// Left empty because QSplashScreen's handler would hide the window.
void CSplashScreen::mousePressEvent(QMouseEvent*)
{
}
