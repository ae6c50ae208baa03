/*
 * Holds the table of asset kinds, the lookups on it, some named sets of kinds and an SQL filter
 * built from one of them. The table from all() feeds a hash by id, which definition searches on
 * behalf of the label, symbol and e-mail questions. Table, hash and sets are local statics, built
 * on first use and handed out by reference. The sets are written out separately from the table, so
 * a new kind must be added to each one that should contain it.
 */
#include "api/models/AssetKindDefinition.h"

#include <QStringList>

namespace keldra {

// Ids must be lower case, because definition lower-cases its argument before the lookup: a row
// with the id "Memo" could not be found. The values in a row are given by position, and the third
// is an SF Symbols name.
const std::vector<AssetKindDefinition>& AssetKindDefinition::all()
{
    static const std::vector<AssetKindDefinition> table{
        {"email", "Email", "envelope.fill", Family::email, "work-hosted"},
        {"message", "Short message", "bubble.left.fill", Family::document, "work-hosted"},
        {"agenda", "Meeting agenda", "list.bullet", Family::document, "work-hosted"},
        {"follow-up-note", "Follow-up note", "newspaper.fill", Family::document, "work-hosted"},
        {"talking-points", "Talking points", "list.bullet", Family::document, "work-hosted"},
        {"status-update", "Status update", "doc.text.fill", Family::document, "work-hosted"},
        {"one-pager", "One-pager", "newspaper.fill", Family::document, "work-hosted"},
        {"outline", "Outline", "list.bullet", Family::document, "work-hosted"},
        {"creative", "Creative piece", "film.fill", Family::document, "work-hosted"},
        {"brief", "Brief", "newspaper.fill", Family::document, "work-hosted"},
        {"memo", "Memo", "newspaper.fill", Family::document, "work-hosted"},
        {"meeting-summary", "Meeting summary", "doc.text.fill", Family::document, "work-hosted"},
        {"meeting-minutes", "Meeting minutes", "doc.text.fill", Family::document, "work-hosted"},
        {"decision-memo", "Decision memo", "newspaper.fill", Family::document, "work-hosted"},
        {"slide-deck", "Slide deck", "rectangle.on.rectangle.fill", Family::slides, "work-hosted"},
        {"proposal", "Proposal", "doc.text.fill", Family::document, "work-hosted"},
        {"statement-of-work", "Statement of work", "doc.text.fill", Family::document, "work-hosted"},
        {"report", "Report", "doc.text.magnifyingglass", Family::document, "work-hosted"},
        {"scientific", "Notebook", "chart.bar.xaxis", Family::document, "work-hosted"},
        {"summary", "Summary", "doc.text.fill", Family::document, "work-hosted"},
        {"review", "Review", "star.fill", Family::document, "work-hosted"},
        {"design-doc", "Technical Design Document", "pencil.and.ruler.fill", Family::document, "work-hosted"},
        {"prd", "Product Requirements Document", "list.bullet.clipboard.fill", Family::document, "work-hosted"},
        {"postmortem", "Postmortem", "doc.text.magnifyingglass", Family::document, "work-hosted"},
        {"release-notes", "Release notes", "doc.text.fill", Family::document, "work-hosted"},
        {"checklist", "Checklist", "list.bullet", Family::document, "work-hosted"},
        {"job-description", "Job description", "newspaper.fill", Family::document, "work-hosted"},
        {"minutes", "Minutes", "doc.text.fill", Family::document, "work-hosted"},
        {"slides", "Slides", "rectangle.on.rectangle.fill", Family::slides, "work-hosted"},
        {"other", "Document", "doc.fill", Family::document, "work-hosted"},
        {"unknown", "Document", "doc.fill", Family::document, "work-hosted"},
        {"work-item", "Work item", "list.bullet.rectangle.fill", Family::document, "work-local"},
        {"import", "Import", "square.and.arrow.down.fill", Family::document, "evidence-user"},
        {"note", "Note", "note.text", Family::document, "evidence-user"},
        {"document", "Document", "doc.fill", Family::document, "evidence-user"},
        {"agent-thread-update", "Thread update", "list.bullet.rectangle.fill", Family::document, "evidence-report"},
        {"work-snapshot", "Work snapshot", "list.bullet.rectangle.fill", Family::document, "evidence-work"},
        {"taskplan", "Task plan", "list.bullet.rectangle.fill", Family::document, "work-plan"},
    };
    return table;
}

const QHash<QString, AssetKindDefinition>& AssetKindDefinition::byId()
{
    // The lambda runs once, on the first call, even if several threads arrive together.
    static const QHash<QString, AssetKindDefinition> rows = [] {
        QHash<QString, AssetKindDefinition> byId;
        // insert replaces an existing entry, so if two rows shared an id, the later one would win.
        for (const AssetKindDefinition& row : all())
            byId.insert(row.id, row);
        return byId;
    }();
    return rows;
}

// Ignores case but does not trim: "Slide-Deck" finds "slide-deck", while "memo " with its trailing
// space finds nothing. The row is returned as a copy, so a caller may change it without touching
// the table.
std::optional<AssetKindDefinition> AssetKindDefinition::definition(const QString& kind)
{
    const auto& rows = byId();
    const auto found = rows.constFind(kind.toLower());
    if (found == rows.cend())
        return std::nullopt;
    return *found;
}

// A kind without a row, say "podcast", gets the label that the "other" and "unknown" rows carry.
// symbolFor falls back in the same way, so the two should change together.
QString AssetKindDefinition::labelFor(const QString& kind)
{
    const std::optional<AssetKindDefinition> row = definition(kind);
    return row ? row->label : QStringLiteral("Document");
}

QString AssetKindDefinition::symbolFor(const QString& kind)
{
    const std::optional<AssetKindDefinition> row = definition(kind);
    return row ? row->symbol : QStringLiteral("doc.fill");
}

// Goes by family and not by id, so a further row with Family::email would count too. A kind
// without a row is not an e-mail.
bool AssetKindDefinition::isEmail(const QString& kind)
{
    const std::optional<AssetKindDefinition> row = definition(kind);
    return row && row->family == Family::email;
}

// Unlike definition, a lookup in this set or the two below is case-sensitive. A caller must
// lower-case the kind first, or "Proposal" is not found.
const std::set<QString>& designReaderKinds()
{
    static const std::set<QString> kinds{QStringLiteral("design-doc"), QStringLiteral("proposal")};
    return kinds;
}

// Of the table's ids, "work-item", "agent-thread-update", "work-snapshot" and "taskplan" are left
// out. assetKindFilterSQL reads this set, so a change here also changes which rows that filter
// lets through.
const std::set<QString>& richTextKinds()
{
    static const std::set<QString> kinds = [] {
        std::set<QString> names;
        for (const char* name :
             {"agenda", "brief", "checklist", "creative", "decision-memo", "design-doc", "document", "email",
              "follow-up-note", "import", "job-description", "meeting-minutes", "meeting-summary", "memo", "message",
              "minutes", "note", "one-pager", "other", "outline", "postmortem", "prd", "proposal", "release-notes",
              "report", "review", "scientific", "slide-deck", "slides", "statement-of-work", "status-update", "summary",
              "talking-points", "unknown"})
            names.insert(QString::fromLatin1(name));
        return names;
    }();
    return kinds;
}

// Each of these is a rich text kind as well. Similar ids are separate kinds: "slides" and
// "minutes" are in the set, "slide-deck" and "meeting-minutes" are not.
const std::set<QString>& rewritableKinds()
{
    static const std::set<QString> kinds{QStringLiteral("brief"),   QStringLiteral("outline"),
                                         QStringLiteral("creative"), QStringLiteral("review"),
                                         QStringLiteral("summary"), QStringLiteral("minutes"),
                                         QStringLiteral("slides"),  QStringLiteral("document")};
    return kinds;
}

// The rich text kinds only, in ascending order: a task's plan, its work items and the evidence
// kinds are never drafts.
AssetKindFilter assetKindFilterSQL(const QString& column)
{
    AssetKindFilter filter;
    QStringList placeholders;
    // Each pass adds one placeholder and one argument, which keeps their number and order in step;
    // the caller must bind the arguments in that order. The set iterates in sorted order, so the
    // same column gives the same SQL text on each call.
    for (const QString& kind : richTextKinds()) {
        placeholders.append(QStringLiteral("?"));
        filter.arguments.push_back(kind);
    }
    // For the column "kind" this gives "lower(kind) IN (?, ?, ...)". The column goes into the SQL
    // as written, without quoting, so it must be a valid column expression. lower() lets a stored
    // "Memo" match the lower-case argument, and a NULL column matches nothing.
    filter.sql = QStringLiteral("lower(%1) IN (%2)").arg(column, placeholders.join(QStringLiteral(", ")));
    return filter;
}

} // namespace keldra
