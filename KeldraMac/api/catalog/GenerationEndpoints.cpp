#include "api/catalog/GenerationEndpoints.h"

#include "api/APIClient.h"
#include "api/ChatModelChoice.h"

#include "api/models/AssetGenerateRequest.h"
#include "api/models/AssetGenerationAcknowledgment.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationEvent.h"
#include "core/JsonCoder.h"
#include "platform/EventStreamReader.h"

namespace keldra {

namespace {

Endpoint generationEndpoint(AssetGenerateRequest request)
{
    Endpoint endpoint;
    endpoint.method = HTTPMethod::post;
    endpoint.path = QStringLiteral("/api/private/mobile/assets/generate");
    endpoint.headers = {{QStringLiteral("Accept"), QStringLiteral("text/event-stream")}};
    endpoint.body = AnyEncodable(std::move(request));
    endpoint.requiresAuth = true;
    endpoint.retryPolicy = RetryPolicy::none();
    return endpoint;
}

// Turns the stream's lines into the first outcome of one generation. Without a codebase context
// the "started" event already acknowledges the job; with one, the workflow's start (or the end of
// the asset) does.
class GenerationOutcome {
public:
    explicit GenerationOutcome(bool hasCodebase) : hasCodebase_(hasCodebase) {}

    // The outcome the data of this line settles, if any. Throws the refusal of a failed event.
    std::optional<AssetGenerationAcknowledgment> handleData(const QByteArray& data)
    {
        const auto payload = AssetGenerationEvents::payload(data);
        if (!payload)
            return std::nullopt;
        return handleEvent(AssetGenerationEvent::decode(*payload));
    }

    AssetGenerationError endedBeforeAcknowledgment() const
    {
        return AssetGenerationError::endedBeforeAcknowledgment(acknowledgedID_);
    }

private:
    using Event = AssetGenerationEvent;

    std::optional<AssetGenerationAcknowledgment> handleEvent(const Event& event)
    {
        if (const auto* started = std::get_if<Event::Started>(&event.value)) {
            acknowledgedID_ = started->assetID;
            if (!hasCodebase_)
                return AssetGenerationAcknowledgment{started->assetID, std::nullopt, false};
        } else if (const auto* workflow = std::get_if<Event::WorkflowStarted>(&event.value)) {
            return AssetGenerationAcknowledgment{workflow->workflow.assetID, workflow->workflow, false};
        } else if (const auto* asset = std::get_if<Event::Asset>(&event.value)) {
            return finished(asset->assetID);
        } else if (const auto* stopped = std::get_if<Event::Stopped>(&event.value)) {
            if (const auto id = stopped->assetID ? stopped->assetID : acknowledgedID_)
                return finished(*id);
        } else if (const auto* failed = std::get_if<Event::Failed>(&event.value)) {
            throw failed->refusal;
        } else if (std::holds_alternative<Event::Done>(event.value) && acknowledgedID_) {
            return finished(*acknowledgedID_);
        }
        return std::nullopt;
    }

    static AssetGenerationAcknowledgment finished(const QString& assetID)
    {
        return AssetGenerationAcknowledgment{assetID, std::nullopt, true};
    }

    bool hasCodebase_;
    std::optional<QString> acknowledgedID_;
};

// The outcome the data lines of a chunk settle, if any; no chunk is the end of the stream. A line
// too long to hold ends the stream before an outcome.
std::optional<AssetGenerationAcknowledgment> settleChunk(EventStreamReader& events, GenerationOutcome& outcome,
                                                         const std::optional<QByteArray>& chunk)
{
    QList<QByteArray> data;
    try {
        data = chunk ? events.append(*chunk) : events.finish();
    } catch (const EventStreamError&) {
        throw outcome.endedBeforeAcknowledgment();
    }
    for (const QByteArray& line : data) {
        if (auto settled = outcome.handleData(line))
            return settled;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<AssetGenerationAcknowledgment> GenerationEndpoints::generateAsset(AssetGenerateRequest request) const
{
    if (!request.model)
        request.model = chat_model_choice::chosenId();
    GenerationOutcome outcome(request.codebase.has_value());
    Endpoint endpoint = generationEndpoint(std::move(request));
    const StreamReply reply = co_await client_.transport().sendStreaming(std::move(endpoint));

    // The backend acts on every data line on its own, the last one even without its line feed.
    EventStreamReader events(EventStreamReader::Dispatch::perDataLine);
    std::optional<QByteArray> chunk;
    do {
        chunk = co_await reply.stream->next();
        if (auto settled = settleChunk(events, outcome, chunk))
            co_return std::move(*settled);
    } while (chunk);
    throw outcome.endedBeforeAcknowledgment();
}

} // namespace keldra
