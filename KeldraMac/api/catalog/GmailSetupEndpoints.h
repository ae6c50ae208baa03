/*
 * Declares the client-backed implementation of the Gmail onboarding interface.
 */
#pragma once

#include "api/APIClient.h"
#include "api/catalog/GmailOnboardingServing.h"

namespace keldra {

// The Gmail setup state at "/api/private/mobile/gmail/setup".
class GmailSetupEndpoints final : public GmailOnboardingServing {
public:
    explicit GmailSetupEndpoints(APIClient client) : client_(std::move(client)) {}

    QCoro::Task<GmailSetupState> gmailSetupState() const override;
    QCoro::Task<GmailSetupState> dismissGmailSetup() const override;

private:
    // Held by value, so the caller's client object need not outlive this one.
    APIClient client_;
};

} // namespace keldra
