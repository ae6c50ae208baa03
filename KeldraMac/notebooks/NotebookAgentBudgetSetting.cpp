/*
 * Keeps an edited budget beside the stored one and moves both to and from the backend. The
 * steppers change only budget_, while a reply to load() or save() sets budget_ and saved_
 * together, so their difference is the unsaved edit. The request coroutines swallow every
 * exception and signal failure by leaving their result empty: load() ignores that, save() turns it
 * into a problem text.
 */
#include "notebooks/NotebookAgentBudgetSetting.h"

#include "api/catalog/SettingsEndpoints.h"
#include "core/Detached.h"

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// Leaves `into` empty on any failure.
QCoro::Task<void> budgetRead(std::shared_ptr<APIClient> client, std::optional<NotebookAgentBudget>& into)
{
    // The coroutine's own copy of the client pointer keeps the client alive across the await.
    try {
        const SettingsEndpoints settings(*client);
        const UserSettingsResponse reply = co_await settings.userSettings();
        into = reply.notebookAgentBudget;
    } catch (...) {
    }
}

QCoro::Task<void> budgetWrite(std::shared_ptr<APIClient> client, NotebookAgentBudget sent,
                              std::optional<NotebookAgentBudget>& into)
{
    try {
        const SettingsEndpoints settings(*client);
        const UserSettingsResponse reply = co_await settings.setNotebookAgentBudget(sent.usd, sent.minutes);
        into = reply.notebookAgentBudget;
    } catch (...) {
    }
}

bool budgetInRange(double value, const NotebookAgentBudgetSetting::Steps& steps)
{
    return value > 0 && value <= steps.highest;
}

} // namespace

// A direction of zero counts as up.
bool NotebookAgentBudgetSetting::Steps::canStep(double value, int direction) const
{
    return direction < 0 ? value > lowest : value < highest;
}

double NotebookAgentBudgetSetting::Steps::stepped(double value, int direction) const
{
    if (!canStep(value, direction))
        return value;
    // Limits only the side being moved towards: 49.75 dollars steps up to 50, not 50.25, and 0.75
    // steps down to 0.5.
    return direction < 0 ? std::max(value - step, lowest) : std::min(value + step, highest);
}

NotebookAgentBudgetSetting::NotebookAgentBudgetSetting(std::shared_ptr<APIClient> client, QObject* parent)
    : QObject(parent)
    , client_(std::move(client))
{
}

void NotebookAgentBudgetSetting::stepUsd(int direction)
{
    setBudget({usdSteps.stepped(budget_.usd, direction), budget_.minutes});
}

void NotebookAgentBudgetSetting::stepMinutes(int direction)
{
    setBudget({budget_.usd, minuteSteps.stepped(budget_.minutes, direction)});
}

bool NotebookAgentBudgetSetting::canSave() const
{
    return loaded_ && budget_ != saved_ && budgetInRange(budget_.usd, usdSteps)
        && budgetInRange(budget_.minutes, minuteSteps);
}

QCoro::Task<void> NotebookAgentBudgetSetting::load()
{
    if (!client_)
        co_return;
    const Bound bound(this);
    std::optional<NotebookAgentBudget> read;
    auto reading = budgetRead(client_, read);
    co_await bound(std::move(reading));
    if (read)
        applyRead(*read);
}

QCoro::Task<void> NotebookAgentBudgetSetting::save()
{
    if (!client_)
        co_return;
    // An earlier failure text goes away before the new attempt, not after it.
    setProblem(std::nullopt);
    const Bound bound(this);
    std::optional<NotebookAgentBudget> stored;
    // The budget is passed by value, so steps taken while the request runs do not alter what is
    // sent.
    auto writing = budgetWrite(client_, budget_, stored);
    co_await bound(std::move(writing));
    if (stored)
        applySaved(*stored);
    else
        setProblem(QStringLiteral("Could not save the budget. Try again."));
}

QString NotebookAgentBudgetSetting::usdLabel(double usd)
{
    return QStringLiteral("Up to $") + QString::number(usd, 'f', 2);
}

// A value that is not finite or lies beyond 64-bit integers has no whole number: it is written
// as the number it is.
QString NotebookAgentBudgetSetting::minutesLabel(double minutes)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The cast to qint64 is undefined outside its range, so both bounds are strict: 15.9 gives
    // "15", while 1e20 skips the cast and gives "1e+20".
    const bool whole = std::isfinite(minutes) && minutes > -limit && minutes < limit;
    const QString count = whole ? QString::number(qint64(minutes)) : QString::number(minutes);
    return QStringLiteral("and %1 minutes").arg(count);
}

void NotebookAgentBudgetSetting::setBudget(NotebookAgentBudget budget)
{
    // A step at the end of the range returns the same value and so emits nothing.
    if (budget == budget_)
        return;
    budget_ = budget;
    emit changed();
}

void NotebookAgentBudgetSetting::applyRead(const NotebookAgentBudget& budget)
{
    budget_ = budget;
    saved_ = budget;
    // Only a successful read sets this, and canSave() stays false until then; a save does not set
    // it.
    loaded_ = true;
    emit changed();
}

void NotebookAgentBudgetSetting::applySaved(const NotebookAgentBudget& budget)
{
    saved_ = budget;
    budget_ = budget;
    emit changed();
}

void NotebookAgentBudgetSetting::setProblem(std::optional<QString> problem)
{
    if (problem == problem_)
        return;
    problem_ = std::move(problem);
    emit changed();
}

} // namespace keldra
