/*
 * Checks which server address the app uses and how the possible sources outrank one another. The
 * order is the environment variable, then the bundle's override, then the account's environment,
 * then the user's stored choice if the alpha flag is on, and finally production. These sources are
 * process-wide state, so the fixture resets them around each test and puts changed bundle values
 * back. Smaller tests cover the names of the environments, the version fallbacks and the sign-in
 * callback address.
 */
#include "core/ServerEnvironment.h"

#include "core/BundleInfo.h"
#include "core/Defaults.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace server_environment;

const QString alphaKey = QStringLiteral("keldra_update_alpha");
const QString environmentKey = QStringLiteral("keldra_server_environment");
const QString overrideKey = QStringLiteral("KELDRA_API_BASE_URL");
const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
const QString buildKey = QStringLiteral("CFBundleVersion");

// Starts every test from a clean slate: no user choice, no override, no account environment;
// restores the bundle's values afterwards.
class ServerEnvironmentTest : public testing::Test {
protected:
    void SetUp() override
    {
        clearDefaults();
        qunsetenv("KELDRA_API_BASE_URL");
        // An override in the bundle would outrank the account and the stored choice, so it has to
        // go before a test can see either of them.
        BundleInfo::shared().set(overrideKey, std::nullopt);
        setAccountEnvironment(std::nullopt);
    }

    void TearDown() override
    {
        clearDefaults();
        qunsetenv("KELDRA_API_BASE_URL");
        // A key that was absent was saved as nullopt, and setting nullopt makes it absent again.
        for (const auto& [key, value] : savedBundle_)
            BundleInfo::shared().set(key, value);
        setAccountEnvironment(std::nullopt);
    }

    static void clearDefaults()
    {
        Defaults::shared().remove(alphaKey);
        Defaults::shared().remove(environmentKey);
    }

    // Writes the stored value directly rather than through save(), which stores nothing while the
    // flag is off. That lets a test set up a stored choice with the flag off. With nullopt,
    // whatever is stored stays as it is.
    static void chooseAlpha(bool on, std::optional<QString> stored)
    {
        Defaults::shared().setBool(alphaKey, on);
        if (stored)
            Defaults::shared().setString(environmentKey, *stored);
    }

    // Filled while the fixture object is constructed, which GoogleTest does anew for each test and
    // before SetUp(). The override is therefore read before SetUp() removes it. A test that
    // changes another bundle key must add it here, or the change leaks into later tests.
    const std::vector<std::pair<QString, std::optional<QString>>> savedBundle_{
        {overrideKey, BundleInfo::shared().string(overrideKey)},
        {shortVersionKey, BundleInfo::shared().string(shortVersionKey)},
        {buildKey, BundleInfo::shared().string(buildKey)},
    };
};

TEST_F(ServerEnvironmentTest, RawValuesAndLabels)
{
    // The order of the list is part of what is checked, not just its contents.
    const std::vector<ServerEnvironment> expectedOrder{ServerEnvironment::localhost, ServerEnvironment::webDev,
                                                       ServerEnvironment::alpha, ServerEnvironment::production};
    EXPECT_EQ(allCases(), expectedOrder);
    EXPECT_EQ(rawValue(ServerEnvironment::localhost), QStringLiteral("http://localhost:3000"));

    const std::pair<ServerEnvironment, const char*> labels[] = {{ServerEnvironment::localhost, "localhost:3000"},
                                                                {ServerEnvironment::webDev, "web-dev"},
                                                                {ServerEnvironment::alpha, "alpha"},
                                                                {ServerEnvironment::production, "production"}};
    for (const auto& [environment, text] : labels) {
        SCOPED_TRACE(text);
        EXPECT_EQ(label(environment), QString::fromUtf8(text));
        const QString raw = rawValue(environment);
        EXPECT_FALSE(raw.endsWith(u'/'));
        // A raw value must lead back to its environment by exact match: a trailing slash or a
        // change of case is enough to make the lookup fail.
        EXPECT_EQ(fromRawValue(raw), environment);
        EXPECT_EQ(baseURL(environment), QUrl(raw));
        EXPECT_TRUE(baseURL(environment).isValid());
        EXPECT_EQ(fromRawValue(raw + u'/'), std::nullopt);
        EXPECT_EQ(fromRawValue(raw.toUpper()), std::nullopt);
    }
    EXPECT_EQ(fromRawValue(QString()), std::nullopt);
}

TEST_F(ServerEnvironmentTest, WithoutAlphaTheStoredChoiceIsIgnoredAndSaveStoresNothing)
{
    // The stored value is a valid one, so production can only come from the flag being off.
    chooseAlpha(false, rawValue(ServerEnvironment::webDev));
    EXPECT_EQ(current(), ServerEnvironment::production);

    // The key must be empty before save() runs. Otherwise the web-dev value from above would still
    // be there, and the check could not tell that save() wrote nothing.
    Defaults::shared().remove(environmentKey);
    save(ServerEnvironment::alpha);
    EXPECT_EQ(Defaults::shared().string(environmentKey), std::nullopt);
    EXPECT_EQ(current(), ServerEnvironment::production);
}

TEST_F(ServerEnvironmentTest, WithAlphaTheStoredChoiceApplies)
{
    Defaults::shared().setBool(alphaKey, true);
    // The flag alone changes nothing: with no stored choice the result is still production.
    EXPECT_EQ(current(), ServerEnvironment::production);

    save(ServerEnvironment::webDev);
    EXPECT_EQ(Defaults::shared().string(environmentKey), rawValue(ServerEnvironment::webDev));
    EXPECT_EQ(current(), ServerEnvironment::webDev);
    EXPECT_EQ(currentBaseURL(), baseURL(ServerEnvironment::webDev));
    EXPECT_EQ(configuredBaseURL(), baseURL(ServerEnvironment::webDev));

    // What is stored has to be a raw value. The label "web-dev" is not one, so it falls back to
    // production just like a foreign address or an empty text.
    for (const char* unknown : {"https://elsewhere.example", "web-dev", ""}) {
        SCOPED_TRACE(unknown);
        Defaults::shared().setString(environmentKey, QString::fromUtf8(unknown));
        EXPECT_EQ(current(), ServerEnvironment::production);
    }
}

TEST_F(ServerEnvironmentTest, OverrideComesFromTheEnvironmentThenTheBundle)
{
    // Alpha is chosen so that the fallback below differs from production, the result when nothing
    // is chosen.
    chooseAlpha(true, rawValue(ServerEnvironment::alpha));
    const QUrl fromVariable(QStringLiteral("http://127.0.0.1:4567"));
    const QUrl fromBundle(QStringLiteral("https://bundle.example"));

    // A missing variable stands for one that is not set, which is tried separately from one set to
    // an empty text. A missing expected value means that there is no override at all.
    struct Case {
        std::optional<QByteArray> variable;
        std::optional<QString> bundle;
        std::optional<QUrl> expected;
    };
    const Case cases[] = {
        {fromVariable.toEncoded(), fromBundle.toString(), fromVariable},
        {QByteArray(""), fromBundle.toString(), fromBundle},
        {QByteArray("http://[::1"), fromBundle.toString(), fromBundle},
        {std::nullopt, fromBundle.toString(), fromBundle},
        {QByteArray(""), QString(), std::nullopt},
        {QByteArray(""), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variable.value_or("<unset>").constData() << " | "
                                        << c.bundle.value_or(QStringLiteral("<absent>")).toStdString());
        if (c.variable)
            qputenv("KELDRA_API_BASE_URL", *c.variable);
        else
            qunsetenv("KELDRA_API_BASE_URL");
        BundleInfo::shared().set(overrideKey, c.bundle);

        EXPECT_EQ(environmentOverrideURL(), c.expected);
        // Without an override, both base addresses fall through to the stored choice, as no
        // account environment is set here.
        const QUrl expectedBase = c.expected.value_or(baseURL(ServerEnvironment::alpha));
        EXPECT_EQ(currentBaseURL(), expectedBase);
        EXPECT_EQ(configuredBaseURL(), expectedBase);
    }
}

// Going from port 1111 to 2222 and then to no variable must show at once, so the result must not
// be cached between calls.
TEST_F(ServerEnvironmentTest, OverrideIsReadOnEveryCall)
{
    qputenv("KELDRA_API_BASE_URL", "http://127.0.0.1:1111");
    EXPECT_EQ(currentBaseURL(), QUrl(QStringLiteral("http://127.0.0.1:1111")));
    qputenv("KELDRA_API_BASE_URL", "http://127.0.0.1:2222");
    EXPECT_EQ(currentBaseURL(), QUrl(QStringLiteral("http://127.0.0.1:2222")));
    qunsetenv("KELDRA_API_BASE_URL");
    EXPECT_EQ(currentBaseURL(), baseURL(ServerEnvironment::production));
}

// Three different environments are used for account, choice and default, so each result shows
// which source won.
TEST_F(ServerEnvironmentTest, OverrideBeatsAccountEnvironmentWhichBeatsUserChoice)
{
    chooseAlpha(true, rawValue(ServerEnvironment::webDev));
    setAccountEnvironment(ServerEnvironment::localhost);
    EXPECT_EQ(accountEnvironment(), ServerEnvironment::localhost);

    EXPECT_EQ(currentBaseURL(), baseURL(ServerEnvironment::localhost));
    // Sign-in's server for a new account and the log label ignore the account.
    EXPECT_EQ(configuredBaseURL(), baseURL(ServerEnvironment::webDev));
    EXPECT_EQ(current(), ServerEnvironment::webDev);

    const QUrl override(QStringLiteral("http://127.0.0.1:4567"));
    qputenv("KELDRA_API_BASE_URL", override.toEncoded());
    EXPECT_EQ(currentBaseURL(), override);
    // The override changes the address but not current(), which goes on reporting the user's
    // choice.
    EXPECT_EQ(current(), ServerEnvironment::webDev);
    qunsetenv("KELDRA_API_BASE_URL");

    setAccountEnvironment(std::nullopt);
    EXPECT_EQ(accountEnvironment(), std::nullopt);
    EXPECT_EQ(currentBaseURL(), baseURL(ServerEnvironment::webDev));

    // Production set for the account is a real value, not the same as none: it beats the stored
    // web-dev choice.
    setAccountEnvironment(ServerEnvironment::production);
    EXPECT_EQ(currentBaseURL(), baseURL(ServerEnvironment::production));
}

// The fixture puts both version keys back, so the values set and removed here do not reach other
// tests.
TEST_F(ServerEnvironmentTest, VersionsFallBackWhenTheBundleLacksThem)
{
    BundleInfo::shared().set(shortVersionKey, QStringLiteral("2.3.4"));
    BundleInfo::shared().set(buildKey, QStringLiteral("812"));
    EXPECT_EQ(appShortVersion(), QStringLiteral("2.3.4"));
    EXPECT_EQ(appBuildNumber(), QStringLiteral("812"));

    BundleInfo::shared().set(shortVersionKey, std::nullopt);
    BundleInfo::shared().set(buildKey, std::nullopt);
    EXPECT_EQ(appShortVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(appBuildNumber(), QStringLiteral("1"));
}

TEST_F(ServerEnvironmentTest, CallbackSchemeIsThatOfTheFixedRedirect)
{
    // The scheme is the part of the callback address before "://"; the two are pinned separately,
    // so changing one without the other fails here.
    EXPECT_EQ(oauthCallbackScheme(), QStringLiteral("ai.keldraapp.mac"));
    EXPECT_EQ(QString::fromUtf8(oauthCallbackURL), QStringLiteral("ai.keldraapp.mac://oauth/callback"));
}

} // namespace
} // namespace keldra
