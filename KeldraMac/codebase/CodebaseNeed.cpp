/*
 * Turns the one blocker held by a need into the sentence that describes it. CodebaseNeed::message
 * picks by variant alternative and hands folder and Codex blockers to helpers that look one level
 * deeper, into the status or setup they carry. Some sentences are fixed here, while others are
 * passed through from the value.
 */
#include "codebase/CodebaseNeed.h"

namespace keldra {

namespace {

QString folderMessage(const CodebaseConnectionStatus& status)
{
    using Status = CodebaseConnectionStatus;
    if (std::holds_alternative<Status::Moved>(status.value))
        return QStringLiteral("This folder moved. Locate it again to keep using it.");
    // An empty message falls back to a fixed sentence, so this status never yields blank text.
    if (const auto* notGit = std::get_if<Status::NotGit>(&status.value))
        return notGit->message.isEmpty()
            ? QStringLiteral("This folder isn't a Git checkout. Choose the project's folder.") : notGit->message;
    if (const auto* unavailable = std::get_if<Status::Unavailable>(&status.value))
        return unavailable->message;
    if (std::holds_alternative<Status::Missing>(status.value))
        return QStringLiteral("This folder isn't here anymore. Locate it, or choose another.");
    // Reached for every status not matched above, so a newly added alternative would read as a
    // check in progress until it gets its own branch.
    return QStringLiteral("Checking this folder…");
}

QString codexMessage(const CodexSetup& setup)
{
    if (std::holds_alternative<CodexSetup::Missing>(setup.value))
        return QStringLiteral("Keldra could not find Codex. Install it, or choose where it is.");
    if (const auto* unsupported = std::get_if<CodexSetup::Unsupported>(&setup.value))
        return unsupported->problem;
    if (const auto* unreachable = std::get_if<CodexSetup::Unreachable>(&setup.value))
        return unreachable->message;
    return QStringLiteral("Checking Codex…");
}

} // namespace

QString CodebaseNeed::message() const
{
    if (const auto* folder = std::get_if<Folder>(&value))
        return folderMessage(folder->status);
    if (const auto* codex = std::get_if<Codex>(&value))
        return codexMessage(codex->setup);
    if (const auto* service = std::get_if<Service>(&value))
        return service->message;
    // Authorization is the one alternative left; it carries no data, so its sentence is fixed.
    return QStringLiteral("Choose \u201CUse This Codebase\u201D to let Codex read this folder for what you write.");
}

} // namespace keldra
