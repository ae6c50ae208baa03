#pragma once

#include "codebase/CodexActivityRecords.h"
#include "codebase/CodexAnswer.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace keldra {

// One investigation of the Codex log as the activity pane shows it: the question, its status, the
// replies Codex wrote while working and its final answer.
struct CodexQuestionGroup {
    struct Status {
        enum class Kind { failed, notDelivered, working, answered, partial, needsContext, late, unknown };
        Kind kind = Kind::unknown;
        std::optional<QString> carried;

        // From a question row's state, compared exactly.
        static Status of(const QString& state, const std::optional<QString>& detail);
        QString label() const;
        std::optional<QString> note() const;
        bool operator==(const Status&) const = default;
    };

    QString id;
    std::optional<QString> question;
    Status status;
    std::optional<QDateTime> askedAt;
    std::vector<CodexReplyRecord> progress;
    std::optional<CodexAnswer> answer;
    // The final reply when it began like JSON but did not decode; never with an answer.
    std::optional<CodexReplyRecord> rawFinal;

    bool operator==(const CodexQuestionGroup&) const = default;

    // One group per investigation, latest asked first.
    static std::vector<CodexQuestionGroup> build(const std::vector<CodexQuestionRecord>& questions,
                                                 const std::vector<CodexReplyRecord>& replies);
    static CodexQuestionGroup make(QString id, std::optional<QString> question, Status status,
                                   std::optional<QDateTime> askedAt, std::vector<CodexReplyRecord> replies);
};

} // namespace keldra
