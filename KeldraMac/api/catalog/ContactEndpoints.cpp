/*
 * Fetches the contacts by decoding the reply straight into a vector, with no enclosing object to
 * unwrap.
 */
#include "api/catalog/ContactEndpoints.h"

#include "api/APIClient.h"

#include "core/JsonCoder.h"

namespace keldra {

QCoro::Task<std::vector<EmailContact>> ContactEndpoints::emailContacts() const
{
    co_return co_await client_.get<std::vector<EmailContact>>(QStringLiteral("/api/private/email-contacts"));
}

} // namespace keldra
