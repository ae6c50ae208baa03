#pragma once

#include "api/models/ArchivedThreadItem.h"

#include <QObject>
#include <QString>

#include <set>
#include <vector>

namespace keldra {

class APIClient;

// The archived threads list and the restores running from it.
class ArchivedThreadsModel : public QObject {
    Q_OBJECT

public:
    explicit ArchivedThreadsModel(QObject* parent = nullptr) : QObject(parent) {}

    // Filled by the archived threads screen's load.
    const std::vector<ArchivedThreadItem>& items() const { return items_; }
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading);
    // Ids of the threads being restored.
    const std::set<QString>& restoringIds() const { return restoringIds_; }
    void setRestoringIds(std::set<QString> ids);
    APIClient* api() const { return api_; }
    void setApi(APIClient* api) { api_ = api; }

    // Clears the list state: no items, not loading, nothing being restored.
    void reset();

signals:
    void itemsChanged();
    void isLoadingChanged();
    void restoringIdsChanged();

private:
    std::vector<ArchivedThreadItem> items_;
    bool isLoading_ = false;
    std::set<QString> restoringIds_;
    APIClient* api_ = nullptr;
};

} // namespace keldra
