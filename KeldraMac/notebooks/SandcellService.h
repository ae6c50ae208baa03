#pragma once

#include "notebooks/LocalPythonStatus.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

namespace keldra {

class APIClient;

// The notebook runtime's front. For now it carries what other parts read of it (whether a
// notebook is running cells or starting a session) and the backend client it was launched with;
// no notebook runtime exists yet. Main thread only.
class SandcellService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasActiveWork READ hasActiveWork WRITE setHasActiveWork NOTIFY hasActiveWorkChanged)

public:
    // How far the notebook runtime is prepared on this computer.
    enum class RuntimeState { notSetUp, settingUp, setupFailed, unsupported, prepared };

    static SandcellService& shared();

    RuntimeState runtimeState() const { return runtimeState_; }
    // Set by whatever prepares the runtime; notifies only on a change.
    void setRuntimeState(RuntimeState state);
    // This computer's readiness to run Python for a chat, from the runtime's state.
    std::optional<LocalPythonStatus> chatPythonStatus() const;

    bool hasActiveWork() const { return hasActiveWork_; }
    void setHasActiveWork(bool active);

    void launch(std::shared_ptr<APIClient> apiClient);
    // Whether any notebook has a run loop; none exist yet.
    bool hasOpenNotebooks() const { return false; }
    // Ends every notebook run and session; returns when they have ended or the limit has passed.
    QCoro::Task<void> shutdown(std::chrono::milliseconds limit);

signals:
    void hasActiveWorkChanged(bool active);
    void runtimeStateChanged();

private:
    SandcellService() = default;

    bool hasActiveWork_ = false;
    RuntimeState runtimeState_ = RuntimeState::notSetUp;
    std::shared_ptr<APIClient> apiClient_;
};

} // namespace keldra
