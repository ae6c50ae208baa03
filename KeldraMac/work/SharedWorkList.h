#pragma once

#include "work/WorkLocalRuntime.h"

#include <QObject>

#include <memory>

namespace keldra {

class AppState;
class WorkListViewModel;

// The work list model the main window's views share, kept beside the window's state for the whole
// run. A fresh model replaces it at each sign-out. It also sends the history's steps into plan
// containers.
class SharedWorkList : public QObject {
    Q_OBJECT

public:
    // The state's work list, made the first time it is asked for.
    static SharedWorkList& of(AppState& state);

    const std::shared_ptr<WorkListViewModel>& model() const { return model_; }
    void setModel(std::shared_ptr<WorkListViewModel> model);

signals:
    void modelChanged();

private:
    explicit SharedWorkList(AppState& state);
    void replaceAtSignOut();
    // Reads the notebooks running here and rebuilds when they change.
    static std::shared_ptr<WorkListViewModel> freshModel();

    std::shared_ptr<WorkListViewModel> model_;
};

// What the notebook service runs, starts and failed on this computer, as the work list reads it.
// Main thread.
WorkLocalRuntime workLocalRuntime();

} // namespace keldra
