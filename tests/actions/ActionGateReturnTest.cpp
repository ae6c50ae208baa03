/*
 * Checks how a return address becomes an ActionGateReturn and what the program does when it is
 * opened with one. The first two tests call the parser and the resume check directly, without side
 * effects. The last two go through IntegrationService::handleCallback, which announces a valid
 * return on the shared ActionGateReturns and records the provider in the static completedProvider.
 * Both outlive a test, so connections are cut by hand and the provider is reset where its old
 * value would matter.
 */
#include "api/models/ActionGateReturn.h"
#include "core/ServerEnvironment.h"
#include "providers/ActionGateReturns.h"
#include "providers/IntegrationService.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// The query brings its own question mark, so an empty string gives an address with no query at
// all.
std::optional<ActionGateReturn> parsedReturn(const QString& query, const QString& path = QStringLiteral("/complete"))
{
    return ActionGateReturn::fromUrl(WrittenURL(QStringLiteral("ai.keldraapp.mac://oauth") + path + query));
}

} // namespace

TEST(ActionGateReturnTest, parsesOnlyCompleteReturns)
{
    // The two sides of the length limit. It applies to each piece, not to the whole token: two
    // pieces of 64 around a colon pass, one piece of 65 does not.
    const QString piece64(64, QLatin1Char('a'));
    const QString piece65(65, QLatin1Char('a'));
    // Of two statuses the first counts, so declined followed by success is declined. The resume is
    // checked after percent decoding: escaped Cyrillic letters and an Arabic-Indic digit pass,
    // while %20 becomes a space and is refused. A hyphen is allowed, an underscore is not.
    const struct {
        QString query;
        std::optional<ActionGateReturn> expected;
    } rows[] = {
        {QStringLiteral("?status=success&resume=task-12ab"), ActionGateReturn{ActionGateReturn::Status::success, QStringLiteral("task-12ab")}},
        {QStringLiteral("?resume=t1:a2&status=stale"), ActionGateReturn{ActionGateReturn::Status::stale, QStringLiteral("t1:a2")}},
        {QStringLiteral("?status=declined&status=success&resume=r"), ActionGateReturn{ActionGateReturn::Status::declined, QStringLiteral("r")}},
        {QStringLiteral("?status=failed&resume=") + piece64 + u':' + piece64, ActionGateReturn{ActionGateReturn::Status::failed, piece64 + u':' + piece64}},
        {QStringLiteral("?status=success&resume=%D0%B7%D0%B0%D0%B4%D0%B0%D1%87%D0%B0-%D9%A3"), ActionGateReturn{ActionGateReturn::Status::success, QStringLiteral("задача-٣")}},
        {QStringLiteral("?status=SUCCESS&resume=r"), std::nullopt},
        {QStringLiteral("?status=success"), std::nullopt},
        {QStringLiteral("?status=success&resume="), std::nullopt},
        {QStringLiteral("?status=success&resume"), std::nullopt},
        {QStringLiteral("?status=success&resume=a:b:c"), std::nullopt},
        {QStringLiteral("?status=success&resume=a_b"), std::nullopt},
        {QStringLiteral("?status=success&resume=:ab"), std::nullopt},
        {QStringLiteral("?status=success&resume=ab:"), std::nullopt},
        {QStringLiteral("?status=success&resume=") + piece65, std::nullopt},
        {QStringLiteral("?status=success&resume=a%20b"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parsedReturn(row.query), row.expected) << qPrintable(row.query);

    // The path must match in full: neither a trailing slash nor a provider's own completion path
    // counts as a gate return.
    EXPECT_FALSE(parsedReturn(QStringLiteral("?status=success&resume=r"), QStringLiteral("/complete/")));
    EXPECT_FALSE(parsedReturn(QStringLiteral("?status=success&resume=r"), QStringLiteral("/google/complete")));
    // The host is compared exactly, letter case and all.
    for (const QString& host : {QStringLiteral("calendar"), QStringLiteral("OAUTH"), QStringLiteral("OAuth")}) {
        // Written out because parsedReturn fixes the host. QUrl lowers the case of a host as it
        // parses, which would let OAUTH through, so the comparison needs the address as written.
        const QString address = QStringLiteral("ai.keldraapp.mac://") + host + QStringLiteral("/complete?status=success&resume=r");
        EXPECT_FALSE(ActionGateReturn::fromUrl(WrittenURL(address))) << qPrintable(host);
    }
}

TEST(ActionGateReturnTest, resumePiecesCountCharactersNotCodeUnits)
{
    // 64 letters with combining marks are 64 characters, however many code units they take.
    QString accented;
    // Each round adds a letter and a combining accent, two UTF-16 units, so the piece ends up 128
    // units long but still 64 characters.
    for (int i = 0; i < 64; ++i)
        accented += QStringLiteral("e\u0301");
    EXPECT_TRUE(ActionGateReturn::isValidResume(accented));
    // One more plain letter makes 65 characters, just over the limit.
    EXPECT_FALSE(ActionGateReturn::isValidResume(accented + u'e'));
    EXPECT_FALSE(ActionGateReturn::isValidResume(QString()));
    EXPECT_FALSE(ActionGateReturn::isValidResume(QStringLiteral("ab cd")));
}

TEST(ActionGateReturnTest, completionCallbackAnnouncesTheReturnOnce)
{
    std::vector<ActionGateReturn> announced;
    // There is no context object and the lambda refers to a local vector, so the connection must
    // be cut before the test ends. Without a context the lambda runs directly during the emit,
    // which is why nothing here waits.
    const auto connection = QObject::connect(&ActionGateReturns::shared(), &ActionGateReturns::actionGateReturned,
                                             [&](const ActionGateReturn& gateReturn) { announced.push_back(gateReturn); });
    const QString base = server_environment::oauthCallbackScheme() + QStringLiteral("://oauth");

    EXPECT_TRUE(IntegrationService::handleCallback(base + QStringLiteral("/complete?provider=google&status=success&resume=act-1")));
    // Still a provider completion, but no gate return: nothing is announced.
    EXPECT_TRUE(IntegrationService::handleCallback(base + QStringLiteral("/google/complete?status=success&resume=act-2")));
    // The result says whether the address was accepted as a completion, not whether a gate return
    // was found in it: this one has neither status nor resume and still gives true.
    EXPECT_TRUE(IntegrationService::handleCallback(base + QStringLiteral("/complete?provider=google")));
    EXPECT_FALSE(IntegrationService::handleCallback(QStringLiteral("https://oauth/complete?status=success&resume=act-3")));
    // Scheme and host are compared as written.
    EXPECT_FALSE(IntegrationService::handleCallback(QStringLiteral("ai.keldraapp.mac://OAuth/complete?provider=linear&status=success&resume=act-4")));
    EXPECT_FALSE(IntegrationService::handleCallback(QStringLiteral("AI.KELDRAAPP.MAC://oauth/complete?provider=linear&status=success&resume=act-5")));
    QObject::disconnect(connection);

    // Six callbacks were made and only the first was both accepted and a complete gate return.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced.front(), (ActionGateReturn{ActionGateReturn::Status::success, QStringLiteral("act-1")}));
    // Still google: the refused addresses naming linear did not touch the recorded provider.
    EXPECT_EQ(IntegrationService::completedProvider, IntegrationService::IntegrationProvider::google);
}

TEST(ActionGateReturnTest, theReturnIsAnnouncedBeforeTheProviderIsRecorded)
{
    // The value is static and may be left from an earlier test; a leftover google would be seen by
    // the handler in place of nothing.
    IntegrationService::completedProvider.reset();
    std::vector<std::optional<IntegrationService::IntegrationProvider>> seen;
    // The handler notes what is recorded at the moment of the announcement, which is how the order
    // becomes visible.
    const auto connection = QObject::connect(&ActionGateReturns::shared(), &ActionGateReturns::actionGateReturned,
                                             [&](const ActionGateReturn&) { seen.push_back(IntegrationService::completedProvider); });
    EXPECT_TRUE(IntegrationService::handleCallback(server_environment::oauthCallbackScheme()
                                                        + QStringLiteral("://oauth/complete?provider=linear&status=declined&resume=act-9")));
    QObject::disconnect(connection);
    // A single empty entry shows both that the return was announced once and that linear was not
    // yet recorded.
    EXPECT_EQ(seen, (std::vector<std::optional<IntegrationService::IntegrationProvider>>{std::nullopt}));
    // The provider is recorded even though the status was declined.
    EXPECT_EQ(IntegrationService::completedProvider, IntegrationService::IntegrationProvider::linear);
    // Leaves no provider behind for tests that run later in the same process.
    IntegrationService::completedProvider.reset();
}
