#pragma once

#include "sandcell/JSONValue.h"

#include <QString>

#include <optional>

namespace sandcell {

// A table the kernel published, as its payload gave it.
struct PublishedResult {
    QString ref;
    std::optional<QString> name;
    JSONValue schema;
    qint64 rowCount = 0;
    JSONValue previewRows;
    JSONValue inputs;
    // Where the kernel stored the whole table, relative to the out folder.
    std::optional<QString> parquet;
    std::optional<QString> notStoredReason;

    // The payload as a result, or none when it is not one.
    static std::optional<PublishedResult> fromPayload(const JSONValue& payload);

    bool operator==(const PublishedResult&) const = default;
};

} // namespace sandcell
