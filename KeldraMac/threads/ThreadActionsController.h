#pragma once

#include "app/MacSection.h"
#include "threads/ThreadActionLists.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class DatabasePool;
class ThreadDetailViewModel;

// The Thread screen's actions: the lists drawn from its model, opening an own action, and moving
// one to Trash (hidden at once, back when the backend refuses). Main thread only; work still
// running when the controller goes away ends at its next step.
class ThreadActionsController : public QObject {
    Q_OBJECT

public:
    // What the screen does for the actions.
    struct Hooks {
        std::function<void(MacSection section, const QString& itemId, const QString& title)> openTab;
        // Closes every open tab of the section showing the item.
        std::function<void(MacSection section, const QString& itemId)> closeTabs;
    };

    static inline const QString trashFailedText = QStringLiteral("Couldn't move that action to Trash. Try again.");

    // Without a client (no backend in this window) nothing is sent and nothing changes.
    ThreadActionsController(ThreadDetailViewModel* model, std::shared_ptr<APIClient> client,
                            std::shared_ptr<DatabasePool> pool, Hooks hooks, QObject* parent = nullptr);

    ThreadActionLists lists() const;
    const QSet<QString>& removedActionIds() const { return removedActionIds_; }
    const std::optional<QString>& actionDeleteError() const { return actionDeleteError_; }

    void openOwnAction(const APIThreadAction& action) const;
    void trashOwnAction(const APIThreadAction& action);

signals:
    void changed();

private:
    QPointer<ThreadDetailViewModel> model_;
    std::shared_ptr<APIClient> client_;
    std::shared_ptr<DatabasePool> pool_;
    Hooks hooks_;
    QSet<QString> removedActionIds_;
    std::optional<QString> actionDeleteError_;
};

} // namespace keldra
