#include "APIFileMetadata.h"

#include "core/JsonCoder.h"

namespace keldra {

std::optional<QString> APIFileMetadata::baseName() const
{
    if (!file_name)
        return std::nullopt;
    const QStringList pieces = file_name->split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first();
}

void from_json(const json::Json& j, APIFileMetadata& metadata)
{
    metadata.file_path = json::optional<QString>(j, "file_path");
    metadata.file_name = json::optional<QString>(j, "file_name");
    metadata.file_size = json::optional<qint64>(j, "file_size");
    metadata.creation_date = json::optional<QString>(j, "creation_date");
    metadata.last_modified_date = json::optional<QString>(j, "last_modified_date");
    metadata.content_type = json::optional<QString>(j, "content_type");
    metadata.bucket = json::optional<QString>(j, "bucket");
}

} // namespace keldra
