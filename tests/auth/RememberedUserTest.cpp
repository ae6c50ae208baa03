/*
 * Checks how the claims of an ID token become names and picture addresses, and how AuthState
 * remembers the user in its defaults and account index. The claim tests build their tokens with
 * idToken and need no stored state. The fixture's tests run on an in-memory keychain behind the
 * account index, whose write count shows whether an update reached storage. Its setup saves one
 * active account, loads it into the state and only then sets that count to zero.
 */
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "auth/IDTokenClaims.h"
#include "auth/KeychainTokenStore.h"
#include "auth/SessionCleanup.h"
#include "core/Defaults.h"
#include "platform/Keychain.h"
#include "support/RunTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

using namespace keldra;
using namespace keldra::test;

namespace {

QString idToken(const QByteArray& claims, bool withSignature = true)
{
    // Tokens carry base64url without padding, so the reader has to cope with the missing "=". The
    // payload {"sub":"a"} has 11 bytes and becomes 15 characters, one short of a multiple of four;
    // 13 bytes become 18, two short.
    const QByteArray payload = claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(payload)
        + (withSignature ? QStringLiteral(".sig") : QString());
}

TEST(IDTokenClaimsTest, ReadsTextClaimsOfThePayload)
{
    // Payload lengths that need one and two "=" of padding, and a token without signature.
    for (const QByteArray& claims : {QByteArray(R"({"sub":"a"})"), QByteArray(R"({"sub":"ab"})"),
                                     QByteArray(R"({"sub":"abc"})")}) {
        EXPECT_TRUE(idTokenClaim(idToken(claims), "sub")) << claims.toStdString();
        EXPECT_TRUE(idTokenClaim(idToken(claims, false), "sub")) << claims.toStdString();
    }
    EXPECT_EQ(idTokenClaim(idToken(R"({"sub":42})"), "sub"), std::nullopt) << "a number is no text";
    // A payload counts only when it decodes to a JSON object. These fail for having a single part,
    // characters outside the alphabet, an array, text that is no JSON, and nothing at all.
    for (const QString& broken : {QStringLiteral("only-one-part"), QStringLiteral("a.%%%.c"),
                                  idToken("[1,2]"), idToken("not json"), QString()})
        EXPECT_EQ(idTokenPayload(broken), std::nullopt) << broken.toStdString();
}

// Claims with the two names expected from them; nullopt means that no name can be made.
struct NameCase {
    QByteArray claims;
    std::optional<QString> firstName;
    std::optional<QString> displayName;
};

TEST(IDTokenClaimsTest, NamesFromTheClaims)
{
    // The first name ends at the first white space, while the display name keeps inner spaces and
    // loses only outer ones, not a leading line break. A blank firstName ends the search for a
    // first name, yet the display name still falls through to given_name. An email gives the part
    // before its "@".
    const NameCase cases[] = {
        {R"({"name":"  Ada   Lovelace "})", QStringLiteral("Ada"), QStringLiteral("Ada   Lovelace")},
        {R"({"firstName":"  ","given_name":"Grace"})", std::nullopt, QStringLiteral("Grace")},
        {R"({"given_name":"Grace","family_name":"  "})", QStringLiteral("Grace"), QStringLiteral("Grace")},
        {R"({"given_name":"Grace","family_name":"Hopper"})", QStringLiteral("Grace"),
         QStringLiteral("Grace Hopper")},
        {R"({"email":"alan@example.org"})", QStringLiteral("alan"), QStringLiteral("alan")},
        {R"({"preferred_username":"kat j"})", QStringLiteral("kat"), QStringLiteral("kat")},
        {R"({"name":"\nLine"})", QStringLiteral("Line"), QStringLiteral("\nLine")},
        {R"({})", std::nullopt, std::nullopt},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.claims.toStdString());
        EXPECT_EQ(AuthState::firstNameFromIDToken(idToken(c.claims)), c.firstName);
        EXPECT_EQ(AuthState::displayNameFromIDToken(idToken(c.claims)), c.displayName);
    }
    EXPECT_EQ(AuthState::firstName(QStringLiteral(" \n ")), std::nullopt);
    EXPECT_EQ(AuthState::firstName(std::nullopt), std::nullopt);
}

TEST(IDTokenClaimsTest, PicturesMustBeWebAddresses)
{
    // The scheme is compared without regard to case, and an accepted address comes back as
    // written. The script case needs the x delimiter, since its text contains the )" that would
    // end a plain raw string.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {R"({"picture":"HTTPS://cdn.example.org/a.png"})", QStringLiteral("HTTPS://cdn.example.org/a.png")},
        {R"({"picture":"http://cdn.example.org/a.png"})", QStringLiteral("http://cdn.example.org/a.png")},
        {R"({"picture":"file:///etc/passwd"})", std::nullopt},
        {R"x({"picture":"javascript:alert(1)"})x", std::nullopt},
        {R"({"picture":"not a url"})", std::nullopt},
    };
    for (const auto& [claims, expected] : cases)
        EXPECT_EQ(AuthState::pictureURLFromIDToken(idToken(claims)), expected) << claims.toStdString();
}

// A keychain in memory that counts its writes.
class CountingKeychain final : public Keychain {
public:
    // Arguments are taken by value because a coroutine's frame keeps its own copies, while
    // references could outlive what they refer to.
    QCoro::Task<std::optional<QString>> value(QString service, QString key) override
    {
        const auto found = items.find({service, key});
        co_return found == items.end() ? std::nullopt : std::optional(found->second);
    }
    QCoro::Task<void> setValue(QString service, QString key, QString value) override
    {
        // Counts every call, even one that stores the same value again; removals are not counted.
        ++writes;
        items[{service, key}] = value;
        co_return;
    }
    QCoro::Task<void> remove(QString service, QString key) override
    {
        items.erase({service, key});
        co_return;
    }
    QCoro::Task<QStringList> services(QString prefix) override
    {
        QStringList found;
        for (const auto& [item, value] : items) {
            // An item is stored per service and key, so a service with several keys would
            // otherwise be listed more than once.
            if (item.first.startsWith(prefix) && !found.contains(item.first))
                found.append(item.first);
        }
        co_return found;
    }

    std::map<std::pair<QString, QString>, QString> items;
    int writes = 0;
};

class RememberedUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AccountList list;
        Account account(QStringLiteral("https://keldra.example.org"), QStringLiteral("u1"), QStringLiteral("s"));
        account.name = QStringLiteral("Ada Lovelace");
        account.email = QStringLiteral("ada@example.org");
        // The active key is taken from the entry upsert returns, so it names an account that is in
        // the list.
        list.activeKey = list.upsert(account).key;
        runTask(index->save(list));
        runTask(state.loadAccountIndex());
        // The save above went through this keychain, so the count restarts here and the tests see
        // only their own writes.
        keychain->writes = 0;
    }

    // The order of these members matters: the folder exists before the defaults file in it, and
    // the keychain before the index on top of it. The state comes last and is destroyed first, as
    // it holds a pointer to the defaults.
    QTemporaryDir folder;
    Defaults defaults{folder.path() + QStringLiteral("/defaults.json")};
    std::shared_ptr<CountingKeychain> keychain = std::make_shared<CountingKeychain>();
    std::shared_ptr<AccountIndexStore> index = std::make_shared<AccountIndexStore>(keychain);
    AuthState state{KeychainTokenStore::inMemoryStore(), index,
                    AuthState::Services{.cleanup = std::make_shared<ProgramSessionCleanup>(), .defaults = &defaults}};
};

TEST_F(RememberedUserTest, TheProfileUpdatesTheActiveAccountOnlyWhenItChanges)
{
    // First and last name join to the stored "Ada Lovelace" and the email matches too, so the
    // index has nothing to save. The current user and the remembered first name are set all the
    // same.
    runTask(state.updateAccount({.id = QStringLiteral("u1"), .firstName = QStringLiteral("Ada"),
                                 .lastName = QStringLiteral("Lovelace"), .email = QStringLiteral("ada@example.org")}));
    EXPECT_EQ(keychain->writes, 0) << "an unchanged entry is not written";
    EXPECT_EQ(state.currentUser()->firstName, QStringLiteral("Ada"));
    EXPECT_EQ(defaults.string(QLatin1String(AuthState::firstNameKey)), QStringLiteral("Ada"));

    // Only the picture is new here, which makes exactly one write.
    runTask(state.updateAccount({.id = QStringLiteral("u1"), .firstName = QStringLiteral("  "),
                                 .lastName = QString(), .picture = QStringLiteral("https://cdn/a.png")}));
    EXPECT_EQ(keychain->writes, 1);
    const Account active = *state.accountList().activeAccount();
    EXPECT_EQ(active.name, QStringLiteral("Ada Lovelace")) << "blank names keep the stored one";
    EXPECT_EQ(active.picture, QStringLiteral("https://cdn/a.png"));
    // The stored list must match the one in memory, so the write held the whole change.
    EXPECT_EQ(runTask(index->load()), state.accountList());
}

TEST_F(RememberedUserTest, TheButtonOffersTheRememberedFirstName)
{
    // The active account is named Ada, yet the title stays neutral: it depends on the remembered
    // first name alone.
    EXPECT_EQ(state.signInButtonTitle(), QStringLiteral("Continue with Current Account"));
    state.rememberFirstName(QStringLiteral("  Grace  Hopper"));
    EXPECT_EQ(state.signInButtonTitle(), QStringLiteral("Sign back in as Grace"));
    state.rememberFirstName(QStringLiteral("   "));
    EXPECT_EQ(state.rememberedFirstName(), QStringLiteral("Grace")) << "a blank name changes nothing";
    // Empty values are not stored, so both keys read as missing rather than as empty text.
    state.rememberEmail(QString());
    state.rememberSubject(QString());
    EXPECT_EQ(defaults.string(QLatin1String(AuthState::emailKey)), std::nullopt);
    EXPECT_EQ(defaults.string(QLatin1String(AuthState::subjectKey)), std::nullopt);

    // The display user falls back to the active account's entry.
    const auto user = state.displayUser();
    ASSERT_TRUE(user);
    // The entry's single name "Ada Lovelace" is split in two, and the remembered "Grace" does not
    // replace it.
    EXPECT_EQ(user->firstName, QStringLiteral("Ada"));
    EXPECT_EQ(user->lastName, QStringLiteral("Lovelace"));
}

} // namespace
