// Renders each dialog and control of the kit to PNG files under
// <build>/gallery, for a person to look at.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QStandardItemModel>
#include <QTextBrowser>
#include <QtTest>

#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/ComboBoxes.h"
#include "ui/Public/Controls/GroupComboBox.h"
#include "ui/Public/Controls/PageInfo.h"
#include "ui/Public/Controls/Sliders.h"
#include "ui/Public/Controls/TreeSearchBox.h"
#include "ui/Public/Controls/LineEdits.h"
#include "ui/Public/Dialogs/InformationDlg.h"
#include "ui/Public/Dialogs/WaitDialogs.h"
#include "ui/Public/Dialogs/WarningDlg.h"
#include "ui/Public/UiKit.h"

namespace {

// Shows the widget, lets pending layout and paint events run, then grabs it and writes the PNG.
// Without processEvents the picture could be taken before these events were handled. The widget
// stays shown afterwards. A failed QVERIFY returns from this helper only: the test is marked as
// failed, but the calling slot carries on with its next picture. Each caller passes a different
// name, since an equal one would overwrite the earlier file.
void Save(QWidget& widget, const QString& strName)
{
    widget.show();
    QCoreApplication::processEvents();
    const QImage img = widget.grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.save(UiKit::GalleryPath(strName)));
}

} // namespace

// The pictures are not compared with anything. A slot fails only through the checks in Save, so a
// wrong colour or a clipped text has to be spotted by eye.
class TestGallery : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the picture slots, so that they all show the client style and not the platform's
    // default look.
    void initTestCase() { UiKit::InstallClientStyle(); }

    // The dialogs are shown without exec(), so nothing blocks and no answer is needed. Each one
    // lives on the stack and closes when the slot returns.
    void dialogs()
    {
        CWarningDlg info;
        info.Prepare(QStringLiteral("Information"), QStringLiteral("Save successful."), false);
        Save(info, QStringLiteral("message_info"));
        CWarningDlg question;
        question.Prepare(QStringLiteral("Warning"), QStringLiteral("Delete the selected devices?"), true);
        Save(question, QStringLiteral("message_question"));

        ChaseDialog busy(nullptr, QStringLiteral(":/images/Loading.gif"), QStringLiteral("Adding..."), true);
        Save(busy, QStringLiteral("busy"));

        CProgress progress;
        progress.SetProgressText(QStringLiteral("Searching logs..."));
        // Calls the slot by name and signature; the argument types must match exactly or nothing
        // is invoked. Sender and receiver share a thread, so the call has finished before Save
        // takes the picture.
        QMetaObject::invokeMethod(&progress, "OnProgressChanged", Q_ARG(int, 2), Q_ARG(int, 5));
        Save(progress, QStringLiteral("progress"));

        CInputInfoDlg name;
        name.SetTitle(QStringLiteral("Add Group"));
        name.SetName(QStringLiteral("Front entrance"));
        Save(name, QStringLiteral("input_name"));

        CLogBackup backup;
        Save(backup, QStringLiteral("log_backup"));
    }

    // These notices are not built here: a static call shows each one, and the picture is then
    // taken from its shared instance. The show call has to come first so that the text is there,
    // and because the pointer from Instance() is dereferenced at once.
    void notices()
    {
        CInformationDlg::ShowInformationAtScreenRightBottom(
            QStringLiteral("Cam 3 Start recording failed! Error code is 12."), nullptr, false);
        Save(*CInformationDlg::Instance(), QStringLiteral("notice_plain"));
        CSnapshotInfoWnd::ShowInformationAtScreenRightBottom(QStringLiteral("/home/op/Snapshot/20260101/cam3.jpg"),
                                                             nullptr);
        Save(*CSnapshotInfoWnd::Instance(), QStringLiteral("notice_snapshot"));
    }

    // Puts the controls into one two-column form, label on the left and control on the right, and
    // takes a single picture. Widgets are created with the panel, or a child of it, as parent, so
    // they are deleted with it.
    void controls()
    {
        QWidget panel;
        panel.setObjectName(QStringLiteral("panel"));
        // The selector names the panel, so the dark background applies to it alone. A plain rule
        // without a selector would be inherited by every child control.
        panel.setStyleSheet(QStringLiteral("QWidget#panel{background-color: rgb(43, 45, 50);}"));
        panel.resize(440, 520);
        auto* pGrid = new QGridLayout(&panel);
        int row = 0;
        // Both cells use the same row; the counter moves on only in the second call, after the
        // label is placed. It is captured by reference, so the rows follow the order of the add
        // calls.
        auto add = [&](const QString& strLabel, QWidget* pWidget) {
            pGrid->addWidget(new QLabel(strLabel, &panel), row, 0);
            pGrid->addWidget(pWidget, row++, 1);
        };
        auto* pSearch = new CLocationViewWidget(&panel);
        add(QStringLiteral("Search:"), pSearch);
        auto* pEdit = new CValidateLineEdit(&panel);
        pEdit->setText(QStringLiteral("Lobby camera"));
        add(QStringLiteral("Name:"), pEdit);
        auto* pPassword = new CPasswordLineEdit(&panel);
        pPassword->setText(QStringLiteral("secret"));
        add(QStringLiteral("Password:"), pPassword);
        auto* pCombo = new CComboBox(&panel);
        pCombo->addItems({QStringLiteral("Main stream"), QStringLiteral("Sub stream")});
        add(QStringLiteral("Stream:"), pCombo);
        auto* pButtons = new QWidget(&panel);
        auto* pRow = new QHBoxLayout(pButtons);
        // Without this the layout's default margins would push the buttons in from the edge where
        // the controls of the other rows begin.
        pRow->setContentsMargins(0, 0, 0, 0);
        pRow->addWidget(new CPushButton(QStringLiteral("Apply"), pButtons));
        auto* pDisabled = new CPushButton(QStringLiteral("Disabled"), pButtons);
        // One button is disabled so that both states appear side by side.
        pDisabled->setEnabled(false);
        pRow->addWidget(pDisabled);
        add(QStringLiteral("Buttons:"), pButtons);
        auto* pSlider = new QSlider(Qt::Horizontal, &panel);
        pSlider->setRange(0, 10);
        pSlider->setValue(4);
        pSlider->setTickPosition(QSlider::TicksBelow);
        pSlider->setMinimumHeight(24);
        add(QStringLiteral("Volume:"), pSlider);
        auto* pBar = new QProgressBar(&panel);
        pBar->setTextVisible(false);
        pBar->setValue(60);
        add(QStringLiteral("Progress:"), pBar);
        auto* pLevels = new CSlider(Qt::Horizontal, &panel);
        pLevels->setRange(0, 100);
        pLevels->SetTickStrings({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        pLevels->SetShowTicks(true);
        pLevels->setValue(50);
        pLevels->setMinimumHeight(30);
        add(QStringLiteral("Sensitivity:"), pLevels);
        auto* pSpeed = new CIntervalSlider(&panel);
        pSpeed->Reset();
        add(QStringLiteral("Speed:"), pSpeed);
        auto* pRank = new CRankButton(&panel);
        pRank->SetRank(2);
        pRank->setFixedHeight(24);
        add(QStringLiteral("Quality:"), pRank);
        auto* pPages = new CPageInfo(&panel);
        pPages->SetPageInfo(25);
        pPages->ShowSelectedPage(3);
        add(QStringLiteral("Pages:"), pPages);
        auto* pCheck = new QCheckBox(QStringLiteral("Enable alarm"), &panel);
        pCheck->setChecked(true);
        // The checkbox carries its own caption, so the label is empty and only keeps the control
        // in the second column.
        add(QString(), pCheck);
        auto* pList = new QListWidget(&panel);
        pList->addItems({QStringLiteral("Camera 1"), QStringLiteral("Camera 2"), QStringLiteral("Camera 3")});
        // Rows count from 0, so this selects Camera 2 and leaves an unselected row above and below
        // it for comparison.
        pList->item(1)->setSelected(true);
        add(QStringLiteral("Cameras:"), pList);
        Save(panel, QStringLiteral("controls"));
    }

    // Takes two pictures, the closed combo box and its open popup, because the popup is a widget
    // of its own and does not appear in a grab of the window. The model is declared first and so
    // destroyed last, after the combo box that was given its address.
    void groupComboPopup()
    {
        QStandardItemModel model;
        const QList<QStringList> groups = {
            {QStringLiteral("Front gate"), QStringLiteral("Lobby"), QStringLiteral("Parking lot")},
            {QStringLiteral("Warehouse east"), QStringLiteral("Warehouse west")},
            {QStringLiteral("Server room")}};
        for (int g = 0; g < groups.size(); ++g)
        {
            // The index starts at 0 and the caption at 1, giving Group 1 to Group 3. The model
            // takes ownership of the group, and the group owns its camera rows.
            auto* pGroup = new QStandardItem(QStringLiteral("Group %1").arg(g + 1));
            for (const QString& strCamera : groups[g])
                pGroup->appendRow(new QStandardItem(strCamera));
            model.appendRow(pGroup);
        }
        QWidget window;
        window.setObjectName(QStringLiteral("panel"));
        window.setStyleSheet(QStringLiteral("QWidget#panel{background-color: rgb(43, 45, 50);}"));
        window.setGeometry(100, 100, 260, 60);
        CGroupComboBox combo(&model, &window);
        // Centres the box in the 260 x 60 window: 20 + 220 leaves 20 pixels on the right, and 18 +
        // 24 leaves 18 below.
        combo.setGeometry(20, 18, 220, 24);
        Save(window, QStringLiteral("group_combo"));
        // Expanded before the popup opens, so the cameras are in the picture and not just the
        // group rows.
        combo.Tree()->expandAll();
        combo.SetCurrentIndex(0, 1);
        combo.showPopup();
        Save(*combo.Popup(), QStringLiteral("group_combo_popup"));
        // Save leaves the popup shown, so it is closed here before the combo box and its window
        // are destroyed.
        combo.hidePopup();
    }
};

QTEST_MAIN(TestGallery)
#include "test_gallery.moc"
