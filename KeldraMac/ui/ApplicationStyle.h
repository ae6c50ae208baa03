#pragma once

#include <QProxyStyle>

namespace keldra {

// The platform's style, with the standard icons the first window shows taken from the style's own
// pictures read as the PNG files they are. Qt reads them as of unknown format, which asks every
// image plugin and so loads them all, with their libraries, before the first paint. They are read
// when first drawn: every menu bar takes its extension button's icon as it is made, and shows the
// button only when its menus do not fit.
class ApplicationStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Makes the application use it over the style it chose; before the first widget.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace keldra
