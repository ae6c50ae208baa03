/*
 * Turns an editor state, a JSON tree of typed nodes, into Markdown, and chooses between that
 * result and a document's stored content. root finds the top node, markdown joins its blocks, and
 * block hands each node to the list, table or inline functions, which call one another for nested
 * nodes. A depth passed down and checked against maxDepth bounds this recursion, and whatever lies
 * deeper is left out. Fields that are missing or of the wrong type fall back to defaults instead
 * of failing.
 */
#include "EditorStateMarkdown.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <limits>

namespace keldra {

namespace {

std::optional<QString> stateText(const json::Json& node, const char* key)
{
    const auto found = node.find(key);
    if (found == node.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<qint64> stateInteger(const json::Json& node, const char* key)
{
    const auto found = node.find(key);
    if (found == node.end())
        return std::nullopt;
    // A fraction or a number written as a string gives none, so callers fall back to their
    // default.
    if (found->is_number_integer())
        return found->get<qint64>();
    if (found->is_number_unsigned() && found->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(found->get<quint64>());
    return std::nullopt;
}

// The node's children when they are a list of objects only.
const json::Json* stateChildren(const json::Json& node)
{
    if (!node.is_object())
        return nullptr;
    const auto found = node.find("children");
    if (found == node.end() || !found->is_array())
        return nullptr;
    // One child that is not an object voids the whole list, so callers can read every child as an
    // object. An empty list is still returned as a list, not as null.
    for (const auto& child : *found)
        if (!child.is_object())
            return nullptr;
    return &*found;
}

QString stateType(const json::Json& node)
{
    // A missing type becomes an empty string, which matches no known type, so the node gets the
    // generic treatment.
    return stateText(node, "type").value_or(QString());
}

QString trimmedStateText(const QString& text)
{
    return text.trimmed();
}

// White space but not line breaks, at both ends.
QString trimSpacesOnly(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto isSpace = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString removeTrailingSpace(QString text)
{
    // Works on the end only: trimming both ends would also strip the indent from the first line of
    // a nested list.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The marker number of the n-th item: start + n, or 1 when that does not fit.
qint64 listNumber(qint64 start, qint64 n)
{
    qint64 number = 0;
    if (__builtin_add_overflow(start, n, &number))
        return 1;
    return number;
}

} // namespace

namespace EditorStateMarkdown {

std::optional<json::Json> root(const QString& state)
{
    if (state.isEmpty())
        return std::nullopt;
    json::Json value = json::Json::parse(state.toStdString(), nullptr, false);
    // The state may be JSON wrapped in a JSON string. An object encoded once more as a string
    // takes two parses; after three the value is taken as it is, and a remaining string is refused
    // below.
    for (int parses = 1; !value.is_discarded() && value.is_string() && parses < 3; ++parses)
        value = json::Json::parse(value.get<std::string>(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    const auto nested = value.find("root");
    if (nested != value.end() && nested->is_object())
        return *nested;
    // A bare node without a "root" wrapper is accepted if it calls itself the root or at least has
    // children.
    if (stateType(value) == u"root" || value.contains("children"))
        return value;
    return std::nullopt;
}

std::optional<QString> markdown(const std::optional<QString>& state)
{
    if (!state)
        return std::nullopt;
    const auto top = root(*state);
    if (!top)
        return std::nullopt;
    QStringList blocks;
    if (const json::Json* children = stateChildren(*top))
        for (const auto& child : *children)
            if (auto text = block(child, 1))
                blocks << *text;
    QString result = trimmedStateText(blocks.join(QStringLiteral("\n\n")));
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QString> block(const json::Json& node, int depth)
{
    if (depth > maxDepth)
        return std::nullopt;
    const QString type = stateType(node);
    const json::Json* children = stateChildren(node);
    // A named local, because kids may refer to it for the rest of the function.
    const json::Json empty = json::Json::array();
    const json::Json& kids = children ? *children : empty;
    // Known types are tested before the childless case further down, so a heading or code node
    // without children still gives its marks. An empty heading ends as the number signs alone,
    // since the space after them is trimmed.
    if (type == u"heading")
        return trimSpacesOnly(QString(headingLevel(stateText(node, "tag")), u'#') + u' '
                              + inlineText(kids, false, depth + 1));
    if (type == u"paragraph")
        return inlineText(kids, false, depth + 1);
    if (type == u"quote") {
        const QString text = inlineText(kids, false, depth + 1);
        if (text.isEmpty())
            return std::nullopt;
        // Each line needs its own mark: "a" and "b" on two lines become "> a" and "> b".
        QStringList lines = text.split(u'\n');
        for (QString& line : lines)
            line.prepend(QStringLiteral("> "));
        return lines.join(u'\n');
    }
    // Passes code as true so that the text goes out as written; emphasis marks inside a fence
    // would show as characters.
    if (type == u"code")
        return QStringLiteral("```") + stateText(node, "language").value_or(QString()) + u'\n'
               + inlineText(kids, true, depth + 1) + QStringLiteral("\n```");
    // The list starts at indent 0 wherever it stands, while the current depth goes on as its
    // nesting, so the recursion limit keeps counting.
    if (type == u"list")
        return list(node, 0, depth);
    if (type == u"table")
        return table(node, depth);
    if (type == u"horizontalrule" || type == u"horizontal-rule" || type == u"hr")
        return QStringLiteral("---");
    if (type == u"linebreak" || !children || children->empty())
        return std::nullopt;
    // A node of another type is first read as a container of blocks. Plain text nodes give no
    // block, so a wrapper holding only those ends up in the inline reading below.
    QStringList parts;
    for (const auto& child : *children)
        if (auto text = block(child, depth + 1))
            parts << *text;
    if (!parts.isEmpty())
        return parts.join(QStringLiteral("\n\n"));
    QString text = inlineText(*children, false, depth + 1);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString inlineText(const json::Json& nodes, bool code, int depth)
{
    QString result;
    if (depth > maxDepth || !nodes.is_array())
        return result;
    // The nodes of one run share this depth; it grows only when a node's own children are entered.
    for (const auto& node : nodes)
        result += inlineNode(node, code, depth);
    return result;
}

QString inlineNode(const json::Json& node, bool code, int depth)
{
    if (depth > maxDepth || !node.is_object())
        return {};
    const QString type = stateType(node);
    const json::Json* children = stateChildren(node);
    if (type == u"text") {
        const QString text = stateText(node, "text").value_or(QString());
        return code ? text : formatted(text, stateInteger(node, "format").value_or(0));
    }
    if (type == u"linebreak" || type == u"newline")
        return QStringLiteral("\n");
    if (type == u"link") {
        const QString label = children ? inlineText(*children, false, depth + 1) : QString();
        const auto url = stateText(node, "url");
        // A link without an address is reduced to its label, which keeps the words.
        if (url && !url->isEmpty())
            return u'[' + label + QStringLiteral("](") + *url + u')';
        return label;
    }
    // An inline node of another type is transparent: its children are written as if they stood
    // here, and without children its own text is used, if it has one.
    if (children)
        return inlineText(*children, code, depth + 1);
    return stateText(node, "text").value_or(QString());
}

std::optional<QString> list(const json::Json& node, int depth, int nesting)
{
    // depth sets the indent and nesting guards the recursion. They are separate because a list
    // inside other blocks may be deep in the tree yet start at the margin.
    if (nesting > maxDepth)
        return std::nullopt;
    // Either field is enough to make the list numbered; a list with neither gets dashes.
    const bool numbered = stateText(node, "tag") == QStringLiteral("ol")
                          || stateText(node, "listType") == QStringLiteral("number");
    const qint64 start = stateInteger(node, "start").value_or(1);
    const QString indent(depth * 2, u' ');
    QStringList lines;
    qint64 n = 0;
    const json::Json* items = stateChildren(node);
    for (const auto& item : items ? *items : json::Json::array()) {
        // Other nodes are skipped without using up a number.
        if (stateType(item) != u"listitem")
            continue;
        QString text;
        QStringList nested;
        if (const json::Json* parts = stateChildren(item)) {
            for (const auto& child : *parts) {
                const QString type = stateType(child);
                if (type == u"list") {
                    // Nested lists are collected apart so that they follow the item's own line,
                    // wherever they stand among its children. Each level indents by two more
                    // spaces.
                    if (auto inner = list(child, depth + 1, nesting + 1))
                        nested << *inner;
                } else if (type == u"paragraph") {
                    const json::Json* kids = stateChildren(child);
                    text += kids ? inlineText(*kids, false, nesting + 1) : QString();
                } else if (type == u"text" || type == u"link" || type == u"linebreak" || type == u"newline") {
                    text += inlineNode(child, false, nesting + 1);
                } else if (auto other = block(child, nesting + 1)) {
                    text += *other;
                }
            }
        }
        // With start 3 the second item has n = 1 and is numbered 4.
        const QString marker = numbered ? QString::number(listNumber(start, n)) + u'.' : QStringLiteral("-");
        lines << indent + marker + u' ' + text.trimmed();
        lines << nested;
        ++n;
    }
    QString result = removeTrailingSpace(lines.join(u'\n'));
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QString> table(const json::Json& node, int depth)
{
    std::vector<QStringList> rows;
    const json::Json* children = stateChildren(node);
    // Without children the loop runs over a temporary empty array, which lives until the loop
    // ends.
    for (const auto& row : children ? *children : json::Json::array()) {
        if (stateType(row) != u"tablerow")
            continue;
        QStringList cells;
        if (const json::Json* rowCells = stateChildren(row))
            for (const auto& cell : *rowCells)
                cells << tableCell(cell, depth + 1);
        // A row without cells is dropped, so rows.front() below has at least one cell and the
        // column count is never 0.
        if (!cells.isEmpty())
            rows.push_back(cells);
    }
    if (rows.empty())
        return std::nullopt;
    qsizetype columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    // Pads short rows to the widest one: if the rows have 2 and 3 cells, the first gets an empty
    // third cell, and the header matches the separator.
    auto line = [columns](QStringList cells) {
        while (cells.size() < columns)
            cells << QString();
        cells = cells.mid(0, columns);
        return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    };
    // The first row always becomes the header, since a Markdown table needs one above the
    // separator.
    QStringList lines{line(rows.front())};
    QStringList separator;
    for (qsizetype i = 0; i < columns; ++i)
        separator << QStringLiteral("---");
    lines << QStringLiteral("| ") + separator.join(QStringLiteral(" | ")) + QStringLiteral(" |");
    for (size_t i = 1; i < rows.size(); ++i)
        lines << line(rows[i]);
    return lines.join(u'\n');
}

QString tableCell(const json::Json& node, int depth)
{
    QStringList parts;
    if (const json::Json* children = stateChildren(node)) {
        for (const auto& child : *children) {
            if (stateType(child) == u"paragraph") {
                const json::Json* kids = stateChildren(child);
                parts << (kids ? inlineText(*kids, false, depth + 1) : QString());
            } else {
                parts << inlineNode(child, false, depth + 1);
            }
        }
    }
    QString text = parts.join(u' ');
    // A bare pipe would end the cell. Escaping after the join covers the text of all children at
    // once.
    text.replace(u'|', QStringLiteral("\\|"));
    return text.trimmed();
}

int headingLevel(const std::optional<QString>& tag)
{
    static const QStringList tags{QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                                  QStringLiteral("h4"), QStringLiteral("h5")};
    const qsizetype index = tag ? tags.indexOf(*tag) : -1;
    // "h3" has index 2 and gives level 3. A missing tag or one outside the list, such as "h6",
    // gives level 2.
    return index < 0 ? 2 : int(index) + 1;
}

QString formatted(const QString& text, qint64 format)
{
    // Marks around nothing would show up as bare characters.
    if (text.isEmpty())
        return text;
    QString result = text;
    auto wrap = [&result](const QString& mark) { result = mark + result + mark; };
    // Each bit adds one pair of marks, and other bits are ignored. The order sets the nesting:
    // code marks go on first and end up innermost, because marks inside a code span would be shown
    // as text. A format of 3 gives bold inside italic, three asterisks on each side.
    if (format & 16)
        wrap(QStringLiteral("`"));
    if (format & 1)
        wrap(QStringLiteral("**"));
    if (format & 2)
        wrap(QStringLiteral("*"));
    if (format & 4)
        wrap(QStringLiteral("~~"));
    return result;
}

} // namespace EditorStateMarkdown

bool looksLikeMarkdown(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A rough test by marks, not a parse: this loop looks at the start of the text, the next one
    // at the starts of later lines. The number sign is matched without a space, so "#tag" counts
    // too, and a numbered list is recognised only by an item 1.
    for (const char* prefix : {"#", "- ", "1. ", "> "})
        if (trimmed.startsWith(QLatin1String(prefix)))
            return true;
    for (const char* prefix : {"#", "- ", "* ", "1. ", "> "})
        if (trimmed.contains(u'\n' + QLatin1String(prefix)))
            return true;
    for (const char* mark : {"|---", "| ---", "**", "```", "]("})
        if (trimmed.contains(QLatin1String(mark)))
            return true;
    return false;
}

QString chooseDocumentContent(const std::optional<QString>& content, const std::optional<QString>& history)
{
    const auto converted = EditorStateMarkdown::markdown(history);
    if (converted && !converted->isEmpty()) {
        if (!content || content->isEmpty())
            return *converted;
        // Stored content wins unless the conversion shows Markdown that the content lacks. With
        // content "Plan" and a history that converts to "# Plan" the history is chosen; if both or
        // neither look like Markdown, the content stays.
        if (looksLikeMarkdown(*converted) && !looksLikeMarkdown(*content))
            return *converted;
        return *content;
    }
    // Reached when the history is absent, can't be read or has no text; without content either,
    // the result is an empty string.
    return content.value_or(QString());
}

} // namespace keldra
