// The page strip under paged picture and clip lists: numbered page buttons
// in groups of ten with "Previous" and "Next" jumping between groups. GUI
// thread only.
#pragma once

#include <QFrame>

class CPushButton;
class QHBoxLayout;
class QSpacerItem;

class CPageInfo : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kGroupSize = 10;

    explicit CPageInfo(QWidget* pParent = nullptr);

    int SetPageInfo(int nPages);
    int ShowSelectedPage(unsigned int uPage);
    void HideAllPage();

    CPushButton* PageButton(int n) const { return m_pPages[n]; }
    CPushButton* PriorButton() const { return m_pPrior; }
    CPushButton* NextButton() const { return m_pNext; }
    unsigned int CurrentPage() const { return m_uCurrent; }
    int HighlightedIndex() const { return m_nHighlighted; }

signals:
    void SignalShowPage(uint uPage);

private slots:
    int ClickPage();
    void ClickedNext();
    void ClickedPrior();

private:
    CPushButton* m_pPages[kGroupSize];
    CPushButton* m_pPrior;
    CPushButton* m_pNext;
    quint32 m_uPages = 0;
    quint32 m_uCurrent = 0;
    int m_nHighlighted = 0;
    QHBoxLayout* m_pLayout;
    QSpacerItem* m_pSpacer;
};
