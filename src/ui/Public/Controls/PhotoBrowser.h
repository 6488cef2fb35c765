// A strip of small photos between two scroll buttons, and the frameless
// label window shaped to its icon and text that floats under a pressed
// photo. GUI thread only.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPixmap>

class CPushButton;

class CTransparentLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kTextLeft = 35;
    explicit CTransparentLabel(QWidget* pParent = nullptr);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
};

class CPhotoBrowser : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 27;
    static constexpr int kStep = 59;

    explicit CPhotoBrowser(QWidget* pParent = nullptr);

    void AddPhoto(const QPixmap& pixmap);
    void Clear();
    void SetLabelText(const QString& strText);
    void RepaintPixmap();

    int LeftHidden() const { return m_leftHidden; }
    int RightHidden() const { return m_rightHidden; }
    int VisibleWidth() const { return m_visibleWidth; }
    int ContentWidth() const { return m_contentWidth; }
    CPushButton* LeftButton() const { return m_pLeftBtn; }
    CPushButton* RightButton() const { return m_pRightBtn; }
    CTransparentLabel* TipLabel() const { return m_pTipLabel; }
    // The index of the photo framed by the last composition, -1 for none.
    int SelectedPhoto() const { return m_nSelected; }

public slots:
    void MoveLeft();
    void MoveRight();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void DrawBackground(QPainter* pPainter);
    void Draw(QPainter* pPainter);

    QPixmap m_pixmap;
    CPushButton* m_pLeftBtn;
    CPushButton* m_pRightBtn;
    QList<QPixmap> m_photos;
    int m_leftHidden = 0;
    int m_rightHidden = 0;
    int m_visibleWidth = 0;
    int m_contentWidth = 0;
    int m_selectX = 0;
    int m_nSelected = -1;
    CTransparentLabel* m_pTipLabel;
};
