#pragma once

#include <QObject>

namespace keldra {

class AppState;
struct ActionGateReturn;

// Opens the action a gate return names when no surface on screen waits for it (the gate was
// started in an earlier run, or its tab was closed): the task's tab opens on that action, whose
// load asks the backend for the action as it is after the gate.
class TaskGateResume : public QObject {
    Q_OBJECT

public:
    // One per window state, made on first use.
    static TaskGateResume& of(AppState& state);

private:
    explicit TaskGateResume(AppState& state);
    void resume(const ActionGateReturn& gateReturn);

    AppState& state_;
};

} // namespace keldra
