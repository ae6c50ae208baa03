#pragma once

#include <QString>
#include <QVariantMap>

namespace keldra {

// Whether this build may update itself: only a release build with the expected feed, a valid
// Ed25519 key and signature checks switched on. Keeps no state.
namespace UpdaterConfiguration {

struct Availability {
    bool available = false;
    QString reason; // shown word for word while unavailable

    static Availability availableNow() { return {true, {}}; }
    static Availability unavailable(QString reason) { return {false, std::move(reason)}; }
    bool operator==(const Availability&) const = default;
};

// The information keys the release build fills in.
inline constexpr char feedURLKey[] = "KeldraUpdateFeedURL";
inline constexpr char publicKeyKey[] = "KeldraUpdatePublicEDKey";
inline constexpr char requireSignedFeedKey[] = "KeldraRequireSignedFeed";
inline constexpr char verifyBeforeExtractionKey[] = "KeldraVerifyUpdateBeforeExtraction";
inline constexpr char expectedFeedURL[] = "https://downloads.keldraapp.ai/macos/updates/appcast.xml";
// The build's own expected feed ("KeldraExpectedUpdateFeedURL") when it is an https address at the
// feed's path, else the release feed above.
QString expectedFeed();

Availability availability(const QVariantMap& info, bool isRunningTests);

} // namespace UpdaterConfiguration

// The updater's one user setting.
struct UpdateSettings {
    static constexpr char alphaKey[] = "keldra_update_alpha";
    static bool alphaBuilds();
    static void setAlphaBuilds(bool on);
};

} // namespace keldra
