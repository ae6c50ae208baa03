#include "ArchivedThreadItem.h"

#include "WireRecord.h"
#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr char owner[] = "ArchivedThreadItem";
} // namespace

void from_json(const json::Json& j, ArchivedThreadItem& item)
{
    SafeDecode::requireObject(j);
    item.id = SafeDecode::required<QString>(j, "id", owner);
    item.subject = SafeDecode::optional<QString>(j, "subject", owner).value_or(QString());
    item.summary = SafeDecode::optional<QString>(j, "summary", owner).value_or(QString());
    item.messageCount = SafeDecode::optional<qint64>(j, "messageCount", owner).value_or(0);
    item.deletedAt = SafeDecode::optional<Timestamp>(j, "deletedAt", owner);
}

} // namespace keldra
