#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Markdown from a rich text editor's stored state (a JSON tree of nodes). Pure; any thread.
namespace EditorStateMarkdown {

// Nesting deeper than this is left out: synced state is outside input.
inline constexpr int maxDepth = 64;

// None when the text has no root or gives nothing but white space.
std::optional<QString> markdown(const std::optional<QString>& state);
// The root node: the value under "root", else a "root"-typed or child-bearing object itself. A
// JSON string is parsed again, at most three parses in all.
std::optional<json::Json> root(const QString& state);
std::optional<QString> block(const json::Json& node, int depth = 0);
QString inlineText(const json::Json& nodes, bool code, int depth = 0);
QString inlineNode(const json::Json& node, bool code, int depth = 0);
std::optional<QString> list(const json::Json& node, int depth, int nesting = 0);
std::optional<QString> table(const json::Json& node, int depth = 0);
QString tableCell(const json::Json& node, int depth = 0);
int headingLevel(const std::optional<QString>& tag);
QString formatted(const QString& text, qint64 format);

} // namespace EditorStateMarkdown

// Whether a text shows Markdown marks.
bool looksLikeMarkdown(const QString& text);
// The text shown for a document row: its Markdown content, or the stored editor state's
// conversion when that is the better text. Never none.
QString chooseDocumentContent(const std::optional<QString>& content, const std::optional<QString>& history);

} // namespace keldra
