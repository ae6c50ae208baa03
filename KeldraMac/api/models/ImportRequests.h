#pragma once

#include "ImportDraft.h"

#include <variant>

namespace keldra {

// The body that creates an import under the id the program chose. Unset members are left out.
struct CreateImportRequest {
    QString id;
    ImportKind kind = ImportKind::audio;
    QString filename;
    qint64 byteCount = 0;
    // 64 lower-case hexadecimal digits.
    QString sha256;
    std::optional<QString> title;
    std::optional<QString> workspaceId;
    QString platform = QStringLiteral("macos");
    std::optional<QString> recordedAt;
};

// A pre-authorised address for one upload. `expiresAt` is informational only.
struct ImportUploadAuthorization {
    // Its address is a credential: logs never quote the reply.
    static constexpr bool carriesSignedAddress = true;

    QString url;
    QString method;
    QString contentType;
    QString expiresAt;

    bool operator==(const ImportUploadAuthorization&) const = default;
};

// The reply of creating and of retrying an import.
struct CreateImportResponse {
    static constexpr bool carriesSignedAddress = true;

    ImportDraft draft;
    std::optional<ImportUploadAuthorization> upload;

    bool operator==(const CreateImportResponse&) const = default;
};
using RetryImportResponse = CreateImportResponse;

// An edit of a draft. The workspace has three states: untouched, cleared, or set.
struct UpdateImportRequest {
    struct KeepWorkspace {
        bool operator==(const KeepWorkspace&) const = default;
    };
    struct ClearWorkspace {
        bool operator==(const ClearWorkspace&) const = default;
    };
    using Workspace = std::variant<KeepWorkspace, ClearWorkspace, QString>;

    qint64 revision = 0;
    std::optional<QString> title;
    Workspace workspaceId = KeepWorkspace{};
    std::optional<ImportKind> kind;
};

struct PublishImportResponse {
    QString memoryId;
    ImportDraft draft;

    bool operator==(const PublishImportResponse&) const = default;
};

// A temporary address of a draft's audio for playback.
struct ImportAudioURL {
    static constexpr bool carriesSignedAddress = true;

    QString url;
    QString contentType;
    QString expiresAt;

    bool operator==(const ImportAudioURL&) const = default;
};

void to_json(json::Json& j, const CreateImportRequest& request);
void from_json(const json::Json& j, ImportUploadAuthorization& upload);
void to_json(json::Json& j, const ImportUploadAuthorization& upload);
void from_json(const json::Json& j, CreateImportResponse& response);
void to_json(json::Json& j, const UpdateImportRequest& request);
void from_json(const json::Json& j, PublishImportResponse& response);
void from_json(const json::Json& j, ImportAudioURL& audio);

} // namespace keldra
