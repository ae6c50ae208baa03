#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// Announces a data file for a notebook: its last path component, size and SHA-256 (64 lower-case
// hexadecimal digits).
struct NotebookFileStartRequest {
    QString name;
    qint64 bytes = 0;
    QString sha256;
};

// The backend's notebook file: uploaded already, or where and as what its bytes are to be PUT.
struct NotebookFileStart {
    QString fileId;
    bool uploaded = false;
    std::optional<QString> uploadUrl;
    std::optional<QString> contentType;
};

struct NotebookFileColumn {
    QString name;
    // The backend's type name; carried, not shown.
    QString type;
};

struct NotebookFileProfile {
    std::vector<NotebookFileColumn> columns;
    qint64 rowCount = 0;
    // False when `rowCount` is an estimate.
    bool rowCountExact = true;
};

// The confirmed file: `name` is the data cell by which notebook code and the chat refer to it.
struct NotebookFileCompleted {
    QString fileId;
    QString name;
    NotebookFileProfile profile;
};

void to_json(json::Json& j, const NotebookFileStartRequest& request);
void from_json(const json::Json& j, NotebookFileStart& start);
void from_json(const json::Json& j, NotebookFileColumn& column);
void from_json(const json::Json& j, NotebookFileProfile& profile);
void from_json(const json::Json& j, NotebookFileCompleted& completed);

} // namespace keldra
