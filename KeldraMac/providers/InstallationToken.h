#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace keldra {

// The device's push token on a desktop without a remote push service: 32 random bytes made once
// per installation and kept in a file only the user can read.
class InstallationToken {
public:
    static constexpr qsizetype size = 32;

    // The token in the file at the path, made there first when the file is missing or holds
    // anything but a token. None when it can be neither read nor written.
    static std::optional<QByteArray> load(const QString& path);
    // "push-installation-token" under the application's data folder.
    static QString defaultPath();
};

} // namespace keldra
