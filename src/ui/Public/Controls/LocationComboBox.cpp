/*
 * Replaces a combo box's drop-down with a separate container window that holds an item view and an
 * optional search box. The combo box owns the container and reaches view and model through it; the
 * container owns the view and forwards its presses and clicks. Opening sizes the window from the
 * view's rows and the screen, and in follow mode a click in the view comes back as the current row
 * and closes the window. A location typed into the edit field can also be looked up in the tree.
 */
#include "ui/Public/Controls/LocationComboBox.h"

#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include "ui/Public/Common/ScreenAdapter.h"
#include "ui/Public/Controls/TreeSearchBox.h"

CComboBoxTreeView::CComboBoxTreeView(QWidget* pParent) : QTreeView(pParent)
{
    setRootIsDecorated(false);
    setHeaderHidden(true);
}

CFilterViewContainer::CFilterViewContainer(QAbstractItemView* pView, bool bShowSearch, QWidget* pParent,
                                           Qt::WindowFlags flags)
    : QWidget(pParent, flags), m_bShowSearch(bShowSearch)
{
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    SetView(pView);
}

CLocationViewWidget* CFilterViewContainer::SearchBox() const
{
    // The box is found among the direct children instead of being kept in a member, so the first
    // SetView call finds none and creates it.
    return findChild<CLocationViewWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void CFilterViewContainer::SetView(QAbstractItemView* pView)
{
    if (!pView)
        return;
    CLocationViewWidget* pSearch = SearchBox();
    if (!pSearch)
    {
        pSearch = new CLocationViewWidget(this);
        m_pLayout->insertWidget(0, pSearch);
    }
    // The search box is handed the new view before the old one is deleted below.
    pSearch->SetView(pView);
    pSearch->setVisible(m_bShowSearch);
    // Setting the same view again must not delete it, so the cleanup runs only for a different
    // one.
    if (m_pView && m_pView != pView)
    {
        disconnect(m_pView, &QAbstractItemView::pressed, this, &CFilterViewContainer::SignalPressed);
        disconnect(m_pView, &QAbstractItemView::clicked, this, &CFilterViewContainer::SignalClicked);
        delete m_pView;
    }
    m_pView = pView;
    m_pView->setParent(this);
    m_pView->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pLayout->insertWidget(1, m_pView);
    // The view's own size hint is ignored, so the geometry given to the container decides.
    m_pView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With UniqueConnection, setting the same view twice does not forward each signal twice.
    connect(m_pView, &QAbstractItemView::pressed, this, &CFilterViewContainer::SignalPressed, Qt::UniqueConnection);
    connect(m_pView, &QAbstractItemView::clicked, this, &CFilterViewContainer::SignalClicked, Qt::UniqueConnection);
}

// Acts only when the parent is a combo box. The press position is translated into that combo box
// and tested against its parts to tell whether it hit the opener.
void CFilterViewContainer::mousePressEvent(QMouseEvent* pEvent)
{
    auto* pCombo = qobject_cast<QComboBox*>(parent());
    if (!pCombo)
        return;
    // initStyleOption is protected in QComboBox, so the fields the hit test needs are filled in by
    // hand.
    QStyleOptionComboBox option;
    option.initFrom(pCombo);
    option.editable = pCombo->isEditable();
    option.frame = pCombo->hasFrame();
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_ComboBoxArrow;
    const QPoint pos = pCombo->mapFromGlobal(pEvent->globalPos());
    const QStyle::SubControl hit = pCombo->style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, pos, pCombo);
    // An editable combo box opens by its arrow alone, any other by its whole area.
    const bool bOnOpener =
        pCombo->isEditable() ? hit == QStyle::SC_ComboBoxArrow : hit != QStyle::SC_None && pCombo->rect().contains(pos);
    // Qt replays the press that closes a pop-up to the widget beneath, which would open the list
    // again at once. The attribute stops that replay.
    if (bOnOpener)
        setAttribute(Qt::WA_NoMouseReplay);
    hide();
}

CLocationComboBox::CLocationComboBox(QWidget* pParent, bool bFollow) : CComboBox(pParent), m_bFollow(bFollow)
{
    setEditable(true);
    // Unlike Qt::Popup, a Qt::ToolTip window grabs no input, so typing can go on in the edit field
    // while the list is open.
    SetViewContainer(new CFilterViewContainer(new CComboBoxTreeView, false, nullptr, Qt::ToolTip));
}

CLocationComboBox::~CLocationComboBox()
{
    // The default container is created without a parent, so nothing else would delete it.
    delete m_pContainer;
}

// Takes ownership of the container. Setting the current one again returns early, since going on
// would delete the very object being set.
void CLocationComboBox::SetViewContainer(CFilterViewContainer* pContainer)
{
    if (!pContainer || pContainer == m_pContainer)
        return;
    if (m_pContainer)
    {
        m_pContainer->removeEventFilter(this);
        disconnect(m_pContainer, &CFilterViewContainer::SignalClicked, this, &CLocationComboBox::OnSetCurrentIndex);
        delete m_pContainer;
    }
    m_pContainer = pContainer;
    m_pContainer->hide();
    if (m_bFollow)
        connect(m_pContainer, &CFilterViewContainer::SignalClicked, this, &CLocationComboBox::OnSetCurrentIndex);
}

void CLocationComboBox::setModel(QAbstractItemModel* pModel)
{
    // Without follow mode the combo box keeps its own model and only the pop-up view gets the new
    // one.
    if (m_bFollow)
        CComboBox::setModel(pModel);
    if (QAbstractItemView* pView = view())
        pView->setModel(pModel);
}

QAbstractItemView* CLocationComboBox::view() const
{
    return m_pContainer ? m_pContainer->View() : nullptr;
}

QAbstractItemModel* CLocationComboBox::model() const
{
    QAbstractItemView* pView = view();
    return pView ? pView->model() : nullptr;
}

void CLocationComboBox::setView(QAbstractItemView* pView)
{
    if (m_pContainer)
        m_pContainer->SetView(pView);
}

void CLocationComboBox::SetViewSize(int nWidth, int nHeight)
{
    m_nViewWidth = nWidth;
    m_nViewHeight = nHeight;
}

void CLocationComboBox::showPopup()
{
    QAbstractItemView* pView = view();
    QAbstractItemModel* pModel = model();
    if (!pView || !pModel || pModel->rowCount() == 0)
        return;
    qCorvane::CScreenAdapter& screens = qCorvane::Screens();
    const QRect rcScreen = screens.AvailableGeometry(screens.ScreenOf(this));
    // Only top-level rows count, up to maxVisibleItems. With rows 20 high, 30 of them and a limit
    // of 10, the height is 20 * 10 + 6 = 206.
    int h = pView->sizeHintForRow(0) * qMin(pModel->rowCount(), maxVisibleItems()) + 6;
    if (pView->horizontalScrollBar()->isVisible())
        h += pView->horizontalScrollBar()->height();
    // The same placement as the filter combo box's completion list.
    const QRect rc = CFilterComboBox::CompletionGeometry(mapToGlobal(QPoint(0, height() - 2)), height(), width(), h,
                                                         pView->minimumHeight(), rcScreen);
    const int nWidth = m_nViewWidth == -1 ? rc.width() : m_nViewWidth;
    pView->setFixedWidth(nWidth);
    m_pContainer->setGeometry(rc.x(), rc.y(), nWidth, m_nViewHeight == -1 ? rc.height() : m_nViewHeight);
    // Applies the layout now, so the view already has its place when the window appears.
    m_pContainer->layout()->activate();
    if (m_pContainer->isHidden())
    {
        m_pContainer->show();
        m_pContainer->update();
    }
}

void CLocationComboBox::hidePopup()
{
    if (m_pContainer)
        m_pContainer->hide();
}

bool CLocationComboBox::IsAtValidRect() const
{
    const QPoint pos = QCursor::pos();
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(pos))
        return true;
    // A window's geometry is in screen coordinates, like the cursor position, so no mapping is
    // needed for the default container.
    return m_pContainer && m_pContainer->geometry().contains(pos);
}

void CLocationComboBox::OnSetCurrentIndex(const QModelIndex& index)
{
    setCurrentIndex(index.row());
    hidePopup();
}

namespace
{

// Searches column 0 depth first and returns the first row whose text contains strText, case
// included. A row is tested before its children, and its children before the next sibling, so "1"
// finds "12" under the first row before a "1" under the second. An invalid index means no match.
QModelIndex FindContaining(const QAbstractItemModel* pModel, const QModelIndex& parent, const QString& strText)
{
    for (int i = 0; i < pModel->rowCount(parent); ++i)
    {
        const QModelIndex index = pModel->index(i, 0, parent);
        if (index.data().toString().contains(strText, Qt::CaseSensitive))
            return index;
        const QModelIndex found = FindContaining(pModel, index, strText);
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

} // namespace

void CLocationComboBox::OnLocationViewItem()
{
    QAbstractItemView* pView = view();
    if (!pView)
        return;
    const QString strText = currentText();
    if (strText.isEmpty() || !pView->model())
    {
        pView->setCurrentIndex(QModelIndex());
        return;
    }
    // Without a match the index is invalid, which clears the view's current item just as an empty
    // text does.
    pView->setCurrentIndex(FindContaining(pView->model(), QModelIndex(), strText));
}

bool CLocationComboBox::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress)
    {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        // These keys are consumed even when no pop-up is open, so they do not reach a surrounding
        // dialog, where Return could press the default button.
        if (nKey == Qt::Key_Escape || nKey == Qt::Key_Return || nKey == Qt::Key_Enter)
        {
            hidePopup();
            pEvent->accept();
            return true;
        }
    }
    return CComboBox::event(pEvent);
}

void CLocationComboBox::mousePressEvent(QMouseEvent* pEvent)
{
    if (m_pContainer && m_pContainer->isVisible())
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QStyle::SubControl hit =
            style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, pEvent->pos(), this);
        // The press has to end here, because QComboBox opens its list on such a press and would
        // bring back the one just closed.
        if (hit == QStyle::SC_ComboBoxArrow)
        {
            hidePopup();
            return;
        }
    }
    CComboBox::mousePressEvent(pEvent);
}
