// Window sizes on the client's own terms: maximised means covering exactly
// the available area of the window's screen, set by geometry (frameless
// windows have no maximise state of the window manager), and a widget that
// turns itself into a full-screen window and back. GUI thread only.
#pragma once

#include <QRect>
#include <QWidget>

class CWidgetSizeFactory
{
public:
    bool IsMaximized(QWidget* pWidget) const;
    void ShowMaximized(QWidget* pWidget);
    void ShowNormal(QWidget* pWidget);
    bool IsFullScreen(QWidget* pWidget) const { return pWidget->isFullScreen(); }
    void ShowFullScreen(QWidget* pWidget);
    QRect SavedNormalGeometry() const { return m_rcNormal; }

private:
    static QRect GlobalRect(QWidget* pWidget);
    void SaveNormalGeometry(QWidget* pWidget) { m_rcNormal = GlobalRect(pWidget); }

    QRect m_rcNormal;
};

class CFullScreenWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CFullScreenWidget(QWidget* pParent = nullptr);

    void EnterFullScreen() { SetFullScreen(true); }
    void ExitFullScreen() { SetFullScreen(false); }
    void SetFullScreen(bool bOn);

public slots:
    void OnChangeScreen() { SetFullScreen(!isFullScreen()); }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    int m_nWindowBits;
};
