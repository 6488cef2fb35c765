/*
 * Builds the form in code on a grid of six rows and three columns. Rows 0 and 5 are stretching
 * spacers, rows 1 to 4 hold the text in column 1, the logo sits in column 0 and the OK button in
 * column 2. setupUi creates the widgets and names them, then calls retranslateUi for the texts,
 * which needs the label and button pointers to be set.
 */
#include "ui/MainFrame/AboutWnd.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPixmap>
#include <QSpacerItem>

#include "ui/Public/Controls/Buttons.h"

namespace CorvaneUiForMac
{

void Ui_pAboutWnd::setupUi(QWidget* pAboutWnd)
{
    // A name the caller has already given is kept.
    if (pAboutWnd->objectName().isEmpty())
        pAboutWnd->setObjectName(QStringLiteral("CorvaneUiForMac__pAboutWnd"));
    pAboutWnd->resize(634, 211);
    gridLayout = new QGridLayout(pAboutWnd);
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer, 0, 0, 1, 3);

    // With bFixed a caption stays at its hinted width, and the value beside it takes the rest of
    // the row.
    auto textLabel = [pAboutWnd](const char* pszName, bool bFixed)
    {
        auto* pLabel = new QLabel(pAboutWnd);
        pLabel->setObjectName(QString::fromLatin1(pszName));
        pLabel->setMinimumHeight(24);
        pLabel->setMaximumHeight(24);
        if (bFixed)
            pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        return pLabel;
    };
    // The layout and label pointers come in by reference, so each call fills the form's public
    // members.
    auto row = [&](QHBoxLayout*& pLayout, QLabel*& pCaption, const char* pszCaption, QLabel*& pValue,
                   const char* pszValue, int nRow)
    {
        pLayout = new QHBoxLayout;
        pLayout->setSpacing(6);
        pCaption = textLabel(pszCaption, true);
        pValue = textLabel(pszValue, false);
        pLayout->addWidget(pCaption);
        pLayout->addWidget(pValue);
        gridLayout->addLayout(pLayout, nRow, 1);
    };

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(6);
    m_pRightsLabel = textLabel("m_pRightsLabel", false);
    horizontalLayout->addWidget(m_pRightsLabel);
    gridLayout->addLayout(horizontalLayout, 1, 1);
    row(horizontalLayout_2, label_5, "label_5", label_6, "label_6", 2);
    row(horizontalLayout_3, label_7, "label_7", label_8, "label_8", 3);
    row(horizontalLayout_4, label_9, "label_9", label_10, "label_10", 4);

    m_pOkBtn = new CPushButton(pAboutWnd);
    m_pOkBtn->setObjectName(QStringLiteral("m_pOkBtn"));
    m_pOkBtn->setFixedWidth(80);
    gridLayout->addWidget(m_pOkBtn, 4, 2);
    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_2, 5, 0, 1, 3);

    label = new CDoubleClickLabel(pAboutWnd);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedWidth(60);
    label->setPixmap(QPixmap(QStringLiteral(":/images/title/Eye.png")));
    label->setAlignment(Qt::AlignCenter);
    // Starts at row 2 and spans two rows, so the logo stands beside the name and version lines.
    gridLayout->addWidget(label, 2, 0, 2, 1);

    retranslateUi(pAboutWnd);
    // Connects slots of pAboutWnd named on_<object name>_<signal>, so it must follow the
    // setObjectName calls.
    QMetaObject::connectSlotsByName(pAboutWnd);
}

void Ui_pAboutWnd::retranslateUi(QWidget* pAboutWnd)
{
    // The context string is part of the lookup key: changed here alone, it no longer matches the
    // translations and the source texts appear.
    auto tr = [](const char* pszText) { return QCoreApplication::translate("CorvaneUiForMac::pAboutWnd", pszText); };
    pAboutWnd->setWindowTitle(tr("About"));
    label_5->setText(tr("Name:"));
    label_6->setText(tr("Product name"));
    label_7->setText(tr("Version:"));
    label_8->setText(tr("Version number"));
    label_9->setText(tr("Camera number for management:"));
    label_10->setText(QStringLiteral("256"));
    m_pOkBtn->setText(tr("OK"));
    label->setText(QString());
    m_pRightsLabel->setText(tr("All rights reserved."));
}

} // namespace CorvaneUiForMac
