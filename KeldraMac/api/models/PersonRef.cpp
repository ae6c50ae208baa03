/*
 * Decodes a proposed recipient, with lenient reads behind one strict check.
 */
#include "PersonRef.h"

#include "WireRecord.h"
#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char personRefOwner[] = "PersonRef";
} // namespace

void from_json(const json::Json& j, PersonRef& person)
{
    // Without this check nothing here would insist on an object; an object with neither field
    // still decodes, to two empty texts.
    SafeDecode::requireObject(j);
    person.name = SafeDecode::optional<QString>(j, "name", personRefOwner).value_or(QString());
    person.email = SafeDecode::optional<QString>(j, "email", personRefOwner).value_or(QString());
}

} // namespace keldra
