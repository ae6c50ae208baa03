#pragma once

#include <QObject>

namespace keldra {

// The state of connecting Gmail, kept for the whole run so onboarding survives closing its screen.
// Its setup state arrives with the Gmail onboarding screens.
class GmailOnboardingViewModel : public QObject {
    Q_OBJECT

public:
    explicit GmailOnboardingViewModel(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace keldra
