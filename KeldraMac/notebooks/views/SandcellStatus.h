#pragma once

#include "notebooks/NotebookPythonState.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace keldra {

class SandcellService;

// One line telling what a notebook's local Python is doing, with the one action that fits: set
// Python up, retry a failed setup, acknowledge a notice. It only reads the service and follows its
// changes.
class SandcellStatus : public QWidget {
    Q_OBJECT

public:
    // What the state item shows; `control` is the button's title, empty for none.
    struct StateItem {
        QString text;
        QString symbol;
        QString tooltip;
        QString control;
        bool warns = false;

        bool operator==(const StateItem&) const = default;
    };

    SandcellStatus(QString notebookId, bool hasActiveRuns, SandcellService& service, QWidget* parent = nullptr);

    const QString& notebookId() const { return notebookId_; }
    void setHasActiveRuns(bool active);

    static StateItem stateItem(const NotebookPythonState& state);
    // The runtime setup's progress sentence.
    static QString setupProgressText(sandcell::RuntimeProvisioner::Phase phase, qint64 done, qint64 total);

private:
    void render();

    QString notebookId_;
    bool hasActiveRuns_;
    SandcellService& service_;
    QHBoxLayout* row_ = nullptr;
};

} // namespace keldra
