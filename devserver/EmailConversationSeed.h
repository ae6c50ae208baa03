#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

// The demo mailbox's provider threads: the launch-notes thread holds the formatted and the plain
// email and five replies (three pages of three), the other seeded emails stand alone, and the kept
// copy's thread cannot be read until Gmail is connected again. Message details, oldest first; none
// for a thread the mailbox does not know.
std::optional<std::vector<nlohmann::ordered_json>> seededConversation(const std::string& accountId,
    const std::string& gmailThreadId);

// The read reply of a seeded reply in a thread that is not among the seeded emails.
std::optional<nlohmann::ordered_json> seededReplyRead(const std::string& accountId, const std::string& messageId);

// The read reply of any seeded email or reply; none for a message the mailbox does not seed.
std::optional<nlohmann::ordered_json> seededRead(const std::string& accountId, const std::string& messageId);
// The detail of a seeded email or reply that reads ("state" "ok").
std::optional<nlohmann::ordered_json> seededReadableDetail(const std::string& accountId, const std::string& messageId);

// The provider thread that needs Gmail connected again to be read.
bool isDisconnectedThread(const std::string& gmailThreadId);

} // namespace keldra::devserver
