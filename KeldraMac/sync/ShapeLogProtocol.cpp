#include "sync/ShapeLogProtocol.h"

#include "core/JsonCoder.h"

#include <utility>

namespace keldra {

namespace shape_protocol {

namespace {

std::optional<QString> header(const HTTPResponse& response, const char* name)
{
    const auto value = response.value(name);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(*value);
}

void appendShapeItems(QList<QueryItem>& items, const ShapeDefinition& shape)
{
    if (shape.columns)
        items.append({QStringLiteral("columns"), shape.columns->join(QLatin1Char(','))});
    if (shape.whereClause)
        items.append({QStringLiteral("where"), *shape.whereClause});
    items.append({QStringLiteral("app_schema_version"), shape.appSchemaVersion});
    items.append(shape.extraQueryItems);
}

Endpoint shapeEndpoint(QList<QueryItem> items)
{
    Endpoint endpoint;
    endpoint.method = HTTPMethod::get;
    endpoint.path = QString::fromLatin1(path);
    endpoint.queryItems = std::move(items);
    endpoint.requiresAuth = true;
    endpoint.retryPolicy = RetryPolicy::once();
    return endpoint;
}

} // namespace

Endpoint catchUpEndpoint(const ShapeDefinition& shape, const ShapePosition& from, bool live)
{
    QList<QueryItem> items{{QStringLiteral("table"), shape.electricTable}, {QStringLiteral("offset"), from.offset}};
    if (from.handle)
        items.append({QStringLiteral("handle"), *from.handle});
    if (live) {
        items.append({QStringLiteral("live"), QStringLiteral("true")});
        if (from.cursor)
            items.append({QStringLiteral("cursor"), *from.cursor});
    }
    appendShapeItems(items, shape);
    return shapeEndpoint(std::move(items));
}

Endpoint streamEndpoint(const ShapeDefinition& shape, const ShapePosition& from)
{
    QList<QueryItem> items{{QStringLiteral("table"), shape.electricTable},
                           {QStringLiteral("offset"), from.offset},
                           {QStringLiteral("live"), QStringLiteral("true")},
                           {QStringLiteral("live_sse"), QStringLiteral("true")}};
    if (from.handle)
        items.append({QStringLiteral("handle"), *from.handle});
    if (from.cursor)
        items.append({QStringLiteral("cursor"), *from.cursor});
    appendShapeItems(items, shape);
    return shapeEndpoint(std::move(items));
}

ShapeFetchResult readCatchUpPage(const HTTPResponse& response, const QByteArray& body, const ShapePosition& sent,
                                 bool hasWhereClause)
{
    ShapePosition position{header(response, "electric-offset").value_or(sent.offset),
                           header(response, "electric-handle"),
                           header(response, "electric-cursor") ? header(response, "electric-cursor") : sent.cursor};

    // The shared parser refuses bodies nested too deeply, which decoding their values would
    // otherwise follow until the stack runs out.
    json::Json array = json::parse(body);
    if (!array.is_array())
        throw DecodingError::typeMismatch({}, QStringLiteral("Array"));

    bool upToDate = response.value("electric-up-to-date").has_value() || position.offset.endsWith(QLatin1String("_inf"));
    std::vector<ShapeMessage> messages;
    messages.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
        try {
            messages.push_back(ShapeMessage::decode(array[i]));
        } catch (const DecodingError& e) {
            throw e.nested(QString::number(i));
        }
    }
    array = json::Json();

    std::vector<ShapeOperation> operations;
    operations.reserve(messages.size());
    int rowless = 0;
    for (ShapeMessage& message : messages) {
        if (const auto& control = message.headers.control) {
            if (*control == QLatin1String("must-refetch"))
                return shape_fetch::MustRefetch{position.handle};
            if (*control == QLatin1String("up-to-date") || (*control == QLatin1String("snapshot-end") && hasWhereClause))
                upToDate = true;
        }
        const bool change = message.headers.operation.has_value();
        if (auto operation = shapeOperation(std::move(message)))
            operations.push_back(std::move(*operation));
        else if (change)
            ++rowless;
    }
    if (upToDate)
        return shape_fetch::UpToDate{std::move(operations), std::move(position), rowless};
    return shape_fetch::BatchChunk{std::move(operations), std::move(position), rowless};
}

ShapePosition streamStartPosition(const HTTPResponse& response, const ShapePosition& sent)
{
    return ShapePosition{header(response, "electric-offset").value_or(sent.offset),
                         header(response, "electric-handle") ? header(response, "electric-handle") : sent.handle,
                         header(response, "electric-cursor") ? header(response, "electric-cursor") : sent.cursor};
}

} // namespace shape_protocol

ShapeStreamBatcher::Step ShapeStreamBatcher::handle(ShapeMessage&& message)
{
    if (const auto& control = message.headers.control) {
        if (*control == QLatin1String("must-refetch"))
            return Step::mustRefetch;
        if (*control == QLatin1String("up-to-date") || *control == QLatin1String("snapshot-end")) {
            const auto& lsn = message.headers.globalLastSeenLsn;
            batchOffset_ = *control == QLatin1String("up-to-date") && lsn ? *lsn + QLatin1String("_inf") : latest_.offset;
            batchControl_ = *control;
            return Step::batchEnd;
        }
    }
    ShapeHeaders headers = message.headers;
    if (auto operation = shapeOperation(std::move(message)))
        pending_.push_back(std::move(*operation));
    else if (headers.operation)
        ++rowless_;
    if (headers.offset)
        latest_.offset = *headers.offset;
    if (headers.handle)
        latest_.handle = headers.handle;
    if (headers.cursor)
        latest_.cursor = headers.cursor;
    return Step::next;
}

} // namespace keldra
