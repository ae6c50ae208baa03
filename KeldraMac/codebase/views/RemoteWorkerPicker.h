#pragma once

#include "codebase/CodebaseStepRecords.h"

#include <QWidget>

#include <stop_token>

class QVBoxLayout;

namespace keldra {

class Clock;
class RemoteCodebaseDesigns;
struct CodebaseWorker;

// A plan step's "Codebase" row when designs are read on another computer: the computer chosen for
// the step, the step's run with its Stop, and the state of the computer list. Keeps nothing of its
// own: it redraws from the model whenever the model changes.
class RemoteWorkerPicker : public QWidget {
    Q_OBJECT

public:
    RemoteWorkerPicker(RemoteCodebaseDesigns& designs, CodebaseStepContext context, const Clock& clock,
                       QWidget* parent = nullptr);
    ~RemoteWorkerPicker() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void redraw();
    QWidget* workerMenu(const std::vector<CodebaseWorker>& workers, bool running, QWidget* parent);
    QWidget* runRow(const CodebaseStepProgress& progress, QWidget* parent);
    QWidget* listState(QWidget* parent);

    RemoteCodebaseDesigns& designs_;
    CodebaseStepContext context_;
    QString key_;
    const Clock& clock_;
    QWidget* column_ = nullptr;
    QVBoxLayout* parts_ = nullptr;
    // The work of the current showing, stopped when the row leaves the screen.
    std::stop_source appearance_{std::nostopstate};
};

} // namespace keldra
