#pragma once

#include "api/models/CellOpRequest.h"
#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookCommand.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace keldra {

// The editing state of one open notebook, on the main thread: the selected cell, the cell being
// edited, the user's unsaved drafts and the revisions their saves await, and the notice shown above
// the cells.
class NotebookEditor : public QObject {
    Q_OBJECT
public:
    struct Notice {
        QString message;
        // The cell whose stored version changed under the user's unsaved draft.
        std::optional<QString> conflictCellId;

        bool operator==(const Notice&) const = default;
    };

    // Sends cell operations to the backend and gives the ids it wrote.
    using Send = std::function<QCoro::Task<QStringList>(std::vector<CellOpRequest>)>;
    // What the notebook does with the commands that change its cells or run them.
    using CommandHandler = std::function<void(NotebookCommand)>;

    NotebookEditor(Send send, CommandHandler commands, QObject* parent = nullptr);

    const std::optional<QString>& selectedId() const { return selectedId_; }
    void setSelectedId(const std::optional<QString>& id);
    // Set by a first press of the D D delete shortcut.
    bool pendingDelete() const { return pendingDelete_; }
    void setPendingDelete(bool pending);
    const std::optional<Notice>& notice() const { return notice_; }
    void setNotice(const std::optional<Notice>& notice);
    const std::optional<QString>& editingId() const { return editingId_; }

    void setDraft(const QString& cellId, const QString& text);
    std::optional<QString> draft(const QString& cellId) const;
    std::optional<qint64> awaitedRevision(const QString& cellId) const;

    // Drops the draft of the cell and the revision it awaits, ends its editing and clears the notice.
    void discardDraft(const QString& cellId);
    // Writes the draft of the cell over its stored version, at the row's current revision. Nothing
    // happens when no row has the id or no draft is held for it.
    QCoro::Task<void> saveDraftOver(QString cellId, std::vector<NotebookCellRow> cells);
    void perform(NotebookCommand command);

signals:
    void selectionChanged();
    void noticeChanged();
    void editingChanged();

private:
    void setEditingId(const std::optional<QString>& id);
    // The update that writes the draft over the row; none without a row or a draft.
    std::optional<CellOpRequest> takeDraftUpdate(const QString& cellId, const std::vector<NotebookCellRow>& cells);

    Send send_;
    CommandHandler commands_;
    std::optional<QString> selectedId_;
    bool pendingDelete_ = false;
    std::optional<Notice> notice_;
    std::optional<QString> editingId_;
    std::map<QString, QString> drafts_;
    std::map<QString, qint64> awaitedRevisions_;
};

} // namespace keldra
