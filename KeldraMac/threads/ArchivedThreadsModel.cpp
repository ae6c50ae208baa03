#include "threads/ArchivedThreadsModel.h"

namespace keldra {

void ArchivedThreadsModel::setIsLoading(bool loading)
{
    if (loading == isLoading_)
        return;
    isLoading_ = loading;
    emit isLoadingChanged();
}

void ArchivedThreadsModel::setRestoringIds(std::set<QString> ids)
{
    if (ids == restoringIds_)
        return;
    restoringIds_ = std::move(ids);
    emit restoringIdsChanged();
}

void ArchivedThreadsModel::reset()
{
    if (!items_.empty()) {
        items_.clear();
        emit itemsChanged();
    }
    setIsLoading(false);
    setRestoringIds({});
}

} // namespace keldra
