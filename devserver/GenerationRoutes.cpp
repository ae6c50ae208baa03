/*
 * Starts document generation runs and reports them as server-sent events. The handler validates
 * the body, refuses an id already in use, takes a scripted fault if there is one, and starts the
 * run unless that fault is an error event. The reply then either plays a fixed faulty sequence or
 * pulls its pieces from a GenerationStream, which sends the prepared opening first and then turns
 * changes in the run's progress into events.
 */
#include "devserver/GenerationRoutes.h"

#include "devserver/AssetShapeData.h"
#include "devserver/DocumentGenerations.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/DraftWriter.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/TaskPlanRows.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <memory>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// How long a stream waits for the next paragraph before it ends.
constexpr std::chrono::minutes generationStreamWait{2};
// Longer than any line a client reads.
constexpr std::size_t overlongLineBytes = 1'048'576 + 16;

// Adds no line ending, because callers choose it. dump() without indentation escapes line breaks
// inside strings, so the event stays on one line.
std::string dataLine(const ordered_json& event)
{
    return "data: " + event.dump();
}

// The acknowledgement, written with every line ending a client meets: LF, CRLF and, between two
// progress lines, a lone CR.
std::string acceptedPiece()
{
    // A line starting with ":" is a comment in an event stream, which clients skip.
    return ": generation accepted\n\nevent: step\r\n" + dataLine({{"type", "step"}, {"step", "Reading the task"}})
        + "\r\n\r\n";
}

// The at() calls throw on a missing member; they rely on isCodebaseContext having accepted the
// object.
std::vector<std::string> startedPieces(const std::string& assetId, const ordered_json& codebase)
{
    std::vector<std::string> pieces{dataLine({{"type", "started"}, {"assetId", assetId}}) + "\n\n"};
    if (codebase.is_object()) {
        pieces.push_back(dataLine({{"type", "workflow_started"}, {"assetId", assetId},
                             {"workflowId", "wf-" + assetId}, {"designRevision", codebase.at("missionRevision")},
                             {"worker", {{"id", codebase.at("workerId")}, {"reading", codebase.at("expectedReading")}}}})
            + "\n\n");
    }
    // The lone CR ends the first data line but not the event; only the blank line after the second
    // does, so both progress objects arrive in one event.
    pieces.push_back(dataLine({{"type", "step"}, {"step", "Drafting the document"}}) + "\r"
        + dataLine({{"type", "step"}, {"step", "Reviewing the draft"}}) + "\n\n");
    return pieces;
}

// A stopped run gives just its closing event, without a paragraph count.
std::vector<std::string> progressPieces(const std::string& assetId, const DocumentGenerations::Progress& progress)
{
    using State = DocumentGenerations::State;
    if (progress.state == State::stopped)
        return {dataLine({{"type", "stopped"}, {"assetId", assetId}}) + "\n\n"};
    std::vector<std::string> pieces{dataLine({{"type", "step"},
        {"step", "Wrote " + std::to_string(progress.written) + " of " + std::to_string(progress.total) + " paragraphs"}})
        + "\n\n"};
    // The last count goes out first, then the asset, then "done" as the final event.
    if (progress.state == State::done) {
        pieces.push_back(dataLine({{"type", "asset"}, {"asset", {{"id", assetId}}}}) + "\r\n\r\n");
        pieces.push_back(dataLine({{"type", "done"}}) + "\n\n");
    }
    return pieces;
}

// The stream of one run: the pieces at hand, then one step per written paragraph until the run ends.
class GenerationStream {
public:
    GenerationStream(DocumentGenerations& generations, std::string assetId, std::vector<std::string> pieces)
        : generations_(generations)
        , assetId_(std::move(assetId))
        , pending_(pieces.begin(), pieces.end())
    {
        // Taken before the first read, so a change made while the opening pieces are being sent
        // still differs from `seen_` and is reported. A run that is no longer writing by now gets
        // only the opening pieces.
        if (const auto progress = generations_.progress(assetId_))
            seen_ = *progress;
    }

    // Returns one piece per call and blocks while the run is writing and nothing is pending. An
    // empty result ends the stream.
    std::optional<std::string> next()
    {
        // Pending pieces are drained before the state is looked at, so the closing events still go
        // out after the run has ended.
        while (pending_.empty()) {
            if (seen_.state != DocumentGenerations::State::writing)
                return std::nullopt;
            const auto progress = generations_.waitForChange(
                assetId_, seen_, std::chrono::steady_clock::now() + generationStreamWait);
            // An unchanged value means that the wait ran out; without this test the same count
            // would be sent again.
            if (!progress || *progress == seen_)
                return std::nullopt;
            seen_ = *progress;
            for (std::string& piece : progressPieces(assetId_, seen_))
                pending_.push_back(std::move(piece));
        }
        std::string piece = std::move(pending_.front());
        pending_.pop_front();
        return piece;
    }

private:
    DocumentGenerations& generations_;
    std::string assetId_;
    std::deque<std::string> pending_;
    DocumentGenerations::Progress seen_;
};

bool isText(const ordered_json& object, const char* key)
{
    const auto member = object.find(key);
    return member != object.end() && member->is_string();
}

// Checks exactly the members that startedPieces reads later.
bool isCodebaseContext(const ordered_json& codebase)
{
    return codebase.is_object() && isText(codebase, "workerId") && isText(codebase, "missionRevision")
        && codebase.contains("expectedReading") && isRepositoryReading(codebase["expectedReading"]);
}

// The members the stand-in reads; the others are taken as they come.
bool isGenerationRequest(const ordered_json& body)
{
    if (!body.is_object() || !isText(body, "assetId") || !isText(body, "taskId")
        || body["assetId"].get_ref<const std::string&>().empty())
        return false;
    // contains() comes first because operator[] on a const object must not be given a missing key.
    // Null counts as absent.
    for (const char* key : {"actionId", "actionTitle", "actionType"}) {
        if (body.contains(key) && !body[key].is_null() && !body[key].is_string())
            return false;
    }
    return !body.contains("codebase") || body["codebase"].is_null() || isCodebaseContext(body["codebase"]);
}

// An absent, null or empty member gives the fallback, so an `actionTitle` of "" becomes
// "Untitled".
std::string textOr(const ordered_json& body, const char* key, const std::string& fallback)
{
    return isText(body, key) && !body[key].get_ref<const std::string&>().empty() ? body[key].get<std::string>()
                                                                                 : fallback;
}

// A grounded draft first asks its questions of the code, then writes.
std::vector<std::string> codebaseProgress()
{
    // Four entries: 0, 1 and 2 of 2 questions answered, then the change to writing.
    std::vector<std::string> script;
    for (int answered = 0; answered <= 2; ++answered)
        script.push_back(ordered_json{{"phase", "reading_code"}, {"stage", "reading_code"}, {"asked", 2},
            {"answered", answered}}.dump());
    script.push_back(ordered_json{{"phase", "writing"}, {"stage", "writing"}}.dump());
    return script;
}

// Expects a body that passed isGenerationRequest, since it reads the required members unchecked.
void startRun(const ShapeLog& shapes, DocumentGenerations& generations, const std::string& userId,
    const ordered_json& body)
{
    const std::string taskId = body["taskId"].get<std::string>();
    const DraftRequest draft{textOr(body, "actionType", "document"), textOr(body, "actionTitle", "Untitled"),
        planTitle(shapes, userId, taskId)};
    NewAsset asset{body["assetId"].get<std::string>(), taskId, textOr(body, "actionId", ""), draft.kind, draft.title, {}};
    // Only an email gets headers, stored as JSON text with the title as subject.
    if (draft.kind == "email")
        asset.emailHeaders = ordered_json{{"subject", draft.title}}.dump();
    const bool grounded = body.contains("codebase") && body["codebase"].is_object();
    generations.start(userId, std::move(asset), draftParagraphs(draft),
        grounded ? codebaseProgress() : std::vector<std::string>{});
}

// Fault kinds without a branch here get the acknowledgement alone, after which the stream breaks
// off.
Reply faultyStream(const GenerationFault& fault, const std::string& assetId)
{
    std::vector<std::string> pieces{acceptedPiece()};
    if (fault.kind == GenerationFault::Kind::errorEvent) {
        pieces.push_back(dataLine({{"type", "error"}, {"message", fault.message}, {"code", fault.code},
                             {"assetId", assetId}}) + "\n\n");
    } else if (fault.kind == GenerationFault::Kind::longLine) {
        std::string line = dataLine({{"type", "step"}, {"step", "Reading the task"}});
        // The padding follows the closing brace, so the line remains valid JSON and only its
        // length, 1,048,592 bytes, is unusual.
        line.resize(overlongLineBytes, ' ');
        pieces.push_back(line + "\n\n");
        pieces.push_back(dataLine({{"type", "started"}, {"assetId", assetId}}) + "\n\n");
    }
    return eventStreamReply(std::move(pieces));
}

Reply generateAsset(const ShapeLog& shapes, DocumentGenerations& generations, const RouteRequest& request)
{
    // With exceptions off, malformed JSON yields a discarded value, which is not an object and so
    // ends as a 400.
    const auto body = ordered_json::parse(request.http.body, nullptr, false);
    if (!isGenerationRequest(body))
        return errorReply(400, "Invalid request body", "BAD_REQUEST");
    const auto assetId = body["assetId"].get<std::string>();
    // The client names the new document; a name already taken would write over another one.
    if (generations.progress(assetId) || liveShapeRow(shapes, request.userId, "Asset", assetId))
        return errorReply(409, "An asset with this id already exists", "ASSET_EXISTS");
    // Taken only after the checks, so a request refused with 400 or 409 does not use up a fault.
    const std::optional<GenerationFault> fault = generations.takeFault();
    // A refused generation writes nothing; a stream that breaks off leaves the writing going on.
    if (!fault || fault->kind != GenerationFault::Kind::errorEvent)
        startRun(shapes, generations, request.userId, body);
    // The run has to be started above before it can be failed. This kind then goes on to the
    // ordinary stream below.
    if (fault && fault->kind == GenerationFault::Kind::failedRow)
        generations.failRun(assetId, fault->message);
    else if (fault)
        return faultyStream(*fault, assetId);
    // Without a codebase this is null, and startedPieces leaves out the workflow event.
    const ordered_json codebase = body.contains("codebase") ? body["codebase"] : ordered_json();
    std::vector<std::string> pieces = startedPieces(assetId, codebase);
    pieces.insert(pieces.begin(), acceptedPiece());
    // Shared ownership keeps the stream alive after this handler returns, and copies of the lambda
    // all advance the same one.
    auto stream = std::make_shared<GenerationStream>(generations, assetId, std::move(pieces));
    Reply reply = eventStreamReply({});
    reply.streamed = false;
    reply.produce = [stream] { return stream->next(); };
    return reply;
}

} // namespace

// Both references are captured by the handler, so they must outlive the router's use of it.
void addGenerationRoutes(Router& router, const ShapeLog& shapes, DocumentGenerations& generations)
{
    router.add("POST", "/api/private/mobile/assets/generate", true,
        [&shapes, &generations](const RouteRequest& request) { return generateAsset(shapes, generations, request); });
}

} // namespace keldra::devserver
