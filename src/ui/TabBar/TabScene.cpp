/*
 * Draws a row of tabs as graphics items and turns presses, drags and wheel turns on them into list
 * changes and signals. A resize of the view sets the scene rectangle, which leads to LayoutItems:
 * it places the tabs that fit, hides the rest, refills the menu and reapplies the selection
 * through ClickItem. Tab items only report by signal; the scene looks up the sender in m_tabItems
 * and acts. While a tab is dragged only m_visibleOrder changes, and the release carries that order
 * over into m_tabItems.
 */
#include "ui/TabBar/TabScene.h"

#include <QAction>
#include <QFontMetrics>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "ui/BusinessRelated/DragPayload.h"

namespace {

constexpr int kDataKey = 32;
const char* const kMimeFormat = "TabItemData";

// False leaves nFirst untouched, so callers must not use it then. The payload holds two numbers;
// the second is read and dropped.
bool ReadPayload(const QMimeData* pData, int& nFirst)
{
    if (!pData || !pData->hasFormat(QLatin1String(kMimeFormat)))
        return false;
    QByteArray array = pData->data(QLatin1String(kMimeFormat));
    int nSecond = 0;
    ConvertArrayToInt(array, nFirst, nSecond);
    return true;
}

// The picture's texture; a plain colour of the same role while the picture
// is not among the resources, so white tab texts stay readable.
QBrush Texture(const char* pszPath, const QColor& fallback)
{
    const QPixmap pixmap(QString::fromLatin1(pszPath));
    return pixmap.isNull() ? QBrush(fallback) : QBrush(pixmap);
}

const QColor kSelectedFallback(47, 125, 225);
const QColor kUnselectedFallback(58, 61, 68);
const QColor kStripFallback(30, 31, 35);

} // namespace

// ---- CTabItem --------------------------------------------------------------

CTabItem::CTabItem(const QIcon& icon, const QString& strText, QGraphicsItem* pParent)
    : QGraphicsObject(pParent), m_text(strText), m_icon(icon)
{
    setAcceptDrops(true);
    setAcceptHoverEvents(true);
    // The 80 extra pixels hold the icon area left of the text, which starts at 45, and the close
    // button at the right. A text 100 wide gives a tab 180 wide, with text from 45 to 145 and the
    // close rectangle from 155 to 175.
    m_dWidth = QFontMetrics(TabFont()).horizontalAdvance(m_text) + 80;
    m_closeRect = QRectF(m_dWidth - 25, 2, 20, 20);
}

QFont CTabItem::TabFont()
{
    QFont font(QStringLiteral("Arial"), 12);
    font.setWeight(QFont::Normal);
    return font;
}

QRectF CTabItem::boundingRect() const
{
    return QRectF(0, 0, m_dWidth, 39);
}

void CTabItem::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_bSelected ? Texture(":/images/Tab/TabSelect.png", kSelectedFallback)
                                    : Texture(":/images/Tab/TabUnselect.png", kUnselectedFallback));
    // Leaves 1.5 pixels free at both sides, so two tabs laid edge to edge show a gap of 3.
    pPainter->drawRect(QRectF(1.5, 0, m_dWidth - 3, 39));
    if (m_bShowLine) {
        const QRectF line = m_bLineAtStart ? QRectF(-1.5, -6, 3, 45) : QRectF(m_dWidth - 1.5, -6, 3, 45);
        pPainter->fillRect(line, QColor(0, 0, 255));
    }
    pPainter->drawPixmap(5, 2, m_icon.pixmap(32, 32, QIcon::Normal, QIcon::Off));
    pPainter->setPen(QPen(QColor(255, 255, 255), 4));
    pPainter->setFont(TabFont());
    pPainter->drawText(QPointF(45, 25), m_text);
    if (m_bSelected)
        pPainter->drawPixmap(m_closeRect.toRect(), QPixmap(QStringLiteral(":/images/Tab/TabClose.png"))
                                                       .scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (m_bCloseHovered)
        pPainter->drawPixmap(m_closeRect.toRect(), QPixmap(QStringLiteral(":/images/Tab/TabCloseHover.png")));
}

void CTabItem::SetSelected(bool bSelected)
{
    if (m_bSelected == bSelected)
        return;
    m_bSelected = bSelected;
    update();
}

void CTabItem::SetLineAtEnd(bool bShow)
{
    m_bShowLine = bShow;
    m_bLineAtStart = false;
    update();
}

void CTabItem::ClearLine()
{
    m_bShowLine = false;
    m_bLineAtStart = false;
    update();
}

bool CTabItem::IsClickCloseBtn(const QPointF& scenePoint) const
{
    return mapRectToScene(m_closeRect).contains(scenePoint);
}

void CTabItem::mousePressEvent(QGraphicsSceneMouseEvent* pEvent)
{
    // The early return keeps a press on the close rectangle from also selecting the tab.
    if (m_closeRect.contains(pEvent->pos())) {
        emit SignalCloseTabItem();
        return;
    }
    SetSelected(true);
    emit SignalItemSelected();
}

void CTabItem::dragEnterEvent(QGraphicsSceneDragDropEvent* pEvent)
{
    int nData = 0;
    if (!ReadPayload(pEvent->mimeData(), nData))
        return;
    m_bShowLine = true;
    update();
    pEvent->setDropAction(Qt::MoveAction);
    pEvent->accept();
}

void CTabItem::dragMoveEvent(QGraphicsSceneDragDropEvent* pEvent)
{
    int nData = 0;
    if (!ReadPayload(pEvent->mimeData(), nData))
        return;
    // The left half means "insert before", the right half "insert after": on a tab 180 wide, x =
    // 89 puts the line at the start and x = 90 at the end. A fixed tab offers only its end,
    // because nothing may be inserted between fixed tabs from the left.
    m_bLineAtStart = !m_bFixed && pEvent->pos().x() < m_dWidth / 2;
    update();
    pEvent->setDropAction(Qt::MoveAction);
    pEvent->accept();
}

void CTabItem::dragLeaveEvent(QGraphicsSceneDragDropEvent* pEvent)
{
    m_bShowLine = false;
    update();
    pEvent->setDropAction(Qt::MoveAction);
    pEvent->accept();
}

void CTabItem::dropEvent(QGraphicsSceneDragDropEvent* pEvent)
{
    int nData = 0;
    if (!ReadPayload(pEvent->mimeData(), nData))
        return;
    m_bShowLine = false;
    update();
    // The side comes from the last dragMoveEvent; hiding the line above does not reset
    // m_bLineAtStart.
    emit SignalDragDropItem(nData, m_bLineAtStart);
}

void CTabItem::hoverMoveEvent(QGraphicsSceneHoverEvent* pEvent)
{
    const bool bHovered = m_closeRect.contains(pEvent->pos());
    if (bHovered != m_bCloseHovered) {
        m_bCloseHovered = bHovered;
        update();
    }
}

void CTabItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (m_bCloseHovered) {
        m_bCloseHovered = false;
        update();
    }
}

// ---- CArrowItem ------------------------------------------------------------

void CArrowItem::paint(QPainter* pPainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(m_bHovered ? Texture(":/images/Tab/TabSelect.png", kSelectedFallback)
                                    : Texture(":/images/Tab/TabUnselect.png", kUnselectedFallback));
    pPainter->drawRect(QRectF(0, 0, 17, 39));
    pPainter->drawPixmap(2, 15, QPixmap(QStringLiteral(":/images/Tab/DetailBtn.png")).scaled(13, 13));
}

void CArrowItem::OnMenuHide()
{
    // Only notes that the menu closed. m_bMenuShown stays set on purpose of the test in
    // mouseReleaseEvent, which needs both flags together.
    m_bMenuJustHidden = true;
    m_bHovered = false;
    update();
}

void CArrowItem::mousePressEvent(QGraphicsSceneMouseEvent*)
{
    m_bPressed = true;
    update();
}

void CArrowItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    // The first release after the menu has hidden only resets both flags, so it does not open the
    // menu again; the next full click does. When an entry was chosen, SetMenuHide has already
    // cleared m_bMenuShown, so the very next click takes the second branch and opens the menu.
    if (m_bMenuJustHidden && m_bMenuShown) {
        m_bMenuJustHidden = false;
        m_bMenuShown = false;
    } else if (!m_bMenuShown && m_bPressed) {
        m_bMenuShown = true;
        emit SignalArrowClicked();
    }
    m_bPressed = false;
}

void CArrowItem::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    m_bHovered = true;
    update();
}

void CArrowItem::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    m_bHovered = false;
    update();
}

// ---- CGraphicsItem ---------------------------------------------------------

CGraphicsItem::CGraphicsItem(qreal dWidth, qreal dHeight, QGraphicsItem* pParent)
    : QGraphicsObject(pParent), m_dWidth(dWidth), m_dHeight(dHeight)
{
    setAcceptDrops(true);
}

void CGraphicsItem::SetWidth(qreal dWidth)
{
    // Must run before the width changes, because the scene still has to find the item by its old
    // rectangle.
    prepareGeometryChange();
    m_dWidth = dWidth;
}

void CGraphicsItem::dragMoveEvent(QGraphicsSceneDragDropEvent* pEvent)
{
    // The leftmost 20 pixels take no drops; dropEvent repeats the same limit, so keep the two
    // equal.
    if (pEvent->pos().x() < 20)
        return;
    pEvent->setDropAction(Qt::MoveAction);
    pEvent->accept();
    emit SignalDragEnter();
}

void CGraphicsItem::dropEvent(QGraphicsSceneDragDropEvent* pEvent)
{
    int nData = 0;
    if (pEvent->pos().x() < 20 || !ReadPayload(pEvent->mimeData(), nData))
        return;
    emit SignalDrop(nData);
}

// ---- CTabScene -------------------------------------------------------------

CTabScene::CTabScene(QObject* pParent) : QGraphicsScene(pParent)
{
    InitScene();
}

CTabScene::CTabScene(qreal x, qreal y, qreal w, qreal h, QObject* pParent)
    : QGraphicsScene(x, y, w, h, pParent), m_sceneRect(x, y, w, h)
{
    InitScene();
}

CTabScene::~CTabScene()
{
    // The menu is created without a parent and a held tab may be outside the scene, so neither
    // would be deleted by the base class. The items in the scene are.
    delete m_pMenu;
    delete m_pDragOutTab;
}

void CTabScene::InitScene()
{
    setBackgroundBrush(Texture(":/images/Tab/tab_bg.png", kStripFallback));
    // Added first so that it lies behind all tabs, which share its z value; it thus receives only
    // the drags that no tab covers.
    m_pHideItem = new CGraphicsItem(sceneRect().width(), 39);
    addItem(m_pHideItem);
    connect(m_pHideItem, &CGraphicsItem::SignalDragEnter, this, &CTabScene::OnDragEnterHideItem);
    connect(m_pHideItem, &CGraphicsItem::SignalDrop, this, &CTabScene::OnDropAtHideItem);
    m_pArrowItem = new CArrowItem;
    m_pArrowItem->setAcceptHoverEvents(true);
    addItem(m_pArrowItem);
    connect(this, &CTabScene::SignalMenuHide, m_pArrowItem, &CArrowItem::OnMenuHide);
    connect(m_pArrowItem, &CArrowItem::SignalArrowClicked, this, &CTabScene::OnArrowClicked);
    m_pArrowItem->hide();
    // Set before sceneRectChanged is connected, so no layout runs yet. m_sceneRect keeps the
    // constructor's size meanwhile; with the first constructor its width is 0, and LayoutItems
    // returns early until a view sets a real rectangle.
    setSceneRect(0, 0, 1, 1);
    connect(this, &QGraphicsScene::sceneRectChanged, this, &CTabScene::OnSceneRectChanged);
}

int CTabScene::InsertTab(int nIndex, const QIcon& icon, const QString& strText, const QVariant& data)
{
    auto* pItem = new CTabItem(icon, strText);
    addItem(pItem);
    connect(pItem, &CTabItem::SignalItemSelected, this, &CTabScene::OnItemSelected);
    connect(pItem, &CTabItem::SignalCloseTabItem, this, &CTabScene::OnTabItemClosed);
    connect(pItem, &CTabItem::SignalDragDropItem, this, &CTabScene::OnDragDropItem);
    pItem->setData(kDataKey, data);
    // An index outside the list, such as the -1 of AddTab, appends; the index really used is
    // returned.
    if (nIndex < 0 || nIndex >= m_tabItems.size())
        nIndex = m_tabItems.size();
    m_tabItems.insert(nIndex, pItem);
    LayoutItems();
    return nIndex;
}

void CTabScene::RemoveTab(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_tabItems.size())
        return;
    CTabItem* pItem = m_tabItems.takeAt(nIndex);
    // Keeps m_fixedCount equal to the number of fixed tabs at the front of the list.
    if (nIndex < m_fixedCount)
        --m_fixedCount;
    delete pItem;
    // Saved because the ClickItem at the end of LayoutItems may change m_currentIndex. With tab 3
    // current, removing tab 1 gives 2, the same tab as before; removing tab 3 itself also gives 2,
    // its left neighbour. Removing the current tab 0 keeps 0.
    const int nOldCurrent = m_currentIndex;
    LayoutItems();
    ClickItem(nOldCurrent >= nIndex ? std::max(0, nOldCurrent - 1) : nOldCurrent);
}

void CTabScene::BringForward(int nIndex)
{
    // The tab goes to the first place after the fixed ones: with 2 fixed tabs, tab 6 becomes tab
    // 2. The move is signalled before the layout, so that listeners have reordered their own lists
    // when SignalCurrentChanged arrives.
    m_tabItems.move(nIndex, m_fixedCount);
    m_currentIndex = m_fixedCount;
    emit SignalTabMoved(nIndex, m_fixedCount);
    LayoutItems();
}

void CTabScene::SetCurrentIndex(int nIndex)
{
    if (nIndex == m_currentIndex || nIndex < 0 || nIndex >= m_tabItems.size())
        return;
    // Only a hidden tab is moved; a visible one is selected where it stands.
    if (m_visibleCount >= 1 && m_visibleCount < m_tabItems.size() && nIndex >= m_visibleCount)
        BringForward(nIndex);
    else
        ClickItem(nIndex);
}

void CTabScene::FixTab(int nIndex, bool bFixed)
{
    if (nIndex < 0 || nIndex >= m_tabItems.size() || m_tabItems[nIndex]->m_bFixed == bFixed)
        return;
    m_tabItems[nIndex]->m_bFixed = bFixed;
    if (!bFixed) {
        --m_fixedCount;
        return;
    }
    // Counted first, so that m_fixedCount - 1 is the last fixed place: with 2 fixed tabs, fixing
    // tab 5 raises the count to 3 and moves the tab to place 2.
    ++m_fixedCount;
    if (nIndex != m_fixedCount - 1) {
        m_tabItems.move(nIndex, m_fixedCount - 1);
        emit SignalTabMoved(nIndex, m_fixedCount - 1);
        LayoutItems();
    }
}

void CTabScene::SetTabData(int nIndex, const QVariant& data)
{
    if (nIndex >= 0 && nIndex < m_tabItems.size())
        m_tabItems[nIndex]->setData(kDataKey, data);
}

QVariant CTabScene::TabData(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_tabItems.size() ? m_tabItems[nIndex]->data(kDataKey) : QVariant();
}

QString CTabScene::TabText(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_tabItems.size() ? m_tabItems[nIndex]->Text() : QString();
}

QIcon CTabScene::TabIcon(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_tabItems.size() ? m_tabItems[nIndex]->Icon() : QIcon();
}

void CTabScene::LayoutItems()
{
    // The arrow's 17 pixels and 15 more are always kept free, also when no arrow is needed. A
    // strip 400 wide leaves 368: of three tabs 180 wide, two fit (188, then 8 left) and stand at 5
    // and 185, while the third (-172) is hidden. The arrow then stands at 378.
    int nSpace = static_cast<int>(m_sceneRect.width() - 17 - 15);
    if (nSpace < 0)
        return;
    if (m_pMenu) {
        // The menu object is reused so that aboutToHide is connected once; clear() deletes the old
        // actions, whose stored indexes are outdated.
        m_pMenu->clear();
    } else {
        m_pMenu = new QMenu;
        connect(m_pMenu, &QMenu::aboutToHide, this, &CTabScene::SignalMenuHide);
    }
    m_visibleOrder.clear();
    int x = 5;
    bool bHiding = false;
    for (int i = 0; i < m_tabItems.size(); ++i) {
        CTabItem* pItem = m_tabItems[i];
        const int nWidth = static_cast<int>(pItem->boundingRect().width());
        if (!bHiding)
            nSpace = static_cast<int>(nSpace - pItem->boundingRect().width());
        if (!bHiding && nSpace >= 0) {
            // Undoes the raised z value that MoveCurItem gave a dragged tab.
            pItem->setZValue(0);
            pItem->setVisible(true);
            pItem->setPos(x, 2);
            m_visibleOrder.append(i);
            x = static_cast<int>(x + pItem->boundingRect().width());
        } else {
            // Once one tab does not fit, all later ones are hidden, even narrower ones. The
            // visible tabs are therefore always the first m_visibleCount entries, and the
            // comparisons with m_visibleCount elsewhere rely on that.
            bHiding = true;
            pItem->setVisible(false);
        }
        Q_UNUSED(nWidth);
        QAction* pAction = m_pMenu->addAction(pItem->Icon(), pItem->Text());
        pAction->setData(i);
        connect(pAction, &QAction::triggered, this, &CTabScene::OnMenuItemClicked);
    }
    m_visibleCount = m_visibleOrder.size();
    if (m_visibleCount < m_tabItems.size()) {
        m_pArrowItem->setPos(m_sceneRect.width() - 22, 2);
        m_pArrowItem->show();
    } else {
        m_pArrowItem->hide();
    }
    // Applies the selection to tabs that have just become visible. It also emits
    // SignalCurrentChanged on every completed layout with a valid current tab, a plain resize
    // included.
    ClickItem(m_currentIndex);
}

void CTabScene::ClickItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_tabItems.size())
        return;
    // A hidden tab cannot be current: with 3 tabs visible, index 4 selects tab 2. Callers that
    // want a hidden tab itself must use BringForward.
    m_currentIndex = (m_visibleCount >= 1 && nIndex >= m_visibleCount) ? m_visibleCount - 1 : nIndex;
    for (int i = 0; i < m_tabItems.size(); ++i)
        if (m_tabItems[i]->isVisible())
            m_tabItems[i]->SetSelected(i == m_currentIndex);
    emit SignalCurrentChanged(m_currentIndex);
}

void CTabScene::OnItemSelected()
{
    const int nIndex = m_tabItems.indexOf(qobject_cast<CTabItem*>(sender()));
    // Pressing the current tab again gives no second SignalCurrentChanged.
    if (nIndex < 0 || nIndex == m_currentIndex)
        return;
    ClickItem(nIndex);
}

void CTabScene::OnTabItemClosed()
{
    // Only announces the wish; the tab stays until someone calls RemoveTab with this index.
    emit SignalTabAboutToClose(m_tabItems.indexOf(qobject_cast<CTabItem*>(sender())));
}

void CTabScene::OnArrowClicked()
{
    const QList<QGraphicsView*> listViews = views();
    // The popup position is worked out through a view, so it needs exactly one.
    if (listViews.size() != 1 || !m_pMenu)
        return;
    QGraphicsView* pView = listViews.first();
    const QPoint pos = pView->viewport()->mapToGlobal(pView->mapFromScene(m_pArrowItem->scenePos() + QPointF(2, 41)));
    m_pMenu->popup(pos);
}

void CTabScene::OnMenuItemClicked()
{
    // Choosing an entry closes the menu without a click on the arrow, so the arrow's state is
    // reset here.
    m_pArrowItem->SetMenuHide();
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    // Read before BringForward, whose layout clears the menu and with it deletes this action.
    const int nIndex = pAction->data().toInt();
    if (nIndex < 0 || nIndex >= m_tabItems.size())
        return;
    if (nIndex < m_visibleCount)
        ClickItem(nIndex);
    else
        BringForward(nIndex);
}

void CTabScene::OnSceneRectChanged(const QRectF& rect)
{
    m_sceneRect = rect;
    m_pHideItem->SetWidth(rect.width());
    LayoutItems();
}

bool CTabScene::event(QEvent* pEvent)
{
    // The line for a drop behind the tabs is drawn by the last visible tab, which gets no leave
    // event of its own in that case, so it is cleared when the drag leaves the scene.
    if (pEvent->type() == QEvent::GraphicsSceneDragLeave) {
        if (CTabItem* pLast = LastVisibleTab())
            pLast->ClearLine();
    }
    return QGraphicsScene::event(pEvent);
}

void CTabScene::dragEnterEvent(QGraphicsSceneDragDropEvent* pEvent)
{
    // Items decide for themselves; the scene only forwards.
    QGraphicsScene::dragEnterEvent(pEvent);
}

void CTabScene::mousePressEvent(QGraphicsSceneMouseEvent* pEvent)
{
    QGraphicsItem* pTop = itemAt(pEvent->scenePos(), QTransform());
    // Only a press on a tab arms dragging. The base call below delivers the press to that tab,
    // which becomes current, so the moves that follow drag the tab under the pointer.
    if (pTop && pTop != m_pHideItem && pTop != m_pArrowItem) {
        m_bPressed = pEvent->buttons().testFlag(Qt::LeftButton);
        m_bDropped = false;
    }
    QGraphicsScene::mousePressEvent(pEvent);
}

void CTabScene::mouseMoveEvent(QGraphicsSceneMouseEvent* pEvent)
{
    if (!pEvent->buttons().testFlag(Qt::LeftButton)) {
        QGraphicsScene::mouseMoveEvent(pEvent);
        return;
    }
    // Fixed tabs are the indexes below m_fixedCount and cannot be dragged.
    if (!m_bPressed || m_bDropped || m_tabItems.isEmpty() || m_currentIndex < 0 ||
        m_currentIndex >= m_tabItems.size() || m_currentIndex < m_fixedCount)
        return;
    const int nDx = static_cast<int>(pEvent->scenePos().x() - pEvent->lastScenePos().x());
    MoveCurItem(nDx);
    const int nPlace = GetNextMoveItemIndex(nDx < 0);
    if (nPlace < 0)
        return;
    CTabItem* pCurrent = m_tabItems[m_currentIndex];
    const int nCurPlace = m_visibleOrder.indexOf(m_currentIndex);
    CTabItem* pNeighbour = m_tabItems[m_visibleOrder[nPlace]];
    // The places change once the left edges are closer than half the neighbour's width. Dragging a
    // tab from 185 towards a neighbour at 365, both 180 wide, swaps them past x = 275, and the
    // neighbour jumps to 185. It jumps by the dragged tab's width, since that is the space set
    // free. m_tabItems and m_currentIndex stay as they are until the release.
    if (qAbs(pCurrent->x() - pNeighbour->x()) < pNeighbour->boundingRect().width() / 2) {
        const int nJump = static_cast<int>(pCurrent->boundingRect().width());
        pNeighbour->setX(pNeighbour->x() + (nDx >= 0 ? -nJump : nJump));
        m_visibleOrder.swapItemsAt(nPlace, nCurPlace);
    }
    QGraphicsScene::mouseMoveEvent(pEvent);
}

void CTabScene::MoveCurItem(int nDx)
{
    // Set even if the tab cannot move, so the release always runs a layout that puts it back into
    // a proper slot.
    m_bMoving = true;
    CTabItem* pCurrent = m_tabItems[m_currentIndex];
    pCurrent->setZValue(65535);
    const QPointF target(pCurrent->x() + nDx, pCurrent->y());
    const QRectF shortened = m_sceneRect.adjusted(0, 0, -22, 0);
    // A step that would cross the left edge or enter the arrow's 22 pixels at the right is dropped
    // as a whole, not shortened.
    if (m_sceneRect.contains(target) &&
        shortened.contains(QPointF(target.x() + pCurrent->boundingRect().width(), target.y())))
        pCurrent->setPos(target);
}

int CTabScene::GetNextMoveItemIndex(bool bLeft) const
{
    const int nPlace = m_visibleOrder.indexOf(m_currentIndex);
    if (nPlace < 0)
        return -1;
    const int nNext = bLeft ? nPlace - 1 : nPlace + 1;
    // Places below m_fixedCount belong to fixed tabs, so a dragged tab never changes places with
    // one.
    if (nNext < m_fixedCount || nNext >= m_visibleCount)
        return -1;
    return nNext;
}

void CTabScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* pEvent)
{
    if (m_bMoving) {
        // Held by pointer, because the moves below shift the indexes; its new index is looked up
        // afterwards.
        CTabItem* pCurrent = m_currentIndex >= 0 ? m_tabItems.value(m_currentIndex) : nullptr;
        // Replays the on-screen order as list moves; every entry still to
        // come keeps its relative order, so each move is one step.
        QList<int> order = m_visibleOrder;
        // Example: tabs A B C shown as B C A give the order 1, 2, 0. Step 0 moves 1 to 0 (B A C)
        // and raises A's entry from 0 to 1; step 1 moves 2 to 1 (B C A). Listeners get both moves
        // and must apply them in this sequence.
        for (int p = 0; p < order.size(); ++p) {
            const int e = order[p];
            if (e > p) {
                m_tabItems.move(e, p);
                emit SignalTabMoved(e, p);
                for (int q = p + 1; q < order.size(); ++q)
                    if (order[q] >= p && order[q] < e)
                        ++order[q];
            }
        }
        if (pCurrent)
            m_currentIndex = m_tabItems.indexOf(pCurrent);
        m_bMoving = false;
        LayoutItems();
    }
    m_bPressed = false;
    QGraphicsScene::mouseReleaseEvent(pEvent);
}

void CTabScene::wheelEvent(QGraphicsSceneWheelEvent* pEvent)
{
    // Turning up goes left, turning down goes right but not beyond the last visible tab. At tab 0
    // turning up gives -1, which ClickItem ignores.
    int nTarget = pEvent->delta() > 0 ? m_currentIndex - 1 : m_currentIndex + 1;
    if (nTarget >= m_visibleCount)
        nTarget = m_visibleCount - 1;
    ClickItem(nTarget);
    QGraphicsScene::wheelEvent(pEvent);
}

bool CTabScene::IsExistDragTab() const
{
    if (!m_pDragOutTab)
        return false;
    for (const CTabItem* pItem : m_tabItems)
        if (pItem->Icon().name() == m_pDragOutTab->Icon().name() && pItem->Text() == m_pDragOutTab->Text())
            return true;
    return false;
}

CTabItem* CTabScene::LastVisibleTab() const
{
    return m_visibleOrder.isEmpty() ? nullptr : m_tabItems.value(m_visibleOrder.last());
}

void CTabScene::OnDragDropItem(int, bool bLineAtStart)
{
    if (IsExistDragTab())
        return;
    const int nIndex = m_tabItems.indexOf(qobject_cast<CTabItem*>(sender()));
    if (nIndex < 0)
        return;
    // The target lies before or after the tab that took the drop, but never among the fixed tabs.
    m_currentIndex = std::max(bLineAtStart ? nIndex : nIndex + 1, m_fixedCount);
    DragDropItem();
}

void CTabScene::OnDragEnterHideItem()
{
    if (CTabItem* pLast = LastVisibleTab())
        pLast->SetLineAtEnd(true);
}

void CTabScene::OnDropAtHideItem(int)
{
    if (IsExistDragTab())
        return;
    if (CTabItem* pLast = LastVisibleTab())
        pLast->ClearLine();
    const int nIndex = m_visibleCount < m_tabItems.size() ? m_visibleCount - 1 : m_visibleCount;
    m_currentIndex = std::max(nIndex, m_fixedCount);
    DragDropItem();
}

void CTabScene::DragDropItem()
{
    m_bDropped = true;
    m_bPressed = false;
    if (!m_pDragOutTab)
        return;
    CTabItem* pHeld = m_pDragOutTab;
    m_pDragOutTab = nullptr;
    auto* pItem = new CTabItem(pHeld->Icon(), pHeld->Text());
    addItem(pItem);
    connect(pItem, &CTabItem::SignalItemSelected, this, &CTabScene::OnItemSelected);
    connect(pItem, &CTabItem::SignalCloseTabItem, this, &CTabScene::OnTabItemClosed);
    connect(pItem, &CTabItem::SignalDragDropItem, this, &CTabScene::OnDragDropItem);
    pItem->setData(kDataKey, pHeld->data(kDataKey));
    const int nIndex = std::clamp(m_currentIndex, 0, static_cast<int>(m_tabItems.size()));
    m_tabItems.insert(nIndex, pItem);
    m_currentIndex = nIndex;
    emit SignalTabDragAdded(nIndex);
    LayoutItems();
    delete pHeld;
}

// ---- CTabView / CTabBar ----------------------------------------------------

CTabView::CTabView(QGraphicsScene* pScene, QWidget* pParent) : QGraphicsView(pScene, pParent)
{
    setAcceptDrops(true);
    setMouseTracking(true);
    // The scene is resized with the view, so there is nothing to scroll.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CTabView::resizeEvent(QResizeEvent* pEvent)
{
    // This starts each layout: the changed rectangle reaches CTabScene::OnSceneRectChanged by
    // signal.
    if (scene())
        scene()->setSceneRect(0, 0, width(), height());
    QGraphicsView::resizeEvent(pEvent);
}

void CTabBar::wheelEvent(QWheelEvent* pEvent)
{
    if (rect().contains(pEvent->position().toPoint()))
        QTabBar::wheelEvent(pEvent);
}
