#pragma once

#include "platform/UserNotificationCenter.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <qcorotask.h>

#include <functional>
#include <optional>

namespace keldra {

// Warns five minutes before a recording stops by itself (ten minutes without speech, four hours in
// all) and stops it when a limit is reached. Main thread only.
class RecordingSilenceAlert : public QObject {
    Q_OBJECT

public:
    // Also the reason of an automatic stop. Raw values "noSpeech" and "timeLimit".
    enum class Warning { noSpeech, timeLimit };

    static QString toRaw(Warning warning);
    static std::optional<Warning> fromRaw(const QString& raw);

    static constexpr int checkIntervalSeconds = 5;
    static constexpr double noSpeechWarningSeconds = 300;
    static constexpr double noSpeechStopSeconds = 600;
    static constexpr double timeLimitWarningSeconds = 14'100;
    static constexpr double timeLimitStopSeconds = 14'400;
    static constexpr const char* requestIdentifier = "recording-auto-stop";

    struct Watch {
        std::function<double()> noSpeechSeconds;
        std::function<double()> elapsedSeconds;
        std::function<void()> keep;
        std::function<void()> stopNow;
        std::function<QCoro::Task<void>(Warning)> autoStop;
        std::function<void()> show;
    };

    explicit RecordingSilenceAlert(UserNotificationCenter& center, QObject* parent = nullptr);

    // Checks every five seconds until cancel() or an automatic stop.
    void watch(Watch watch);
    // Ends the watch and withdraws any warning shown.
    void cancel();
    // One check of the limits; the watch's timer calls it.
    QCoro::Task<void> check();
    // The user's answer to a warning: "STOP_RECORDING", "KEEP_RECORDING" or the click on it.
    void answer(const QString& action);

    bool isWatching() const { return watch_.has_value(); }
    std::optional<Warning> posted() const { return posted_; }
    UserNotificationCenter& center() const { return center_; }

    // The notification of a warning, and the category that gives it its actions.
    static UserNotificationCenter::Request request(Warning warning);
    static UserNotificationCenter::Category category(Warning warning);

signals:
    void postedChanged();

private:
    // Registers both warnings' categories, answered by this alert, and publishes them.
    void registerCategories();
    void post(Warning warning, double noSpeechSeconds);
    void withdraw();
    void finish();

    UserNotificationCenter& center_;
    std::optional<Watch> watch_;
    std::optional<Warning> posted_;
    QTimer timer_;
    bool checking_ = false;
};

} // namespace keldra
