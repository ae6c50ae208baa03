#include "support/Screenshot.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace keldra::test {

namespace {

QString screenshotPath(const QString& name)
{
    const QString folder = qEnvironmentVariable("KELDRA_SCREENSHOT_DIR", QDir::tempPath() + "/keldra-screenshots");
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

} // namespace keldra::test
