#include "support/Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace keldra::test {

QString saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELDRA_SCREENSHOT_DIR", QDir::tempPath() + "/keldra-screenshots");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    widget.grab().save(path);
    return path;
}

} // namespace keldra::test
