#include "launch/DirectLaunch.h"

#include <QCoreApplication>

namespace keldra {

DirectLaunch& DirectLaunch::shared()
{
    static auto* instance = new DirectLaunch(QCoreApplication::instance());
    return *instance;
}

void DirectLaunch::setState(State state)
{
    if (state == state_)
        return;
    state_ = state;
    emit stateChanged();
}

bool DirectLaunch::showsTransition() const
{
    return state_ != State::preparing && state_ != State::ready;
}

QCoro::Task<void> DirectLaunch::prepare()
{
    setState(State::ready);
    co_return;
}

} // namespace keldra
