#pragma once

#include "notebooks/BlockDocument.h"
#include "notebooks/NotebookActions.h"
#include "notebooks/NotebookDependencies.h"
#include "notebooks/NotebookSnapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace keldra {

class AppDatabase;
struct CellOpRequest;
class NotebookEditor;
class SandcellService;

// What a notebook's pane shows and does, apart from its widgets: it follows the notebook's local
// rows as one snapshot, builds their blocks off the main thread, makes the notebook's editor and
// the actions the views below use, and sends runs, restores and cell operations to the backend.
// Main thread only.
class NotebookDocumentModel : public QObject {
    Q_OBJECT

public:
    // Without the account's client and sync nothing loads and no editor exists. The shared service
    // unless another is given.
    NotebookDocumentModel(QString assetId, std::optional<NotebookDependencies> deps, SandcellService* service = nullptr,
                          QObject* parent = nullptr);
    ~NotebookDocumentModel() override;

    const QString& assetId() const { return assetId_; }
    const NotebookSnapshot& snapshot() const { return snapshot_; }
    const BlockDocument& document() const { return document_; }
    NotebookEditor* editor() const { return editor_.get(); }
    std::vector<NotebookCellRow> liveCells() const { return liveCells(snapshot_); }
    bool hasRunnableCells() const { return hasRunnableCells(snapshot_); }
    bool hasActiveRuns() const { return !snapshot_.activeRuns.empty(); }
    // Absent without dependencies. Exporting is the view's, which owns the save panel.
    std::optional<NotebookActions> actions(std::function<void(const NotebookResultRow&, const QString&)> exportResult) const;

    // The pane is shown: the editor is made the first time.
    void appeared();
    // The pane left the screen: the notebook's rows stop syncing unless an agent builds it.
    void disappeared();
    // Follows the notebook's rows until stopped; nothing without an open database.
    void startObserving();
    void stopObserving();

    // Kinds: "cell", "runAll", "restartRunAll", "render". Failures are dropped; the service is asked
    // to pick the runs up either way.
    void requestRun(const QString& kind, const QStringList& cellIds);
    void restore(const QString& cellId);
    // At most once per cell, revision and width for the life of the program.
    void rerenderChart(const QString& cellId, int width);
    void fixRunGate();

    // Not deleted, by orderKey in code point order as the blocks are; equal keys keep their order.
    static std::vector<NotebookCellRow> liveCells(const NotebookSnapshot& snapshot);
    // A live, executable Python or SQL cell.
    static bool hasRunnableCells(const NotebookSnapshot& snapshot);
    // The first heading of the first Markdown cell, else "Notebook".
    static QString exportTitle(const NotebookSnapshot& snapshot);

signals:
    void snapshotChanged();
    void documentChanged();

private:
    QCoro::Task<void> observe(std::shared_ptr<AppDatabase> database, std::shared_ptr<std::stop_source> stop);
    void setSnapshot(NotebookSnapshot snapshot);
    void setDocument(std::vector<DocumentBlock> blocks);
    QCoro::Task<QStringList> sendOps(QString assetId, std::vector<CellOpRequest> ops);
    void createEditor();
    const NotebookCellRow* findCell(const QString& cellId) const;
    SandcellService& service() const;

    QString assetId_;
    std::optional<NotebookDependencies> deps_;
    SandcellService* service_;
    NotebookSnapshot snapshot_;
    BlockDocument document_;
    std::unique_ptr<NotebookEditor> editor_;
    std::shared_ptr<std::stop_source> observation_;
};

} // namespace keldra
