// The application style: the framework's Windows look with pixmap progress
// bars and horizontal sliders, a pixmap background for selected view items,
// and neither focus rectangles nor styled-panel borders. GUI thread only.
#pragma once

#include <QProxyStyle>

class CCorvaneStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CCorvaneStyle();
    ~CCorvaneStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* pOption, QPainter* pPainter,
                       const QWidget* pWidget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* pOption, QPainter* pPainter,
                     const QWidget* pWidget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* pOption, SubControl subControl,
                         const QWidget* pWidget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* pOption = nullptr,
                    const QWidget* pWidget = nullptr) const override;
    // Disabled text is drawn once, in the palette's disabled colour: the
    // etched white shadow of the Windows look doubles it on dark panels.
    int styleHint(StyleHint hint, const QStyleOption* pOption = nullptr, const QWidget* pWidget = nullptr,
                  QStyleHintReturn* pReturnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* pOption, const QSize& size,
                           const QWidget* pWidget = nullptr) const override;

    // The slider's tick values that get a mark, with their x positions
    // (before the painter's move to the option's corner).
    struct CTick
    {
        int nValue;
        int nX;
    };
    static QVector<CTick> SliderTicks(int nMin, int nMax, int nTickInterval, int nSingleStep, int nPageStep,
                                      int nAvailable, int nSliderLength);
};
