/*
 * Keeps the list of slash-command skills and decides what a message beginning with a command
 * should do. parse finds the named skill, and route turns its kind, status and reason into a
 * SlashRoute. applyPython and applyCoding write this computer's readiness into a copy of the list
 * and hand it to setSkills, the one place after construction where skills_ changes, so a later
 * route on that list gives the new answer.
 */
#include "chat/SlashCommands.h"

#include "codebase/LocalCodingStatus.h"
#include "core/StoreIfChanged.h"
#include "notebooks/LocalPythonStatus.h"

#include <algorithm>

namespace keldra {

namespace {

using SkillStatus = ChatSkillState::Status;

bool takesLocalReadiness(const ChatSkillState& skill)
{
    return skill.status != SkillStatus::notHere && skill.status != SkillStatus::off;
}

} // namespace

SlashCommands::SlashCommands(ChatSkillSurface surface, ChatSkillPlatform platform, QObject* parent)
    : QObject(parent)
    , surface_(surface)
    , platform_(platform)
    , skills_(ChatSkillState::builtInSkills(surface, platform))
{
}

void SlashCommands::setSkills(std::vector<ChatSkillState> skills)
{
    if (storeIfChanged(skills_, std::move(skills)))
        emit skillsChanged();
}

void SlashCommands::setIsLoading(bool loading)
{
    if (storeIfChanged(isLoading_, loading))
        emit isLoadingChanged();
}

std::vector<ChatSkillState> SlashCommands::matches(const QString& query, const std::vector<ChatSkillState>& skills)
{
    const QString lowered = query.toLower();
    if (lowered.isEmpty())
        return skills;
    std::vector<ChatSkillState> byCommand;
    std::vector<ChatSkillState> byTitle;
    for (const ChatSkillState& skill : skills) {
        // Commands are compared as stored, so they have to be in lower case to match. Testing the
        // title only after the command fails keeps a skill from being listed twice.
        if (skill.command.startsWith(lowered))
            byCommand.push_back(skill);
        else if (skill.title.toLower().contains(lowered))
            byTitle.push_back(skill);
    }
    byCommand.insert(byCommand.end(), byTitle.begin(), byTitle.end());
    return byCommand;
}

// For "/Python  plot this " the word ends at index 7, so python is looked up and the argument is
// "plot this". A lone slash, a slash followed by a space and an unknown command all give no value.
std::optional<SlashCommands::Parsed> SlashCommands::parse(const QString& text, const std::vector<ChatSkillState>& skills)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('/')))
        return std::nullopt;
    qsizetype end = 1;
    while (end < trimmed.size() && !trimmed.at(end).isSpace())
        ++end;
    const QString typed = trimmed.mid(1, end - 1);
    const QString word = typed.toLower();
    if (word.isEmpty())
        return std::nullopt;
    const auto found = std::find_if(skills.begin(), skills.end(),
        [&word](const ChatSkillState& skill) { return skill.command == word; });
    if (found == skills.end())
        return std::nullopt;
    // The argument starts after the word as typed: lower-casing may change a word's length.
    return Parsed{*found, trimmed.mid(end).trimmed()};
}

// An unknown command counts as a plain message and is sent. The order of the tests matters: the
// status skill opens the overview even when it isn't ready, and several_codebases asks for a
// choice only once the skill is ready.
SlashRoute SlashCommands::route(const QString& text, const std::vector<ChatSkillState>& skills)
{
    const auto parsed = parse(text, skills);
    if (!parsed)
        return SlashRoute::send(std::nullopt);
    const ChatSkillState& skill = parsed->skill;
    if (skill.kind == QLatin1String("status"))
        return SlashRoute::showSkills();
    if (skill.status != SkillStatus::ready)
        return SlashRoute::refuse(skill.id);
    if (skill.kind == QLatin1String("coding") && skill.reason == QStringLiteral("several_codebases"))
        return SlashRoute::chooseCodebase(skill.command);
    return SlashRoute::send(skill.command);
}

// The iterator points into skills_, so it must be turned into an index before the list is
// replaced. The end iterator stands for both no such skill and one that can't take local
// readiness.
std::vector<ChatSkillState>::const_iterator SlashCommands::localSkill(const QString& id) const
{
    const auto found = std::find_if(skills_.begin(), skills_.end(),
        [&id](const ChatSkillState& skill) { return skill.id == id; });
    if (found == skills_.end() || !takesLocalReadiness(*found))
        return skills_.end();
    return found;
}

void SlashCommands::applyPython(const std::optional<LocalPythonStatus>& status)
{
    if (!status)
        return;
    const auto found = localSkill(QStringLiteral("python"));
    if (found == skills_.end())
        return;
    // The change is made on a copy because setSkills compares it with skills_; edited in place,
    // the two would be equal and skillsChanged would not be emitted.
    std::vector<ChatSkillState> skills = skills_;
    ChatSkillState& skill = skills[static_cast<size_t>(found - skills_.begin())];
    if (status->ready) {
        skill.status = SkillStatus::ready;
        skill.reason.reset();
        skill.fix.reset();
        skill.action.reset();
    }
    else {
        skill.status = SkillStatus::needsSetup;
        skill.reason = status->reason;
        skill.fix = status->fix;
        skill.action = QStringLiteral("settings/python");
    }
    setSkills(std::move(skills));
}

void SlashCommands::applyCoding(const std::optional<LocalCodingStatus>& status)
{
    if (!status)
        return;
    const auto found = localSkill(QStringLiteral("coding"));
    if (found == skills_.end())
        return;
    std::vector<ChatSkillState> skills = skills_;
    ChatSkillState& skill = skills[static_cast<size_t>(found - skills_.begin())];
    if (status->device)
        skill.device = status->device;
    if (status->ready) {
        // A setup reason of the backend's own (another device, a switched-off account) still holds.
        static const QString localReasons[] = {
            QStringLiteral("no_session"), QStringLiteral("checking"), QStringLiteral("several_codebases")};
        // Local readiness may lift a setup state only when its reason is missing or one of these
        // three. With no_session the skill becomes ready; with a reason outside the list its
        // status and reason stay as they were.
        const bool locallyHeld = skill.status == SkillStatus::ready
            || (skill.status == SkillStatus::needsSetup
                && (!skill.reason || std::find(std::begin(localReasons), std::end(localReasons), *skill.reason)
                        != std::end(localReasons)));
        if (locallyHeld) {
            skill.status = SkillStatus::ready;
            skill.fix.reset();
            // A ready skill can still carry several_codebases, which is what makes route ask for a
            // codebase.
            skill.reason = status->needsChoice ? std::optional(QStringLiteral("several_codebases")) : std::nullopt;
        }
    }
    else {
        skill.status = SkillStatus::needsSetup;
        // A part missing from the status leaves the earlier reason or fix in place.
        if (status->reason)
            skill.reason = status->reason;
        if (status->fix)
            skill.fix = status->fix;
        skill.action = QStringLiteral("settings/codebase");
    }
    setSkills(std::move(skills));
}

} // namespace keldra
