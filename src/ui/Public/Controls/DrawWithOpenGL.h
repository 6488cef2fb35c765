// Lines and rectangles over video, drawn with immediate-mode OpenGL in the
// context current on the calling thread (the player's drawing callback).
// Positions are widget pixels of a drawing area of the given size.
#pragma once

#include <QPoint>
#include <QPointF>

class QOpenGLFunctions_1_1;

class CDrawWithOpenGL
{
public:
    // Device coordinates of a pixel: the top-left pixel is (-1, 1).
    static QPointF ToDevice(const QPoint& point, int nWidth, int nHeight);
    static QPointF ToDevice(const QPointF& point, double dWidth, double dHeight);

    void SetColor(int nRed, int nGreen, int nBlue);
    void SetLineWidth(int nWidth);
    void DrawLine(const QPoint& p1, const QPoint& p2, int nWidth, int nHeight);
    void DrawLine(const QPointF& p1, const QPointF& p2);
    void DrawRect(const QPoint& topLeft, const QPoint& bottomRight, int nWidth, int nHeight);
    void DrawRectF(const QPointF& topLeft, const QPointF& bottomRight, float fWidth, float fHeight);
    void DrawSolidRect(const QPoint& topLeft, const QPoint& bottomRight, int nWidth, int nHeight);

private:
    // The legacy functions of the current context; null without one.
    static QOpenGLFunctions_1_1* Gl();
    void DefaultLineWidth(QOpenGLFunctions_1_1* pGl) const;
    void LineLoop(const QPointF& a, const QPointF& b);

    bool m_bLineWidthSet = false;
};
