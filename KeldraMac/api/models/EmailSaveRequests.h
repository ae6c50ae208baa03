#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// Which part of an email a save to a Thread takes; the program sends only "full_message".
struct EmailSelection {
    QString kind = QStringLiteral("full_message");

    bool operator==(const EmailSelection&) const = default;
};

// The body of saving an email to an existing Thread. Every key is always written, empty texts as
// "" (the server tells "no Thread chosen" from a missing key).
struct EmailAddToThreadRequest {
    // The client's id of this save, sent again when the same save is retried.
    QString operationId;
    // The bodyRevision of the detail the user saw: the save refers to that version of the body.
    QString expectedBodyRevision;
    EmailSelection selection;
    QString intent;
    QString threadId;

    bool operator==(const EmailAddToThreadRequest&) const = default;
};

// The body of starting a new Thread from an email: as above, with the new Thread's title.
struct EmailStartThreadRequest {
    QString operationId;
    QString expectedBodyRevision;
    EmailSelection selection;
    QString intent;
    QString title;

    bool operator==(const EmailStartThreadRequest&) const = default;
};

void to_json(json::Json& j, const EmailSelection& selection);
void to_json(json::Json& j, const EmailAddToThreadRequest& request);
void to_json(json::Json& j, const EmailStartThreadRequest& request);

} // namespace keldra
