/*
 * Builds screen values, compares and hashes them, and spells them as text. Each factory pairs a
 * kind with the payload struct of that case, and operator== relies on that pairing. Two overload
 * sets are applied to the payload through std::visit: key picks the fields that count for equality
 * and hashing, while fields names every member for description(). Two equal screens can therefore
 * have different descriptions. A new payload type needs an overload in both sets, or the visits do
 * not compile.
 */
#include "app/Screen.h"

#include "app/HashFeed.h"
#include "core/Quoted.h"

#include <QStringList>

#include <tuple>

namespace keldra {

namespace {

// The fields that name a screen of each case, in the order they are compared and hashed.
auto key(const std::monostate&) { return std::tuple<>(); }
// std::tie holds references into p, so a key is good only while the payload lives. Comparing two
// keys still compares values, and an absent conversationId differs from an empty one.
auto key(const Screen::Chat& p) { return std::tie(p.conversationId, p.transcriptId, p.initialMessage); }
auto key(const Screen::AssetEditor& p) { return std::tie(p.assetId, p.conversationId); }
auto key(const Screen::MemoryDetail& p) { return std::tie(p.memoryId); }
// threadId is left out too: taskPlan("t1", "A", false) equals taskPlan("t1", "B", false, "x") but
// not taskPlan("t1", "A", true).
auto key(const Screen::TaskPlan& p) { return std::tie(p.taskId, p.hasExistingPlan); }
auto key(const Screen::Recording& p) { return std::tie(p.templateId); }
// The action counts by its id alone; editors that differ only in prompt or planHeader are the same
// screen.
auto key(const Screen::Editor& p) { return std::tie(p.taskId, p.action.id, p.existingAssetId); }
auto key(const Screen::TaskLibrary& p) { return std::tie(p.searchText); }
auto key(const Screen::ThreadDetail& p) { return std::tie(p.threadId); }
auto key(const Screen::Person& p) { return std::tie(p.address); }
auto key(const Screen::DailyDigest& p) { return std::tie(p.date, p.listen); }
auto key(const Screen::EmailDetail& p)
{
    // The query is part of the key, so one message with two different queries is two screens.
    return std::tie(p.ref.accountId, p.ref.messageId, p.gmailThreadId, p.query);
}

QString spelled(const QString& text) { return quoted(text); }
// A string literal passed to spelled would land here, because pointer to bool beats the conversion
// to QString.
QString spelled(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }
QString spelled(const EmailRef& ref)
{
    // One arg call with both ids replaces the markers in a single pass; chained calls could also
    // replace a %2 that occurs inside the first id.
    return QStringLiteral("EmailRef(accountId: %1, messageId: %2)").arg(quoted(ref.accountId), quoted(ref.messageId));
}
QString spelled(const TaskPlanAction& action) { return QStringLiteral("TaskPlanAction(id: %1)").arg(quoted(action.id)); }
QString spelled(const TaskPlanHeader& header)
{
    return QStringLiteral("TaskPlanHeader(title: %1)").arg(quoted(header.title));
}
QString spelled(const TaskActionPrompt& prompt)
{
    return QStringLiteral("TaskActionPrompt(actionId: %1)")
        .arg(prompt.actionId ? quoted(*prompt.actionId) : QStringLiteral("nil"));
}
// Has to stay below the overloads it calls: for a QString, the lookup from this template finds
// just those declared above it.
template <typename T>
QString spelled(const std::optional<T>& value)
{
    return value ? spelled(*value) : QStringLiteral("nil");
}

// "label: value" pairs of one payload, in the payload's order.
class Fields {
public:
    // Returns itself so that calls chain; the order of the calls is the order in the text, as in
    // "date: nil, listen: true".
    template <typename T>
    Fields& add(const char* label, const T& value)
    {
        parts_ << QLatin1String(label) + QLatin1String(": ") + spelled(value);
        return *this;
    }

    QString text() const { return parts_.join(QLatin1String(", ")); }

private:
    QStringList parts_;
};

// Lets the visit in description() compile for screens without a payload, where the empty result
// goes unused.
QString fields(const std::monostate&) { return {}; }
QString fields(const Screen::Chat& p)
{
    return Fields()
        .add("conversationId", p.conversationId)
        .add("transcriptId", p.transcriptId)
        .add("initialMessage", p.initialMessage)
        .text();
}
QString fields(const Screen::AssetEditor& p)
{
    return Fields().add("assetId", p.assetId).add("conversationId", p.conversationId).text();
}
QString fields(const Screen::MemoryDetail& p) { return Fields().add("memoryId", p.memoryId).text(); }
QString fields(const Screen::TaskPlan& p)
{
    return Fields()
        .add("taskId", p.taskId)
        .add("taskTitle", p.taskTitle)
        .add("hasExistingPlan", p.hasExistingPlan)
        .add("threadId", p.threadId)
        .text();
}
QString fields(const Screen::Recording& p) { return Fields().add("templateId", p.templateId).text(); }
QString fields(const Screen::Editor& p)
{
    // The nested values are shortened by their spelled overloads: a missing prompt gives "prompt:
    // nil", one without an action id "prompt: TaskActionPrompt(actionId: nil)".
    return Fields()
        .add("taskId", p.taskId)
        .add("action", p.action)
        .add("prompt", p.prompt)
        .add("planHeader", p.planHeader)
        .add("existingAssetId", p.existingAssetId)
        .text();
}
QString fields(const Screen::TaskLibrary& p) { return Fields().add("searchText", p.searchText).text(); }
QString fields(const Screen::ThreadDetail& p) { return Fields().add("threadId", p.threadId).text(); }
QString fields(const Screen::Person& p) { return Fields().add("address", p.address).text(); }
QString fields(const Screen::DailyDigest& p) { return Fields().add("date", p.date).add("listen", p.listen).text(); }
QString fields(const Screen::EmailDetail& p)
{
    return Fields().add("ref", p.ref).add("gmailThreadId", p.gmailThreadId).add("query", p.query).text();
}

QString caseName(Screen::Kind kind)
{
    // Without a default, a compiler that checks enum switches can report a kind that has no name
    // here. The empty string below is left for values outside the enumerators.
    switch (kind) {
    case Screen::Kind::chat:
        return QStringLiteral("chat");
    case Screen::Kind::assetEditor:
        return QStringLiteral("assetEditor");
    case Screen::Kind::memoryDetail:
        return QStringLiteral("memoryDetail");
    case Screen::Kind::taskPlan:
        return QStringLiteral("taskPlan");
    case Screen::Kind::recording:
        return QStringLiteral("recording");
    case Screen::Kind::editor:
        return QStringLiteral("editor");
    case Screen::Kind::taskLibrary:
        return QStringLiteral("taskLibrary");
    case Screen::Kind::threadDetail:
        return QStringLiteral("threadDetail");
    case Screen::Kind::person:
        return QStringLiteral("person");
    case Screen::Kind::dailyDigest:
        return QStringLiteral("dailyDigest");
    case Screen::Kind::emailDetail:
        return QStringLiteral("emailDetail");
    case Screen::Kind::home:
        return QStringLiteral("home");
    case Screen::Kind::conversationList:
        return QStringLiteral("conversationList");
    case Screen::Kind::settings:
        return QStringLiteral("settings");
    case Screen::Kind::trashBin:
        return QStringLiteral("trashBin");
    case Screen::Kind::connectApps:
        return QStringLiteral("connectApps");
    case Screen::Kind::threadsList:
        return QStringLiteral("threadsList");
    case Screen::Kind::memoriesList:
        return QStringLiteral("memoriesList");
    case Screen::Kind::workList:
        return QStringLiteral("workList");
    case Screen::Kind::profile:
        return QStringLiteral("profile");
    }
    return {};
}

} // namespace

Screen Screen::chat(std::optional<QString> conversationId, std::optional<QString> transcriptId,
                    std::optional<QString> initialMessage)
{
    // The braces fill Chat by position, and its three members share one type, so swapped arguments
    // would still compile. The constructor does not check that kind and payload belong together.
    return Screen(Kind::chat, Chat{std::move(conversationId), std::move(transcriptId), std::move(initialMessage)});
}

Screen Screen::assetEditor(QString assetId, QString conversationId)
{
    return Screen(Kind::assetEditor, AssetEditor{std::move(assetId), std::move(conversationId)});
}

Screen Screen::memoryDetail(QString memoryId)
{
    return Screen(Kind::memoryDetail, MemoryDetail{std::move(memoryId)});
}

Screen Screen::taskPlan(QString taskId, QString taskTitle, bool hasExistingPlan, std::optional<QString> threadId)
{
    return Screen(Kind::taskPlan, TaskPlan{std::move(taskId), std::move(taskTitle), hasExistingPlan, std::move(threadId)});
}

Screen Screen::recording(std::optional<QString> templateId)
{
    return Screen(Kind::recording, Recording{std::move(templateId)});
}

Screen Screen::editor(QString taskId, TaskPlanAction action, std::optional<TaskActionPrompt> prompt,
                      TaskPlanHeader planHeader, std::optional<QString> existingAssetId)
{
    return Screen(Kind::editor, Editor{std::move(taskId), std::move(action), std::move(prompt), std::move(planHeader),
                                       std::move(existingAssetId)});
}

Screen Screen::taskLibrary(QString searchText)
{
    return Screen(Kind::taskLibrary, TaskLibrary{std::move(searchText)});
}

Screen Screen::threadDetail(QString threadId)
{
    return Screen(Kind::threadDetail, ThreadDetail{std::move(threadId)});
}

Screen Screen::person(QString address)
{
    return Screen(Kind::person, Person{std::move(address)});
}

Screen Screen::dailyDigest(std::optional<QString> date, bool listen)
{
    return Screen(Kind::dailyDigest, DailyDigest{std::move(date), listen});
}

Screen Screen::emailDetail(EmailRef ref, std::optional<QString> gmailThreadId, std::optional<QString> query)
{
    return Screen(Kind::emailDetail, EmailDetail{std::move(ref), std::move(gmailThreadId), std::move(query)});
}

QString Screen::description() const
{
    // For a screen without a payload this is empty and the bare name is returned, as in "home";
    // chat() gives "chat(conversationId: nil, transcriptId: nil, initialMessage: nil)".
    const QString payloadText = std::visit([](const auto& payload) { return fields(payload); }, payload_);
    if (std::holds_alternative<std::monostate>(payload_))
        return caseName(kind_);
    return caseName(kind_) + QLatin1Char('(') + payloadText + QLatin1Char(')');
}

bool Screen::operator==(const Screen& other) const
{
    // Has to come before the visit: equal kinds hold the same payload type, so std::get below does
    // not throw. It also tells home from settings, which both hold std::monostate.
    if (kind_ != other.kind_)
        return false;
    return std::visit(
        [&](const auto& mine) {
            using P = std::decay_t<decltype(mine)>;
            return key(mine) == key(std::get<P>(other.payload_));
        },
        payload_);
}

size_t qHash(const Screen& screen, size_t seed) noexcept
{
    HashFeed feed(seed);
    // Without the kind, threadDetail("x") and person("x") would feed the same single text.
    feed.add(screen.kind_);
    // Feeds the fields that operator== compares; hashing one more, such as taskTitle, could give
    // equal screens different hashes. The empty key of std::monostate adds nothing.
    std::visit([&](const auto& payload) { std::apply([&](const auto&... field) { (feed.add(field), ...); }, key(payload)); },
               screen.payload_);
    return feed.result();
}

} // namespace keldra
