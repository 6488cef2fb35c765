/*
 * Implements two kinds of named radio item. The first holds a radio button, an edit and a label
 * side by side, shows one of them at a time and passes each new text to all three; clicking or
 * focusing it reports its id. The second opens a temporary line edit over itself on a double click
 * and takes over the text when editing ends. Both watch their editor's keys through an event
 * filter, which sees a key before the editor does.
 */
#include "ui/Public/Controls/RadioButtons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "ui/Public/Controls/LineEdits.h"
#include "ui/Public/Controls/ToolTip.h"

CRadioEditComb::CRadioEditComb(QWidget* pParent) : QFrame(pParent)
{
    Build();
}

CRadioEditComb::CRadioEditComb(const QString& strText, QWidget* pParent) : QFrame(pParent), m_strText(strText)
{
    Build();
}

void CRadioEditComb::Build()
{
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_pRadio = new QRadioButton(this);
    m_pRadio->setMinimumWidth(90);
    m_pLayout->addWidget(m_pRadio);
    m_pEdit = new CValidateLineEdit(this);
    m_pEdit->setFixedWidth(120);
    m_pEdit->installEventFilter(this);
    m_pLayout->addWidget(m_pEdit);
    m_pLabel = new QLabel(this);
    m_pLabel->setFixedWidth(120);
    m_pLayout->addWidget(m_pLabel);
    m_pLayout->addItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setFixedSize(130, 30);
    connect(m_pRadio, &QRadioButton::clicked, this, &CRadioEditComb::OnSetSelected);
    connect(m_pEdit, &CLineEdit::SignalFocusIn, this, &CRadioEditComb::OnSetSelected);
    connect(m_pEdit, &CValidateLineEdit::SignalTextChanged, this, &CRadioEditComb::OnSetText);
}

void CRadioEditComb::SetShowOption(ShowOption option)
{
    // m_option starts at 0, which is no ShowOption value, so the first call takes effect whatever
    // it asks for.
    if (int(option) == m_option)
        return;
    m_option = option;
    switch (option)
    {
    case ShowRadio:
        // The QFrame selector also matches the label, since QLabel derives from QFrame.
        setStyleSheet(QStringLiteral("QFrame{background-color: transparent;}"));
        m_pEdit->hide();
        m_pLabel->hide();
        m_pRadio->show();
        m_pRadio->setToolTip(m_strText);
        break;
    case ShowEdit:
        m_pEdit->show();
        m_pRadio->hide();
        m_pLabel->hide();
        break;
    case ShowLabel:
        m_pLabel->show();
        m_pRadio->hide();
        m_pEdit->hide();
        break;
    }
}

void CRadioEditComb::SetText(const QString& strText)
{
    // Stored before the edit is filled: if that raises SignalTextChanged, OnSetText() finds equal
    // texts and the round trip ends.
    m_strText = strText;
    m_pEdit->setText(strText);
    m_pLabel->setText(strText);
    const QFontMetrics fm(font());
    // The radio shows a version cut to its present width, so read the full name from GetText(),
    // not from the button.
    m_pRadio->setText(fm.elidedText(strText, Qt::ElideRight, m_pRadio->contentsRect().width(), Qt::TextShowMnemonic));
    m_pRadio->setToolTip(strText);
}

void CRadioEditComb::OnSetText(const QString& strText)
{
    if (strText != m_strText)
        SetText(strText);
}

void CRadioEditComb::SetSelected(bool bSelected, bool bRestyle)
{
    m_bSelected = bSelected;
    // setChecked() does not raise clicked(), so selecting from code sends no SignalSelected.
    m_pRadio->setChecked(bSelected);
    if (bRestyle)
        setStyleSheet(bSelected ? QStringLiteral("QFrame{background-color: rgb(127, 127, 127);}")
                                : QStringLiteral("QFrame{background-color: transparent;}"));
}

void CRadioEditComb::OnSetSelected()
{
    // A click can switch off a radio button that has no siblings, so it is checked again here.
    // When the edit is the sender the cast gives null and just the signal goes out.
    if (auto* pRadio = qobject_cast<QRadioButton*>(sender()))
        pRadio->setChecked(true);
    emit SignalSelected(m_nId);
}

void CRadioEditComb::SetValidator(const QValidator* pValidator)
{
    m_pEdit->setValidator(pValidator);
    m_pValidator = pValidator;
}

void CRadioEditComb::ShowTooltip(const QString& strText)
{
    m_strTip = strText;
    m_pEdit->setFocus(Qt::OtherFocusReason);
    // Focus is set first; the tip then goes to the edit's top left corner in screen coordinates.
    CToolTip::showText(m_pEdit->mapToGlobal(QPoint(0, 0)), strText, nullptr);
}

bool CRadioEditComb::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == m_pEdit && pEvent->type() == QEvent::KeyPress)
    {
        switch (static_cast<QKeyEvent*>(pEvent)->key())
        {
        case Qt::Key_Escape:
            m_pEdit->blockSignals(true);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select:
            // Commits the typed text. Returning true keeps the key from the edit and its parents.
            if (m_pEdit->text() != m_strText)
                SetText(m_pEdit->text());
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(pObject, pEvent);
}

CRadioButton::CRadioButton(QWidget* pParent) : QRadioButton(pParent) {}

CRadioButton::CRadioButton(const QString& strText, QWidget* pParent) : QRadioButton(strText, pParent) {}

void CRadioButton::Init()
{
    m_bEditable = false;
    m_pValidator = nullptr;
}

void CRadioButton::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    QRadioButton::mouseDoubleClickEvent(pEvent);
    if (!m_bEditable)
        return;
    // A closed editor is deleted, so only one lives at a time.
    auto* pEditor = new CLineEdit(this);
    // Closing the editor is enough to free it, and m_pEditor, a QPointer, then turns null by
    // itself.
    pEditor->setAttribute(Qt::WA_DeleteOnClose);
    // Covers the whole button, so the editor appears in place of the text.
    pEditor->setGeometry(rect());
    pEditor->setText(text());
    pEditor->selectAll();
    pEditor->installEventFilter(this);
    connect(pEditor, &CLineEdit::SignalEditingFinished, this, &CRadioButton::OnSetText);
    // Losing the focus also raises editingFinished(), so clicking elsewhere closes the editor too.
    connect(pEditor, &QLineEdit::editingFinished, pEditor, &QWidget::close);
    pEditor->show();
    pEditor->setFocus(Qt::OtherFocusReason);
    m_pEditor = pEditor;
}

bool CRadioButton::eventFilter(QObject* pObject, QEvent* pEvent)
{
    auto* pEditor = qobject_cast<CLineEdit*>(pObject);
    if (pEditor && pEvent->type() == QEvent::KeyPress)
    {
        switch (static_cast<QKeyEvent*>(pEvent)->key())
        {
        case Qt::Key_Escape:
            // Blocked before closing, because the loss of focus would otherwise report the end of
            // editing and commit the text. The editor is deleted afterwards, so the block need not
            // be lifted.
            pEditor->blockSignals(true);
            pEditor->close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select:
            pEditor->close();
            return true;
        default:
            break;
        }
    }
    return QRadioButton::eventFilter(pObject, pEvent);
}

void CRadioButton::OnSetText(const QString& strText)
{
    // An unchanged name sends no SignalTextChanged.
    if (strText == text())
        return;
    setText(strText);
    emit SignalTextChanged(strText);
}
