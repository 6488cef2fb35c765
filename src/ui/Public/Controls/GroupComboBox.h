// The camera chooser over the groups-and-cameras model: closed it shows the
// chosen camera's name, open a 500-pixel tree of groups and cameras. The
// choice is a (group row, camera row) position that follows rows inserted
// and removed elsewhere. GUI thread only.
//
// The model is given by the owner (the shared model 1 of the item models).
// The pop-up is a location-combo container with the tree search box shown.
#pragma once

#include <QModelIndex>

#include "ui/Public/Controls/LocationComboBox.h"

class QAbstractItemModel;
class QAction;
class QTreeView;

class CGroupComboBox : public CLocationComboBox
{
    Q_OBJECT
public:
    static constexpr int kPopupHeight = 500;

    explicit CGroupComboBox(QAbstractItemModel* pModel, QWidget* pParent = nullptr);

    void SetCurrentIndex(const QModelIndex& index);
    void SetCurrentIndex(int nGroupRow, int nCameraRow);
    QModelIndex GetCurrentIndex() const;
    int GroupRow() const { return m_nGroupRow; }
    int CameraRow() const { return m_nCameraRow; }
    QTreeView* Tree() const { return m_pTree; }
    CFilterViewContainer* Popup() const { return ViewContainer(); }
    QAction* ExpandAction() const { return m_pExpandAction; }
    QAction* ShrinkAction() const { return m_pShrinkAction; }

    // 0 all groups collapsed (or none), 1 mixed, 2 all expanded.
    int ExpandState() const;

signals:
    void SignalPressed(const QModelIndex& index);
    void SignalCurrentIndexChanged(const QModelIndex& index);

public slots:
    void OnPressed(const QModelIndex& index);
    void OnRowsInserted(const QModelIndex& parent, int nFirst, int nLast);
    void OnRowsRemoved(const QModelIndex& parent, int nFirst, int nLast);
    void OnDataChanged(const QModelIndex& first, const QModelIndex& last);
    void OnExpandStateChanged();
    // A group offers "All Expand" and "All Shrink"; a camera nothing.
    void OnItemRightClicked(const QModelIndex& index);

private:
    void ShowText(const QString& strText);

    QAbstractItemModel* m_pModel;
    QTreeView* m_pTree;
    QAction* m_pExpandAction;
    QAction* m_pShrinkAction;
    int m_nGroupRow = -1;
    int m_nCameraRow = -1;
};
