#pragma once

#include "api/models/EmailSearchItem.h"
#include "api/models/PersonInteractions.h"
#include "core/Timestamp.h"

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace keldra {

// What a person page loaded, kept per person for two minutes so that opening the page again asks the
// backend nothing. Keys are compared exactly. Sign-out and an account switch empty it, and a page
// model of the earlier account stores nothing afterwards (it checks `epoch`). Main thread only.
class PersonPageCache {
public:
    using Now = std::function<Timestamp()>;

    static constexpr auto freshness = std::chrono::seconds(120);

    struct Snapshot {
        Timestamp at;
        // None when they had not loaded.
        std::optional<PersonInteractions> interactions;
        std::vector<EmailSearchItem> emails;
        std::optional<QString> nextCursor;
        // The first page had loaded (or there was no address); the three fields above need it.
        bool emailsLoaded = false;
        std::map<QString, PersonThreadLink> links;

        bool operator==(const Snapshot&) const = default;
    };

    static PersonPageCache& shared();

    PersonPageCache();
    explicit PersonPageCache(Now now);

    Timestamp now() const { return now_(); }
    // The entry while it is at most two minutes old; an older one is removed.
    std::optional<Snapshot> snapshot(const QString& key);
    void store(Snapshot snapshot, const QString& key);

    // Sign-out or another account.
    void reset();
    quint64 epoch() const { return epoch_; }

private:
    Now now_;
    std::map<QString, Snapshot> snapshots_;
    quint64 epoch_ = 0;
};

} // namespace keldra
