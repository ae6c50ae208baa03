/*
 * Turns one command and its envelope into a line of JSON text, and converts the frame to and from
 * JSON. encoded builds the tree through to_json, which reaches the command through the
 * ServiceCommand converters.
 */
#include "codebase/protocol/ServiceCommandFrame.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

std::optional<QByteArray> ServiceCommandFrame::encoded() const
{
    json::Json j;
    to_json(j, *this);
    // Compact, slashes as they are, control characters escaped: the line feed is the frame's own.
    QByteArray line = json::serialize(j);
    // Measured in bytes before the line feed: 524288 bytes pass and return 524289, while 524289
    // bytes give no frame.
    if (line.size() > limit)
        return std::nullopt;
    line.append('\n');
    return line;
}

void from_json(const json::Json& j, ServiceCommandFrame& value)
{
    // The values of v and generation are taken as they come, not compared with expected ones.
    value = ServiceCommandFrame{wire::required<qint64>(j, "v"), wire::required<QString>(j, "serviceInstanceId"),
                                wire::required<qint64>(j, "generation"), wire::required<QString>(j, "id"),
                                wire::required<ServiceCommand>(j, "message")};
}

void to_json(json::Json& j, const ServiceCommandFrame& value)
{
    wire::write(j, "v", value.v);
    wire::write(j, "serviceInstanceId", value.serviceInstanceId);
    wire::write(j, "generation", value.generation);
    wire::write(j, "id", value.id);
    wire::write(j, "message", value.message);
}

} // namespace keldra
