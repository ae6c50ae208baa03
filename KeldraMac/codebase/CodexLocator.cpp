/*
 * Searches for a usable Codex program and publishes each stage as a CodexSetup. refresh walks
 * places() in order, while choose tests one given path. Both go through ask, which folds a check
 * or a thrown error into a Verdict, and both report through setSetup. The stored path is read by
 * refresh and written by choose.
 */
#include "codebase/CodexLocator.h"

#include "codebase/CodebaseServiceError.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/Error.h"

#include <QFileInfo>

#include <algorithm>

namespace keldra {

namespace {

// One place asked about: its check, or why it was refused, or the failure that ends the search.
struct Verdict {
    // verdictOf fills exactly one of the three, and the callers rely on that when they dereference
    // the one left after testing the others.
    std::optional<CodexCheck> ready;
    std::optional<QString> refusal;
    std::optional<QString> unreachable;
};

Verdict verdictOf(const std::optional<CodexCheck>& check, const std::exception_ptr& failure)
{
    // Without a failure the check must hold a value, since it is dereferenced untested.
    if (!failure) {
        if (check->ready)
            return {check, std::nullopt, std::nullopt};
        return {std::nullopt, check->problem.value_or(CodexLocator::noReason), std::nullopt};
    }
    // Rethrowing is how the stored exception gets its type back. A service error of another case
    // leaves the try block and ends up as unreachable, like any other exception.
    try {
        std::rethrow_exception(failure);
    } catch (const CodebaseServiceError& error) {
        if (error.which() == CodebaseServiceError::Case::codexUnavailable)
            return {std::nullopt, error.text(), std::nullopt};
    } catch (...) {
    }
    return {std::nullopt, std::nullopt, describe(failure)};
}

QCoro::Task<Verdict> ask(CodexChecking& checker, QString path)
{
    std::optional<CodexCheck> check;
    std::exception_ptr failure;
    co_await keepingFailure(checker.checkCodex(path), check, failure);
    co_return verdictOf(check, failure);
}

} // namespace

// The pointer leads into this setup's own value and dangles once that value is replaced.
const CodexCheck* CodexSetup::ready() const
{
    const auto* ready = std::get_if<Ready>(&value);
    return ready ? &ready->check : nullptr;
}

CodexLocator::CodexLocator(Defaults& defaults, std::vector<QString> candidates,
                           std::function<bool(const QString&)> isExecutable, QObject* parent)
    : QObject(parent), defaults_(defaults), candidates_(std::move(candidates)), isExecutable_(std::move(isExecutable))
{
}

std::vector<QString> CodexLocator::defaultCandidates(const QString& home)
{
    // "/Users/a" and "/Users/a/" both lead to "/Users/a/.local/bin/codex".
    const QString base = home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
    return {QStringLiteral("/opt/homebrew/bin/codex"), QStringLiteral("/usr/local/bin/codex"),
            base + QStringLiteral(".local/bin/codex"), base + QStringLiteral(".npm-global/bin/codex"),
            base + QStringLiteral(".bun/bin/codex"), base + QStringLiteral(".volta/bin/codex"),
            QStringLiteral("/Applications/Codex.app/Contents/Resources/codex"),
            base + QStringLiteral("Applications/Codex.app/Contents/Resources/codex")};
}

bool CodexLocator::isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    // A directory can carry the executable bit as well, so that test alone would let one through.
    return info.isFile() && info.isExecutable();
}

std::optional<QString> CodexLocator::storedPath() const
{
    return defaults_.string(pathKey);
}

std::vector<QString> CodexLocator::places() const
{
    std::vector<QString> places;
    const std::optional<QString> stored = storedPath();
    if (stored)
        places.push_back(*stored);
    // The stored path is already first and must not be asked about twice. With nothing stored,
    // each candidate differs from the empty optional and is kept.
    std::copy_if(candidates_.begin(), candidates_.end(), std::back_inserter(places),
                 [&stored](const QString& candidate) { return candidate != stored; });
    return places;
}

void CodexLocator::setSetup(CodexSetup setup)
{
    if (setup == setup_)
        return;
    setup_ = std::move(setup);
    emit setupChanged();
}

// Only the first refusal is told when none is ready; any failure other than a refusal ends the search.
QCoro::Task<void> CodexLocator::refresh(CodexChecking& checker)
{
    const Bound bound(this);
    setSetup({CodexSetup::Checking{}});
    std::vector<QString> searched;
    std::optional<CodexSetup::Unsupported> firstRefusal;
    // The list is built once, so a path stored by choose during an await does not alter a search
    // under way.
    for (const QString& place : places()) {
        // Recorded before the executable test, so Missing also names the places that were skipped.
        searched.push_back(place);
        if (!isExecutable_(place))
            continue;
        const Verdict verdict = co_await bound(ask(checker, place));
        if (verdict.ready) {
            setSetup({CodexSetup::Ready{*verdict.ready}});
            co_return;
        }
        if (verdict.unreachable) {
            setSetup({CodexSetup::Unreachable{*verdict.unreachable}});
            co_return;
        }
        // If the first place is refused and the second is ready, Ready wins and this refusal is
        // never shown.
        if (!firstRefusal)
            firstRefusal = CodexSetup::Unsupported{place, *verdict.refusal};
    }
    if (firstRefusal)
        setSetup({*firstRefusal});
    else
        setSetup({CodexSetup::Missing{std::move(searched)}});
}

QCoro::Task<void> CodexLocator::choose(QString program, CodexChecking& checker)
{
    const Bound bound(this);
    setSetup({CodexSetup::Checking{}});
    const Verdict verdict = co_await bound(ask(checker, program));
    if (verdict.ready) {
        // Stored before Ready is published, so the path is already written when setupChanged goes
        // out.
        defaults_.setString(pathKey, program);
        setSetup({CodexSetup::Ready{*verdict.ready}});
    } else if (verdict.refusal) {
        setSetup({CodexSetup::Unsupported{program, *verdict.refusal}});
    } else {
        setSetup({CodexSetup::Unreachable{*verdict.unreachable}});
    }
}

} // namespace keldra
