/*
 * Judges from a build's information values whether it may update itself. availability runs its
 * checks in order and returns the reason of the first that fails: test run, feed, key, then the
 * two signature switches. Missing or wrongly typed values count as failures, so an incomplete
 * build ends up without updates. UpdateSettings keeps the alpha choice in Defaults, apart from
 * these checks.
 */
#include "launch/UpdaterConfiguration.h"

#include "core/BundleInfo.h"
#include "core/Defaults.h"

#include <QByteArray>
#include <QUrl>

namespace keldra {

namespace UpdaterConfiguration {

namespace {

// A value of another type counts as missing.
std::optional<QString> text(const QVariantMap& info, const char* key)
{
    const QVariant value = info.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// The type must be Bool: the text "true" or the number 1 counts as false.
bool isTrue(const QVariantMap& info, const char* key)
{
    const QVariant value = info.value(QLatin1String(key));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString trimmedOfSpacesAndTabs(const QString& value)
{
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && (value[start] == u' ' || value[start] == u'\t'))
        ++start;
    while (end > start && (value[end - 1] == u' ' || value[end - 1] == u'\t'))
        --end;
    return value.mid(start, end - start);
}

// Padded Base64 only: Qt also takes a text without its closing "=", which is not Base64 as written.
bool isValidKey(const QString& key)
{
    // 32 bytes take 44 characters in padded Base64: ten full groups for 30 bytes, and one group
    // ending in "=" for the other 2.
    if (key.size() % 4 != 0)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32;
}

// A build may name its own release host (the stand-in's), but the feed stays one over TLS at the
// feed's path with nothing after it.
bool isFeedAddress(const QString& address)
{
    static const QString path = QStringLiteral("/macos/updates/appcast.xml");
    const QUrl url(address, QUrl::StrictMode);
    // The raw text is compared as well as the parsed path, because path() decodes percent escapes:
    // "/mac%6Fs/updates/appcast.xml" would match there but fails endsWith.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty()
        && address.endsWith(path) && url.path() == path && !url.hasQuery() && !url.hasFragment();
}

} // namespace

// A named address that fails the check is ignored in favor of the built-in one, not reported.
QString expectedFeed()
{
    const std::optional<QString> named = BundleInfo::shared().string(QStringLiteral("KeldraExpectedUpdateFeedURL"));
    return named && isFeedAddress(*named) ? *named : QString::fromLatin1(expectedFeedURL);
}

Availability availability(const QVariantMap& info, bool isRunningTests)
{
    if (isRunningTests)
        return Availability::unavailable(QStringLiteral("Updates are off while tests run."));
    // A missing feed is an empty optional, which differs from any string and so ends here too.
    if (text(info, feedURLKey) != expectedFeed())
        return Availability::unavailable(QStringLiteral("This build has no update feed."));
    const std::optional<QString> key = text(info, publicKeyKey);
    // Trimming serves the empty test alone. A key with spaces around it goes on untrimmed and is
    // refused by isValidKey.
    if (!key || trimmedOfSpacesAndTabs(*key).isEmpty() || key->startsWith(QLatin1String("$(")))
        return Availability::unavailable(
            QStringLiteral("This build was not made by the release pipeline, so it does not update itself."));
    if (!isValidKey(*key))
        return Availability::unavailable(QStringLiteral("This build's update key is not valid."));
    if (!isTrue(info, requireSignedFeedKey) || !isTrue(info, verifyBeforeExtractionKey))
        return Availability::unavailable(QStringLiteral("This build does not require signed updates."));
    return Availability::availableNow();
}

} // namespace UpdaterConfiguration

// Read from Defaults on each call, with no copy kept here. Both accessors must use the same
// alphaKey.
bool UpdateSettings::alphaBuilds()
{
    return Defaults::shared().boolValue(QLatin1String(alphaKey));
}

void UpdateSettings::setAlphaBuilds(bool on)
{
    Defaults::shared().setBool(QLatin1String(alphaKey), on);
}

} // namespace keldra
