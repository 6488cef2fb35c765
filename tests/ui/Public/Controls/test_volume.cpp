/*
 * Tests a volume button with a popup slider: what the popup shows on opening, where it is placed,
 * and which changes are signalled. Moving the slider reports a new value, whereas setting the
 * value from code stays silent. Switching the sound on is only a request from the popup; the owner
 * has to confirm it through SetVoiceOpened().
 */
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include "module/Public/SoundControler.h"
#include "ui/Public/Controls/VolumeControls.h"
#include "ui/Public/UiKit.h"

class TestVolume : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }

    void openShowsOutputVolume()
    {
        // Set up before any window exists and, being declared first, released last, because the
        // popup's place depends on the screen area.
        UiKit::ScopedScreens screens(UiKit::OneLargeScreen());
        QWidget bar;
        bar.setGeometry(100, 500, 300, 40);
        CVolumeButton button(&bar);
        button.setGeometry(10, 5, 30, 30);
        bar.show();
        QSignalSpy changed(&button, &CVolumeButton::SignalVolumeValueChanged);
        button.ShowVolumeWidget();
        QCOMPARE(button.GetVolumeValue(), int(Corvane::CSoundControler::Instance()->GetVolume()));
        QCOMPARE(changed.count(), 0);
        CVolumeWidget* pPopup = button.VolumeWidget();
        QVERIFY(pPopup->isVisible());
        QCOMPARE(pPopup->size(), QSize(27, 128));
        // Centred above the button, its bottom on the button's top edge.
        const QPoint top = button.mapToGlobal(QPoint(0, 0));
        QCOMPARE(pPopup->pos(), QPoint(top.x() + (30 - 27) / 2, top.y() - 128));
        button.SetVolumeValue(1000);
        QCOMPARE(changed.count(), 0);
        pPopup->Slider()->setValue(2000);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 2000);
        // The popup must not stay behind when the window that holds the button is hidden.
        bar.hide();
        QVERIFY(!pPopup->isVisible());
    }

    void soundRequests()
    {
        CVolumeButton button;
        QSignalSpy voice(&button, &CVolumeButton::SignalVoiceOpened);
        button.SetVoiceOpened(false);
        QVERIFY(!button.VolumeWidget()->Slider()->isEnabled());
        button.VolumeWidget()->Button()->click();
        QCOMPARE(voice.at(0).at(0).toBool(), true);
        // The click asked for sound, but until SetVoiceOpened(true) answers it the slider stays
        // disabled.
        QVERIFY(!button.VolumeWidget()->Slider()->isEnabled());
        button.SetVoiceOpened(true);
        QVERIFY(button.VolumeWidget()->Slider()->isEnabled());
        QVERIFY(button.VoiceIsOpened());
    }

    void edgePlacement()
    {
        const QRect area(0, 0, 1920, 1040);
        // QRect's right and bottom are inclusive, 1919 and 1039 here. 1900 + 27 passes 1919, so x
        // becomes 1892; 950 + 128 passes 1039, so y becomes 911.
        QCOMPARE(CVolumeButton::PopupPosition(QPoint(1900, 500), QSize(27, 128), area), QPoint(1919 - 27, 500));
        QCOMPARE(CVolumeButton::PopupPosition(QPoint(500, 950), QSize(27, 128), area), QPoint(500, 1039 - 128));
        QCOMPARE(CVolumeButton::PopupPosition(QPoint(500, 500), QSize(27, 128), area), QPoint(500, 500));
    }
};

QTEST_MAIN(TestVolume)
#include "test_volume.moc"
