// The icon list of the control panel and two dialogs: mouse only, reports the
// pointer leaving, and shows an item's own background behind its icon when
// selected or hovered. GUI thread only.
#pragma once

#include <QListWidget>

#include <memory>

#include "ui/Public/Controls/CorvaneStyle.h"

class CListWidgetStyle : public CCorvaneStyle
{
    Q_OBJECT
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* pOption, QPainter* pPainter,
                       const QWidget* pWidget = nullptr) const override;
};

class CListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit CListWidget(QWidget* pParent = nullptr);
    ~CListWidget() override;

signals:
    void LeaveWidget();

protected:
    bool event(QEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    bool viewportEvent(QEvent* pEvent) override;

private:
    std::unique_ptr<CListWidgetStyle> m_pStyle;
};
