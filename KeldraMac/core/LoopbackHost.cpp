/*
 * Compares the host with "localhost" first, then parses it as an IPv4 and at last as an IPv6
 * address. No name is looked up, so any other name gives false.
 */
#include "core/LoopbackHost.h"

#include <arpa/inet.h>

#include <cstring>

namespace keldra {

namespace {

bool isLoopbackIPv4(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

bool isLoopbackIPv6(const in6_addr& address)
{
    if (IN6_IS_ADDR_LOOPBACK(&address))
        return true;
    if (!IN6_IS_ADDR_V4MAPPED(&address))
        return false;
    in_addr mapped{};
    std::memcpy(&mapped, address.s6_addr + 12, sizeof mapped);
    return isLoopbackIPv4(mapped);
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr ipv4{};
    in6_addr ipv6{};
    if (::inet_pton(AF_INET, text.constData(), &ipv4) == 1)
        return isLoopbackIPv4(ipv4);
    return ::inet_pton(AF_INET6, text.constData(), &ipv6) == 1 && isLoopbackIPv6(ipv6);
}

} // namespace keldra
