#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sandcell {

// One resolved IP endpoint: the address bytes in network order and the port in host order.
struct ResolvedAddress {
    enum class Family { v4, v6 };

    Family family = Family::v4;
    std::vector<std::uint8_t> bytes;
    std::uint16_t port = 0;

    ResolvedAddress() = default;
    ResolvedAddress(Family family, std::vector<std::uint8_t> bytes, std::uint16_t port);
    // Numeric text: dotted IPv4 first, then IPv6 without brackets.
    static std::optional<ResolvedAddress> fromText(const QString& text, std::uint16_t port);

    // The numeric text; IPv6 in brackets. The port is not included.
    QString description() const;
    // Addresses that must never be contacted: private, local, shared, documentation, multicast,
    // reserved, and IPv6 forms that embed one of those.
    bool isRestricted() const;

    bool operator==(const ResolvedAddress&) const = default;
};

} // namespace sandcell
