#pragma once

#include <QString>

#include <map>

namespace keldra {

// A cell's text typed but not yet confirmed, and the revision its save is made against.
struct NotebookCellDraft {
    QString text;
    qint64 revision = 0;

    bool operator==(const NotebookCellDraft&) const = default;
};

// By cell id.
using NotebookCellDrafts = std::map<QString, NotebookCellDraft>;

// A notebook's drafts as the account's draft journal keeps them: one JSON object by cell id.
QString notebookCellDraftsText(const NotebookCellDrafts& drafts);
// A cell whose entry holds no text, or only blank text, is left out: taken up after a crash it
// would empty the cell the backend holds.
NotebookCellDrafts notebookCellDrafts(const QString& text);

} // namespace keldra
