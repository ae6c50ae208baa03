#pragma once

#include "threads/ThreadUpdatesServing.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

// A Thread's user updates as its screen offers them: whether they are offered, and the start of a
// new one. Main thread only; kept by the screen for the Thread it shows.
class ThreadSignalModel : public QObject {
    Q_OBJECT

public:
    static inline const QString createFailedText = QStringLiteral("Couldn't start an update. Try again.");

    ThreadSignalModel(QString threadId, std::shared_ptr<ThreadUpdatesServing> client, QObject* parent = nullptr);

    bool isUnavailable() const { return isUnavailable_; }
    bool isCreatingUpdate() const { return isCreatingUpdate_; }
    const std::optional<QString>& error() const { return error_; }

    // Called with each new detail reply: available when the reply offers updates and the Thread is
    // not archived.
    void apply(bool available);
    // Creates a new update note and answers its id; nothing while one is being created, and nothing
    // (with `error` set, or the model marked unavailable on a 404) when the backend refuses. Returns
    // at once without touching the model when it was destroyed meanwhile.
    QCoro::Task<std::optional<QString>> createUpdate();

signals:
    void changed();

private:
    void setIsUnavailable(bool unavailable);
    void setIsCreatingUpdate(bool creating);
    void setError(std::optional<QString> error);

    QString threadId_;
    std::shared_ptr<ThreadUpdatesServing> client_;
    bool isUnavailable_ = false;
    bool isCreatingUpdate_ = false;
    std::optional<QString> error_;
};

} // namespace keldra
