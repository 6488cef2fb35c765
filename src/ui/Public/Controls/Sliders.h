// Sliders: one with named levels that jumps to the clicked point and snaps
// to the nearest level, a play-progress slider, and the play-speed selector.
// GUI thread only.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStringList>

// A QSlider that can carry named levels; three or more names switch the levels on, see
// HasLevels().
class CSlider : public QSlider
{
    Q_OBJECT
public:
    explicit CSlider(QWidget* pParent = nullptr);
    CSlider(Qt::Orientation orientation, QWidget* pParent = nullptr);

    void InitSlider();
    void SetTickStrings(const QStringList& listStrings);
    // Stores the flag and asks for no repaint, as SetShowToolTip() does with its own flag.
    void SetShowTicks(bool bShow) { m_bShowTicks = bShow; }
    void SetShowToolTip(bool bShow) { m_bShowToolTip = bShow; }

    // Level value i of N levels over min..max.
    static int LevelValue(int nMin, int nMax, int nLevels, int i);
    // The nearest level value; a tie goes to the higher.
    static int NearValue(int nMin, int nMax, int nLevels, int nValue);

    // The queries from here to ToolTipText() are const: they answer for a level, value or pixel
    // and leave the slider where it stands.
    int GetValueByLevel(int nLevel) const;
    int GetNearValue(int nValue) const;
    int GetLevelByValue(int nValue) const;
    int GetPick(const QPoint& point) const;
    int PixelPosToRangeValue(int nPos) const;
    QString ToolTipText(int nValue) const;

public slots:
    void OnSetLevel(int nLevel);

signals:
    void SignalLevelChanged(int nLevel);
    void SignalSliderChangedReleased(int nValue);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // Two names or fewer count as no levels at all; the third name is what makes this true.
    bool HasLevels() const { return m_tickStrings.size() >= 3; }
    QRect SubRect(QStyle::SubControl subControl) const;

    // Holds a QStyle::SubControl as an int. SC_None, the start value, stands for no part of the
    // slider.
    int m_pressedControl = QStyle::SC_None;
    int m_clickOffset = 0;
    // Empty at first, so HasLevels() is false for a new slider.
    QStringList m_tickStrings;
    bool m_bShowTicks = false;
    bool m_bShowToolTip = false;
    int m_pressValue = -1;
};

class CVideoSlider : public QSlider
{
    Q_OBJECT
public:
    explicit CVideoSlider(QWidget* pParent = nullptr);
    // Changes a flag of this class and not the widget's enabled state, so isEnabled() gives the
    // same answer before and after.
    void setMouseRespond(bool bRespond) { m_bMouseRespond = bRespond; }

signals:
    void SliderRelease();

protected:
    bool event(QEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    bool m_bMouseRespond = true;
};

class CIntervalLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CIntervalLabel(QWidget* pParent = nullptr);
    void SetTickLabel(const QStringList& listLabels);
    int GetTickCount() const { return m_listLabels.size(); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QStringList m_listLabels;
};

class CIntervalSlider : public QFrame
{
    Q_OBJECT
public:
    explicit CIntervalSlider(QWidget* pParent = nullptr);
    void Reset();
    // Hands out the inner slider itself, so callers can change its range or value and connect to
    // its signals directly.
    CVideoSlider* Slider() const { return m_pSlider; }

public slots:
    void OnSliderReleased();

signals:
    void SetMultiple(int nIndex);

private:
    // Neither pointer has a default value: the constructor has to set both before Slider() is
    // called.
    CVideoSlider* m_pSlider;
    CIntervalLabel* m_pLabel;
};
