#pragma once

#include "notebooks/views/SandcellAttachment.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

namespace SQLite {
class Database;
}

namespace keldra {

class AppDatabase;

// What the window's controls need to know of a notebook, read from its synced rows.
struct NotebookPaneFacts {
    // A live, executable Python or SQL cell.
    bool hasRunnableCells = false;
    // A run queued, claimed or running.
    bool hasActiveRuns = false;

    bool operator==(const NotebookPaneFacts&) const = default;
};

// The notebook's pane until its cell views exist: it keeps the notebook's rows syncing while it is
// shown, follows whether the notebook has runnable cells and active runs, joins the notebook to
// its Python (SandcellAttachment) and shows the notebook's build banner; the notebook's menu
// entries are in the document's menu.
class NotebookPanePlaceholder : public QWidget {
    Q_OBJECT

public:
    NotebookPanePlaceholder(QString assetId, QString title, std::optional<SandcellAttachment::Dependencies> deps,
                            QWidget* parent = nullptr);
    ~NotebookPanePlaceholder() override;

    const NotebookPaneFacts& facts() const { return facts_; }
    void setTitle(const QString& title);
    SandcellAttachment& attachment() const { return *attachment_; }

    // Reads the notebook's facts. Throws the database's error.
    static NotebookPaneFacts readFacts(SQLite::Database& db, const QString& assetId);

signals:
    void factsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startObserving();
    void stopObserving();
    QCoro::Task<void> observe(std::shared_ptr<AppDatabase> database, std::shared_ptr<std::stop_source> stop);
    void apply(const NotebookPaneFacts& facts);

    QString assetId_;
    std::optional<SandcellAttachment::Dependencies> deps_;
    SandcellAttachment* attachment_;
    NotebookPaneFacts facts_;
    std::shared_ptr<std::stop_source> observation_;
};

} // namespace keldra
