// The search box above the resource trees: typing makes the first matching
// item current; the search button moves to the next match and wraps to the
// first. Space-separated keywords must all occur. GUI thread only.
#pragma once

#include <QModelIndex>
#include <QPointer>

#include "ui/Public/Controls/LineEdits.h"

class QAbstractItemView;

class CLocationViewWidget : public CSearchLineEdit
{
    Q_OBJECT
public:
    // The item-kind role of the item models; kinds 2, 3 and 4 are never chosen.
    static constexpr int kItemKindRole = 132;

    explicit CLocationViewWidget(QWidget* pParent = nullptr);
    void SetView(QAbstractItemView* pView);
    QList<QModelIndex> MatchNext(const QModelIndex& parent, const QStringList& listKeywords) const;

signals:
    void SignalSearchFinished(const QModelIndex& index);

protected slots:
    void OnFilterChanged(const QString& strText);
    void OnSearchNext();

private:
    static bool IsSkipped(const QModelIndex& index);

    QPointer<QAbstractItemView> m_pView;
};
