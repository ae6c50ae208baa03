#include "api/APIClient.h"

#include "api/models/AssetGenerateRequest.h"
#include "api/models/AssetGenerationAcknowledgment.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationEvent.h"
#include "chat/ChatModel.h"
#include "core/Defaults.h"
#include "core/JsonCoder.h"
#include "platform/LineSplitter.h"

namespace keldra {

namespace {

// A line longer than this is never held: the stream is given up instead.
constexpr qsizetype maxLineBytes = 1'048'576;

QString chosenModel()
{
    const QString stored =
        Defaults::shared().string(QStringLiteral("keldra_selected_chat_model")).value_or(QStringLiteral("gpt-6-sol"));
    return ChatModel::currentId(stored);
}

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

    // The outcome this line settles, if any. Throws the refusal of a failed event.
    std::optional<AssetGenerationAcknowledgment> handleLine(const QByteArray& bytes)
    {
        const auto payload = AssetGenerationEvents::eventData(QString::fromUtf8(bytes));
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

} // namespace

QCoro::Task<AssetGenerationAcknowledgment> APIClient::generateAsset(AssetGenerateRequest request) const
{
    if (!request.model)
        request.model = chosenModel();
    GenerationOutcome outcome(request.codebase.has_value());
    const StreamReply reply = co_await transport_->sendStreaming(generationEndpoint(std::move(request)));

    // Event streams end their lines with LF, CRLF or a lone CR.
    LineSplitter lines;
    while (const auto chunk = co_await reply.stream->next()) {
        for (const QByteArray& line : lines.append(*chunk)) {
            if (line.size() > maxLineBytes)
                throw outcome.endedBeforeAcknowledgment();
            if (auto settled = outcome.handleLine(line))
                co_return std::move(*settled);
        }
        if (lines.pendingSize() > maxLineBytes)
            throw outcome.endedBeforeAcknowledgment();
    }
    if (const auto last = lines.finish()) {
        if (auto settled = outcome.handleLine(*last))
            co_return std::move(*settled);
    }
    throw outcome.endedBeforeAcknowledgment();
}

} // namespace keldra
