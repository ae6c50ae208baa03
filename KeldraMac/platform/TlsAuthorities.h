#pragma once

#include <QSslConfiguration>

namespace keldra {

// The default TLS configuration with the certificate authorities of the file that SSL_CERT_FILE
// names added: Qt reads only the system's, where OpenSSL's variable names a private service's.
QSslConfiguration tlsWithNamedAuthorities();

} // namespace keldra
