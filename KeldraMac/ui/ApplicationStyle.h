#pragma once

#include <QCache>
#include <QImage>
#include <QProxyStyle>

class QStyleOptionSlider;

namespace keldra {

// The platform's style, with the standard icons the first window shows taken from the style's own
// pictures read as the PNG files they are. Qt reads them as of unknown format, which asks every
// image plugin and so loads them all, with their libraries, before the first paint. They are read
// when first drawn: every menu bar takes its extension button's icon as it is made, and shows the
// button only when its menus do not fit.
//
// Scroll bars at rest are copied from what the style last drew for a bar that looks the same. A
// bar's groove is as tall as its list, and the style hands fills that tall to Qt's paint threads,
// which every repaint of the list then waits for; a copy is one blend on this thread, and a screen
// built anew finds the picture its predecessor left.
class ApplicationStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Makes the application use it over the style it chose; before the first widget.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    bool keepsScrollBar(const QStyleOptionComplex* option, const QWidget* widget) const;
    QImage scrollBarPicture(const QStyleOptionSlider& bar, const QPainter& painter, qreal ratio,
                            const QWidget* widget) const;

    // Bounded in bytes: a bar scrolled by the wheel stays at rest and leaves a picture per position.
    mutable QCache<QString, QImage> keptScrollBars_{4 << 20};
};

} // namespace keldra
