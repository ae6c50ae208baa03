#pragma once

#include "actions/ActionDraft.h"
#include "threads/MacThreadScope.h"
#include "ui/SectionFolds.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keldra {

class APIClient;
class AppDatabase;
class AppState;
class MacTabSession;
class ThreadDetailFetching;
class ThreadDetailViewModel;
class ThreadsPlayerState;
class ThreadTabState;

// The living side of one Thread screen: it finds or makes the Thread's model in the tab, loads it,
// prefetches the Threads around it, reloads quietly when sync brings new mail, and stops what it
// started when the screen goes away. The screen's widgets only draw what it holds. Main thread only.
class ThreadDetailScreenController : public QObject {
    Q_OBJECT

public:
    // What the screen reaches the backend and the account's database through; none while signed
    // out, and a database only while one is open.
    struct Services {
        std::shared_ptr<APIClient> apiClient;
        std::shared_ptr<ThreadDetailFetching> fetcher;
        std::shared_ptr<AppDatabase> database;
    };
    using ServicesSource = std::function<std::optional<Services>()>;

    enum class BodyState { loading, failed, loaded };

    // Waits out a highlight; tests pass one that follows their own clock.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds highlightDuration{2000};

    ThreadDetailScreenController(AppState& appState, ServicesSource services, QString threadId, QString tabId,
                                 std::shared_ptr<MacTabSession> session, QObject* parent = nullptr);
    ~ThreadDetailScreenController() override;

    const QString& threadId() const { return threadId_; }
    const QString& tabId() const { return tabId_; }
    const std::shared_ptr<MacTabSession>& session() const { return session_; }

    // The tab's kept model of this Thread; none until the first load made it, or after the tab
    // dropped it.
    ThreadDetailViewModel* model() const;
    // Loaded while the model holds a reply, even during a later load; failed only without one.
    BodyState bodyState() const;
    // The failure the body shows; none unless failed.
    std::optional<QString> failureMessage() const;

    // The screen came into view: loads the Thread and follows its new-mail count.
    void appear();
    // The screen goes away: the model stops loading, the observation ends, the player stops. The
    // model stays in the tab for the next visit.
    void disappear();
    bool isAppeared() const { return appeared_; }
    // The environment's services changed: signed in or out, or the account's database opened or
    // closed. While shown, the observations follow at once; the load waits for the next appearance.
    void servicesChanged();

    // The load routine, also run by "Retry".
    void retry();

    MacThreadNeighbors threadNeighbours() const;
    ThreadsPlayerState& playerState() const { return *playerState_; }

    const SectionFolds& folds() const { return folds_; }
    void toggleFold(const QString& key);

    // The status card's acts on the model; nothing while signed out.
    bool canActOnStatus() const;
    void hideStatus();
    void showStatus();
    void refreshStatus();

    bool isPuttingBack() const { return isPuttingBack_; }
    // The reported notice's "Still owed": moves the Thread back to later, once at a time, through
    // the screen's move operation, which reports its own failure.
    void putBack();
    using MoveLater = std::function<QCoro::Task<void>()>;
    // The screen's move to later; by default the model's own move.
    void setMoveLater(MoveLater move) { moveLater_ = std::move(move); }

    // Brings a timeline entry into view: opens the timeline and highlights the entry for a while; a
    // second reveal starts the while again. Answers the id of the row that shows the entry (a source
    // piece covering it, or its own row), for the screen to scroll to.
    QString revealEntry(QString entryId);
    const QSet<QString>& highlightedEntryIds() const { return highlightedEntryIds_; }
    bool hasHighlightTask() const { return highlightTask_ != nullptr; }
    void setSleep(Sleep sleep) { sleep_ = std::move(sleep); }

    // The Thread's drafts as the local database holds them, replaced by every change.
    const std::vector<ActionDraft>& drafts() const { return drafts_; }

signals:
    // The model came, went or was replaced, or what decides the body changed.
    void modelChanged();
    void bodyStateChanged();
    void foldsChanged();
    void isPuttingBackChanged();
    void draftsChanged();
    void highlightedEntryIdsChanged();

private:
    ThreadTabState& tabState() const;
    void watchModel();
    void updateBodyState();
    QCoro::Task<void> loadThread();
    QCoro::Task<void> prefetchNeighbours();
    std::shared_ptr<ThreadDetailViewModel> makeModel(const QString& threadId, const Services& services) const;
    void afterLoad(ThreadDetailViewModel& model);
    void titleTab(const ThreadDetailViewModel& model);
    void keepTabTitle();
    void syncPlayer(const ThreadDetailViewModel& model);
    QCoro::Task<void> moveLater();
    // Runs the operation on the kept model with the signed-in client; nothing without either.
    void actOnModel(std::function<QCoro::Task<void>(ThreadDetailViewModel&, std::shared_ptr<APIClient>)> act);
    // Both observations follow the screen's identity: the database, and for the count whether the
    // tab keeps a model; each starts again when its key changes.
    void restartObservations();
    void stopObservations();
    QCoro::Task<void> reloadIfNewEmailDiffers(qint64 count);
    void setDrafts(std::vector<ActionDraft> drafts);
    void setHighlightedEntryIds(QSet<QString> ids);
    void cancelHighlightTask();

    AppState& appState_;
    ServicesSource services_;
    const QString threadId_;
    const QString tabId_;
    std::shared_ptr<MacTabSession> session_;
    ThreadsPlayerState* playerState_;
    QPointer<ThreadDetailViewModel> watchedModel_;
    QMetaObject::Connection watchedResponse_;
    QMetaObject::Connection watchedEvidence_;
    BodyState bodyState_ = BodyState::loading;
    bool appeared_ = false;
    // Each ends its observation; empty while none runs.
    std::function<void()> stopCount_;
    std::function<void()> stopDrafts_;
    // What the running observations were started for.
    std::pair<AppDatabase*, bool> countKey_{nullptr, false};
    AppDatabase* draftsKey_ = nullptr;
    std::vector<ActionDraft> drafts_;
    SectionFolds folds_{{QStringLiteral("sent-drafts")}};
    bool isPuttingBack_ = false;
    MoveLater moveLater_;
    QSet<QString> highlightedEntryIds_;
    // Set to true to cancel the pending end of the highlight; none while no highlight is pending.
    std::shared_ptr<bool> highlightTask_;
    Sleep sleep_;
};

} // namespace keldra
