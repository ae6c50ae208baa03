#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra::NotebookFiles {

// Asks for a place to upload a Jupyter notebook file to.
struct UploadRequest {
    // Always "upload".
    QString step = QStringLiteral("upload");
    qint64 bytes = 0;
};

struct UploadPlace {
    // Handed back in the import request.
    QString storageRef;
    // Where the file is PUT.
    QString uploadUrl;
    QString contentType;
};

// Makes a notebook of the uploaded file.
struct ImportRequest {
    QString storageRef;
    QString title;
};

struct Imported {
    QString id;
    QString title;
    qint64 cells = 0;
    qint64 outputs = 0;
};

// Asks for every row of a published result as a file.
struct ResultExportRequest {
    QString executionId;
    // The result's reference as stored, "#" kept.
    QString ref;
    // "csv" or "parquet".
    QString format;
};

struct ResultExportPlace {
    // Where the exported file is downloaded from.
    QString url;
};

void to_json(json::Json& j, const UploadRequest& request);
void from_json(const json::Json& j, UploadPlace& place);
void to_json(json::Json& j, const ImportRequest& request);
void from_json(const json::Json& j, Imported& imported);
void to_json(json::Json& j, const ResultExportRequest& request);
void from_json(const json::Json& j, ResultExportPlace& place);

} // namespace keldra::NotebookFiles
