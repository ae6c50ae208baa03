#pragma once

#include "notebooks/DocumentBlock.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace keldra {

struct ScientificCell;

// A document or notebook as a stack of identified blocks, top to bottom; ids are unique.
struct BlockDocument {
    std::vector<DocumentBlock> blocks;

    static const BlockDocument& empty();
    // Fences become data, chart, math, output and code blocks, prose one block per top-level
    // Markdown block; a block's id is its position, "-" and the hash of its source. Charts see
    // data defined anywhere in the text, the last definition of a name winning.
    static BlockDocument fromMarkdown(const QString& markdown);
    // The source lines of each top-level Markdown block, trimmed, without the blank lines between.
    static QStringList topLevelChunks(const QString& markdown);
    // A fence's lines as its block's source: both fence lines, no final line break.
    static QString fenceSource(const ScientificCell& cell);
};

// The asset kind of scientific documents, compared with a lower-cased kind.
inline constexpr char scientificAssetKind[] = "scientific";

// 64-bit FNV-1a over the UTF-8 bytes in base 36: short, stable names for blocks and tasks.
QString stableTextHash(const QString& text);

} // namespace keldra
