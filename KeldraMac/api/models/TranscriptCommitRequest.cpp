/*
 * Writes the commit body one member at a time, leaving it to put to skip the absent ones.
 */
#include "TranscriptCommitRequest.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const TranscriptCommitRequest& request)
{
    // Replaces whatever j held, so nothing from an earlier use gets into the body.
    j = json::Json::object();
    json::put(j, "memoryId", request.memoryId);
    // Not optional, so it is written each time: "commit" unless the caller changed it.
    json::put(j, "action", request.action);
    json::put(j, "lines", request.lines);
    json::put(j, "session", request.session);
    json::put(j, "activity", request.activity);
    json::put(j, "words", request.words);
    json::put(j, "file", request.file);
    json::put(j, "recordingStart", request.recordingStart);
    json::put(j, "captureType", request.captureType);
    json::put(j, "captureInputs", request.captureInputs);
    json::put(j, "trimFromSeconds", request.trimFromSeconds);
}

} // namespace keldra
