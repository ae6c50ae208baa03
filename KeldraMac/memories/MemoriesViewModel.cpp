#include "memories/MemoriesViewModel.h"

#include "core/Console.h"

namespace keldra {

MemoriesViewModel::MemoriesViewModel(QObject* parent)
    : QObject(parent)
{
}

void MemoriesViewModel::setDatabase(std::shared_ptr<AppDatabase> database)
{
    if (database == database_)
        return;
    database_ = std::move(database);
    emit changed();
}

void MemoriesViewModel::setApiClient(std::shared_ptr<APIClient> apiClient)
{
    if (apiClient == apiClient_)
        return;
    apiClient_ = std::move(apiClient);
    emit changed();
}

void MemoriesViewModel::setMemories(std::vector<MemoryItem> memories)
{
    memories_ = std::move(memories);
    emit changed();
}

void MemoriesViewModel::setLoading(bool isLoading)
{
    if (isLoading == isLoading_)
        return;
    isLoading_ = isLoading;
    emit changed();
}

void MemoriesViewModel::startObserving()
{
    if (!database_) {
        printLine(lcMemories, QtDebugMsg, QStringLiteral("[MemoriesVM] startObserving() skipped — database=nil"));
        return;
    }
    if (observedDatabase_ == database_) {
        printLine(lcMemories, QtDebugMsg,
                  QStringLiteral("[MemoriesVM] startObserving() skipped — already observing this database"));
        return;
    }
    stopObserving();
    if (!memories_.empty())
        setMemories({});
    observedDatabase_ = database_;
    printLine(lcMemories, QtDebugMsg,
              QStringLiteral("[MemoriesVM] startObserving() — observing the memories of the account database"));
}

void MemoriesViewModel::stopObserving()
{
    observedDatabase_.reset();
}

void MemoriesViewModel::reset()
{
    stopObserving();
    memories_.clear();
    isLoading_ = false;
    emit changed();
}

} // namespace keldra
