// A combo box whose drop-down is a pop-up container holding any item view (a
// borderless tree by default), optionally with the tree search box above it:
// the operator picks a location in a hierarchy. GUI thread only.
#pragma once

#include <QModelIndex>
#include <QTreeView>
#include <QWidget>

#include "ui/Public/Controls/ComboBoxes.h"

class QAbstractItemView;
class QVBoxLayout;
class CLocationViewWidget;

// Tree without root decoration, grid lines or header, as a drop-down shows it.
class CComboBoxTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit CComboBoxTreeView(QWidget* pParent = nullptr);
};

// The pop-up window: the search box (position 0, shown by the flag) over the
// view (position 1). Owns the view.
class CFilterViewContainer : public QWidget
{
    Q_OBJECT
public:
    CFilterViewContainer(QAbstractItemView* pView, bool bShowSearch, QWidget* pParent = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    // Null is refused; a previous view is deleted.
    void SetView(QAbstractItemView* pView);
    QAbstractItemView* View() const { return m_pView; }
    CLocationViewWidget* SearchBox() const;

signals:
    void SignalPressed(const QModelIndex& index);
    void SignalClicked(const QModelIndex& index);

protected:
    // As a pop-up it also gets presses outside itself: a press on the owning
    // combo box's opener closes it without reopening it.
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    QAbstractItemView* m_pView = nullptr;
    bool m_bShowSearch;
    QVBoxLayout* m_pLayout;
};

class CLocationComboBox : public CComboBox
{
    Q_OBJECT
public:
    // bFollow: the combo box shares the pop-up's model and a click in the
    // pop-up sets its current row.
    explicit CLocationComboBox(QWidget* pParent = nullptr, bool bFollow = true);
    ~CLocationComboBox() override;

    // Null is refused; a previous container is deleted.
    void SetViewContainer(CFilterViewContainer* pContainer);
    CFilterViewContainer* ViewContainer() const { return m_pContainer; }

    void setModel(QAbstractItemModel* pModel);
    QAbstractItemView* view() const;
    QAbstractItemModel* model() const;
    void setView(QAbstractItemView* pView);

    // Preferred pop-up size; -1 keeps the computed value.
    void SetViewSize(int nWidth, int nHeight);

    void showPopup() override;
    void hidePopup() override;

    bool IsAtValidRect() const;

public slots:
    void OnSetCurrentIndex(const QModelIndex& index);
    void OnLocationViewItem();

protected:
    bool event(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    bool m_bFollow;
    CFilterViewContainer* m_pContainer = nullptr;
    int m_nViewWidth = -1;
    int m_nViewHeight = -1;
};
