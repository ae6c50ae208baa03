#include "PersonRef.h"

#include "WireRecord.h"
#include "api/SafeDecode.h"

namespace keldra {

namespace {
constexpr char owner[] = "PersonRef";
} // namespace

void from_json(const json::Json& j, PersonRef& person)
{
    SafeDecode::requireObject(j);
    person.name = SafeDecode::optional<QString>(j, "name", owner).value_or(QString());
    person.email = SafeDecode::optional<QString>(j, "email", owner).value_or(QString());
}

} // namespace keldra
