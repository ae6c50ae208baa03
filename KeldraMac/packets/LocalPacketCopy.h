#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace keldra {

// A packet's copy on this computer, as the command-line tool's packets index lists it.
struct LocalPacketCopy {
    QString id;
    QString folder;
    QString name;
    bool archived = false;
    bool operator==(const LocalPacketCopy&) const = default;

    // "packets/index.json" in the tool's configuration folder: "KELDRA_CONFIG_DIR" when set and
    // not empty, else "~/.config/keldra".
    static QString indexPath(const std::map<QString, QString>& environment, const QString& home);
    // Empty for anything but an object with a "packets" object; entries without a usable "dir"
    // are skipped.
    static std::map<QString, LocalPacketCopy> readIndex(const QByteArray& bytes);
    // The copy whose folder exists, from the index of this process's environment.
    static std::optional<LocalPacketCopy> find(const QString& packetID);
};

} // namespace keldra
