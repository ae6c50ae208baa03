/*
 * Turns a parsed Markdown tree into blocks, lists, tables and formula pictures of a QTextDocument.
 * Each build prepares the document and runs a Walker over it once, from front to back. Block
 * methods open a block with startBlock; inline methods then gather text in pending_, which flush
 * writes when the format changes or the writer is about to move. The Walker's flags about the
 * current block decide whether the next one is inserted or reuses an empty one, and where display
 * maths goes. Formulas whose pictures are not ready are shown as text and reported through
 * MathsOutcome.
 */
#include "ui/MarkdownDocumentBuilder.h"

#include "platform/CmarkLibrary.h"
#include "ui/MarkdownSyntaxTree.h"
#include "ui/MathsPictures.h"
#include "ui/MathsDocumentLayout.h"
#include "ui/MathsTextObject.h"
#include "ui/Palette.h"
#include "ui/TextDocumentWriter.h"

#include <QStringDecoder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace keldra {

// What a build that typesets maths tells its builder.
struct MathsOutcome {
    // Both refer to members of the builder, which therefore has to outlive the walk that fills
    // them.
    std::vector<MathsKey>& pending;
    bool& drew;
};

namespace {

// Containers nested deeper than this render their contents flat at this depth, walked by cmark's
// iterator rather than by recursion, so that hostile input (thousands of nested quotes or emphasis
// markers) cannot exhaust the stack.
constexpr int maxDepth = 48;
constexpr qreal plainQuoteIndent = 20;
constexpr qreal gitHubQuoteBar = 4;
constexpr qreal gitHubQuotePadding = 12;
constexpr qreal codeBlockPadding = 10;
constexpr qreal inlineCodeScale = 0.85;

bool isType(cmark_node* node, const char* name)
{
    // Table, task list and strikethrough nodes come from cmark's extensions, whose type numbers
    // are given out at run time, so they are told apart by name and cannot be cases of a switch.
    const char* type = cmark::api().cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

QString literal(cmark_node* node)
{
    // cmark gives null for a node without a literal, which becomes an empty string.
    return QString::fromUtf8(cmark::api().cmark_node_get_literal(node));
}

MarkdownRole headingRole(int level)
{
    // Rests on the heading roles being the first six values of MarkdownRole, in order: level 1
    // gives 0, level 6 gives 5, and a level outside that range takes the nearest.
    return MarkdownRole(std::clamp(level, 1, 6) - 1);
}

// What the blocks inside a container inherit.
struct BlockContext {
    // Counts list levels, while leftMargin is a distance; the two add up.
    int indent = 0;
    qreal leftMargin = 0;
    bool inQuote = false;
    // Taken from the nearest enclosing list: the blocks inside then have no space between them.
    bool tight = false;
    // Nesting of quotes and lists, carried on by the inline styles within them and held against
    // maxDepth.
    int depth = 0;
};

class Walker {
public:
    Walker(const MarkdownStyle& style, bool dark, QTextDocument& document, std::optional<MathsOutcome> maths)
        : style_(style)
        , dark_(dark)
        , writer_(document)
        , outcome_(maths)
    {
    }

    void renderDocument(const MarkdownSyntaxTree& tree)
    {
        // maths_ points into the caller's tree, so the tree has to stay alive until the walk ends.
        maths_ = &tree.maths();
        renderChildren(tree.root(), BlockContext{});
        flush();
    }

    std::vector<int> renderPieces(const std::vector<MarkdownDocumentPiece>& pieces)
    {
        std::vector<int> starts;
        starts.reserve(pieces.size());
        MarkdownSyntaxTree::Reader reader;
        for (const MarkdownDocumentPiece& piece : pieces) {
            // Text still pending is not counted in the writer's position, so it goes in first.
            flush();
            // A fresh block is taken over; anything else starts after the current block's end.
            starts.push_back(freshBlock_ ? writer_.position() : writer_.position() + 1);
            if (piece.isMarkdown)
                renderMarkdownPiece(piece, reader);
            else
                renderPlainPiece(piece);
        }
        flush();
        return starts;
    }

private:
    QColor resolve(const Color& color) const { return color.resolve(dark_); }
    QColor paletteColor(std::size_t entry) const { return resolve(Palette::shared()[entry]); }

    // Formats are made once per kind and then shared: a shared format is hashed and compared
    // cheaply by the document.
    QTextCharFormat charFormat(MarkdownRole role, const BlockContext& context)
    {
        // Everything the format depends on within one walk is in the key; style_ and dark_ stay
        // the same throughout. A new input to makeCharFormat has to join the key.
        const auto key = std::tuple(int(role), context.inQuote, italic_);
        if (const auto found = charFormats_.find(key); found != charFormats_.end())
            return found->second;
        QTextCharFormat format = makeCharFormat(role, context);
        if (italic_)
            format.setFontItalic(true);
        return charFormats_[key] = format;
    }

    QTextCharFormat makeCharFormat(MarkdownRole role, const BlockContext& context) const
    {
        QTextCharFormat format;
        setFontDifferences(format, style_.font(context.inQuote && role == MarkdownRole::body ? MarkdownRole::blockQuote : role));
        // First the role's own colour, then, inside a quote, the style's quote colour or else the
        // secondary text colour; outside a quote no colour is set.
        if (const auto& foreground = style_.foreground(role))
            format.setForeground(resolve(*foreground));
        else if (context.inQuote && style_.foreground(MarkdownRole::blockQuote))
            format.setForeground(resolve(*style_.foreground(MarkdownRole::blockQuote)));
        else if (context.inQuote)
            format.setForeground(paletteColor(Palette::Entry::secondaryText));
        return format;
    }

    // Formats carry only what differs from the document's default font and text colour (the body
    // text's): fewer properties make every insertion cheaper.
    void setFontDifferences(QTextCharFormat& format, const QFont& font) const
    {
        const QFont& body = style_.font(MarkdownRole::body);
        if (font.family() != body.family())
            format.setFontFamilies(QStringList{font.family()});
        if (font.fixedPitch() != body.fixedPitch())
            format.setFontFixedPitch(font.fixedPitch());
        if (font.pointSizeF() != body.pointSizeF())
            format.setFontPointSize(font.pointSizeF());
        if (font.weight() != body.weight())
            format.setFontWeight(font.weight());
        if (font.italic() != body.italic())
            format.setFontItalic(font.italic());
    }

    QTextBlockFormat blockFormat(const BlockContext& context, qreal topMargin)
    {
        const auto key = std::tuple(context.indent, context.leftMargin, topMargin);
        if (const auto found = blockFormats_.find(key); found != blockFormats_.end())
            return found->second;
        QTextBlockFormat format;
        format.setTopMargin(topMargin);
        format.setIndent(context.indent);
        format.setLeftMargin(context.leftMargin);
        if (style_.lineSpacing > 0)
            format.setLineHeight(style_.lineSpacing, QTextBlockFormat::LineDistanceHeight);
        // Callers get a copy, so a list item or code block may change it without touching the
        // cached one.
        return blockFormats_[key] = format;
    }

    // Starts a block, reusing the empty one a document, cell or frame starts with.
    void startBlock(const QTextBlockFormat& block, const QTextCharFormat& chars)
    {
        // The text of the block before has to go in before a new block opens after it.
        flush();
        // The layout ignores the top margin of a block that follows a table or frame: the space
        // goes below the frame instead.
        if (previousFrame_) {
            QTextFrameFormat frame = previousFrame_->frameFormat();
            frame.setBottomMargin(block.topMargin());
            previousFrame_->setFrameFormat(frame);
            previousFrame_ = nullptr;
        }
        if (freshBlock_) {
            writer_.setBlockFormats(block, chars);
            freshBlock_ = false;
        } else {
            writer_.insertBlock(block, chars);
        }
        // Taken once the block is open: startDisplay compares against it to see whether anything
        // has been written in the block yet.
        blockStart_ = writer_.position();
        currentBlock_ = block;
        // Each new block forgets the paragraph before, so callers that allow display maths call
        // holdsDisplayMaths after this.
        paragraph_.reset();
        afterDisplay_ = false;
    }

    qreal spacingBetween(const BlockContext& context) const { return context.tight ? 0 : style_.componentSpacing; }

    void renderChildren(cmark_node* container, const BlockContext& context, qreal firstMargin = 0)
    {
        bool first = true;
        for (cmark_node* child = cmark::api().cmark_node_first_child(container); child; child = cmark::api().cmark_node_next(child)) {
            // Spacing belongs to the block below the gap: with a spacing of 12, three blocks get
            // firstMargin, 12 and 12.
            renderBlock(child, context, first ? firstMargin : spacingBetween(context));
            first = false;
        }
    }

    void renderMarkdownPiece(const MarkdownDocumentPiece& piece, MarkdownSyntaxTree::Reader& reader)
    {
        const MarkdownSyntaxTree tree(piece.text.toUtf8(), reader);
        maths_ = &tree.maths();
        // Part of the format cache's key, so upright and italic pieces do not share formats.
        italic_ = piece.italic;
        const BlockContext context;
        // An empty text still takes its line, as a document of its own would.
        if (!cmark::api().cmark_node_first_child(tree.root()))
            startBlock(blockFormat(context, piece.spaceAbove), charFormat(MarkdownRole::body, context));
        renderChildren(tree.root(), context, piece.spaceAbove);
        flush();
        italic_ = false;
        // The tree ends with this call, so maths_ must not keep pointing into it.
        maths_ = &noMaths_;
    }

    void renderPlainPiece(const MarkdownDocumentPiece& piece)
    {
        // Plain text skips the parser, so Markdown signs in it show as they stand.
        startBlock(blockFormat(BlockContext{}, piece.spaceAbove), piece.plainFormat);
        append(piece.text, piece.plainFormat);
    }

    void renderBlock(cmark_node* node, const BlockContext& context, qreal topMargin)
    {
        switch (cmark::api().cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            renderTextBlock(node, MarkdownRole::body, context, topMargin);
            return;
        case CMARK_NODE_HEADING:
            renderTextBlock(node, headingRole(cmark::api().cmark_node_get_heading_level(node)), context, topMargin);
            return;
        case CMARK_NODE_CODE_BLOCK:
            renderCodeBlock(node, context, topMargin);
            return;
        case CMARK_NODE_HTML_BLOCK:
            renderLiteralBlock(node, context, topMargin);
            return;
        case CMARK_NODE_THEMATIC_BREAK:
            renderRule(context, topMargin);
            return;
        case CMARK_NODE_BLOCK_QUOTE:
            renderQuote(node, context, topMargin);
            return;
        case CMARK_NODE_LIST:
            renderList(node, context, topMargin);
            return;
        default:
            break;
        }
        if (isType(node, "table"))
            renderTable(node, context, topMargin);
        else
            renderChildren(node, context);
    }

    void renderTextBlock(cmark_node* node, MarkdownRole role, const BlockContext& context, qreal topMargin)
    {
        const QTextCharFormat chars = charFormat(role, context);
        const QTextBlockFormat block = blockFormat(context, topMargin);
        startBlock(block, chars);
        // Headings leave paragraph_ unset, so their display maths stays in the line.
        if (role == MarkdownRole::body)
            holdsDisplayMaths(block, context);
        renderInlines(node, chars, context.depth);
    }

    // The paragraph just started may set display maths on lines of its own, in blocks like its own
    // but outside any list.
    void holdsDisplayMaths(QTextBlockFormat block, const BlockContext& context)
    {
        // A list item's block carries its list and task marker; kept in the copy, they would give
        // the formula's line a bullet or box of its own.
        block.clearProperty(QTextFormat::ObjectIndex);
        block.clearProperty(QTextFormat::BlockMarker);
        // An item's block in a list has indent 0, as the list indents it; out of the list the line
        // needs the item's indent again to stay below the text.
        block.setIndent(context.indent);
        block.setTopMargin(0);
        paragraph_ = block;
    }

    void renderLiteralBlock(cmark_node* node, const BlockContext& context, qreal topMargin)
    {
        const QTextCharFormat chars = charFormat(MarkdownRole::body, context);
        startBlock(blockFormat(context, topMargin), chars);
        // Puts back the source of any maths that placeholders stand for, since HTML is shown as
        // written.
        QString text = maths_->restored(literal(node));
        // cmark ends the literal with a line break, which would show as an empty line.
        if (text.endsWith(u'\n'))
            text.chop(1);
        append(text, chars);
    }

    void renderRule(const BlockContext& context, qreal topMargin)
    {
        QTextBlockFormat block = blockFormat(context, topMargin);
        // The rule is an empty block with a ruler property of full width, which Qt draws as a
        // line.
        block.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        startBlock(block, charFormat(MarkdownRole::body, context));
    }

    // Code is one shaded block rather than a frame (frames make every later insertion dearer), its
    // lines held apart by line separators: a block per line would cost the document two insertions
    // a line.
    void renderCodeBlock(cmark_node* node, const BlockContext& context, qreal topMargin)
    {
        QTextBlockFormat block = blockFormat(context, topMargin);
        block.setBackground(paletteColor(33));
        block.setLeftMargin(context.leftMargin + codeBlockPadding);
        block.setNonBreakableLines(true);
        const QTextCharFormat chars = charFormat(MarkdownRole::codeBlock, context);
        QString code = maths_->restored(literal(node));
        if (code.endsWith(u'\n'))
            code.chop(1);
        // Two lines of code become one block with a single separator between them, as the closing
        // break is gone by now.
        code.replace(u'\n', QChar::LineSeparator);
        startBlock(block, chars);
        append(code, chars);
    }

    // Moves on past a table just written; what follows starts a new block there.
    void leave(QTextFrame* frame)
    {
        // The pending text belongs to the last cell, so it goes in before the writer steps out.
        flush();
        writer_.leaveTable();
        // Qt keeps an empty block after a table, which the next startBlock takes over instead of
        // adding one.
        freshBlock_ = true;
        previousFrame_ = frame;
    }

    void enterCell(int index)
    {
        flush();
        writer_.enterCell(index);
    }

    void renderQuote(cmark_node* node, const BlockContext& context, qreal topMargin)
    {
        BlockContext inner = context;
        inner.inQuote = true;
        inner.depth = context.depth + 1;
        // Inside depth 48 a further quote would be 49, so its contents are written flat in the
        // present context.
        if (inner.depth > maxDepth) {
            renderFlat(node, context);
            return;
        }
        if (style_.quoteStyle == MarkdownQuoteStyle::plain) {
            // Margins add up: a quote within a quote starts at 40.
            inner.leftMargin += plainQuoteIndent;
            bool first = true;
            for (cmark_node* child = cmark::api().cmark_node_first_child(node); child; child = cmark::api().cmark_node_next(child)) {
                renderBlock(child, inner, first ? topMargin : spacingBetween(inner));
                first = false;
            }
            return;
        }
        // A bar along the leading edge: a two-column table whose narrow first cell is the bar.
        QTextTableFormat table;
        table.setBorder(0);
        table.setCellSpacing(0);
        table.setCellPadding(0);
        table.setTopMargin(topMargin);
        // QTextDocument indents by 40 a step by default, but a table has no block indent, so the
        // steps are written as a margin: indent 2 and margin 12 give 92.
        table.setLeftMargin(context.leftMargin + context.indent * 40);
        table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, gitHubQuoteBar),
            QTextLength(QTextLength::VariableLength, 0)});
        QTextTableCellFormat bar;
        bar.setBackground(paletteColor(48));
        flush();
        QTextTable* inserted = writer_.insertTable(2, table, {{bar, {}}, {}});
        // Cell 0 is the bar and stays empty; the contents start in cell 1, whose empty first block
        // is reused.
        enterCell(1);
        freshBlock_ = true;
        // The cell already stands at the outer indent and margin, so inside it both start over.
        inner.indent = 0;
        inner.leftMargin = gitHubQuotePadding;
        renderChildren(node, inner);
        leave(inserted);
    }

    void renderList(cmark_node* node, const BlockContext& context, qreal topMargin)
    {
        BlockContext inner = context;
        // A tight list has no space between its items or between an item's blocks; the first item
        // still takes the space above the list.
        inner.tight = cmark::api().cmark_node_get_list_tight(node) != 0;
        inner.depth = context.depth + 1;
        if (inner.depth > maxDepth) {
            renderFlat(node, context);
            return;
        }
        const bool ordered = cmark::api().cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        const int start = cmark::api().cmark_node_get_list_start(node);
        QTextListFormat listFormat;
        listFormat.setIndent(context.indent + 1);
        listFormat.setStyle(ordered ? QTextListFormat::ListDecimal : bulletStyle(context.indent));
        // Created by the first item that needs it and shared by the later ones; it stays null when
        // markers are written out.
        QTextList* list = nullptr;
        int number = start;
        bool first = true;
        for (cmark_node* item = cmark::api().cmark_node_first_child(node); item; item = cmark::api().cmark_node_next(item), ++number) {
            const qreal itemMargin = first ? topMargin : spacingBetween(inner);
            first = false;
            BlockContext itemContext = inner;
            itemContext.indent = context.indent + 1;
            // Our lists number from one; another start is written out.
            const QString writtenMarker =
                ordered && start != 1 ? QString::number(number) + QStringLiteral(". ") : QString();
            // A list starting at 3 writes its numbers 3, 4 and so on as plain text and joins no
            // QTextList.
            renderItem(item, itemContext, itemMargin, writtenMarker.isEmpty() ? &list : nullptr, listFormat,
                       writtenMarker);
        }
    }

    static QTextListFormat::Style bulletStyle(int indent)
    {
        static constexpr QTextListFormat::Style styles[] = {
            QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
        // Steps through disc, circle and square by level; indent 3 is a disc again.
        return styles[indent % 3];
    }

    void renderItem(cmark_node* item, const BlockContext& context, qreal topMargin, QTextList** list,
                    const QTextListFormat& listFormat, const QString& writtenMarker)
    {
        cmark_node* firstChild = cmark::api().cmark_node_first_child(item);
        QTextBlockFormat block = blockFormat(context, topMargin);
        if (isType(item, "tasklist"))
            block.setMarker(cmark::api().cmark_gfm_extensions_get_tasklist_item_checked(item) ? QTextBlockFormat::MarkerType::Checked
                                                                                 : QTextBlockFormat::MarkerType::Unchecked);
        const QTextCharFormat chars = charFormat(MarkdownRole::body, context);
        // The list format brings the item's indent itself; a block indent as well would move the
        // item in twice.
        if (list)
            block.setIndent(0);
        // A block joins the list by the list's object index in its format, as it goes in, which
        // costs the document far less than adding it afterwards.
        if (list) {
            if (!*list)
                *list = writer_.createList(listFormat);
            block.setObjectIndex((*list)->objectIndex());
        }
        startBlock(block, chars);
        if (!list && !writtenMarker.isEmpty())
            append(writtenMarker, chars);
        cmark_node* rest = firstChild;
        // An item that opens with something other than a paragraph, such as a code block, keeps
        // this block for its marker alone, and the content follows below.
        if (firstChild && cmark::api().cmark_node_get_type(firstChild) == CMARK_NODE_PARAGRAPH) {
            holdsDisplayMaths(block, context);
            renderInlines(firstChild, chars, context.depth);
            rest = cmark::api().cmark_node_next(firstChild);
        }
        // Later blocks of the item keep its indent but not its list, so they line up under the
        // text without a marker.
        for (; rest; rest = cmark::api().cmark_node_next(rest))
            renderBlock(rest, context, spacingBetween(context));
    }

    void renderTable(cmark_node* node, const BlockContext& context, qreal topMargin)
    {
        const int columns = cmark::api().cmark_gfm_extensions_get_table_columns(node);
        const std::vector<TextDocumentWriter::Cell> cells = tableCells(node, columns);
        if (cells.empty())
            return;
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(paletteColor(24));
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(6);
        format.setTopMargin(topMargin);
        format.setLeftMargin(context.leftMargin + context.indent * 40);
        flush();
        QTextTable* table = writer_.insertTable(columns, format, cells);
        int rowIndex = 0;
        for (cmark_node* row = cmark::api().cmark_node_first_child(node); row; row = cmark::api().cmark_node_next(row), ++rowIndex) {
            const bool header = cmark::api().cmark_gfm_extensions_get_table_row_is_header(row) != 0;
            const QTextCharFormat chars = charFormat(header ? MarkdownRole::tableHeader : MarkdownRole::tableBody, context);
            int columnIndex = 0;
            // Cells are numbered row by row: with 3 columns, row 2 and column 1 is cell 7. The
            // bound on columns keeps a longer row from writing into the next row's cells; cells a
            // shorter row lacks stay empty.
            for (cmark_node* cell = cmark::api().cmark_node_first_child(row); cell && columnIndex < columns;
                 cell = cmark::api().cmark_node_next(cell), ++columnIndex) {
                enterCell(rowIndex * columns + columnIndex);
                renderInlines(cell, chars, context.depth);
            }
        }
        leave(table);
    }

    // Every other body row is shaded, and each cell's block takes its column's alignment.
    std::vector<TextDocumentWriter::Cell> tableCells(cmark_node* node, int columns) const
    {
        const uint8_t* alignments = cmark::api().cmark_gfm_extensions_get_table_alignments(node);
        QTextTableCellFormat shaded;
        shaded.setBackground(paletteColor(46));
        std::vector<QTextBlockFormat> columnBlocks(std::size_t(std::max(columns, 0)));
        for (int column = 0; column < columns; ++column) {
            // Left is Qt's own default, so it is not set and the format stays small.
            if (const Qt::Alignment alignment = alignments ? cellAlignment(alignments[column]) : Qt::AlignLeft;
                alignment != Qt::AlignLeft)
                columnBlocks[std::size_t(column)].setAlignment(alignment);
        }
        std::vector<TextDocumentWriter::Cell> cells;
        int rowIndex = 0;
        for (cmark_node* row = cmark::api().cmark_node_first_child(node); row && columns > 0;
             row = cmark::api().cmark_node_next(row), ++rowIndex) {
            const bool header = cmark::api().cmark_gfm_extensions_get_table_row_is_header(row) != 0;
            // The header is row 0, so rows 2, 4 and so on are shaded and row 1 is not.
            const QTextCharFormat format = !header && rowIndex % 2 == 0 ? QTextCharFormat(shaded) : QTextCharFormat();
            for (const QTextBlockFormat& block : columnBlocks)
                cells.push_back({format, block});
        }
        return cells;
    }

    static Qt::Alignment cellAlignment(uint8_t alignment)
    {
        // cmark stores a column's alignment as a letter, with zero for none, which falls to left.
        switch (alignment) {
        case 'c':
            return Qt::AlignHCenter;
        case 'r':
            return Qt::AlignRight;
        default:
            return Qt::AlignLeft;
        }
    }

    void renderInlines(cmark_node* container, const QTextCharFormat& format, int depth)
    {
        for (cmark_node* node = cmark::api().cmark_node_first_child(container); node; node = cmark::api().cmark_node_next(node))
            renderInline(node, format, depth);
    }

    void renderInline(cmark_node* node, const QTextCharFormat& format, int depth)
    {
        if (appendLeafInline(node, format))
            return;
        // Beyond the limit the text keeps the format reached so far; deeper emphasis and links add
        // nothing.
        if (depth > maxDepth) {
            visitAll(node, [&](cmark_node* inner) { appendLeafInline(inner, format); });
            return;
        }
        renderInlines(node, styledFormat(node, format), depth + 1);
    }

    // Appends an inline that holds no others; false for one that does.
    bool appendLeafInline(cmark_node* node, const QTextCharFormat& format)
    {
        switch (cmark::api().cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
            appendText(cmark::api().cmark_node_get_literal(node), format);
            return true;
        case CMARK_NODE_HTML_INLINE:
            appendInline(maths_->restored(literal(node)), format);
            return true;
        case CMARK_NODE_SOFTBREAK:
            // A line break in the source is just a space in the paragraph; a hard break, below, is
            // a line separator, which keeps the paragraph one block.
            appendInline(QStringLiteral(" "), format);
            return true;
        case CMARK_NODE_LINEBREAK:
            appendInline(QString(QChar::LineSeparator), format);
            return true;
        case CMARK_NODE_CODE:
            appendInline(maths_->restored(literal(node)), codeFormat(format));
            return true;
        default:
            return false;
        }
    }

    // A container past the depth limit: each paragraph, heading or cell in it becomes a plain block
    // at this depth with its text unstyled; code, HTML and rules, which hold nothing, render as usual.
    void renderFlat(cmark_node* container, const BlockContext& context)
    {
        const QTextCharFormat chars = charFormat(MarkdownRole::body, context);
        bool first = true;
        visitAll(container, [&](cmark_node* node) {
            if (appendLeafInline(node, chars))
                return;
            const cmark_node_type type = cmark::api().cmark_node_get_type(node);
            // The zero margin goes to the first block actually written: lists, quotes and rows
            // return below without clearing first.
            const qreal margin = first ? 0 : spacingBetween(context);
            if (type == CMARK_NODE_PARAGRAPH || type == CMARK_NODE_HEADING || isType(node, "table_cell"))
                startBlock(blockFormat(context, margin), chars);
            else if (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_THEMATIC_BREAK)
                renderBlock(node, context, margin);
            else
                return;
            first = false;
        });
    }

    // Visits a subtree in document order, the node itself first, without recursion.
    template <typename Visit>
    static void visitAll(cmark_node* root, Visit visit)
    {
        const std::unique_ptr<cmark_iter, decltype(&cmark_iter_free)> iter(cmark::api().cmark_iter_new(root), cmark::api().cmark_iter_free);
        for (cmark_event_type event = cmark::api().cmark_iter_next(iter.get()); event != CMARK_EVENT_DONE;
             event = cmark::api().cmark_iter_next(iter.get())) {
            // A container is reported on entering and on leaving; taking the first alone visits
            // each node once.
            if (event == CMARK_EVENT_ENTER)
                visit(cmark::api().cmark_iter_get_node(iter.get()));
        }
    }

    QTextCharFormat codeFormat(const QTextCharFormat& format) const
    {
        QTextCharFormat code = format;
        // Scaled from the surrounding text: in a heading of 20 points code is 17, in body text of
        // 13 it is 11.05.
        const qreal size = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                         : style_.font(MarkdownRole::body).pointSizeF();
        code.setFontFamilies(QStringList{monospacedFont(size).family()});
        code.setFontFixedPitch(true);
        code.setFontPointSize(size * inlineCodeScale);
        code.setBackground(paletteColor(33));
        return code;
    }

    QTextCharFormat styledFormat(cmark_node* node, const QTextCharFormat& format) const
    {
        // Works on a copy, so nested styles add up: strong inside emphasis is bold and italic, and
        // the text after it returns to the outer format.
        QTextCharFormat styled = format;
        switch (cmark::api().cmark_node_get_type(node)) {
        case CMARK_NODE_EMPH:
            styled.setFontItalic(true);
            break;
        case CMARK_NODE_STRONG:
            styled.setFontWeight(QFont::Bold);
            break;
        case CMARK_NODE_LINK:
            styled.setAnchor(true);
            // The address is read from the same parsed text, so placeholders in it are turned back
            // into their source.
            styled.setAnchorHref(maths_->restored(QString::fromUtf8(cmark::api().cmark_node_get_url(node))));
            styled.setForeground(paletteColor(102));
            break;
        case CMARK_NODE_IMAGE:
            // An image's description is written as text in this colour; no picture is loaded here.
            styled.setForeground(paletteColor(Palette::Entry::secondaryText));
            break;
        default:
            if (isType(node, "strikethrough"))
                styled.setFontStrikeOut(true);
            break;
        }
        return styled;
    }

    // A text node's literal: placeholders become their formulas.
    void appendText(const char* utf8, const QTextCharFormat& format)
    {
        // Text without a placeholder is decoded straight into the pending run; after display maths
        // it goes through appendInline, as its leading spaces have to be dropped.
        if (!maths_->mayHoldPlaceholder(utf8)) {
            if (afterDisplay_)
                appendInline(QString::fromUtf8(utf8), format);
            else
                append(utf8, format);
            return;
        }
        const QString text = QString::fromUtf8(utf8);
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Each placeholder is one character: in a text of a, placeholder, b the a goes in,
            // then the formula, then start moves to b.
            const MarkdownFormula* formula = maths_->formulaAt(text[i]);
            if (!formula)
                continue;
            appendInline(text.sliced(start, i - start), format);
            appendFormula(*formula, format);
            start = i + 1;
        }
        appendInline(text.sliced(start), format);
    }

    // Text inside a paragraph: after display maths, what follows goes on a line of its own, and the
    // spaces and breaks between go.
    void appendInline(const QString& text, const QTextCharFormat& format)
    {
        if (!afterDisplay_) {
            append(text, format);
            return;
        }
        // Blank text after the formula is dropped and leaves afterDisplay_ set, so the new line
        // opens with the first visible character, if one comes.
        const auto shown = std::find_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
        if (shown == text.end())
            return;
        continueAfterDisplay(format);
        append(text.sliced(shown - text.begin()), format);
    }

    void continueAfterDisplay(const QTextCharFormat& format)
    {
        if (!afterDisplay_)
            return;
        flush();
        // paragraph_ is set here: afterDisplay_ turns true just for a formula that had it, and
        // startBlock clears both together.
        writer_.insertBlock(*paragraph_, format);
        afterDisplay_ = false;
    }

    void appendFormula(const MarkdownFormula& formula, const QTextCharFormat& format)
    {
        // Shown as text, a formula's line breaks are spaces, as the paragraph's own are.
        const QString asText = QString(formula.source).replace(u'\n', u' ');
        if (!formula.isFormula() || !outcome_) {
            appendInline(asText, format);
            return;
        }
        // Outside a paragraph (a heading, a cell) display maths keeps its style but stays in the line.
        const bool ownLine = formula.display && paragraph_;
        // Size and colour are part of the key, so the same formula in another size or colour needs
        // a picture of its own.
        const MathsKey key{formula.tex, formula.display, mathsEm(formula.display, format), mathsColor(format).rgba()};
        const MathsLookup found = MathsPictures::shared().find(key);
        // The key is left for the caller, who can build again once the picture is there; until
        // then the source stands in its place.
        if (found.state == MathsLookup::State::pending)
            outcome_->pending.push_back(key);
        if (found.state != MathsLookup::State::ready) {
            // A failed formula shows its source as code, with the error as tool tip.
            QTextCharFormat shown = found.state == MathsLookup::State::failed ? codeFormat(format) : format;
            shown.setToolTip(found.error);
            appendInline(asText, shown);
            return;
        }
        if (ownLine)
            startDisplay(format);
        else
            continueAfterDisplay(format);
        // The picture goes straight to the writer, so the text before it has to be in first.
        flush();
        outcome_->drew = true;
        writer_.insertText(QString(QChar::ObjectReplacementCharacter), MathsTextObject::format(found.picture, formula.source));
        afterDisplay_ = ownLine;
    }

    // A line of its own, centred: the paragraph's block while it is still empty.
    void startDisplay(const QTextCharFormat& format)
    {
        afterDisplay_ = false;
        flush();
        QTextBlockFormat centred = *paragraph_;
        centred.setAlignment(Qt::AlignHCenter);
        // An untouched block is turned into the formula's line and keeps its space above. A list
        // item's block is not, even when empty, since it carries the marker; the formula goes
        // below it.
        if (writer_.position() == blockStart_ && !currentBlock_.hasProperty(QTextFormat::ObjectIndex)) {
            centred.setTopMargin(currentBlock_.topMargin());
            writer_.setBlockFormats(centred, format);
        } else {
            writer_.insertBlock(centred, format);
        }
    }

    // The size of the em a formula is drawn at: the role's, or the text's around it where that has
    // a size of its own (a heading).
    qreal mathsEm(bool display, const QTextCharFormat& format) const
    {
        const qreal points = format.hasProperty(QTextFormat::FontPointSize)
                                 ? format.fontPointSize()
                                 : style_.font(display ? MarkdownRole::displayMath : MarkdownRole::inlineMath).pointSizeF();
        return MathsPictures::emPixels(points);
    }

    QColor mathsColor(const QTextCharFormat& format) const
    {
        return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : resolve(style_.textColor);
    }

    // Neighbouring runs of one format go into the document in one insertion.
    void append(const QString& text, const QTextCharFormat& format)
    {
        if (!pending_.isEmpty() && !(pendingFormat_ == format))
            flush();
        pendingFormat_ = format;
        pending_ += text;
    }

    // Decoded straight onto the pending text: no string of its own for every run.
    void append(const char* utf8, const QTextCharFormat& format)
    {
        if (!pending_.isEmpty() && !(pendingFormat_ == format))
            flush();
        pendingFormat_ = format;
        const QByteArrayView bytes(utf8);
        const qsizetype used = pending_.size();
        // UTF-8 never takes fewer units than UTF-16.
        pending_.resize(used + bytes.size());
        const QChar* end = utf8_.appendToBuffer(pending_.data() + used, bytes);
        // Cuts the worst-case room back to what was decoded: an accented letter of two bytes ends
        // up as one unit.
        pending_.resize(end - pending_.constData());
    }

    void flush()
    {
        if (pending_.isEmpty())
            return;
        writer_.insertText(pending_, pendingFormat_);
        // Keeps its buffer for the next run.
        pending_.resize(0);
    }

    const MarkdownStyle& style_;
    bool dark_;
    TextDocumentWriter writer_;
    std::optional<MathsOutcome> outcome_;
    const MarkdownMaths noMaths_;
    const MarkdownMaths* maths_ = &noMaths_;
    // The block of the paragraph being written, for display maths in it; none outside paragraphs.
    std::optional<QTextBlockFormat> paragraph_;
    int blockStart_ = 0;
    QTextBlockFormat currentBlock_;
    bool afterDisplay_ = false;
    // True at the start, since a cleared document holds one empty block.
    bool freshBlock_ = true;
    QString pending_;
    // Stateless, so nothing carries over from one run to the next; a leading byte order mark is
    // kept as a character.
    QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QTextCharFormat pendingFormat_;
    // Set by leave and used up by the next startBlock, which puts its top margin below this frame.
    QTextFrame* previousFrame_ = nullptr;
    bool italic_ = false;
    std::map<std::tuple<int, bool, bool>, QTextCharFormat> charFormats_;
    std::map<std::tuple<int, qreal, qreal>, QTextBlockFormat> blockFormats_;
};

} // namespace

MarkdownDocumentBuilder::MarkdownDocumentBuilder(MarkdownStyle style, bool dark)
    : style_(std::move(style))
    , dark_(dark)
{
}

void MarkdownDocumentBuilder::build(const QString& markdown, QTextDocument& document) const
{
    build(MarkdownSyntaxTree(markdown.toUtf8()), document);
}

void MarkdownDocumentBuilder::build(const MarkdownSyntaxTree& tree, QTextDocument& document) const
{
    // Comes before the Walker is made, whose writer starts on the document as this leaves it.
    prepare(document);
    Walker(style_, dark_, document, mathsOutcome()).renderDocument(tree);
}

std::vector<int> MarkdownDocumentBuilder::build(const std::vector<MarkdownDocumentPiece>& pieces,
                                                QTextDocument& document) const
{
    prepare(document);
    return Walker(style_, dark_, document, mathsOutcome()).renderPieces(pieces);
}

std::optional<MathsOutcome> MarkdownDocumentBuilder::mathsOutcome() const
{
    // Each build starts the report afresh, even with typesetting off, so it speaks of the last
    // build alone. The members change although the method is const.
    pendingMaths_.clear();
    drewMaths_ = false;
    if (!typesetsMaths_)
        return std::nullopt;
    return MathsOutcome{pendingMaths_, drewMaths_};
}

void MarkdownDocumentBuilder::prepare(QTextDocument& document) const
{
    if (typesetsMaths_)
        MathsDocumentLayout::install(document);
    document.clear();
    document.setUndoRedoEnabled(false);
    document.setDocumentMargin(0);
    // setFontDifferences leaves out whatever matches the body font, so the document's default has
    // to be that same font.
    document.setDefaultFont(style_.font(MarkdownRole::body));
}

} // namespace keldra
