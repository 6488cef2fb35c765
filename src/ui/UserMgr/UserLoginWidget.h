// The form of the login dialog, set up into the dialog's content frame.
#pragma once

// The form holds only pointers, so declarations are enough; a source that uses a control includes
// its header.
class CComboBox;
class CPasswordLineEdit;
class CPushButton;
class CValidateLineEdit;
class QCheckBox;
class QGridLayout;
class QLabel;
class QSpacerItem;
class QWidget;

namespace CorvaneUiForMac
{

// The pointers are unset until setupUi() has run. They own nothing: the controls belong to the
// widget passed to setupUi() and must not be used after it is destroyed.
class Ui_UserLoginWidget
{
public:
    QGridLayout* gridLayout;
    QGridLayout* gridLayout_2;
    QLabel* m_pLabelTip;
    QLabel* m_pLabelName;
    CComboBox* pUserComboBox;
    QLabel* m_pLabelAdminName;
    CValidateLineEdit* m_pEditUserName;
    QLabel* label_2;
    CPasswordLineEdit* pPassword;
    QLabel* pVerPasswordLabel;
    CPasswordLineEdit* pVerPassword;
    QCheckBox* m_pChkAutoLogin;
    QSpacerItem* verticalSpacer;
    QSpacerItem* horizontalSpacer;
    QSpacerItem* horizontalSpacer_2;
    CPushButton* pLoginBtn;
    CPushButton* pCacelBtn;
    QSpacerItem* verticalSpacer_2;

    void setupUi(QWidget* pWidget);
    void retranslateUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac
