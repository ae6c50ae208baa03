#pragma once

#include "api/models/EmailContact.h"
#include "core/Timestamp.h"
#include "people/Person.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

class APIClient;

// The user's e-mail contacts as the backend knows them: fetched once, and again only when the last
// good fetch is more than five minutes old. One instance serves the whole process; sign-out and an
// account switch empty it, and a fetch that was running for the earlier account lands nowhere.
// Main thread only. A failed fetch is silent and keeps the previous list.
class ContactsStore : public QObject {
    Q_OBJECT

public:
    using Now = std::function<Timestamp()>;

    static constexpr auto freshness = std::chrono::seconds(300);

    static ContactsStore& shared();

    explicit ContactsStore(QObject* parent = nullptr);

    const std::vector<EmailContact>& contacts() const { return contacts_; }
    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }
    const std::optional<Timestamp>& loadedAt() const { return loadedAt_; }
    const Now& now() const { return now_; }
    void setNow(Now now) { now_ = std::move(now); }

    // Never loaded, or loaded more than `freshness` ago.
    bool needsLoad() const;
    // Fetches the list when it needs a load and no fetch runs; a second call meanwhile returns at
    // once. Never throws.
    QCoro::Task<void> loadIfNeeded(std::shared_ptr<APIClient> client);

    // The contacts that are not the user's own, as people, in the server's order.
    std::vector<Person> people() const;
    // Sign-out or another account: the list goes and must be fetched again.
    void reset();

    // The lower-cased addresses of the contacts flagged as the user's own, plus the given one.
    std::set<QString> ownAddresses(const std::optional<QString>& adding) const;

signals:
    void contactsChanged();
    void loadingChanged();
    void loadedChanged();
    void loadedAtChanged();

private:
    void setContacts(std::vector<EmailContact> contacts);
    void setLoading(bool loading);
    void setLoaded(bool loaded);
    void setLoadedAt(std::optional<Timestamp> loadedAt);

    std::vector<EmailContact> contacts_;
    bool loading_ = false;
    bool loaded_ = false;
    std::optional<Timestamp> loadedAt_;
    Now now_;
    // Moves on with every reset, so a fetch of an earlier account is dropped.
    quint64 epoch_ = 0;
};

} // namespace keldra
