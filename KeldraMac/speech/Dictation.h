#pragma once

#include "core/Clock.h"
#include "core/PlatformWords.h"
#include "speech/DictationEngine.h"
#include "speech/DictationTextTarget.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace keldra {

// Speaking into a text editor: words appear while recognised, settle when a phrase ends, and
// dictation goes on with a new recogniser per phrase until stopped. Main thread only.
class Dictation : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { unavailable, denied, off, starting, listening };
        Kind kind = Kind::off;
        // The user's message, for unavailable and denied.
        QString message;

        static State unavailable(QString message) { return {Kind::unavailable, std::move(message)}; }
        static State denied(QString message) { return {Kind::denied, std::move(message)}; }
        static State off() { return {}; }
        static State starting() { return {Kind::starting, {}}; }
        static State listening() { return {Kind::listening, {}}; }
        bool operator==(const State&) const = default;
    };

    // The answer of the access check: granted without a message.
    struct Access {
        bool granted = false;
        QString message;
        static Access grant() { return {true, {}}; }
        static Access deny(QString message) { return {false, std::move(message)}; }
    };

    using EngineFactory = std::function<std::unique_ptr<DictationEngine>()>;
    using Authorizer = std::function<QCoro::Task<Access>()>;
    // Makes the target over the editor, at the moment dictation begins; an empty factory, or one
    // giving none, stands for a missing editor.
    using TargetFactory = std::function<std::unique_ptr<DictationTextTarget>()>;

    static inline const QString microphoneMessage = PlatformWords::local(QStringLiteral(
        "Dictation needs the microphone. Allow Keldra in System Settings ▸ Privacy & Security ▸ Microphone, then try again."));
    static inline const QString couldNotHearMessage = QStringLiteral(
        "Dictation stopped: it could not hear anything. Check the microphone, then try again.");
    static inline const QString couldNotStartMessage = QStringLiteral("Dictation could not start. Typing still works.");

    Dictation(EngineFactory makeEngine = defaultMakeEngine(), Authorizer authorize = defaultAuthorize(),
              const Clock& now = Clock::system(), QObject* parent = nullptr);
    ~Dictation() override;

    const State& state() const { return state_; }

    // For a dictation that is a member of its owner and so made with the defaults: the engine and
    // the access check of the next start.
    void setEngineFactory(EngineFactory makeEngine) { makeEngine_ = std::move(makeEngine); }
    void setAuthorizer(Authorizer authorize) { authorize_ = std::move(authorize); }

    QCoro::Task<void> start(TargetFactory into);
    void stop();

    // A recogniser on this machine, in the user's locale of the moment.
    static EngineFactory defaultMakeEngine();
    // A microphone to record from; recognition runs on this machine and needs no permission.
    static Authorizer defaultAuthorize();

signals:
    void stateChanged();

private:
    void setState(State state);
    void beginPhrase();
    void handle(std::uint64_t engineSerial, const DictationUpdate& update);
    void restart();
    void endEngine();

    EngineFactory makeEngine_;
    Authorizer authorize_;
    const Clock& now_;
    State state_;
    std::unique_ptr<DictationEngine> engine_;
    // Tells the running engine's updates from those of engines already replaced.
    std::uint64_t engineSerial_ = 0;
    std::unique_ptr<DictationTextTarget> inserter_;
    std::vector<std::chrono::steady_clock::time_point> restarts_;
};

} // namespace keldra
