/*
 * Checks how availability() decides from a build's entries whether it may update itself, and which
 * reason it gives if not. Cases start from the complete set in releaseInfo() and change one entry
 * through with(), so a refusal can be traced to that entry. The expected feed can also be replaced
 * through the shared BundleInfo, which outlives a single test; the tests that set it clear it
 * again before they end.
 */
#include "launch/UpdaterConfiguration.h"

#include "core/BundleInfo.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace keldra {
namespace {

namespace config = UpdaterConfiguration;

QVariantMap releaseInfo()
{
    // The key is the Base64 form of 32 bytes: 44 characters, the last of them one "=" of padding.
    return {{config::feedURLKey, QString::fromLatin1(config::expectedFeedURL)},
            {config::publicKeyKey, QString::fromLatin1(QByteArray(32, 'k').toBase64())},
            {config::requireSignedFeedKey, true},
            {config::verifyBeforeExtractionKey, true}};
}

// An invalid QVariant, written {} by the callers, removes the entry; any other value replaces it.
// That keeps a missing key apart from a blank one.
QVariantMap with(const char* key, const QVariant& value)
{
    QVariantMap info = releaseInfo();
    if (value.isValid())
        info.insert(QLatin1String(key), value);
    else
        info.remove(QLatin1String(key));
    return info;
}

TEST(UpdaterConfigurationTest, FirstFailingCheckDecides)
{
    // The reasons stand for checks made in turn: the feed, then whether a key was filled in, then
    // its form, then the signing flags. The empty set fails all of them yet reports only the feed.
    const QString noFeed = QStringLiteral("This build has no update feed.");
    const QString notRelease = QStringLiteral("This build was not made by the release pipeline, so it does not update itself.");
    const QString badKey = QStringLiteral("This build's update key is not valid.");
    const QString unsigned_ = QStringLiteral("This build does not require signed updates.");
    const QString key = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    struct Case {
        const char* name;
        QVariantMap info;
        QString reason; // empty: available
    };
    // Keys made from 31, 32 and 33 bytes all take 44 Base64 characters, so the text's length
    // cannot tell them apart and the decoded bytes must be counted. A blank or unexpanded key
    // counts as not filled in, whereas a trailing space or missing padding makes it invalid. Flags
    // must be real booleans: the text "true" is refused.
    const std::vector<Case> cases{
        {"release", releaseInfo(), {}},
        {"empty", {}, noFeed},
        {"trailing slash", with(config::feedURLKey, QString::fromLatin1(config::expectedFeedURL) + u'/'), noFeed},
        {"upper case", with(config::feedURLKey, QString::fromLatin1(config::expectedFeedURL).toUpper()), noFeed},
        {"feed as number", with(config::feedURLKey, 7), noFeed},
        {"no key", with(config::publicKeyKey, {}), notRelease},
        {"blank key", with(config::publicKeyKey, QStringLiteral(" \t ")), notRelease},
        {"placeholder", with(config::publicKeyKey, QStringLiteral("$(UPDATE_KEY)")), notRelease},
        {"key with a space", with(config::publicKeyKey, key + u' '), badKey},
        {"key without its padding", with(config::publicKeyKey, key.chopped(1)), badKey},
        {"31 bytes", with(config::publicKeyKey, QString::fromLatin1(QByteArray(31, 'k').toBase64())), badKey},
        {"33 bytes", with(config::publicKeyKey, QString::fromLatin1(QByteArray(33, 'k').toBase64())), badKey},
        {"no verify flag", with(config::verifyBeforeExtractionKey, {}), unsigned_},
        {"verify false", with(config::verifyBeforeExtractionKey, false), unsigned_},
        {"verify as text", with(config::verifyBeforeExtractionKey, QStringLiteral("true")), unsigned_},
    };
    for (const Case& item : cases) {
        const auto expected = item.reason.isEmpty() ? config::Availability::availableNow()
                                                    : config::Availability::unavailable(item.reason);
        EXPECT_EQ(config::availability(item.info, false), expected) << item.name;
    }
    // The second argument, set while tests run, overrides even a complete release set. The cases
    // above pass false to get past it.
    EXPECT_EQ(config::availability(releaseInfo(), true),
              config::Availability::unavailable(QStringLiteral("Updates are off while tests run.")));
}

// A build that names another feed as its own takes only that one, the release feed no more.
TEST(UpdaterConfigurationTest, ABuildsOwnExpectedFeedReplacesTheReleaseFeed)
{
    const QString standIn = QStringLiteral("https://127.0.0.1:4443/macos/updates/appcast.xml");
    // The expected feed is set in the shared BundleInfo, while the feed the build uses is in the
    // map passed to availability(); both must agree.
    BundleInfo::shared().set(QStringLiteral("KeldraExpectedUpdateFeedURL"), standIn);
    EXPECT_EQ(config::availability(with(config::feedURLKey, standIn), false), config::Availability::availableNow());
    EXPECT_EQ(config::availability(releaseInfo(), false).reason, QStringLiteral("This build has no update feed."));
    // Storing nullopt clears the entry, after which the release feed is expected again.
    BundleInfo::shared().set(QStringLiteral("KeldraExpectedUpdateFeedURL"), std::nullopt);
    EXPECT_EQ(config::availability(releaseInfo(), false), config::Availability::availableNow());
}

// A feed the build names is taken only over TLS and at the feed's own path with nothing after it;
// any other stays unexpected, and so does the build's feed entry holding it.
TEST(UpdaterConfigurationTest, ABuildsOwnFeedMustBeSecureAndAtTheFeedsPath)
{
    // Each address breaks one rule: no TLS, a query, a fragment, a different path, and a user name
    // before the host.
    for (const QString& named : {QStringLiteral("http://127.0.0.1:4443/macos/updates/appcast.xml"),
                                 QStringLiteral("https://127.0.0.1:4443/macos/updates/appcast.xml?channel=x"),
                                 QStringLiteral("https://127.0.0.1:4443/macos/updates/appcast.xml#x"),
                                 QStringLiteral("https://127.0.0.1:4443/feed.xml"),
                                 QStringLiteral("https://user@127.0.0.1/macos/updates/appcast.xml")}) {
        BundleInfo::shared().set(QStringLiteral("KeldraExpectedUpdateFeedURL"), named);
        // Both entries hold the same address here, so agreement between them is not enough to have
        // it accepted.
        EXPECT_EQ(config::availability(with(config::feedURLKey, named), false).reason,
                  QStringLiteral("This build has no update feed."))
            << named.toStdString();
        // A refused address is ignored and does not block updates: the release feed stays the
        // expected one.
        EXPECT_EQ(config::availability(releaseInfo(), false), config::Availability::availableNow()) << named.toStdString();
    }
    // One clearing after the loop is enough, since each pass overwrites the entry. The EXPECT
    // checks do not leave the function when they fail, so this line is still reached.
    BundleInfo::shared().set(QStringLiteral("KeldraExpectedUpdateFeedURL"), std::nullopt);
}

} // namespace
} // namespace keldra
