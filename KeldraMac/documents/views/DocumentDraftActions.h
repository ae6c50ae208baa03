#pragma once

#include "documents/DraftNotice.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class AppState;
class DocumentRowFollower;
class ShapeSyncManager;

// What the document screen does to a backend-written draft: stop it, write it again, turn it into
// a design, archive it or move it back, dismiss its outdated notice, trash it. Failures become one
// sentence for the "Something went wrong" alert. Main thread only.
class DocumentDraftActions : public QObject {
    Q_OBJECT

public:
    DocumentDraftActions(DocumentRowFollower& follower, QString tabId, AppState* appState,
                         std::shared_ptr<APIClient> client, std::shared_ptr<ShapeSyncManager> sync,
                         QObject* parent = nullptr);

    const DraftNoticeOverrides& overrides() const { return overrides_; }
    const std::optional<QString>& error() const { return error_; }
    void clearError();
    const std::optional<QString>& originTaskId() const { return originTaskId_; }
    const std::optional<QString>& originActionId() const { return originActionId_; }
    // Whether the document has a draft row, and that row's thread.
    bool hasOrigin() const { return hasOrigin_; }
    const std::optional<QString>& originThreadId() const { return originThreadId_; }

    // Clears the overrides and reads the document's draft row.
    QCoro::Task<void> loadDraftOrigin();
    QCoro::Task<void> stopWriting();
    QCoro::Task<void> writeAgain();
    QCoro::Task<void> startDesign();
    QCoro::Task<void> setDraftArchived(bool archived);
    QCoro::Task<void> dismissOutdatedNotice(AssetDraftOutdated outdated);
    QCoro::Task<void> trashDocument();

signals:
    void changed();

private:
    void fail(QString message);
    void openPlan(const QString& taskId, const QString& actionId);

    DocumentRowFollower& follower_;
    QString tabId_;
    AppState* appState_;
    std::shared_ptr<APIClient> client_;
    std::shared_ptr<ShapeSyncManager> sync_;
    DraftNoticeOverrides overrides_;
    std::optional<QString> error_;
    std::optional<QString> originTaskId_;
    std::optional<QString> originActionId_;
    bool hasOrigin_ = false;
    std::optional<QString> originThreadId_;
};

} // namespace keldra
