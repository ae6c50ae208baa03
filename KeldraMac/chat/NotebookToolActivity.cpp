/*
 * Turns a notebook tool call into a title, a symbol name and a one-line summary. The title and
 * symbol come from one table searched by lower-cased tool name, while the summary picks a branch
 * by the same name and reads members out of the call's input and output. Those members are loosely
 * typed, so small helpers fetch them and treat a missing map, a missing key and a value of another
 * type alike. Replies that report no runtime or an error are settled before any tool's own branch
 * runs.
 */
#include "NotebookToolActivity.h"

#include "core/Graphemes.h"
#include "core/PlatformWords.h"
#include "core/SpacesAndTabs.h"

#include <QLocale>
#include <QStringList>


namespace keldra {

namespace {

const QString kNothingRan = PlatformWords::local(QStringLiteral("Nothing ran: no Mac with this notebook open picked it up"));

struct NotebookToolLook {
    const char* name;
    const char* label;
    const char* icon;
};

// Names must be written in lower case, since the lookup lower-cases only the name it is given. A
// tool added here gets its title and symbol, but needs a branch in notebookToolSummary as well to
// get a summary of its own.
constexpr NotebookToolLook kNotebookToolLooks[] = {
    {"listcells", "Looked over the notebook", "doc.text.magnifyingglass"},
    {"readcell", "Read cells", "doc.text.magnifyingglass"},
    {"searchcells", "Searched the notebook", "magnifyingglass"},
    {"insertcell", "Added cells", "plus.square"},
    {"updatecell", "Edited cells", "pencil"},
    {"movecell", "Moved cells", "arrow.up.arrow.down"},
    {"deletecell", "Removed cells", "trash"},
    {"runcells", "Ran cells", "play.circle"},
    {"getrun", "Ran cells", "play.circle"},
    {"readoutput", "Read outputs", "text.below.photo"},
    {"readresult", "Read results", "tablecells"},
    {"listfiles", "Listed files", "folder"},
};

const NotebookToolLook* notebookToolLook(const QString& name)
{
    const QString key = name.toLower();
    for (const auto& look : kNotebookToolLooks) {
        if (key == QLatin1String(look.name))
            return &look;
    }
    return nullptr;
}

// Returns a pointer into the caller's map rather than a copy, so it must not outlive the
// arguments. Null covers both a call without arguments and a map without the key.
const AnyCodableValue* memberOf(const std::optional<NotebookToolArguments>& arguments, const char* key)
{
    if (!arguments)
        return nullptr;
    const auto it = arguments->find(QString::fromLatin1(key));
    return it == arguments->end() ? nullptr : &it->second;
}

// Case must be one of the types the value's variant can hold, or get_if doesn't compile. A value
// of another type gives null just like a missing one, so a number sent where text is expected
// counts as absent.
template <class Case>
const Case* memberAs(const std::optional<NotebookToolArguments>& arguments, const char* key)
{
    const AnyCodableValue* value = memberOf(arguments, key);
    return value ? std::get_if<Case>(&value->value) : nullptr;
}

std::optional<QString> textMember(const std::optional<NotebookToolArguments>& arguments, const char* key)
{
    if (const auto* text = memberAs<QString>(arguments, key))
        return *text;
    return std::nullopt;
}

bool textMemberIs(const std::optional<NotebookToolArguments>& arguments, const char* key, const char* expected)
{
    const auto* text = memberAs<QString>(arguments, key);
    return text && *text == QLatin1String(expected);
}

std::optional<qint64> numberMember(const std::optional<NotebookToolArguments>& arguments, const char* key)
{
    const AnyCodableValue* value = memberOf(arguments, key);
    return value ? notebookToolInteger(*value) : std::nullopt;
}

// The words carry their own leading space: 1 with " cell" and " cells" gives "1 cell", while 0 and
// 2 give "0 cells" and "2 cells".
QString counted(qint64 n, const char* singular, const char* plural)
{
    return QString::number(n) + QLatin1String(n == 1 ? singular : plural);
}

// Finds the first line with something besides spaces and tabs, strips the # runs at both its ends
// and trims again. A source of a blank line, then "  ## Sales ##", then "x = 1" gives "Sales". The
// same stripping turns a Python comment "# Load data" into "Load data".
std::optional<QString> firstSourceLine(const std::optional<QString>& source)
{
    if (!source)
        return std::nullopt;
    for (const QString& piece : source->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString line = trimmedSpacesAndTabs(piece);
        if (line.isEmpty())
            continue;
        qsizetype start = 0;
        qsizetype end = line.size();
        while (start < end && line[start] == QLatin1Char('#'))
            ++start;
        while (end > start && line[end - 1] == QLatin1Char('#'))
            --end;
        return leadingCharacters(trimmedSpacesAndTabs(line.mid(start, end - start)), 80);
    }
    return std::nullopt;
}

// Puts the kind first and then at most one detail: a filled caption wins over a filled name, and
// the title is used only when neither is there. Kind python with name sales and no caption gives
// "a Python cell #sales", whatever the title.
QString cellDescription(const std::optional<QString>& kind, const std::optional<QString>& name,
    const std::optional<QString>& caption, const std::optional<QString>& title)
{
    QString base;
    if (!kind)
        base = QStringLiteral("a cell");
    else if (*kind == QLatin1String("chart"))
        base = QStringLiteral("a chart");
    else if (*kind == QLatin1String("python"))
        base = QStringLiteral("a Python cell");
    else if (*kind == QLatin1String("sql"))
        base = QStringLiteral("a SQL cell");
    else if (*kind == QLatin1String("data"))
        base = QStringLiteral("a data cell");
    else if (*kind == QLatin1String("markdown"))
        base = QStringLiteral("text");
    else if (*kind == QLatin1String("math"))
        base = QStringLiteral("math");
    else
        base = QStringLiteral("a ") + *kind + QStringLiteral(" cell");

    if (caption && !caption->isEmpty())
        return base + QStringLiteral(": ") + leadingCharacters(*caption, 100);
    if (name && !name->isEmpty())
        return base + QStringLiteral(" #") + *name;
    if (title)
        return base + QStringLiteral(": ") + *title;
    return base;
}

// Builds the phrase for the cells first, then lets the run's overall status choose the words
// around it. Two executions, one with status error, and an overall status of failed give "Ran 2
// cells: a cell failed"; with no execution marked error it reads "Ran 2 cells: it failed".
QString runOutcome(const std::optional<NotebookToolArguments>& input, const std::optional<NotebookToolArguments>& output)
{
    if (textMemberIs(output, "code", "no_runtime"))
        return kNothingRan;
    // The list may come under either key; executions is preferred, and cells is read only when it
    // is missing or not an array.
    const AnyCodableValue::Array* executions = memberAs<AnyCodableValue::Array>(output, "executions");
    if (!executions)
        executions = memberAs<AnyCodableValue::Array>(output, "cells");
    const auto* all = memberAs<bool>(input, "all");
    const QString phrase = all && *all ? QStringLiteral("every cell")
                                       : counted(executions ? qint64(executions->size()) : 0, " cell", " cells");
    bool cellError = false;
    if (executions) {
        for (const auto& execution : *executions) {
            const auto* fields = std::get_if<AnyCodableValue::Dictionary>(&execution.value);
            if (!fields)
                continue;
            const auto status = fields->find(QStringLiteral("status"));
            const auto* text = status == fields->end() ? nullptr : std::get_if<QString>(&status->second.value);
            cellError = cellError || (text && *text == QLatin1String("error"));
        }
    }
    // An absent status equals none of the words below, so it falls through to the plain "Ran"
    // sentence, as does a status not named here.
    const auto status = textMember(output, "status");
    if (status == QLatin1String("failed"))
        return QStringLiteral("Ran ") + phrase + (cellError ? QStringLiteral(": a cell failed") : QStringLiteral(": it failed"));
    if (status == QLatin1String("interrupted"))
        return QStringLiteral("Ran ") + phrase + QStringLiteral(": interrupted");
    if (status == QLatin1String("queued") || status == QLatin1String("claimed") || status == QLatin1String("running"))
        return QStringLiteral("Running ") + phrase + PlatformWords::local(QStringLiteral(" on the Mac"));
    return QStringLiteral("Ran ") + phrase;
}

std::optional<QString> joinedParts(const QStringList& parts, const QString& separator)
{
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(separator);
}

} // namespace

QString notebookToolTitle(const QString& name)
{
    const auto* look = notebookToolLook(name);
    return QString::fromLatin1(look ? look->label : "Notebook");
}

QString notebookToolSymbol(const QString& name)
{
    const auto* look = notebookToolLook(name);
    return QString::fromLatin1(look ? look->icon : "square.grid.2x2");
}

std::optional<QString> notebookToolSummary(const QString& name, const std::optional<NotebookToolArguments>& input,
    const std::optional<NotebookToolArguments>& output)
{
    // This comes before the error test so that the fixed sentence wins in a reply that carries
    // both the code and an error text.
    if (textMemberIs(output, "code", "no_runtime"))
        return kNothingRan;
    if (const auto error = textMember(output, "error")) {
        if (textMemberIs(output, "code", "read_only"))
            return QStringLiteral("Not allowed here: this chat can only read the notebook");
        return QStringLiteral("Refused: ") + leadingCharacters(*error, 140);
    }

    const QString key = name.toLower();
    if (key == QLatin1String("listcells")) {
        if (const auto* cells = memberAs<AnyCodableValue::Array>(output, "cells"))
            return counted(qint64(cells->size()), " cell", " cells");
        return std::nullopt;
    }
    if (key == QLatin1String("readcell")) {
        return cellDescription(textMember(output, "kind"), textMember(output, "name"), std::nullopt,
            firstSourceLine(textMember(output, "source")));
    }
    if (key == QLatin1String("searchcells")) {
        const auto query = textMember(input, "query");
        const QString subject = query ? QString(QChar(0x201C)) + *query + QChar(0x201D) : QStringLiteral("the notebook");
        // The reported total is preferred over the length of the matches list. A total of 0 is
        // still a total: the tests below ask whether there is a count, not whether it is above
        // zero.
        std::optional<qint64> count = numberMember(output, "found");
        if (!count) {
            if (const auto* matches = memberAs<AnyCodableValue::Array>(output, "matches"))
                count = qint64(matches->size());
        }
        if (!count)
            return subject;
        return notebookToolMatchPhrase(subject, *count);
    }
    if (key == QLatin1String("insertcell")) {
        return QStringLiteral("Added ")
            + cellDescription(textMember(input, "kind"), textMember(input, "name"), textMember(input, "caption"),
                firstSourceLine(textMember(input, "source")));
    }
    if (key == QLatin1String("updatecell")) {
        QStringList parts;
        // front() needs an element, hence the test for an empty array. Only the first cell is
        // named: name sales with source "total = 1" gives "#sales: total = 1", and either part may
        // be missing.
        if (const auto* cells = memberAs<AnyCodableValue::Array>(output, "cells"); cells && !cells->empty()) {
            if (const auto* first = std::get_if<AnyCodableValue::Dictionary>(&cells->front().value)) {
                const auto cellName = first->find(QStringLiteral("name"));
                if (cellName != first->end()) {
                    if (const auto* text = std::get_if<QString>(&cellName->second.value))
                        parts << QStringLiteral("#") + *text;
                }
            }
        }
        if (const auto line = firstSourceLine(textMember(input, "source")))
            parts << *line;
        return joinedParts(parts, QStringLiteral(": "));
    }
    if (key == QLatin1String("deletecell"))
        return QStringLiteral("A cell was removed");
    if (key == QLatin1String("movecell"))
        return QStringLiteral("A cell was moved");
    if (key == QLatin1String("runcells") || key == QLatin1String("getrun"))
        return runOutcome(input, output);
    if (key == QLatin1String("readoutput")) {
        // A chart in the output wins over the status and the outputs list. Series of Revenue and
        // Cost give "Looked at the chart (Revenue, Cost)"; entries that aren't text are left out.
        if (const auto* chart = memberAs<AnyCodableValue::Dictionary>(output, "chart")) {
            QString text = QStringLiteral("Looked at the chart");
            const auto series = chart->find(QStringLiteral("series"));
            if (series != chart->end()) {
                if (const auto* names = std::get_if<AnyCodableValue::Array>(&series->second.value)) {
                    QStringList texts;
                    for (const auto& element : *names) {
                        if (const auto* seriesName = std::get_if<QString>(&element.value))
                            texts << *seriesName;
                    }
                    text += QStringLiteral(" (") + texts.join(QStringLiteral(", ")) + QStringLiteral(")");
                }
            }
            return text;
        }
        if (textMemberIs(output, "status", "error"))
            return QStringLiteral("The cell's error");
        const auto* outputs = memberAs<AnyCodableValue::Array>(output, "outputs");
        return counted(outputs ? qint64(outputs->size()) : 0, " output", " outputs");
    }
    if (key == QLatin1String("readresult")) {
        QStringList parts;
        if (auto ref = textMember(output, "ref"))
            parts << *ref;
        else if (auto inputRef = textMember(input, "ref"))
            parts << *inputRef;
        // Rows are grouped as the default locale does it, unlike the plain digits of counted(): in
        // US English, ref sales with 1200 rows gives "sales · 1,200 rows".
        if (const auto rows = numberMember(output, "rowCount"))
            parts << QLocale().toString(*rows) + QLatin1String(*rows == 1 ? " row" : " rows");
        return joinedParts(parts, QStringLiteral(" \u00b7 "));
    }
    if (key == QLatin1String("listfiles")) {
        // A Mac that hasn't reported yet is told apart from one whose list is empty, which goes on
        // to the file phrase with a count of 0.
        if (textMemberIs(output, "code", "not_reported"))
            return PlatformWords::local(QStringLiteral("The Mac hasn't listed its files yet"));
        const auto* files = memberAs<AnyCodableValue::Array>(output, "files");
        if (!files)
            return std::nullopt;
        return notebookToolFilePhrase(qint64(files->size()), input);
    }
    return std::nullopt;
}

} // namespace keldra
