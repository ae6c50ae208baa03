#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The metadata of a file node (a transcript or another stored file). The members are named after
// their snake-case JSON keys. Decoded strictly: a present key of the wrong type fails the record.
struct APIFileMetadata {
    std::optional<QString> file_path;
    std::optional<QString> file_name;
    std::optional<qint64> file_size;
    std::optional<QString> creation_date;
    std::optional<QString> last_modified_date;
    std::optional<QString> content_type;
    std::optional<QString> bucket;

    // The file name up to its first dot, leading dots skipped; absent for no name or only dots.
    std::optional<QString> baseName() const;

    bool operator==(const APIFileMetadata&) const = default;
};

void from_json(const json::Json& j, APIFileMetadata& metadata);

} // namespace keldra
