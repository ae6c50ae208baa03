#pragma once

#include "api/models/EmailRef.h"
#include "core/MacSection.h"

#include <QString>

#include <optional>
#include <variant>

namespace keldra {

namespace launcher_action {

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

struct OpenEmail {
    EmailRef ref;
    QString title;

    bool operator==(const OpenEmail&) const = default;
};

struct StartChat {
    QString message;

    bool operator==(const StartChat&) const = default;
};

struct OpenEmailSettings {
    bool operator==(const OpenEmailSettings&) const = default;
};

} // namespace launcher_action

// What the launcher carries out after the user opened a row of its search.
using LauncherAction = std::variant<launcher_action::OpenTab, launcher_action::OpenPlan, launcher_action::OpenEmail,
                                    launcher_action::StartChat, launcher_action::OpenEmailSettings>;

} // namespace keldra
