#include "APICapability.h"

#include "api/models/SafeDecode.h"

namespace keldra {

void from_json(const json::Json& j, APICapability& capability)
{
    SafeDecode::requireObject(j);
    capability.id = json::required<QString>(j, "id");
    capability.label = SafeDecode::tolerant<QString>(j, "label").value_or(capability.id);
    capability.description = SafeDecode::tolerant<QString>(j, "description").value_or(QString());
    capability.availability = SafeDecode::tolerant<QString>(j, "availability").value_or(QStringLiteral("unsupported"));
}

} // namespace keldra
