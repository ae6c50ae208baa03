#include "logging/AppLink.h"

#include "core/ServerEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace keldra {

QString appLink(const QString& kind, const QString& id)
{
    QString base = server_environment::currentBaseURL().toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/app/") + kind + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

void copyAppLink(const QString& kind, const QString& id)
{
    QGuiApplication::clipboard()->setText(appLink(kind, id), QClipboard::Clipboard);
}

} // namespace keldra
