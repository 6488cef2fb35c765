/*
 * Builds a family of single-line fields out of QLineEdit, each adding one behaviour by catching
 * its signals or events and sending signals of its own. Typed text enters through textChanged: the
 * validating field puts a refused text back, the fancy field refreshes its buttons and margins,
 * and the filter field built on it reports the new filter. The search field is a plain widget that
 * lays a filter field beside a button and forwards the signals of both. In the fancy field the
 * text margins also set the button geometry, so the margins have to be worked out before the
 * buttons are placed.
 */
#include "ui/Public/Controls/LineEdits.h"

#include <QCursor>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

#include "ui/Public/Common/Validator.h"
#include "ui/Public/Controls/Buttons.h"

#include "ui/Public/Controls/ToolTip.h"

CLineEdit::CLineEdit(QWidget* pParent) : QLineEdit(pParent)
{
    connect(this, &QLineEdit::editingFinished, this, &CLineEdit::OnEditingFinished);
}

void CLineEdit::OnEditingFinished()
{
    emit SignalEditingFinished(text());
}

void CLineEdit::mousePressEvent(QMouseEvent* pEvent)
{
    // The base class moves the cursor to the pressed spot, so it has to run first for the signal
    // to carry the new position.
    QLineEdit::mousePressEvent(pEvent);
    emit SignalCursorPosition(cursorPosition());
}

void CLineEdit::focusInEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusInEvent(pEvent);
    emit SignalFocusIn();
}

CValidateLineEdit::CValidateLineEdit(QWidget* pParent)
    : CLineEdit(pParent), m_regExp(QStringLiteral("(\\/|\\\\|\\:|\\*|\\?|\\\"|\\<|\\>|\\|)"))
{
    connect(this, &QLineEdit::textChanged, this, &CValidateLineEdit::OnTextChanged);
}

// The expression describes what is forbidden: a text with a match anywhere in it is refused. The
// text already in the field is not checked again here, only on its next change.
void CValidateLineEdit::SetRegExp(const QRegularExpression& re, const QString& strToolTip)
{
    m_regExp = re;
    m_strToolTip = strToolTip;
    m_bOwnToolTip = true;
}

void CValidateLineEdit::OnTextChanged(const QString& strText)
{
    // If the last valid text is "cam1" and a colon is typed, "cam1:" matches and falls through to
    // the restore below.
    if (!m_regExp.match(strText).hasMatch())
    {
        // This also catches the nested call made by setText below, where the restored text equals
        // the last valid one, so putting a text back sends no SignalTextChanged.
        if (strText != m_strLastValid)
        {
            m_strLastValid = strText;
            emit SignalTextChanged(strText);
        }
        return;
    }
    // Emits textChanged and so enters this slot again before the tool tip is shown.
    // QLineEdit::setText also leaves the cursor at the end of the text.
    setText(m_strLastValid);
    const QString strTip = m_bOwnToolTip
                               ? m_strToolTip
                               : tr("Input cannot contain any of the following characters:") +
                                     QStringLiteral("\n / \\ : * ? \" < > |");
    CToolTip::showText(mapToGlobal(QPoint(0, 0)), strTip, this);
}

CValidateLineEditEx::CValidateLineEditEx(QWidget* pParent) : CValidateLineEdit(pParent)
{
    SetRegExp(QRegularExpression(QStringLiteral("(\\'|\\/|\\\\|\\:|\\*|\\?|\\\"|\\<|\\>|\\|)")),
              tr("Input cannot contain any of the following characters:") +
                  QStringLiteral("\n ' / \\ : * ? \" < > |"));
}

CPasswordLineEdit::CPasswordLineEdit(QWidget* pParent) : QLineEdit(pParent)
{
    setEchoMode(QLineEdit::Password);
}

void CPasswordLineEdit::keyPressEvent(QKeyEvent* pEvent)
{
    // Returning without ignoring the event leaves it accepted, so the key combination does not
    // travel on to the parent widget either.
    if (pEvent->matches(QKeySequence::Paste) || pEvent->matches(QKeySequence::Copy) ||
        pEvent->matches(QKeySequence::Cut))
        return;
    QLineEdit::keyPressEvent(pEvent);
}

// ---------------------------------------------------------------- fancy

CFancyLineEdit::CFancyLineEdit(QWidget* pParent) : QLineEdit(pParent)
{
    // Both buttons exist from here on and start hidden, so the other methods use pButton without a
    // null check. They are children of the field, which deletes them.
    for (CSide& side : m_sides)
    {
        side.pButton = new CIconButton(this);
        // Lets eventFilter see a button receive focus, which the menu on tab focus depends on.
        side.pButton->installEventFilter(this);
        side.pButton->hide();
        side.pButton->SetAutoHide(false);
        connect(side.pButton, &QPushButton::clicked, this, &CFancyLineEdit::OnIconClicked);
    }
    // UpdateMargins asks the style for its class, so the style is settled first.
    ensurePolished();
    UpdateMargins();
    connect(this, &QLineEdit::textChanged, this, &CFancyLineEdit::OnCheckButtons);
}

CFancyLineEdit::~CFancyLineEdit() = default;

CIconButton* CFancyLineEdit::Button(Side side) const
{
    return m_sides[side].pButton;
}

void CFancyLineEdit::SetButtonVisible(Side side, bool bVisible)
{
    m_sides[side].pButton->setVisible(bVisible);
    // Has to be set before UpdateMargins, which reserves room by this flag. IsButtonVisible also
    // returns the flag, so its answer does not depend on whether the field itself is on screen.
    m_sides[side].bEnabled = bVisible;
    UpdateMargins();
}

bool CFancyLineEdit::IsButtonVisible(Side side) const
{
    return m_sides[side].bEnabled;
}

void CFancyLineEdit::SetButtonPixmap(Side side, const QPixmap& pixmap)
{
    m_sides[side].pixmap = pixmap;
    m_sides[side].pButton->SetPixmap(pixmap);
    UpdateMargins();
    UpdateButtonPositions();
    update();
}

QPixmap CFancyLineEdit::ButtonPixmap(Side side) const
{
    return m_sides[side].pixmap;
}

// From now on a click on this button opens the menu instead of sending the click signals. Only the
// pointer is stored, and nothing here deletes the menu.
void CFancyLineEdit::SetButtonMenu(Side side, QMenu* pMenu)
{
    m_sides[side].pMenu = pMenu;
    m_sides[side].pButton->SetIconOpacity(1.0f);
}

QMenu* CFancyLineEdit::ButtonMenu(Side side) const
{
    return m_sides[side].pMenu;
}

void CFancyLineEdit::SetMenuTabFocusTrigger(Side side, bool bOn)
{
    // An unchanged setting returns early and so leaves alone a policy given through
    // SetButtonFocusPolicy; a real change overwrites that policy.
    if (m_sides[side].bMenuTabFocus == bOn)
        return;
    m_sides[side].bMenuTabFocus = bOn;
    m_sides[side].pButton->setFocusPolicy(bOn ? Qt::TabFocus : Qt::NoFocus);
}

bool CFancyLineEdit::HasMenuTabFocusTrigger(Side side) const
{
    return m_sides[side].bMenuTabFocus;
}

void CFancyLineEdit::SetAutoHideButton(Side side, bool bOn)
{
    m_sides[side].pButton->SetAutoHide(bOn);
    // Brings the button in line with the present text at once, since OnCheckButtons acts only on
    // later changes. Without auto-hide the button is fully opaque.
    m_sides[side].pButton->SetIconOpacity(bOn ? (text().isEmpty() ? 0.0f : 1.0f) : 1.0f);
}

bool CFancyLineEdit::HasAutoHideButton(Side side) const
{
    return m_sides[side].pButton->HasAutoHide();
}

void CFancyLineEdit::SetButtonToolTip(Side, const QString& strTip)
{
    // Only stored here; OnCheckButtons hands it to the auto-hide buttons when the field goes from
    // empty to filled.
    m_strToolTip = strTip;
}

void CFancyLineEdit::SetButtonFocusPolicy(Side side, Qt::FocusPolicy policy)
{
    m_sides[side].pButton->setFocusPolicy(policy);
}

// Left and Right are logical sides that swap ends in a right-to-left layout, while text margins
// are physical, so the sides are first mapped to the ends they occupy. A pixmap 16 wide gives a
// margin of 24.
void CFancyLineEdit::UpdateMargins()
{
    const bool bLeftToRight = layoutDirection() == Qt::LeftToRight;
    const Side visualLeft = bLeftToRight ? Left : Right;
    const Side visualRight = bLeftToRight ? Right : Left;
    int nLeftWidth = m_sides[visualLeft].pixmap.width() + 8;
    int nRightWidth = m_sides[visualRight].pixmap.width() + 8;
    if (style()->inherits("OxygenStyle"))
    {
        nLeftWidth = qMax(24, nLeftWidth);
        nRightWidth = qMax(24, nRightWidth);
    }
    const int nLeft = m_sides[visualLeft].bEnabled ? nLeftWidth : 0;
    // The right end gives up room only while there is text, whereas the left end keeps its margin
    // as long as its button is enabled. That is why each text change has to come back through
    // here.
    const int nRight = m_sides[visualRight].bEnabled && !text().isEmpty() ? nRightWidth : 0;
    setTextMargins(nLeft, 0, nRight, 0);
    UpdateButtonPositions();
}

// Derives the button widths from the current text margins: with a right margin of 24 the button is
// 28 wide and starts at width() - 28. It has to run again when either the margins or the field
// size change.
void CFancyLineEdit::UpdateButtonPositions()
{
    const bool bLeftToRight = layoutDirection() == Qt::LeftToRight;
    const QMargins margins = textMargins();
    CIconButton* pVisualLeft = m_sides[bLeftToRight ? Left : Right].pButton;
    CIconButton* pVisualRight = m_sides[bLeftToRight ? Right : Left].pButton;
    pVisualLeft->setGeometry(0, 0, margins.left() + 4, height());
    const int nRightWidth = margins.right() + 4;
    pVisualRight->setGeometry(width() - nRightWidth, 0, nRightWidth, height());
}

void CFancyLineEdit::resizeEvent(QResizeEvent* pEvent)
{
    QLineEdit::resizeEvent(pEvent);
    UpdateButtonPositions();
}

void CFancyLineEdit::OnCheckButtons(const QString& strText)
{
    // m_strOldText serves as a record of whether the field was empty and is not updated on every
    // change. Going from "" to "a" shows the buttons, "a" to "ab" skips this block, and "ab" to ""
    // hides them, so the animation does not restart with each key.
    if (m_strOldText.isEmpty() || strText.isEmpty())
    {
        for (CSide& side : m_sides)
        {
            if (side.pButton->HasAutoHide())
            {
                side.pButton->AnimateShow(!strText.isEmpty());
                side.pButton->setToolTip(strText.isEmpty() ? QString() : m_strToolTip);
            }
        }
        m_strOldText = strText;
    }
    UpdateMargins();
}

void CFancyLineEdit::OnIconClicked()
{
    // Both buttons share this slot, so the side is found from the sender. A call that does not
    // come from one of the two buttons ends without effect.
    auto* pButton = qobject_cast<CIconButton*>(sender());
    int nIndex = -1;
    for (int i = 0; i < 2; ++i)
        if (m_sides[i].pButton == pButton)
            nIndex = i;
    if (nIndex < 0)
        return;
    if (QMenu* pMenu = m_sides[nIndex].pMenu)
    {
        // A menu takes the place of the click signals. exec blocks until the menu closes.
        pMenu->exec(QCursor::pos());
        return;
    }
    emit SignalButtonClicked(Side(nIndex));
    if (nIndex == Right)
        emit SignalRightButtonClicked();
    else
        emit SignalLeftButtonClicked();
}

// Opens a button's menu when the button receives focus, provided it has a menu and the tab trigger
// is on. Other events go to the base class.
bool CFancyLineEdit::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::FocusIn)
    {
        for (CSide& side : m_sides)
        {
            if (pObject == side.pButton && side.pMenu && side.bMenuTabFocus)
            {
                // Focus returns to the text field before the menu opens, so it does not rest on
                // the button once the menu closes.
                setFocus();
                side.pMenu->exec(side.pButton->mapToGlobal(side.pButton->rect().center()));
                return true;
            }
        }
    }
    return QLineEdit::eventFilter(pObject, pEvent);
}

// ---------------------------------------------------------------- filter

CFilterLineEdit::CFilterLineEdit(QWidget* pParent) : CFancyLineEdit(pParent), m_strLastFilter(text())
{
    const QIcon icon(QStringLiteral(":/images/public/lineEdit/EditClear.png"));
    SetButtonPixmap(Right, icon.pixmap(16, 16, QIcon::Normal, QIcon::Off));
    SetButtonVisible(Right, true);
    setPlaceholderText(tr("Filter"));
    SetButtonToolTip(Right, tr("Clear Text"));
    // The field is still empty here, so this makes the enabled button fully transparent until text
    // arrives.
    SetAutoHideButton(Right, true);
    // Clearing raises textChanged, so a click on the button also reports an empty filter through
    // OnTextChanged.
    connect(this, &CFancyLineEdit::SignalRightButtonClicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &CFilterLineEdit::OnTextChanged);
}

void CFilterLineEdit::OnTextChanged()
{
    if (text() == m_strLastFilter)
        return;
    // Stored before the signal, so a slot that changes the text again is compared with the value
    // just reported.
    m_strLastFilter = text();
    emit SignalFilterChanged(m_strLastFilter);
}

// ---------------------------------------------------------------- search

CSearchLineEdit::CSearchLineEdit(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("CorvaneUiForMac__CSearchLineEditUi"));
    resize(311, 23);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(23);
    setMaximumHeight(23);
    auto* pGrid = new QGridLayout(this);
    pGrid->setObjectName(QStringLiteral("gridLayout"));
    pGrid->setSpacing(0);
    pGrid->setContentsMargins(0, 0, 0, 0);
    m_pFilterLineEdit = new CFilterLineEdit(this);
    m_pFilterLineEdit->setObjectName(QStringLiteral("m_pFilterLineEdit"));
    m_pFilterLineEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pFilterLineEdit->setStyleSheet(QStringLiteral(
        "QLineEdit{border-image: url(:images/public/lineEdit/SearchEdit.png) 2 2 2 3; border-width: 2px 2px 2px 3px;"
        " min-height: 0px; padding: 0px 2px;}"
        "QLineEdit:hover{border-image: url(:images/public/lineEdit/SearchEditHover.png) 2 2 2 3;}"
        "QLineEdit:disabled{border-image: url(:images/public/lineEdit/SearchEditDisable.png) 2 2 2 3;}"));
    pGrid->addWidget(m_pFilterLineEdit, 0, 0);
    m_pSearchBtn = new CPushButton(this);
    m_pSearchBtn->setObjectName(QStringLiteral("m_pSearchBtn"));
    m_pSearchBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_pSearchBtn->setFixedWidth(23);
    m_pSearchBtn->setIconSize(QSize(23, 23));
    m_pSearchBtn->setStyleSheet(QStringLiteral(
        "QPushButton{border-image: url(:images/public/lineEdit/Search.png); border: none; min-height: 0px;"
        " padding: 0px;}"
        "QPushButton:hover{border-image: url(:images/public/lineEdit/SearchHover.png);}"));
    pGrid->addWidget(m_pSearchBtn, 0, 1);
    // Replaces the placeholder set by the filter field's own constructor.
    m_pFilterLineEdit->setPlaceholderText(tr("Search..."));
    connect(m_pFilterLineEdit, &CFilterLineEdit::SignalFilterChanged, this, &CSearchLineEdit::SignalFilterChanged);
    connect(m_pSearchBtn, &QPushButton::clicked, this, &CSearchLineEdit::SignalSearch);
}

void CSearchLineEdit::SetPlaceholderText(const QString& strText)
{
    m_pFilterLineEdit->setPlaceholderText(strText);
}

QString CSearchLineEdit::GetCurrentFilterText() const
{
    return m_pFilterLineEdit->text();
}

void CSearchLineEdit::SetFocusToLineEdit()
{
    // With this reason QLineEdit keeps its cursor and selection; focus by Tab would select the
    // whole text.
    m_pFilterLineEdit->setFocus(Qt::OtherFocusReason);
}

bool CSearchLineEdit::LineEditHasFocus() const
{
    return m_pFilterLineEdit->hasFocus();
}

void CSearchLineEdit::SetFocusToButton()
{
    m_pSearchBtn->setFocus(Qt::OtherFocusReason);
}

void CSearchLineEdit::SetSelectContent(int nStart, int nLength)
{
    m_pFilterLineEdit->setSelection(nStart, nLength);
}

void CSearchLineEdit::SetTooltipToLineEdit(const QString& strText)
{
    m_pFilterLineEdit->setToolTip(strText);
}

void CSearchLineEdit::SetMaxLineEditLength(int nMaxBytes, QObject* pParent)
{
    // QLineEdit takes no ownership of a validator, so its lifetime is a matter for pParent and not
    // for the field.
    m_pFilterLineEdit->setValidator(new CRegExpValidator(nMaxBytes, pParent));
}

// Chains pPrevious, the field, the button and pNext in that order. Either end may be null, and its
// link is then left out.
void CSearchLineEdit::SetTabOrderWidget(QWidget* pPrevious, QWidget* pNext)
{
    if (pPrevious)
        QWidget::setTabOrder(pPrevious, m_pFilterLineEdit);
    QWidget::setTabOrder(m_pFilterLineEdit, m_pSearchBtn);
    if (pNext)
        QWidget::setTabOrder(m_pSearchBtn, pNext);
}
