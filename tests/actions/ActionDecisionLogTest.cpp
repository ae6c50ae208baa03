/*
 * Checks how a decided action view is reduced to flat string properties, and that logging a view
 * emits those properties as one entry. The helpers build minimal fields and wrap them in a
 * preview, so a case states only the keys, values and flags that matter to it. The logging case
 * installs a recorder in RemoteLog, and has to drain the global thread pool before it takes the
 * recorder out and reads the entries.
 */
#include "actions/ActionDecisionLog.h"
#include "api/models/ActionOperationalizationView.h"
#include "audio/RecorderEventLog.h"

#include <gtest/gtest.h>

#include <QThreadPool>

using namespace keldra;

namespace {

ActionInputField field(const QString& key, std::optional<ActionJSON> value = std::nullopt, bool blocking = false)
{
    ActionInputField f;
    f.key = key;
    f.value = std::move(value);
    f.blocking = blocking;
    return f;
}

ActionOperationalizationView viewWithFields(std::vector<ActionInputField> fields)
{
    ActionOperationalizationView view;
    view.surface = ActionSurfaceKind::preview;
    ActionPreviewModel preview;
    preview.fields = std::move(fields);
    view.presentation = ActionPresentation{ActionStage::review, std::nullopt, preview, std::nullopt, std::nullopt};
    return view;
}

} // namespace

TEST(ActionDecisionLogTest, propertiesDescribeWhatTheBackendDecided)
{
    const auto props = [](const ActionOperationalizationView& view) { return actionDecisionProperties(view); };
    using Props = QMap<QString, QString>;
    const auto expected = [](QString surface, QString kind, QString start, QString source, QString attendees,
                             QString missing) {
        return Props{{QStringLiteral("surface"), surface},   {QStringLiteral("operationKind"), kind},
                     {QStringLiteral("start"), start},       {QStringLiteral("startSource"), source},
                     {QStringLiteral("attendees"), attendees}, {QStringLiteral("missing"), missing}};
    };

    // With neither a presentation nor an operation summary each property is still present, holding
    // a placeholder such as "none", "empty" or "0"; missing is then an empty string.
    ActionOperationalizationView bare;
    bare.surface = ActionSurfaceKind::taskPlan;
    EXPECT_EQ(props(bare), expected("taskPlan", "none", "empty", "none", "0", ""));
    // A summary that names no kind reads the same as having no summary.
    bare.operationalization = ActionOperationSummary{};
    EXPECT_EQ(props(bare).value("operationKind"), "none");
    bare.operationalization->operationKind = QStringLiteral("calendar-event");
    EXPECT_EQ(props(bare).value("operationKind"), "calendar-event");

    ActionInputField suggested = field("start", ActionJSON::string("2026-12-18T09:00:00Z"));
    suggested.isDefault = true;
    suggested.source = QStringLiteral("provider");
    const ActionJSON attendees = ActionJSON::array({ActionJSON::object({{"email", ActionJSON::string("a@b.co")}}),
                                                    ActionJSON::string("not a contact"),
                                                    ActionJSON::object({{"email", ActionJSON::string("c@d.co")}})});
    // The blocking keys are joined in field order, so title, body and the second start are missing
    // while the unblocked start is not. The start that holds a value decides the source, and its
    // default flag outranks its provider, giving "suggestion". Of the three attendees the bare
    // string is not counted, which leaves 2.
    EXPECT_EQ(props(viewWithFields({field("title", std::nullopt, true), suggested, field("attendees", attendees),
                                    field("body", ActionJSON::string(""), true),
                                    field("start", std::nullopt, true)})),
              expected("preview", "none", "present", "suggestion", "2", "title,body,start"));

    // An empty string is enough for a source to be reported: the named one, or "unknown" when the
    // field names none.
    ActionInputField fromCalendar = field("start", ActionJSON::string(""));
    fromCalendar.source = QStringLiteral("provider");
    EXPECT_EQ(props(viewWithFields({fromCalendar})).value("startSource"), "provider");
    EXPECT_EQ(props(viewWithFields({field("start", ActionJSON::string(""))})).value("startSource"), "unknown");
    // JSON null, unlike an empty string, counts as no start at all.
    const auto nullStart = props(viewWithFields({field("start", ActionJSON::null())}));
    EXPECT_EQ(nullStart.value("start"), "empty");
    EXPECT_EQ(nullStart.value("startSource"), "none");
}

TEST(ActionDecisionLogTest, logsOneAnalyticsEntry)
{
    auto remote = std::make_shared<test::RecorderEventLog>();
    RemoteLog::install(remote);
    logActionDecision(viewWithFields({field("title", std::nullopt, true)}));
    QThreadPool::globalInstance()->waitForDone();
    RemoteLog::install(nullptr);

    // Waiting for the pool orders the worker's write before these reads.
    ASSERT_EQ(remote->entries.size(), 1u);
    const auto& entry = remote->entries.front();
    EXPECT_EQ(entry.level, RemoteLog::Level::info);
    EXPECT_EQ(entry.message, QStringLiteral("Action decided"));
    EXPECT_EQ(entry.category, QStringLiteral("ActionDecision"));
    EXPECT_EQ(entry.fields.value("missing"), QStringLiteral("title"));
    // Properties at their placeholder values are sent too, so a new property changes this count.
    EXPECT_EQ(entry.fields.size(), 6);
}
