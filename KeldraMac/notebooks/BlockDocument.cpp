/*
 * Turns Markdown text into a flat list of blocks in two passes over the parsed segments. The first
 * pass collects the data fences by name and the second builds the blocks, so a chart can use data
 * defined further down. Fences become one block each, while prose goes through cmark, which only
 * supplies line ranges: the text itself is cut from the input. Each block's id comes from its
 * position and a hash of its source, so blocks must be appended in document order.
 */
#include "notebooks/BlockDocument.h"

#include "charts/ScientificCellParser.h"
#include "core/Fnv1a64.h"
#include "platform/CmarkLibrary.h"

#include <memory>

namespace keldra {

namespace {

struct CmarkNodeFree {
    // Freeing the root frees its whole tree, so the child nodes need no owner of their own but
    // must not outlive the root.
    void operator()(cmark_node* node) const { cmark::api().cmark_node_free(node); }
};

QString chunkOfLines(const QStringList& lines, int start, int end)
{
    QStringList taken;
    for (int line = start; line <= end; ++line)
        taken.append(lines[line]);
    return taken.join(u'\n').trimmed();
}

// The data blocks and their datasets by name, the last definition of a name winning.
void registerDataFences(const std::vector<ScientificSegment>& segments, std::map<QString, DataBlock>& dataBlocks,
                        std::map<QString, ScientificDataset>& datasets)
{
    for (const ScientificSegment& segment : segments) {
        const ScientificCell* cell = segment.cell();
        if (!cell || cell->kind != ScientificCellKind::data)
            continue;
        DataBlock block = DataBlock::fromCell(*cell);
        if (block.dataset)
            datasets[block.id] = *block.dataset;
        // The dataset is copied out above because this line gives the block away. Using block.id
        // as the key here is fine: std::move is only a cast, and the contents move in the
        // assignment, after the key has been looked up.
        dataBlocks[block.id] = std::move(block);
    }
}

DocumentBlock::Kind fenceKind(const ScientificCell& cell, const std::map<QString, ScientificDataset>& datasets,
                              const std::map<QString, DataBlock>& dataBlocks)
{
    switch (cell.kind) {
    case ScientificCellKind::data:
        return DataBlock::fromCell(cell);
    case ScientificCellKind::output:
        return DocumentBlock::Output{cell.body};
    case ScientificCellKind::chart:
        return ChartBlock::fromCell(cell, datasets, dataBlocks);
    case ScientificCellKind::math:
        return DocumentBlock::Math{cell.body};
    // Python and plain code cells both leave the switch and become Code blocks, told apart only by
    // their language.
    case ScientificCellKind::python:
    case ScientificCellKind::code:
        break;
    }
    return DocumentBlock::Code{cell.language, cell.body};
}

void appendBlock(BlockDocument& document, DocumentBlock::Kind kind, const QString& source)
{
    // The size before the push is the new block's zero-based position, so the third block's id
    // starts with "2-". The position keeps two blocks with the same source apart, and inserting a
    // block changes the ids of those after it.
    const QString id = QString::number(document.blocks.size()) + u'-' + stableTextHash(source);
    document.blocks.push_back(DocumentBlock{id, std::move(kind), source});
}

} // namespace

const BlockDocument& BlockDocument::empty()
{
    // Built once on first use and kept until the program ends, so callers may hold the reference.
    static const BlockDocument document;
    return document;
}

BlockDocument BlockDocument::fromMarkdown(const QString& markdown)
{
    const std::vector<ScientificSegment> segments = ScientificCellParser::parse(markdown);
    std::map<QString, DataBlock> dataBlocks;
    std::map<QString, ScientificDataset> datasets;
    registerDataFences(segments, dataBlocks, datasets);

    BlockDocument document;
    for (const ScientificSegment& segment : segments) {
        if (const ScientificCell* cell = segment.cell()) {
            appendBlock(document, fenceKind(*cell, datasets, dataBlocks), fenceSource(*cell));
            continue;
        }
        // One prose segment can give several blocks, or none when it holds only blank lines.
        for (const QString& chunk : topLevelChunks(*segment.prose()))
            appendBlock(document, DocumentBlock::Prose{}, chunk);
    }
    return document;
}

QStringList BlockDocument::topLevelChunks(const QString& markdown)
{
    const QStringList lines = markdown.split(u'\n');
    const QByteArray utf8 = markdown.toUtf8();
    const std::unique_ptr<cmark_node, CmarkNodeFree> root(
        cmark::api().cmark_parse_document(utf8.constData(), std::size_t(utf8.size()), CMARK_OPT_DEFAULT));
    QStringList chunks;
    for (cmark_node* child = cmark::api().cmark_node_first_child(root.get()); child; child = cmark::api().cmark_node_next(child)) {
        // cmark counts lines from 1 and the list from 0, hence the subtraction here and for the
        // end line.
        const int start = cmark::api().cmark_node_get_start_line(child) - 1;
        if (start < 0 || start >= lines.size())
            continue;
        int end = cmark::api().cmark_node_get_end_line(child) - 1;
        // A block that ends before the first column of its last line does not cover that line.
        if (cmark::api().cmark_node_get_end_column(child) == 0 && start < end)
            --end;
        // Keeps the index inside the list, since chunkOfLines reads each line up to and including
        // the end without a check.
        end = std::min<int>(end, int(lines.size()) - 1);
        const QString chunk = chunkOfLines(lines, start, end);
        if (!chunk.isEmpty())
            chunks.append(chunk);
    }
    return chunks;
}

QString BlockDocument::fenceSource(const ScientificCell& cell)
{
    QString source = cell.source;
    // Removes one line break at most, taking the "\r" along when there is one; further blank lines
    // stay part of the source and of its hash.
    if (source.endsWith(u'\n'))
        source.chop(source.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    return source;
}

QString stableTextHash(const QString& text)
{
    std::uint64_t hash = fnv1a64(text.toUtf8());
    // The loop below would produce no digits for zero and return an empty name.
    if (hash == 0)
        return QStringLiteral("0");
    QString digits;
    while (hash != 0) {
        const int digit = int(hash % 36);
        // Remainders come out lowest digit first, so each goes in front: 71 gives 35, written "z",
        // then 1, making "1z". A 64-bit value needs at most 13 digits.
        digits.prepend(QChar(digit < 10 ? '0' + digit : 'a' + digit - 10));
        hash /= 36;
    }
    return digits;
}

} // namespace keldra
