/*
 * Checks the scrolling arithmetic, the resize behaviour and the press selection of a strip of
 * photo thumbnails. The numbers rest on one layout: 27 pixels are taken at each end of the widget,
 * and each thumbnail takes a 59 pixel step. What is hidden at the left, what is visible and what
 * is hidden at the right add up to the content width as long as the content overflows.
 */
#include <QtTest>

#include "ui/Public/Controls/Buttons.h"
#include "ui/Public/Controls/PhotoBrowser.h"
#include "ui/Public/UiKit.h"

class TestPhotoBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qCorvane::InitUiResources(); }

    void scrolling()
    {
        CPhotoBrowser browser;
        QPixmap photo(100, 80);
        photo.fill(Qt::darkGreen);
        for (int i = 0; i < 10; ++i)
            browser.AddPhoto(photo);
        browser.resize(300, 43);
        browser.show();
        // Ten photos at 59 give 590; the visible part is 300 - 2 * 27 = 246, which leaves 590 -
        // 246 = 344 hidden.
        QCOMPARE(browser.ContentWidth(), 590);
        QCOMPARE(browser.VisibleWidth(), 246);
        QCOMPARE(browser.RightHidden(), 344);
        for (int i = 0; i < 5; ++i)
            browser.RightButton()->click();
        QCOMPARE(browser.LeftHidden(), 295);
        // Five steps hide 295; a sixth full step would give 354, so it is cut to the 344 that is
        // available, and further clicks change nothing.
        browser.RightButton()->click();
        QCOMPARE(browser.LeftHidden(), 344);
        QCOMPARE(browser.RightHidden(), 0);
        browser.RightButton()->click();
        QCOMPARE(browser.LeftHidden(), 344);
        browser.LeftButton()->click();
        QCOMPARE(browser.LeftHidden(), 344 - 59);
    }

    void growing()
    {
        CPhotoBrowser browser;
        QPixmap photo(56, 40);
        for (int i = 0; i < 10; ++i)
            browser.AddPhoto(photo);
        browser.resize(300, 43);
        browser.show();
        browser.resize(400, 43);
        // The view is now 400 - 54 = 346 wide, and 590 - 346 = 244.
        QCOMPARE(browser.RightHidden(), 244);
        browser.resize(300, 43);
        browser.RightButton()->click();
        browser.RightButton()->click();
        // 118 hidden at the left, 226 at the right; widen by 400.
        browser.resize(700, 43);
        // The view of 646 exceeds the 590 of content, so the left offset must fall back to 0 as
        // well.
        QCOMPARE(browser.RightHidden(), 0);
        QCOMPARE(browser.LeftHidden(), 0);
    }

    void pressFramesThePhotoUnderThePointer()
    {
        CPhotoBrowser browser;
        QPixmap photo(56, 40);
        photo.fill(Qt::darkGreen);
        for (int i = 0; i < 3; ++i)
            browser.AddPhoto(photo);
        browser.resize(300, 43);
        browser.show();
        // x = 96 is 10 pixels into the second thumbnail, hence index 1.
        QTest::mousePress(&browser, Qt::LeftButton, {}, QPoint(27 + 59 + 10, 20));
        QCOMPARE(browser.SelectedPhoto(), 1);
        QVERIFY(browser.TipLabel()->isVisible());
        QTest::mouseRelease(&browser, Qt::LeftButton, {}, QPoint(27 + 59 + 10, 20));
        QVERIFY(!browser.TipLabel()->isVisible());
        // The gap after a thumbnail frames nothing.
        QTest::mousePress(&browser, Qt::LeftButton, {}, QPoint(27 + 57, 20));
        QCOMPARE(browser.SelectedPhoto(), -1);
        QTest::mouseRelease(&browser, Qt::LeftButton, {}, QPoint(27 + 57, 20));
        // A framed photo carries the yellow outline.
        QTest::mousePress(&browser, Qt::LeftButton, {}, QPoint(27 + 10, 20));
        const QImage img = browser.grab().toImage();
        // x = 27 is the leftmost column of the first thumbnail, where its outline runs; one step
        // further is the same column of an unframed one.
        QCOMPARE(img.pixelColor(27, 20), QColor(Qt::yellow));
        QVERIFY(img.pixelColor(27 + 59, 20) != QColor(Qt::yellow));
    }
};

QTEST_MAIN(TestPhotoBrowser)
#include "test_photo_browser.moc"
