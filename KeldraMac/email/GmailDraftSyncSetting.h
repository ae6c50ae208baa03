#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace keldra {

class APIClient;
class AppState;

// Whether drafts written here are also kept as Gmail drafts; one shared instance for every screen
// that shows the setting. Setters notify only on a change.
class GmailDraftSyncSetting : public QObject {
    Q_OBJECT

public:
    explicit GmailDraftSyncSetting(QObject* parent = nullptr) : QObject(parent) {}

    // The setting kept beside the window's state for the whole run and reset at each sign-out; made
    // the first time it is asked for.
    static GmailDraftSyncSetting& shared(AppState& state);

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    bool isAvailable() const { return isAvailable_; }
    void setIsAvailable(bool available);
    bool isLoaded() const { return isLoaded_; }
    void setIsLoaded(bool loaded);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> message);

    // Back to off, not available, not loaded and no error; only the fields that change notify.
    void reset();

    // Reads the user's settings; a failure changes nothing and shows nothing. Never throws.
    QCoro::Task<void> load(const APIClient& client);
    // The switch: moves at once, then follows the backend's answer, or moves back with a sentence
    // when the change fails. Never throws.
    QCoro::Task<void> setOn(bool on, const APIClient& client);

signals:
    void isOnChanged();
    void isAvailableChanged();
    void isLoadedChanged();
    void errorMessageChanged();

private:
    bool isOn_ = false;
    bool isAvailable_ = false;
    bool isLoaded_ = false;
    std::optional<QString> errorMessage_;
};

} // namespace keldra
