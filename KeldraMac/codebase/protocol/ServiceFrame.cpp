/*
 * Reads one line from the service into a frame and converts frames to and from JSON. decoded
 * parses the text first, then the frame converter reads the envelope and hands "message" to the
 * ServiceMessage union.
 */
#include "codebase/protocol/ServiceFrame.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

ServiceFrame ServiceFrame::decoded(const QByteArray& line)
{
    return json::JsonCoder<ServiceFrame>::decode(json::parse(line));
}

void from_json(const json::Json& j, ServiceFrame& value)
{
    // replyTo is the only optional part, so a frame that answers no command still decodes.
    value = ServiceFrame{wire::required<qint64>(j, "v"),       wire::required<QString>(j, "serviceInstanceId"),
                         wire::required<qint64>(j, "generation"), wire::required<QString>(j, "id"),
                         wire::optional<QString>(j, "replyTo"), wire::required<ServiceMessage>(j, "message")};
}

void to_json(json::Json& j, const ServiceFrame& value)
{
    wire::write(j, "v", value.v);
    wire::write(j, "serviceInstanceId", value.serviceInstanceId);
    wire::write(j, "generation", value.generation);
    wire::write(j, "id", value.id);
    wire::write(j, "replyTo", value.replyTo);
    wire::write(j, "message", value.message);
}

} // namespace keldra
