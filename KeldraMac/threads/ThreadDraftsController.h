#pragma once

#include "actions/ActionDraft.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class DatabasePool;

// What the Thread screen does to the drafts written for its actions: archive, move back and move
// to Trash. The drafts come from the screen's one observation of the local rows (setDrafts), so a
// draft changes lists only through its row; a trashed one is hidden at once and comes back when
// the backend refuses. Main thread only.
class ThreadDraftsController : public QObject {
    Q_OBJECT

public:
    // Closes every open write tab showing the draft with this id.
    using CloseDraftTabs = std::function<void(const QString& draftId)>;

    // Shown for every failure but a cancellation, whatever the backend answered: a draft change
    // names itself, as the Thread screen's other sentences do.
    static inline const QString archiveFailedText =
        QStringLiteral("Couldn't archive the draft. Check your connection and try again.");
    static inline const QString moveBackFailedText =
        QStringLiteral("Couldn't move the draft back. Check your connection and try again.");
    static inline const QString deleteFailedText =
        QStringLiteral("Couldn't delete the draft. Check your connection and try again.");

    // Without a client nothing is changed; without a pool only the backend is told.
    ThreadDraftsController(std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool,
                           CloseDraftTabs closeDraftTabs, QObject* parent = nullptr);

    // As the local store holds them, newest first.
    const std::vector<ActionDraft>& drafts() const { return drafts_; }
    void setDrafts(std::vector<ActionDraft> drafts);
    const QSet<QString>& removedDraftIds() const { return removedDraftIds_; }
    const std::optional<QString>& draftDeleteError() const { return draftDeleteError_; }
    // The drafts not hidden by a trash: the open ones, and the sent or archived ones.
    std::vector<ActionDraft> activeDrafts() const;
    std::vector<ActionDraft> sentDrafts() const;

    void setDraftArchived(const ActionDraft& draft, bool archived);
    void trashDraft(const ActionDraft& draft);

signals:
    void changed();

private:
    std::vector<ActionDraft> visibleDrafts(bool wantSent) const;
    void setDraftDeleteError(std::optional<QString> error);

    std::shared_ptr<APIClient> client_;
    std::shared_ptr<DatabasePool> pool_;
    CloseDraftTabs closeDraftTabs_;
    std::vector<ActionDraft> drafts_;
    QSet<QString> removedDraftIds_;
    std::optional<QString> draftDeleteError_;
};

} // namespace keldra
