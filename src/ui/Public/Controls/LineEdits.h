// Single-line text fields of the forms. GUI thread only.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

class CIconButton;
class CPushButton;
class QMenu;

// Reports editing-finished with the text, the cursor position after a press
// and focus-in.
class CLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CLineEdit(QWidget* pParent = nullptr);

signals:
    void SignalEditingFinished(const QString& strText);
    void SignalCursorPosition(int nPos);
    void SignalFocusIn();

private slots:
    void OnEditingFinished();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
};

// Refuses forbidden characters: the last valid text comes back and a tool tip
// says why. Reports every accepted change.
class CValidateLineEdit : public CLineEdit
{
    Q_OBJECT
public:
    explicit CValidateLineEdit(QWidget* pParent = nullptr);
    void SetRegExp(const QRegularExpression& re, const QString& strToolTip);

signals:
    void SignalTextChanged(const QString& strText);

private slots:
    void OnTextChanged(const QString& strText);

private:
    QRegularExpression m_regExp;
    QString m_strLastValid;
    QString m_strToolTip;
    bool m_bOwnToolTip = false;
};

// The same with the apostrophe forbidden as well.
class CValidateLineEditEx : public CValidateLineEdit
{
    Q_OBJECT
public:
    explicit CValidateLineEditEx(QWidget* pParent = nullptr);
};

// A password field in which cut, copy and paste by keyboard do nothing.
class CPasswordLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CPasswordLineEdit(QWidget* pParent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
};

// A line edit with optional icon buttons inside its two ends; the text
// margins keep the text clear of them.
class CFancyLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum Side
    {
        Left = 0,
        Right = 1
    };

    explicit CFancyLineEdit(QWidget* pParent = nullptr);
    ~CFancyLineEdit() override;

    void SetButtonVisible(Side side, bool bVisible);
    bool IsButtonVisible(Side side) const;
    void SetButtonPixmap(Side side, const QPixmap& pixmap);
    QPixmap ButtonPixmap(Side side) const;
    void SetButtonMenu(Side side, QMenu* pMenu);
    QMenu* ButtonMenu(Side side) const;
    void SetMenuTabFocusTrigger(Side side, bool bOn);
    bool HasMenuTabFocusTrigger(Side side) const;
    void SetAutoHideButton(Side side, bool bOn);
    bool HasAutoHideButton(Side side) const;
    void SetButtonToolTip(Side side, const QString& strTip);
    void SetButtonFocusPolicy(Side side, Qt::FocusPolicy policy);
    CIconButton* Button(Side side) const;
    void UpdateMargins();
    void UpdateButtonPositions();

signals:
    void SignalButtonClicked(CFancyLineEdit::Side side);
    void SignalLeftButtonClicked();
    void SignalRightButtonClicked();

private slots:
    void OnCheckButtons(const QString& strText);
    void OnIconClicked();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    struct CSide
    {
        QPixmap pixmap;
        QMenu* pMenu = nullptr;
        bool bMenuTabFocus = false;
        CIconButton* pButton = nullptr;
        bool bEnabled = false;
    };
    CSide m_sides[2];
    QString m_strOldText;
    QString m_strToolTip;
};

// A filter field whose clear button shows only while text is present.
class CFilterLineEdit : public CFancyLineEdit
{
    Q_OBJECT
public:
    explicit CFilterLineEdit(QWidget* pParent = nullptr);

signals:
    void SignalFilterChanged(const QString& strText);

private slots:
    void OnTextChanged();

private:
    QString m_strLastFilter;
};

// The search field of the camera and map lists: a filter field with a search
// button at its right end, 23 pixels high.
class CSearchLineEdit : public QWidget
{
    Q_OBJECT
public:
    explicit CSearchLineEdit(QWidget* pParent = nullptr);

    void SetPlaceholderText(const QString& strText);
    QString GetCurrentFilterText() const;
    void SetFocusToLineEdit();
    bool LineEditHasFocus() const;
    void SetFocusToButton();
    void SetSelectContent(int nStart, int nLength);
    void SetTooltipToLineEdit(const QString& strText);
    void SetMaxLineEditLength(int nMaxBytes, QObject* pParent);
    void SetTabOrderWidget(QWidget* pPrevious, QWidget* pNext);
    CFilterLineEdit* FilterEdit() const { return m_pFilterLineEdit; }
    CPushButton* SearchButton() const { return m_pSearchBtn; }

signals:
    void SignalFilterChanged(const QString& strText);
    void SignalSearch();

private:
    CFilterLineEdit* m_pFilterLineEdit;
    CPushButton* m_pSearchBtn;
};
