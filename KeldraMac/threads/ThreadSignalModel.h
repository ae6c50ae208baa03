#pragma once

#include "api/models/APILatestItem.h"
#include "threads/SuccessSignalState.h"
#include "threads/SuccessSignalTarget.h"
#include "threads/ThreadUpdatesServing.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

// A Thread's success signal and user updates as its screen offers them: the thumb on the latest
// item, the signal panel's presence, and the start of a new update. Every signal change shows at
// once and is sent at once; a failed send rolls back only while nothing changed since. Main thread
// only; kept by the screen for the Thread it shows.
class ThreadSignalModel : public QObject {
    Q_OBJECT

public:
    static inline const QString createFailedText = QStringLiteral("Couldn't start an update. Try again.");
    static inline const QString saveFailedText = QStringLiteral("Couldn't save that. Try again.");

    ThreadSignalModel(QString threadId, std::shared_ptr<ThreadUpdatesServing> client, QObject* parent = nullptr);

    const QString& threadId() const { return threadId_; }
    const std::optional<SuccessSignalState>& state() const { return state_; }
    const std::optional<APILatestItem>& latest() const { return latest_; }
    bool isPanelOpen() const { return isPanelOpen_; }
    void setIsPanelOpen(bool open);
    bool isUnavailable() const { return isUnavailable_; }
    bool isCreatingUpdate() const { return isCreatingUpdate_; }
    const std::optional<QString>& error() const { return error_; }

    // Called with each new detail reply: available when the reply offers updates and the Thread is
    // not archived. The backend's signal for the latest item wins; without one, a local state for
    // the same item survives (its send may not be reflected yet); a new item starts without a thumb.
    void apply(const std::optional<APILatestItem>& latest, const std::optional<APISuccessSignal>& signal,
               bool available);
    // A thumbs tap: nothing without a state.
    QCoro::Task<void> tap(SuccessSignalDirection direction);
    // The panel's save: re-aims the signal (at the state's own target when none is given), sets the
    // detail and closes the panel. Nothing without a state.
    QCoro::Task<void> save(std::optional<SuccessSignalTarget> target, QString detail);
    // Creates a new update note and answers its id; nothing while one is being created, and nothing
    // (with `error` set, or the model marked unavailable on a 404) when the backend refuses. Returns
    // at once without touching the model when it was destroyed meanwhile.
    QCoro::Task<std::optional<QString>> createUpdate();

signals:
    void changed();

private:
    QCoro::Task<void> send(SuccessSignalState next, std::optional<SuccessSignalState> previous);
    void setState(std::optional<SuccessSignalState> state);
    void setLatest(std::optional<APILatestItem> latest);
    void setIsUnavailable(bool unavailable);
    void setIsCreatingUpdate(bool creating);
    void setError(std::optional<QString> error);

    QString threadId_;
    std::shared_ptr<ThreadUpdatesServing> client_;
    std::optional<SuccessSignalState> state_;
    std::optional<APILatestItem> latest_;
    bool isPanelOpen_ = false;
    bool isUnavailable_ = false;
    bool isCreatingUpdate_ = false;
    std::optional<QString> error_;
};

} // namespace keldra
