#pragma once

#include "api/models/MemoryItem.h"

#include <QObject>

#include <memory>
#include <vector>

namespace keldra {

class APIClient;
class AppDatabase;

// The memories list, the model of the screens that list memories (each screen or picker may keep
// its own). Main thread only; every change of its state is announced through changed().
class MemoriesViewModel : public QObject {
    Q_OBJECT

public:
    explicit MemoriesViewModel(QObject* parent = nullptr);

    const std::vector<MemoryItem>& memories() const { return memories_; }
    bool isLoading() const { return isLoading_; }
    const std::shared_ptr<AppDatabase>& database() const { return database_; }
    void setDatabase(std::shared_ptr<AppDatabase> database);
    const std::shared_ptr<APIClient>& apiClient() const { return apiClient_; }
    void setApiClient(std::shared_ptr<APIClient> apiClient);

    // Replaces the list, in display order, as a result of the observation arrives.
    void setMemories(std::vector<MemoryItem> memories);
    void setLoading(bool isLoading);

    // Follows the memories of the bound database; skipped without a database or when this one is
    // already followed. The observation of the local rows arrives with the memories list: until
    // then starting records the database and empties the list of another one.
    void startObserving();
    void stopObserving();
    bool isObserving() const { return observedDatabase_ != nullptr; }

    // Stops the observation and clears the list.
    void reset();

signals:
    void changed();

private:
    std::vector<MemoryItem> memories_;
    bool isLoading_ = false;
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<APIClient> apiClient_;
    std::shared_ptr<AppDatabase> observedDatabase_;
};

} // namespace keldra
