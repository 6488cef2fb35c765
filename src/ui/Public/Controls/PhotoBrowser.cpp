/*
 * Composes a scrollable row of thumbnails into an off-screen pixmap and shows a shaped tip window
 * while the mouse is held down. Scrolling, resizing and pressing change the hidden widths or the
 * selected x and then call RepaintPixmap(), which redraws background, photos and selection frame;
 * paintEvent() just copies the finished pixmap. The selection is kept as an x position in the
 * strip, and Draw() derives the photo index from it.
 */
#include "ui/Public/Controls/PhotoBrowser.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "ui/Public/Controls/Buttons.h"

namespace {
const char* const kSwitchCamera = ":/images/MainView/Preview/Switchcamera.png";
}

// The window flags make it a top-level window even with a parent, so it is placed in global
// coordinates and can reach outside the strip.
CTransparentLabel::CTransparentLabel(QWidget* pParent) : QLabel(pParent, Qt::Dialog | Qt::FramelessWindowHint) {}

void CTransparentLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(88, 166, 220));
    painter.setFont(font());
    painter.drawText(QRect(kTextLeft, 0, width() - kTextLeft, height()), int(alignment()), text());
    painter.drawPixmap(0, 0, QPixmap(QString::fromLatin1(kSwitchCamera)));
}

void CTransparentLabel::resizeEvent(QResizeEvent* pEvent)
{
    // Cuts the window down to its text and icon. Font, rectangle and alignment have to match
    // paintEvent(), or the mask would clip the painted glyphs.
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::color1);
    painter.setFont(font());
    painter.drawText(QRect(kTextLeft, 0, width() - kTextLeft, height()), int(alignment()), text());
    painter.drawPixmap(0, 0, QPixmap(QString::fromLatin1(kSwitchCamera)).mask());
    painter.end();
    setMask(mask);
    QLabel::resizeEvent(pEvent);
}

CPhotoBrowser::CPhotoBrowser(QWidget* pParent) : QFrame(pParent)
{
    m_pTipLabel = new CTransparentLabel(this);
    m_pTipLabel->setAlignment(Qt::AlignCenter);
    m_pTipLabel->setFont(QFont(font().family(), 10));
    m_pLeftBtn = new CPushButton(this);
    m_pLeftBtn->setFixedSize(kButtonWidth, 42);
    m_pLeftBtn->setStyleSheet(QStringLiteral(
        "QPushButton{border-image: url(:/images/public/PhotoBrowser/Photo-left-btn.png); border: none;}"
        "QPushButton:hover{border-image: url(:/images/public/PhotoBrowser/Photo-left-btn_hover.png);}"));
    m_pLeftBtn->move(0, 2);
    m_pRightBtn = new CPushButton(this);
    m_pRightBtn->setFixedSize(kButtonWidth, 42);
    m_pRightBtn->setStyleSheet(QStringLiteral(
        "QPushButton{border-image: url(:/images/public/PhotoBrowser/Photo-right-btn.png); border: none;}"
        "QPushButton:hover{border-image: url(:/images/public/PhotoBrowser/Photo-right-btn_hover.png);}"));
    connect(m_pLeftBtn, &QPushButton::clicked, this, &CPhotoBrowser::MoveLeft);
    connect(m_pRightBtn, &QPushButton::clicked, this, &CPhotoBrowser::MoveRight);
    setFixedHeight(43);
}

void CPhotoBrowser::AddPhoto(const QPixmap& pixmap)
{
    // 56 pixels plus the 3 pixel gap used in Draw() make up kStep, 59; change these together. The
    // photo shows up at the next composition.
    m_photos << pixmap.scaled(56, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_contentWidth += kStep;
}

void CPhotoBrowser::Clear()
{
    m_photos.clear();
}

void CPhotoBrowser::SetLabelText(const QString& strText)
{
    m_pTipLabel->setText(strText);
}

void CPhotoBrowser::MoveLeft()
{
    if (m_leftHidden <= 0)
        return;
    // Moves one photo or whatever is left: 100 hidden pixels go to 41, then to 0. What leaves one
    // side is added to the other, and m_selectX shifts along so the same photo stays framed.
    const int nStep = qMin(m_leftHidden, kStep);
    m_leftHidden -= nStep;
    m_rightHidden += nStep;
    m_selectX += nStep;
    RepaintPixmap();
}

void CPhotoBrowser::MoveRight()
{
    if (m_rightHidden <= 0)
        return;
    const int nStep = qMin(m_rightHidden, kStep);
    m_leftHidden += nStep;
    m_rightHidden -= nStep;
    m_selectX -= nStep;
    RepaintPixmap();
}

void CPhotoBrowser::resizeEvent(QResizeEvent* pEvent)
{
    m_pRightBtn->move(pEvent->size().width() - kButtonWidth, 2);
    m_visibleWidth = pEvent->size().width() - 2 * kButtonWidth;
    const int nGrowth = pEvent->size().width() - pEvent->oldSize().width();
    if (!pEvent->oldSize().isValid() || nGrowth <= 0)
    {
        // Ten photos take 590 pixels; with 300 visible and 59 hidden on the left, 231 remain
        // hidden on the right.
        if (m_visibleWidth + m_leftHidden < m_contentWidth)
            m_rightHidden = m_contentWidth - (m_visibleWidth + m_leftHidden);
    }
    else
    {
        // Growth first uncovers the right side, then the left. With 40 hidden right, 59 hidden
        // left and a growth of 70, r is -30, so right becomes 0 and left 29.
        const int r = m_rightHidden - nGrowth;
        if (r >= 0)
        {
            m_rightHidden = r;
        }
        else
        {
            m_rightHidden = 0;
            m_leftHidden = qMax(0, m_leftHidden + r);
        }
    }
    RepaintPixmap();
    QFrame::resizeEvent(pEvent);
}

void CPhotoBrowser::RepaintPixmap()
{
    if (width() <= 0 || height() <= 0)
        return;
    // A new QPixmap has undefined content, so the background has to be drawn before the photos.
    m_pixmap = QPixmap(size());
    QPainter painter(&m_pixmap);
    painter.setFont(font());
    DrawBackground(&painter);
    Draw(&painter);
    painter.end();
    update();
}

void CPhotoBrowser::DrawBackground(QPainter* pPainter)
{
    const QPixmap left(QStringLiteral(":/images/public/PhotoBrowser/PhotoBrowser_bg_left.png"));
    const QPixmap middle(QStringLiteral(":/images/public/PhotoBrowser/PhotoBrowser_bg_mid.png"));
    const QPixmap right(QStringLiteral(":/images/public/PhotoBrowser/PhotoBrowser_bg_right.png"));
    const int w = width();
    pPainter->setPen(Qt::NoPen);
    pPainter->drawPixmap(0, 0, left);
    // The corner points are inclusive, so this fills rows 0 to 42, the full height of 43.
    pPainter->fillRect(QRect(QPoint(left.width(), 0), QPoint(w - 1 - right.width(), 42)), QBrush(middle));
    pPainter->drawPixmap(w - right.width(), 0, right);
}

void CPhotoBrowser::Draw(QPainter* pPainter)
{
    int x = kButtonWidth - m_leftHidden;
    m_nSelected = -1;
    for (int i = 0; i < m_photos.size(); ++i)
    {
        const QPixmap& photo = m_photos[i];
        // Keeps partly scrolled photos from being drawn under the two buttons.
        pPainter->setClipRect(QRect(kButtonWidth, 0, width() - 2 * kButtonWidth, 43), Qt::ReplaceClip);
        pPainter->drawPixmap(x, 3, photo);
        // Both ends count, yet the 3 pixel gap keeps two photos from matching: unscrolled, the
        // first takes 27 to 83 and the second starts at 86.
        if (x <= m_selectX && m_selectX <= x + photo.width())
        {
            pPainter->setPen(QPen(Qt::yellow, 2, Qt::SolidLine));
            pPainter->setBrush(Qt::NoBrush);
            pPainter->drawRect(QRect(x, 3, photo.width(), photo.height()));
            // Row 47 lies just below the strip, which is 43 high.
            m_pTipLabel->move(mapToGlobal(QPoint(x, photo.height() + 7)));
            m_nSelected = i;
        }
        x += photo.width() + 3;
    }
}

void CPhotoBrowser::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}

void CPhotoBrowser::mousePressEvent(QMouseEvent* pEvent)
{
    m_selectX = pEvent->pos().x();
    m_pTipLabel->show();
    // Composing again finds the photo under m_selectX and moves the tip beneath it.
    RepaintPixmap();
}

void CPhotoBrowser::mouseReleaseEvent(QMouseEvent*)
{
    m_pTipLabel->hide();
}
