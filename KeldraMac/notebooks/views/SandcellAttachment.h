#pragma once

#include "notebooks/NotebookDependencies.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

namespace keldra {

class SandcellService;

// Joins a notebook on screen to the Sandcell service: while the content is shown it prepares the
// work folder, registers the notebook and opens its Python when it has runnable cells, reports
// its active runs and chart width, and copies files dropped on it into the work folder; when the
// content goes it lets the notebook go. Main thread only.
class SandcellAttachment : public QObject {
    Q_OBJECT

public:
    // Without the account only the work folder is prepared.
    using Dependencies = NotebookDependencies;

    // Points of the pane's width that charts leave to the margins.
    static constexpr double chartMargin = 96;

    // Attaches to the content, which owns the attachment. The shared service unless another is given.
    SandcellAttachment(QWidget& content, QString notebookId, QString title, bool hasActiveRuns, bool hasRunnableCells,
                       std::optional<Dependencies> deps, SandcellService* service = nullptr);

    void setTitle(const QString& title);
    void setHasRunnableCells(bool runnable);
    void setHasActiveRuns(bool active);
    bool dropTargeted() const { return dropTargeted_; }

    // The width charts may use in a pane of the given width.
    static double chartColumnWidth(double paneWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appeared();
    void open();
    void leave();
    void drop(QList<QUrl> urls);
    void setDropTargeted(bool targeted);

    QWidget& content_;
    QString notebookId_;
    QString title_;
    bool hasActiveRuns_;
    bool hasRunnableCells_;
    std::optional<Dependencies> deps_;
    SandcellService& service_;
    QWidget* highlight_;
    bool onScreen_ = false;
    bool dropTargeted_ = false;
};

} // namespace keldra
