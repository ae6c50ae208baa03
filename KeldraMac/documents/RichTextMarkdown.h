#pragma once

#include "documents/RichBlockType.h"

#include <QString>

#include <functional>

class QTextBlock;
class QTextDocument;

namespace keldra::RichTextMarkdown {

// The Markdown line of one paragraph, from its block type (or, for pasted text without one, from
// its list and fonts) and its runs.
QString blockMarkdown(const QTextBlock& block);

// The document as the editor's Markdown: one line per paragraph, grids as table rows, trailing
// blank lines dropped. lineOf, when given, supplies each paragraph's line (a cache).
QString markdown(const QTextDocument& document, const std::function<QString(const QTextBlock&)>& lineOf = {});

// The inline Markdown of the block's runs from position `from` (within the block) on.
QString inlineMarkdown(const QTextBlock& block, int from, RichBlockType type);

} // namespace keldra::RichTextMarkdown
