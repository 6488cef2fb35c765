// The camera chooser over the groups-and-cameras model: closed it shows the
// chosen camera's name, open a 500-pixel tree of groups and cameras. The
// choice is a (group row, camera row) position that follows rows inserted
// and removed elsewhere. GUI thread only.
//
// The model is given by the owner (the shared model 1 of the item models);
// the pop-up here is a plain tree in a pop-up frame until the location combo
// box and tree search box take that place.
#pragma once

#include <QModelIndex>

#include "ui/Public/Controls/ComboBoxes.h"

class QAbstractItemModel;
class QAction;
class QFrame;
class QTreeView;

class CGroupComboBox : public CComboBox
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
    QFrame* Popup() const { return m_pPopup; }
    QAction* ExpandAction() const { return m_pExpandAction; }
    QAction* ShrinkAction() const { return m_pShrinkAction; }

    // 0 all groups collapsed (or none), 1 mixed, 2 all expanded.
    int ExpandState() const;

    void showPopup() override;
    void hidePopup() override;

signals:
    void SignalPressed(const QModelIndex& index);
    void SignalCurrentIndexChanged(const QModelIndex& index);

public slots:
    void OnPressed(const QModelIndex& index);
    void OnRowsInserted(const QModelIndex& parent, int nFirst, int nLast);
    void OnRowsRemoved(const QModelIndex& parent, int nFirst, int nLast);
    void OnDataChanged(const QModelIndex& first, const QModelIndex& last);
    void OnExpandStateChanged();

private:
    void ShowText(const QString& strText);

    QAbstractItemModel* m_pModel;
    QFrame* m_pPopup;
    QTreeView* m_pTree;
    QAction* m_pExpandAction;
    QAction* m_pShrinkAction;
    int m_nGroupRow = -1;
    int m_nCameraRow = -1;
};
