// The sound button of the play tool bars and its pop-up with a volume slider
// and a sound on/off button. The button only reports requests; its owner
// switches the sound and tells the outcome. GUI thread only.
#pragma once

#include <QFrame>
#include <QToolButton>

class QGridLayout;
class QSlider;

namespace CorvaneUiForMac {

class Ui_CVolumeWidgetUi
{
public:
    QGridLayout* gridLayout;
    QSlider* m_pVolumeSlider;
    QToolButton* m_pVolumnBtn;

    void setupUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac

class CVolumeWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CVolumeWidget(QWidget* pParent = nullptr);
    ~CVolumeWidget() override;

    void SetIcon(const QIcon& icon);
    void SetVolumeSliderEnable(bool bEnable);
    void SetVolumeValue(int nValue);
    int GetVolumeValue() const;
    QSlider* Slider() const;
    QToolButton* Button() const;

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    CorvaneUiForMac::Ui_CVolumeWidgetUi* m_pForm;
};

class CVolumeButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CVolumeButton(QWidget* pParent = nullptr);

    void setIcon(const QIcon& icon);
    void SetPopupIcon(const QIcon& icon);
    void SetVolumeValue(int nValue);
    int GetVolumeValue() const;
    void SetVoiceOpened(bool bOpened);
    bool VoiceIsOpened() const { return m_bVoiceOpened; }
    void ShowVolumeWidget();
    CVolumeWidget* VolumeWidget() const { return m_pVolumeWidget; }

    // Where the pop-up of that size goes for the wanted top-left point on
    // the available area.
    static QPoint PopupPosition(const QPoint& wanted, const QSize& size, const QRect& rcAvailable);

public slots:
    void OnVolumnBtnClicked();

signals:
    void SignalVolumeValueChanged(int nValue);
    void SignalVoiceOpened(bool bOpen);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    CVolumeWidget* m_pVolumeWidget;
    bool m_bVoiceOpened = false;
};
