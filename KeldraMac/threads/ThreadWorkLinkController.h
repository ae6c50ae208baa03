#pragma once

#include "api/models/APIThreadWork.h"
#include "services/MacWorkLinks.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class AuthState;
class Defaults;
class ThreadDetailViewModel;

// The Thread screen's side of linked work: files dropped on the screen are linked to its Thread,
// linked work is unlinked, and each outcome is told in one notice that stays until dismissed.
// Drops take files on this computer only. Main thread only.
class ThreadWorkLinkController : public QObject {
    Q_OBJECT

public:
    struct WorkNotice {
        QString text;
        bool isError = false;
        bool operator==(const WorkNotice&) const = default;
    };

    // The signed-in account's key, none while nobody is signed in.
    using AccountKeyLookup = std::function<std::optional<QString>()>;

    static inline const QString notLocalText =
        QStringLiteral("Only files and folders on this computer can be linked.");

    // Without a client or a signed-in account, linking and unlinking do nothing.
    ThreadWorkLinkController(ThreadDetailViewModel* model, std::shared_ptr<APIClient> apiClient,
                             AccountKeyLookup signedInAccountKey, Defaults& defaults, QObject* parent = nullptr);

    // The key of the active account of the sign-in state, looked up in its account list.
    static AccountKeyLookup signedInAccountKey(const AuthState& auth);

    const std::optional<WorkNotice>& workNotice() const { return workNotice_; }
    bool isDropTargeted() const { return isDropTargeted_; }
    bool isLinking() const { return isLinking_; }

    void setDropTargeted(bool targeted);
    // Who is asked for the project of an item no checkout or remembered project holds; without one
    // the guess stands.
    void setProjectQuestion(MacWorkLinks::ProjectQuestion ask) { projectQuestion_ = std::move(ask); }
    // Start the linking pass or the unlink and return at once.
    void linkDroppedItems(QList<QUrl> urls);
    void unlinkWork(APIThreadWork::Linked item);
    void dismissWorkNotice();

    // The same, awaitable. Items of one drop are linked one after the other; the notice names the
    // linked titles, or the last failure when any item failed. A pass that linked something reloads
    // the Thread quietly.
    QCoro::Task<void> linkUrls(QList<QUrl> urls);
    QCoro::Task<void> unlink(APIThreadWork::Linked item);

signals:
    void workNoticeChanged();
    void isDropTargetedChanged();
    void isLinkingChanged();

private:
    std::optional<QString> accountKey() const;
    void setWorkNotice(WorkNotice notice);
    void setLinking(bool linking);
    QCoro::Task<void> reloadThread();

    MacWorkLinks::ProjectQuestion projectQuestion_;

    QPointer<ThreadDetailViewModel> model_;
    std::shared_ptr<APIClient> apiClient_;
    AccountKeyLookup signedInAccountKey_;
    Defaults& defaults_;
    std::optional<WorkNotice> workNotice_;
    bool isDropTargeted_ = false;
    bool isLinking_ = false;
};

} // namespace keldra
