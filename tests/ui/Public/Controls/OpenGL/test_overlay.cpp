/*
 * Draws lines and rectangles through CDrawWithOpenGL into an off-screen framebuffer, then checks
 * the GL state and the pixels. One context, made current in initTestCase, serves all tests, so
 * colour and line width carry over between them. The framebuffer, the viewport and the sizes
 * passed to the drawing calls are all 704 by 576, so one unit is one pixel.
 */
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_1_1>
#include <QtTest>

#include "ui/Public/Controls/DrawWithOpenGL.h"

class TestOverlay : public QObject
{
    Q_OBJECT
private slots:
    // The order matters: the framebuffer object and the function table both need a current
    // context, which in turn needs the surface.
    void initTestCase()
    {
        m_surface.create();
        QVERIFY(m_context.create());
        QVERIFY(m_context.makeCurrent(&m_surface));
        m_pFbo = new QOpenGLFramebufferObject(704, 576);
        QVERIFY(m_pFbo->bind());
        m_pGl = m_context.versionFunctions<QOpenGLFunctions_1_1>();
        QVERIFY(m_pGl && m_pGl->initializeOpenGLFunctions());
        m_pGl->glViewport(0, 0, 704, 576);
    }
    void cleanupTestCase()
    {
        // Deleted while the context is still current, because its GL resources are released
        // through that context.
        delete m_pFbo;
        m_context.doneCurrent();
    }

    void deviceCoordinates()
    {
        // Device x is x / 352 - 1 and y is 1 - y / 288, so y flips: (176, 144) gives (-0.5, 0.5).
        QCOMPARE(CDrawWithOpenGL::ToDevice(QPoint(352, 288), 704, 576), QPointF(0, 0));
        QCOMPARE(CDrawWithOpenGL::ToDevice(QPoint(704, 576), 704, 576), QPointF(1, -1));
        QCOMPARE(CDrawWithOpenGL::ToDevice(QPoint(0, 0), 704, 576), QPointF(-1, 1));
        QCOMPARE(CDrawWithOpenGL::ToDevice(QPointF(176.0, 144.0), 704.0, 576.0), QPointF(-0.5, 0.5));
    }

    void colourAndLineWidth()
    {
        CDrawWithOpenGL draw;
        // A width of 5 is set beforehand so that reading back 1 proves DrawLine applies its own
        // default.
        m_pGl->glLineWidth(5.0f);
        draw.SetColor(255, 0, 0);
        GLfloat colour[4] = {};
        m_pGl->glGetFloatv(GL_CURRENT_COLOR, colour);
        QCOMPARE(colour[0], 1.0f);
        QCOMPARE(colour[1], 0.0f);
        QCOMPARE(colour[2], 0.0f);
        draw.DrawLine(QPoint(0, 10), QPoint(700, 10), 704, 576);
        GLfloat width = 0;
        m_pGl->glGetFloatv(GL_LINE_WIDTH, &width);
        QCOMPARE(width, 1.0f);
        draw.SetLineWidth(3);
        draw.DrawRect(QPoint(10, 10), QPoint(100, 100), 704, 576);
        m_pGl->glGetFloatv(GL_LINE_WIDTH, &width);
        QCOMPARE(width, 3.0f);
    }

    void drawsIntoTheFramebuffer()
    {
        m_pGl->glClearColor(0, 0, 0, 1);
        m_pGl->glClear(GL_COLOR_BUFFER_BIT);
        CDrawWithOpenGL draw;
        draw.SetColor(0, 255, 0);
        draw.DrawSolidRect(QPoint(100, 100), QPoint(300, 200), 704, 576);
        draw.SetColor(255, 0, 0);
        draw.SetLineWidth(3);
        draw.DrawRect(QPoint(400, 300), QPoint(600, 500), 704, 576);
        draw.DrawLine(QPointF(-1.0, -0.9), QPointF(1.0, -0.9));
        m_pGl->glFinish();
        // toImage puts row 0 at the top, matching the pixel coordinates used for drawing.
        const QImage img = m_pFbo->toImage();
        QCOMPARE(img.pixelColor(200, 150), QColor(0, 255, 0));
        QCOMPARE(img.pixelColor(50, 50), QColor(0, 0, 0));
        QCOMPARE(img.pixelColor(500, 300), QColor(255, 0, 0));
        // Inside the outlined rectangle the background remains; only its border is drawn.
        QCOMPARE(img.pixelColor(500, 400), QColor(0, 0, 0));
        // Device y -0.9 lies at (1 + 0.9) * 288 = 547.2, hence row 547.
        QCOMPARE(img.pixelColor(352, 547), QColor(255, 0, 0));
    }

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    QOpenGLFramebufferObject* m_pFbo = nullptr;
    // Owned by the context, so cleanup does not delete it.
    QOpenGLFunctions_1_1* m_pGl = nullptr;
};

// Creates the application object before the test object, whose surface member needs it.
QTEST_MAIN(TestOverlay)
#include "test_overlay.moc"
