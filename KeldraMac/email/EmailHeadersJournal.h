#pragma once

#include "api/models/EmailHeaderEdits.h"

#include <QString>

namespace keldra {

// An email draft's header fields in the account's draft journal: one JSON object of the four
// texts, as typed and as the server held them then.
QString emailHeadersJournalText(const EmailHeaderEdits& fields);
// A field the text does not hold stays absent.
EmailHeaderEdits emailHeadersFromJournal(const QString& text);
// The fields the entry changed: typed otherwise than the server held them then (both trimmed),
// as typed; the others, and fields typed empty, absent.
EmailHeaderEdits journaledHeaderChanges(const QString& typed, const QString& base);
// The base once the backend took `saved`: its fields, trimmed as saved, in place of the base's.
QString emailHeadersSettledBase(const QString& base, const EmailHeaderEdits& saved);

} // namespace keldra
