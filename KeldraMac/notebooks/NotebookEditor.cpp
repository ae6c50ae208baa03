#include "notebooks/NotebookEditor.h"

#include <algorithm>

namespace keldra {

NotebookEditor::NotebookEditor(Send send, CommandHandler commands, QObject* parent)
    : QObject(parent), send_(std::move(send)), commands_(std::move(commands))
{
}

void NotebookEditor::setSelectedId(const std::optional<QString>& id)
{
    if (id == selectedId_)
        return;
    selectedId_ = id;
    emit selectionChanged();
}

void NotebookEditor::setPendingDelete(bool pending)
{
    pendingDelete_ = pending;
}

void NotebookEditor::setNotice(const std::optional<Notice>& notice)
{
    if (notice == notice_)
        return;
    notice_ = notice;
    emit noticeChanged();
}

void NotebookEditor::setEditingId(const std::optional<QString>& id)
{
    if (id == editingId_)
        return;
    editingId_ = id;
    emit editingChanged();
}

void NotebookEditor::setDraft(const QString& cellId, const QString& text)
{
    drafts_[cellId] = text;
}

std::optional<QString> NotebookEditor::draft(const QString& cellId) const
{
    const auto found = drafts_.find(cellId);
    return found == drafts_.end() ? std::nullopt : std::optional<QString>(found->second);
}

std::optional<qint64> NotebookEditor::awaitedRevision(const QString& cellId) const
{
    const auto found = awaitedRevisions_.find(cellId);
    return found == awaitedRevisions_.end() ? std::nullopt : std::optional<qint64>(found->second);
}

void NotebookEditor::discardDraft(const QString& cellId)
{
    drafts_.erase(cellId);
    awaitedRevisions_.erase(cellId);
    if (editingId_ == cellId)
        setEditingId(std::nullopt);
    setNotice(std::nullopt);
}

std::optional<CellOpRequest> NotebookEditor::takeDraftUpdate(const QString& cellId, const std::vector<NotebookCellRow>& cells)
{
    const auto row = std::find_if(cells.begin(), cells.end(), [&](const NotebookCellRow& cell) { return cell.id == cellId; });
    const std::optional<QString> text = draft(cellId);
    if (row == cells.end() || !text)
        return std::nullopt;
    if (editingId_ == cellId)
        setEditingId(std::nullopt);
    awaitedRevisions_[cellId] = nextRevision(row->revision);
    CellOpRequest update;
    update.op = QStringLiteral("update");
    update.id = cellId;
    update.revision = row->revision;
    update.source = *text;
    return update;
}

QCoro::Task<void> NotebookEditor::saveDraftOver(QString cellId, std::vector<NotebookCellRow> cells)
{
    std::optional<CellOpRequest> update = takeDraftUpdate(cellId, cells);
    if (!update)
        co_return;
    std::vector<CellOpRequest> ops{std::move(*update)};
    co_await send_(std::move(ops));
}

void NotebookEditor::perform(NotebookCommand command)
{
    if (command == NotebookCommand::edit)
        setEditingId(selectedId_);
    else if (command == NotebookCommand::leave)
        setEditingId(std::nullopt);
    else if (commands_)
        commands_(command);
}

} // namespace keldra
