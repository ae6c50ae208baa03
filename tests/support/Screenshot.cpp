#include "support/Screenshot.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace keldra::test {

namespace {

QString screenshotPath(const QString& name)
{
    // Beside the test binaries, in the build folder's "screenshots", unless told otherwise.
    const QString folder = qEnvironmentVariable("KELDRA_SCREENSHOT_DIR",
                                                QCoreApplication::applicationDirPath() + "/../screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".png");
}

} // namespace

QString saveScreenshot(QWidget& widget, const QString& name)
{
    const QString path = screenshotPath(name);
    widget.grab().save(path);
    return path;
}

QString saveScreenshot(const QImage& image, const QString& name)
{
    const QString path = screenshotPath(name);
    image.save(path);
    return path;
}

QImage takeScreenshot(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    saveScreenshot(image, name);
    return image;
}

bool isBlank(const QImage& image)
{
    return image.isNull() || pixelsUnlike(image, image.rect(), image.pixelColor(0, 0)) == 0;
}

int pixelsUnlike(const QImage& image, const QRect& area, const QColor& colour)
{
    const QRect inside = area & image.rect();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixel(x, y) != colour.rgba();
    return count;
}

std::string hex(const QColor& colour)
{
    return colour.name().toStdString();
}

} // namespace keldra::test
