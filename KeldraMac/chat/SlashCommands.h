#pragma once

#include "api/models/ChatSkillState.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace keldra {

struct LocalCodingStatus;
struct LocalPythonStatus;

// What sending one message must do, by the skill its first word names.
struct SlashRoute {
    enum class Kind {
        send,           // send it; `command` is the named skill's command, none for a plain message
        refuse,         // the named skill (`skillId`) is not ready here; nothing is sent
        chooseCodebase, // hold it (with `command`) until the user picks a codebase
        showSkills,     // it named the skills overview: open that instead of sending
    };

    Kind kind = Kind::send;
    std::optional<QString> command;
    QString skillId;

    static SlashRoute send(std::optional<QString> command) { return {Kind::send, std::move(command), {}}; }
    static SlashRoute refuse(QString skillId) { return {Kind::refuse, std::nullopt, std::move(skillId)}; }
    static SlashRoute chooseCodebase(QString command) { return {Kind::chooseCodebase, std::move(command), {}}; }
    static SlashRoute showSkills() { return {Kind::showSkills, std::nullopt, {}}; }

    bool operator==(const SlashRoute&) const = default;
};

// The skills one compose box offers as slash commands, in menu order, with whether its owner is
// refreshing them. Starts with the built-in list of its surface and platform, so the menu and the
// routing work before the backend answers. Main thread only; the setters notify only on a change.
class SlashCommands : public QObject {
    Q_OBJECT

public:
    // A message that names a skill: the skill and what follows its command, trimmed.
    struct Parsed {
        ChatSkillState skill;
        QString argument;
    };

    SlashCommands(ChatSkillSurface surface, ChatSkillPlatform platform, QObject* parent = nullptr);

    const std::vector<ChatSkillState>& skills() const { return skills_; }
    void setSkills(std::vector<ChatSkillState> skills);
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool loading);
    ChatSkillSurface surface() const { return surface_; }
    ChatSkillPlatform platform() const { return platform_; }

    // The skills to list for a partly typed command: those whose command begins with the
    // lower-cased query, then the others whose lower-cased title contains it; all for an empty query.
    static std::vector<ChatSkillState> matches(const QString& query, const std::vector<ChatSkillState>& skills);
    // The first skill whose command equals the message's first word after "/", lower-cased.
    static std::optional<Parsed> parse(const QString& text, const std::vector<ChatSkillState>& skills);
    static SlashRoute route(const QString& text, const std::vector<ChatSkillState>& skills);

    // Fold this computer's readiness into the "coding" and "python" skills; none, a list without
    // the skill, or a skill that is off or belongs to another device leaves the list alone.
    void applyCoding(const std::optional<LocalCodingStatus>& status);
    void applyPython(const std::optional<LocalPythonStatus>& status);

signals:
    void skillsChanged();
    void isLoadingChanged();

private:
    // The first skill with the id, when one may take this computer's readiness.
    std::vector<ChatSkillState>::const_iterator localSkill(const QString& id) const;

    ChatSkillSurface surface_;
    ChatSkillPlatform platform_;
    std::vector<ChatSkillState> skills_;
    bool isLoading_ = false;
};

// The chat surfaces' routing of a message before it is sent: the same as SlashCommands::route.
inline SlashRoute resolveSlashCommand(const QString& text, const std::vector<ChatSkillState>& skills)
{
    return SlashCommands::route(text, skills);
}

} // namespace keldra
