#pragma once

#include "api/models/AnyCodableValue.h"
#include "notebooks/NotebookToolVocabulary.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

using NotebookToolArguments = std::map<QString, AnyCodableValue>;

// Title and symbol of a notebook tool call; the name is matched lower-cased.
QString notebookToolTitle(const QString& name);
QString notebookToolSymbol(const QString& name);
// A one-line outcome of the call, or nothing when its input and output tell nothing useful.
std::optional<QString> notebookToolSummary(const QString& name, const std::optional<NotebookToolArguments>& input,
    const std::optional<NotebookToolArguments>& output);

} // namespace keldra
