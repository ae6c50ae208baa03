/*
 * Keeps the state behind a memory's suggested actions and tells listeners when a part of it
 * changes. Each setter hands its value to storeIfChanged and emits its signal only if that reports
 * a change. The lists are worked out anew from loaded_ on each call, so a caller that keeps a
 * result must ask again after loadedChanged.
 */
#include "actions/PotentialActionsModel.h"

#include "core/StoreIfChanged.h"

namespace keldra {

PotentialActionsModel::PotentialActionsModel(QString memoryId, QObject* parent)
    : QObject(parent)
    , memoryId_(std::move(memoryId))
{
}

void PotentialActionsModel::setLoaded(std::optional<APIPotentialActions> loaded)
{
    if (storeIfChanged(loaded_, std::move(loaded)))
        emit loadedChanged();
}

void PotentialActionsModel::setTakenHere(std::map<qint64, QString> taken)
{
    if (storeIfChanged(takenHere_, std::move(taken)))
        emit takenHereChanged();
}

void PotentialActionsModel::setPendingKey(std::optional<QString> key)
{
    if (storeIfChanged(pendingKey_, std::move(key)))
        emit pendingKeyChanged();
}

void PotentialActionsModel::setErrorMessage(std::optional<QString> message)
{
    if (storeIfChanged(errorMessage_, std::move(message)))
        emit errorMessageChanged();
}

std::vector<APIPotentialActions::Item> PotentialActionsModel::items() const
{
    std::vector<APIPotentialActions::Item> shown;
    // A read that brought no items still counts as loaded: the result is then empty and the
    // fallback isn't asked.
    if (loaded_) {
        for (const auto& item : loaded_->items) {
            if (!item.text.trimmed().isEmpty())
                shown.push_back(item);
        }
        return shown;
    }
    const std::vector<QString> texts = fallbackItems_();
    for (size_t i = 0; i < texts.size(); ++i) {
        QString text = texts[i].trimmed();
        // Blank texts are skipped but still use up a number: "a", " ", "b" gives items 0 and 2.
        if (!text.isEmpty())
            shown.push_back({static_cast<qint64>(i), std::move(text), std::nullopt, std::nullopt});
    }
    return shown;
}

std::vector<APIPotentialActions::ThreadSuggestion> PotentialActionsModel::rows() const
{
    std::vector<APIPotentialActions::ThreadSuggestion> withAction;
    if (!loaded_)
        return withAction;
    for (const auto& suggestion : loaded_->threads) {
        if (suggestion.action)
            withAction.push_back(suggestion);
    }
    return withAction;
}

std::optional<QString> PotentialActionsModel::takenTaskId(const APIPotentialActions::Item& item) const
{
    // The id that came with the item wins over one recorded here.
    if (item.taskId)
        return item.taskId;
    const auto taken = takenHere_.find(item.index);
    if (taken == takenHere_.end())
        return std::nullopt;
    return taken->second;
}

bool PotentialActionsModel::isPending(const APIPotentialActions::Item& item) const
{
    // With no take running the optional is empty and equals no key, so this is false.
    return pendingKey_ == pendingKey(item);
}

bool PotentialActionsModel::isPending(const APIPotentialActions::ThreadSuggestion& suggestion) const
{
    return pendingKey_ == pendingKey(suggestion);
}

QString PotentialActionsModel::pendingKey(const APIPotentialActions::Item& item)
{
    // The prefix keeps item 7 apart from a Thread whose id is "7".
    return QStringLiteral("item:") + QString::number(item.index);
}

QString PotentialActionsModel::pendingKey(const APIPotentialActions::ThreadSuggestion& suggestion)
{
    return QStringLiteral("thread:") + suggestion.threadId;
}

} // namespace keldra
