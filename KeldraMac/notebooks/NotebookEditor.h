#pragma once

#include "api/models/CellOpRequest.h"
#include "notebooks/NotebookCellDrafts.h"
#include "notebooks/NotebookCellRow.h"
#include "notebooks/NotebookCommand.h"
#include "notebooks/OutlineEntry.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace keldra {

class DraftJournal;

// The editing state of one open notebook, on the main thread, and the engine of its commands: the
// selected cell, the cell being edited, the texts typed but not yet confirmed by the backend and the
// revisions their saves await, the notice shown after a failed save, the folded sections and the
// outline. It never keeps the cells: every operation takes the current ones, in display order and
// without the deleted rows. Given the account's draft journal, the texts not yet confirmed are kept
// there too, and the first cells after a crash take them up again, their cell being edited. The selection, the edit, the notice, the folds and the outline announce
// their changes; setting one to the value it holds announces nothing.
class NotebookEditor : public QObject {
    Q_OBJECT
public:
    struct Notice {
        QString message;
        // Only for a conflict: the cell whose save the backend refused.
        std::optional<QString> conflictCellId;

        bool operator==(const Notice&) const = default;
    };

    // A cell that section folding leaves visible, with the number of cells folded under it.
    struct VisibleCell {
        NotebookCellRow cell;
        int hiddenCount = 0;

        bool operator==(const VisibleCell&) const = default;
    };

    // Sends cell operations of the asset to the backend and gives the ids it wrote, in its order.
    using Send = std::function<QCoro::Task<QStringList>(QString assetId, std::vector<CellOpRequest> ops)>;
    // Asks for a run of one cell.
    using RunCell = std::function<void(const QString& cellId)>;
    // Asks for a run of every runnable cell, after a kernel restart when true.
    using RunEverything = std::function<void(bool restart)>;

    static const QString conflictMessage;
    static const QString refusedMessage;
    static const QString unsavedMessage;

    NotebookEditor(QString assetId, Send send, RunCell runCell, RunEverything runEverything,
                   QObject* parent = nullptr);

    const QString& assetId() const { return assetId_; }
    // The start's sender leaves the notebook's entry to this editor from now on.
    void setJournal(std::shared_ptr<DraftJournal> journal);

    const std::optional<QString>& selectedId() const { return selectedId_; }
    void setSelectedId(const std::optional<QString>& id);
    const std::optional<QString>& editingId() const { return editingId_; }
    void setEditingId(const std::optional<QString>& id);
    const std::map<QString, QString>& drafts() const { return drafts_; }
    std::optional<QString> draft(const QString& cellId) const;
    // Every change of a cell's text while it is edited lands here, with the revision of the row the
    // text was typed over: the first one is the revision the edit began from, which its save
    // sends, so a change another device made meanwhile is refused rather than written over.
    void setDraft(const QString& cellId, const QString& text, qint64 rowRevision);
    const std::optional<Notice>& notice() const { return notice_; }
    void setNotice(const std::optional<Notice>& notice);
    const std::set<QString>& folded() const { return folded_; }
    void setFolded(std::set<QString> folded);
    bool showsOutline() const { return showsOutline_; }
    void setShowsOutline(bool shows);
    const std::map<QString, qint64>& awaitedRevisions() const { return awaitedRevisions_; }
    std::optional<qint64> awaitedRevision(const QString& cellId) const;
    // Set by a first press of the D D delete chord.
    bool pendingDelete() const { return pendingDelete_; }
    void setPendingDelete(bool pending);
    // A newly inserted cell to select and edit as soon as its row arrives.
    const std::optional<QString>& editWhenArrives() const { return editWhenArrives_; }

    // Carries out a command. Selection moves walk `visible` (absent: every cell); operations on
    // cells use `cells`. Leaving, runs and cell operations go on as tasks on the main thread.
    void perform(NotebookCommand command, const std::vector<NotebookCellRow>& cells,
                 const std::optional<std::vector<NotebookCellRow>>& visible = std::nullopt);
    // The draft while one is held, else the row's source.
    QString text(const NotebookCellRow& cell) const;
    // Follows a new list of cells: confirmed drafts go, an awaited insert starts editing, a selection
    // or edit of a cell that went is dropped.
    void reconcile(const std::vector<NotebookCellRow>& cells);

    // The answers to a conflict notice: give the draft up, or write it over the newer text.
    void discardEdit(const QString& cellId);
    QCoro::Task<void> saveMine(QString cellId, std::vector<NotebookCellRow> cells);

    void toggleFold(const QString& cellId);
    // Changes what of the cell is folded away ("input", "output", "both"; none clears it).
    QCoro::Task<void> setCollapsed(QString cellId, std::optional<QString> collapsed);
    // Inserts a cell after the given one and selects it once written, without editing it.
    QCoro::Task<void> insert(QString afterId, QString kind, QString source);

    // The steps `perform` starts, for callers that await them.
    // Ends editing: a changed draft is saved, an unchanged one dropped.
    QCoro::Task<void> leave(std::vector<NotebookCellRow> cells);
    // Saves the edited cell, runs the target when it is executable and, for `runAndNext`, selects the
    // next visible cell.
    QCoro::Task<void> run(NotebookCommand command, std::vector<NotebookCellRow> cells,
                          std::vector<NotebookCellRow> visible);
    QCoro::Task<void> submitChange(CellOpRequest op);
    void runEverything(bool restart);

    // Rules without state.
    // The cell at `offset` from the given one, clamped to the list; the first cell for an id the
    // list does not hold; none for an empty list.
    static std::optional<QString> neighbourCellId(const std::optional<QString>& id, int offset,
                                                  const std::vector<NotebookCellRow>& cells);
    // 1 to 6 for a line of that many "#" and a space, else none.
    static std::optional<int> markdownHeadingLevel(QStringView line);
    // A Markdown cell's level: that of its first non-empty line.
    static std::optional<int> headingLevel(const NotebookCellRow& cell);
    static std::vector<VisibleCell> visibleCells(const std::vector<NotebookCellRow>& cells,
                                                 const std::set<QString>& folded);
    static std::vector<OutlineEntry> outlineEntries(const std::vector<NotebookCellRow>& cells);
    // The notice a failed submit shows.
    static Notice noticeFor(const std::exception_ptr& error, const std::vector<CellOpRequest>& ops);

signals:
    void selectionChanged();
    void editingChanged();
    void noticeChanged();
    void foldedChanged();
    void showsOutlineChanged();

private:
    // Sends the operations; the ids written, or none after a failure, which sets the notice.
    QCoro::Task<std::optional<QStringList>> submit(std::vector<CellOpRequest> ops);
    // Saves the draft of the cell at `revision`; on a refusal the cell is edited again.
    QCoro::Task<void> saveDraft(QString cellId, qint64 revision, QString draft);
    void setAwaitedRevision(const QString& cellId, std::optional<qint64> revision);
    void removeDraft(const QString& cellId);
    // The journal's entry follows the drafts and the revisions their saves are made against.
    void journalDrafts();
    // The start's sender saved cells of the entry written here: a cell it let go is on the backend
    // one revision on, and a cell typed over since is saved against the revision it moved it to.
    void followSender();
    // While the start's sender holds the entry a cell's save waits; it is made once the sender
    // lets go, from the draft then. True if it waits.
    bool saveAfterSender(const QString& cellId);
    // Takes up, once, the drafts a crash left in the journal for cells there still are.
    void restoreJournaledDrafts(const std::vector<NotebookCellRow>& cells);
    void startTask(std::function<QCoro::Task<void>()> work);

    std::optional<QString> selectedId_;
    std::optional<QString> editingId_;
    std::map<QString, QString> drafts_;
    std::optional<Notice> notice_;
    std::set<QString> folded_;
    bool showsOutline_ = false;
    std::map<QString, qint64> awaitedRevisions_;
    // The revision each draft's save is made against.
    std::map<QString, qint64> draftBases_;
    bool pendingDelete_ = false;
    std::optional<QString> editWhenArrives_;
    QString assetId_;
    Send send_;
    RunCell runCell_;
    RunEverything runEverything_;
    std::shared_ptr<DraftJournal> journal_;
    bool journalRead_ = false;
    std::shared_ptr<void> takenUp_;
    // Cells whose save waits for the start's sender to let the entry go.
    std::set<QString> awaitingRelease_;
    // The entry as this editor last wrote it, and its text.
    NotebookCellDrafts journaled_;
    QString journaledText_;
};

} // namespace keldra
