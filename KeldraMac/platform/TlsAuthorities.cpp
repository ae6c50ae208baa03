/*
 * Extends a copy of the default TLS configuration, leaving the process-wide default unchanged; an
 * unset or empty variable adds nothing.
 */
#include "platform/TlsAuthorities.h"

namespace keldra {

QSslConfiguration tlsWithNamedAuthorities()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (const QString authority = qEnvironmentVariable("SSL_CERT_FILE"); !authority.isEmpty())
        tls.addCaCertificates(authority);
    return tls;
}

} // namespace keldra
