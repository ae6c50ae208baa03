/*
 * Checks the account value type against small tables of input and expected output: the texts shown
 * to users, the JSON form, the server text helpers and the identities that the constructors
 * derive. Most tests take one fully filled sample, change the fields under test and compare the
 * result. The JSON tests convert in both directions and compare whole accounts, and the decoding
 * test also checks which kind of error comes out. The tests share no state, so their order does
 * not matter.
 */
#include "auth/Account.h"

#include "core/JsonCoder.h"
#include "core/ServerEnvironment.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Gives a value to all nine encoded fields, the three optional ones included, so the round trip
// has something to lose in each. Callers get their own copy and may change it freely.
Account sampleAccount()
{
    Account account;
    account.key = QStringLiteral("acct-1");
    account.server = server_environment::rawValue(ServerEnvironment::production);
    account.userId = QStringLiteral("user-42");
    account.name = QStringLiteral("Jane Doe");
    account.email = QStringLiteral("jane@example.com");
    account.picture = QStringLiteral("https://cdn.example.com/jane.png");
    account.keychainService = QStringLiteral("keldra.account.acct-1");
    account.databaseFolder = QStringLiteral("/home/jane/.local/share/keldra/acct-1");
    account.needsSignIn = true;
    return account;
}

// Collects the keys in iteration order. The lists compared with the result are not alphabetical,
// so they match only while the JSON type keeps insertion order.
std::vector<std::string> keysOf(const json::Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(AccountTest, ServerLabel)
{
    using server_environment::rawValue;
    // No label means exactly production's raw value; an empty server gives an empty label instead.
    // A known environment has a fixed label, which may keep a port, as in "localhost:3000". Other
    // addresses are cut down to the host, without user, port or path. The capitals in
    // "Keldra.Example.org" must survive although QUrl lowercases hosts, so the label cannot simply
    // be QUrl::host(). Text without a host, such as the mailto address, comes back whole.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {rawValue(ServerEnvironment::production), std::nullopt},
        {rawValue(ServerEnvironment::alpha), QStringLiteral("alpha")},
        {rawValue(ServerEnvironment::webDev), QStringLiteral("web-dev")},
        {rawValue(ServerEnvironment::localhost), QStringLiteral("localhost:3000")},
        {QStringLiteral("https://keldra.example.org:8443/base"), QStringLiteral("keldra.example.org")},
        {QStringLiteral("https://Keldra.Example.org/base"), QStringLiteral("Keldra.Example.org")},
        {QStringLiteral("https://user@Keldra.Example.org:8443"), QStringLiteral("Keldra.Example.org")},
        // Production's address with a trailing "/" is not production's raw value.
        {rawValue(ServerEnvironment::production) + u'/', QUrl(rawValue(ServerEnvironment::production)).host()},
        {QStringLiteral("not a url"), QStringLiteral("not a url")},
        {QStringLiteral("mailto:someone@example.com"), QStringLiteral("mailto:someone@example.com")},
        {QString(), QString()},
    };
    for (const auto& [server, expected] : cases) {
        SCOPED_TRACE(server.toStdString());
        Account account = sampleAccount();
        account.server = server;
        EXPECT_EQ(account.serverLabel(), expected);
    }
}

// The first two fields are the input, the last two the expected results.
struct NameCase {
    std::optional<QString> name;
    std::optional<QString> email;
    QString displayName;
    QString initials;
};

TEST(AccountTest, DisplayNameAndInitials)
{
    const NameCase cases[] = {
        {QStringLiteral("  Jane Doe\n"), QStringLiteral("j@example.com"), QStringLiteral("Jane Doe"),
         QStringLiteral("JD")},
        {QStringLiteral("   "), QStringLiteral("jane.doe"), QStringLiteral("jane.doe"), QStringLiteral("JD")},
        {QStringLiteral("\t\n"), QStringLiteral("bob@example.com"), QStringLiteral("bob@example.com"),
         QStringLiteral("BE")},
        {std::nullopt, std::nullopt, QStringLiteral("Account"), QStringLiteral("A")},
        {std::nullopt, QString(), QStringLiteral("Account"), QStringLiteral("A")},
        {QStringLiteral("mary ann lee"), std::nullopt, QStringLiteral("mary ann lee"), QStringLiteral("MA")},
        {QStringLiteral("cher"), std::nullopt, QStringLiteral("cher"), QStringLiteral("C")},
        // The e-mail is shown as stored, untrimmed; only separators are left, so no initials.
        {std::nullopt, QStringLiteral(" @. "), QStringLiteral(" @. "), QStringLiteral("?")},
        // Whole user-perceived characters: a combining accent and an emoji sequence stay intact.
        {QString::fromUtf8("e\u0301lodie durand"), std::nullopt, QString::fromUtf8("e\u0301lodie durand"),
         QString::fromUtf8("E\u0301D")},
        {QString::fromUtf8("\U0001F469\u200D\U0001F4BB coder"), std::nullopt,
         QString::fromUtf8("\U0001F469\u200D\U0001F4BB coder"), QString::fromUtf8("\U0001F469\u200D\U0001F4BBC")},
    };
    for (const NameCase& c : cases) {
        // The placeholder keeps an absent value apart from an empty one in the failure message.
        SCOPED_TRACE(c.name.value_or(QStringLiteral("<none>")).toStdString() + " / "
                     + c.email.value_or(QStringLiteral("<none>")).toStdString());
        Account account = sampleAccount();
        account.name = c.name;
        account.email = c.email;
        EXPECT_EQ(account.displayName(), c.displayName);
        EXPECT_EQ(account.initials(), c.initials);
    }
}

TEST(AccountTest, EncodesKeysInOrderAndRoundTrips)
{
    const Account account = sampleAccount();
    json::Json encoded = account;
    EXPECT_EQ(keysOf(encoded), (std::vector<std::string>{"key", "server", "userId", "name", "email", "picture",
                                                         "keychainService", "databaseFolder", "needsSignIn"}));
    EXPECT_EQ(encoded["needsSignIn"], true);
    // Goes through serialized text rather than the JSON value alone, so writing and parsing are
    // covered too.
    EXPECT_EQ(json::parse(json::serialize(encoded)).get<Account>(), account);
}

TEST(AccountTest, AbsentOptionalsAreLeftOut)
{
    Account account = sampleAccount();
    account.name.reset();
    account.email.reset();
    account.picture.reset();
    const json::Json encoded = account;
    // An absent optional drops its key instead of writing null; the other keys keep their order.
    EXPECT_EQ(keysOf(encoded), (std::vector<std::string>{"key", "server", "userId", "keychainService",
                                                         "databaseFolder", "needsSignIn"}));
    EXPECT_EQ(encoded.get<Account>(), account);
}

TEST(AccountTest, DecodingIsStrictAboutRequiredKeys)
{
    // Null in an optional field decodes like a missing key, and an unknown key is ignored. The
    // untouched e-mail shows that the rest is still read.
    json::Json withNulls = sampleAccount();
    withNulls["name"] = nullptr;
    withNulls["picture"] = nullptr;
    withNulls["unknown"] = 7;
    const Account decoded = withNulls.get<Account>();
    EXPECT_EQ(decoded.name, std::nullopt);
    EXPECT_EQ(decoded.picture, std::nullopt);
    EXPECT_EQ(decoded.email, sampleAccount().email);

    // These six are the keys that remain when the optionals are absent. For them null counts as
    // missing: both variants must report keyNotFound, not typeMismatch.
    for (const char* key : {"key", "server", "userId", "keychainService", "databaseFolder", "needsSignIn"}) {
        SCOPED_TRACE(key);
        json::Json missing = sampleAccount();
        missing.erase(key);
        json::Json null = sampleAccount();
        null[key] = nullptr;
        for (const json::Json& broken : {missing, null}) {
            try {
                (void)broken.get<Account>();
                ADD_FAILURE() << "decoded without the key";
            } catch (const DecodingError& e) {
                EXPECT_EQ(e.kind(), DecodingError::Kind::keyNotFound);
            }
        }
    }

    // Optional fields are covered as well: an e-mail may be absent or null, but false is a type
    // mismatch. The coding path of such an error is the bare key, since the fields sit at the top
    // level.
    const std::pair<const char*, json::Json> mistyped[] = {
        {"needsSignIn", "yes"}, {"userId", 42}, {"email", false}, {"name", json::Json::array()}};
    for (const auto& [key, value] : mistyped) {
        SCOPED_TRACE(key);
        json::Json broken = sampleAccount();
        broken[key] = value;
        try {
            (void)broken.get<Account>();
            ADD_FAILURE() << "decoded a mistyped value";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(e.codingPath(), QString::fromUtf8(key));
        }
    }

    // A document that is not an object fails with the same error type.
    EXPECT_THROW((void)json::Json::array().get<Account>(), DecodingError);
}

TEST(AccountTest, ServerTextsAndFolderNames)
{
    const std::pair<QString, QString> normalized[] = {
        {QStringLiteral("  https://keldra.example.org///\n"), QStringLiteral("https://keldra.example.org")},
        {QStringLiteral("https://keldra.example.org/base/ "), QStringLiteral("https://keldra.example.org/base")},
        {QStringLiteral("/"), QString()},
    };
    for (const auto& [server, expected] : normalized)
        EXPECT_EQ(normalizedServer(server), expected) << server.toStdString();

    // A folder name is the host as written, plus "_" and the port if one is given, so two servers
    // on one machine get separate folders. Path and query are dropped, and an IPv6 host loses its
    // brackets but keeps its colons. Text without a host is kept, with "/" and ":" turned into
    // "_".
    const std::pair<QString, QString> folders[] = {
        {QStringLiteral("https://keldra.example.org/base?x=1"), QStringLiteral("keldra.example.org")},
        {QStringLiteral("http://127.0.0.1:3000"), QStringLiteral("127.0.0.1_3000")},
        {QStringLiteral("https://Keldra.Example.org"), QStringLiteral("Keldra.Example.org")},
        {QStringLiteral("HTTP://Dev.Example.org:8080/x"), QStringLiteral("Dev.Example.org_8080")},
        {QStringLiteral("http://[::1]:3000"), QStringLiteral("::1_3000")},
        {QStringLiteral("not a url/with:colons"), QStringLiteral("not a url_with_colons")},
    };
    for (const auto& [server, expected] : folders)
        EXPECT_EQ(serverFolderName(server), expected) << server.toStdString();
}

TEST(AccountTest, SignInAndLegacyAccountsFormTheirIdentities)
{
    const Account account(QStringLiteral("http://127.0.0.1:3000/ "), QStringLiteral("user-7"),
                          QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(account.key, QStringLiteral("http://127.0.0.1:3000|user-7"));
    EXPECT_EQ(account.server, QStringLiteral("http://127.0.0.1:3000"));
    EXPECT_EQ(account.keychainService, QStringLiteral("ai.keldraapp.ios.account.0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(account.databaseFolder, QStringLiteral("127.0.0.1_3000/user-7"));
    EXPECT_FALSE(account.needsSignIn);
    EXPECT_FALSE(account.name || account.email || account.picture);

    // A legacy account uses the bare service name with no id behind it; its key is formed in the
    // same way as above.
    const Account legacy = Account::legacy(QStringLiteral("https://keldra.example.org/"), QStringLiteral("u"));
    EXPECT_EQ(legacy.keychainService, QStringLiteral("ai.keldraapp.ios"));
    EXPECT_EQ(legacy.key, QStringLiteral("https://keldra.example.org|u"));

    // The subject comes from the server: it never names a folder outside its own level.
    for (const QString& subject : {QStringLiteral(".."), QStringLiteral("a/../../b"), QStringLiteral("")}) {
        const Account hostile(QStringLiteral("https://keldra.example.org"), subject, QStringLiteral("x"));
        const QStringList levels = hostile.databaseFolder.split(u'/');
        // Must stop the test on failure, because levels[1] is read next. Unchanged, "a/../../b"
        // would give five levels here instead of two.
        ASSERT_EQ(levels.size(), 2) << hostile.databaseFolder.toStdString();
        EXPECT_NE(levels[1], QStringLiteral(".."));
        EXPECT_FALSE(levels[1].isEmpty());
    }
}

} // namespace
} // namespace keldra
