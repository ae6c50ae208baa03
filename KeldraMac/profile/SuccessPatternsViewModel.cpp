#include "profile/SuccessPatternsViewModel.h"

namespace keldra {

SuccessPatternsViewModel::SuccessPatternsViewModel(QObject* parent)
    : QObject(parent)
{
}

void SuccessPatternsViewModel::setClient(std::optional<SuccessPatternsService> client)
{
    client_ = std::move(client);
    emit clientChanged();
}

// The patterns endpoint is not read yet: the section stays hidden with or without a client.
QCoro::Task<void> SuccessPatternsViewModel::load()
{
    setPhase(Phase::hidden);
    co_return;
}

void SuccessPatternsViewModel::setPhase(Phase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    emit phaseChanged();
}

} // namespace keldra
