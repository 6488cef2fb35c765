/*
 * Turns pixel positions into OpenGL's -1 to 1 range and sends them at once as lines, loops or
 * filled rectangles. The vertices still pass through the context's current matrices, which are not
 * touched here, so positions are right only while those are identity. Colour and line width live
 * in the context, not in the object, and stay in force for later calls. Without a usable context
 * nothing is drawn.
 */
#include "ui/Public/Controls/DrawWithOpenGL.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>

QPointF CDrawWithOpenGL::ToDevice(const QPoint& point, int nWidth, int nHeight)
{
    // The casts come first because an integer division would drop the fraction. Pixels count
    // downwards and device y upwards, hence the flipped sign: in a 640 by 480 area, (320, 120)
    // becomes (0, 0.5). Neither size may be 0.
    const float fX = float(point.x()) / float(nWidth) * 2.0f - 1.0f;
    const float fY = 1.0f - float(point.y()) / float(nHeight) * 2.0f;
    return QPointF(fX, fY);
}

QPointF CDrawWithOpenGL::ToDevice(const QPointF& point, double dWidth, double dHeight)
{
    return QPointF(point.x() / dWidth * 2.0 - 1.0, 1.0 - point.y() / dHeight * 2.0);
}

QOpenGLFunctions_1_1* CDrawWithOpenGL::Gl()
{
    // Looked up on each call, so no function pointer outlives its context. The result is also null
    // when the context cannot provide the 1.1 functions.
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (!pContext)
        return nullptr;
    auto* pGl = pContext->versionFunctions<QOpenGLFunctions_1_1>();
    if (pGl && !pGl->initializeOpenGLFunctions())
        return nullptr;
    return pGl;
}

void CDrawWithOpenGL::DefaultLineWidth(QOpenGLFunctions_1_1* pGl) const
{
    // The width is context state that other drawing may have changed, so it is reset to 1 before
    // each line until SetLineWidth has been called.
    if (!m_bLineWidthSet)
        pGl->glLineWidth(1.0f);
}

void CDrawWithOpenGL::SetColor(int nRed, int nGreen, int nBlue)
{
    if (QOpenGLFunctions_1_1* pGl = Gl())
        pGl->glColor3f(float(nRed) / 255.0f, float(nGreen) / 255.0f, float(nBlue) / 255.0f);
}

void CDrawWithOpenGL::SetLineWidth(int nWidth)
{
    if (QOpenGLFunctions_1_1* pGl = Gl())
        pGl->glLineWidth(float(nWidth));
    m_bLineWidthSet = true;
}

void CDrawWithOpenGL::DrawLine(const QPointF& p1, const QPointF& p2)
{
    QOpenGLFunctions_1_1* pGl = Gl();
    if (!pGl)
        return;
    DefaultLineWidth(pGl);
    pGl->glBegin(GL_LINES);
    pGl->glVertex2f(float(p1.x()), float(p1.y()));
    pGl->glVertex2f(float(p2.x()), float(p2.y()));
    pGl->glEnd();
}

void CDrawWithOpenGL::DrawLine(const QPoint& p1, const QPoint& p2, int nWidth, int nHeight)
{
    DrawLine(ToDevice(p1, nWidth, nHeight), ToDevice(p2, nWidth, nHeight));
}

void CDrawWithOpenGL::LineLoop(const QPointF& a, const QPointF& b)
{
    QOpenGLFunctions_1_1* pGl = Gl();
    if (!pGl)
        return;
    DefaultLineWidth(pGl);
    // Only four corners are sent; the loop itself adds the closing edge from the last one back to
    // a.
    pGl->glBegin(GL_LINE_LOOP);
    pGl->glVertex2f(float(a.x()), float(a.y()));
    pGl->glVertex2f(float(b.x()), float(a.y()));
    pGl->glVertex2f(float(b.x()), float(b.y()));
    pGl->glVertex2f(float(a.x()), float(b.y()));
    pGl->glEnd();
}

void CDrawWithOpenGL::DrawRect(const QPoint& topLeft, const QPoint& bottomRight, int nWidth, int nHeight)
{
    LineLoop(ToDevice(topLeft, nWidth, nHeight), ToDevice(bottomRight, nWidth, nHeight));
}

void CDrawWithOpenGL::DrawRectF(const QPointF& topLeft, const QPointF& bottomRight, float fWidth, float fHeight)
{
    LineLoop(ToDevice(topLeft, fWidth, fHeight), ToDevice(bottomRight, fWidth, fHeight));
}

void CDrawWithOpenGL::DrawSolidRect(const QPoint& topLeft, const QPoint& bottomRight, int nWidth, int nHeight)
{
    QOpenGLFunctions_1_1* pGl = Gl();
    if (!pGl)
        return;
    const QPointF a = ToDevice(topLeft, nWidth, nHeight);
    const QPointF b = ToDevice(bottomRight, nWidth, nHeight);
    pGl->glRectf(float(a.x()), float(a.y()), float(b.x()), float(b.y()));
}
