#include "ui/ApplicationStyle.h"

#include "ui/DeferredIconEngine.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>

#include <initializer_list>

namespace keldra {

namespace {

const QString picturesFolder = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

// Read as PNG and nothing else: told the format, a reader still asks the plugins first.
QIcon pngIcon(const QString& name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        QImageReader reader(picturesFolder + name + u'-' + QString::number(size) + QStringLiteral(".png"), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

bool isRightToLeft(const QStyleOption* option, const QWidget* widget)
{
    if (option)
        return option->direction == Qt::RightToLeft;
    return widget ? widget->isRightToLeft() : QApplication::isRightToLeft();
}

} // namespace

// Over the style Qt chose for the application, the user's choice (-style, QT_STYLE_OVERRIDE)
// included; a proxy made without one would take the desktop's.
void ApplicationStyle::install()
{
    QApplication::setStyle(new ApplicationStyle(QApplication::style()->name()));
}

QIcon ApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                     const QWidget* widget) const
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
        return DeferredIconEngine::icon(
            [name = isRightToLeft(option, widget) ? QStringLiteral("toolbar-ext-h-rtl") : QStringLiteral("toolbar-ext-h")] {
                return pngIcon(name, {8, 16, 32});
            });
    case SP_ToolBarVerticalExtensionButton:
        return DeferredIconEngine::icon([] { return pngIcon(QStringLiteral("toolbar-ext-v"), {5, 10, 20}); });
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

} // namespace keldra
