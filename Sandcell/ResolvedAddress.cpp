/*
 * Holds an IP address as network-order bytes with a port, converts it from and to text, and
 * decides whether it falls in a restricted range. fromText tries IPv4 before IPv6, and
 * isRestricted hands the bytes to the range test for their family. IPv6 forms that carry an IPv4
 * address are judged by that embedded address, so a change to the IPv4 ranges reaches them too.
 */
#include "sandcell/ResolvedAddress.h"

#include <algorithm>

#include <arpa/inet.h>

namespace sandcell {

namespace {

bool isRestrictedV4(const std::uint8_t* b)
{
    const std::uint8_t a = b[0];
    return a == 0 || a == 10 || (a == 100 && b[1] >= 64 && b[1] <= 127) || a == 127 || (a == 169 && b[1] == 254)
           || (a == 172 && b[1] >= 16 && b[1] <= 31) || (a == 192 && b[1] == 0 && (b[2] == 0 || b[2] == 2))
           || (a == 192 && b[1] == 168) || (a == 198 && (b[1] == 18 || b[1] == 19))
           || (a == 198 && b[1] == 51 && b[2] == 100) || (a == 203 && b[1] == 0 && b[2] == 113) || a >= 224;
}

bool allZero(const std::uint8_t* b, int count)
{
    return std::all_of(b, b + count, [](std::uint8_t byte) { return byte == 0; });
}

bool isRestrictedV6(const std::uint8_t* b)
{
    if (allZero(b, 16))
        return true;
    if (allZero(b, 15) && b[15] == 1)
        return true;
    if (allZero(b, 10) && b[10] == 0xff && b[11] == 0xff)
        return isRestrictedV4(b + 12);
    if (allZero(b, 12))
        return true;
    if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b)
        return isRestrictedV4(b + 12);
    if (b[0] == 0x01 && allZero(b + 1, 7))
        return true;
    if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8)
        return true;
    // 6to4 places the IPv4 address right after the 2002 prefix, so 2002:0a00:0001:: is judged as
    // 10.0.0.1.
    if (b[0] == 0x20 && b[1] == 0x02)
        return isRestrictedV4(b + 2);
    return b[0] == 0xfc || b[0] == 0xfd || (b[0] == 0xfe && b[1] >= 0x80) || b[0] == 0xff;
}

} // namespace

ResolvedAddress::ResolvedAddress(Family family, std::vector<std::uint8_t> bytes, std::uint16_t port)
    : family(family), bytes(std::move(bytes)), port(port)
{
}

std::optional<ResolvedAddress> ResolvedAddress::fromText(const QString& text, std::uint16_t port)
{
    const QByteArray latin = text.toLatin1();
    std::uint8_t buffer[16];
    if (::inet_pton(AF_INET, latin.constData(), buffer) == 1)
        return ResolvedAddress(Family::v4, {buffer, buffer + 4}, port);
    if (::inet_pton(AF_INET6, latin.constData(), buffer) == 1)
        return ResolvedAddress(Family::v6, {buffer, buffer + 16}, port);
    return std::nullopt;
}

QString ResolvedAddress::description() const
{
    char text[46] = {};
    const bool v6 = family == Family::v6;
    // A byte count that does not fit the family gives empty text, since inet_ntop would otherwise
    // read past the vector.
    if (bytes.size() != (v6 ? 16u : 4u) || !::inet_ntop(v6 ? AF_INET6 : AF_INET, bytes.data(), text, sizeof text))
        text[0] = '\0';
    const QString numeric = QString::fromLatin1(text);
    return v6 ? u'[' + numeric + u']' : numeric;
}

bool ResolvedAddress::isRestricted() const
{
    // A wrong length counts as restricted, and the short circuit keeps the range test from reading
    // missing bytes.
    if (family == Family::v4)
        return bytes.size() != 4 || isRestrictedV4(bytes.data());
    return bytes.size() != 16 || isRestrictedV6(bytes.data());
}

} // namespace sandcell
