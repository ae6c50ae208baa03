#pragma once

#include <QString>

#include <optional>

namespace sandcell {

// A file cell's data file as the program hands it over.
struct FileCellSnapshot {
    QString id;
    QString fileId;
    QString name;
    QString format;
    // Hexadecimal SHA-256 of the file's bytes as the backend recorded it.
    QString sha256;
    qint64 bytes = 0;
    std::optional<QString> source;
    std::optional<QString> attachedAt;

    // The cached file's name: the digest, ".", the format.
    QString fileName() const { return sha256 + u'.' + format; }

    bool operator==(const FileCellSnapshot&) const = default;
};

} // namespace sandcell
