#pragma once

#include "api/catalog/GmailOnboardingServing.h"
#include "api/models/GmailSetupState.h"
#include "email/GmailConnecting.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace keldra {

class AppState;

// The state of connecting Gmail, kept for the whole run so onboarding survives closing its screen:
// the backend's setup state, whether it is being checked or worked on, a message, and the service,
// connector and finishing action it owns. Setters notify only when the value changes.
class GmailOnboardingViewModel : public QObject {
    Q_OBJECT

public:
    using FinishedAction = std::function<QCoro::Task<void>()>;

    explicit GmailOnboardingViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // The one model kept beside the window's state for its whole life; made the first time it is
    // asked for.
    static GmailOnboardingViewModel& shared(AppState& state);

    const std::optional<GmailSetupState>& state() const { return state_; }
    void setState(std::optional<GmailSetupState> state);
    bool isChecking() const { return isChecking_; }
    void setIsChecking(bool checking);
    bool isWorking() const { return isWorking_; }
    void setIsWorking(bool working);
    bool readFailed() const { return readFailed_; }
    void setReadFailed(bool failed);
    bool isUnsupported() const { return isUnsupported_; }
    void setIsUnsupported(bool unsupported);
    const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> message);
    const std::optional<QString>& ownerId() const { return ownerId_; }
    void setOwnerId(std::optional<QString> ownerId);

    GmailOnboardingServing* serving() const { return serving_.get(); }
    void setServing(std::unique_ptr<GmailOnboardingServing> serving);
    GmailConnecting* connector() const { return connector_.get(); }
    void setConnector(std::unique_ptr<GmailConnecting> connector);
    const FinishedAction& onFinished() const { return onFinished_; }
    void setOnFinished(FinishedAction action);

    std::chrono::milliseconds pollInterval() const { return pollInterval_; }
    void setPollInterval(std::chrono::milliseconds interval);
    qint64 epoch() const { return epoch_; }
    void setEpoch(qint64 epoch);
    qint64 issued() const { return issued_; }
    void setIssued(qint64 issued);
    qint64 applied() const { return applied_; }
    void setApplied(qint64 applied);

signals:
    void stateChanged();
    void isCheckingChanged();
    void isWorkingChanged();
    void readFailedChanged();
    void isUnsupportedChanged();
    void messageChanged();
    void ownerIdChanged();
    // The service, the connector or the finishing action was replaced.
    void dependenciesChanged();
    void pollIntervalChanged();
    void countersChanged();

private:
    std::optional<GmailSetupState> state_;
    bool isChecking_ = false;
    bool isWorking_ = false;
    bool readFailed_ = false;
    bool isUnsupported_ = false;
    std::optional<QString> message_;
    std::optional<QString> ownerId_;
    std::unique_ptr<GmailOnboardingServing> serving_;
    std::unique_ptr<GmailConnecting> connector_;
    FinishedAction onFinished_;
    std::chrono::milliseconds pollInterval_ = std::chrono::seconds(3);
    qint64 epoch_ = 0;
    qint64 issued_ = 0;
    qint64 applied_ = 0;
};

} // namespace keldra
