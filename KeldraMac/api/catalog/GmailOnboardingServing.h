#pragma once

#include "api/models/GmailSetupState.h"

#include <QCoroTask>

namespace keldra {

// What the Gmail onboarding asks of the backend: the setup state, and putting the setup aside.
class GmailOnboardingServing {
public:
    virtual ~GmailOnboardingServing() = default;

    virtual QCoro::Task<GmailSetupState> gmailSetupState() const = 0;
    // The state afterwards, with dismissed set.
    virtual QCoro::Task<GmailSetupState> dismissGmailSetup() const = 0;
};

} // namespace keldra
