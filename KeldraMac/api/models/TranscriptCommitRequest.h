#pragma once

#include "CaptureInputValue.h"
#include "SourceActivityFrames.h"
#include "SourceChunkWords.h"
#include "SourceSessionAnchor.h"
#include "StoredMediaFile.h"
#include "core/JsonFwd.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// Commits a finished recording's transcript to a memory, with its source sidecar, stored audio file
// and capture choice. Absent members are left out of the JSON; empty lists and maps are written.
struct TranscriptCommitRequest {
    QString memoryId;
    QString action = QStringLiteral("commit");
    std::optional<std::vector<QString>> lines;
    std::optional<SourceSessionAnchor> session;
    std::optional<std::vector<SourceActivityFrames>> activity;
    std::optional<std::vector<SourceChunkWords>> words;
    std::optional<StoredMediaFile> file;
    // Formed by the caller.
    std::optional<QString> recordingStart;
    std::optional<QString> captureType;
    std::optional<std::map<QString, CaptureInputValue>> captureInputs;
    std::optional<double> trimFromSeconds;
};

void to_json(json::Json& j, const TranscriptCommitRequest& request);

} // namespace keldra
