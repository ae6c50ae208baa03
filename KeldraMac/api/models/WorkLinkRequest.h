#pragma once

#include "api/models/WorkDevice.h"
#include "api/models/WorkReport.h"
#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// The body of the link call: one report linked to a Thread at the user's request. The fixed words
// say how the link came about; none of them is a credential.
struct WorkLinkRequest {
    WorkDevice device;
    WorkReport item;
    QString threadId;
    QString origin = QStringLiteral("user");
    QString host = QStringLiteral("other");
    QString authorization = QStringLiteral("user_requested");
};

void to_json(json::Json& j, const WorkLinkRequest& request);

} // namespace keldra
