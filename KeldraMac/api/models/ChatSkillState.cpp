/*
 * Supplies the built-in skill lists for each surface and platform, turns a skill's status into
 * text, and converts skills to and from JSON. The lists combine three skills set up in code with
 * rows of a constant table; they are built on the first request and then shared by reference. One
 * table of status names serves decoding, encoding and the report, while the label shown for a
 * status is worded separately.
 */
#include "ChatSkillState.h"

#include "core/JsonCoder.h"
#include "core/PlatformWords.h"

#include <QStringList>

#include <array>
#include <utility>

namespace keldra {

namespace {

using Status = ChatSkillState::Status;

// The wire spelling of each status, searched in both directions. A status without a row would be
// written as an empty string, which fromRaw then rejects.
constexpr std::array<std::pair<Status, const char*>, 4> statusNames{{
    {Status::ready, "ready"},
    {Status::needsSetup, "needs_setup"},
    {Status::notHere, "not_here"},
    {Status::off, "off"},
}};

// One prompt skill as constant data; its texts are converted from UTF-8 when a list is built.
struct PromptSkillRow {
    const char* command;
    const char* title;
    const char* description;
    const char* argumentHint; // null when none
};

// Rows appear in the list in this order, and each command doubles as the skill's id. The array
// size must match the rows: a larger one would leave entries whose texts are null.
constexpr std::array<PromptSkillRow, 8> chatPromptSkills{{
    {"catchup", "Catch up", "What moved, what is owed and by whom, for a thread, a person or everything",
        "Acme, or a person"},
    {"owed", "What I owe", "What is on your plate now, in one list", nullptr},
    {"prep", "Prepare for a meeting",
        "A short brief before a meeting: last conversations, open commitments, recent email", "Dana tomorrow"},
    {"recap", "Recap a meeting", "The decisions and action items of a meeting, each with who said it and when",
        "yesterday\u2019s standup"},
    {"find", "Find", "Find where something was said, with the sources, not a summary", "the pricing we quoted Acme"},
    {"draft", "Draft a document", "Write a document in the background: a proposal, a brief, a summary",
        "a proposal for the Acme pilot"},
    {"email", "Draft an email", "Draft an email from what you have discussed with them", "Dana about the contract"},
    {"research", "Research", "Gather and synthesize what your record holds on a question, in the background",
        "what have customers said about onboarding?"},
}};

// These take the place of the chat prompts on the document surface; they are not added to them.
constexpr std::array<PromptSkillRow, 3> documentPromptSkills{{
    {"tighten", "Tighten", "Make the open document shorter and clearer without losing anything", "the second section"},
    {"critique", "Critique", "What a careful reader would question in the open document", nullptr},
    {"summarize", "Summarize", "The open document in a few lines", nullptr},
}};

// Null becomes an absent value rather than an empty string, so a skill without a hint can be told
// from one with a blank hint.
std::optional<QString> optionalUtf8(const char* text)
{
    return text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
}

// Builds one list in a fixed order: overview, coding, python, then the prompts of the surface. The
// platform affects the coding state and the python note, the surface only the prompts. Chat gives
// 3 + 8 = 11 skills, a document 3 + 3 = 6.
std::vector<ChatSkillState> makeBuiltInSkills(ChatSkillSurface surface, ChatSkillPlatform platform)
{
    std::vector<ChatSkillState> skills;

    ChatSkillState overview;
    overview.id = overview.command = QStringLiteral("skills");
    overview.title = QStringLiteral("Skills");
    overview.description = QStringLiteral("What Keldra chat can do here, and how to fix what is not ready");
    overview.kind = QStringLiteral("status");
    skills.push_back(std::move(overview));

    ChatSkillState coding;
    coding.id = coding.command = QStringLiteral("coding");
    coding.title = QStringLiteral("Ask Codex");
    coding.description =
        QStringLiteral("Ask Codex a question about your codebase, answered from the code with file and line citations");
    coding.argumentHint = QStringLiteral("where is billing computed?");
    coding.kind = QStringLiteral("coding");
    if (platform == ChatSkillPlatform::mac) {
        // A provisional state: statusLabel reads "Needs setup" while the fix text says that the
        // check is still running.
        coding.status = Status::needsSetup;
        coding.reason = QStringLiteral("checking");
        coding.fix = QString::fromUtf8("Checking your codebase\u2026");
        coding.action = QStringLiteral("settings/codebase");
    }
    else {
        // On the phone the skill stays in the list as notHere, so that its reason, fix and action
        // can point to the Mac.
        coding.status = Status::notHere;
        coding.reason = QStringLiteral("needs_mac");
        coding.fix = PlatformWords::local(QStringLiteral("Asking Codex needs Keldra on the Mac that has your codebase connected."));
        coding.action = QStringLiteral("open-mac");
    }
    skills.push_back(std::move(coding));

    ChatSkillState python;
    python.id = python.command = QStringLiteral("python");
    python.title = QStringLiteral("Python");
    // Texts that name the Mac pass through PlatformWords::local here, while the list is built, so
    // their wording is settled for as long as the list lives.
    python.description = PlatformWords::local(QStringLiteral("Analyze data with Python in a notebook on your Mac"));
    python.argumentHint = QStringLiteral("chart the stock prices in my data");
    python.kind = QStringLiteral("python");
    if (platform == ChatSkillPlatform::iphone)
        python.note = PlatformWords::local(QStringLiteral("Runs on your Mac"));
    skills.push_back(std::move(python));

    // Generic over its argument because the two tables are arrays of different sizes and thus
    // different types.
    const auto addPrompts = [&skills](const auto& rows) {
        for (const PromptSkillRow& row : rows) {
            ChatSkillState prompt;
            prompt.id = prompt.command = QString::fromUtf8(row.command);
            prompt.title = QString::fromUtf8(row.title);
            prompt.description = QString::fromUtf8(row.description);
            prompt.argumentHint = optionalUtf8(row.argumentHint);
            prompt.kind = QStringLiteral("prompt");
            skills.push_back(std::move(prompt));
        }
    };
    if (surface == ChatSkillSurface::chat)
        addPrompts(chatPromptSkills);
    else
        addPrompts(documentPromptSkills);
    return skills;
}

} // namespace

// All four lists are built on the first call, whichever one is asked for. Static locals are
// initialised once even when threads race for them, and they last until the program exits, so
// callers can hold on to the reference.
const std::vector<ChatSkillState>& ChatSkillState::builtInSkills(ChatSkillSurface surface, ChatSkillPlatform platform)
{
    static const std::vector<ChatSkillState> chatMac = makeBuiltInSkills(ChatSkillSurface::chat, ChatSkillPlatform::mac);
    static const std::vector<ChatSkillState> chatPhone =
        makeBuiltInSkills(ChatSkillSurface::chat, ChatSkillPlatform::iphone);
    static const std::vector<ChatSkillState> documentMac =
        makeBuiltInSkills(ChatSkillSurface::document, ChatSkillPlatform::mac);
    static const std::vector<ChatSkillState> documentPhone =
        makeBuiltInSkills(ChatSkillSurface::document, ChatSkillPlatform::iphone);
    // The same split as in makeBuiltInSkills: whatever is not chat counts as a document.
    if (surface == ChatSkillSurface::chat)
        return platform == ChatSkillPlatform::mac ? chatMac : chatPhone;
    return platform == ChatSkillPlatform::mac ? documentMac : documentPhone;
}

// Puts id and status first, then the optional lines that hold a value, with no newline at the end.
// For the phone's coding skill the text begins "skill: coding", "status: not_here", "reason:
// needs_mac".
QString ChatSkillState::statusReport() const
{
    QStringList lines{QStringLiteral("skill: ") + id, QStringLiteral("status: ") + chat_skill_state_status::toRaw(status)};
    // Holds pointers to the members, so no text is copied for the loop; the order here is the
    // order of the lines.
    const std::pair<const char*, const std::optional<QString>*> optionalLines[] = {
        {"reason: ", &reason}, {"fix: ", &fix}, {"device: ", &device}, {"last report: ", &lastReportAt}};
    for (const auto& [label, value] : optionalLines) {
        // Tests presence, not content: an empty string that is present still gets its line. The
        // first star follows the pointer, the second opens the optional.
        if (*value)
            lines << QString::fromLatin1(label) + **value;
    }
    return lines.join(QLatin1Char('\n'));
}

QString ChatSkillState::statusLabel() const
{
    switch (status) {
    case Status::ready:
        // Comparing an absent reason with a string is false, so a ready skill without a reason
        // reads plain "Ready".
        return reason == QStringLiteral("several_codebases") ? QString::fromUtf8("Ready \u00B7 choose a codebase")
                                                             : QStringLiteral("Ready");
    case Status::needsSetup:
        return QStringLiteral("Needs setup");
    case Status::notHere:
        return QStringLiteral("Not on this device");
    case Status::off:
        return QStringLiteral("Not available yet");
    }
    // Reached only when the status holds a value outside the four cases above.
    return {};
}

namespace chat_skill_state_status {

QString toRaw(Status status)
{
    for (const auto& [candidate, name] : statusNames) {
        if (candidate == status)
            return QString::fromLatin1(name);
    }
    return {};
}

// The match is exact and case-sensitive: "needs_setup" is found, "needsSetup" and "Ready" are not.
std::optional<Status> fromRaw(const QString& raw)
{
    for (const auto& [status, name] : statusNames) {
        if (raw == QLatin1String(name))
            return status;
    }
    return std::nullopt;
}

} // namespace chat_skill_state_status

// An unknown name throws, and since a skill requires its status, it fails the whole skill and not
// just this member.
void from_json(const json::Json& j, Status& status)
{
    const auto value = chat_skill_state_status::fromRaw(json::JsonCoder<QString>::decode(j));
    if (!value)
        throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot initialize Status from invalid String value"));
    status = *value;
}

void to_json(json::Json& j, Status status)
{
    json::JsonCoder<QString>::encode(j, chat_skill_state_status::toRaw(status));
}

// Six members are required: id, command, title, description, kind and status. Members are assigned
// as they are read, so an exception partway leaves `skill` partly filled, and it should then be
// discarded.
void from_json(const json::Json& j, ChatSkillState& skill)
{
    skill.id = json::required<QString>(j, "id");
    skill.command = json::required<QString>(j, "command");
    skill.title = json::required<QString>(j, "title");
    skill.description = json::required<QString>(j, "description");
    skill.argumentHint = json::optional<QString>(j, "argumentHint");
    skill.kind = json::required<QString>(j, "kind");
    skill.status = json::required<Status>(j, "status");
    skill.reason = json::optional<QString>(j, "reason");
    skill.fix = json::optional<QString>(j, "fix");
    skill.action = json::optional<QString>(j, "action");
    skill.device = json::optional<QString>(j, "device");
    skill.lastReportAt = json::optional<QString>(j, "lastReportAt");
    skill.note = json::optional<QString>(j, "note");
}

// Writes the same keys that from_json reads, leaving absent optionals out; a member added to one
// function has to be added to the other, or it is lost on a round trip.
void to_json(json::Json& j, const ChatSkillState& skill)
{
    j = json::Json::object();
    json::put(j, "id", skill.id);
    json::put(j, "command", skill.command);
    json::put(j, "title", skill.title);
    json::put(j, "description", skill.description);
    json::put(j, "argumentHint", skill.argumentHint);
    json::put(j, "kind", skill.kind);
    json::put(j, "status", skill.status);
    json::put(j, "reason", skill.reason);
    json::put(j, "fix", skill.fix);
    json::put(j, "action", skill.action);
    json::put(j, "device", skill.device);
    json::put(j, "lastReportAt", skill.lastReportAt);
    json::put(j, "note", skill.note);
}

} // namespace keldra
