// The combo box every form uses, and an editable one whose typed text
// filters a completion list of its own. GUI thread only.
#pragma once

#include <QComboBox>
#include <QModelIndex>

class QListView;
class QSortFilterProxyModel;

// Keeps its tool tip equal to its text; opens only for presses that hit it.
class CComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CComboBox(QWidget* pParent = nullptr);
    void AddItem(const QString& strText, QString strToolTip, const QVariant& userData = QVariant());

public slots:
    void OnTextChanged(const QString& strText);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
};

class CFilterComboBox : public CComboBox
{
    Q_OBJECT
public:
    explicit CFilterComboBox(QWidget* pParent = nullptr);
    ~CFilterComboBox() override;

    void setModel(QAbstractItemModel* pModel);
    void ShowGeometry(const QRect& rect);
    QListView* CompletionList() const { return m_pCompletion; }
    QSortFilterProxyModel* Proxy() const { return m_pProxy; }

    // Where the completion list goes: the anchor's global bottom-left (or
    // bottom-right) point p and the anchor height, the wanted size, the
    // list's minimum height and the available screen area.
    static QRect CompletionGeometry(QPoint p, int nAnchorHeight, int nWidth, int nHeight, int nMinHeight,
                                    const QRect& rcScreen);

signals:
    void SignalActivated(const QModelIndex& index);

public slots:
    void OnShowFilterCompletion();
    void OnComplete(const QModelIndex& index);

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    void ChooseCurrent();

    QListView* m_pView;
    QListView* m_pCompletion;
    QSortFilterProxyModel* m_pProxy;
};
