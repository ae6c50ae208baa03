#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// One connected Gmail account as the setup reports it. Its identity is its provider id; two
// accounts are equal only when every field is.
struct GmailSetupAccount {
    QString providerId;
    QString address;
    bool readable = false;
    bool needsReconnect = false;
    bool enabledForThreads = false;
    bool selected = false;

    const QString& id() const { return providerId; }

    bool operator==(const GmailSetupAccount&) const = default;
};

void from_json(const json::Json& j, GmailSetupAccount& account);

} // namespace keldra
