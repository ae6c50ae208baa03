/*
 * Reads and writes an agent's progress as JSON and derives two display values from it: the budget
 * line and the number of finished plan items. The item states pass through toRaw and fromRaw,
 * which share one set of strings. Times stay doubles in milliseconds and are rounded to minutes
 * for display only.
 */
#include "AgentProgress.h"

#include "core/JsonCoder.h"

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// Whole minutes of a millisecond count; a value with no representable minute count shows 0
// rather than failing.
qint64 wholeMinutes(double milliseconds)
{
    // Halves round away from zero: 90000 ms is 1.5 and gives 2, 89999 ms gives 1.
    const double minutes = std::round(milliseconds / 60000.0);
    // The limits lie just inside the range of qint64, about 9.22e18, because casting a double
    // outside it is undefined. NaN and infinities stop at isfinite.
    if (!std::isfinite(minutes) || minutes >= 9.2e18 || minutes <= -9.2e18)
        return 0;
    return static_cast<qint64>(minutes);
}

} // namespace

QString AgentProgress::budgetText() const
{
    // With 1.5 of 10 dollars and 90000 of 600000 ms this reads "$1.50 of $10.00 · 2 of 10 min".
    // The casts make the arguments match %lld.
    return QString::asprintf("$%.2f of $%.2f \u00b7 %lld of %lld min", spentUsd, budgetUsd,
        static_cast<long long>(wholeMinutes(elapsedMs)), static_cast<long long>(wholeMinutes(budgetMs)));
}

// An item in state doing does not count; an empty plan gives 0.
int AgentProgress::doneCount() const
{
    return int(std::count_if(plan.begin(), plan.end(), [](const Item& item) { return item.state == Item::State::done; }));
}

namespace agent_progress_item_state {

QString toRaw(AgentProgress::Item::State state)
{
    switch (state) {
    case AgentProgress::Item::State::pending:
        return QStringLiteral("pending");
    case AgentProgress::Item::State::doing:
        return QStringLiteral("doing");
    case AgentProgress::Item::State::done:
        return QStringLiteral("done");
    }
    // Reached just by a value outside the enum.
    return {};
}

std::optional<AgentProgress::Item::State> fromRaw(const QString& raw)
{
    using State = AgentProgress::Item::State;
    // A new state has to be added to this list as well as to toRaw, or its string is not
    // recognised.
    for (auto state : {State::pending, State::doing, State::done}) {
        if (raw == toRaw(state))
            return state;
    }
    return std::nullopt;
}

} // namespace agent_progress_item_state

// Unlike the surfaces and stages of an action, an unknown state is an error here; the target is
// then left unchanged.
void from_json(const json::Json& j, AgentProgress::Item::State& state)
{
    const auto value = agent_progress_item_state::fromRaw(json::JsonCoder<QString>::decode(j));
    if (!value)
        throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot initialize State from invalid String value"));
    state = *value;
}

void to_json(json::Json& j, const AgentProgress::Item::State& state)
{
    json::JsonCoder<QString>::encode(j, agent_progress_item_state::toRaw(state));
}

void from_json(const json::Json& j, AgentProgress::Item& item)
{
    item.text = json::required<QString>(j, "text");
    item.state = json::required<AgentProgress::Item::State>(j, "state");
}

void to_json(json::Json& j, const AgentProgress::Item& item)
{
    j = json::Json::object();
    json::put(j, "text", item.text);
    json::put(j, "state", item.state);
}

void from_json(const json::Json& j, AgentProgress& progress)
{
    progress.plan = json::required<std::vector<AgentProgress::Item>>(j, "plan");
    progress.step = json::optional<QString>(j, "step");
    progress.spentUsd = json::required<double>(j, "spentUsd");
    progress.budgetUsd = json::required<double>(j, "budgetUsd");
    progress.elapsedMs = json::required<double>(j, "elapsedMs");
    progress.budgetMs = json::required<double>(j, "budgetMs");
    progress.waiting = json::optional<bool>(j, "waiting");
}

// The keys have to stay the same as in from_json, so that written progress can be read back.
void to_json(json::Json& j, const AgentProgress& progress)
{
    j = json::Json::object();
    json::put(j, "plan", progress.plan);
    json::put(j, "step", progress.step);
    json::put(j, "spentUsd", progress.spentUsd);
    json::put(j, "budgetUsd", progress.budgetUsd);
    json::put(j, "elapsedMs", progress.elapsedMs);
    json::put(j, "budgetMs", progress.budgetMs);
    json::put(j, "waiting", progress.waiting);
}

} // namespace keldra
