#include "ui/ApplicationStyle.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace keldra {
namespace {

// The image format plugins mapped into this process now.
QSet<QByteArray> loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    QSet<QByteArray> plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/"))
            plugins.insert(line.mid(line.lastIndexOf('/') + 1));
    }
    return plugins;
}

QImage pixelsOf(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A menu bar takes its extension button's icon as it is made: the first window's, before it paints.
TEST(ApplicationStyleTest, TheMenuBarsIconsOpenNoImagePluginAndLookAsTheStylesOwn)
{
    const QSet<QByteArray> before = loadedImagePlugins();
    const QString previous = QApplication::style()->name();
    ApplicationStyle::install();
    const QStyle* style = QApplication::style();
    auto bar = std::make_unique<QMenuBar>();
    const QIcon horizontal = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QIcon vertical = style->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton);
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const QIcon mirrored = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft);
    EXPECT_EQ(loadedImagePlugins(), before);

    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const struct {
        const QIcon& icon;
        QStyle::StandardPixmap standard;
        const QStyleOption* option;
    } cases[] = {{horizontal, QStyle::SP_ToolBarHorizontalExtensionButton, nullptr},
                 {vertical, QStyle::SP_ToolBarVerticalExtensionButton, nullptr},
                 {mirrored, QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft}};
    for (const auto& c : cases) {
        ASSERT_FALSE(c.icon.isNull()) << c.standard;
        const QIcon own = fusion->standardIcon(c.standard, c.option);
        for (const int size : {8, 16, 32})
            EXPECT_EQ(pixelsOf(c.icon, size), pixelsOf(own, size))
                << c.standard << " at " << size;
    }
    EXPECT_FALSE(horizontal.pixmap(16).toImage() == mirrored.pixmap(16).toImage());
    bar.reset();
    QApplication::setStyle(previous);
}

// The user's choice of style stays the one the program draws with.
TEST(ApplicationStyleTest, GoesOverTheStyleTheApplicationChose)
{
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Windows"));
    ApplicationStyle::install();
    const auto* installed = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->baseStyle()->name().toLower(), QStringLiteral("windows"));
    QApplication::setStyle(previous);
}

} // namespace
} // namespace keldra
