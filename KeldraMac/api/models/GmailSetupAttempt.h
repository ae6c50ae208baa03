#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Why a run that prepares an account's mail failed.
enum class GmailSetupFailure {
    accountUnavailable,
    emailNotRead,
    unverified,
    indexFailed,
    threadBuildFailed,
    runFailed,
    unknown,
};

// How much of the mailbox a run covered.
struct GmailSetupCoverage {
    qint64 planned = 0;
    qint64 unchanged = 0;
    qint64 deferred = 0;
    bool complete = false;
    bool partial = false;

    bool operator==(const GmailSetupCoverage&) const = default;
};

// One run of the backend that prepares an account's mail and builds Threads from it.
struct GmailSetupAttempt {
    enum class Stage { waiting, preparing, finished, unknown };
    enum class Outcome { ready, completedEmpty, failed, unknown };
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;

        bool operator==(const Progress&) const = default;
    };

    QString id;
    qint64 version = 0;
    QString providerId;
    QString address;
    Stage stage = Stage::unknown;
    std::optional<QString> phase;
    std::optional<Progress> progress;
    std::optional<Outcome> outcome;
    std::optional<GmailSetupFailure> failure;
    std::optional<GmailSetupCoverage> coverage;

    bool operator==(const GmailSetupAttempt&) const = default;
};

// Each enumeration converts to and from its wire text; a text that names no case gives none here,
// while decoding reads it as unknown, so a newer backend value never fails a record.
namespace gmail_setup_failure {
QString toRaw(GmailSetupFailure failure);
std::optional<GmailSetupFailure> fromRaw(const QString& raw);
} // namespace gmail_setup_failure

namespace gmail_setup_attempt_stage {
QString toRaw(GmailSetupAttempt::Stage stage);
std::optional<GmailSetupAttempt::Stage> fromRaw(const QString& raw);
} // namespace gmail_setup_attempt_stage

namespace gmail_setup_attempt_outcome {
QString toRaw(GmailSetupAttempt::Outcome outcome);
std::optional<GmailSetupAttempt::Outcome> fromRaw(const QString& raw);
} // namespace gmail_setup_attempt_outcome

void from_json(const json::Json& j, GmailSetupFailure& failure);
void from_json(const json::Json& j, GmailSetupCoverage& coverage);
void from_json(const json::Json& j, GmailSetupAttempt::Stage& stage);
void from_json(const json::Json& j, GmailSetupAttempt::Outcome& outcome);
void from_json(const json::Json& j, GmailSetupAttempt::Progress& progress);
void from_json(const json::Json& j, GmailSetupAttempt& attempt);

} // namespace keldra
