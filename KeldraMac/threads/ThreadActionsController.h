#pragma once

#include "api/models/APICapability.h"
#include "api/models/StartedThreadAction.h"
#include "core/MacSection.h"
#include "threads/ThreadActionLists.h"

#include <QCoroTask>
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

// The Thread screen's actions: the lists drawn from its model, starting a suggestion or an action
// of the user's own, opening an own action, and moving one to Trash (hidden at once, back when the
// backend refuses). Main thread only; work still running when the controller goes away ends at its
// next step.
class ThreadActionsController : public QObject {
    Q_OBJECT

public:
    // What the screen does for the actions.
    struct Hooks {
        std::function<void(MacSection section, const QString& itemId, const QString& title)> openTab;
        // Closes every open tab of the section showing the item.
        std::function<void(MacSection section, const QString& itemId)> closeTabs;
        // Shows the email intent panel for an email-draft task that has no draft yet.
        std::function<void(const QString& taskId, const QString& title)> presentEmailIntent;
    };

    static inline const QString trashFailedText = QStringLiteral("Couldn't move that action to Trash. Try again.");

    // Without a client (no backend in this window) nothing is sent and nothing changes.
    ThreadActionsController(ThreadDetailViewModel* model, std::shared_ptr<APIClient> client,
                            std::shared_ptr<DatabasePool> pool, Hooks hooks, QObject* parent = nullptr);

    ThreadActionLists lists() const;
    const QSet<QString>& removedActionIds() const { return removedActionIds_; }
    const std::optional<QString>& actionDeleteError() const { return actionDeleteError_; }
    // Why the last suggestion did not open.
    std::optional<QString> recommendedError() const;

    const QString& ownActionText() const { return ownActionText_; }
    void setOwnActionText(QString text);
    bool isAddingAction() const { return isAddingAction_; }
    // True while the typed text, trimmed, is worth sending.
    bool canAddOwnAction() const;

    void openOwnAction(const APIThreadAction& action) const;
    // Opens the Thread in a tab of its own, as a success pattern's evidence links to it.
    void openThread(const QString& threadId) const;
    const std::shared_ptr<APIClient>& client() const { return client_; }
    void trashOwnAction(const APIThreadAction& action);
    // Starts the typed action; the text is cleared only once an action was started, so a refusal,
    // a cancellation or a missing backend leaves it for another try.
    void addOwnAction();
    // Starts an action on the Thread and opens its task; none when nothing was started (the model
    // says why in its moveError).
    QCoro::Task<std::optional<StartedThreadAction>> startThreadAction(std::optional<APICapability> capability,
                                                                     std::optional<QString> title);
    // Opens the suggestion's task, its email draft, or the email intent panel when the draft is
    // still to be written.
    QCoro::Task<void> startSuggestion(APIRecommendedAction action);

signals:
    void changed();

private:
    QPointer<ThreadDetailViewModel> model_;
    std::shared_ptr<APIClient> client_;
    std::shared_ptr<DatabasePool> pool_;
    Hooks hooks_;
    QSet<QString> removedActionIds_;
    std::optional<QString> actionDeleteError_;
    QString ownActionText_;
    bool isAddingAction_ = false;
};

} // namespace keldra
