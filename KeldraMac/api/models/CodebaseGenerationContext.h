#pragma once

#include "CodebaseReadingPayload.h"

namespace keldra {

// What a codebase-grounded generation is to work from: the worker computer that writes it and
// the reading of the code it must be based on. Every member is always written.
struct CodebaseGenerationContext {
    QString workerId;
    CodebaseReadingPayload expectedReading;
    QString missionRevision;
};

void to_json(json::Json& j, const CodebaseGenerationContext& context);

} // namespace keldra
