#pragma once

#include "codebase/CodebaseStepRecords.h"

#include <QWidget>

#include <stop_token>

class QVBoxLayout;

namespace keldra {

class CodebaseDesignController;
struct CodebaseConnection;
struct CodebaseNeed;

// A plan step's "Codebase" row: which folder the step reads, what that folder is, what still
// blocks reading it with the button that fixes it, and the step's grounded run. Keeps nothing of
// its own: it redraws from the controller whenever the controller changes.
class CodebaseStepSection : public QWidget {
    Q_OBJECT

public:
    CodebaseStepSection(CodebaseDesignController& controller, CodebaseStepContext context, QWidget* parent = nullptr);
    ~CodebaseStepSection() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void redraw();
    QWidget* header(QWidget* parent);
    QWidget* progressRow(const CodebaseStepProgress& progress, QWidget* parent);
    QWidget* connectionBlock(const CodebaseConnection& connection, QWidget* parent);
    QWidget* needPanel(const CodebaseConnection& connection, const CodebaseNeed& need, QWidget* parent);
    void chooseFolder();

    CodebaseDesignController& controller_;
    CodebaseStepContext context_;
    QString key_;
    QWidget* column_ = nullptr;
    QVBoxLayout* parts_ = nullptr;
    // The checks of the current showing, stopped when the row leaves the screen.
    std::stop_source checks_{std::nostopstate};
};

} // namespace keldra
