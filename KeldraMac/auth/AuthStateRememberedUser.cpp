// The remembered user, the claims read from an ID token, the profile update of the active account,
// and the building blocks of sign-out.

#include "AuthState.h"

#include "IDTokenClaims.h"
#include "SessionCleanup.h"
#include "api/catalog/AccountEndpoints.h"
#include "api/models/EmailCapabilities.h"
#include "api/models/EmailSearchItem.h"
#include "core/Console.h"
#include "core/Defaults.h"
#include "core/JsonCoder.h"
#include "platform/URLSession.h"

#include <QRegularExpression>

#include <algorithm>

namespace keldra {

namespace {

// Bounds the wait for a reply, so an unresponsive server cannot hold up a sign-out without end.
constexpr std::chrono::seconds revocationTimeout{60};

// Blanks and tabs only: new lines are kept, unlike QString::trimmed().
bool isBlank(QChar c)
{
    // The tab is tested by itself because Unicode classes it as a control character; the category
    // covers the other blanks, such as the no-break space.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    // Stops at start, so text of three blanks gives start = end = 3 and an empty result.
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString trimmedClaim(const json::Json& payload, const char* claim)
{
    const auto found = payload.find(claim);
    // A missing claim, one that is not a string and a blank one all come back as empty text, so
    // callers need only test isEmpty().
    if (found == payload.end() || !found->is_string())
        return QString();
    return trimmedOfBlanks(json::JsonCoder<QString>::decode(*found));
}

} // namespace

QStringList AuthState::nameWords(const std::optional<QString>& name)
{
    // The Unicode option lets \s match spaces beyond ASCII. Skipping empty parts drops outer white
    // space: "  Ada  King " gives "Ada" and "King".
    static const QRegularExpression runs(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return name.value_or(QString()).split(runs, Qt::SkipEmptyParts);
}

std::optional<QString> AuthState::firstName(const std::optional<QString>& name)
{
    const QStringList words = nameWords(name);
    if (words.isEmpty())
        return std::nullopt;
    return words.front();
}

std::optional<QString> AuthState::firstNameFromIDToken(const QString& idToken)
{
    for (const char* claim : {"firstName", "given_name", "givenName", "first_name", "name", "preferred_username"}) {
        // The first claim found decides and is cut to its first word: with only name = "Ada King"
        // present, the result is "Ada".
        if (const auto value = idTokenClaim(idToken, claim))
            return firstName(value);
    }
    const auto email = idTokenClaim(idToken, "email");
    if (!email)
        return std::nullopt;
    const QStringList parts = email->split(u'@', Qt::SkipEmptyParts);
    return firstName(parts.isEmpty() ? *email : parts.front());
}

std::optional<QString> AuthState::displayNameFromIDToken(const QString& idToken)
{
    const auto payload = idTokenPayload(idToken);
    if (!payload)
        return std::nullopt;
    // A full name wins, then the given and family names that are present, joined by a blank. The
    // last resort yields a single word at most.
    if (const QString name = trimmedClaim(*payload, "name"); !name.isEmpty())
        return name;
    QStringList parts;
    for (const char* claim : {"given_name", "family_name"}) {
        if (const QString part = trimmedClaim(*payload, claim); !part.isEmpty())
            parts.append(part);
    }
    if (!parts.isEmpty())
        return parts.join(u' ');
    return firstNameFromIDToken(idToken);
}

std::optional<QString> AuthState::pictureURLFromIDToken(const QString& idToken)
{
    const auto picture = idTokenClaim(idToken, "picture");
    if (!picture)
        return std::nullopt;
    const QUrl url(*picture, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only web addresses pass; a file or data URL is refused. The claim's own text is returned,
    // not a form rewritten by QUrl.
    if (!url.isValid() || (scheme != u"https" && scheme != u"http"))
        return std::nullopt;
    return picture;
}

void AuthState::rememberFirstName(const std::optional<QString>& name)
{
    const auto first = firstName(name);
    // A missing or blank name keeps the one remembered before. Otherwise only the first word is
    // kept, in the member and in the defaults alike.
    if (!first)
        return;
    setRememberedFirstName(first);
    defaults_.setString(QLatin1String(firstNameKey), *first);
}

void AuthState::rememberEmail(std::optional<QString> email)
{
    if (!email || email->isEmpty())
        return;
    setRememberedEmail(email);
    defaults_.setString(QLatin1String(emailKey), *email);
}

void AuthState::rememberSubject(const std::optional<QString>& subject)
{
    // Kept in the defaults only; no member or signal goes with it.
    if (subject && !subject->isEmpty())
        defaults_.setString(QLatin1String(subjectKey), *subject);
}

QString AuthState::signInButtonTitle() const
{
    const QString name = rememberedFirstName_.value_or(QString()).trimmed();
    if (name.isEmpty())
        return QStringLiteral("Continue with Current Account");
    return QStringLiteral("Sign back in as ") + name;
}

QCoro::Task<void> AuthState::updateAccount(UserProfile profile)
{
    // Set before the check for an active account, so the profile is shown even when the list has
    // no entry to update.
    setCurrentUser(profile);
    rememberFirstName(profile.firstName);
    rememberEmail(profile.email);
    const auto active = accountList_.activeAccount();
    if (!active)
        co_return;

    QStringList names;
    for (const auto& part : {profile.firstName, profile.lastName}) {
        if (part && !part->trimmed().isEmpty())
            names.append(part->trimmed());
    }
    AccountList list = accountList_;
    // The dereference below needs the active account to be in the list. No suspension lies between
    // reading it and copying the list, so the two belong to the same state.
    const auto entry = std::ranges::find(list.accounts, active->key, &Account::key);
    const Account before = *entry;
    // Absent or empty parts of the profile never erase what the entry already holds.
    if (!names.isEmpty())
        entry->name = names.join(u' ');
    if (profile.email && !profile.email->isEmpty())
        entry->email = profile.email;
    if (profile.picture && !profile.picture->isEmpty())
        entry->picture = profile.picture;
    // An unchanged entry ends here, which spares a write of the index each time the same profile
    // is delivered.
    if (*entry == before)
        co_return;
    setAccountList(std::move(list));
    co_await storeAccountList();
}

QCoro::Task<void> AuthState::clearAccountCaches()
{
    // A model cache that cannot be cleared must not keep the cookies, the recent entries and the
    // capabilities of the old account from being removed.
    try {
        co_await cleanup_->clearModelCache();
    } catch (const std::exception&) {
    }
    cleanup_->clearURLCacheAndCookies();
    cleanup_->clearEmailRecents();
    defaults_.remove(QLatin1String(stored_recent_emails::key));
    EmailCapabilities::forget(defaults_);
}

QCoro::Task<void> AuthState::clearLocalAppState()
{
    // Each file goes on its own: one that cannot be deleted keeps the other from staying behind.
    try {
        co_await cleanup_->clearCrashLog();
    } catch (const std::exception&) {
    }
    try {
        co_await cleanup_->clearPendingLogs();
    } catch (const std::exception&) {
    }
    // Removes the stored values only; rememberedFirstName_ and rememberedEmail_ keep theirs, so
    // the login screen still shows them until the setters run.
    for (const char* key : {"keldra_diagnostics_enabled", "hasCompletedTour", "isExistingUser", firstNameKey,
                            emailKey, subjectKey})
        defaults_.remove(QLatin1String(key));
    EmailCapabilities::forget(defaults_);
}

// A 2xx reply is a revocation, and so is a 401: the server holds no session for the token any
// more. Any other reply, or none, revoked nothing, and says so.
QCoro::Task<void> AuthState::revokeServerSessions(std::optional<TokenStore::Tokens> tokens, QUrl server)
{
    if (!tokens)
        co_return;
    URLRequest request = AccountEndpoints::revokeSessionsRequest(server, tokens->idToken);
    request.timeout = revocationTimeout;
    // A shared owner of its own keeps the session object alive while the request is suspended.
    const auto session = session_;
    const QString failed = QStringLiteral("[Auth] Failed to revoke server sessions: ");
    int status = 0;
    try {
        status = (co_await session->data(std::move(request))).response.statusCode;
    } catch (...) {
        // Logged and not rethrown, so a sign-out goes on when the server cannot be reached.
        printLine(lcAuth, QtWarningMsg, failed + describe(std::current_exception()));
        co_return;
    }
    if ((status >= 200 && status < 300) || status == 401)
        printLine(lcAuth, QtInfoMsg, QStringLiteral("[Auth] Server sessions revoked successfully"));
    else if (status == 0)
        printLine(lcAuth, QtWarningMsg, failed + QStringLiteral("the reply was not an HTTP reply"));
    else
        printLine(lcAuth, QtWarningMsg, failed + QStringLiteral("the server answered HTTP %1").arg(status));
}

QCoro::Task<void> AuthState::clearWebsiteData(QUrl server)
{
    const QString host = server.host();
    const int removed = co_await cleanup_->removeCookieRecords(host);
    // Zero records is an ordinary result and is not logged.
    if (removed > 0)
        printLine(lcAuth, QtInfoMsg,
                  QStringLiteral("[Auth] Cleared %1 WebKit cookie record(s) for %2").arg(removed).arg(host));
}

} // namespace keldra
