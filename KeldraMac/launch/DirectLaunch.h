#pragma once

#include <QCoroTask>
#include <QObject>

namespace keldra {

// The launch coordinator's state: whether the one-time move of an older edition's data needs the
// user (access, conflicts, a failure) or is running before the program may go on. Nothing moves
// data yet, so the state stays ready until that work arrives.
class DirectLaunch : public QObject {
    Q_OBJECT

public:
    enum class State { needsAccess, conflicts, failed, preparing, moving, ready };

    static DirectLaunch& shared();

    State state() const { return state_; }
    void setState(State state);
    // The states in which the storage-transition screen takes the whole window.
    bool showsTransition() const;

    // The one-time move of an older edition's data; returns when launching may go on. This edition
    // has no older one to move from, so launching goes on at once.
    QCoro::Task<void> prepare();

signals:
    void stateChanged();

private:
    using QObject::QObject;
    State state_ = State::ready;
};

} // namespace keldra
