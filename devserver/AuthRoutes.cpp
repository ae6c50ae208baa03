/*
 * Runs an OAuth 2 authorization code flow with PKCE for one fixed client, without a login page.
 * The authorize route keeps a grant under the hash of a random code and redirects with that code;
 * the token route trades the code and its verifier, or a refresh token, for new tokens, and both
 * paths end in issueTokens. Pending codes live in memory behind a mutex and are lost with the
 * process, while refresh tokens are kept in the store as hashes.
 */
#include "devserver/AuthRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/Router.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;
using Clock = std::function<std::chrono::system_clock::time_point()>;

constexpr const char* clientID = "keldra.mac";
constexpr const char* redirectURI = "ai.keldraapp.mac://oauth/callback";
constexpr const char* defaultUser = "demo-user";
constexpr std::chrono::minutes codeLifetime{10};
constexpr std::chrono::seconds tokenLifetime{3600};

// Takes six bits at a time from the top and adds no "=" padding. The single byte 0x4D gives
// 010011, "T", then the last bits 01 are filled up to 010000, "Q". Bits already used fall off the
// top of the unsigned buffer.
std::string base64URL(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const unsigned char byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text.push_back(alphabet[(buffer >> bits) & 0x3f]);
        }
    }
    if (bits > 0)
        text.push_back(alphabet[(buffer << (6 - bits)) & 0x3f]);
    return text;
}

// Turns hex digests back into raw bytes, because PKCE and JWT both encode the bytes of a hash and
// not its hex text. An odd last digit is ignored, and stoi throws on text that is not hex.
std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// 32 bytes are 256 bits, which makes 43 characters.
std::string randomToken()
{
    return base64URL(crypto::randomBytes(32));
}

// Empty text passes, so authorize tests the length as well. The unsigned char matters: isalnum is
// undefined for negative values.
bool isBase64URL(std::string_view text)
{
    return std::ranges::all_of(text, [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

Reply oauthError(int status, const std::string& error, const std::string& description)
{
    return jsonReply(status, ordered_json{{"error", error}, {"error_description", description}});
}

Reply redirect(const std::string& location)
{
    Reply reply;
    reply.status = 302;
    reply.headers.emplace_back("Location", location);
    // The address can carry an authorization code, so the reply must not be cached.
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

// A missing parameter and an empty one look the same to the caller.
std::string paramValue(const httplib::Params& params, const std::string& name)
{
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

class AuthServer {
public:
    // An empty clock falls back to the system time; passing one lets a caller control expiry.
    AuthServer(Store& store, Clock clock)
        : store_(store), clock_(clock ? std::move(clock) : Clock(std::chrono::system_clock::now)),
          signingKey_(crypto::randomBytes(32))
    {
    }

    Reply authorize(const httplib::Request& request);
    Reply token(const httplib::Request& request);
    static Reply signOut(const httplib::Request& request);

private:
    struct Grant {
        std::string userId;
        std::string challenge;
        std::chrono::system_clock::time_point expires;
    };

    Reply exchangeCode(const httplib::Params& form);
    Reply refresh(const httplib::Params& form);
    Reply issueTokens(const std::string& userId);
    std::string idToken(const Store::User& user);

    Store& store_;
    Clock clock_;
    std::string signingKey_;
    std::mutex mutex_;
    // Keyed by the SHA-256 of the code. Refresh tokens live in the store, so that revoking a
    // user's sessions or deleting the user ends them too.
    std::map<std::string, Grant> codes_;
};

// SQLite applies the cascade only while foreign key enforcement is on.
constexpr const char* refreshTokensTable = R"sql(
CREATE TABLE IF NOT EXISTS oauth_refresh_tokens (
    token_sha256 TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE
))sql";

void ensureRefreshTokens(SQLite::Database& db)
{
    db.exec(refreshTokensTable);
}

// Only the hash is stored, so the table does not reveal a token that could be used.
void keepRefreshToken(Store& store, const std::string& token, const std::string& userId)
{
    store.withDatabase([&](SQLite::Database& db) {
        ensureRefreshTokens(db);
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO oauth_refresh_tokens (token_sha256, user_id) VALUES (?, ?)");
        insert.bind(1, crypto::sha256Hex(token));
        insert.bind(2, userId);
        insert.exec();
    });
}

// Refresh tokens rotate: a token is spent by its first use.
std::optional<std::string> spendRefreshToken(Store& store, const std::string& token)
{
    return store.withDatabase([&](SQLite::Database& db) -> std::optional<std::string> {
        ensureRefreshTokens(db);
        // Lookup and removal are one statement, so two requests with the same token cannot both
        // get the user. SQLite finishes the deletion in the first step, before it hands out the
        // row.
        SQLite::Statement query(db, "DELETE FROM oauth_refresh_tokens WHERE token_sha256 = ? RETURNING user_id");
        query.bind(1, crypto::sha256Hex(token));
        if (!query.executeStep())
            return std::nullopt;
        return query.getColumn(0).getString();
    });
}

Reply AuthServer::authorize(const httplib::Request& request)
{
    const httplib::Params& query = request.params;
    if (paramValue(query, "client_id") != clientID)
        return oauthError(400, "invalid_client", "Unknown client.");
    if (paramValue(query, "redirect_uri") != redirectURI)
        return oauthError(400, "invalid_request", "The redirect address is not registered.");
    if (paramValue(query, "response_type") != "code")
        return oauthError(400, "unsupported_response_type", "Only the authorization code flow is supported.");
    const std::string challenge = paramValue(query, "code_challenge");
    // An S256 challenge is a SHA-256 hash in unpadded base64url, hence exactly 43 characters.
    if (paramValue(query, "code_challenge_method") != "S256" || challenge.size() != 43 || !isBase64URL(challenge))
        return oauthError(400, "invalid_request", "A S256 code challenge is required.");
    const std::string userId = query.count("login_hint") ? paramValue(query, "login_hint") : defaultUser;
    if (!store_.user(userId))
        return oauthError(400, "invalid_request", "Unknown user.");

    const std::string code = randomToken();
    {
        // The lock covers only the map. The code itself leaves in the redirect, and only its hash
        // stays here.
        std::lock_guard lock(mutex_);
        codes_[crypto::sha256Hex(code)] = Grant{userId, challenge, clock_() + codeLifetime};
    }
    std::string location = std::string(redirectURI) + "?code=" + code;
    // The state is the client's own text and is encoded so that it cannot add parameters to the
    // address.
    if (query.count("state"))
        location += "&state=" + httplib::detail::encode_query_param(paramValue(query, "state"));
    return redirect(location);
}

Reply AuthServer::token(const httplib::Request& request)
{
    httplib::Params form;
    httplib::detail::parse_query_text(request.body, form);
    if (paramValue(form, "client_id") != clientID)
        return oauthError(401, "invalid_client", "Unknown client.");
    const std::string grantType = paramValue(form, "grant_type");
    if (grantType == "authorization_code")
        return exchangeCode(form);
    if (grantType == "refresh_token")
        return refresh(form);
    return oauthError(400, "unsupported_grant_type", "Unsupported grant type.");
}

// The grant is copied out and erased under the lock, and the checks follow without it. A wrong
// verifier therefore costs the client its code, and it has to start again at authorize.
Reply AuthServer::exchangeCode(const httplib::Params& form)
{
    std::optional<Grant> grant;
    {
        std::lock_guard lock(mutex_);
        // A code is spent by its first use, whatever the outcome.
        if (const auto found = codes_.find(crypto::sha256Hex(paramValue(form, "code"))); found != codes_.end()) {
            grant = found->second;
            codes_.erase(found);
        }
    }
    // A code issued at 10:00:00 is still accepted at 10:10:00 exactly and refused after that.
    if (!grant || grant->expires < clock_())
        return oauthError(400, "invalid_grant", "The authorization code is invalid or expired.");
    if (paramValue(form, "redirect_uri") != redirectURI)
        return oauthError(400, "invalid_grant", "The redirect address does not match.");
    const std::string verifier = paramValue(form, "code_verifier");
    // Repeats what the client did to make its challenge: hash the verifier, then encode the 32
    // bytes. A match shows that the caller is the one who began the flow.
    const std::string expected = base64URL(fromHex(crypto::sha256Hex(verifier)));
    if (verifier.size() < 43 || verifier.size() > 128 || !crypto::constantTimeEquals(expected, grant->challenge))
        return oauthError(400, "invalid_grant", "The code verifier does not match.");
    return issueTokens(grant->userId);
}

Reply AuthServer::refresh(const httplib::Params& form)
{
    // The token is spent before the account is looked up, so it is gone even when issueTokens then
    // refuses.
    const std::optional<std::string> userId = spendRefreshToken(store_, paramValue(form, "refresh_token"));
    if (!userId)
        return oauthError(400, "invalid_grant", "The refresh token is invalid.");
    return issueTokens(*userId);
}

Reply AuthServer::issueTokens(const std::string& userId)
{
    // Looked up again because the user may have been deleted since the code was issued.
    const auto user = store_.user(userId);
    if (!user)
        return oauthError(400, "invalid_grant", "The account no longer exists.");
    const std::string id = idToken(*user);
    const std::string refreshToken = randomToken();
    // The id token is what the store records for the user; the access_token in the reply is random
    // text that is not kept here.
    store_.addToken(id, userId);
    keepRefreshToken(store_, refreshToken, userId);
    return jsonReply(200,
        ordered_json{{"access_token", randomToken()}, {"token_type", "Bearer"}, {"expires_in", tokenLifetime.count()},
            {"refresh_token", refreshToken}, {"id_token", id}, {"scope", "openid profile email offline_access"}});
}

// An HS256 JWT under a key of this server's run; the program reads its claims only.
std::string AuthServer::idToken(const Store::User& user)
{
    const auto issuedAt = std::chrono::duration_cast<std::chrono::seconds>(clock_().time_since_epoch()).count();
    // The random jti makes two tokens differ even when the same user gets both within one second.
    // The expiry is 3600 seconds after the issue, so iat 1000 gives exp 4600.
    ordered_json claims{{"iss", "keldra-devserver"}, {"sub", user.id}, {"aud", clientID}, {"iat", issuedAt},
        {"exp", issuedAt + tokenLifetime.count()}, {"jti", randomToken()}, {"name", user.name}};
    if (user.firstName)
        claims["given_name"] = *user.firstName;
    if (user.lastName)
        claims["family_name"] = *user.lastName;
    if (user.email)
        claims["email"] = *user.email;
    if (user.picture)
        claims["picture"] = *user.picture;
    // The signature covers the encoded header and claims, so every claim must be set before this
    // point.
    const std::string signingInput
        = base64URL(R"({"alg":"HS256","typ":"JWT"})") + '.' + base64URL(claims.dump());
    return signingInput + '.' + base64URL(fromHex(crypto::hmacSha256Hex(signingKey_, signingInput)));
}

// Ends the (cookie-less) web session and continues at a path of this server; anything else would
// make it an open redirect.
Reply AuthServer::signOut(const httplib::Request& request)
{
    const std::string next = paramValue(request.params, "next");
    // "/login" passes. "//host" is refused because browsers read it as another host, and a
    // backslash because they treat it like a slash.
    if (next.empty() || next.front() != '/' || next.starts_with("//") || next.find('\\') != std::string::npos)
        return oauthError(400, "invalid_request", "The continuation must be a path of this server.");
    return redirect(next);
}

} // namespace

void revokeUserSessions(Store& store, const std::string& userId)
{
    store.withDatabase([&](SQLite::Database& db) {
        // The table may not exist before the first token is issued, and the second DELETE would
        // then fail.
        ensureRefreshTokens(db);
        for (const char* sql : {"DELETE FROM access_tokens WHERE user_id = ?",
                 "DELETE FROM oauth_refresh_tokens WHERE user_id = ?"}) {
            SQLite::Statement remove(db, sql);
            remove.bind(1, userId);
            remove.exec();
        }
    });
}

void addAuthRoutes(Router& router, Store& store, Clock clock)
{
    // The authorize and token handlers share this server, and so its codes and key, and their
    // copies of the pointer keep it alive. Sign-out needs no state and captures nothing.
    const auto server = std::make_shared<AuthServer>(store, std::move(clock));
    router.add("GET", "/auth/oauth2/authorize", false,
        [server](const RouteRequest& request) { return server->authorize(request.http); });
    router.add("POST", "/auth/oauth2/token", false,
        [server](const RouteRequest& request) { return server->token(request.http); });
    router.add("GET", "/mobile/sign-out", false,
        [](const RouteRequest& request) { return AuthServer::signOut(request.http); });
}

} // namespace keldra::devserver
