/*
 * Describes what the launcher can be asked to do as small value structs, one for each outcome,
 * gathered in a single variant. A struct carries just the data its own outcome needs, and those
 * without data are told apart by their type alone. Two actions are equal when they hold the same
 * alternative with equal fields.
 */
#pragma once

#include "api/models/EmailRef.h"
#include "api/models/MemoryType.h"
#include "api/models/TaskActionType.h"
#include "core/MacSection.h"
#include "imports/ImportMenuChoice.h"
#include "search/LauncherDeliverable.h"

#include <QString>

#include <optional>
#include <variant>

namespace keldra {

namespace launcher_action {

// Built without arguments it names the home section and no particular item.
struct OpenTab {
    MacSection section = MacSection::home;
    std::optional<QString> itemId;
    QString title;

    bool operator==(const OpenTab&) const = default;
};

struct OpenPlan {
    QString taskId;
    QString title;

    bool operator==(const OpenPlan&) const = default;
};

struct StartRecording {
    std::optional<MemoryType> type;

    bool operator==(const StartRecording&) const = default;
};

struct OpenEmail {
    EmailRef ref;
    QString title;

    bool operator==(const OpenEmail&) const = default;
};

struct StartChat {
    QString message;

    bool operator==(const StartChat&) const = default;
};

struct NewDocument {
    std::optional<TaskActionType> type;

    bool operator==(const NewDocument&) const = default;
};

struct PlanTask {
    // No optional is needed around it: a deliverable whose type is empty already stands for
    // automatic.
    LauncherDeliverable deliverable;
    QString title;

    bool operator==(const PlanTask&) const = default;
};

struct ImportFile {
    ImportMenuChoice choice = ImportMenuChoice::audio;

    bool operator==(const ImportFile&) const = default;
};

// Even an empty struct declares its equality, because comparing two variants needs the operator of
// each alternative.
struct SignIn {
    bool operator==(const SignIn&) const = default;
};

struct OpenEmailSettings {
    bool operator==(const OpenEmailSettings&) const = default;
};

struct NewTextNote {
    bool operator==(const NewTextNote&) const = default;
};

} // namespace launcher_action

// What the launcher carries out once the user has picked something: a search row, a tile, a task
// line or an import kind.
using LauncherAction =
    std::variant<launcher_action::OpenTab, launcher_action::OpenPlan, launcher_action::StartRecording,
                 launcher_action::OpenEmail, launcher_action::StartChat, launcher_action::NewDocument,
                 launcher_action::PlanTask, launcher_action::ImportFile, launcher_action::SignIn,
                 launcher_action::OpenEmailSettings, launcher_action::NewTextNote>;

} // namespace keldra
