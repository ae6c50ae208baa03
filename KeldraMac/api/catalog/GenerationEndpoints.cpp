#include "api/catalog/GenerationEndpoints.h"

#include "api/APIClient.h"
#include "api/ChatModelChoice.h"

#include "api/models/AssetGenerateRequest.h"
#include "api/models/AssetGenerationAcknowledgment.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationEvent.h"
#include "core/JsonCoder.h"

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

    AssetGenerationError endedBeforeAcknowledgment() const
    {
        return AssetGenerationError::endedBeforeAcknowledgment(acknowledgedID_);
    }

    // The outcome this event settles, if any. Throws the refusal of a failed event.
    std::optional<AssetGenerationAcknowledgment> handleEvent(const AssetGenerationEvent& event)
    {
        using Event = AssetGenerationEvent;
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

private:
    static AssetGenerationAcknowledgment finished(const QString& assetID)
    {
        return AssetGenerationAcknowledgment{assetID, std::nullopt, true};
    }

    bool hasCodebase_;
    std::optional<QString> acknowledgedID_;
};

// The generation stream's lines end at a line feed alone: a carriage return before one stays in
// the line, and counts toward its limit. Each line is read as UTF-8, a sequence that is not
// replaced by U+FFFD.
class GenerationLines {
public:
    static constexpr qsizetype maxLineBytes = 1'048'576;

    explicit GenerationLines(GenerationOutcome& outcome) : outcome_(outcome) {}

    // The outcome the lines these bytes end settle, if any; no bytes is the end of the stream.
    // A line too long to hold ends the stream before an outcome.
    std::optional<AssetGenerationAcknowledgment> settle(const std::optional<QByteArray>& bytes)
    {
        if (!bytes)
            return buffer_.isEmpty() ? std::nullopt : handle(std::exchange(buffer_, {}));
        qsizetype start = 0;
        for (qsizetype end = bytes->indexOf('\n'); end >= 0; end = bytes->indexOf('\n', start)) {
            append(QByteArrayView(*bytes).sliced(start, end - start));
            start = end + 1;
            if (auto settled = handle(std::exchange(buffer_, {})))
                return settled;
        }
        append(QByteArrayView(*bytes).sliced(start));
        return std::nullopt;
    }

private:
    void append(QByteArrayView bytes)
    {
        if (buffer_.size() + bytes.size() > maxLineBytes)
            throw outcome_.endedBeforeAcknowledgment();
        buffer_ += bytes;
    }

    std::optional<AssetGenerationAcknowledgment> handle(const QByteArray& line)
    {
        const auto payload = AssetGenerationEvents::eventData(QString::fromUtf8(line));
        return payload ? outcome_.handleEvent(AssetGenerationEvent::decode(*payload)) : std::nullopt;
    }

    GenerationOutcome& outcome_;
    QByteArray buffer_;
};

} // namespace

QCoro::Task<AssetGenerationAcknowledgment> GenerationEndpoints::generateAsset(AssetGenerateRequest request) const
{
    if (!request.model)
        request.model = chat_model_choice::chosenId();
    GenerationOutcome outcome(request.codebase.has_value());
    Endpoint endpoint = generationEndpoint(std::move(request));
    const std::shared_ptr<APITransport> transport = client_.sharedTransport();
    auto streaming = transport->sendStreaming(std::move(endpoint));
    const StreamReply reply = co_await std::move(streaming);

    // The backend acts on every data line on its own, the last one even without its line feed.
    GenerationLines lines(outcome);
    std::optional<QByteArray> chunk;
    do {
        chunk = co_await reply.stream->next();
        if (auto settled = lines.settle(chunk))
            co_return std::move(*settled);
    } while (chunk);
    throw outcome.endedBeforeAcknowledgment();
}

} // namespace keldra
