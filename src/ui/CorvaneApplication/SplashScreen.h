// The start-up picture with one coloured status line and a version band in
// fixed places of the picture; a click does not close it. GUI thread only.
#pragma once

#include <QColor>
#include <QSplashScreen>
#include <QString>

class CSplashScreen : public QSplashScreen
{
    Q_OBJECT
public:
    // The message band: x 24 to width-25, y 235 to 274; the version band
    // below it, y 274 to 356.
    static constexpr int kMarginX = 24;
    static constexpr int kMessageTop = 235;
    static constexpr int kMessageHeight = 40;
    static constexpr int kVersionTop = 274;
    static constexpr int kVersionHeight = 83;

    explicit CSplashScreen(const QPixmap& pixmap);

    // Stores the text, repaints at once and runs pending events other than
    // user input, so the text shows while the caller keeps the GUI thread.
    void SetMessageInfo(const QString& strText, int nAlignment, const QColor& color);
    void SetVersionInfo(const QString& strText);

    QString MessageText() const { return m_strMessage; }
    QString VersionText() const { return m_strVersion; }
    int MessageAlignment() const { return m_nAlignment; }
    QColor MessageColor() const { return m_color; }

    QRect MessageRect() const;
    QRect VersionRect() const;

protected:
    void drawContents(QPainter* pPainter) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void RepaintNow();

    QString m_strMessage;
    QString m_strVersion;
    int m_nAlignment = Qt::AlignCenter;
    QColor m_color = Qt::black;
};
