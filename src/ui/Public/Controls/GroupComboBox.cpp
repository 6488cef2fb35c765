/*
 * Keeps the choice as a pair of rows, while the combo box itself holds just one item, the chosen
 * camera's name. The pair changes in three ways: through SetCurrentIndex, through a press in the
 * pop-up tree, and through the model's row signals, which shift it or choose a replacement. A new
 * choice is stored before SignalCurrentIndexChanged goes out, so a receiver can already read it
 * with GetCurrentIndex. A group row without a camera row is a valid state and counts as no choice.
 */
#include "ui/Public/Controls/GroupComboBox.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTreeView>

CGroupComboBox::CGroupComboBox(QAbstractItemModel* pModel, QWidget* pParent)
    : CLocationComboBox(pParent, false), m_pModel(pModel)
{
    setEditable(false);
    m_pTree = new QTreeView;
    m_pTree->setHeaderHidden(true);
    SetViewContainer(new CFilterViewContainer(m_pTree, true, this, Qt::Popup));
    SetViewSize(-1, kPopupHeight);
    setModel(m_pModel);
    m_pExpandAction = new QAction(tr("All Expand"), this);
    m_pShrinkAction = new QAction(tr("All Shrink"), this);
    connect(m_pExpandAction, &QAction::triggered, m_pTree, &QTreeView::expandAll);
    connect(m_pShrinkAction, &QAction::triggered, m_pTree, &QTreeView::collapseAll);
    // Sets the first icons; the tree, its model and both actions must exist by now.
    OnExpandStateChanged();
    connect(ViewContainer(), &CFilterViewContainer::SignalPressed, this, &CGroupComboBox::OnPressed);
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, &CGroupComboBox::OnRowsInserted);
    connect(m_pModel, &QAbstractItemModel::rowsRemoved, this, &CGroupComboBox::OnRowsRemoved);
    connect(m_pModel, &QAbstractItemModel::dataChanged, this, &CGroupComboBox::OnDataChanged);
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos)
            {
                const QModelIndex index = m_pTree->indexAt(pos);
                if (index.isValid())
                    OnItemRightClicked(index);
            });
    connect(m_pTree, &QTreeView::expanded, this, &CGroupComboBox::OnExpandStateChanged);
    connect(m_pTree, &QTreeView::collapsed, this, &CGroupComboBox::OnExpandStateChanged);
    // In an empty model the inner index is invalid, so rowCount counts the groups and gives 0. The
    // signal sent from here comes before the owner can connect, so the owner has to read the first
    // choice with GetCurrentIndex.
    if (m_pModel->rowCount(m_pModel->index(0, 0)) > 0)
        SetCurrentIndex(m_pModel->index(0, 0, m_pModel->index(0, 0)));
}

void CGroupComboBox::ShowText(const QString& strText)
{
    clear();
    addItem(strText);
}

void CGroupComboBox::SetCurrentIndex(const QModelIndex& index)
{
    // Groups cannot be chosen: a top-level index has an invalid parent, whose row is -1.
    if (!index.model() || index.parent().row() == -1)
        return;
    if (index.parent().row() == m_nGroupRow && index.row() == m_nCameraRow)
        return;
    m_nGroupRow = index.parent().row();
    m_nCameraRow = index.row();
    ShowText(index.data().toString());
    m_pTree->setCurrentIndex(index);
    emit SignalCurrentIndexChanged(index);
}

void CGroupComboBox::SetCurrentIndex(int nGroupRow, int nCameraRow)
{
    const QModelIndex group = m_pModel->index(nGroupRow, 0);
    if (!group.isValid() || m_pModel->rowCount(group) == 0)
        return;
    SetCurrentIndex(m_pModel->index(nCameraRow, 0, group));
}

QModelIndex CGroupComboBox::GetCurrentIndex() const
{
    if (m_nGroupRow == -1 || m_nCameraRow == -1)
        return QModelIndex();
    return m_pModel->index(m_nCameraRow, 0, m_pModel->index(m_nGroupRow, 0));
}

int CGroupComboBox::ExpandState() const
{
    const int nGroups = m_pModel->rowCount();
    int nExpanded = 0;
    for (int i = 0; i < nGroups; ++i)
        if (m_pTree->isExpanded(m_pModel->index(i, 0)))
            ++nExpanded;
    if (nGroups == 0 || nExpanded == 0)
        return 0;
    return nExpanded == nGroups ? 2 : 1;
}

void CGroupComboBox::OnExpandStateChanged()
{
    const QIcon checked(QStringLiteral(":/images/public/CheckBox/checked.png"));
    const QIcon unchecked(QStringLiteral(":/images/public/CheckBox/unchecked.png"));
    const int nState = ExpandState();
    m_pExpandAction->setIcon(nState == 2 ? checked : unchecked);
    m_pShrinkAction->setIcon(nState == 0 ? checked : unchecked);
}

void CGroupComboBox::OnItemRightClicked(const QModelIndex& index)
{
    if (index.parent().isValid())
        return;
    QMenu menu(this);
    menu.addAction(m_pExpandAction);
    menu.addAction(m_pShrinkAction);
    connect(&menu, &QMenu::triggered, this, &CGroupComboBox::OnExpandStateChanged);
    menu.exec(QCursor::pos());
}

void CGroupComboBox::OnPressed(const QModelIndex& index)
{
    // A press on a group ends here and leaves the pop-up open. A press on the camera already
    // chosen closes it but sends no signal.
    if (!index.model() || index.parent().row() == -1)
        return;
    hidePopup();
    const QString strText = index.data().toString();
    if (currentText() != strText)
        ShowText(strText);
    if (index.parent().row() == m_nGroupRow && index.row() == m_nCameraRow)
        return;
    m_nGroupRow = index.parent().row();
    m_nCameraRow = index.row();
    emit SignalPressed(index);
    emit SignalCurrentIndexChanged(index);
}

void CGroupComboBox::OnRowsInserted(const QModelIndex& parent, int nFirst, int nLast)
{
    const int n = nLast - nFirst + 1;
    if (!parent.isValid())
    {
        // With no group chosen, the first new one is taken even though it has no camera choice
        // yet; from then on, cameras added to other groups are ignored. Otherwise the row moves
        // along: two groups inserted at 1 turn group 3 into 5.
        if (m_nGroupRow == -1)
            m_nGroupRow = nFirst;
        else if (m_nGroupRow >= nFirst)
            m_nGroupRow += n;
        return;
    }
    if (m_nGroupRow != -1 && parent.row() != m_nGroupRow)
        return;
    // The first camera to arrive while none is chosen becomes the choice.
    if (m_nCameraRow == -1 || m_nGroupRow == -1)
    {
        m_nCameraRow = nFirst;
        m_nGroupRow = parent.row();
        const QModelIndex camera = m_pModel->index(nFirst, 0, parent);
        ShowText(camera.data().toString());
        emit SignalCurrentIndexChanged(camera);
    }
    else if (m_nCameraRow >= nFirst)
    {
        m_nCameraRow += n;
    }
}

void CGroupComboBox::OnRowsRemoved(const QModelIndex& parent, int nFirst, int nLast)
{
    const int n = nLast - nFirst + 1;
    if (!parent.isValid())
    {
        if (m_nGroupRow < nFirst)
            return;
        if (m_nGroupRow > nLast)
        {
            m_nGroupRow -= n;
            return;
        }
        // The chosen group itself is gone. The choice falls back to the first camera of group 0;
        // if there is none, a neighbouring group row is kept without a camera, and OnRowsInserted
        // picks the first camera added to it. With no groups left the row becomes -1.
        m_nGroupRow = qMin(nFirst, m_pModel->rowCount() - 1);
        m_nCameraRow = -1;
        clear();
        const QModelIndex group0 = m_pModel->index(0, 0);
        if (group0.isValid() && m_pModel->rowCount(group0) > 0)
            SetCurrentIndex(m_pModel->index(0, 0, group0));
        else
            emit SignalCurrentIndexChanged(QModelIndex());
        return;
    }
    if (parent.row() != m_nGroupRow || m_nCameraRow < nFirst || m_nCameraRow == -1)
        return;
    if (m_nCameraRow > nLast)
    {
        m_nCameraRow -= n;
        return;
    }
    // The pair is reset so that SetCurrentIndex does not take the replacement for the old choice.
    // If camera 2 of 5 is removed, the next camera moves up to row 2; with the old pair in place
    // the call would return early and the removed camera's name would stay.
    const int nGroup = m_nGroupRow;
    m_nGroupRow = -1;
    m_nCameraRow = -1;
    const int k = qMin(nFirst, m_pModel->rowCount(parent) - 1);
    if (k == -1)
    {
        clear();
        emit SignalCurrentIndexChanged(QModelIndex());
        return;
    }
    SetCurrentIndex(m_pModel->index(k, 0, m_pModel->index(nGroup, 0)));
}

void CGroupComboBox::OnDataChanged(const QModelIndex& first, const QModelIndex&)
{
    const QModelIndex current = GetCurrentIndex();
    if (!current.isValid() || first != current)
        return;
    // A rename leaves the position as it is, so the single item's text is changed in place and no
    // signal is sent.
    const QString strText = first.data().toString();
    if (strText != currentText())
        setItemText(0, strText);
}
