/*
 * Searches an attached item view by display text and reports the hit through SignalSearchFinished,
 * which SetView() connects to the view's setCurrentIndex(). A change of the text looks for a match
 * from the top of the model, while the search signal goes on from the current item through the
 * list built by MatchNext(). Both leave out the item kinds named in IsSkipped() and do nothing
 * without a view or model.
 */
#include "ui/Public/Controls/TreeSearchBox.h"

#include <QAbstractItemView>

CLocationViewWidget::CLocationViewWidget(QWidget* pParent) : CSearchLineEdit(pParent)
{
    setToolTip(tr("Use space to separate the keywords."));
    connect(this, &CSearchLineEdit::SignalFilterChanged, this, &CLocationViewWidget::OnFilterChanged);
    connect(this, &CSearchLineEdit::SignalSearch, this, &CLocationViewWidget::OnSearchNext);
}

void CLocationViewWidget::SetView(QAbstractItemView* pView)
{
    // Without this the former view would go on following the search. If that view was destroyed,
    // the QPointer is null and nothing is left to disconnect.
    if (m_pView)
        disconnect(this, &CLocationViewWidget::SignalSearchFinished, m_pView, nullptr);
    m_pView = pView;
    if (m_pView)
        connect(this, &CLocationViewWidget::SignalSearchFinished, m_pView, &QAbstractItemView::setCurrentIndex);
}

bool CLocationViewWidget::IsSkipped(const QModelIndex& index)
{
    const QVariant kind = index.data(kItemKindRole);
    // A model that does not supply the role has all its items open to the search.
    if (!kind.isValid())
        return false;
    const int n = kind.toInt();
    return n == 2 || n == 3 || n == 4;
}

void CLocationViewWidget::OnFilterChanged(const QString& strText)
{
    if (!m_pView || !m_pView->model())
        return;
    QAbstractItemModel* pModel = m_pView->model();
    const QString strTrimmed = strText.trimmed();
    const QModelIndex start = pModel->index(0, 0);
    const Qt::MatchFlags flags = Qt::MatchContains | Qt::MatchWrap | Qt::MatchRecursive;
    QModelIndexList hits;
    // The text is trimmed, so a remaining space lies between two words and keywords.first() below
    // cannot fail on an empty list.
    if (!strTrimmed.contains(QLatin1Char(' ')))
    {
        hits = pModel->match(start, Qt::DisplayRole, strTrimmed, 1, flags);
    }
    else
    {
        const QStringList keywords = strTrimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The -1 asks for all hits of the first keyword; the loop then drops those that lack one
        // of the others.
        hits = pModel->match(start, Qt::DisplayRole, keywords.first(), -1, flags);
        // Runs backwards so that removeAt() does not shift entries still to be checked.
        for (int i = hits.size() - 1; i >= 0; --i)
        {
            const QString strItem = hits[i].data(Qt::DisplayRole).toString();
            for (int k = 1; k < keywords.size(); ++k)
            {
                if (!strItem.contains(keywords[k], Qt::CaseSensitive))
                {
                    hits.removeAt(i);
                    break;
                }
            }
        }
    }
    for (const QModelIndex& hit : hits)
    {
        if (!IsSkipped(hit))
        {
            emit SignalSearchFinished(hit);
            return;
        }
    }
    // The invalid index reports that nothing was found; in the connected view it clears the
    // current item.
    emit SignalSearchFinished(QModelIndex());
}

// Lists column 0 depth first, each parent before its children. An empty keyword list matches every
// item.
QList<QModelIndex> CLocationViewWidget::MatchNext(const QModelIndex& parent, const QStringList& listKeywords) const
{
    QList<QModelIndex> list;
    const QAbstractItemModel* pModel = m_pView ? m_pView->model() : nullptr;
    if (!pModel)
        return list;
    const QModelIndex current = m_pView->currentIndex();
    for (int row = 0; row < pModel->rowCount(parent); ++row)
    {
        const QModelIndex item = pModel->index(row, 0, parent);
        const QString strItem = item.data(Qt::DisplayRole).toString();
        bool bAll = true;
        for (const QString& strKeyword : listKeywords)
            bAll = bAll && strItem.contains(strKeyword, Qt::CaseInsensitive);
        // The current item goes in even when it does not match, as the marker from which
        // OnSearchNext() continues. With A1, B, A2 in the tree, B current and the keyword "A", the
        // list is A1, B, A2 and the next hit is A2.
        if (bAll || item == current)
            list << item;
        if (pModel->hasChildren(item))
            list << MatchNext(item, listKeywords);
    }
    return list;
}

void CLocationViewWidget::OnSearchNext()
{
    if (!m_pView || !m_pView->model())
        return;
    const QStringList keywords = GetCurrentFilterText().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<QModelIndex> candidates = MatchNext(QModelIndex(), keywords);
    for (int i = candidates.size() - 1; i >= 0; --i)
        if (IsSkipped(candidates[i]))
            candidates.removeAt(i);
    const QModelIndex current = m_pView->currentIndex();
    // Wraps round: from the last candidate, or with no current item, the search goes to the first.
    if (candidates.size() > 1 && (!current.isValid() || current == candidates.last()))
    {
        emit SignalSearchFinished(candidates.first());
        return;
    }
    // Set once the loop has met the current item, so the candidate after it is the one sent.
    bool bPassed = false;
    for (const QModelIndex& candidate : candidates)
    {
        if (bPassed)
        {
            emit SignalSearchFinished(candidate);
            return;
        }
        if (candidate == current)
            bPassed = true;
    }
}
