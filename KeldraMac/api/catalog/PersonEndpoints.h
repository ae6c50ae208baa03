#pragma once

#include "api/APIClient.h"
#include "api/catalog/PersonInteractionsServing.h"

namespace keldra {

// The person page's two calls of the private API.
class PersonEndpoints final : public PersonInteractionsServing {
public:
    explicit PersonEndpoints(APIClient client) : client_(std::move(client)) {}

    // "/api/private/people/interactions?address=…&…&name=…", each value query-encoded.
    static QString interactionsPath(const std::vector<QString>& addresses, const QString& name);
    // Percent-encodes one query value: letters, digits and ! $ ' ( ) * , - . / : ; ? @ _ ~ stay as
    // they are, every other character goes as the escapes of its UTF-8 bytes.
    static QString encodeQueryValue(const QString& text);

    QCoro::Task<PersonInteractions> interactions(std::vector<QString> addresses, QString name) const override;
    QCoro::Task<PersonThreadLinks> threadLinks(std::vector<QString> gmailThreadIds) const override;

private:
    APIClient client_;
};

} // namespace keldra
