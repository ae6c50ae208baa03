#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

// The demo mailbox's emails under the account "google": read replies as the email endpoint answers
// them ({"state":"ok","detail":…} or {"state":<other>,"reason":…,…}), one for each face the reader
// shows: formatted bodies with spans and a layout width, a plain body, a shortened one with
// attachments, the copy kept with a Thread, an id holding "/" and " ", and every reason an email
// cannot be read ("not_found", "no_readable_body", "access" and a mailbox that did not answer).
std::optional<nlohmann::ordered_json> seededEmailRead(const std::string& accountId, const std::string& messageId);

// One colleague's mail: 45 messages to and from "ann.lee@acme.io" over both accounts ("google" and
// "google/work"), three to a conversation ("gt-ann-00" …), newest first.
constexpr int personEmailCount = 45;
const std::vector<nlohmann::ordered_json>& personEmailDetails();
// The detail record of an email, with the seed's defaults for the fields a caller does not name.
nlohmann::ordered_json seededEmailDetail(const std::string& accountId, const std::string& messageId,
    const std::string& gmailThreadId, const std::string& from, const std::string& subject, const std::string& body,
    const std::string& date);

// The position of `part` in `text` as [start, end) in UTF-16 code units: format spans count in
// those, the stand-in's texts are UTF-8. The part must occur in the text.
std::pair<std::int64_t, std::int64_t> utf16RangeOf(const std::string& text, const std::string& part);

} // namespace keldra::devserver
