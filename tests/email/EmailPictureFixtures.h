#pragma once

#include "support/PictureServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QSslConfiguration>

namespace keldra::test {

// One certificate for the test run, trusted for the test's own picture servers only: it names
// 127.0.0.1 and signs nothing else.
inline const SelfSignedIdentity& trustedPictureIdentity()
{
    static const SelfSignedIdentity identity = [] {
        SelfSignedIdentity made = SelfSignedIdentity::generate();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(made.certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
        return made;
    }();
    return identity;
}

// An https picture server the loader trusts.
inline std::unique_ptr<PictureServer> securePictureServer(PictureReply reply)
{
    return std::make_unique<PictureServer>(std::move(reply), &trustedPictureIdentity());
}

inline QByteArray solidPNG(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

inline QString dataAddress(const QByteArray& png)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace keldra::test
