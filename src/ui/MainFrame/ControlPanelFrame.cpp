/*
 * Builds the start page and turns clicks and pointer moves on it into page changes and tip text.
 * The constructor lays out three icon lists above a tip label, then fills them from the field
 * table of CViewStoregeManager. Each item carries its view type under Qt::UserRole, and that
 * number is what the handlers work from. A click hands it to ShowView, with extra checks for type
 * 2. Entering an item sends it through DescriptionOf and TipHtml into the label, while m_pLastItem
 * remembers which item to repaint next.
 */
#include "ui/MainFrame/ControlPanelFrame.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "ui/MainFrame/StandInPages.h"
#include "ui/Public/Controls/ListWidget.h"
#include "ui/Public/Dialogs/WarningDlg.h"

namespace {
// The page sits on the client's dark panel colour; the entry under the
// pointer gets a lighter slate behind its icon.
const QColor kListColour(43, 45, 50);
const QColor kEnteredColour(58, 62, 70);
} // namespace

namespace CorvaneUiForMac {

namespace {
// Gives a list the look of a single icon row. With a height limit of 130 and grid cells 116 high,
// one row fits, as two would need 232. The width limit 16777215 is Qt's maximum widget size, so
// the width stays unbounded.
void SetUpList(CListWidget* pList, const char* pszName)
{
    pList->setObjectName(QString::fromLatin1(pszName));
    pList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pList->setMaximumSize(QSize(16777215, 130));
    // Qt emits itemEntered without a pressed button only while mouse tracking is on, so the tips
    // depend on this line.
    pList->setMouseTracking(true);
    pList->setFrameShape(QFrame::NoFrame);
    pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pList->setViewMode(QListView::IconMode);
    pList->setIconSize(QSize(80, 70));
    pList->setGridSize(QSize(126, 116));
    pList->setSpacing(13);
    pList->setResizeMode(QListView::Adjust);
    pList->setWordWrap(true);
}
} // namespace

// The widgets made here become children of pWidget, which deletes them. The grid has three rows:
// the lists, a stretching spacer and the tip label.
void Ui_pControlPanelClass::setupUi(QWidget* pWidget)
{
    if (pWidget->objectName().isEmpty())
        pWidget->setObjectName(QStringLiteral("CorvaneUiForMac__pControlPanelClass"));
    pWidget->resize(714, 704);
    // The first selector matches by object name, so it needs the name set above. The colour equals
    // kListColour, which lets a repainted item blend into its list, so change the two together.
    pWidget->setStyleSheet(QStringLiteral(
        "QWidget#CorvaneUiForMac__pControlPanelClass,QListWidget{background-color: rgb(43, 45, 50);}"));
    gridLayout = new QGridLayout(pWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(40, 40, 40, 40);
    gridLayout->setHorizontalSpacing(6);
    gridLayout->setVerticalSpacing(8);
    // Created without a parent because addLayout below hands it to gridLayout.
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    pOperationLWidget = new CListWidget(pWidget);
    SetUpList(pOperationLWidget, "pOperationLWidget");
    verticalLayout->addWidget(pOperationLWidget);
    pManagementLWidget = new CListWidget(pWidget);
    SetUpList(pManagementLWidget, "pManagementLWidget");
    verticalLayout->addWidget(pManagementLWidget);
    pConfigLWidget = new CListWidget(pWidget);
    SetUpList(pConfigLWidget, "pConfigLWidget");
    verticalLayout->addWidget(pConfigLWidget);
    gridLayout->addLayout(verticalLayout, 0, 0);
    // The expanding spacer takes the spare height, keeping the lists at the top and the label at
    // the bottom.
    verticalSpacer = new QSpacerItem(368, 171, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer, 1, 0);
    pTipLabel = new QLabel(pWidget);
    pTipLabel->setObjectName(QStringLiteral("pTipLabel"));
    // Equal minimum and maximum heights pin the label to 70, so changing tips do not shift the
    // lists.
    pTipLabel->setMinimumSize(QSize(0, 70));
    pTipLabel->setMaximumSize(QSize(984, 70));
    pTipLabel->setStyleSheet(QStringLiteral(
        "border-width : 4px; \nborder-radius : 4px;\nbackground-color: rgb(34, 36, 40);\npadding : 4px;"));
    gridLayout->addWidget(pTipLabel, 2, 0);
    retranslateUi(pWidget);
}

// Also empties the tip, which stays blank until an item is entered again. It needs pTipLabel,
// hence its place at the end of setupUi.
void Ui_pControlPanelClass::retranslateUi(QWidget* pWidget)
{
    pWidget->setWindowTitle(QCoreApplication::translate("CorvaneUiForMac::pControlPanelClass", "ControlPanelFrame"));
    pTipLabel->setText(QString());
}

} // namespace CorvaneUiForMac

CControlPanelFrame::CControlPanelFrame(QWidget* pParent) : CBaseFrame(pParent)
{
    ui.setupUi(this);
    CreateIcons();
}

// Reads the table row by row until a row of type -1, so the table must end with one. It runs after
// setupUi, which creates the lists it fills.
void CControlPanelFrame::CreateIcons()
{
    const FieldInfo* pRow = CViewStoregeManager::Instance()->GetFieldInfos(0);
    if (!pRow)
        return;
    for (; pRow->nType != -1; ++pRow) {
        CListWidget* pList = nullptr;
        // The type alone picks the list: 5 goes to operation, 9 to management, 14 to
        // configuration. A type outside 2 to 14, such as 1 or 15, finds no list and gets no icon.
        if (pRow->nType >= 2 && pRow->nType <= 7)
            pList = ui.pOperationLWidget;
        else if (pRow->nType >= 8 && pRow->nType <= 12)
            pList = ui.pManagementLWidget;
        else if (pRow->nType == 13 || pRow->nType == 14)
            pList = ui.pConfigLWidget;
        if (!pList)
            continue;
        const QString strText = QCoreApplication::translate("Corvane", pRow->pszItemText);
        // Passing pList to the constructor appends the item and makes the list its owner.
        auto* pItem = new QListWidgetItem(
            QIcon(QStringLiteral(":/images/ControlPanel/") + QString::fromLatin1(pRow->pszItemIcon)), strText, pList);
        pItem->setToolTip(strText);
        pItem->setTextAlignment(Qt::AlignHCenter);
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        pItem->setData(Qt::UserRole, pRow->nType);
    }
    for (CListWidget* pList : {ui.pOperationLWidget, ui.pManagementLWidget, ui.pConfigLWidget}) {
        connect(pList, &QListWidget::itemClicked, this, &CControlPanelFrame::ItemClicked);
        connect(pList, &CListWidget::LeaveWidget, this, &CControlPanelFrame::OnLeveWidget);
        connect(pList, &QListWidget::itemEntered, this, &CControlPanelFrame::OnItemEntered);
    }
}

// Opens the page of the clicked item. Type 2 stands for the main view and is first swapped for the
// type that GetRealMainViewType reports.
void CControlPanelFrame::ItemClicked(QListWidgetItem* pItem)
{
    if (!pItem)
        return;
    int nType = pItem->data(Qt::UserRole).toInt();
    if (nType == 2) {
        nType = CViewStoregeManager::Instance()->GetRealMainViewType();
        qDebug() << "==kof== CControlPanelFrame::ItemClicked MAINVIEW GetRealMainViewType = " << nType;
        bool bFlag = false;
        CMainViewContainer* pContainer = CMainViewContainer::Instance();
        if (!pContainer->CanOpenMainView(nType, bFlag)) {
            // Any answer but Accepted returns with the cycles running and no page opened. On
            // Accepted they are stopped before ShowView runs.
            if (CWarningDlg::CheckMessageInfo(
                    tr("Information"), tr("This operation will stop all cycle preview, do you want continue?"),
                    this) != QDialog::Accepted)
                return;
            pContainer->StopAllCycle();
        }
    }
    CViewStoregeManager::Instance()->ShowView(nType);
}

// Returns two strings in each case, so a short description has an empty second one that TipHtml
// drops. The English texts are also translation keys, so editing one loses its existing
// translation.
QStringList CControlPanelFrame::DescriptionOf(int nType)
{
    switch (nType) {
    case 2:
        return {tr("Main View: Live view and playback; realize video operations "),
                tr("(e.g., picture capture, recording, PTZ control, etc.).")};
    case 3:
        return {tr("Emap View: Manage and display Emap and hot spots; realize Emap operations "),
                tr("(e.g., operate map zoom in/out, view hot spot, display alarm, etc.).")};
    case 4: return {tr("Event Search: Search and play back event record files; realize playback operation."), {}};
    case 5: return {tr("Playback: Search and play back remote record files; realize playback operation."), {}};
    case 6: return {tr("Camera Import: Add, modify and delete groups; import/export camera."), {}};
    case 7:
        return {tr("Local Log Search: Search, view and backup of local logs (alarm, operation, system logs)."), {}};
    case 8:
        return {tr("User Management: Add, modify and delete the user. Assign operating permission to each user."),
                {}};
    case 9:
        return {tr("DVR Management: Add, modify and delete the encoding device; configure parameters "),
                tr("(e.g., network, alarm input/output, HDD, etc.) of the added device.")};
    case 10:
        return {tr("NVR Management: Add, modify and delete the storage server; configure parameters "),
                tr("(e.g., record schedule, network, HDD, etc.) of the added storage server.")};
    case 11:
        return {tr("Stream Media Server: Add, modify and delete the stream media server; configure parameters "), {}};
    case 13:
        return {tr("Camera Config: Configure camera parameters "),
                tr("(e.g., image quality, record schedule, motion detection, etc.).")};
    case 14:
        return {tr("Configure the general parameters "), tr("(e.g., saving path of files, alarm sound, Email, etc.).")};
    default: return {QString(), QString()};
    }
}

// Makes one paragraph per line. An empty line is skipped except the first, so two empty strings
// give one blank paragraph and the previous tip disappears.
QString CControlPanelFrame::TipHtml(const QStringList& listLines)
{
    QString strHtml = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "</style></head><body style=\" font-family:'Arial'; font-size:9pt; font-weight:400; font-style:normal;\">\n");
    for (int i = 0; i < listLines.size(); ++i) {
        if (i > 0 && listLines[i].isEmpty())
            continue;
        strHtml += QStringLiteral("<p style=\" margin-top:12px; margin-bottom:12px; margin-left:0px; "
                                  "margin-right:0px; -qt-block-indent:0; text-indent:0px;\"><span style=\" "
                                  "font-size:13pt; font-weight:600; color:#6aa8f2;\">") +
                   listLines[i].toHtmlEscaped() + QStringLiteral("</span></p>\n");
    }
    return strHtml + QStringLiteral("</body></html>");
}

// Resets the previous item before painting the new one, so entering the same item twice still ends
// in the entered colour. A null item clears m_pLastItem and leaves the tip unchanged.
void CControlPanelFrame::OnItemEntered(QListWidgetItem* pItem)
{
    // The pointer is kept between calls, so code that removes items from the lists must also reset
    // m_pLastItem.
    if (m_pLastItem)
        m_pLastItem->setBackground(kListColour);
    m_pLastItem = pItem;
    if (!pItem)
        return;
    pItem->setBackground(kEnteredColour);
    ui.pTipLabel->setTextFormat(Qt::RichText);
    ui.pTipLabel->setText(TipHtml(DescriptionOf(pItem->data(Qt::UserRole).toInt())));
}

void CControlPanelFrame::OnLeveWidget()
{
    if (m_pLastItem)
        m_pLastItem->setBackground(kEnteredColour);
}
