#pragma once

#include "api/models/APIPotentialActions.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace keldra {

// What a memory suggests doing next: the meeting's numbered items and the user's Threads with a
// recommended action, as last read from the backend, and the take in flight. Until a read arrives
// the items are the summary's action items. Main thread only; each setter notifies only on a change.
class PotentialActionsModel : public QObject {
    Q_OBJECT

public:
    using FallbackItems = std::function<std::vector<QString>()>;

    explicit PotentialActionsModel(QString memoryId, QObject* parent = nullptr);

    const QString& memoryId() const { return memoryId_; }
    const std::optional<APIPotentialActions>& loaded() const { return loaded_; }
    void setLoaded(std::optional<APIPotentialActions> loaded);
    // Task ids of the items taken since the model was made, by item index; only grows.
    const std::map<qint64, QString>& takenHere() const { return takenHere_; }
    void setTakenHere(std::map<qint64, QString> taken);
    // "item:" and the index, or "thread:" and the Thread's id, while a take runs.
    const std::optional<QString>& pendingKey() const { return pendingKey_; }
    void setPendingKey(std::optional<QString> key);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);
    void setFallbackItems(FallbackItems items) { fallbackItems_ = std::move(items); }

    // The loaded items that are not blank, else the fallback texts trimmed, each numbered by its
    // place in the fallback list.
    std::vector<APIPotentialActions::Item> items() const;
    // The loaded Thread suggestions that carry an action.
    std::vector<APIPotentialActions::ThreadSuggestion> rows() const;
    std::optional<QString> takenTaskId(const APIPotentialActions::Item& item) const;
    bool isPending(const APIPotentialActions::Item& item) const;
    bool isPending(const APIPotentialActions::ThreadSuggestion& suggestion) const;
    void clearPending() { setPendingKey(std::nullopt); }

    static QString pendingKey(const APIPotentialActions::Item& item);
    static QString pendingKey(const APIPotentialActions::ThreadSuggestion& suggestion);

signals:
    void loadedChanged();
    void takenHereChanged();
    void pendingKeyChanged();
    void errorMessageChanged();

private:
    QString memoryId_;
    std::optional<APIPotentialActions> loaded_;
    std::map<qint64, QString> takenHere_;
    std::optional<QString> pendingKey_;
    std::optional<QString> errorMessage_;
    FallbackItems fallbackItems_ = [] { return std::vector<QString>{}; };
};

} // namespace keldra
