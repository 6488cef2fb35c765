// The start page (view type 1): every other page as an icon in one of three
// lists, opened by a click, with a description of the entry under the
// pointer. GUI thread only.
#pragma once

#include "ui/MainFrame/BaseFrame.h"

class CListWidget;
class QGridLayout;
class QLabel;
class QListWidgetItem;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace CorvaneUiForMac {

class Ui_pControlPanelClass
{
public:
    QGridLayout* gridLayout;
    QVBoxLayout* verticalLayout;
    CListWidget* pOperationLWidget;
    CListWidget* pManagementLWidget;
    CListWidget* pConfigLWidget;
    QSpacerItem* verticalSpacer;
    QLabel* pTipLabel;

    void setupUi(QWidget* pWidget);
    void retranslateUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac

class CControlPanelFrame : public CBaseFrame
{
    Q_OBJECT
public:
    explicit CControlPanelFrame(QWidget* pParent = nullptr);
    int GetType() override { return 1; }

    // The two description lines of a view type (empty for none).
    static QStringList DescriptionOf(int nType);
    // The tip label's rich text for the lines.
    static QString TipHtml(const QStringList& listLines);

public slots:
    void ItemClicked(QListWidgetItem* pItem);
    void OnLeveWidget();
    void OnItemEntered(QListWidgetItem* pItem);

private:
    void CreateIcons();

    CorvaneUiForMac::Ui_pControlPanelClass ui;
    QListWidgetItem* m_pLastItem = nullptr;
};
