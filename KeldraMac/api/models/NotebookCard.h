#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The card of a notebook that an answer builds.
struct NotebookCard {
    QString notebookAssetId;
    QString title;
    std::optional<QString> buildMessageId;
    std::optional<QString> state; // "waiting", "running", "done", "stopped", "expired"

    // The label of the build state; an absent or unknown state reads "Starting".
    QString stateLabel() const;

    bool operator==(const NotebookCard&) const = default;
};

void from_json(const json::Json& j, NotebookCard& card);
void to_json(json::Json& j, const NotebookCard& card);

} // namespace keldra
