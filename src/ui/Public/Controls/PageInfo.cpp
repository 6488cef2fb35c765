/*
 * Shows page numbers in groups of kGroupSize buttons, with arrows that jump from group to group.
 * The owner sets the page count first and then asks for a page; until then all buttons are hidden.
 * The arrows go through the same method as the owner, while a click on a number only moves the
 * highlight within the group. Both ways update the current page and announce it by signal.
 */
#include "ui/Public/Controls/PageInfo.h"

#include <QHBoxLayout>

#include "ui/Public/Controls/Buttons.h"

namespace {

const QString kHover = QStringLiteral("QPushButton:hover{border-image:url(:/images/button/button_hover.png); "
                                      "color: rgb(0, 0, 0); }");

QString ArrowStyle()
{
    return QStringLiteral("QPushButton{border-image:url(:/images/button/button.png); color: rgb(121, 121, 121);}") +
           kHover;
}

QString PageStyle()
{
    return QStringLiteral("QPushButton{border-image:url(:/images/button/button.png); border: none; "
                          "color: rgb(121, 121, 121);}") +
           kHover;
}

// Uses the same image and colour as the hover rule, so the selected page needs no hover rule of
// its own.
QString SelectedStyle()
{
    return QStringLiteral("QPushButton{border-image:url(:/images/button/button_hover.png); color: rgb(0, 0, 0); }");
}

} // namespace

CPageInfo::CPageInfo(QWidget* pParent) : QFrame(pParent)
{
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 2, 0, 2);
    m_pSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_pLayout->addItem(m_pSpacer);
    m_pPrior = new CPushButton(tr("Previous"), this);
    m_pPrior->setFixedHeight(20);
    m_pPrior->setStyleSheet(ArrowStyle());
    m_pLayout->addWidget(m_pPrior);
    connect(m_pPrior, &QPushButton::clicked, this, &CPageInfo::ClickedPrior);
    for (CPushButton*& pButton : m_pPages)
    {
        pButton = new CPushButton(this);
        pButton->setFixedSize(20, 20);
        m_pLayout->addWidget(pButton);
        connect(pButton, &QPushButton::clicked, this, &CPageInfo::ClickPage);
    }
    resize(215, 31);
    m_pNext = new CPushButton(tr("Next"), this);
    m_pNext->setFixedHeight(20);
    m_pNext->setStyleSheet(ArrowStyle());
    m_pLayout->addWidget(m_pNext);
    connect(m_pNext, &QPushButton::clicked, this, &CPageInfo::ClickedNext);
    HideAllPage();
}

// Only stores the count; the buttons change with the next ShowSelectedPage.
int CPageInfo::SetPageInfo(int nPages)
{
    m_uPages = quint32(nPages);
    return 0;
}

void CPageInfo::HideAllPage()
{
    for (CPushButton* pButton : m_pPages)
        pButton->hide();
    m_pPrior->hide();
    m_pNext->hide();
}

int CPageInfo::ShowSelectedPage(unsigned int uPage)
{
    // A page out of range leaves the display as it was and sends no signal. The check also keeps
    // the subtractions of 1 below from wrapping around at zero.
    if (uPage == 0 || uPage > m_uPages)
        return -1;
    for (CPushButton* pButton : m_pPages)
        pButton->hide();
    // With a kGroupSize of 5, page 7 of 12 falls in group 1, which shows pages 6 to 10 and both
    // arrows.
    const quint32 uGroup = (uPage - 1) / kGroupSize;
    m_pNext->setVisible(uGroup < (m_uPages - 1) / kGroupSize);
    m_pPrior->setVisible(uPage - 1 >= quint32(kGroupSize));
    const quint32 uFirst = uGroup * kGroupSize + 1;
    const quint32 uLast = uGroup * kGroupSize + kGroupSize;
    for (quint32 i = 0; uFirst + i <= uLast && uFirst + i <= m_uPages; ++i)
    {
        m_pPages[i]->setText(QString::number(uFirst + i));
        m_pPages[i]->show();
        m_pPages[i]->setStyleSheet(PageStyle());
        if (uFirst + i == uPage)
            m_nHighlighted = int(i);
    }
    // Comes after the loop, which gives each shown button the plain style.
    m_pPages[m_nHighlighted]->setStyleSheet(SelectedStyle());
    m_uCurrent = m_pPages[m_nHighlighted]->text().toUInt();
    emit SignalShowPage(uPage);
    return 0;
}

int CPageInfo::ClickPage()
{
    int nIndex = -1;
    for (int i = 0; i < kGroupSize; ++i)
        if (m_pPages[i] == sender())
            nIndex = i;
    // A click on the page already highlighted sends no signal.
    if (nIndex < 0 || nIndex == m_nHighlighted)
        return 0;
    m_pPages[m_nHighlighted]->setStyleSheet(PageStyle());
    m_nHighlighted = nIndex;
    m_pPages[nIndex]->setStyleSheet(SelectedStyle());
    // The button's text is the only record of its page number, so it has to stay a plain number.
    m_uCurrent = m_pPages[nIndex]->text().toUInt();
    emit SignalShowPage(m_uCurrent);
    return 0;
}

void CPageInfo::ClickedNext()
{
    // Goes to the first page of the next group: with groups of 5, page 7 gives 7 - 1 + 5 = 11.
    ShowSelectedPage(m_uCurrent - ((m_uCurrent - 1) % kGroupSize) + kGroupSize);
}

void CPageInfo::ClickedPrior()
{
    // Goes to the first page of the previous group, from 7 to 7 - 1 - 5 = 1. In the first group
    // the arrow is hidden.
    ShowSelectedPage(m_uCurrent - ((m_uCurrent - 1) % kGroupSize) - kGroupSize);
}
