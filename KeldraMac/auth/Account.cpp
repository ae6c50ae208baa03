/*
 * Builds account records from a server text and a user id, stores them as JSON, and derives what
 * is shown for them. The server is normalized before it enters the key, the server field and the
 * database folder, so spellings that normalize alike yield the same account. Labels and folder
 * names share one reading of the host, while initials build on the display name.
 */
#include "Account.h"

#include "api/TokenStore.h"
#include "core/JsonCoder.h"
#include "core/Graphemes.h"
#include "core/ServerEnvironment.h"
#include "core/WrittenURL.h"
#include "storage/DatabaseLocation.h"

#include <QStringList>
#include <QUrl>

#include <utility>

namespace keldra {

namespace {

bool separatesWords(QChar c)
{
    return c.isSpace() || c == u'@' || c == u'.';
}

// Runs of separators yield no empty words: " ada..king@" gives "ada" and "king".
QStringList words(const QString& text)
{
    QStringList result;
    QString word;
    for (const QChar c : text) {
        if (!separatesWords(c)) {
            word += c;
            continue;
        }
        // The exchange hands over the finished word and leaves an empty one for the next.
        if (!word.isEmpty())
            result.append(std::exchange(word, QString()));
    }
    // A text that does not end in a separator still holds its last word here.
    if (!word.isEmpty())
        result.append(word);
    return result;
}

// QUrl lowers the host as it parses; folder names and labels keep it as the server text writes it.
// Qt's reading stands where the written host is another spelling (escapes, international names).
QString hostAsWritten(const QString& server, const QUrl& url)
{
    // QUrl::host() gives an IPv6 address without brackets, so they are cut off here before the two
    // are compared.
    QString written = WrittenURL(server).host();
    if (written.startsWith(u'[') && written.endsWith(u']'))
        written = written.mid(1, written.size() - 2);
    return written.compare(url.host(), Qt::CaseInsensitive) == 0 ? written : url.host();
}

} // namespace

QString serverFolderName(const QString& server)
{
    const QUrl url(server);
    if (url.isValid() && !url.host().isEmpty()) {
        const int port = url.port();
        const QString host = hostAsWritten(server, url);
        // port() is -1 unless the URL names one, so a default port adds no suffix.
        return port < 0 ? host : host + u'_' + QString::number(port);
    }
    QString name = server;
    name.replace(u'/', u'_').replace(u':', u'_');
    return name;
}

Account::Account(const QString& server, const QString& userId, const QString& keychainSuffix)
    : key(normalizedServer(server) + u'|' + userId),
      server(normalizedServer(server)),
      userId(userId),
      keychainService(QLatin1String(servicePrefix) + keychainSuffix),
      databaseFolder(databaseFolderFor(server, userId))
{
}

Account Account::legacy(const QString& server, const QString& userId)
{
    // The empty suffix only fills the constructor's parameter; the service name built from it is
    // replaced at once.
    Account account(server, userId, QString());
    account.keychainService = QLatin1String(TokenStore::defaultService);
    return account;
}

QString Account::databaseFolderFor(const QString& server, const QString& userId)
{
    // Normalizes by itself, since callers may pass the server as typed.
    return DatabaseLocation::databaseFolder(serverFolderName(normalizedServer(server)), userId);
}

std::optional<QString> Account::serverLabel() const
{
    if (const auto environment = server_environment::fromRawValue(server)) {
        if (*environment == ServerEnvironment::production)
            return std::nullopt;
        return server_environment::label(*environment);
    }
    const QUrl url(server, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return server;
    return hostAsWritten(server, url);
}

QString Account::displayName() const
{
    // A name of nothing but spaces counts as missing and lets the e-mail step in.
    if (name) {
        const QString trimmed = name->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    if (email && !email->isEmpty())
        return *email;
    return QStringLiteral("Account");
}

QString Account::initials() const
{
    const QStringList parts = words(displayName());
    if (parts.isEmpty())
        return QStringLiteral("?");
    QString result;
    // Upper-casing can lengthen a character: "ß" becomes "SS".
    for (qsizetype i = 0; i < qMin<qsizetype>(parts.size(), 2); ++i)
        result += leadingCharacters(parts[i], 1).toUpper();
    return result;
}

void to_json(json::Json& j, const Account& account)
{
    j = json::Json::object();
    json::put(j, "key", account.key);
    json::put(j, "server", account.server);
    json::put(j, "userId", account.userId);
    json::put(j, "name", account.name);
    json::put(j, "email", account.email);
    json::put(j, "picture", account.picture);
    json::put(j, "keychainService", account.keychainService);
    json::put(j, "databaseFolder", account.databaseFolder);
    json::put(j, "needsSignIn", account.needsSignIn);
}

void from_json(const json::Json& j, Account& account)
{
    account.key = json::required<QString>(j, "key");
    account.server = json::required<QString>(j, "server");
    account.userId = json::required<QString>(j, "userId");
    account.name = json::optional<QString>(j, "name");
    account.email = json::optional<QString>(j, "email");
    account.picture = json::optional<QString>(j, "picture");
    account.keychainService = json::required<QString>(j, "keychainService");
    account.databaseFolder = json::required<QString>(j, "databaseFolder");
    account.needsSignIn = json::required<bool>(j, "needsSignIn");
}

} // namespace keldra
