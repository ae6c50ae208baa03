#pragma once

#include "codebase/CodexChecking.h"

#include <QObject>
#include <QString>

#include <functional>
#include <variant>
#include <vector>

namespace keldra {

class Defaults;

// Where the Codex program is and whether the service can run investigations with it.
struct CodexSetup {
    struct Ready {
        CodexCheck check;
        bool operator==(const Ready&) const = default;
    };
    struct Missing {
        std::vector<QString> searched;
        bool operator==(const Missing&) const = default;
    };
    struct Unsupported {
        QString path;
        QString problem;
        bool operator==(const Unsupported&) const = default;
    };
    struct Unreachable {
        QString message;
        bool operator==(const Unreachable&) const = default;
    };
    struct Unchecked {
        bool operator==(const Unchecked&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    using Value = std::variant<Unchecked, Checking, Ready, Missing, Unsupported, Unreachable>;
    Value value;

    const CodexCheck* ready() const;
    bool operator==(const CodexSetup&) const = default;
};

// Finds the Codex program: the one the user chose first, then the usual places, each judged by the
// service. Only a chosen program found ready is remembered. Main thread only.
class CodexLocator : public QObject {
    Q_OBJECT

public:
    static inline const QString pathKey = QStringLiteral("keldra_codex_path");
    static inline const QString noReason = QStringLiteral("This Codex cannot run investigations.");

    CodexLocator(Defaults& defaults, std::vector<QString> candidates,
                 std::function<bool(const QString&)> isExecutable, QObject* parent = nullptr);

    static std::vector<QString> defaultCandidates(const QString& home);
    static bool isExecutableFile(const QString& path);

    const CodexSetup& setup() const { return setup_; }
    std::optional<QString> storedPath() const;

    QCoro::Task<void> refresh(CodexChecking& checker);
    QCoro::Task<void> choose(QString program, CodexChecking& checker);

signals:
    void setupChanged();

private:
    void setSetup(CodexSetup setup);
    std::vector<QString> places() const;

    Defaults& defaults_;
    std::vector<QString> candidates_;
    std::function<bool(const QString&)> isExecutable_;
    CodexSetup setup_;
};

} // namespace keldra
