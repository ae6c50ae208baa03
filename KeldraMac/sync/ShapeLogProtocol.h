#pragma once

#include "api/Endpoint.h"
#include "platform/URLRequest.h"
#include "sync/ShapeMessage.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace keldra {

// What the program asks of one shape, apart from where it reads from.
struct ShapeDefinition {
    QString electricTable;
    std::optional<QStringList> columns;
    std::optional<QString> whereClause;
    QString appSchemaVersion;
    QList<QueryItem> extraQueryItems;
};

// A place in a shape's log: "-1" is its beginning.
struct ShapePosition {
    QString offset = QStringLiteral("-1");
    std::optional<QString> handle;
    std::optional<QString> cursor;

    bool operator==(const ShapePosition&) const = default;
};

namespace shape_fetch {
struct BatchChunk {
    std::vector<ShapeOperation> operations;
    ShapePosition position;
    // Change messages of the page that named no row.
    int rowless = 0;
};
struct UpToDate {
    std::vector<ShapeOperation> operations;
    ShapePosition position;
    int rowless = 0;
};
struct PollTimeout {
    std::optional<QString> cursor;
};
struct MustRefetch {
    std::optional<QString> handle;
};
} // namespace shape_fetch

// The outcome of one catch-up request.
using ShapeFetchResult =
    std::variant<shape_fetch::BatchChunk, shape_fetch::UpToDate, shape_fetch::PollTimeout, shape_fetch::MustRefetch>;

namespace shape_stream {
struct StreamEnded {
    ShapePosition position;
    bool incomplete = false;
};
struct Unauthorized {};
} // namespace shape_stream

// The outcome of one live stream.
using ShapeStreamResult = std::variant<shape_stream::StreamEnded, shape_fetch::MustRefetch, shape_stream::Unauthorized>;

namespace shape_protocol {

inline constexpr char path[] = "/api/electric/shape";

Endpoint catchUpEndpoint(const ShapeDefinition& shape, const ShapePosition& from, bool live);
Endpoint streamEndpoint(const ShapeDefinition& shape, const ShapePosition& from);

// A 200 reply of a catch-up request. Throws DecodingError for a body that is not an array of messages.
ShapeFetchResult readCatchUpPage(const HTTPResponse& response, const QByteArray& body, const ShapePosition& sent,
                                 bool hasWhereClause);

// The position a live stream starts from: the reply's headers, else what was sent.
ShapePosition streamStartPosition(const HTTPResponse& response, const ShapePosition& sent);

} // namespace shape_protocol

// The messages of one live stream, gathered into batches that end at "up-to-date" or "snapshot-end".
class ShapeStreamBatcher {
public:
    enum class Step { next, batchEnd, mustRefetch };

    explicit ShapeStreamBatcher(ShapePosition latest) : latest_(std::move(latest)) {}

    Step handle(ShapeMessage&& message);

    std::vector<ShapeOperation>& pending() { return pending_; }
    // The change messages that named no row since the last call.
    int takeRowless() { return std::exchange(rowless_, 0); }
    const ShapePosition& latest() const { return latest_; }
    // After a batch end: where the batch ends, and the control that ended it.
    const QString& batchOffset() const { return batchOffset_; }
    const QString& batchControl() const { return batchControl_; }

private:
    std::vector<ShapeOperation> pending_;
    ShapePosition latest_;
    QString batchOffset_;
    QString batchControl_;
    // Change messages of the batch that named no row.
    int rowless_ = 0;
};

} // namespace keldra
