#pragma once

#include "core/WrittenURL.h"

#include <QString>

#include <optional>

namespace keldra {

// A request to open the daily digest of one day, optionally listening to it, parsed from a link.
// The latest request waits in one process-wide slot until the digest card takes it.
struct DigestLink {
    // The notification posted whenever a request is stored.
    static constexpr char requested[] = "keldra.digest.requested";

    QString date; // YYYY-MM-DD, as it stood in the link
    bool listen = false;

    bool operator==(const DigestLink&) const = default;

    static std::optional<DigestLink> fromURL(const WrittenURL& url, const QString& webDomain);
    static std::optional<DigestLink> fromURL(const WrittenURL& url);

    // The pending request (main thread only): a new one replaces the old; taking empties the slot.
    static void setPending(DigestLink link);
    static std::optional<DigestLink> takePending();
    static const std::optional<DigestLink>& pending();
};

} // namespace keldra
