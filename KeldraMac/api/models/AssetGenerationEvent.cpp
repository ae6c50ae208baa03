/*
 * Turns lines of a generation stream into typed events in two steps. eventData cuts the payload
 * bytes out of a line, and AssetGenerationEvent::decode parses them into a Raw record, which
 * eventOf maps to one variant case. A payload that cannot be decoded becomes Other, so the caller
 * gets an event to skip and no DecodingError.
 */
#include "AssetGenerationEvent.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace AssetGenerationEvents {

namespace {

// One event as the backend writes it. Strict: a present key of the wrong type fails the event.
struct Raw {
    // Both members are required: a worker object lacking either fails the whole event, not just
    // its worker.
    struct Worker {
        QString id;
        CodebaseReadingPayload reading;
    };
    struct Asset {
        std::optional<QString> id;
    };

    // The one required key; it decides which of the others eventOf looks at.
    QString type;
    std::optional<QString> step;
    std::optional<QString> assetId;
    std::optional<QString> workflowId;
    std::optional<QString> designRevision;
    std::optional<Worker> worker;
    std::optional<Asset> asset;
    std::optional<QString> message;
    std::optional<QString> code;
};

void from_json(const json::Json& j, Raw::Worker& worker)
{
    worker.id = json::required<QString>(j, "id");
    worker.reading = json::required<CodebaseReadingPayload>(j, "reading");
}

void from_json(const json::Json& j, Raw::Asset& asset)
{
    asset.id = json::optional<QString>(j, "id");
}

void from_json(const json::Json& j, Raw& raw)
{
    raw.type = json::required<QString>(j, "type");
    raw.step = json::optional<QString>(j, "step");
    raw.assetId = json::optional<QString>(j, "assetId");
    raw.workflowId = json::optional<QString>(j, "workflowId");
    raw.designRevision = json::optional<QString>(j, "designRevision");
    raw.worker = json::optional<Raw::Worker>(j, "worker");
    raw.asset = json::optional<Raw::Asset>(j, "asset");
    raw.message = json::optional<QString>(j, "message");
    raw.code = json::optional<QString>(j, "code");
}

AssetGenerationEvent::Value eventOf(const Raw& raw)
{
    using Event = AssetGenerationEvent;
    if (raw.type == u"step")
        return Event::Step{raw.step.value_or(QString())};
    // The explicit Value gives both arms of the conditional a common type, which Started and Other
    // lack on their own.
    if (raw.type == u"started")
        return raw.assetId ? Event::Value(Event::Started{*raw.assetId}) : Event::Other{};
    if (raw.type == u"workflow_started") {
        // All four go into the acknowledgment below, so a single gap makes the event Other.
        if (!raw.assetId || !raw.workflowId || !raw.designRevision || !raw.worker)
            return Event::Other{};
        // Filled by position, so this order must follow that of WorkflowStartAcknowledgment.
        return Event::WorkflowStarted{
            {*raw.assetId, *raw.workflowId, *raw.designRevision, raw.worker->id, raw.worker->reading}};
    }
    if (raw.type == u"asset")
        return raw.asset && raw.asset->id ? Event::Value(Event::Asset{*raw.asset->id}) : Event::Other{};
    if (raw.type == u"done")
        return Event::Done{};
    if (raw.type == u"stopped")
        return Event::Stopped{raw.assetId};
    // Only a missing message gets the stock sentence; an empty one from the backend is kept as it
    // is.
    if (raw.type == u"error")
        return Event::Failed{{raw.message.value_or(QStringLiteral("Draft generation failed")), raw.code, raw.assetId}};
    return Event::Other{};
}

} // namespace

std::optional<QByteArray> eventData(const QString& line)
{
    static const QString prefix = QStringLiteral("data:");
    if (!line.startsWith(prefix))
        return std::nullopt;
    // For "data:  {}" start moves from 5 to 7 and the result is "{}". For a bare "data:" it stays
    // at 5, the size of the line, and there is no value.
    qsizetype start = prefix.size();
    while (start < line.size() && line[start] == u' ')
        ++start;
    if (start == line.size())
        return std::nullopt;
    return QStringView(line).sliced(start).toUtf8();
}

} // namespace AssetGenerationEvents

AssetGenerationEvent AssetGenerationEvent::decode(const QByteArray& payload)
{
    try {
        return {AssetGenerationEvents::eventOf(json::JsonCoder<AssetGenerationEvents::Raw>::decode(json::parse(payload)))};
    } catch (const DecodingError&) {
        return {Other{}};
    }
}

} // namespace keldra
