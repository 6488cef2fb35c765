/*
 * Provides a combo box that shows its text as a tooltip, and an editable one that filters its
 * items while the user types. Typed text sets a wildcard filter on a proxy model, and a separate
 * pop-up list shows the remaining rows. The pop-up receives the keyboard while open, so
 * eventFilter decides whether a key drives the list, closes it or goes back to the combo box. A
 * chosen row is mapped from the proxy to the source model before it becomes the current index, so
 * the proxy and the combo box must share one model.
 */
#include "ui/Public/Controls/ComboBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyleOptionComboBox>

#include "ui/Public/Common/ScreenAdapter.h"

CComboBox::CComboBox(QWidget* pParent) : QComboBox(pParent)
{
    // Two signals are needed: the first follows typing in the edit field, the second a change of
    // the selected item.
    connect(this, &QComboBox::editTextChanged, this, &CComboBox::OnTextChanged);
    connect(this, &QComboBox::currentTextChanged, this, &CComboBox::OnTextChanged);
}

void CComboBox::OnTextChanged(const QString& strText)
{
    setToolTip(strText);
}

void CComboBox::AddItem(const QString& strText, QString strToolTip, const QVariant& userData)
{
    addItem(strText, userData);
    // addItem appends, so the new item is in the last row.
    setItemData(count() - 1, strToolTip, Qt::ToolTipRole);
}

void CComboBox::mousePressEvent(QMouseEvent* pEvent)
{
    QStyleOptionComboBox option;
    option.initFrom(this);
    if (isEditable())
    {
        // The style needs these fields to find the arrow; initFrom fills in only the general
        // widget state. In an editable box only the arrow opens the list, and other presses are
        // ignored so that they reach the parent.
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QStyle::SubControl hit =
            style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, pEvent->pos(), this);
        if (hit == QStyle::SC_ComboBoxArrow)
            QComboBox::mousePressEvent(pEvent);
        else
            pEvent->ignore();
        return;
    }
    if (rect().contains(pEvent->pos()))
        QComboBox::mousePressEvent(pEvent);
    else
        pEvent->ignore();
}

CFilterComboBox::CFilterComboBox(QWidget* pParent) : CComboBox(pParent)
{
    // Must come first, because lineEdit() is null until the box is editable. Qt's own completer is
    // then removed so that it does not compete with the filter list.
    setEditable(true);
    setCompleter(nullptr);
    m_pView = new QListView(this);
    m_pView->setAttribute(Qt::WA_SetStyle);
    setView(m_pView);
    // Created without a parent as a window of its own, so the destructor has to delete it.
    m_pCompletion = new QListView(nullptr);
    m_pCompletion->setWindowFlags(Qt::Popup);
    m_pCompletion->setFocusPolicy(Qt::NoFocus);
    m_pCompletion->setAttribute(Qt::WA_SetStyle);
    // The list never takes focus itself; the focus proxy and the event filter keep typing directed
    // at the combo box.
    m_pCompletion->setFocusProxy(this);
    m_pCompletion->installEventFilter(this);
    m_pProxy = new QSortFilterProxyModel(this);
    m_pProxy->setFilterKeyColumn(0);
    m_pProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_pProxy->setSourceModel(model());
    m_pCompletion->setModel(m_pProxy);
    // The order of these two connections matters, as slots run in the order they were connected:
    // the filter must be updated before the list is sized by its row count. Being a wildcard
    // filter, it treats * and ? in the typed text as placeholders.
    connect(lineEdit(), &QLineEdit::textEdited, m_pProxy, &QSortFilterProxyModel::setFilterWildcard);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CFilterComboBox::OnShowFilterCompletion);
    connect(m_pCompletion, &QListView::clicked, this, &CFilterComboBox::OnComplete);
    connect(this, &CFilterComboBox::SignalActivated, m_pCompletion, &QWidget::hide);
}

CFilterComboBox::~CFilterComboBox()
{
    delete m_pCompletion;
}

// Both get the same model, since OnComplete and ChooseCurrent use source rows of the proxy as
// combo box rows.
void CFilterComboBox::setModel(QAbstractItemModel* pModel)
{
    m_pProxy->setSourceModel(pModel);
    QComboBox::setModel(pModel);
}

void CFilterComboBox::OnShowFilterCompletion()
{
    // An invalid rectangle stands for the whole combo box as anchor.
    ShowGeometry(QRect());
}

// p is where the list would start below the anchor, in screen coordinates. The list goes below if
// its height fits, otherwise to the side with more room, shortened if needed. Example: screen 0 to
// 1079, p.y 1000, anchor height 24, list height 200. Room above is 978 and below 79, so y becomes
// 1000 - 200 - 24 + 2 = 778 and the list ends at 977, just above the anchor.
QRect CFilterComboBox::CompletionGeometry(QPoint p, int nAnchorHeight, int nWidth, int nHeight, int nMinHeight,
                                          const QRect& rcScreen)
{
    int w = qMin(nWidth, rcScreen.width());
    // The width is already limited to the screen, so moving left for the right edge cannot push
    // the list past the left one.
    if (p.x() + w > rcScreen.left() + rcScreen.width())
        p.setX(rcScreen.left() + rcScreen.width() - w);
    if (p.x() < rcScreen.left())
        p.setX(rcScreen.left());
    // The 2 matches ShowGeometry, which places p two pixels above the lower end of the combo box.
    const int nTop = p.y() - nAnchorHeight - rcScreen.top() + 2;
    const int nScreenBottom = rcScreen.top() + rcScreen.height() - 1;
    const int nBottom = nScreenBottom - p.y();
    int h = qMax(nHeight, nMinHeight);
    if (h > nBottom)
    {
        h = qMin(qMax(nTop, nBottom), h);
        if (nTop > nBottom)
            p.setY(p.y() - h - nAnchorHeight + 2);
    }
    return QRect(p, QSize(w, h));
}

void CFilterComboBox::ShowGeometry(const QRect& rect)
{
    const int nRows = m_pProxy->rowCount();
    if (nRows == 0)
        return;
    qCorvane::CScreenAdapter& screens = qCorvane::Screens();
    const QRect rcScreen = screens.AvailableGeometry(screens.ScreenOf(this));
    // Height for the matching rows, at most maxVisibleItems(), plus 6 pixels: three rows of 20
    // give 66. More rows scroll.
    int h = m_pCompletion->sizeHintForRow(0) * qMin(nRows, maxVisibleItems()) + 6;
    if (m_pCompletion->horizontalScrollBar()->isVisible())
        h += m_pCompletion->horizontalScrollBar()->sizeHint().height();
    int nAnchor, w;
    QPoint p;
    if (rect.isValid())
    {
        nAnchor = rect.height();
        w = rect.width();
        p = mapToGlobal(layoutDirection() == Qt::RightToLeft ? rect.bottomRight() : rect.bottomLeft());
    }
    else
    {
        nAnchor = height();
        w = width();
        p = mapToGlobal(QPoint(0, height() - 2));
    }
    m_pCompletion->setGeometry(CompletionGeometry(p, nAnchor, w, h, m_pCompletion->minimumHeight(), rcScreen));
    if (m_pCompletion->isHidden())
        m_pCompletion->show();
}

void CFilterComboBox::OnComplete(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Row 0 of the filtered list may be row 5 of the model, so the index is mapped before use.
    // SignalActivated carries the source index and also hides the list.
    const QModelIndex source = m_pProxy->mapToSource(index);
    setCurrentIndex(source.row());
    emit SignalActivated(source);
}

void CFilterComboBox::ChooseCurrent()
{
    // Read before hiding. With no row selected the list just closes and the typed text stays.
    const QModelIndex current = m_pCompletion->currentIndex();
    m_pCompletion->hide();
    if (current.isValid())
    {
        const QModelIndex source = m_pProxy->mapToSource(current);
        setCurrentIndex(source.row());
        emit SignalActivated(source);
    }
}

// Returning true ends the handling of an event, and returning false lets the list handle it.
bool CFilterComboBox::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject != m_pCompletion)
        return CComboBox::eventFilter(pObject, pEvent);
    if (pEvent->type() == QEvent::MouseButtonPress)
    {
        // An open pop-up also receives presses outside itself; such a press closes the list and
        // goes no further.
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (!m_pCompletion->rect().contains(pMouse->pos()))
        {
            m_pCompletion->hide();
            return true;
        }
        return false;
    }
    if (pEvent->type() != QEvent::KeyPress)
        return CComboBox::eventFilter(pObject, pEvent);
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    const QModelIndex current = m_pCompletion->currentIndex();
    const int nLast = m_pProxy->rowCount() - 1;
    switch (pKey->key())
    {
    case Qt::Key_Escape:
    case Qt::Key_Backtab:
        m_pCompletion->hide();
        // Passes the key on to the combo box after closing, so it still has its usual effect
        // there.
        event(pEvent);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        ChooseCurrent();
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // With Ctrl the key moves within the list; without it the key is forwarded below and moves
        // the text cursor.
        if (pKey->modifiers() & Qt::ControlModifier)
            return false;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    case Qt::Key_Up:
        // With nothing selected, Up starts at the last row and Down at the first. At either end
        // the key is swallowed, so the selection does not wrap around.
        if (!current.isValid())
        {
            m_pCompletion->setCurrentIndex(m_pProxy->index(nLast, 0));
            return true;
        }
        return current.row() == 0;
    case Qt::Key_Down:
        if (!current.isValid())
        {
            m_pCompletion->setCurrentIndex(m_pProxy->index(0, 0));
            return true;
        }
        return current.row() == nLast;
    case Qt::Key_F4:
        if (pKey->modifiers() & Qt::AltModifier)
        {
            m_pCompletion->hide();
            event(pEvent);
            return true;
        }
        break;
    default:
        break;
    }
    // Cleared first so that isAccepted() tells whether the combo box used the key. If it did, the
    // list is sized and placed again for the rows now matching.
    pKey->ignore();
    event(pEvent);
    if (pKey->isAccepted())
        ShowGeometry(QRect());
    return true;
}
