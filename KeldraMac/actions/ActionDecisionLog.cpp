/*
 * Boils one action view down to six short text properties and hands them to the remote log as an
 * analytics entry. The properties come from the preview's fields and are built on the calling
 * thread; the worker gets finished copies and never touches the view. With no current remote log,
 * nothing is built at all.
 */
#include "ActionDecisionLog.h"

#include "api/models/ActionContact.h"
#include "api/models/ActionOperationalizationView.h"
#include "logging/RemoteLog.h"

#include <QStringList>
#include <QThreadPool>

#include <algorithm>

namespace keldra {

namespace {

// The result points into the given vector, so it is good only while that vector lives; of several
// fields with one key, the first wins.
const ActionInputField* firstFieldKeyed(const std::vector<ActionInputField>& fields, const QString& key)
{
    const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return field.key == key; });
    return it == fields.end() ? nullptr : &*it;
}

} // namespace

QMap<QString, QString> actionDecisionProperties(const ActionOperationalizationView& view)
{
    static const std::vector<ActionInputField> noFields;
    // The conditional yields a copy of the preview, which this reference keeps alive to the end of
    // the function; the field pointers below depend on that.
    const auto& preview = view.presentation ? view.presentation->preview : std::nullopt;
    const std::vector<ActionInputField>& fields = preview ? preview->fields : noFields;

    const ActionInputField* start = firstFieldKeyed(fields, QStringLiteral("start"));
    // Any value counts as filled in, an empty text included; a JSON null does not.
    const bool hasStart = start && start->value && !start->value->isNull();
    // A default value counts as "suggestion" even when the field names a source; "unknown" is a
    // filled-in start with neither.
    QString startSource = QStringLiteral("none");
    if (hasStart)
        startSource = start->isDefault ? QStringLiteral("suggestion") : start->source.value_or(QStringLiteral("unknown"));

    const ActionInputField* attendees = firstFieldKeyed(fields, QStringLiteral("attendees"));
    const std::size_t attendeeCount = attendees ? ActionContact::contacts(attendees->value).size() : 0;

    // Keys keep the preview's order: blocking fields "start" and "attendees" give
    // "start,attendees", and no blocking field gives an empty text.
    QStringList missing;
    for (const ActionInputField& field : fields) {
        if (field.blocking)
            missing.append(field.key);
    }

    const auto operationKind = view.operationalization ? view.operationalization->operationKind : std::nullopt;
    return {
        {QStringLiteral("surface"), caseName(view.surface)},
        {QStringLiteral("operationKind"), operationKind.value_or(QStringLiteral("none"))},
        {QStringLiteral("start"), hasStart ? QStringLiteral("present") : QStringLiteral("empty")},
        {QStringLiteral("startSource"), startSource},
        {QStringLiteral("attendees"), QString::number(attendeeCount)},
        {QStringLiteral("missing"), missing.join(QLatin1Char(','))},
    };
}

void logActionDecision(const ActionOperationalizationView& view)
{
    auto remote = RemoteLog::current();
    if (!remote)
        return;
    QThreadPool::globalInstance()->start([remote = std::move(remote), properties = actionDecisionProperties(view)] {
        remote->logFields(RemoteLog::Level::info, QStringLiteral("Action decided"), QStringLiteral("ActionDecision"),
                          properties);
    });
}

} // namespace keldra
