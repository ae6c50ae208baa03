#pragma once

#include "notebooks/NotebookPythonState.h"

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace keldra {

class SandcellService;

// One line on what a notebook's Python is doing, with the one action that fits: set it up, retry a
// failed setup, interrupt a running cell; then the notebook's notice and, when the setup changed
// since Python started, a restart offer. It only mirrors the service and calls its operations.
class SandcellStatus : public QWidget {
    Q_OBJECT

public:
    // The shared service unless another is given.
    SandcellStatus(QString notebookId, bool hasActiveRuns, QWidget* parent = nullptr,
                   SandcellService* service = nullptr);

    const QString& notebookId() const { return notebookId_; }
    bool hasActiveRuns() const { return hasActiveRuns_; }
    void setHasActiveRuns(bool active);

private:
    void render();
    void addStateItem(const NotebookPythonState& state);
    void addRunning();
    void addNotice(const QString& text);
    void addSetupChanged();
    QLabel* addSymbolLabel(const QString& objectName, const QString& symbol, const QString& text, bool warning);
    QPushButton* addButton(const QString& objectName, const QString& title, bool flat);
    void runSetup();
    void restart();

    QString notebookId_;
    bool hasActiveRuns_;
    SandcellService& service_;
    QWidget* row_ = nullptr;
    QHBoxLayout* items_ = nullptr;
};

} // namespace keldra
