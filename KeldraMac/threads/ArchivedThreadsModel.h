#pragma once

#include "api/models/ArchivedThreadItem.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <set>
#include <vector>

namespace keldra {

class APIClient;
class AppState;

// The archived threads list and the restores running from it. Main thread only. A reply that
// arrives after reset() belongs to the account that was signed in before and is dropped.
class ArchivedThreadsModel : public QObject {
    Q_OBJECT

public:
    explicit ArchivedThreadsModel(QObject* parent = nullptr) : QObject(parent) {}

    // The list the window's screens share, kept beside the window's state for the whole run and
    // reset at each sign-out; made the first time it is asked for.
    static ArchivedThreadsModel& shared(AppState& state);

    // Filled by the archived threads screen's load.
    const std::vector<ArchivedThreadItem>& items() const { return items_; }
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading);
    // Ids of the threads being restored.
    const std::set<QString>& restoringIds() const { return restoringIds_; }
    void setRestoringIds(std::set<QString> ids);
    // Assigned by the home list's load before every load; a request keeps its client alive.
    const std::shared_ptr<APIClient>& api() const { return api_; }
    void setApi(std::shared_ptr<APIClient> api) { api_ = std::move(api); }

    // Replaces the items with the backend's list; a failure keeps them. Does nothing without an
    // api.
    QCoro::Task<void> load();
    // Takes the row out at once and puts it back where it was when the backend refuses. False when
    // the restore failed, or was not sent (no api, unknown id, a restore of it already running).
    QCoro::Task<bool> restore(QString id);
    // Clears the list state: no items, not loading, nothing being restored, no api.
    void reset();

signals:
    void itemsChanged();
    void isLoadingChanged();
    void restoringIdsChanged();

private:
    void setItems(std::vector<ArchivedThreadItem> items);
    void putBack(ArchivedThreadItem item, std::size_t position);
    void endRestore(const QString& id);

    std::vector<ArchivedThreadItem> items_;
    bool isLoading_ = false;
    std::set<QString> restoringIds_;
    std::shared_ptr<APIClient> api_;
    // Bumped by reset(), so that replies of requests sent before it are told apart.
    quint64 generation_ = 0;
};

} // namespace keldra
