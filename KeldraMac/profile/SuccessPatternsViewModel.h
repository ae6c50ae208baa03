#pragma once

#include "profile/SuccessPatternsService.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace keldra {

// The state of the success patterns section. Main thread only; views watch the change signals.
class SuccessPatternsViewModel : public QObject {
    Q_OBJECT

public:
    enum class Phase { loading, hidden, failed, ready };

    explicit SuccessPatternsViewModel(QObject* parent = nullptr);

    const std::optional<SuccessPatternsService>& client() const { return client_; }
    // Every assignment notifies: a new client means the patterns are to be read again.
    void setClient(std::optional<SuccessPatternsService> client);
    Phase phase() const { return phase_; }

    QCoro::Task<void> load();

signals:
    void clientChanged();
    void phaseChanged();

private:
    void setPhase(Phase phase);

    std::optional<SuccessPatternsService> client_;
    Phase phase_ = Phase::loading;
};

} // namespace keldra
