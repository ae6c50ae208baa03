#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace keldra {

// One draft written with a codebase in view, as its coordinator follows it.
struct GroundedRunState {
    // How far the finished document rests on answers from the code.
    enum class Grounding { grounded, partial, ungrounded, unknown };

    struct Phase {
        struct Preparing {
            bool operator==(const Preparing&) const = default;
        };
        struct Starting {
            bool operator==(const Starting&) const = default;
        };
        struct Attaching {
            bool operator==(const Attaching&) const = default;
        };
        struct CheckingCode {
            int asked = 0;
            int answered = 0;
            bool operator==(const CheckingCode&) const = default;
        };
        struct WaitingForComputer {
            std::optional<QString> name;
            bool operator==(const WaitingForComputer&) const = default;
        };
        struct Writing {
            bool operator==(const Writing&) const = default;
        };
        struct Finished {
            Grounding grounding = Grounding::unknown;
            bool operator==(const Finished&) const = default;
        };
        struct Failed {
            QString message;
            bool operator==(const Failed&) const = default;
        };
        using Value = std::variant<Preparing, Starting, Attaching, CheckingCode, WaitingForComputer, Writing, Finished, Failed>;
        Value value;
        bool operator==(const Phase&) const = default;
    };

    // The failure a run stopped by the user ends with, exactly.
    static inline const QString stoppedMessage = QStringLiteral("Stopped. You can write it again.");

    QUuid designID;
    std::optional<QString> assetID;
    QString stepKey;
    std::optional<QUuid> folderID;
    Phase phase;
    // Access to the folder ended during the run.
    bool lostCodebase = false;
    std::optional<QString> guidance;

    bool operator==(const GroundedRunState&) const = default;
};

} // namespace keldra
