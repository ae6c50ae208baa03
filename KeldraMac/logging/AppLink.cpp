#include "logging/AppLink.h"

#include "core/ServerEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace keldra {

QString appLink(const QString& kind, const QString& id)
{
    // The base as it stands: one that ends in "/" gives two slashes before "app".
    return server_environment::currentBaseURL().toString() + QStringLiteral("/app/") + kind + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

void copyAppLink(const QString& kind, const QString& id)
{
    QGuiApplication::clipboard()->setText(appLink(kind, id), QClipboard::Clipboard);
}

} // namespace keldra
