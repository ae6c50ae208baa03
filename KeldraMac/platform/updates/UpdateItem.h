#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace keldra {

// One release offered by the update feed.
struct UpdateItem {
    qint64 version = 0;       // the build number, compared as a number
    QString versionText;      // the build number as the feed writes it
    QString displayVersion;   // "2.0"
    std::optional<QString> channel; // none: the default channel
    QUrl archiveURL;          // a .tar.xz over https
    qint64 archiveLength = 0;
    QByteArray archiveSignature; // Ed25519 over the archive's bytes, 64 bytes
    QString releaseNotes;     // plain text, signed with the feed; empty when the feed gives none

    bool operator==(const UpdateItem&) const = default;
};

} // namespace keldra
