/*
 * Decodes file metadata, every member optional, and derives a short name from the file name.
 */
#include "APIFileMetadata.h"

#include "core/JsonCoder.h"

namespace keldra {

std::optional<QString> APIFileMetadata::baseName() const
{
    if (!file_name)
        return std::nullopt;
    // The first piece between dots that is not empty, found without splitting the whole name.
    const QString& name = *file_name;
    // For "..report.final.txt" the start moves to 2 and the next dot is at 8, so six characters,
    // "report", are returned.
    qsizetype start = 0;
    while (start < name.size() && name[start] == u'.')
        ++start;
    // Also catches an empty name, where the loop never runs.
    if (start == name.size())
        return std::nullopt;
    const qsizetype dot = name.indexOf(u'.', start);
    // Without a further dot the length is -1, which takes the rest.
    return name.mid(start, dot < 0 ? -1 : dot - start);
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
