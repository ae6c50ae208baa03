/*
 * Looks up a packet's local folder in the JSON index that the command-line tool keeps. The lookup
 * builds the index path from the environment, parses the whole file and then checks that the
 * folder exists. The index is read again on each lookup, so no cached copy can go stale.
 */
#include "packets/LocalPacketCopy.h"

#include "codebase/ServiceEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace keldra {

QString LocalPacketCopy::indexPath(const std::map<QString, QString>& environment, const QString& home)
{
    const auto config = environment.find(QStringLiteral("KELDRA_CONFIG_DIR"));
    const QString folder = config != environment.end() && !config->second.isEmpty()
                               ? config->second
                               : QDir(home).filePath(QStringLiteral(".config/keldra"));
    return QDir(folder).filePath(QStringLiteral("packets/index.json"));
}

std::map<QString, LocalPacketCopy> LocalPacketCopy::readIndex(const QByteArray& bytes)
{
    // Qt's JSON accessors give empty values instead of failing, so broken JSON or a wrong type at
    // any level ends as an empty map.
    const QJsonObject packets = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("packets")).toObject();
    std::map<QString, LocalPacketCopy> copies;
    for (auto entry = packets.begin(); entry != packets.end(); ++entry) {
        const QJsonObject fields = entry.value().toObject();
        const QString dir = fields.value(QStringLiteral("dir")).toString();
        if (dir.isEmpty())
            continue;
        const QJsonValue name = fields.value(QStringLiteral("name"));
        // A missing or non-string name falls back to the id, and archived counts only as a JSON
        // boolean: the string "true" reads as false.
        copies[entry.key()] = {entry.key(), dir, name.isString() ? name.toString() : entry.key(),
                               fields.value(QStringLiteral("archived")).toBool(false)};
    }
    return copies;
}

std::optional<LocalPacketCopy> LocalPacketCopy::find(const QString& packetID)
{
    QFile index(indexPath(processEnvironment(), QDir::homePath()));
    if (!index.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::map<QString, LocalPacketCopy> copies = readIndex(index.readAll());
    const auto copy = copies.find(packetID);
    // The index can still list a folder that was deleted, so an entry alone is not enough.
    if (copy == copies.end() || !QFileInfo(copy->second.folder).isDir())
        return std::nullopt;
    return copy->second;
}

} // namespace keldra
