#pragma once

#include <QString>

namespace keldra {

// Whether a URL's host names this machine: "localhost", or an address in 127.0.0.0/8, ::1 or an
// IPv6-mapped IPv4 loopback address. Hosts come as QUrl gives them, IPv6 without brackets.
bool isLoopbackHost(const QString& host);

} // namespace keldra
