/*
 * Builds the controls of the login form and lays them out in a grid nested in an outer grid.
 * setupUi() creates the widgets for registration and for login together, and the dialog then takes
 * out the rows it does not need. The texts are kept apart in retranslateUi(), which setupUi()
 * calls last because it writes to widgets that must exist by then.
 */
#include "ui/UserMgr/UserLoginWidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>

#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/ComboBoxes.h"
#include "ui/Public/Controls/LineEdits.h"

namespace CorvaneUiForMac
{

namespace
{

constexpr int kLabelWidth = 130;
constexpr int kFieldWidth = 200;
constexpr int kFieldMinHeight = 22;
constexpr int kButtonWidth = 90;
constexpr int kButtonMinHeight = 24;

// Equal minimum and maximum fix the width, so the fields start at the same x in each row,
// whichever rows the dialog removes.
void SetLabelWidth(QLabel* pLabel)
{
    pLabel->setMinimumWidth(kLabelWidth);
    pLabel->setMaximumWidth(kLabelWidth);
}

// Fixes the width but only bounds the height from below, so a style with a larger font can still
// make the field taller.
void SetFieldSize(QWidget* pField)
{
    pField->setMinimumSize(kFieldWidth, kFieldMinHeight);
    pField->setMaximumWidth(kFieldWidth);
}

void SetGridSpacing(QGridLayout* pGrid)
{
    pGrid->setHorizontalSpacing(6);
    pGrid->setVerticalSpacing(8);
}

} // namespace

// Expects a widget that has no layout yet, as the outer grid installs itself on it. The widget
// becomes the parent of all the controls and so destroys them.
void Ui_UserLoginWidget::setupUi(QWidget* pWidget)
{
    // A name that the caller has already given is kept.
    if (pWidget->objectName().isEmpty())
        pWidget->setObjectName(QStringLiteral("CorvaneUiForMac__UserLoginWidget"));

    gridLayout = new QGridLayout(pWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    SetGridSpacing(gridLayout);
    gridLayout->setContentsMargins(20, 10, 20, 15);
    // Has no parent until addLayout() below hands it to the outer grid. The controls are therefore
    // created with pWidget as their parent instead of relying on the layout.
    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    SetGridSpacing(gridLayout_2);

    m_pLabelTip = new QLabel(pWidget);
    m_pLabelTip->setObjectName(QStringLiteral("m_pLabelTip"));
    m_pLabelTip->setMinimumHeight(20);
    m_pLabelTip->setMaximumHeight(20);
    m_pLabelTip->setStyleSheet(QStringLiteral("color: rgb(70, 119, 53);"));
    // Spans all five columns: labels use column 0, fields columns 1 to 3, and column 4 holds a
    // spacer.
    gridLayout_2->addWidget(m_pLabelTip, 0, 0, 1, 5);

    // Rows 1 and 2 are alternatives: the list of names for login, the plain name edit for
    // registration. The dialog removes one of them, and for login also the verification in row 4.
    m_pLabelName = new QLabel(pWidget);
    m_pLabelName->setObjectName(QStringLiteral("m_pLabelName"));
    SetLabelWidth(m_pLabelName);
    gridLayout_2->addWidget(m_pLabelName, 1, 0);
    pUserComboBox = new CComboBox(pWidget);
    pUserComboBox->setObjectName(QStringLiteral("pUserComboBox"));
    // The dialog relies on this: it fetches the box's line edit for a validator right after setup.
    pUserComboBox->setEditable(true);
    SetFieldSize(pUserComboBox);
    gridLayout_2->addWidget(pUserComboBox, 1, 1, 1, 3);

    m_pLabelAdminName = new QLabel(pWidget);
    m_pLabelAdminName->setObjectName(QStringLiteral("m_pLabelAdminName"));
    SetLabelWidth(m_pLabelAdminName);
    gridLayout_2->addWidget(m_pLabelAdminName, 2, 0);
    m_pEditUserName = new CValidateLineEdit(pWidget);
    m_pEditUserName->setObjectName(QStringLiteral("m_pEditUserName"));
    SetFieldSize(m_pEditUserName);
    gridLayout_2->addWidget(m_pEditUserName, 2, 1, 1, 3);

    label_2 = new QLabel(pWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    SetLabelWidth(label_2);
    gridLayout_2->addWidget(label_2, 3, 0);
    pPassword = new CPasswordLineEdit(pWidget);
    pPassword->setObjectName(QStringLiteral("pPassword"));
    pPassword->setEchoMode(QLineEdit::Password);
    SetFieldSize(pPassword);
    gridLayout_2->addWidget(pPassword, 3, 1, 1, 3);
    // Takes up spare width to the right of the fields, which cannot grow themselves.
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout_2->addItem(horizontalSpacer_2, 3, 4);

    pVerPasswordLabel = new QLabel(pWidget);
    pVerPasswordLabel->setObjectName(QStringLiteral("pVerPasswordLabel"));
    SetLabelWidth(pVerPasswordLabel);
    gridLayout_2->addWidget(pVerPasswordLabel, 4, 0);
    pVerPassword = new CPasswordLineEdit(pWidget);
    pVerPassword->setObjectName(QStringLiteral("pVerPassword"));
    pVerPassword->setEchoMode(QLineEdit::Password);
    SetFieldSize(pVerPassword);
    gridLayout_2->addWidget(pVerPassword, 4, 1, 1, 3);

    m_pChkAutoLogin = new QCheckBox(pWidget);
    m_pChkAutoLogin->setObjectName(QStringLiteral("m_pChkAutoLogin"));
    gridLayout_2->addWidget(m_pChkAutoLogin, 5, 1, 1, 3);

    // Takes up spare height, which keeps the buttons in row 9 below the fields. Rows 7 and 8 are
    // empty and need no room.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout_2->addItem(verticalSpacer, 6, 1);

    // Pushes the buttons to the right. Two buttons of 90 with a gap of 6 take 186, which fits in
    // the 200 of the fields above.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout_2->addItem(horizontalSpacer, 9, 1);
    pLoginBtn = new CPushButton(pWidget);
    pLoginBtn->setObjectName(QStringLiteral("pLoginBtn"));
    pLoginBtn->setMinimumSize(kButtonWidth, kButtonMinHeight);
    pLoginBtn->setMaximumWidth(kButtonWidth);
    gridLayout_2->addWidget(pLoginBtn, 9, 2);
    pCacelBtn = new CPushButton(pWidget);
    pCacelBtn->setObjectName(QStringLiteral("pCacelBtn"));
    pCacelBtn->setMinimumSize(kButtonWidth, kButtonMinHeight);
    pCacelBtn->setMaximumWidth(kButtonWidth);
    gridLayout_2->addWidget(pCacelBtn, 9, 3);

    gridLayout->addLayout(gridLayout_2, 0, 0);
    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_2, 1, 0);

    // Links the whole chain for both forms. Qt skips hidden widgets, so Tab still moves correctly
    // after the dialog has hidden some of them.
    QWidget::setTabOrder(pUserComboBox, m_pEditUserName);
    QWidget::setTabOrder(m_pEditUserName, pPassword);
    QWidget::setTabOrder(pPassword, pVerPassword);
    QWidget::setTabOrder(pVerPassword, m_pChkAutoLogin);
    QWidget::setTabOrder(m_pChkAutoLogin, pLoginBtn);
    QWidget::setTabOrder(pLoginBtn, pCacelBtn);

    retranslateUi(pWidget);
}

// Sets the default texts, which the dialog then adapts: it clears the tip for login and renames
// the button for registration. Calling this again later would undo both.
void Ui_UserLoginWidget::retranslateUi(QWidget* pWidget)
{
    // Translations are looked up by this context and the English text. If either no longer matches
    // the translation file, the English text is shown.
    const char* const pszContext = "CorvaneUiForMac::UserLoginWidget";
    pWidget->setWindowTitle(QCoreApplication::translate(pszContext, "Login"));
    m_pLabelTip->setText(QCoreApplication::translate(pszContext, "Please create a super user for login."));
    m_pLabelName->setText(QCoreApplication::translate(pszContext, "User Name:"));
    m_pLabelAdminName->setText(QCoreApplication::translate(pszContext, "Super User:"));
    label_2->setText(QCoreApplication::translate(pszContext, "Password:"));
    pVerPasswordLabel->setText(QCoreApplication::translate(pszContext, "Verification:"));
    m_pChkAutoLogin->setText(QCoreApplication::translate(pszContext, "Automatic Login"));
    pLoginBtn->setText(QCoreApplication::translate(pszContext, "Login"));
    pCacelBtn->setText(QCoreApplication::translate(pszContext, "Cancel"));
}

} // namespace CorvaneUiForMac
