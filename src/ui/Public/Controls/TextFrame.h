// Floating windows over video: an on-screen-display text box that can be
// dragged inside the video area, and the play-speed label. GUI thread only.
#pragma once

#include <QFrame>
#include <QLabel>

class QGridLayout;

class CTextFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CTextFrame(QWidget* pParent = nullptr);

    void SetShowText(const QString& strText);
    static QFont GetTextFont();
    void SetBorder(const QPoint& topLeft, const QPoint& bottomRight);
    void SetNumber(int nNumber) { m_number = nNumber; }
    void SetMaxWidth(int nWidth) { setMaximumWidth(nWidth); }
    QLabel* TextLabel() const { return m_pTextLabel; }

    // Where a frame released at that rectangle goes so that it lies within
    // the border again (the first broken edge only).
    static QPoint SpringBack(const QRect& rcFrame, const QRect& rcBorder);

signals:
    void SignalMousePressed();
    void SignalMouseRelease(int nNumber, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QLabel* m_pTextLabel;
    bool m_bPressed = false;
    QPoint m_pressPos;
    QRect m_border;
    int m_number = -1;
    QString m_text;
};

namespace CorvaneUiForMac {

class Ui_CSpeedLabelUi
{
public:
    QGridLayout* gridLayout;
    QLabel* m_pLabel;

    void setupUi(QWidget* pWidget);
    void retranslateUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac

class CSpeedLabel : public QWidget
{
    Q_OBJECT
public:
    CSpeedLabel(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    void setText(const QString& strText);
    void setAlignment(Qt::Alignment alignment);
    QLabel* Label() const { return m_form.m_pLabel; }

private:
    CorvaneUiForMac::Ui_CSpeedLabelUi m_form;
};
