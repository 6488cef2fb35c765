// The frameless dialog base every dialog of the client is built on: a painted
// title bar with optional maximise and close buttons, a content frame for the
// subclass's form, and a bottom bar with left, confirm and cancel buttons.
// Escape never closes it; Return, Enter and Select press the confirm button
// (also when it is hidden); dragging the top 33 pixels moves it. GUI thread.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QMargins>
#include <QPixmap>

class CPushButton;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;

class CTitleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTitleWidget(QWidget* pParent = nullptr);

    void SetTitle(const QString& strTitle);
    QString GetTitle() const { return m_strTitle; }
    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment GetAlignment() const { return Qt::Alignment(m_uAlignment); }
    void SetTitlePixmap(const QPixmap& pixmap) { m_titlePixmap = pixmap; }
    void SetBackgroundPixmap(const QPixmap& pixmap) { m_bgPixmap = pixmap; }
    void SetBackgroundColor(const QColor& color) { m_bgColor = color; }
    void SetTextColor(const QColor& color) { m_textColor = color; }
    QColor TextColor() const { return m_textColor; }
    void SetTextMargins(int nLeft, int nTop, int nRight, int nBottom);
    void SetTextMargins(const QMargins& margins);
    void GetTextMargins(int* pLeft, int* pTop, int* pRight, int* pBottom) const;
    QMargins TextMargins() const;
    void PaintTitle(QPainter* pPainter);

    // The text drawn and the flags for a title in the rectangle, as
    // paintEvent would draw it (empty text: nothing is drawn).
    struct CTitleLayout
    {
        QString strText;
        int nFlags;
        QRect rect;
    };
    CTitleLayout LayoutTitle(const QRect& rect) const;

protected:
    virtual void PaintText(QPainter* pPainter, const QRect& rect);
    virtual void PaintBackground(QPainter* pPainter);
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_strTitle;
    quint16 m_uAlignment = Qt::AlignCenter;
    QPixmap m_titlePixmap;
    QPixmap m_bgPixmap;
    QColor m_bgColor;
    QColor m_textColor = Qt::white;
    qint16 m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
};

namespace CorvaneUiForMac {

class Ui_CBaseDialogClass
{
public:
    QGridLayout* m_pgridBaseDialog;
    CTitleWidget* m_pTitleWidget;
    QGridLayout* gridLayout;
    QHBoxLayout* horizontalLayout;
    CPushButton* m_pCifBtn;
    CPushButton* m_p4CifBtn;
    QPushButton* m_pMaxBtn;
    CPushButton* m_pCloseBtn;
    QFrame* m_pContentFrame;
    QFrame* m_pBottomFrame;
    QGridLayout* gridLayout_2;
    CPushButton* m_pLeftBtn;
    CPushButton* m_pConfirmBtn;
    CPushButton* m_pCancelBtn;

    void setupUi(QDialog* pDialog);
    void retranslateUi(QDialog* pDialog);
};

} // namespace CorvaneUiForMac

class CBaseDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDragZoneBottom = 32;

    CBaseDialog(QWidget* pParent = nullptr, bool bBottomVisible = true, bool bConfirmVisible = true,
                bool bCancelVisible = true, bool bLeftVisible = false, bool bKeepFormTexts = true);
    ~CBaseDialog() override;

    void SetTitle(const QString& strTitle);
    QString GetTitle() const;
    QWidget* GetSetUpUiWidget();
    bool SetContentWnd(QWidget* pWidget);
    void SetShowCloseBtn(bool bShow);
    void SetMaxBtnVisible(bool bShow);
    void SetBottomVisible(bool bVisible);
    void SetShowOKBtn(bool bShow);
    void SetShowCancelBtn(bool bShow);
    void SetShowLeftBtn(bool bShow);
    void SetConfirmBtnText(const QString& strText);
    void SetCancelBtnText(const QString& strText);
    void SetLeftBtnText(const QString& strText);
    void SetOKBtnBehavior(bool bAccept) { m_bConfirmAccepts = bAccept; }
    void SetCancleBtnBehavior(bool bReject) { m_bCancelRejects = bReject; }
    void SetCloseBtnBehavior(bool bClose) { m_bCloseCloses = bClose; }
    CPushButton* GetConfirmBtn() const;
    bool IsMaximised() const { return m_bMaximised; }

    static bool ReConnect(const QObject* pSender, const char* pszSignal, const QObject* pReceiver,
                          const char* pszMethod, Qt::ConnectionType type = Qt::AutoConnection);

public slots:
    void SetOkBtnEnable(bool bEnable);
    void OnConfirmBtnClicked();
    void OnCancleBtnClicked();
    void OnCloseBtnClicked();
    void OnMaxBtnClicked();

signals:
    void SignalLeftBtnClicked();
    void ClickedOKBtnSig();
    void ClickedCloseBtnSig();
    void ClickedCancleBtnSig();
    void SignalMaxBtnClicked(bool bMaximised);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

    CorvaneUiForMac::Ui_CBaseDialogClass ui;

private:
    int m_nDragging = 0;
    QPoint m_pressPos;
    bool m_bConfirmAccepts = true;
    bool m_bCloseCloses = true;
    bool m_bCancelRejects = true;
    bool m_bMaximised = false;
    QGridLayout* m_pContentLayout = nullptr;
};

// A frame that is a page of its own but is sometimes shown as a dialog: it
// makes one frameless host dialog on first use and sits in its content area.
class CMutiroleDialog : public QFrame
{
    Q_OBJECT
public:
    explicit CMutiroleDialog(QWidget* pParent = nullptr);
    ~CMutiroleDialog() override;

    int ExecDialog(QWidget* pParent, QString strTitle);
    void ShowDialog(QWidget* pParent, QString& strTitle);
    void ShowWnd(QWidget* pParent, QString& strTitle, int nWidth, int nHeight);
    void MoveWnd(int nX, int nY);
    int GetWidth() const;
    int GetHeight() const;
    CBaseDialog* Host() const { return m_pHost; }

public slots:
    virtual void DialogCloseSlot();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void PrepareHost(QWidget* pParent, const QString& strTitle, const QSize& size);

    CBaseDialog* m_pHost = nullptr;
    QWidget* m_pParent;
};
