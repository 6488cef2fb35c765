// The tab strip of every tab host window: a graphics scene with one item per
// tab, an arrow that opens a menu of all tabs when not all fit, fixed tabs
// at the left, reordering by dragging along the strip, a close button on the
// selected tab, and drops of the "TabItemData" payload. GUI thread only.
#pragma once

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QIcon>
#include <QPixmap>
#include <QTabBar>

class QMenu;

// One tab: it paints itself and reports presses and drops, but knows neither its index nor its
// neighbours. Selection is set from both sides: by its own press and by the scene, which also
// deselects the others.
class CTabItem : public QGraphicsObject
{
    Q_OBJECT
public:
    CTabItem(const QIcon& icon, const QString& strText, QGraphicsItem* pParent = nullptr);

    static QFont TabFont();
    QRectF boundingRect() const override;
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;

    void SetSelected(bool bSelected);
    bool IsSelected() const { return m_bSelected; }
    void SetLineAtEnd(bool bShow);
    void ClearLine();
    bool IsClickCloseBtn(const QPointF& scenePoint) const;
    QString Text() const { return m_text; }
    QIcon Icon() const { return m_icon; }
    // Written by CTabScene::FixTab, which keeps it in step with the scene's fixed count; do not
    // set it elsewhere.
    bool m_bFixed = false;

signals:
    void SignalItemSelected();
    void SignalCloseTabItem();
    void SignalDragDropItem(int nData, bool bLineAtStart);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* pEvent) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* pEvent) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* pEvent) override;
    void dropEvent(QGraphicsSceneDragDropEvent* pEvent) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* pEvent) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* pEvent) override;

private:
    QString m_text;
    QIcon m_icon;
    bool m_bSelected = false;
    // Whether the blue insertion line is shown; m_bLineAtStart picks the side and keeps its value
    // while the line is hidden.
    bool m_bShowLine = false;
    bool m_bLineAtStart = false;
    bool m_bCloseHovered = false;
    // In item coordinates. Painting, hovering and pressing all use it, so the picture and the
    // sensitive area stay together.
    QRectF m_closeRect;
    qreal m_dWidth;
};

// The button that opens the menu of all tabs. It does not own the menu and follows its state
// through flags: set on a click, and reset by the menu's hiding or by a chosen entry.
class CArrowItem : public QGraphicsObject
{
    Q_OBJECT
public:
    using QGraphicsObject::QGraphicsObject;
    QRectF boundingRect() const override { return QRectF(0, 0, 17, 39); }
    void paint(QPainter* pPainter, const QStyleOptionGraphicsItem* pOption, QWidget* pWidget) override;
    void SetMenuHide() { m_bMenuShown = false; }

signals:
    void SignalArrowClicked();

public slots:
    void OnMenuHide();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* pEvent) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* pEvent) override;

private:
    bool m_bPressed = false;
    bool m_bHovered = false;
    bool m_bMenuShown = false;
    // Set when the menu hides and cleared by the release that follows while m_bMenuShown is still
    // set.
    bool m_bMenuJustHidden = false;
};

// The drop target behind the tabs.
class CGraphicsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    CGraphicsItem(qreal dWidth, qreal dHeight, QGraphicsItem* pParent = nullptr);
    QRectF boundingRect() const override { return QRectF(0, 0, m_dWidth, m_dHeight); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    void SetWidth(qreal dWidth);

signals:
    // Emitted for each accepted drag move, not once per drag, so receivers must bear repeated
    // calls.
    void SignalDragEnter();
    void SignalDrop(int nData);

protected:
    void dragMoveEvent(QGraphicsSceneDragDropEvent* pEvent) override;
    void dropEvent(QGraphicsSceneDragDropEvent* pEvent) override;

private:
    qreal m_dWidth;
    qreal m_dHeight;
};

// Owns the order, the selection and the layout of the tabs. Indexes in its methods and signals are
// places in m_tabItems, hidden tabs included, and change with each move, insertion or removal.
class CTabScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit CTabScene(QObject* pParent = nullptr);
    CTabScene(qreal x, qreal y, qreal w, qreal h, QObject* pParent = nullptr);
    ~CTabScene() override;

    int InsertTab(int nIndex, const QIcon& icon, const QString& strText, const QVariant& data);
    int AddTab(const QString& strText) { return InsertTab(-1, QIcon(), strText, QVariant()); }
    int InsertTab(int nIndex, const QString& strText) { return InsertTab(nIndex, QIcon(), strText, QVariant()); }
    int AddTab(const QIcon& icon, const QString& strText) { return InsertTab(-1, icon, strText, QVariant()); }
    int InsertTab(int nIndex, const QIcon& icon, const QString& strText)
    {
        return InsertTab(nIndex, icon, strText, QVariant());
    }
    // Deletes the item at once, so pointers to it taken from m_tabItems become invalid.
    void RemoveTab(int nIndex);
    void SetCurrentIndex(int nIndex);
    int CurrentIndex() const { return m_currentIndex; }
    int Count() const { return m_tabItems.size(); }
    void FixTab(int nIndex, bool bFixed);
    void SetTabData(int nIndex, const QVariant& data);
    // An index outside the list gives an invalid QVariant; TabText and TabIcon likewise return
    // empty objects.
    QVariant TabData(int nIndex) const;
    QString TabText(int nIndex) const;
    QIcon TabIcon(int nIndex) const;
    void SetTabText(int, const QString&) {}
    void SetTabIcon(int, const QIcon&) {}
    void SetTabToolTip(int, const QString&) {}
    QString TabToolTip(int) const { return QString(); }
    CTabItem* GetDragOutTab() const { return m_pDragOutTab; }
    QVariant GetDragOutTabData() const { return m_dragOutTabData; }
    // -1 until the first layout has run, which needs a strip at least 32 pixels wide.
    int VisibleCount() const { return m_visibleCount; }
    int FixedCount() const { return m_fixedCount; }
    CArrowItem* ArrowItem() const { return m_pArrowItem; }
    QMenu* Menu() const { return m_pMenu; }

    // The tabs in index order. Changing it from outside bypasses the layout, the fixed count and
    // the signals.
    QList<CTabItem*> m_tabItems;
    QPixmap m_dragPixmap;

signals:
    // May repeat the same index, so compare with the last one if only real changes matter.
    void SignalCurrentChanged(int nIndex);
    void SignalBeginDrag(int nIndex);
    void SignalDragLeaveTabBar();
    void SignalDragOutTabBar();
    void SignalTabAboutToClose(int nIndex);
    // One move, meant like QList::move: take the entry at nFrom out and insert it so that it ends
    // up at nTo. Lists kept in parallel to the tabs must apply each one.
    void SignalTabMoved(int nFrom, int nTo);
    void SignalTabDragAdded(int nIndex);
    void SignalMenuHide();

public slots:
    void OnItemSelected();
    void OnTabItemClosed();
    void OnDragDropItem(int nData, bool bLineAtStart);
    void OnDragEnterHideItem();
    void OnDropAtHideItem(int nData);
    void OnArrowClicked();
    void OnMenuItemClicked();
    void OnSceneRectChanged(const QRectF& rect);

protected:
    bool event(QEvent* pEvent) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* pEvent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void wheelEvent(QGraphicsSceneWheelEvent* pEvent) override;

private:
    void InitScene();
    void LayoutItems();
    void ClickItem(int nIndex);
    void BringForward(int nIndex);
    void MoveCurItem(int nDx);
    int GetNextMoveItemIndex(bool bLeft) const;
    bool IsExistDragTab() const;
    void DragDropItem();
    CTabItem* LastVisibleTab() const;

    // The rectangle used for layout. It can differ from sceneRect() until the first
    // sceneRectChanged.
    QRectF m_sceneRect;
    // For each place on the screen, from left to right, the index in m_tabItems. After a layout it
    // is 0, 1, 2 and so on; a drag swaps entries until the release.
    QList<int> m_visibleOrder;
    CTabItem* m_pDragOutTab = nullptr;
    // -1 until a tab is selected; inserting tabs does not select one.
    int m_currentIndex = -1;
    int m_visibleCount = -1;
    int m_fixedCount = 0;
    bool m_bPressed = false;
    // True from the first drag step to the release, which then has to store the new order.
    bool m_bMoving = false;
    bool m_bDropped = false;
    CGraphicsItem* m_pHideItem = nullptr;
    CArrowItem* m_pArrowItem = nullptr;
    QMenu* m_pMenu = nullptr;
    QVariant m_dragOutTabData;
};

// Shows the scene at the view's own size, so one scene should have one such view: each view's
// resize sets the shared rectangle, and the menu opens only with a single view.
class CTabView : public QGraphicsView
{
    Q_OBJECT
public:
    CTabView(QGraphicsScene* pScene, QWidget* pParent = nullptr);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
};

// A tab bar whose wheel acts only while the pointer is inside it.
class CTabBar : public QTabBar
{
    Q_OBJECT
public:
    using QTabBar::QTabBar;

protected:
    void wheelEvent(QWheelEvent* pEvent) override;
};
