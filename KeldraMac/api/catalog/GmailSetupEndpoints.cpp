/*
 * Reads the Gmail setup state with a GET and puts the setup aside with a POST to a path below it;
 * both return the state from the reply.
 */
#include "api/catalog/GmailSetupEndpoints.h"

#include "core/JsonCoder.h"

namespace keldra {

namespace {

const QString gmailSetupPath = QStringLiteral("/api/private/mobile/gmail/setup");

} // namespace

QCoro::Task<GmailSetupState> GmailSetupEndpoints::gmailSetupState() const
{
    QString path = gmailSetupPath;
    co_return co_await client_.get<GmailSetupState>(std::move(path));
}

QCoro::Task<GmailSetupState> GmailSetupEndpoints::dismissGmailSetup() const
{
    QString path = gmailSetupPath + QStringLiteral("/dismiss");
    // The POST carries no data, only this empty body.
    EmptyBody body;
    co_return co_await client_.post<GmailSetupState>(std::move(path), body);
}

} // namespace keldra
