#include "auth/Account.h"

#include "api/ServerEnvironment.h"
#include "core/JsonCoder.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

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
    const std::pair<QString, std::optional<QString>> cases[] = {
        {rawValue(ServerEnvironment::production), std::nullopt},
        {rawValue(ServerEnvironment::alpha), QStringLiteral("alpha")},
        {rawValue(ServerEnvironment::webDev), QStringLiteral("web-dev")},
        {rawValue(ServerEnvironment::localhost), QStringLiteral("localhost:3000")},
        {QStringLiteral("https://keldra.example.org:8443/base"), QStringLiteral("keldra.example.org")},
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
    EXPECT_EQ(json::parse(json::serialize(encoded)).get<Account>(), account);
}

TEST(AccountTest, AbsentOptionalsAreLeftOut)
{
    Account account = sampleAccount();
    account.name.reset();
    account.email.reset();
    account.picture.reset();
    const json::Json encoded = account;
    EXPECT_EQ(keysOf(encoded), (std::vector<std::string>{"key", "server", "userId", "keychainService",
                                                         "databaseFolder", "needsSignIn"}));
    EXPECT_EQ(encoded.get<Account>(), account);
}

TEST(AccountTest, DecodingIsStrictAboutRequiredKeys)
{
    json::Json withNulls = sampleAccount();
    withNulls["name"] = nullptr;
    withNulls["picture"] = nullptr;
    withNulls["unknown"] = 7;
    const Account decoded = withNulls.get<Account>();
    EXPECT_EQ(decoded.name, std::nullopt);
    EXPECT_EQ(decoded.picture, std::nullopt);
    EXPECT_EQ(decoded.email, sampleAccount().email);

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

    EXPECT_THROW((void)json::Json::array().get<Account>(), DecodingError);
}

} // namespace
} // namespace keldra
