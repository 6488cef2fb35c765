// The About window's form: rights line, product name, version, camera count
// and the logo, whose double click is the hidden switch of the device
// library's file logging.
#pragma once

#include <QLabel>

class CPushButton;
class QGridLayout;
class QHBoxLayout;
class QSpacerItem;

// A label that reports double clicks.
class CDoubleClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CDoubleClickLabel(QWidget* pParent = nullptr) : QLabel(pParent) {}

signals:
    void SignalDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { emit SignalDoubleClicked(); }
};

namespace CorvaneUiForMac
{

class Ui_pAboutWnd
{
public:
    QGridLayout* gridLayout;
    QHBoxLayout* horizontalLayout;
    QLabel* m_pRightsLabel;
    QHBoxLayout* horizontalLayout_2;
    QLabel* label_5;
    QLabel* label_6;
    QHBoxLayout* horizontalLayout_3;
    QLabel* label_7;
    QLabel* label_8;
    QHBoxLayout* horizontalLayout_4;
    QLabel* label_9;
    QLabel* label_10;
    CPushButton* m_pOkBtn;
    QSpacerItem* verticalSpacer;
    QSpacerItem* verticalSpacer_2;
    CDoubleClickLabel* label;

    void setupUi(QWidget* pAboutWnd);
    void retranslateUi(QWidget* pAboutWnd);
};

} // namespace CorvaneUiForMac
