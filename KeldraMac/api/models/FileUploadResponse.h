#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The backend's answer to an uploaded file, with what it extracted from it. The record carries
// `success`, `status` and `error` without judging them.
struct FileUploadResponse {
    bool success = false;
    // The memory made from the file.
    std::optional<QString> transcriptId;
    std::optional<QString> gcsUrl;
    std::optional<QString> canonicalUrl;
    std::optional<QString> filename;
    std::optional<QString> status;
    std::optional<qint64> documentCount;
    std::optional<QString> extractedContent;
    std::optional<QString> extractedContentType;
    std::optional<QString> error;
};

void from_json(const json::Json& j, FileUploadResponse& response);

} // namespace keldra
