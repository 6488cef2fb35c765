/*
 * Provides a tool button that opens a pop-up with a vertical volume slider and a second button. A
 * mouse press on the tool button takes the volume from the sound controller, sets the slider
 * quietly, and places the pop-up above the button within the available screen area. The pop-up
 * holds no logic of its own: its slider and button are wired to the CVolumeButton that owns it,
 * which passes changes on as its own signals.
 */
#include "ui/Public/Controls/VolumeControls.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QSlider>

#include "module/Public/SoundControler.h"
#include "ui/Public/Common/ScreenAdapter.h"
#include "ui/Public/Common/UiUtility.h"

namespace CorvaneUiForMac {

void Ui_CVolumeWidgetUi::setupUi(QWidget* pWidget)
{
    // The style sheet set in CVolumeWidget selects this name for the background, so a different
    // name set beforehand would lose it.
    if (pWidget->objectName().isEmpty())
        pWidget->setObjectName(QStringLiteral("CorvaneUiForMac__CVolumeWidgetUi"));
    pWidget->resize(80, 151);
    pWidget->setWindowTitle(QCoreApplication::translate("CorvaneUiForMac::CVolumeWidgetUi", "Form"));
    gridLayout = new QGridLayout(pWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(0);
    gridLayout->setVerticalSpacing(4);
    gridLayout->setContentsMargins(2, 7, 0, 2);
    m_pVolumeSlider = new QSlider(Qt::Vertical, pWidget);
    m_pVolumeSlider->setObjectName(QStringLiteral("m_pVolumeSlider"));
    // Stays disabled until SetVolumeSliderEnable(true), which SetVoiceOpened() calls.
    m_pVolumeSlider->setEnabled(false);
    // QSlider clamps to this range, so a value beyond it shows as 0 or 65535.
    m_pVolumeSlider->setRange(0, 65535);
    gridLayout->addWidget(m_pVolumeSlider, 0, 0);
    m_pVolumnBtn = new QToolButton(pWidget);
    m_pVolumnBtn->setObjectName(QStringLiteral("m_pVolumnBtn"));
    m_pVolumnBtn->setMaximumSize(22, 22);
    m_pVolumnBtn->setStyleSheet(QStringLiteral("border: transparent;"));
    m_pVolumnBtn->setIconSize(QSize(22, 22));
    m_pVolumnBtn->setText(QCoreApplication::translate("CorvaneUiForMac::CVolumeWidgetUi", "..."));
    gridLayout->addWidget(m_pVolumnBtn, 1, 0);
}

} // namespace CorvaneUiForMac

CVolumeWidget::CVolumeWidget(QWidget* pParent)
    : QFrame(pParent, Qt::Popup | Qt::FramelessWindowHint), m_pForm(new CorvaneUiForMac::Ui_CVolumeWidgetUi)
{
    m_pForm->setupUi(this);
    // Lets the pop-up take over font and palette from its parent although it is a window of its
    // own.
    setAttribute(Qt::WA_WindowPropagation);
    // Replaces the size from setupUi(). Being fixed, it is also known before the first show, when
    // ShowVolumeWidget() computes the position.
    setFixedSize(27, 128);
    setStyleSheet(QStringLiteral(
        "QWidget#CorvaneUiForMac__CVolumeWidgetUi{border-image: url(:/images/public/Volume/VolumeBg.png) 3;"
        " border-width: 3px;}"
        "QSlider::groove:vertical{border-image: url(:/images/public/Volume/VolumeGroove.png); width: 6px;}"
        "QSlider::handle:vertical{image: url(:/images/public/Volume/VolumeThumb.png); width: 16px; height: 19px;"
        " margin: -5px -5px -6px -5px;}"
        "QSlider::handle:vertical:hover, QSlider::handle:vertical:pressed{"
        "image: url(:/images/public/Volume/VolumeThumbPress.png);}"));
    // The cast works during construction because the button creates the pop-up in its constructor
    // body, when its own type is already in place. With another kind of parent, slider and button
    // stay unconnected.
    if (auto* pButton = qobject_cast<CVolumeButton*>(pParent))
    {
        connect(m_pForm->m_pVolumeSlider, &QSlider::valueChanged, pButton, &CVolumeButton::SignalVolumeValueChanged);
        connect(m_pForm->m_pVolumnBtn, &QToolButton::clicked, pButton, &CVolumeButton::OnVolumnBtnClicked);
    }
}

CVolumeWidget::~CVolumeWidget()
{
    // Frees just the plain struct; the widgets in it are children of this one and go with it.
    delete m_pForm;
}

void CVolumeWidget::SetIcon(const QIcon& icon)
{
    m_pForm->m_pVolumnBtn->setIcon(icon);
}

void CVolumeWidget::SetVolumeSliderEnable(bool bEnable)
{
    m_pForm->m_pVolumeSlider->setEnabled(bEnable);
}

void CVolumeWidget::SetVolumeValue(int nValue)
{
    m_pForm->m_pVolumeSlider->setValue(nValue);
}

int CVolumeWidget::GetVolumeValue() const
{
    return m_pForm->m_pVolumeSlider->value();
}

QSlider* CVolumeWidget::Slider() const
{
    return m_pForm->m_pVolumeSlider;
}

QToolButton* CVolumeWidget::Button() const
{
    return m_pForm->m_pVolumnBtn;
}

void CVolumeWidget::mousePressEvent(QMouseEvent* pEvent)
{
    // The press that closes the pop-up over its own button must not open it again.
    if (QWidget* pOwner = parentWidget())
    {
        const QRect rcOwner(pOwner->mapToGlobal(QPoint(0, 0)), pOwner->size());
        if (rcOwner.contains(pEvent->globalPos()))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(pEvent);
}

void CVolumeWidget::resizeEvent(QResizeEvent* pEvent)
{
    QFrame::resizeEvent(pEvent);
}

CVolumeButton::CVolumeButton(QWidget* pParent) : QToolButton(pParent)
{
    m_pVolumeWidget = new CVolumeWidget(this);
}

void CVolumeButton::setIcon(const QIcon& icon)
{
    // Sets both icons, so a different one for the pop-up has to be given through SetPopupIcon()
    // afterwards.
    QToolButton::setIcon(icon);
    m_pVolumeWidget->SetIcon(icon);
}

void CVolumeButton::SetPopupIcon(const QIcon& icon)
{
    m_pVolumeWidget->SetIcon(icon);
}

void CVolumeButton::SetVolumeValue(int nValue)
{
    // Blocks the button and not the slider: the slider's valueChanged is forwarded as a signal of
    // the button, so a value set by code is not reported as a change by the user. The former state
    // is put back, in case the caller had blocked signals already.
    const bool bBlocked = blockSignals(true);
    m_pVolumeWidget->SetVolumeValue(nValue);
    blockSignals(bBlocked);
}

int CVolumeButton::GetVolumeValue() const
{
    return m_pVolumeWidget->GetVolumeValue();
}

void CVolumeButton::SetVoiceOpened(bool bOpened)
{
    m_bVoiceOpened = bOpened;
    m_pVolumeWidget->SetVolumeSliderEnable(bOpened);
}

void CVolumeButton::OnVolumnBtnClicked()
{
    // Asks for the opposite state without changing m_bVoiceOpened; that happens when
    // SetVoiceOpened() is called.
    emit SignalVoiceOpened(!m_bVoiceOpened);
}

// Corrects an overflow on the right and at the bottom, and passes left and top through as given.
// With right() at 1919, a 27 wide pop-up wanted at x = 1900 reaches 1927 and moves to 1892.
QPoint CVolumeButton::PopupPosition(const QPoint& wanted, const QSize& size, const QRect& rcAvailable)
{
    QPoint p = wanted;
    if (p.x() + size.width() >= rcAvailable.right())
        p.setX(rcAvailable.right() - size.width());
    if (p.y() + size.height() >= rcAvailable.bottom())
        p.setY(rcAvailable.bottom() - size.height());
    return p;
}

void CVolumeButton::ShowVolumeWidget()
{
    Corvane::CSoundControler* pSound = Corvane::CSoundControler::Instance();
    // Without a sound controller the slider shows the default volume.
    const int nVolume = pSound ? pSound->GetVolume() : int(Corvane::CSoundControler::DEFAULT_VOLUME);
    SetVolumeValue(nVolume);
    // Centred over the button with its lower edge at the button's top. For a 22 wide button the
    // offset is (22 - 27) / 2 = -2, as the division drops the fraction, and y is -128.
    const QPoint wanted = qCorvane::GetAvailablePoint(
        mapToGlobal(QPoint((width() - m_pVolumeWidget->width()) / 2, -m_pVolumeWidget->height())));
    qCorvane::CScreenAdapter& screens = qCorvane::Screens();
    const QRect rcAvailable = screens.AvailableGeometry(screens.ScreenOf(this));
    m_pVolumeWidget->move(PopupPosition(wanted, m_pVolumeWidget->size(), rcAvailable));
    m_pVolumeWidget->show();
}

void CVolumeButton::mousePressEvent(QMouseEvent* pEvent)
{
    // The base class goes first, so the button is handled as pressed before the pop-up opens.
    QToolButton::mousePressEvent(pEvent);
    ShowVolumeWidget();
}

void CVolumeButton::hideEvent(QHideEvent* pEvent)
{
    // The pop-up is a separate window and would stay on screen when the button is hidden.
    m_pVolumeWidget->hide();
    QToolButton::hideEvent(pEvent);
}
